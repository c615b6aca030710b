// The FMX canvas: what it hands the FMX canvas (matrix, brushes) for each operation, and the pixels
// that reach the raster core through it; its bitmaps, layer and invalidator.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "fmx/Controls.h"
#include "fmx/Forms.h"
#include "gfx/Painter.h"
#include "rtl/Streams.h"
#include "beacon/scene/CanvasTestSupport.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#include "beacon/support/RecordingCanvas.h"

namespace wardling {
namespace {

using test::Hex;

constexpr gfx::TColor White = 0xFFFFFFFF, Red = 0xFFFF0000, Blue = 0xFF0000FF, Black = 0xFF000000,
                      Green = 0xFF00FF00;

// A 60 x 40 FMX bitmap as the target, bound through an FMX layer, antialiasing off.
class FMXCanvas : public ::testing::Test {
protected:
  void SetUp() override {
    Antialias = gfx::DefaultAntialias();
    gfx::SetDefaultAntialias(false);
    Target.Clear(White);
    Layer = rtl::New<TFMXLayer>();
    Layer->UpdateCanvasObject(Target.Canvas());
    Canvas = CreateFMXCanvas();
  }
  void TearDown() override { gfx::SetDefaultAntialias(Antialias); }

  fmx::TCanvas& Fmx() { return *Target.Canvas(); }
  gfx::TColor At(int X, int Y) const { return Target.Pixel(X, Y); }
  void Begin() { Canvas->BeginScene(rtl::IPtr<ILayer>(Layer.Get())); }

  bool Antialias = true;
  fmx::TBitmap Target{60, 40};
  rtl::IPtr<TFMXLayer> Layer;
  rtl::IPtr<ICanvas> Canvas;
};

TEST_F(FMXCanvas, RectangleFillsUnderTheMatrixAndStrokesInDevicePixels) {
  // The target's own matrix (a shift of 10) is the base of every operation.
  Fmx().SetMatrix(rtl::TMatrix::CreateTranslation(10, 0));
  Begin();
  Canvas->SetMatrix(rtl::TMatrix::CreateScaling(2, 2));
  Canvas->SetFillColor(Red, 1);
  Canvas->SetStrokeColor(Blue, 1);
  Canvas->SetStrokeWidth(2, true);
  Canvas->DrawRectangle({2, 2, 12, 12});
  // Filled (14..34, 4..24) under the scaled matrix and the shift; the outline is 2 pixels wide, not 4.
  EXPECT_EQ(Fmx().Matrix(), rtl::TMatrix::CreateTranslation(10, 0)) << "left in device drawing";
  const struct {
    int X, Y;
    gfx::TColor Color;
  } Expected[] = {{12, 20, White}, {13, 20, Blue}, {14, 20, Blue}, {15, 20, Red}, {32, 20, Red},
                  {33, 20, Blue},  {34, 20, Blue}, {35, 20, White}, {20, 3, Blue}, {20, 30, White}};
  for (const auto& E : Expected) EXPECT_EQ(Hex(At(E.X, E.Y)), Hex(E.Color)) << E.X << "," << E.Y;

  // FillEllipse is local drawing: the FMX canvas is left with matrix x base.
  Canvas->FillEllipse({0, 0, 1, 1});
  EXPECT_EQ(Fmx().Matrix(), rtl::TMatrix::CreateScaling(2, 2) * rtl::TMatrix::CreateTranslation(10, 0));
}

TEST_F(FMXCanvas, PolygonsAreStrokedThroughTheCurrentMatrixLikeOtherStrokes) {
  Fmx().SetMatrix(rtl::TMatrix::CreateTranslation(0, 10));
  Begin();
  Canvas->SetStrokeColor(Blue, 1);
  Canvas->SetStrokeWidth(2, true);
  Canvas->SetMatrix(rtl::TMatrix::CreateScaling(2, 2));
  Canvas->FillEllipse({0, 0, 1, 1});  // leaves matrix x base in the FMX canvas
  const rtl::IPtr<IPolygon> P = Canvas->CreatePolygon();
  P->SetPonts({{2, 2}, {12, 2}});
  Canvas->DrawPolygon(P);
  // (4, 4)..(24, 4), shifted 10 down, 2 pixels thick: rows 13 and 14.
  for (int Y : {13, 14}) EXPECT_EQ(Hex(At(20, Y)), Hex(Blue)) << Y;
  for (int Y : {12, 15, 30}) EXPECT_EQ(Hex(At(20, Y)), Hex(White)) << Y;
  EXPECT_EQ(Fmx().Matrix(), rtl::TMatrix::CreateTranslation(0, 10));

  // Nil and foreign polygons draw nothing.
  Canvas->SetStrokeColor(Red, 1);
  Canvas->DrawPolygon(nullptr);
  const rtl::IPtr<IPolygon> Foreign = rtl::NewAs<IPolygon, test::TRecordingPolygon>(1);
  Foreign->SetPonts({{2, 2}, {12, 2}});
  Canvas->StrokePolygon(Foreign);
  EXPECT_EQ(Hex(At(20, 13)), Hex(Blue));
}

TEST_F(FMXCanvas, OneOpacityServesAllDrawingAndEndSceneResetsTheBrushes) {
  Begin();
  Canvas->SetMatrix(rtl::TMatrix::Identity());
  Canvas->SetFillColor(Red, 1);
  Canvas->SetStrokeColor(Black, 0.5f);  // the fill is half transparent too
  Canvas->SetStrokeWidth(0, true);
  Canvas->FillEllipse({0, 0, 40, 40});
  const gfx::TColor C = At(20, 20);
  EXPECT_EQ(gfx::RedOf(C), 255);
  EXPECT_NEAR(gfx::GreenOf(C), 128, 2);

  Canvas->EndScene();
  EXPECT_EQ(Fmx().Fill()->GetKind(), fmx::TBrushKind::Solid);
  EXPECT_EQ(Fmx().Fill()->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(Fmx().Stroke()->GetKind(), fmx::TBrushKind::Solid);
  EXPECT_EQ(Fmx().Stroke()->GetColor(), 0xFF000000u);
}

TEST_F(FMXCanvas, PathsEllipsesAndLinesAreDeviceDrawn) {
  Fmx().SetMatrix(rtl::TMatrix::CreateTranslation(1, 1));
  Begin();
  Canvas->SetMatrix(rtl::TMatrix::CreateScaling(2, 2));
  Canvas->SetFillColor(Green, 1);
  Canvas->SetStrokeColor(Blue, 1);
  Canvas->SetStrokeWidth(2, true);
  // A filled triangle with a curved side: fill first, then the outline on top.
  Canvas->BeginPath(true, true);
  Canvas->MoveTo({2, 2});
  Canvas->LineTo({12, 2});
  Canvas->CubicBezierTo({12, 8}, {8, 12}, {2, 12});
  Canvas->CloseContour();
  Canvas->EndPath();
  EXPECT_EQ(Hex(At(10, 10)), Hex(Green));
  EXPECT_EQ(Hex(At(5, 15)), Hex(Blue));  // the left side at x = 5, 2 pixels wide
  EXPECT_EQ(Hex(At(3, 15)), Hex(White));

  Target.Clear(White);
  Canvas->DrawEllipse({15, 2, 25, 12});  // (31..51, 5..25) after scale and shift
  EXPECT_EQ(Hex(At(41, 15)), Hex(Green));
  EXPECT_EQ(Hex(At(31, 15)), Hex(Blue));
  Canvas->StrokeEllipse({15, 2, 25, 12});
  Canvas->DrawLine({0, 18}, {25, 18});  // y = 37
  EXPECT_EQ(Hex(At(20, 37)), Hex(Blue));
  EXPECT_EQ(Fmx().Matrix(), rtl::TMatrix::CreateTranslation(1, 1));
}

TEST_F(FMXCanvas, BitmapsFromStreamsFillStretched) {
  const rtl::IPtr<IBitmap> B = Canvas->CreateBitmap("", "");
  ASSERT_TRUE(B);
  EXPECT_EQ(B->GetLocalRect(), rtl::TRectF(0, 0, 0, 0));
  EXPECT_FALSE(Canvas->CreateBitmap("/nonexistent/map.png", "map"));

  rtl::TMemoryStream Png;
  test::WritePngStripes(Png, {Red, Blue}, 1);  // 2 x 1
  Png.SetPosition(0);
  ASSERT_TRUE(B->LoadFromStream(&Png, ".png"));
  EXPECT_EQ(B->GetLocalRect(), rtl::TRectF(0, 0, 2, 1));

  Begin();
  Canvas->SetMatrix(rtl::TMatrix::Identity());
  Canvas->SetStrokeWidth(0, true);
  Canvas->SetFillBitmap(B, 1);
  EXPECT_EQ(Fmx().Fill()->GetKind(), fmx::TBrushKind::Bitmap);
  EXPECT_EQ(Fmx().Fill()->GetBitmap()->GetWrapMode(), fmx::TWrapMode::TileStretch);
  Canvas->DrawRectangle({10, 10, 50, 30});
  EXPECT_EQ(Hex(At(15, 20)), Hex(Red));
  EXPECT_EQ(Hex(At(45, 20)), Hex(Blue));
  EXPECT_EQ(Hex(At(5, 20)), Hex(White));

  // A GDI+ bitmap (the same element code) only records the opacity; the fill stays.
  Canvas->SetFillColor(Green, 1);
  Png.SetPosition(0);
  const rtl::IPtr<IBitmap> Gdip = CreateGDIPCanvas()->CreateBitmap("", "");
  ASSERT_TRUE(Gdip->LoadFromStream(&Png, ".png"));
  Canvas->SetFillBitmap(Gdip, 0.25f);
  EXPECT_EQ(Fmx().Fill()->GetKind(), fmx::TBrushKind::Solid);
  EXPECT_FLOAT_EQ(dynamic_cast<TFMXCanvas*>(rtl::GetObjectOf(Canvas.Get()))->Opacity(), 0.25f);

  // Data that is no image: false, and an empty bitmap.
  rtl::TMemoryStream Junk;
  Junk.WriteBuffer("not a png", 9);
  Junk.SetPosition(0);
  EXPECT_FALSE(B->LoadFromStream(&Junk, ".png"));
  EXPECT_EQ(B->GetLocalRect(), rtl::TRectF(0, 0, 0, 0));
}

TEST_F(FMXCanvas, ForeignLayersLeaveTheTargetBound) {
  Begin();
  Canvas->SetMatrix(rtl::TMatrix::Identity());
  Canvas->SetFillColor(Red, 1);
  Canvas->SetStrokeWidth(0, true);
  fmx::TBitmap Other(10, 10);
  Canvas->BeginScene(rtl::NewAs<ILayer, test::TRecordingLayer>(GDIPViewLayerCanvasType));
  Canvas->BeginScene(nullptr);
  Canvas->DrawRectangle({0, 0, 5, 5});
  EXPECT_EQ(Hex(At(2, 2)), Hex(Red));

  // The layer takes only FMX canvases.
  Layer->UpdateCanvasObject(&Other);
  EXPECT_EQ(Layer->GetHandle(), reinterpret_cast<uintptr_t>(Target.Canvas()));
  EXPECT_FALSE(Layer->IsPersistent());
}

// The target belongs to its control: once the scene is over the canvas holds no pointer to it, so a
// target that dies between paints is never drawn into.
TEST_F(FMXCanvas, EndSceneLetsTheTargetGo) {
  auto Own = std::make_unique<fmx::TBitmap>(20, 20);
  const rtl::IPtr<TFMXLayer> OwnLayer = rtl::New<TFMXLayer>();
  OwnLayer->UpdateCanvasObject(Own->Canvas());
  Canvas->BeginScene(rtl::IPtr<ILayer>(OwnLayer.Get()));
  auto* Object = dynamic_cast<TFMXCanvas*>(rtl::GetObjectOf(Canvas.Get()));
  EXPECT_EQ(Object->Canvas(), Own->Canvas());
  Canvas->EndScene();
  EXPECT_FALSE(Object->Canvas());
  Own.reset();
  Canvas->SetMatrix(rtl::TMatrix::Identity());
  Canvas->SetFillColor(Red, 1);
  Canvas->DrawRectangle({0, 0, 10, 10});
  Canvas->BeginPath(true, true);
  Canvas->LineTo({5, 5});
  Canvas->EndPath();
  Canvas->EndScene();
  // The next scene binds its target again.
  Begin();
  Canvas->SetFillColor(Red, 1);
  Canvas->SetStrokeWidth(0, true);
  Canvas->DrawRectangle({0, 0, 5, 5});
  EXPECT_EQ(Hex(At(2, 2)), Hex(Red));
}

TEST_F(FMXCanvas, DrawingBeforeAnyTargetDoesNothing) {
  const rtl::IPtr<ICanvas> Fresh = CreateFMXCanvas();
  Fresh->SetFillColor(Red, 1);
  Fresh->DrawRectangle({0, 0, 10, 10});
  Fresh->BeginPath(true, true);
  Fresh->LineTo({5, 5});
  Fresh->EndPath();
  Fresh->EndScene();
  EXPECT_EQ(Fresh->GetMatrix(), rtl::TMatrix()) << "all zero until set";
  EXPECT_EQ(Hex(At(5, 5)), Hex(White));
}

// A control that records what it is asked to repaint.
class TRepaintRecorder : public fmx::TControl {
public:
  void Repaint() override { Calls.push_back("Repaint"); }
  void InvalidateRect(const rtl::TRectF& R) override {
    Calls.push_back("InvalidateRect " + std::to_string(static_cast<int>(R.Left)) + " " +
                    std::to_string(static_cast<int>(R.Bottom)));
  }
  std::vector<std::string> Calls;
};

TEST(FMXInvalidator, PassesRepaintsToTheControl) {
  TRepaintRecorder Control;
  const rtl::IPtr<IInvalidateRegion> I = TFMXInvlaidator::Create(&Control);
  I->InvalidateRect({3, 4, 10, 20});
  I->Invalidate();
  EXPECT_EQ(Control.Calls, (std::vector<std::string>{"InvalidateRect 3 20", "Repaint"}));
}

TEST(FMXInvalidator, ControlsOnAFormAskItForTheirArea) {
  fmx::TForm Form;
  auto* C = new fmx::TControl(&Form);
  C->SetParent(&Form);
  C->SetBounds(10, 10, 50, 50);
  Form.PaintNow();
  const int Before = Form.UpdateRectCount();
  TFMXInvlaidator::Create(C)->InvalidateRect({0, 0, 5, 5});
  EXPECT_EQ(Form.UpdateRectCount(), Before + 1);
  EXPECT_TRUE(Form.NeedsPaint());
}

}  // namespace
}  // namespace wardling
