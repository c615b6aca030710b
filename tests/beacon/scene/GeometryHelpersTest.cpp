#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestNodes.h"
#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"

namespace wardling {
namespace {

using rtl::IPtr;
using rtl::TMatrix;
using rtl::TPointF;
using rtl::TRectF;
using test::TTestNode;

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

void ExpectPoint(const TPointF& Expected, const TPointF& Actual, float Tol = 1e-4f) {
  EXPECT_NEAR(Expected.X, Actual.X, Tol);
  EXPECT_NEAR(Expected.Y, Actual.Y, Tol);
}

void ExpectRect(const TRectF& Expected, const TRectF& Actual, float Tol = 1e-4f) {
  EXPECT_NEAR(Expected.Left, Actual.Left, Tol);
  EXPECT_NEAR(Expected.Top, Actual.Top, Tol);
  EXPECT_NEAR(Expected.Right, Actual.Right, Tol);
  EXPECT_NEAR(Expected.Bottom, Actual.Bottom, Tol);
}

// --- lines and segments ------------------------------------------------------------------------------

TEST(GeometryMathTest, LinesIntersect) {
  ExpectPoint({1, 1}, LinesIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}));
  ExpectPoint({3, 0}, LinesIntersect({0, 0}, {1, 0}, {3, -5}, {3, 7}));  // beyond both given points
  // Parallel, coincident and degenerate lines have no single crossing.
  EXPECT_TRUE(IsNaNPoint(LinesIntersect({0, 0}, {1, 1}, {0, 1}, {1, 2})));
  EXPECT_TRUE(IsNaNPoint(LinesIntersect({0, 0}, {1, 0}, {2, 0}, {3, 0})));
  EXPECT_TRUE(IsNaNPoint(LinesIntersect({1, 1}, {1, 1}, {0, 1}, {1, 2})));
  // Within the comparison tolerance of zero counts as parallel.
  EXPECT_TRUE(IsNaNPoint(LinesIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1.00005f})));
  const TPointF N = NaNPoint();
  EXPECT_TRUE(std::isnan(N.X) && std::isnan(N.Y));
}

TEST(GeometryMathTest, LineIntersectReportsParametersAndSpecialCases) {
  float T = 7, U = 7;
  ASSERT_TRUE(LineIntersect({0, 0}, {4, 0}, {1, -2}, {0, 4}, T, U));
  EXPECT_FLOAT_EQ(0.25f, T);
  EXPECT_FLOAT_EQ(0.5f, U);

  T = U = 7;  // parallel: false, parameters untouched
  EXPECT_FALSE(LineIntersect({0, 0}, {1, 0}, {0, 1}, {2, 0}, T, U));
  EXPECT_EQ(7, T);
  EXPECT_EQ(7, U);

  ASSERT_TRUE(LineIntersect({0, 0}, {1, 0}, {2, 0}, {3, 0}, T, U));  // collinear
  EXPECT_EQ(Inf, T);
  EXPECT_EQ(Inf, U);

  T = U = 7;  // NaN input has no crossing
  EXPECT_FALSE(LineIntersect({Nan, 0}, {1, 0}, {0, 1}, {0, 1}, T, U));
  EXPECT_EQ(7, T);
}

TEST(GeometryMathTest, SegmentIntersect) {
  struct Case {
    TPointF A1, A2, B1, B2;
    bool Expected;
  };
  const Case Cases[] = {
      {{0, 0}, {1, 0}, {1, 0}, {1, 1}, true},    // touching ends count
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false},   // collinear overlap never counts
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},    // proper crossing
      {{0, 0}, {1, 1}, {2, 0}, {3, -1}, false},  // lines cross outside both
      {{0, 0}, {4, 0}, {2, 1}, {2, 0.5f}, false},  // crossing beyond the end of B
      {{0, 0}, {4, 0}, {2, 1}, {2, 0}, true},    // T-junction
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false},   // parallel
  };
  for (const Case& C : Cases)
    EXPECT_EQ(C.Expected, SegmentIntersect(C.A1, C.A2, C.B1, C.B2))
        << "(" << C.A1.X << "," << C.A1.Y << ")-(" << C.A2.X << "," << C.A2.Y << ") vs (" << C.B1.X << ","
        << C.B1.Y << ")-(" << C.B2.X << "," << C.B2.Y << ")";
}

TEST(GeometryMathTest, SegmentClosestAndDistance) {
  struct Case {
    TPointF A, B, P, Closest;
    float Distance;
  };
  const Case Cases[] = {
      {{0, 0}, {10, 0}, {5, 5}, {5, 0}, 5},
      {{0, 0}, {10, 0}, {-3, 4}, {0, 0}, 5},   // before A
      {{0, 0}, {10, 0}, {13, -4}, {10, 0}, 5},  // beyond B
      {{2, 3}, {2, 3}, {5, 7}, {2, 3}, 5},      // zero-length segment: its point
      {{0, 0}, {4, 4}, {0, 4}, {2, 2}, 2.828427f},
  };
  for (const Case& C : Cases) {
    ExpectPoint(C.Closest, GetSegmentClosest(C.A, C.B, C.P));
    EXPECT_NEAR(C.Distance, GetDistanceFromSegmentToPoint(C.A, C.B, C.P), 1e-4f);
  }
}

TEST(GeometryMathTest, SidesOfADirectedLine) {
  // Screen coordinates, y down: walking from (0,0) to (10,0), (5,-1) is on the left.
  EXPECT_TRUE(IsOnSegmentLeft({0, 0}, {10, 0}, {5, -1}));
  EXPECT_FALSE(IsOnSegmentRight({0, 0}, {10, 0}, {5, -1}));
  EXPECT_TRUE(IsOnSegmentRight({0, 0}, {10, 0}, {5, 1}));
  EXPECT_TRUE(IsOnSegmentLeft({10, 0}, {0, 0}, {5, 1}));  // direction matters
  EXPECT_FALSE(IsOnSegmentLeft({0, 0}, {10, 0}, {20, 0}));  // on the line: neither side
  EXPECT_FALSE(IsOnSegmentRight({0, 0}, {10, 0}, {20, 0}));
}

// --- polygons ----------------------------------------------------------------------------------------

const std::vector<TPointF> Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // clockwise on screen
const std::vector<TPointF> SquareCcw = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};

TEST(GeometryMathTest, IsClockwise) {
  EXPECT_TRUE(IsClockwise(Square.data(), 4));
  EXPECT_FALSE(IsClockwise(SquareCcw.data(), 4));
  const TPointF One{3, 4};
  EXPECT_FALSE(IsClockwise(&One, 1));
  EXPECT_FALSE(IsClockwise(nullptr, 0));  // empty list: no out-of-range read
}

TEST(GeometryMathTest, NearestEdgeAndClosestPoints) {
  struct Case {
    TPointF P;
    int32_t Edge;
    TPointF Contour, Polygon;
    bool Inside;
  };
  const Case Cases[] = {
      {{15, 5}, 1, {10, 5}, {10, 5}, false},    // outside right: pulled onto the edge
      {{5, 4}, 0, {5, 0}, {5, 4}, true},        // inside: kept
      {{-2, 12}, 2, {0, 10}, {0, 10}, false},   // outside a corner: edge 2 and 3 tie, 2 wins
      {{3, 10}, 2, {3, 10}, {3, 10}, true},     // on the outline
  };
  // Equal distances: the lowest edge index wins, whichever way the outline runs.
  EXPECT_EQ(0, GetClosestSegmentInPolygonToPoint(Square.data(), 4, {5, 5}));
  ExpectPoint({5, 0}, GetClosestPointToPolygonContour(Square.data(), 4, {5, 5}));
  EXPECT_EQ(0, GetClosestSegmentInPolygonToPoint(SquareCcw.data(), 4, {5, 5}));
  ExpectPoint({5, 10}, GetClosestPointToPolygonContour(SquareCcw.data(), 4, {5, 5}));
  for (const std::vector<TPointF>* Poly : {&Square, &SquareCcw}) {
    const bool Ccw = Poly == &SquareCcw;
    for (const Case& C : Cases) {
      SCOPED_TRACE(std::string(Ccw ? "ccw " : "cw ") + std::to_string(C.P.X) + "," + std::to_string(C.P.Y));
      if (!Ccw) {
        EXPECT_EQ(C.Edge, GetClosestSegmentInPolygonToPoint(Poly->data(), 4, C.P));
      }
      ExpectPoint(C.Contour, GetClosestPointToPolygonContour(Poly->data(), 4, C.P));
      ExpectPoint(C.Polygon, GetClosestPointToPolygon(Poly->data(), 4, C.P));
      EXPECT_EQ(C.Inside, IsPointInPolygon(Poly->data(), 4, C.P));
    }
  }
}

TEST(GeometryMathTest, PolygonsWithTooFewPointsOrNaN) {
  const std::vector<TPointF> Two = {{0, 0}, {10, 0}};
  EXPECT_EQ(-1, GetClosestSegmentInPolygonToPoint(Two.data(), 2, {1, 1}));
  EXPECT_TRUE(IsNaNPoint(GetClosestPointToPolygon(Two.data(), 2, {1, 1})));
  EXPECT_TRUE(IsNaNPoint(GetClosestPointToPolygonContour(Two.data(), 2, {1, 1})));
  EXPECT_FALSE(IsPointInPolygon(Two.data(), 2, {1, 0}));
  EXPECT_FALSE(IsPointInComplexPolygon(nullptr, 0, {1, 0}));
  EXPECT_TRUE(IsNaNPoint(GetClosestPointToClosestPolygon(Two.data(), 2, {1, 1})));
  // A NaN point is near no edge.
  EXPECT_EQ(-1, GetClosestSegmentInPolygonToPoint(Square.data(), 4, {Nan, Nan}));
  // A NaN vertex spoils only its own edges.
  const std::vector<TPointF> Bad = {{Nan, Nan}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(1, GetClosestSegmentInPolygonToPoint(Bad.data(), 4, {12, 5}));
}

TEST(GeometryMathTest, PointInComplexPolygon) {
  // A U shape: the notch (5, 8) lies outside, though nearest-edge testing cannot tell.
  const std::vector<TPointF> U = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
  // A bow tie crossing itself at (5, 5).
  const std::vector<TPointF> Bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  struct Case {
    const std::vector<TPointF>* Poly;
    TPointF P;
    bool Expected;
  };
  const Case Cases[] = {
      {&Square, {5, 5}, true}, {&Square, {15, 5}, false}, {&Square, {5, -1}, false},
      {&U, {1, 8}, true},      {&U, {5, 8}, false},       {&U, {5, 1}, true},
      {&Bow, {2, 5}, true},    {&Bow, {5, 2}, false},     {&Bow, {8, 5}, true},
  };
  for (const Case& C : Cases) {
    const int32_t N = static_cast<int32_t>(C.Poly->size());
    EXPECT_EQ(C.Expected, IsPointInComplexPolygon(C.Poly->data(), N, C.P)) << C.P.X << "," << C.P.Y;
    const TPointF Closest = GetClosestPointToClosestPolygon(C.Poly->data(), N, C.P);
    if (C.Expected)
      ExpectPoint(C.P, Closest);
    else
      ExpectPoint(GetClosestPointToPolygonContour(C.Poly->data(), N, C.P), Closest);
  }
  ExpectPoint({5, 3}, GetClosestPointToClosestPolygon(U.data(), 8, {5, 4}));
}

// --- rectangles, easing, angles ----------------------------------------------------------------------

TEST(GeometryMathTest, FitInto) {
  struct Case {
    TRectF R, B, Expected;
  };
  const Case Cases[] = {
      {{0, 0, 10, 20}, {0, 0, 100, 100}, {25, 0, 75, 100}},      // grows
      {{0, 0, 400, 100}, {10, 10, 110, 110}, {10, 47.5f, 110, 72.5f}},  // shrinks
      {{5, 5, 15, 25}, {0, 0, 0, 100}, {5, 5, 15, 25}},          // no width to fit into: unchanged
      {{5, 5, 15, 25}, {0, 100, 50, 0}, {5, 5, 15, 25}},         // negative height: unchanged
      {{3, 3, 3, 3}, {0, 0, 100, 50}, {50, 25, 50, 25}},         // no extent: a point at the centre
  };
  for (const Case& C : Cases) ExpectRect(C.Expected, FitInto(C.R, C.B));
}

TEST(GeometryMathTest, ConverToPositiveRect) {
  ExpectRect({1, 2, 5, 8}, ConverToPositiveRect({5, 8, 1, 2}));
  ExpectRect({1, 2, 5, 8}, ConverToPositiveRect({1, 8, 5, 2}));
  ExpectRect({1, 2, 5, 8}, ConverToPositiveRect({1, 2, 5, 8}));
}

TEST(GeometryMathTest, SmoothStep) {
  struct Case {
    float E0, E1, X, Expected;
  };
  const Case Cases[] = {
      {0, 10, 5, 0.5f},  {0, 10, 20, 1},      {0, 10, -1, 0},       {0, 10, 2.5f, 0.15625f},
      {10, 0, 2.5f, 0.84375f},  // reversed edges ease downward
      {4, 4, 3, 0},      {4, 4, 4, 1},  // coinciding edges: a step, not a division by zero
  };
  for (const Case& C : Cases) EXPECT_FLOAT_EQ(C.Expected, SmoothStep(C.E0, C.E1, C.X)) << C.E0 << " " << C.E1 << " " << C.X;
  EXPECT_TRUE(std::isnan(SmoothStep(0, 1, Nan)));
}

TEST(GeometryMathTest, AngleConversion) {
  EXPECT_FLOAT_EQ(180.0f, RadiansToDegrees(3.14159265f));
  EXPECT_FLOAT_EQ(3.14159265f, DegreesToRadians(180));
  EXPECT_FLOAT_EQ(-0.5f, DegreesToRadians(RadiansToDegrees(-0.5f)));
}

// --- node helpers ------------------------------------------------------------------------------------

class NodeHelperTest : public ::testing::Test {
protected:
  // Root { Map1 { a, b (editing visual) }, c }
  void SetUp() override {
    Root = Make("Root");
    Map1 = Make("Map1");
    A = Make("a");
    B = Make("b");
    C = Make("c");
    Root->AddChild(Map1);
    Map1->AddChild(A);
    Map1->AddChild(B);
    Root->AddChild(C);
    B->EnableMode(TMode::Edit);
    FLog.clear();
  }
  IPtr<INode> Make(const std::string& AName) {
    IPtr<TTestNode> N = rtl::New<TTestNode>();
    N->SetName(AName);
    N->Log = &FLog;
    return N.Get();
  }
  static std::string Names(const std::vector<IPtr<INode>>& Nodes) {
    std::string S;
    for (const std::string& N : TNodeHelper::GetNames(Nodes)) S += (S.empty() ? "" : " ") + N;
    return S;
  }
  std::vector<std::string> FLog;
  IPtr<INode> Root, Map1, A, B, C;
};

TEST_F(NodeHelperTest, WalksArePreOrderAndIncludeEditingVisuals) {
  std::vector<IPtr<INode>> Seen;
  TNodeHelper::Visit(Root, [&Seen](const IPtr<INode>& N) { Seen.push_back(N); });
  EXPECT_EQ("Root Map1 a b c", Names(Seen));
  EXPECT_EQ("Root Map1 a b c", Names(TNodeHelper::GetSubnodes(Root)));
  EXPECT_EQ("Map1 a b", Names(TNodeHelper::GetSubnodes(Map1)));
  TNodeHelper::Visit(Root, TVisitProc());  // no procedure: nothing to do, no crash
  // Child names come from GetChildren, which leaves editing visuals out.
  EXPECT_EQ((std::vector<std::string>{"a"}), TNodeHelper::GetChildrenNames(Map1));
  EXPECT_EQ((std::vector<std::string>{"Map1", "c"}), TNodeHelper::GetChildrenNames(Root));
}

TEST_F(NodeHelperTest, FindByNameAndAlias) {
  struct Case {
    std::string Name;
    bool InName, InAlias;
    INode* Expected;  // null: not found
  };
  const Case Cases[] = {
      {"map1", true, false, Map1.Get()},  // without regard to case
      {"B", true, false, B.Get()},        // editing visuals are searched too
      {"test:c", true, false, nullptr},              // an alias is no name
      {"TEST:c", false, true, C.Get()},   // found only when aliases are searched
      {"c", false, true, nullptr},
      {"root", false, false, nullptr},
      {"nothing", true, true, nullptr},
  };
  for (const Case& K : Cases) {
    const IPtr<INode> Found = TNodeHelper::FindNodeWithName(Root, K.Name, K.InName, K.InAlias);
    if (K.Expected)
      EXPECT_TRUE(Found.Get() == K.Expected) << K.Name;
    else
      EXPECT_FALSE(Found) << K.Name;
  }
  // First match wins, depth first: a node "a" under Map1 is found before a later "A" under c.
  const IPtr<INode> A2 = Make("A");
  C->AddChild(A2);
  EXPECT_TRUE(TNodeHelper::FindNodeWithName(Root, "A", true, false).Get() == A.Get());
  EXPECT_EQ("c a Map1", Names(TNodeHelper::FindNodesWithNames(Root, {"C", "missing", "a", "MAP1"})));
}

TEST_F(NodeHelperTest, ModesFilterAndChangeThroughSetMode) {
  const std::vector<IPtr<INode>> All = TNodeHelper::GetSubnodes(Root);
  EXPECT_EQ("b", Names(TNodeHelper::FilterNodesWithMode(All, TModeSet{TMode::Edit}, true)));
  EXPECT_EQ("Root Map1 a c", Names(TNodeHelper::FilterNodesWithMode(All, TModeSet{TMode::Edit}, false)));
  // All of the modes must be present.
  EXPECT_EQ("b", Names(TNodeHelper::FilterNodesWithMode(All, TModeSet{TMode::Edit, TMode::Visible}, true)));

  TNodeHelper::DisableModes({A, C}, TModeSet{TMode::Visible, TMode::Active});
  EXPECT_EQ(TModeSet(), A->GetMode());
  EXPECT_EQ(TModeSet(), C->GetMode());
  EXPECT_EQ((std::vector<std::string>{"a Mode 0", "c Mode 0"}), FLog);  // went through SetMode
  TNodeHelper::EnableModes({A}, TModeSet{TMode::Active});
  EXPECT_EQ(TModeSet{TMode::Active}, A->GetMode());
  TNodeHelper::EnableModes({B}, TModeSet{TMode::Active});  // bits already there stay
  EXPECT_TRUE(B->GetMode().Contains(TModeSet{TMode::Edit, TMode::Active, TMode::Visible}));
}

// --- matrix, corner and value helpers ----------------------------------------------------------------

TEST(MatrixHelperTest, DecomposesScalingRotationTranslation) {
  const TMatrix M = TMatrix::CreateScaling(2, 3) * TMatrix::CreateRotation(0.5f) * TMatrix::CreateTranslation(4, 5);
  ExpectPoint({2 * std::cos(0.5f), 2 * std::sin(0.5f)}, TMatrixHelper::MultiplyNormal(M, {1, 0}));
  ExpectPoint({2, 3}, TMatrixHelper::GetScaling(M));
  TPointF D, S;
  float R = 0;
  TMatrixHelper::GetSRT(M, D, R, S);
  ExpectPoint({4, 5}, D);
  EXPECT_NEAR(0.5f, R, 1e-5f);
  ExpectPoint({2, 3}, S);
  // Rebuilding from the parts gives the matrix back.
  EXPECT_TRUE((TMatrix::CreateScaling(S.X, S.Y) * TMatrix::CreateRotation(R) * TMatrix::CreateTranslation(D.X, D.Y))
                  .EqualsTo(M, 1e-5f));
}

TEST(CornersHelperTest, RectanglesToCornersAndBack) {
  TCorners C;
  TCornersHelper::GetCorners({1, 2, 5, 8}, C);
  EXPECT_EQ((TCorners{{TPointF(1, 2), TPointF(5, 2), TPointF(5, 8), TPointF(1, 8)}}), C);
  ExpectRect({1, 2, 5, 8}, TCornersHelper::GetRect(C));
  // A quarter turn then a shift.
  const TMatrix M = TMatrix::CreateRotation(static_cast<float>(M_PI / 2)) * TMatrix::CreateTranslation(10, 0);
  TCornersHelper::MultiplyRect(M, {1, 2, 5, 8}, C);
  ExpectPoint({8, 1}, C.Points[0]);
  ExpectRect({2, 1, 8, 5}, TCornersHelper::GetRect(C));
  const TCorners C2 = TCornersHelper::MultiplyCorners(TMatrix::CreateTranslation(1, 1), C);
  ExpectPoint({9, 2}, C2.Points[0]);

  // Distances from a centre along rotated unit axes.
  const TCorners Q = TCornersHelper::CreateCorners({1, 2, 3, 4}, {10, 10}, {0, 1}, {-1, 0});
  ExpectPoint({12, 9}, Q.Points[0]);
  ExpectPoint({12, 13}, Q.Points[1]);
  ExpectPoint({6, 13}, Q.Points[2]);
  ExpectPoint({6, 9}, Q.Points[3]);
}

TEST(CornersHelperTest, Contains) {
  TCorners Rect;
  TCornersHelper::GetCorners({0, 0, 10, 4}, Rect);
  const TCorners Diamond = {{TPointF(0, 5), TPointF(5, 0), TPointF(10, 5), TPointF(5, 10)}};
  TCorners Flat;
  TCornersHelper::GetCorners({0, 0, 10, 0}, Flat);
  struct Case {
    const TCorners* C;
    TPointF P;
    bool Expected;
  };
  const Case Cases[] = {
      {&Rect, {5, 2}, true},     {&Rect, {0, 0}, true},     {&Rect, {10, 4}, true},
      {&Rect, {10.1f, 2}, false}, {&Rect, {5, -0.1f}, false},
      {&Diamond, {5, 5}, true},  {&Diamond, {1, 1}, false}, {&Diamond, {9, 9}, false},
      {&Flat, {5, 0}, false},  // no area, nothing inside (and no division by zero)
  };
  for (const Case& K : Cases) EXPECT_EQ(K.Expected, TCornersHelper::Contains(*K.C, K.P)) << K.P.X << "," << K.P.Y;
}

TEST(CornersHelperTest, ExpandMovesEachEdgeOutward) {
  TCorners C;
  TCornersHelper::GetCorners({10, 20, 30, 40}, C);
  // Edge k (corner k to k + 1) moves by the k-th field: the top edge by Left, the right edge by Top,
  // the bottom edge by Right, the left edge by Bottom.
  ExpectRect({6, 19, 32, 43}, TCornersHelper::GetRect(TCornersHelper::Expand(C, {1, 2, 3, 4})));
  ExpectRect({12, 22, 28, 38}, TCornersHelper::GetRect(TCornersHelper::Expand(C, {-2, -2, -2, -2})));

  // A turned quad grows like the turned grown rectangle.
  const TMatrix M = TMatrix::CreateRotation(0.7f) * TMatrix::CreateTranslation(3, -2);
  TCorners Turned, Expected;
  TCornersHelper::MultiplyRect(M, {0, 0, 10, 6}, Turned);
  TCornersHelper::MultiplyRect(M, {-4, -1, 12, 9}, Expected);
  const TCorners Grown = TCornersHelper::Expand(Turned, {1, 2, 3, 4});
  for (size_t I = 0; I < 4; ++I) ExpectPoint(Expected.Points[I], Grown.Points[I], 1e-3f);

  // Quads without height, or without any extent, still grow into rectangles instead of NaN corners.
  TCorners Line, Point;
  TCornersHelper::GetCorners({0, 5, 10, 5}, Line);
  TCornersHelper::GetCorners({4, 4, 4, 4}, Point);
  const TCorners GL = TCornersHelper::Expand(Line, {1, 1, 1, 1});
  EXPECT_EQ((TCorners{{TPointF(-1, 4), TPointF(11, 4), TPointF(11, 6), TPointF(-1, 6)}}), GL);
  const TCorners GP = TCornersHelper::Expand(Point, {1, 2, 3, 4});
  EXPECT_EQ((TCorners{{TPointF(0, 3), TPointF(6, 3), TPointF(6, 7), TPointF(0, 7)}}), GP);
}

TEST(CornersHelperTest, GetIntersectionFindsTheNearestCrossing) {
  TCorners C;
  TCornersHelper::GetCorners({0, 0, 10, 10}, C);
  struct Case {
    TPointF P, D;
    bool Found;
    TPointF Expected;
  };
  const Case Cases[] = {
      {{5, 5}, {20, 0}, true, {10, 5}},     // from inside, out through the right edge
      {{-5, 5}, {30, 0}, true, {0, 5}},     // through both sides: the nearer one
      {{15, 5}, {-30, 0}, true, {10, 5}},   // the other way
      {{5, 5}, {2, 0}, false, {}},          // too short to reach an edge
      {{-5, 20}, {30, 0}, false, {}},       // passes the quad by
      {{-5, -5}, {20, 20}, true, {0, 0}},   // through a corner
  };
  for (const Case& K : Cases) {
    TPointF R{-99, -99};
    EXPECT_EQ(K.Found, TCornersHelper::GetIntersection(K.P, K.D, C, R)) << K.P.X << "," << K.P.Y;
    if (K.Found)
      ExpectPoint(K.Expected, R);
    else
      EXPECT_EQ(TPointF(-99, -99), R);
  }
}

TEST(ValueHelperTest, AlignValue) {
  struct Case {
    float V, Precision, Expected;
  };
  const Case Cases[] = {
      {1.25f, 10, 1.2f},  {1.35f, 10, 1.4f}, {-1.25f, 10, -1.2f},  // halves to even
      {1.26f, 10, 1.3f},  {7.3f, 0.5f, 8},   {7.3f, 1, 7},
      {3.7f, 0, 3.7f},              // no grid: unchanged instead of NaN
      {Inf, 10, Inf},     {1e20f, 10, 1e20f},  // nothing to snap, and rounding must not raise
  };
  for (const Case& C : Cases) EXPECT_FLOAT_EQ(C.Expected, TValueHelper::AlignValue(C.V, C.Precision)) << C.V;
  EXPECT_TRUE(std::isnan(TValueHelper::AlignValue(Nan, 10)));
  ExpectPoint({1.2f, -0.4f}, TValueHelper::AlignValue(TPointF(1.25f, -0.35f), 10));
}

}  // namespace
}  // namespace wardling
