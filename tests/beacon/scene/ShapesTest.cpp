// Rectangle shapes, ellipses and segments: their paint calls, their pixels through the raster core,
// hit tests that agree with those pixels, bitmap fills from the scene's bundle, and their events.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "beacon/support/RasterCanvas.h"
#include "beacon/support/RecordingCanvas.h"
#include "beacon/support/RecordingInvalidator.h"
#include "gfx/Image.h"
#include "gfx/Painter.h"

namespace wardling {
namespace {

constexpr gfx::TColor White = 0xFFFFFFFF, Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00,
                      Yellow = 0xFFFFFF00;

template <class T>
rtl::IPtr<INode> AsNode(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

// A scene whose camera shows (0, 0, 100, 50) on a 200 x 100 view: one unit is two pixels.
rtl::IPtr<TScene> MakeScene() {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TCamera> Camera = rtl::New<TCamera>();
  Camera->SetFrustum({0, 0, 100, 50});
  Scene->GetViewport()->SetScreenSize(200, 100);
  Scene->SetCamera(rtl::IPtr<ICamera>(Camera.Get()));
  return Scene;
}

gfx::TImage Paint(TScene& AScene, const rtl::IPtr<test::TRasterCanvas>& ACanvas = rtl::New<test::TRasterCanvas>()) {
  const rtl::IPtr<test::TRasterLayer> Layer = rtl::New<test::TRasterLayer>(200, 100);
  Layer->Image().Clear(White);
  AScene.PaintScene(rtl::IPtr<ILayer>(Layer.Get()), rtl::IPtr<ICanvas>(ACanvas.Get()));
  return Layer->Image();
}

class ShapesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Antialias = gfx::DefaultAntialias();
    gfx::SetDefaultAntialias(false);  // pixel centres decide, as the hit tests do
  }
  void TearDown() override { gfx::SetDefaultAntialias(Antialias); }
  bool Antialias = true;
};

template <class T>
rtl::IPtr<T> MakeShape(const rtl::TRectF& ARect, TAlphaColor AColor) {
  const rtl::IPtr<T> S = rtl::New<T>();
  S->SetRect(ARect);
  S->SetFillColor(AColor);
  S->SetStrokeColor(AColor);
  return S;
}

TEST_F(ShapesTest, NewShapesHoldTheirInitialPaintState) {
  const rtl::IPtr<TRectangle> R = rtl::New<TRectangle>();
  EXPECT_EQ(R->GetFillColor(), 0xFFFFFFFFu);
  EXPECT_EQ(R->GetStrokeColor(), 0xFF000000u);
  EXPECT_EQ(R->GetStrokeThickness(), 1.0f);
  EXPECT_TRUE(R->GetEnableFill());
  EXPECT_FALSE(R->GetBitmap());
  EXPECT_EQ(R->GetRect(), rtl::TRectF());
  EXPECT_TRUE(rtl::Supports<IShape>(AsNode(R)));
  EXPECT_FALSE(rtl::Supports<ISegment>(AsNode(R)));
  const rtl::IPtr<TSegment> S = rtl::New<TSegment>();
  EXPECT_TRUE(rtl::Supports<ISegment>(AsNode(S)));
  EXPECT_TRUE(rtl::Supports<IShape>(AsNode(S)));
}

TEST_F(ShapesTest, PaintCallsFollowTheBrushAndTheFillFlag) {
  const rtl::IPtr<test::TRecordingCanvas> Canvas = rtl::New<test::TRecordingCanvas>();
  const rtl::IPtr<ICanvas> C(Canvas.Get());
  const auto Rect = MakeShape<TRectangle>({1, 2, 3, 4}, 0xFF112233);
  Rect->SetOpacity(0.5f);
  Rect->SetStrokeThickness(2);
  Rect->Paint(C, rtl::TMatrix::Identity());
  EXPECT_EQ(Canvas->Calls(), (std::vector<std::string>{"SetStrokeColor $FF112233 0.5", "SetStrokePattern Solid",
                                                      "SetStrokeWidth 2 true", "SetFillColor $FF112233 0.5",
                                                      "SetMatrix [1 0 0; 0 1 0; 0 0 1]", "DrawRectangle (1,2,3,4)"}));
  // Without fill a rectangle or ellipse is only outlined; a segment draws its line either way.
  struct {
    rtl::IPtr<TShapeBase> Shape;
    const char* Filled;
    const char* Outlined;
  } Cases[] = {{MakeShape<TRectangle>({0, 0, 4, 2}, 0), "DrawRectangle (0,0,4,2)", "StrokeRectangle (0,0,4,2)"},
               {MakeShape<TEllipse>({4, 2, 0, 0}, 0), "DrawEllipse (0,0,4,2)", "StrokeEllipse (0,0,4,2)"},
               {MakeShape<TSegment>({0, 0, 4, 2}, 0), "DrawLine (0,0) (4,2)", "DrawLine (0,0) (4,2)"}};
  for (auto& Case : Cases) {
    for (bool Fill : {true, false}) {
      Canvas->ClearCalls();
      Case.Shape->SetEnableFill(Fill);
      Case.Shape->Paint(C, rtl::TMatrix::Identity());
      EXPECT_EQ(Canvas->Calls().back(), Fill ? Case.Filled : Case.Outlined);
    }
  }
  // A perfect circle in a 100 x 50 rectangle is the largest circle centred in it.
  const auto Circle = MakeShape<TEllipse>({0, 0, 100, 50}, 0);
  Circle->SetFitIntoRect(true);
  Canvas->ClearCalls();
  Circle->Paint(C, rtl::TMatrix::Identity());
  EXPECT_EQ(Canvas->Calls().back(), "DrawEllipse (25,0,75,50)");
}

TEST_F(ShapesTest, HitTestsAgreeWithThePaintedPixels) {
  const rtl::IPtr<TScene> Scene = MakeScene();
  const auto Rect = MakeShape<TRectangle>({0, 0, 30, 20}, Red);
  Rect->SetDisplacement({5, 5});
  const auto Ellipse = MakeShape<TEllipse>({0, 0, 40, 20}, Blue);
  Ellipse->SetDisplacement({20, 20});  // over the rectangle, so it wins where they overlap
  const auto Circle = MakeShape<TEllipse>({0, 0, 30, 16}, Green);
  Circle->SetFitIntoRect(true);
  Circle->SetDisplacement({62, 4});
  // A rotated rectangle: its hit test must turn with it.
  const auto Turned = MakeShape<TRectangle>({-8, -4, 8, 4}, Yellow);
  Turned->SetRotation(0.6f);
  Turned->SetDisplacement({80, 38});
  for (const auto& S : std::vector<rtl::IPtr<TShapeBase>>{Rect, Ellipse, Circle, Turned}) Scene->AddChild(AsNode(S));

  const gfx::TImage Image = Paint(*Scene);
  const std::map<gfx::TColor, rtl::TObject*> Owner = {
      {Red, Rect.Get()}, {Blue, Ellipse.Get()}, {Green, Circle.Get()}, {Yellow, Turned.Get()}, {White, nullptr}};
  int Checked = 0, Painted = 0;
  for (int Y = 1; Y < 99; ++Y)
    for (int X = 1; X < 199; ++X) {
      const gfx::TColor C = Image.Pixel(X, Y);
      // Pixels on an outline may go either way; every other one must be hit exactly where painted.
      bool Edge = false;
      for (int DY = -1; DY <= 1; ++DY)
        for (int DX = -1; DX <= 1; ++DX) Edge = Edge || Image.Pixel(X + DX, Y + DY) != C;
      if (Edge) continue;
      ASSERT_TRUE(Owner.count(C)) << std::hex << C;
      const rtl::IPtr<ISceneNode> Hit =
          Scene->GetSceneNodeUnderViewportPoint(Scene->GetViewport(), rtl::TPointF(X + 0.5f, Y + 0.5f));
      ASSERT_EQ(Hit ? Hit->GetObject() : nullptr, Owner.at(C)) << "pixel " << X << "," << Y;
      ++Checked;
      Painted += C != White;
    }
  EXPECT_GT(Checked, 15000);
  EXPECT_GT(Painted, 3000);
  // The circle: centre global (77, 12), radius 8; its rectangle reaches from x 62 to 92.
  EXPECT_EQ(Image.Pixel(154, 24), Green);
  EXPECT_EQ(Image.Pixel(140, 24), Green);
  EXPECT_EQ(Image.Pixel(130, 24), White);  // inside its rectangle, outside the circle
  EXPECT_EQ(Scene->GetSceneNodeUnderGlobalPoint({65, 12}), nullptr);
}

TEST_F(ShapesTest, EllipseHitsAndClosestPoints) {
  const rtl::IPtr<TEllipse> E = MakeShape<TEllipse>({0, 0, 100, 50}, 0);
  struct {
    bool Perfect;
    rtl::TPointF P;
    bool Inside;
  } Cases[] = {{false, {50, 25}, true},  {false, {95, 25}, true},   {false, {50, 1}, true},
               {false, {90, 5}, false},  {false, {100, 25}, false}, {true, {74, 25}, true},
               {true, {76, 25}, false},  {true, {50, 1}, true},     {true, {30, 10}, false}};
  for (const auto& C : Cases) {
    E->SetFitIntoRect(C.Perfect);
    EXPECT_EQ(E->ContainsLocalPoint(C.P), C.Inside) << C.P.X << "," << C.P.Y << " perfect " << C.Perfect;
  }
  E->SetFitIntoRect(true);
  E->SetDisplacement({10, 0});
  EXPECT_EQ(E->GetClosestPointToGlobalPoint({160, 25}, true), rtl::TPointF(85, 25));
  EXPECT_EQ(E->GetClosestPointToGlobalPoint({160, 25}, false), rtl::TPointF(75, 25));
  EXPECT_EQ(E->GetClosestPointToGlobalPoint({65, 30}, true), rtl::TPointF(65, 30));  // inside: itself
  E->SetFitIntoRect(false);
  EXPECT_EQ(E->GetClosestPointToGlobalPoint({60, 80}, false), rtl::TPointF(50, 50));
  // A negative width still paints (normalised) but never hits: the rectangle test fails first.
  E->SetRect({100, 0, 0, 50});
  EXPECT_FALSE(E->ContainsLocalPoint({50, 25}));
}

TEST_F(ShapesTest, TheCornerPolygonIsSharedPerKindOfCanvas) {
  const rtl::IPtr<ICanvas> A = rtl::NewAs<ICanvas, test::TRecordingCanvas>();
  const rtl::IPtr<ICanvas> B = rtl::NewAs<ICanvas, test::TRecordingCanvas>();
  const rtl::IPtr<ICanvas> Raster = rtl::NewAs<ICanvas, test::TRasterCanvas>();
  TCorners C;
  C.Points = {rtl::TPointF(0, 0), rtl::TPointF(4, 0), rtl::TPointF(4, 2), rtl::TPointF(0, 2)};
  const rtl::IPtr<IPolygon> P = TShapeBase::GetPolygonForCorners(A, C);
  ASSERT_EQ(P->GetPointCount(), 5);
  EXPECT_EQ(P->GetPointAt(2), rtl::TPointF(4, 2));
  EXPECT_EQ(P->GetPointAt(4), rtl::TPointF(0, 0));
  EXPECT_TRUE(rtl::SameObject(TShapeBase::GetRectPolygon(B), P));
  EXPECT_FALSE(rtl::SameObject(TShapeBase::GetRectPolygon(Raster), P));
}

TEST_F(ShapesTest, SetRectAlwaysRaisesTheChangeAndRepaintsBothAreas) {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<test::TRecordingInvalidator> Inv = rtl::New<test::TRecordingInvalidator>();
  Scene->SetInvalidator(rtl::IPtr<IInvalidateRegion>(Inv.Get()));
  const auto R = MakeShape<TRectangle>({0, 0, 10, 10}, 0);
  Scene->AddChild(AsNode(R));
  struct TLog : rtl::TObject {
    std::vector<std::pair<rtl::TRectF, rtl::TRectF>> Changes;
    void Changed(const rtl::IPtr<ISceneNode>&, const rtl::TRectF& O, const rtl::TRectF& N) { Changes.push_back({O, N}); }
  } Log;
  R->ConnectRectChange(rtl::MakeMethod(&Log, &TLog::Changed));
  Inv->Clear();
  R->SetRect({20, 0, 30, 10});
  R->SetRect({20, 0, 30, 10});
  ASSERT_EQ(Log.Changes.size(), 2u);
  EXPECT_EQ(Log.Changes[0].first, rtl::TRectF(0, 0, 10, 10));
  EXPECT_EQ(Log.Changes[1].first, Log.Changes[1].second);
  // Old and new repaint rectangles (each grown by 5), united and grown by 5 more.
  EXPECT_EQ(Inv->Rects().front(), rtl::TRectF(-10, -10, 40, 20));
}

// Writes a 2 x 2 PNG: red, green over blue, yellow.
std::string WriteQuadrantsPng(const std::string& AName) {
  gfx::TImage I(2, 2);
  I.SetPixel(0, 0, Red);
  I.SetPixel(1, 0, Green);
  I.SetPixel(0, 1, Blue);
  I.SetPixel(1, 1, Yellow);
  const std::string File = ::testing::TempDir() + AName;
  I.SavePNG(File);
  return File;
}

TEST_F(ShapesTest, BitmapFillsComeFromTheScenesBundle) {
  const std::string File = WriteQuadrantsPng("shape_quadrants.png");
  const rtl::IPtr<test::TRasterCanvas> Canvas = rtl::New<test::TRasterCanvas>();
  const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(rtl::IPtr<ICanvas>(Canvas.Get()));
  Bundle->AddFile(File, false);
  const rtl::IPtr<TScene> Scene = MakeScene();
  Scene->SetBundle(Bundle);

  const auto R = MakeShape<TRectangle>({0, 0, 40, 20}, White);
  R->SetDisplacement({10, 10});
  struct TLog : rtl::TObject {
    std::vector<std::string> Changes;
    void Changed(const rtl::IPtr<INode>&, const std::string& N, const rtl::TValue& O, const rtl::TValue& V) {
      Changes.push_back(N + " '" + O.AsType<std::string>() + "' '" + V.AsType<std::string>() + "'");
    }
  } Log;
  R->ConnectPropertyChange(rtl::MakeMethod(&Log, &TLog::Changed));
  // Outside a scene the path is kept but no bitmap is taken; joining the scene takes it from the bundle.
  R->SetBitmapPath(File);
  EXPECT_FALSE(R->GetBitmap());
  R->SetBitmapPath(File);  // the same text again does nothing
  EXPECT_EQ(Log.Changes, std::vector<std::string>{"BitmapPath '' '" + File + "'"});
  Scene->AddChild(AsNode(R));
  ASSERT_TRUE(R->GetBitmap());

  const gfx::TImage Image = Paint(*Scene, Canvas);
  // The shape covers pixels (20, 20)..(100, 60); the image is stretched over it.
  EXPECT_EQ(Image.Pixel(30, 25), Red);
  EXPECT_EQ(Image.Pixel(90, 25), Green);
  EXPECT_EQ(Image.Pixel(30, 55), Blue);
  EXPECT_EQ(Image.Pixel(90, 55), Yellow);
  EXPECT_EQ(Image.Pixel(110, 25), White);

  // A changed file is read again when its path is named, in any letter case.
  EXPECT_FALSE(R->InvalidatePropertyValue("other.png"));
  Log.Changes.clear();
  const rtl::IPtr<IBitmap> Before = R->GetBitmap();
  std::string Upper = File;
  for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  EXPECT_TRUE(R->InvalidatePropertyValue(Upper));
  EXPECT_EQ(Log.Changes.size(), 2u);
  EXPECT_TRUE(R->GetBitmap());
  // Without a bitmap the shape is filled with its colour.
  R->SetBitmapPath("");
  EXPECT_FALSE(R->GetBitmap());
  EXPECT_EQ(Paint(*Scene, Canvas).Pixel(30, 25), White);
  std::remove(File.c_str());
}

TEST_F(ShapesTest, SegmentPointsAreInTheParentsCoordinatesWhileItsMatrixIsTheIdentity) {
  const rtl::IPtr<TScene> Scene = MakeScene();
  const auto Parent = MakeShape<TRectangle>({0, 0, 1, 1}, White);
  Parent->SetDisplacement({30, 10});
  const auto S = MakeShape<TSegment>({}, Red);
  S->SetStrokeThickness(3);
  S->SetControlPointAt(0, {10, 20});
  S->SetControlPointAt(1, {50, 20});
  S->SetControlPointAt(2, {99, 99});  // no third point
  EXPECT_EQ(S->GetControlPointAt(2), rtl::TPointF());
  Scene->AddChild(AsNode(Parent));
  Parent->AddChild(AsNode(S));
  EXPECT_EQ(S->GetRect(), rtl::TRectF(10, 20, 50, 20));
  // The parent's point (10, 20) is global (40, 30), pixel (80, 60); the line runs to pixel (160, 60).
  const gfx::TImage Image = Paint(*Scene);
  EXPECT_EQ(Image.Pixel(81, 60), Red);
  EXPECT_EQ(Image.Pixel(159, 60), Red);
  EXPECT_EQ(Image.Pixel(120, 55), White);
  EXPECT_EQ(Scene->GetSceneNodeUnderGlobalPoint({60, 30}).Get()->GetObject(), S.Get());
  EXPECT_EQ(S->GetGlobalCorners().Points[0], rtl::TPointF(40, 30));
  // In a scene with an invalidator, moving a point repaints the area it covered and covers now.
  const rtl::IPtr<test::TRecordingInvalidator> Inv = rtl::New<test::TRecordingInvalidator>();
  Scene->SetInvalidator(rtl::IPtr<IInvalidateRegion>(Inv.Get()));
  S->SetControlPointAt(1, {50, 30});
  ASSERT_EQ(Inv->Rects().size(), 1u);
  EXPECT_EQ(Inv->Rects()[0], rtl::TRectF(75, 55, 165, 85));
}

}  // namespace
}  // namespace wardling
