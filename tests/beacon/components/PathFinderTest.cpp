// Route finding: the results of the quadratic search over a dense cost matrix, kept exactly by the
// adjacency-list search, and the distance helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.PathFinder.h"

namespace wardling {
namespace {

using Route = std::vector<TRouteElement>;

// The search as first designed: an N x N matrix, every later edge overwriting the entry, and the
// quadratic Dijkstra that takes the lowest unvisited distance (lowest index on ties, 0 when nothing is
// left) N - 1 times with an early stop at the end.
Route ReferenceRoute(const std::vector<TPathPoint>& Points, const std::vector<TPathEdge>& Edges, int Start, int End) {
  const int N = static_cast<int>(Points.size());
  std::vector<std::vector<double>> M(N, std::vector<double>(N, 0));
  for (const auto& [A, B] : Edges) {
    const double Cost = Points[A].second == Points[B].second ? TRouteCalculator::Distance(Points[A].first, Points[B].first)
                                                             : 1000.0;
    M[A][B] = Cost;
    M[B][A] = M[A][B];
  }
  std::vector<double> Dist(N, 2147483647.0);
  std::vector<bool> Visited(N, false);
  std::vector<int> Prev(N, -1);
  Dist[Start] = 0;
  for (int Step = 0; Step < N - 1; ++Step) {
    int U = 0;
    double Best = 2147483647.0;
    for (int I = 0; I < N; ++I)
      if (!Visited[I] && Dist[I] < Best) {
        Best = Dist[I];
        U = I;
      }
    Visited[U] = true;
    if (U == End) break;
    for (int V = 0; V < N; ++V) {
      const double W = M[U][V];
      if (W != 0 && !Visited[V] && Dist[V] > Dist[U] + W) {
        Prev[V] = U;
        Dist[V] = Dist[U] + W;
      }
    }
  }
  Route R{{End, Points[End].second}};
  for (int C = Prev[End]; C != -1; C = Prev[C]) R.insert(R.begin(), {C, Points[C].second});
  return R;
}

TEST(RouteCalculator, RoutesMatchTheDenseMatrixSearchOnRandomNetworks) {
  std::mt19937 Rng(2117);
  for (int Round = 0; Round < 60; ++Round) {
    const int N = 2 + static_cast<int>(Rng() % 14);
    std::vector<TPathPoint> Points;
    // Small integer coordinates make equal costs, equal positions (zero-cost edges) and ties common.
    for (int I = 0; I < N; ++I)
      Points.push_back({rtl::TPointF(static_cast<float>(Rng() % 4), static_cast<float>(Rng() % 4)),
                        static_cast<int32_t>(Rng() % 2)});
    std::vector<TPathEdge> Edges;
    const int E = static_cast<int>(Rng() % (2 * N + 1));
    for (int I = 0; I < E; ++I) Edges.push_back({static_cast<int32_t>(Rng() % N), static_cast<int32_t>(Rng() % N)});
    TRouteCalculator G;
    G.Initialize(Points, Edges);
    for (int S = 0; S < N; ++S)
      for (int T = 0; T < N; ++T) {
        G.CalculateMinimalPath(S, T);
        ASSERT_EQ(G.LastCalculatedPath, ReferenceRoute(Points, Edges, S, T)) << "round " << Round << " " << S << "->" << T;
      }
  }
}

TEST(RouteCalculator, EdgeCosts) {
  TRouteCalculator G;
  G.Initialize({{{0, 0}, 0}, {{3, 4}, 0}, {{50, 50}, 1}, {{3, 4}, 0}},
               {{0, 1}, {1, 2}, {0, 2}, {2, 0}, {1, 3}, {0, 9}, {-1, 0}});
  EXPECT_DOUBLE_EQ(G.GetEdgeCost(0, 1), 5.0);
  EXPECT_DOUBLE_EQ(G.GetEdgeCost(1, 0), 5.0);
  EXPECT_DOUBLE_EQ(G.GetEdgeCost(1, 2), 1000.0);  // between maps, whatever the coordinates
  EXPECT_DOUBLE_EQ(G.GetEdgeCost(2, 0), 1000.0);  // two edges between one pair: one edge
  EXPECT_DOUBLE_EQ(G.GetEdgeCost(1, 3), 0.0);     // same place: no edge
  EXPECT_DOUBLE_EQ(G.GetEdgeCost(0, 3), 0.0);
  // The edges naming points 9 and -1 (a damaged project) were skipped.
  G.CalculateMinimalPath(0, 3);
  EXPECT_EQ(G.LastCalculatedPath, (Route{{3, 0}}));  // unreachable: the end point alone
}

TEST(RouteCalculator, RoutesBetweenMapsTakeTheFewestMapChanges) {
  // 0, 1 and 3 on map 0, 2 on map 1; the edge 0-1 is given twice (in both directions).
  TRouteCalculator G;
  G.Initialize({{{0, 0}, 0}, {{10, 0}, 0}, {{0, 0}, 1}, {{20, 0}, 0}}, {{0, 1}, {1, 0}, {1, 3}, {0, 2}, {2, 3}});
  G.CalculateMinimalPath(0, 3);
  EXPECT_EQ(G.LastCalculatedPath, (Route{{0, 0}, {1, 0}, {3, 0}}));  // 20 rather than 2000
  // A detour inside a map longer than 1000 loses to a change of map and back.
  TRouteCalculator H;
  H.Initialize({{{0, 0}, 0}, {{2000, 0}, 0}, {{0, 0}, 1}, {{0, 0}, 0}}, {{0, 1}, {1, 3}, {0, 2}, {2, 3}});
  H.CalculateMinimalPath(0, 3);
  EXPECT_EQ(H.LastCalculatedPath, (Route{{0, 0}, {2, 1}, {3, 0}}));
}

TEST(RouteCalculator, CalculatePathFindsPointsByPositionAndMap) {
  TRouteCalculator G;
  G.Initialize({{{0, 0}, 0}, {{1, 0}, 0}, {{1, 0}, 1}, {{2, 0}, 0}}, {{0, 1}, {1, 3}, {1, 2}});
  EXPECT_TRUE(G.CalculatePath({0, 0}, {2, 0}, 0, 0));
  EXPECT_EQ(G.LastCalculatedPath, (Route{{0, 0}, {1, 0}, {3, 0}}));
  const Route Before = G.LastCalculatedPath;
  EXPECT_FALSE(G.CalculatePath({0, 0}, {2, 0}, 0, 1));   // (2, 0) is not on map 1
  EXPECT_FALSE(G.CalculatePath({5, 5}, {2, 0}, 0, 0));
  EXPECT_EQ(G.LastCalculatedPath, Before);
  EXPECT_TRUE(G.CalculatePath({1, 0}, {1, 0}, 1, 1));
  EXPECT_EQ(G.LastCalculatedPath, (Route{{2, 1}}));
}

TEST(RouteCalculator, EmptyNetworkAndClosestPoint) {
  TRouteCalculator G;
  G.Initialize({}, {});
  EXPECT_EQ(G.ClosestPointIndex({1, 1}, 0), 0);
  G.CalculateMinimalPath(0, 0);
  EXPECT_TRUE(G.LastCalculatedPath.empty());

  G.Initialize({{{0, 0}, 1}, {{5, 0}, 0}, {{1, 0}, 0}, {{3, 0}, 0}}, {});
  EXPECT_EQ(G.ClosestPointIndex({2, 0}, 0), 2);   // 2 and 3 tie at distance 1: the lower index
  EXPECT_EQ(G.ClosestPointIndex({9, 9}, 0), 1);
  EXPECT_EQ(G.ClosestPointIndex({5, 0}, 2), 0);   // no point on map 2: 0, a point of another map
}

TEST(RouteCalculator, DistanceToPointLine) {
  struct Case {
    rtl::TPointF P, A, B;
    int32_t Expected;
  };
  const Case Cases[] = {
      {{0, 0}, {0, 0}, {10, 0}, -2},      // at the first end: U = 0 is below 1e-6
      {{10, 0}, {0, 0}, {10, 0}, 0},      // at the second end
      {{5, 0.9f}, {0, 0}, {10, 0}, 0},    // within one unit after truncation
      {{5, 3.7f}, {0, 0}, {10, 0}, 3},
      {{5.5f, 2}, {0, 0}, {10, 0}, 2},    // foot truncated to (5, 0): sqrt(0.25 + 4) truncates to 2
      {{11, 0}, {0, 0}, {10, 0}, -2},     // beyond the segment
      {{-1, 0}, {0, 0}, {10, 0}, -2},
      {{3, 3}, {2, 2}, {2, 2}, -1},       // degenerate segment
      {{NAN, 0}, {0, 0}, {10, 0}, -2},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TRouteCalculator::DistanceToPointLine(C.P, C.A, C.B), C.Expected) << C.P.X << "," << C.P.Y;
  EXPECT_DOUBLE_EQ(TRouteCalculator::Distance({0, 0}, {3, 4}), 5.0);
}

}  // namespace
}  // namespace wardling
