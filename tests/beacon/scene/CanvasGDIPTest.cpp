// The GDI+ canvas: what it hands the GDI+ objects (colours, pens, transforms, texture transforms),
// the pixels that reach the raster core through a device context, its two layers and its bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/scene/CanvasTestSupport.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#include "beacon/support/RecordingCanvas.h"
#include "rtl/Exceptions.h"
#include "rtl/Streams.h"
#include "win/Gdi.h"

namespace wardling {
namespace {

using test::Hex;
using namespace gdiplus;

constexpr gfx::TColor White = 0xFFFFFFFF, Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00;

// A 60 x 40 image behind a device context, bound through a view layer.
class GDIPCanvas : public ::testing::Test {
protected:
  void SetUp() override {
    Target.Clear(White);
    DC = win::CreateImageDC(&Target);
    Layer = rtl::New<TGDIPViewLayer>();
    Layer->UpdateCanvasHandle(reinterpret_cast<uintptr_t>(DC));
    Intf = CreateGDIPCanvas();
    Canvas = dynamic_cast<TGDIPCanvas*>(rtl::GetObjectOf(Intf.Get()));
  }
  void TearDown() override { win::DeleteDC(DC); }

  void Begin() { Intf->BeginScene(rtl::IPtr<ILayer>(Layer.Get())); }
  gfx::TColor At(int X, int Y) const { return Target.Pixel(X, Y); }
  REAL TransformX() const {
    TGPMatrix M;
    Canvas->Graphics()->GetTransform(&M);
    REAL E[6];
    M.GetElements(E);
    return E[0];
  }
  rtl::IPtr<IBitmap> LoadedBitmap(int W, int H, auto ColorAt) {
    rtl::TMemoryStream Png;
    test::WritePng(Png, W, H, ColorAt);
    Png.SetPosition(0);
    rtl::IPtr<IBitmap> B = Intf->CreateBitmap("", "");
    EXPECT_TRUE(B->LoadFromStream(&Png, ".png"));
    return B;
  }

  gfx::TImage Target{60, 40};
  win::HDC DC = nullptr;
  rtl::IPtr<TGDIPViewLayer> Layer;
  rtl::IPtr<ICanvas> Intf;
  TGDIPCanvas* Canvas = nullptr;
};

TEST_F(GDIPCanvas, AFreshCanvasFillsRedAndStrokesBlueWithoutAntialiasing) {
  Begin();
  ASSERT_TRUE(Canvas->Graphics());
  EXPECT_EQ(Canvas->Graphics()->GetPixelOffsetMode(), PixelOffsetModeHalf);
  EXPECT_EQ(Canvas->Graphics()->GetSmoothingMode(), SmoothingModeHighSpeed);
  EXPECT_EQ(Canvas->Graphics()->GetInterpolationMode(), InterpolationModeHighQuality);
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->SetStrokeWidth(2, true);
  Intf->DrawRectangle({10, 10, 30, 30});
  EXPECT_EQ(Hex(At(20, 20)), Hex(Red));
  EXPECT_EQ(Hex(At(10, 20)), Hex(Blue));
  EXPECT_EQ(Hex(At(8, 20)), Hex(White));
  // Aliased: every pixel is one of the three colours.
  for (int X = 0; X < 40; ++X) EXPECT_TRUE(At(X, 20) == White || At(X, 20) == Red || At(X, 20) == Blue) << X;
}

TEST_F(GDIPCanvas, OpacityIsFoldedIntoTheAlpha) {
  const struct {
    TAlphaColor Color;
    float Opacity;
    ARGB Expected;
  } Cases[] = {{0xFF00FF00, 0.5f, 0x8000FF00}, {0xFF00FF00, 0.999f, 0xFF00FF00}, {0xFF00FF00, 254.0f / 255, 0xFE00FF00},
               {0x8000FF00, 0.25f, 0x2000FF00}, {0xFF00FF00, 0, 0x0000FF00},     {0xFF00FF00, -1, 0x0000FF00},
               {0x0300FF00, 0.5f, 0x0200FF00}};  // 1.5 rounds to even
  for (const auto& C : Cases) {
    Intf->SetFillColor(C.Color, C.Opacity);
    EXPECT_EQ(Hex(Canvas->SolidBrush()->GetColor()), Hex(C.Expected)) << C.Opacity;
    Intf->SetStrokeColor(C.Color, C.Opacity);
    EXPECT_EQ(Hex(Canvas->SolidPen()->GetColor()), Hex(C.Expected)) << C.Opacity;
  }
  Begin();
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->SetFillColor(Green, 0.5f);
  Intf->FillRect({0, 0, 20, 20});
  EXPECT_EQ(gfx::GreenOf(At(10, 10)), 255);
  EXPECT_NEAR(gfx::RedOf(At(10, 10)), 127, 1);
}

TEST_F(GDIPCanvas, StrokesAreIdentityDrawnAndFillsUnderTheMatrix) {
  Begin();
  Intf->SetMatrix(rtl::TMatrix::CreateScaling(2, 2));
  Intf->SetFillColor(Green, 1);
  Intf->SetStrokeColor(Blue, 1);
  Intf->SetStrokeWidth(2, true);
  Intf->DrawLine({2, 5}, {25, 5});  // y = 10, rows 9 and 10 whatever the scale
  EXPECT_EQ(TransformX(), 1);
  EXPECT_EQ(Hex(At(20, 9)), Hex(Blue));
  EXPECT_EQ(Hex(At(20, 10)), Hex(Blue));
  EXPECT_EQ(Hex(At(20, 11)), Hex(White));

  Intf->FillEllipse({10, 10, 20, 20});  // (20..40, 20..40) under the matrix
  EXPECT_EQ(TransformX(), 2);
  EXPECT_EQ(Hex(At(30, 30)), Hex(Green));
  EXPECT_EQ(Hex(At(18, 30)), Hex(White));
  Intf->FillRect({0, 16, 5, 20});
  EXPECT_EQ(Hex(At(5, 35)), Hex(Green));

  // Polygons are drawn under the matrix too: their outline widens with it (2 x 2 pixels).
  Target.Clear(White);
  const rtl::IPtr<IPolygon> P = Intf->CreatePolygon();
  P->SetPonts({{2, 2}, {25, 2}});
  Intf->DrawPolygon(P);
  for (int Y : {2, 3, 4, 5}) EXPECT_EQ(Hex(At(20, Y)), Hex(Blue)) << Y;
  // Nil and an element of another code: nothing.
  Intf->SetStrokeColor(Red, 1);
  Intf->DrawPolygon(nullptr);
  const rtl::IPtr<IPolygon> Foreign = rtl::NewAs<IPolygon, test::TRecordingPolygon>(1);
  Foreign->SetPonts({{2, 2}, {25, 2}});
  Intf->DrawPolygon(Foreign);
  EXPECT_EQ(Hex(At(20, 3)), Hex(Blue));
}

TEST_F(GDIPCanvas, DottedAndDashedOutlines) {
  Begin();
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->SetStrokeColor(Blue, 1);
  Intf->SetStrokeWidth(2, true);
  const struct {
    TStrokePattern Pattern;
    DashStyle Style;
    std::string Row;  // pixels 0..15 of the line's first row, '#' painted
  } Cases[] = {{TStrokePattern::Solid, DashStyleSolid, "################"},
               {TStrokePattern::Dots, DashStyleDot, "##..##..##..##.."},
               {TStrokePattern::Dash, DashStyleDash, "######..######.."}};
  for (const auto& C : Cases) {
    Target.Clear(White);
    Intf->SetStrokePattern(C.Pattern);
    EXPECT_EQ(Canvas->SolidPen()->GetDashStyle(), C.Style);
    Intf->DrawLine({0, 10}, {40, 10});
    std::string Row;
    for (int X = 0; X < 16; ++X) Row += At(X, 9) == Blue ? '#' : '.';
    EXPECT_EQ(Row, C.Row);
  }
}

TEST_F(GDIPCanvas, ABitmapFillStretchesOverTheRectangle) {
  // 10 x 20 checkerboard: each pixel becomes a 10 x 5 block of (0, 0, 100, 100).
  gfx::TImage Big(100, 100);
  const win::HDC BigDC = win::CreateImageDC(&Big);
  const rtl::IPtr<TGDIPViewLayer> BigLayer = rtl::New<TGDIPViewLayer>();
  BigLayer->UpdateCanvasHandle(reinterpret_cast<uintptr_t>(BigDC));
  const rtl::IPtr<IBitmap> B = LoadedBitmap(10, 20, [](int X, int Y) { return (X + Y) % 2 ? Blue : Red; });
  EXPECT_EQ(B->GetLocalRect(), rtl::TRectF(0, 0, 10, 20));
  Intf->BeginScene(rtl::IPtr<ILayer>(BigLayer.Get()));
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->SetStrokeColor(Green, 0);
  Intf->SetFillBitmap(B, 1);
  // Sampled by the nearest pixel only when the interpolation mode asks for it.
  Canvas->Graphics()->SetInterpolationMode(InterpolationModeNearestNeighbor);
  Intf->DrawRectangle({0, 0, 100, 100});
  const struct {
    int X, Y;
    gfx::TColor Color;
  } Expected[] = {{5, 2, Red}, {15, 2, Blue}, {5, 7, Blue}, {15, 7, Red}, {95, 97, Red}, {85, 97, Blue}};
  for (const auto& E : Expected) EXPECT_EQ(Hex(Big.Pixel(E.X, E.Y)), Hex(E.Color)) << E.X << "," << E.Y;
  REAL Elements[6];
  TGPMatrix M;
  dynamic_cast<TGDIPBitmap*>(B->GetObject())->Brush()->GetTransform(&M);
  M.GetElements(Elements);
  EXPECT_FLOAT_EQ(Elements[0], 10);
  EXPECT_FLOAT_EQ(Elements[3], 5);
  Intf->EndScene();
  win::DeleteDC(BigDC);
}

// The canvas keeps its edges aliased (high-speed smoothing) but asks for high-quality interpolation:
// a stretched picture (a floor plan) is smoothed, as the platform draws it, not pixelated.
TEST_F(GDIPCanvas, AStretchedBitmapIsSmoothedThoughEdgesStayAliased) {
  const rtl::IPtr<IBitmap> B = LoadedBitmap(2, 1, [](int X, int) { return X == 0 ? Red : Blue; });
  Begin();
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->SetStrokeColor(Green, 0);
  Intf->SetFillBitmap(B, 1);
  Intf->DrawRectangle({0, 0, 60, 40});
  int Blended = 0;
  for (int X = 0; X < 60; ++X) {
    const gfx::TColor C = At(X, 20);
    if (((C >> 16) & 0xFF) > 20 && (C & 0xFF) > 20) ++Blended;
  }
  EXPECT_GT(Blended, 10) << "the two pixels are blended across the middle";
  EXPECT_GT((At(10, 20) >> 16) & 0xFF, At(10, 20) & 0xFF) << "red on the left";
  EXPECT_GT(At(50, 20) & 0xFF, (At(50, 20) >> 16) & 0xFF) << "blue on the right";
  Intf->EndScene();
}

TEST_F(GDIPCanvas, FillBitmapsThatCannotServeAreIgnored) {
  const rtl::IPtr<IBitmap> B = LoadedBitmap(1, 1, [](int, int) { return Blue; });
  Begin();
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->SetStrokeWidth(0, true);
  Intf->SetFillBitmap(B, 1);
  const TGPBrush* Texture = Canvas->CurrentBrush();
  EXPECT_NE(Texture, Canvas->SolidBrush());

  const rtl::IPtr<IBitmap> Empty = Intf->CreateBitmap("", "");
  EXPECT_EQ(Empty->GetLocalRect(), rtl::TRectF(0, 0, 1, 0));
  EXPECT_FALSE(Empty->LoadFromFile("/nonexistent/a.png", "a"));
  rtl::TMemoryStream FmxPng;
  test::WritePngStripes(FmxPng, {Red}, 1);
  FmxPng.SetPosition(0);
  const rtl::IPtr<IBitmap> Fmx = CreateFMXCanvas()->CreateBitmap("", "");
  ASSERT_TRUE(Fmx->LoadFromStream(&FmxPng, ".png"));
  for (const rtl::IPtr<IBitmap>& Ignored : {rtl::IPtr<IBitmap>(), Empty, Fmx}) {
    Intf->SetFillBitmap(Ignored, 1);
    EXPECT_EQ(Canvas->CurrentBrush(), Texture);
  }
  // Clamped: without a transform the 1 x 1 image covers the first pixel only.
  Intf->FillRect({0, 0, 10, 10});
  EXPECT_EQ(Hex(At(0, 0)), Hex(Blue));
  EXPECT_EQ(Hex(At(5, 5)), Hex(White));

  // The fill bitmap reloaded with data that is no image: the fill falls back to the solid brush.
  rtl::TMemoryStream Junk;
  Junk.WriteBuffer("GIF89a", 6);
  Junk.SetPosition(0);
  EXPECT_FALSE(B->LoadFromStream(&Junk, ".gif"));
  EXPECT_EQ(B->GetWidth(), 0);
  EXPECT_EQ(Canvas->CurrentBrush(), Canvas->SolidBrush());
  Intf->FillRect({20, 0, 30, 10});
  EXPECT_EQ(Hex(At(25, 5)), Hex(Red));
}

TEST_F(GDIPCanvas, ABundleKeepsNoBitmapForAnImageThatDoesNotDecode) {
  const std::string Dir = ::testing::TempDir();
  const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(Intf);
  rtl::TFileStream(Dir + "broken.png", rtl::fmCreate).WriteBuffer("not a png", 9);
  {
    rtl::TFileStream Good(Dir + "good.png", rtl::fmCreate);
    test::WritePngStripes(Good, {Red, Blue}, 3);
  }
  Bundle->AddFile(Dir + "broken.png", false);
  Bundle->AddFile(Dir + "good.png", false);
  EXPECT_FALSE(Bundle->GetImageForPath(Dir + "broken.png"));
  EXPECT_FALSE(Bundle->GetImageForPath(Dir + "broken.png"));
  const rtl::IPtr<IBitmap> Good = Bundle->GetImageForPath(Dir + "good.png");
  ASSERT_TRUE(Good);
  EXPECT_EQ(Good->GetLocalRect(), rtl::TRectF(0, 0, 2, 3));
}

TEST_F(GDIPCanvas, PathsKeepTheirFiguresApartAndDrawCurves) {
  Begin();
  Intf->SetMatrix(rtl::TMatrix::CreateTranslation(0, 10));
  Intf->SetFillColor(Green, 1);
  Intf->SetStrokeColor(Blue, 1);
  Intf->SetStrokeWidth(2, true);
  // Two open figures: nothing joins the end of the first to the start of the second.
  Intf->BeginPath(true, false);
  Intf->MoveTo({0, 0});
  Intf->LineTo({10, 0});
  Intf->MoveTo({30, 20});
  Intf->LineTo({40, 20});
  Intf->EndPath();
  EXPECT_EQ(Hex(At(5, 9)), Hex(Blue));
  EXPECT_EQ(Hex(At(35, 29)), Hex(Blue));
  EXPECT_EQ(Hex(At(20, 20)), Hex(White)) << "a segment between the figures";

  // A closed figure with a cubic side, filled and stroked.
  Target.Clear(White);
  Intf->BeginPath(true, true);
  Intf->MoveTo({10, 0});
  Intf->LineTo({30, 0});
  Intf->CubicBezierTo({30, 10}, {20, 20}, {10, 20});
  Intf->CloseContour();
  Intf->EndPath();
  EXPECT_EQ(Hex(At(15, 20)), Hex(Green));
  EXPECT_EQ(Hex(At(10, 20)), Hex(Blue));
  EXPECT_EQ(Hex(At(29, 28)), Hex(White)) << "outside the curve";
  EXPECT_EQ(Hex(At(22, 22)), Hex(Green)) << "inside the curve";

  // A path whose first segment comes without a move (a polygon that lost its first point) starts
  // where that segment ends, as on the FMX canvas, not at the last point of the path before.
  Target.Clear(White);
  Intf->BeginPath(true, false);
  Intf->LineTo({50, 20});
  Intf->LineTo({50, 0});
  Intf->EndPath();
  EXPECT_EQ(Hex(At(50, 20)), Hex(Blue));
  const auto LeftIsWhite = [&] {
    for (int Y = 0; Y < 40; ++Y)
      for (int X = 0; X < 45; ++X)
        if (At(X, Y) != White) return false;
    return true;
  };
  EXPECT_TRUE(LeftIsWhite()) << "joined to the end of the path before";
  Intf->BeginPath(true, false);
  Intf->MoveTo({0, 0});
  Intf->LineTo({5, 0});
  Intf->EndPath();
  Target.Clear(White);
  Intf->BeginPath(true, false);
  Intf->CubicBezierTo({50, 20}, {50, 10}, {50, 0});
  Intf->EndPath();
  EXPECT_EQ(Hex(At(50, 20)), Hex(Blue));
  EXPECT_TRUE(LeftIsWhite()) << "joined to the end of the path before";
}

TEST_F(GDIPCanvas, TextIsDrawnUnderTheMatrixAndMeasured) {
  Begin();
  const rtl::TRectF Short = Intf->MeasureString("Map");
  const rtl::TRectF Long = Intf->MeasureString("Map of the floor");
  EXPECT_EQ(Short.Left, 0);
  EXPECT_GT(Short.Width(), 10);
  EXPECT_GT(Long.Width(), Short.Width());
  // 12 points are 16 pixels: a line of text is taller than that.
  EXPECT_GT(Short.Height(), 16);
  EXPECT_LT(Short.Height(), 24);

  Intf->SetMatrix(rtl::TMatrix::CreateTranslation(20, 10));
  Intf->SetFillColor(0xFF000000, 1);
  Intf->DrawText("Map", {0, 0});
  int Ink = 0, Outside = 0;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 60; ++X) {
      const bool Painted = gfx::RedOf(At(X, Y)) < 128;
      const bool InBox = X >= 20 && X < 20 + Short.Width() + 1 && Y >= 10 && Y < 10 + Short.Height() + 1;
      (InBox ? Ink : Outside) += Painted;
    }
  EXPECT_GT(Ink, 20);
  EXPECT_EQ(Outside, 0);
}

TEST_F(GDIPCanvas, AViewLayerGetsAGraphicsObjectPerSceneAndForeignLayersAreIgnored) {
  Begin();
  ASSERT_TRUE(Canvas->Graphics());
  Intf->EndScene();
  EXPECT_FALSE(Canvas->Graphics());
  Begin();
  ASSERT_TRUE(Canvas->Graphics());
  // Another kind of layer leaves the view layer bound.
  Intf->BeginScene(rtl::NewAs<ILayer, test::TRecordingLayer>(FMXLayerCanvasType));
  Intf->BeginScene(nullptr);
  EXPECT_EQ(Canvas->Graphics()->GetHDC(), DC);
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->Clear(Green);
  EXPECT_EQ(Hex(At(59, 39)), Hex(Green));
  Intf->EndScene();
  // Drawing with no target does nothing.
  Intf->DrawRectangle({0, 0, 10, 10});
  Intf->DrawText("x", {0, 0});
  EXPECT_EQ(Hex(At(5, 5)), Hex(Green));
}

// A control's canvas hands out a context whose origin is the control's place in its window's picture
// and whose clip is the control: everything drawn lands there and nothing outside.
TEST_F(GDIPCanvas, DrawsAtTheContextsOriginAndInsideItsClip) {
  win::SetViewportOrgEx(DC, 20, 10, nullptr);
  win::IntersectClipRect(DC, 0, 0, 30, 20);  // image pixels (20..50, 10..30)
  Begin();
  const TGPRectF Clip = Canvas->Graphics()->GetClipBounds();
  EXPECT_EQ(Clip.X, 0);
  EXPECT_EQ(Clip.Width, 30);
  EXPECT_EQ(Clip.Height, 20);
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->Clear(Green);
  EXPECT_EQ(Hex(At(20, 10)), Hex(Green));
  EXPECT_EQ(Hex(At(49, 29)), Hex(Green));
  for (const auto& [X, Y] : {std::pair{19, 15}, {50, 15}, {30, 9}, {30, 30}, {0, 0}})
    EXPECT_EQ(Hex(At(X, Y)), Hex(White)) << X << "," << Y;

  Intf->SetFillColor(Red, 1);
  Intf->FillRect({-5, -5, 10, 10});  // logical (0..10, 0..10) inside the clip
  EXPECT_EQ(Hex(At(25, 15)), Hex(Red));
  EXPECT_EQ(Hex(At(17, 7)), Hex(White)) << "left of and above the clip";
  Intf->SetStrokeColor(Blue, 1);
  Intf->SetStrokeWidth(2, true);
  Intf->DrawLine({0, 15}, {60, 15});  // image row 25, from x 20 on, cut at the clip's right
  EXPECT_EQ(Hex(At(45, 25)), Hex(Blue));
  EXPECT_EQ(Hex(At(52, 25)), Hex(White));
  Intf->SetMatrix(rtl::TMatrix::CreateTranslation(22, 0));
  Intf->SetFillColor(0xFF000000, 1);
  Intf->DrawText("WWW", {0, 0});
  int InkOutside = 0;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 50; X < 60; ++X) InkOutside += At(X, Y) != White;
  EXPECT_EQ(InkOutside, 0) << "text is clipped too";
  Intf->EndScene();
}

TEST_F(GDIPCanvas, TheOffScreenLayerKeepsItsBufferAndGraphicsAcrossScenes) {
  const rtl::IPtr<TGDIPBitmapLayer> Off = rtl::New<TGDIPBitmapLayer>();
  EXPECT_TRUE(Off->IsPersistent());
  EXPECT_EQ(Off->GetHandle(), 0u);
  Off->Resize(30, 20);
  const uintptr_t Handle = Off->GetHandle();
  ASSERT_NE(Handle, 0u);
  ASSERT_TRUE(Off->BufferBits());
  Off->Resize(30, 20);
  EXPECT_EQ(Off->GetHandle(), Handle) << "same size, same buffer";

  Intf->BeginScene(rtl::IPtr<ILayer>(Off.Get()));
  gdiplus::TGPGraphics* First = Canvas->Graphics();
  Intf->SetMatrix(rtl::TMatrix::Identity());
  Intf->Clear(White);
  Intf->SetFillColor(Red, 1);
  Intf->SetStrokeWidth(0, true);
  Intf->FillRect({0, 0, 10, 20});
  Intf->EndScene();
  Intf->BeginScene(rtl::IPtr<ILayer>(Off.Get()));
  EXPECT_EQ(Canvas->Graphics(), First) << "the graphics object lives across scenes";
  Intf->EndScene();

  // Pixel memory: premultiplied B, G, R, A rows top down.
  const auto* Bits = static_cast<const uint8_t*>(Off->BufferBits());
  EXPECT_EQ(Bits[0], 0);
  EXPECT_EQ(Bits[2], 255);
  EXPECT_EQ(Bits[3], 255);
  EXPECT_EQ(Bits[(5 * 30 + 20) * 4], 255) << "white at (20, 5)";

  Off->CopyToView(reinterpret_cast<uintptr_t>(DC));
  EXPECT_EQ(Hex(At(5, 5)), Hex(Red));
  EXPECT_EQ(Hex(At(25, 5)), Hex(White));
  EXPECT_EQ(Hex(At(40, 30)), Hex(White)) << "outside the buffer";

  // Resized between two paints, twice: the system may hand the new buffer a freed handle value
  // again, and the graphics object must still draw into the new pixels.
  Off->Resize(40, 10);
  Off->Resize(30, 20);
  EXPECT_EQ(Off->BufferSize(), rtl::TSize(30, 20));
  Intf->BeginScene(rtl::IPtr<ILayer>(Off.Get()));
  EXPECT_NE(Canvas->Graphics(), First) << "a new buffer, a new graphics";
  EXPECT_EQ(Canvas->Graphics()->GetHDC(), reinterpret_cast<win::HDC>(Off->GetHandle()));
  Intf->Clear(Blue);
  Intf->EndScene();
  const auto* NewBits = static_cast<const uint8_t*>(Off->BufferBits());
  EXPECT_EQ(NewBits[0], 255) << "blue reached the new buffer";
  EXPECT_EQ(NewBits[(19 * 30 + 29) * 4 + 3], 255);

  // A buffer the system cannot make raises the system's error and leaves no buffer.
  EXPECT_THROW(Off->Resize(100000, 100000), rtl::EOSError);
  EXPECT_EQ(Off->GetHandle(), 0u);
  Off->Resize(0, 0);
  EXPECT_NE(Off->GetHandle(), 0u) << "an empty size makes a 1 x 1 buffer";
}

TEST(GDIPMatrix, ConvertsElementsAndPrependsTheShear) {
  const struct {
    rtl::TMatrix M;
    rtl::TPointF In, Out;
  } Cases[] = {
      {rtl::TMatrix::Identity(), {3, 4}, {3, 4}},
      {rtl::TMatrix::CreateScaling(2, 3) * rtl::TMatrix::CreateTranslation(10, 20), {1, 1}, {12, 23}},
      {rtl::TMatrix::CreateRotation(1.5707964f), {1, 0}, {0, 1}},
      // m13 = 0.5: a shear (x + 0.5 y) before the elements.
      {rtl::TMatrix(1, 0, 0.5f, 0, 1, 0, 10, 0, 1), {0, 2}, {11, 2}},
  };
  for (const auto& C : Cases) {
    TGPMatrix G;
    TGDIPCanvas::ToGPMatrix(C.M, G);
    const TGPPointF P = G.TransformPoint({C.In.X, C.In.Y});
    EXPECT_NEAR(P.X, C.Out.X, 1e-5);
    EXPECT_NEAR(P.Y, C.Out.Y, 1e-5);
  }
}

}  // namespace
}  // namespace wardling
