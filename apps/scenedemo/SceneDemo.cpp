// Builds a small map-like scene (a floor with rooms, a round hall, a walkway polygon with a marker on
// each of its control points, a tiled floor picture from a bundle, labels) and paints it through the FMX canvas and
// through the GDI+ canvas (on its off-screen layer, copied to a window's device context), writing
// one PNG per canvas. Prints the two file names.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "OvProgram.h"
#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "fmx/Graphics.h"
#include "gfx/Image.h"
#include "win/Gdi.h"

namespace {

using namespace wardling;

constexpr int Width = 640, Height = 400;

// The walkway's control points (scene units, 4 pixels each) and the colour of their markers.
const std::vector<rtl::TPointF> WalkwayPoints = {{50, 60}, {145, 58}, {148, 88}, {110, 90}, {95, 72}, {55, 80}};
constexpr TAlphaColor MarkerColor = 0xFFC00060;

// A text label at its displacement.
class TLabel : public TLocationNode {
  OV_INTERFACES(TLocationNode, INode, ISceneNode, IShape)
public:
  std::string Text;
  // The area the text is drawn in (scene units), so the label is painted where it is seen.
  rtl::TRectF GetRect() override { return {0, 0, 30, 6}; }
  bool ContainsRect() override { return true; }
  void SetRect(const rtl::TRectF&) override {}

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override {
    const rtl::TMatrix M = AParentMatrix * GetLocalMatrix();
    TScene* S = GetSceneObject();
    // Text keeps its size in pixels at any zoom: only the label's place goes through the matrix.
    const rtl::TPointF At = rtl::TPointF(0, 0) * (S ? M * S->FViewProjectionViewportMatrix : M);
    ACanvas->SetMatrix(rtl::TMatrix::CreateTranslation(At.X, At.Y));
    ACanvas->SetFillColor(0xFF202020, 1);
    ACanvas->DrawText(Text, {0, 0});
    PaintChildren(ACanvas, M);
  }
};

template <class T>
rtl::IPtr<INode> AsNode(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

template <class T>
rtl::IPtr<T> Shape(const rtl::TRectF& R, TAlphaColor Fill, TAlphaColor Stroke, float Thickness) {
  const rtl::IPtr<T> S = rtl::New<T>();
  S->SetRect(R);
  S->SetFillColor(Fill);
  S->SetStrokeColor(Stroke);
  S->SetStrokeThickness(Thickness);
  return S;
}

// A 4 x 4 checker of floor tiles, written as a PNG file for the bundle.
std::string WriteFloorTiles(const std::string& ADir) {
  gfx::TImage Tiles(4, 4);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) Tiles.SetPixel(X, Y, (X + Y) % 2 ? 0xFFD8C8A8 : 0xFFB89868);
  const std::string File = ADir + "/floor-tiles.png";
  Tiles.SavePNG(File);
  return File;
}

// The scene, with a bundle whose images are made by ACanvas.
rtl::IPtr<TScene> BuildScene(const rtl::IPtr<ICanvas>& ACanvas, const std::string& ATilesFile) {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TCamera> Camera = rtl::New<TCamera>();
  Camera->SetFrustum({0, 0, 160, 100});  // scene units; 4 pixels each
  Scene->GetViewport()->SetScreenSize(Width, Height);
  Scene->SetCamera(rtl::IPtr<ICamera>(Camera.Get()));
  const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(ACanvas);
  Bundle->AddFile(ATilesFile, false);
  Scene->SetBundle(Bundle);

  const rtl::IPtr<TLayer> Floor = rtl::New<TLayer>();
  Scene->AddChild(AsNode(Floor));
  const auto Outline = Shape<TRectangle>({5, 5, 155, 95}, 0xFFF4F1EA, 0xFF404040, 3);
  Floor->AddChild(AsNode(Outline));
  const auto Lobby = Shape<TRectangle>({10, 10, 60, 50}, 0xFFFFFFFF, 0xFF606060, 2);
  Floor->AddChild(AsNode(Lobby));
  Lobby->SetBitmapPath(ATilesFile);  // tiles from the bundle, stretched over the room
  const auto Office = Shape<TRectangle>({65, 10, 105, 50}, 0xFFCFE3F7, 0xFF2060A0, 2);
  Floor->AddChild(AsNode(Office));
  const auto Store = Shape<TRectangle>({0, 0, 30, 25}, 0x99F7D0CF, 0xFFA02020, 2);
  Store->SetDisplacement({12, 62});
  Store->SetRotation(0.2f);  // a rotated room: its outline keeps its width in pixels
  Floor->AddChild(AsNode(Store));
  const auto Hall = Shape<TEllipse>({110, 12, 150, 48}, 0xFFE6F2D9, 0xFF3C8C3C, 2);
  Floor->AddChild(AsNode(Hall));

  const rtl::IPtr<TLayer> Paths = rtl::New<TLayer>();
  Scene->AddChild(AsNode(Paths));
  const rtl::IPtr<TPolygonShape> Walkway = rtl::New<TPolygonShape>();
  Walkway->SetControlPoints(WalkwayPoints);
  Walkway->SetCommands({0, 1, 1, 1, 1, 1});  // one figure: move to the first point, lines to the rest
  Walkway->SetFillColor(0x80FFC040);
  Walkway->SetStrokeColor(0xFFC08000);
  Walkway->SetStrokeThickness(2);
  Paths->AddChild(AsNode(Walkway));
  // A polygon draws its outline only: its control points get markers of their own, as an editor
  // shows them.
  for (const rtl::TPointF& P : WalkwayPoints) {
    const auto Marker = Shape<TRectangle>({-1.5f, -1.5f, 1.5f, 1.5f}, MarkerColor, 0xFF000000, 1);
    Marker->SetDisplacement(P);
    Walkway->AddChild(AsNode(Marker));
  }
  const auto Beacon = Shape<TEllipse>({-3, -3, 3, 3}, 0xFF1E90FF, 0xFF000000, 1);
  Beacon->SetDisplacement({120, 75});
  Paths->AddChild(AsNode(Beacon));

  for (const auto& [Text, At] : {std::pair<const char*, rtl::TPointF>{"Lobby", {12, 11}},
                                 {"Office", {67, 11}}, {"Hall", {124, 26}}, {"Walkway", {100, 62}}}) {
    const rtl::IPtr<TLabel> L = rtl::New<TLabel>();
    L->Text = Text;
    L->SetDisplacement(At);
    Paths->AddChild(AsNode(L));
  }
  return Scene;
}

std::string PaintWithFMX(const std::string& AOut, const std::string& ATiles) {
  const rtl::IPtr<ICanvas> Canvas = CreateFMXCanvas();
  const rtl::IPtr<TScene> Scene = BuildScene(Canvas, ATiles);
  fmx::TBitmap Picture(Width, Height);
  Picture.Clear(0xFFFFFFFF);
  const rtl::IPtr<TFMXLayer> Layer = rtl::New<TFMXLayer>();
  Layer->UpdateCanvasObject(Picture.Canvas());
  Scene->PaintScene(rtl::IPtr<ILayer>(Layer.Get()), Canvas);
  const std::string File = AOut + "/scene-fmx.png";
  Picture.SaveToFile(File);
  return File;
}

std::string PaintWithGDIP(const std::string& AOut, const std::string& ATiles) {
  const rtl::IPtr<ICanvas> Canvas = CreateGDIPCanvas();
  const rtl::IPtr<TScene> Scene = BuildScene(Canvas, ATiles);
  // The designer's way: an off-screen layer, cleared and painted, then copied to the window.
  const rtl::IPtr<TGDIPBitmapLayer> Layer = rtl::New<TGDIPBitmapLayer>();
  Layer->Resize(Width, Height);
  Canvas->BeginScene(rtl::IPtr<ILayer>(Layer.Get()));
  Canvas->Clear(0xFFFFFFFF);
  Canvas->EndScene();
  Scene->PaintScene(rtl::IPtr<ILayer>(Layer.Get()), Canvas);
  gfx::TImage Window(Width, Height);
  const win::HDC DC = win::CreateImageDC(&Window);
  Layer->CopyToView(reinterpret_cast<uintptr_t>(DC));
  win::DeleteDC(DC);
  const std::string File = AOut + "/scene-gdip.png";
  Window.SavePNG(File);
  return File;
}

}  // namespace

int main(int argc, char** argv) {
  const ovapp::TProgram Program{
      "scenedemo",
      "[options]",
      "Paints a small map-like scene through the FMX canvas and the GDI+ canvas into DIR/scene-fmx.png\n"
      "and DIR/scene-gdip.png, and prints the two file names.",
      {{"--out-dir <dir>", "the folder the pictures go to, which must exist (default: the current folder)"}},
      ""};
  std::string Out = ".";
  if (const std::optional<int> Exit = ovapp::ParseOutDirCommandLine(Program, argc, argv, Out)) return *Exit;
  try {
    const std::string Tiles = WriteFloorTiles(Out);
    std::cout << PaintWithFMX(Out, Tiles) << "\n" << PaintWithGDIP(Out, Tiles) << "\n";
  } catch (const std::exception& E) {
    std::cerr << "scenedemo: " << E.what() << "\n";
    return 1;
  }
  return 0;
}
