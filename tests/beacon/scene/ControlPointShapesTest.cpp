// Control-point shapes: bounds tracking and its event sequences, insertion and removal, polygon
// complexity and membership, connections, and painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "beacon/support/RasterCanvas.h"
#include "beacon/support/RecordingCanvas.h"
#include "gfx/Painter.h"

namespace wardling {
namespace {

using Points = std::vector<rtl::TPointF>;

template <class T>
rtl::IPtr<INode> AsNode(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

std::string Text(const rtl::TRectF& R) { return test::TRecordingCanvas::Text(R); }

// Writes "points true", "rect (l,t,r,b) (l,t,r,b)", "will move", "did move".
struct TEventLog : rtl::TObject {
  std::vector<std::string> Lines;
  void Watch(TControlPointsShape& AShape) {
    AShape.ConnectControlPointsChange(rtl::MakeMethod(this, &TEventLog::Points));
    AShape.ConnectRectChange(rtl::MakeMethod(this, &TEventLog::Rect));
    AShape.ConnectWillMove(rtl::MakeMethod(this, &TEventLog::WillMove));
    AShape.ConnectDidMove(rtl::MakeMethod(this, &TEventLog::DidMove));
  }
  void Points(const rtl::IPtr<IControlPointsShape>&, bool Resized) {
    Lines.push_back(Resized ? "points true" : "points false");
  }
  void Rect(const rtl::IPtr<ISceneNode>&, const rtl::TRectF& O, const rtl::TRectF& N) {
    Lines.push_back("rect " + Text(O) + " " + Text(N));
  }
  void WillMove(const rtl::IPtr<ISceneNode>&) { Lines.push_back("will move"); }
  void DidMove(const rtl::IPtr<ISceneNode>&) { Lines.push_back("did move"); }
  std::vector<std::string> Take() { return std::exchange(Lines, {}); }
};

TEST(ControlPointShapes, AddingMovingAndRemovingPointsRaiseTheirEvents) {
  const rtl::IPtr<TControlPointsShape> S = rtl::New<TControlPointsShape>();
  TEventLog Log;
  Log.Watch(*S);
  EXPECT_EQ(S->GetRect(), rtl::TRectF());  // no points: nothing to read
  using L = std::vector<std::string>;
  EXPECT_TRUE(S->AddControlPoint({0, 0}));
  EXPECT_EQ(Log.Take(), (L{"points true", "rect (0,0,0,0) (0,0,0,0)"}));
  S->AddControlPoint({10, 0});
  EXPECT_EQ(Log.Take(), (L{"points true", "rect (0,0,0,0) (0,0,10,0)"}));
  S->AddControlPoint({10, 10});
  EXPECT_EQ(Log.Take(), (L{"points true", "rect (0,0,10,0) (0,0,10,10)"}));
  S->AddControlPoint({5, 5});
  EXPECT_EQ(Log.Take(), L{"points true"});

  // Moving an inner point inside the bounds changes nothing but the points; moving a limit point
  // recomputes the bounds.
  S->SetControlPointAt(3, {6, 6});
  EXPECT_EQ(Log.Take(), L{"points false"});
  S->SetControlPointAt(1, {20, 0});
  EXPECT_EQ(Log.Take(), (L{"points false", "rect (0,0,10,10) (0,0,20,10)"}));

  // Insertion raises nothing; the points after the index move back and the bounds follow them.
  EXPECT_TRUE(S->AddControlPointAtIndex(0, {3, 3}));
  EXPECT_TRUE(Log.Take().empty());
  EXPECT_EQ(S->GetControlPoints(), (Points{{3, 3}, {0, 0}, {20, 0}, {10, 10}, {6, 6}}));
  EXPECT_EQ(S->GetRect(), rtl::TRectF(0, 0, 20, 10));
  EXPECT_FALSE(S->AddControlPointAtIndex(6, {1, 1}));
  EXPECT_FALSE(S->AddControlPointAtIndex(-1, {1, 1}));

  // Removing an inner point only renumbers the limits; removing the right edge recomputes them.
  EXPECT_TRUE(S->RemoveControlPoint(0));
  EXPECT_EQ(Log.Take(), L{"points true"});
  EXPECT_EQ(S->GetRect(), rtl::TRectF(0, 0, 20, 10));
  EXPECT_TRUE(S->RemoveControlPoint(1));
  EXPECT_EQ(Log.Take(), (L{"points true", "rect (0,0,20,10) (0,0,10,10)"}));
  // A bad index removes nothing and says so.
  EXPECT_FALSE(S->RemoveControlPoint(3));
  EXPECT_FALSE(S->RemoveControlPoint(-1));
  EXPECT_EQ(S->GetControlPointCount(), 3);
  EXPECT_TRUE(Log.Take().empty());

  // A displacement shifts the points between will move and did move.
  S->SetDisplacement({1, 2});
  EXPECT_EQ(Log.Take(), (L{"will move", "points false", "did move"}));
  EXPECT_EQ(S->GetRect(), rtl::TRectF(1, 2, 11, 12));
  EXPECT_EQ(S->GetDisplacement(), rtl::TPointF());

  // Replacing the points tells whether their number changed.
  S->SetControlPoints({{0, 0}, {1, 1}, {2, 2}});
  EXPECT_EQ(Log.Take(), (L{"points false", "rect (1,2,11,12) (0,0,2,2)"}));
  S->RemoveControlPoints();
  EXPECT_EQ(Log.Take(), (L{"points true", "rect (0,0,2,2) (0,0,0,0)"}));
  EXPECT_EQ(S->GetFirstControlPoint(), rtl::TPointF());
  EXPECT_EQ(S->GetClosestControlPointIndex({1, 1}), -1);
}

TEST(ControlPointShapes, QueriesOfThePoints) {
  const rtl::IPtr<TControlPointsShape> S = rtl::New<TControlPointsShape>();
  S->SetControlPoints({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(S->GetClosestControlPointIndex({5, 0}), 0);  // equal distances: the lower index
  EXPECT_EQ(S->GetClosestControlPointIndex({9, 8}), 2);
  EXPECT_EQ(S->GetControlPointAt(3), rtl::TPointF());
  EXPECT_EQ(S->GetLastControlPoint(), rtl::TPointF(10, 10));
  EXPECT_TRUE(S->IsUnderGlobalPoint({13, 13}));   // within 5 of a point
  EXPECT_FALSE(S->IsUnderGlobalPoint({5, 5}));    // inside the bounds, far from the points
  EXPECT_TRUE(S->ContainsLocalPoint({5, 5}));
}

TEST(ControlPointShapes, SetRectMapsThePointsAndKeepsDegenerateBoundsFinite) {
  const rtl::IPtr<TControlPointsShape> S = rtl::New<TControlPointsShape>();
  TEventLog Log;
  Log.Watch(*S);
  S->SetControlPoints({{0, 0}, {10, 5}, {5, 10}});
  Log.Take();
  S->SetRect({10, 10, 30, 20});
  EXPECT_EQ(S->GetControlPoints(), (Points{{10, 10}, {30, 15}, {20, 20}}));
  EXPECT_EQ(Log.Take(), (std::vector<std::string>{"points false", "rect (0,0,10,10) (10,10,30,20)"}));
  S->SetRect({10, 10, 30, 20});  // the same rectangle: nothing
  EXPECT_TRUE(Log.Take().empty());
  // All points on one vertical line: the width cannot be stretched; they move with the left edge.
  S->SetControlPoints({{4, 0}, {4, 10}});
  S->SetRect({20, 0, 40, 20});
  EXPECT_EQ(S->GetControlPoints(), (Points{{20, 0}, {20, 20}}));
  EXPECT_EQ(S->GetRect(), rtl::TRectF(20, 0, 20, 20));
  // One point goes to the centre.
  S->SetControlPoints({{1, 1}});
  S->SetRect({0, 0, 10, 20});
  EXPECT_EQ(S->GetControlPointAt(0), rtl::TPointF(5, 10));
}

rtl::IPtr<TPolygonShape> Polygon(const Points& APoints) {
  const rtl::IPtr<TPolygonShape> P = rtl::New<TPolygonShape>();
  for (const rtl::TPointF& Q : APoints) P->AddControlPoint(Q);
  return P;
}

TEST(ControlPointShapes, PolygonComplexity) {
  struct {
    const char* Name;
    Points Outline;
    bool Complex;
  } Cases[] = {
      {"simple square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"concave", {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}, false},
      {"crossing", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
      {"touching: a vertex on another edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, true},
      {"collinear overlap does not count", {{0, 0}, {10, 0}, {4, 0}, {2, 0}}, false},
      {"crossed only by the closing edge", {{0, 0}, {10, 0}, {10, 10}, {5, -5}}, true},
      {"three points", {{0, 0}, {10, 10}, {10, 0}}, false},
  };
  for (const auto& C : Cases) {
    const rtl::IPtr<TPolygonShape> Built = Polygon(C.Outline);
    EXPECT_EQ(Built->ComputeIsCrossed(), C.Complex) << C.Name;
    // A polygon read from a stored project gets points and commands by their setters.
    const rtl::IPtr<TPolygonShape> Loaded = rtl::New<TPolygonShape>();
    Loaded->SetCommands(Built->GetCommands());
    Loaded->SetControlPoints(C.Outline);
    EXPECT_EQ(Loaded->IsComplex(), C.Complex) << C.Name;
  }
  // Built point by point, the crossing is seen when the crossing edge is added.
  const rtl::IPtr<TPolygonShape> P = Polygon({{0, 0}, {10, 10}, {10, 0}});
  EXPECT_FALSE(P->IsComplex());
  P->AddControlPoint({0, 10});
  EXPECT_TRUE(P->IsComplex());
  EXPECT_EQ(P->GetCommands(), (std::vector<uint8_t>{0, 1, 1, 1}));
  // Dragging a point to undo the crossing makes it simple again.
  P->SetControlPointAt(1, {10, 0});
  P->SetControlPointAt(2, {10, 10});
  EXPECT_FALSE(P->IsComplex());
  // A command of another value consumes no point and draws no edge.
  P->SetCommands({0, 7, 1, 1, 1});
  EXPECT_FALSE(P->IsComplex());
  // A drag that makes a simple outline touch itself is seen too.
  P->SetControlPointAt(1, {-5, 10});
  EXPECT_TRUE(P->IsComplex());
}

TEST(ControlPointShapes, DraggingKeepsTheComplexityOfAFreshCheck) {
  // Moves checked incrementally must agree with a polygon built afresh from the same points.
  const rtl::IPtr<TPolygonShape> P = rtl::New<TPolygonShape>();
  P->SetCommands({0, 1, 1, 1, 1, 1, 1});
  P->SetControlPoints({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 12}, {0, 10}, {-5, 5}});
  uint32_t Seed = 12345;
  auto Next = [&] { return (Seed = Seed * 1103515245u + 12345u) >> 16; };
  int Complex = 0;
  for (int Step = 0; Step < 300; ++Step) {
    const int32_t K = static_cast<int32_t>(Next() % 7);
    P->SetControlPointAt(K, {static_cast<float>(Next() % 25) - 3, static_cast<float>(Next() % 15) - 2});
    const rtl::IPtr<TPolygonShape> Fresh = rtl::New<TPolygonShape>();
    Fresh->SetCommands(P->GetCommands());
    Fresh->SetControlPoints(P->GetControlPoints());
    ASSERT_EQ(P->IsComplex(), Fresh->IsComplex()) << "step " << Step;
    Complex += P->IsComplex();
  }
  EXPECT_GT(Complex, 0);
  EXPECT_LT(Complex, 300);
}

TEST(ControlPointShapes, PolygonMembershipHoldsForConcaveAndCrossingOutlines) {
  // An L: the nearest-edge side test gets the inner corner wrong, the even-odd rule does not.
  const rtl::IPtr<TPolygonShape> L = Polygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
  struct {
    rtl::TPointF P;
    bool Inside;
  } LCases[] = {{{2, 8}, true}, {{8, 2}, true}, {{3.5f, 3.5f}, true}, {{4.6f, 4.4f}, false}, {{8, 8}, false}};
  for (const auto& C : LCases) {
    EXPECT_EQ(L->ContainsLocalPoint(C.P), C.Inside) << C.P.X << "," << C.P.Y;
    EXPECT_EQ(L->IsUnderGlobalPoint(C.P), C.Inside);
  }
  EXPECT_EQ(L->GetClosestPointToGlobalPoint({3.5f, 3.9f}, true), rtl::TPointF(3.5f, 3.9f));
  EXPECT_EQ(L->GetClosestPointToGlobalPoint({8, 8}, true), rtl::TPointF(8, 4));
  // A bow tie read from storage: its two lobes are inside, the gaps between them are not.
  const rtl::IPtr<TPolygonShape> Tie = rtl::New<TPolygonShape>();
  Tie->SetCommands({0, 1, 1, 1});
  Tie->SetControlPoints({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  EXPECT_TRUE(Tie->ContainsLocalPoint({2, 5}));
  EXPECT_TRUE(Tie->ContainsLocalPoint({8, 5}));
  EXPECT_FALSE(Tie->ContainsLocalPoint({5, 2}));
  EXPECT_FALSE(Tie->ContainsLocalPoint({5, 8}));
}

TEST(ControlPointShapes, PolygonCommandsFollowInsertionsAndRemovals) {
  const rtl::IPtr<TPolygonShape> P = Polygon({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_TRUE(P->AddControlPointAtIndex(3, {0, 10}));
  EXPECT_TRUE(P->AddControlPointAtIndex(0, {-5, 5}));
  EXPECT_EQ(P->GetCommands(), (std::vector<uint8_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(P->GetControlPoints(), (Points{{-5, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(P->RemoveControlPoint(2));
  EXPECT_EQ(P->GetCommands().size(), 4u);
  // Removing a point can make the outline cross itself: its new edge runs across another.
  // (A square with a channel cut in from the top; without its corner (10, 0) the new edge from (0, 0)
  // to (10, 10) runs across the channel.)
  const rtl::IPtr<TPolygonShape> Q = Polygon({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}});
  EXPECT_FALSE(Q->IsComplex());
  Q->RemoveControlPoint(1);
  EXPECT_TRUE(Q->IsComplex());
}

// A figure keeps its start when the point that started it goes: otherwise the outline would be drawn
// from wherever the canvas stood before (the previous shape's last point on the GDI+ canvas).
TEST(ControlPointShapes, RemovingTheFirstPointOfAFigureKeepsAMoveFirst) {
  const rtl::IPtr<TPolygonShape> P = Polygon({{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}, {30, 30}});
  P->SetCommands({0, 1, 1, 0, 1, 1});
  EXPECT_TRUE(P->RemoveControlPoint(0));
  EXPECT_EQ(P->GetCommands(), (std::vector<uint8_t>{0, 1, 0, 1, 1}));
  EXPECT_TRUE(P->RemoveControlPoint(2));  // the second figure's start
  EXPECT_EQ(P->GetCommands(), (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_TRUE(P->RemoveControlPoint(1));  // an edge: nothing moves
  EXPECT_EQ(P->GetCommands(), (std::vector<uint8_t>{0, 0, 1}));
  const rtl::IPtr<test::TRecordingCanvas> Canvas = rtl::New<test::TRecordingCanvas>();
  P->Paint(rtl::IPtr<ICanvas>(Canvas.Get()), rtl::TMatrix::Identity());
  const std::vector<std::string> Path = Canvas->CallsStartingWith("MoveTo");
  EXPECT_EQ(Path, (std::vector<std::string>{"MoveTo (10,0)", "MoveTo (30,20)"}));
  EXPECT_EQ(Canvas->CallsStartingWith("LineTo"), std::vector<std::string>{"LineTo (30,30)"});
}

// The points are in the shape's space; a global point is mapped there first, so a path on a moved
// and scaled map is hit where it is drawn, and not at the numbers of its points.
TEST(ControlPointShapes, AGlobalPointIsMappedIntoTheShapesSpaceBeforeTheHitTest) {
  const rtl::IPtr<TRectangle> Map = rtl::New<TRectangle>();
  Map->SetDisplacement({100, 50});
  Map->SetScaling({2, 2});
  const rtl::IPtr<TConnectedControlPointsShape> Path = rtl::New<TConnectedControlPointsShape>();
  Path->SetControlPoints({{0, 0}, {40, 0}});
  Path->SetConnections({{0, 1}});
  const rtl::IPtr<TControlPointsShape> Guide = rtl::New<TControlPointsShape>();
  Guide->SetControlPoints({{0, 0}, {40, 0}});
  Map->AddChild(AsNode(Path));
  Map->AddChild(AsNode(Guide));
  const struct {
    rtl::TPointF Global;
    bool OnPath, OnPoint;
  } Cases[] = {
      {{100, 50}, true, true},    // point 0, drawn at the map's place
      {{180, 52}, true, true},    // point 1, (40, 0) scaled by 2 and moved, within 5 local units
      {{140, 50}, true, false},   // the middle of the connection
      {{0, 0}, false, false},     // where point 0's numbers would put it
      {{40, 0}, false, false},
      {{140, 70}, false, false},  // 10 local units off the connection
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Path->IsUnderGlobalPoint(C.Global), C.OnPath) << C.Global.X << "," << C.Global.Y;
    EXPECT_EQ(Guide->IsUnderGlobalPoint(C.Global), C.OnPoint) << C.Global.X << "," << C.Global.Y;
  }
}

TEST(ControlPointShapes, ConnectionsFollowTheirPoints) {
  const rtl::IPtr<TConnectedControlPointsShape> S = rtl::New<TConnectedControlPointsShape>();
  S->SetControlPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  S->SetConnections({{0, 1}, {1, 2}, {2, 3}});
  EXPECT_TRUE(S->ContainsConnection(2, 1, false));
  EXPECT_FALSE(S->ContainsConnection(2, 1, true));
  EXPECT_EQ(S->GetControlPointConnections(1), (std::vector<TIntegerPair>{{0, 1}, {1, 2}}));
  // Removing point 1 drops its connections and renumbers the later ones.
  EXPECT_TRUE(S->RemoveControlPoint(1));
  EXPECT_EQ(S->GetConnections(), (std::vector<TIntegerPair>{{1, 2}}));
  EXPECT_FALSE(S->RemoveControlPoint(7));
  EXPECT_EQ(S->GetConnections(), (std::vector<TIntegerPair>{{1, 2}}));
  // An insertion moves the connection ends behind it back by one.
  S->ConnectControlPoints(0, 2);
  ASSERT_TRUE(S->AddControlPointAtIndex(1, {5, 0}));
  EXPECT_EQ(S->GetConnections(), (std::vector<TIntegerPair>{{2, 3}, {0, 3}}));
  S->AddControlPointConnections({{3, 0}, {1, 2}});
  EXPECT_TRUE(S->RemoveControlPointsConnection(0, 3, false));  // both directions
  EXPECT_EQ(S->GetConnections(), (std::vector<TIntegerPair>{{2, 3}, {1, 2}}));
  EXPECT_FALSE(S->RemoveControlPointsConnection(3, 2, true));
  EXPECT_EQ(S->GetConnectionCount(), 2);

  // Hits on a connection's line and closest points on the nearest connection.
  S->SetControlPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  S->SetConnections({{1, 2}, {3, 0}});
  EXPECT_TRUE(S->IsUnderGlobalPoint({10, 3}));  // on (10,0)-(10,10), far from its points
  EXPECT_FALSE(S->IsUnderGlobalPoint({6, 5}));
  EXPECT_EQ(S->GetClosestPointToGlobalPoint({13, 4}, true), rtl::TPointF(10, 4));
  S->SetConnections({});
  EXPECT_TRUE(IsNaNPoint(S->GetClosestPointToGlobalPoint({13, 4}, true)));
  // A stored connection that names no point is neither drawn nor hit.
  S->SetConnections({{0, 9}});
  EXPECT_FALSE(S->IsUnderGlobalPoint({50, 50}));
  EXPECT_THROW(S->AdjustNodes(), rtl::EAbstractError);
}

TEST(ControlPointShapes, PaintCalls) {
  const rtl::IPtr<test::TRecordingCanvas> Canvas = rtl::New<test::TRecordingCanvas>();
  const rtl::IPtr<ICanvas> C(Canvas.Get());
  const rtl::IPtr<TPolygonShape> P = rtl::New<TPolygonShape>();
  P->Paint(C, rtl::TMatrix::Identity());
  EXPECT_TRUE(Canvas->Calls().empty());  // no points: only the children
  P->SetControlPoints({{0, 0}, {4, 0}, {4, 4}});
  P->SetCommands({0, 7, 1, 1});
  P->SetEnableFill(false);
  P->Paint(C, rtl::TMatrix::CreateTranslation(1, 2));
  EXPECT_EQ(Canvas->CallsStartingWith("BeginPath").front(), "BeginPath stroke");
  EXPECT_EQ(Canvas->CallsStartingWith("MoveTo"), std::vector<std::string>{"MoveTo (1,2)"});
  EXPECT_EQ(Canvas->CallsStartingWith("LineTo"), (std::vector<std::string>{"LineTo (5,2)", "LineTo (5,6)"}));
  EXPECT_EQ(Canvas->Calls()[Canvas->Calls().size() - 2], "CloseContour");

  Canvas->ClearCalls();
  const rtl::IPtr<TConnectedControlPointsShape> G = rtl::New<TConnectedControlPointsShape>();
  G->SetControlPoints({{0, 0}, {4, 0}, {4, 4}});
  G->SetConnections({{0, 1}, {2, 0}, {1, 5}});
  G->SetConnectionsThickness(3);
  G->Paint(C, rtl::TMatrix::Identity());
  EXPECT_EQ(Canvas->CallsStartingWith("SetStrokeWidth"), std::vector<std::string>{"SetStrokeWidth 3 true"});
  EXPECT_EQ(Canvas->CallsStartingWith("DrawLine"),
            (std::vector<std::string>{"DrawLine (0,0) (4,0)", "DrawLine (4,4) (0,0)"}));

  Canvas->ClearCalls();
  const rtl::IPtr<TControlPointsShape> Guide = rtl::New<TControlPointsShape>();
  Guide->SetControlPoints({{0, 0}, {4, 0}});
  Guide->Paint(C, rtl::TMatrix::Identity());
  EXPECT_TRUE(Canvas->Calls().empty());
  Guide->SetDrawPolylines(true);
  Guide->Paint(C, rtl::TMatrix::Identity());
  EXPECT_EQ(Canvas->CallsStartingWith("SetStrokePattern"), std::vector<std::string>{"SetStrokePattern Dash"});
  EXPECT_EQ(Canvas->CallsStartingWith("LineTo"), std::vector<std::string>{"LineTo (4,0)"});
}

TEST(ControlPointShapes, AConcavePolygonIsHitWhereItIsPainted) {
  const bool Antialias = gfx::DefaultAntialias();
  gfx::SetDefaultAntialias(false);
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TPolygonShape> L = Polygon({{10, 10}, {90, 10}, {90, 40}, {40, 40}, {40, 90}, {10, 90}});
  L->SetFillColor(0xFFFF0000);
  L->SetStrokeColor(0xFFFF0000);
  Scene->AddChild(AsNode(L));
  const rtl::IPtr<test::TRasterLayer> Layer = rtl::New<test::TRasterLayer>(100, 100);
  Layer->Image().Clear(0xFFFFFFFF);
  Scene->PaintScene(rtl::IPtr<ILayer>(Layer.Get()), rtl::IPtr<ICanvas>(rtl::New<test::TRasterCanvas>().Get()));
  gfx::SetDefaultAntialias(Antialias);
  int Red = 0;
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 100; ++X) {
      if (X % 10 == 0 || X % 10 == 9 || Y % 10 == 0 || Y % 10 == 9) continue;  // outline pixels go either way
      const bool Painted = Layer->Image().Pixel(X, Y) == 0xFFFF0000;
      Red += Painted;
      ASSERT_EQ(Scene->GetSceneNodeUnderGlobalPoint(rtl::TPointF(X + 0.5f, Y + 0.5f)) != nullptr, Painted)
          << X << "," << Y;
    }
  EXPECT_GT(Red, 2000);
}

}  // namespace
}  // namespace wardling
