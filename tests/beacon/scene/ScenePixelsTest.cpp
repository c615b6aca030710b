#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/support/RasterCanvas.h"
#include "beacon/support/TestRectNode.h"
#include "gfx/Image.h"

namespace wardling {
namespace {

using test::MakeRectNode;

constexpr gfx::TColor White = 0xFFFFFFFF, Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00;

std::string Hex(gfx::TColor C) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%08X", static_cast<unsigned>(C));
  return Buf;
}

// Paints the scene the way a host does (clear the view, PaintScene), writes the picture to a PNG and
// reads it back, so the pixels checked are the ones in the file.
gfx::TImage PaintToPng(TScene& AScene, const std::string& AName) {
  const rtl::IPtr<test::TRasterLayer> Layer = rtl::New<test::TRasterLayer>(200, 100);
  Layer->Image().Clear(White);
  const rtl::IPtr<test::TRasterCanvas> Canvas = rtl::New<test::TRasterCanvas>();
  AScene.PaintScene(rtl::IPtr<ILayer>(Layer.Get()), rtl::IPtr<ICanvas>(Canvas.Get()));
  const std::string File = ::testing::TempDir() + AName;
  Layer->Image().SavePNG(File);
  gfx::TImage Back = gfx::TImage::LoadPNG(File);
  std::remove(File.c_str());
  return Back;
}

TEST(ScenePixels, PaintsASmallSceneThroughTheCameraIntoAPng) {
  // The frustum (0, 0, 100, 50) on a 200 x 100 view: one unit is two pixels.
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TCamera> Camera = rtl::New<TCamera>();
  Camera->SetFrustum({0, 0, 100, 50});
  Scene->GetViewport()->SetScreenSize(200, 100);
  Scene->SetCamera(rtl::IPtr<ICamera>(Camera.Get()));

  const auto R = MakeRectNode("Red", {0, 0, 20, 20}, {10, 10}, Red);
  const auto B = MakeRectNode("Blue", {0, 0, 20, 20}, {20, 20}, Blue);  // after Red: above it
  const rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  const auto G = MakeRectNode("Green", {0, 0, 10, 10}, {60, 10}, Green);
  const auto Hidden = MakeRectNode("Hidden", {0, 0, 10, 10}, {70, 30}, Red);
  Hidden->DisableModes({TMode::Visible});
  Scene->AddChild(rtl::IPtr<INode>(R.Get()));
  Scene->AddChild(rtl::IPtr<INode>(B.Get()));
  Scene->AddChild(rtl::IPtr<INode>(Layer.Get()));
  Layer->AddChild(rtl::IPtr<INode>(G.Get()));
  Layer->AddChild(rtl::IPtr<INode>(Hidden.Get()));

  const gfx::TImage First = PaintToPng(*Scene, "scene_pixels_1.png");
  const struct {
    int X, Y;
    gfx::TColor Color;
  } Expected[] = {{5, 5, White},   {25, 25, Red},    {55, 30, Red},   {50, 50, Blue}, {75, 75, Blue},
                  {125, 25, Green}, {139, 39, Green}, {145, 25, White}, {150, 70, White}};
  for (const auto& E : Expected)
    EXPECT_EQ(Hex(First.Pixel(E.X, E.Y)), Hex(E.Color)) << "at " << E.X << "," << E.Y;

  // Moving the camera by 10 units moves the picture 20 pixels the other way; shifting the layer
  // moves its shapes.
  Camera->SetDisplacement({10, 0});
  Layer->SetDisplacement({-50, 20});
  const gfx::TImage Second = PaintToPng(*Scene, "scene_pixels_2.png");
  EXPECT_EQ(Hex(Second.Pixel(5, 25)), Hex(Red));
  EXPECT_EQ(Hex(Second.Pixel(45, 25)), Hex(White));
  EXPECT_EQ(Hex(Second.Pixel(10, 70)), Hex(Green));  // global (10, 30)..(20, 40), above Blue
  EXPECT_EQ(Hex(Second.Pixel(25, 70)), Hex(Blue));
  EXPECT_EQ(Hex(Second.Pixel(125, 25)), Hex(White));
}

}  // namespace
}  // namespace wardling
