// Route finding between the two farthest points of grid-like path networks on two maps (1,000 and
// 10,000 points, about three edges per point, three links between the maps), next to Boost Graph
// Library's Dijkstra on the same graph (baseline_boost_dijkstra). Counters: the bytes the graph holds
// (graph_bytes), the peak of bytes allocated while one route is found (route_peak_bytes), and what a
// dense N x N cost matrix would take (dense_matrix_bytes, for comparison; it is not built).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include "beacon/components/System.Beacon.Wardling.PathFinder.h"

// --- Allocation accounting: bytes in use and their peak ----------------------------------------------
namespace {
std::atomic<long long> InUse{0}, Peak{0};
void Note(long long Delta) {
  const long long Now = InUse.fetch_add(Delta) + Delta;
  long long P = Peak.load();
  while (Now > P && !Peak.compare_exchange_weak(P, Now)) {
  }
}
void ResetPeak() { Peak.store(InUse.load()); }
}  // namespace

void* operator new(std::size_t N) {
  void* P = std::malloc(N ? N : 1);
  if (!P) throw std::bad_alloc();
  Note(static_cast<long long>(malloc_usable_size(P)));
  return P;
}
void operator delete(void* P) noexcept {
  if (!P) return;
  Note(-static_cast<long long>(malloc_usable_size(P)));
  std::free(P);
}
void operator delete(void* P, std::size_t) noexcept { operator delete(P); }

namespace {

using namespace wardling;

struct TNetwork {
  std::vector<TPathPoint> Points;
  std::vector<TPathEdge> Edges;
  int32_t Start = 0, End = 0;
};

// Two square grids of N / 2 points, 10 units apart, each point joined to its right and lower
// neighbours and every third one diagonally; three links join the right column of map 0 to the left
// column of map 1. The route runs from the top-left corner of map 0 to the bottom-right of map 1.
TNetwork MakeNetwork(int N) {
  TNetwork Net;
  const int Side = static_cast<int>(std::lround(std::sqrt(N / 2.0)));
  auto Index = [Side](int Map, int X, int Y) { return Map * Side * Side + Y * Side + X; };
  for (int Map = 0; Map < 2; ++Map)
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X)
        Net.Points.push_back({rtl::TPointF(X * 10.0f + (Y % 3), Y * 10.0f + (X % 2)), Map});
  for (int Map = 0; Map < 2; ++Map)
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X) {
        if (X + 1 < Side) Net.Edges.push_back({Index(Map, X, Y), Index(Map, X + 1, Y)});
        if (Y + 1 < Side) Net.Edges.push_back({Index(Map, X, Y), Index(Map, X, Y + 1)});
        if (X + 1 < Side && Y + 1 < Side && (X + Y) % 3 == 0)
          Net.Edges.push_back({Index(Map, X, Y), Index(Map, X + 1, Y + 1)});
      }
  for (int Y : {0, Side / 2, Side - 1}) Net.Edges.push_back({Index(0, Side - 1, Y), Index(1, 0, Y)});
  Net.Start = Index(0, 0, 0);
  Net.End = Index(1, Side - 1, Side - 1);
  return Net;
}

void SetCounters(benchmark::State& State, const TNetwork& Net, long long GraphBytes, long long RoutePeak) {
  const auto N = static_cast<double>(Net.Points.size());
  State.counters["points"] = N;
  State.counters["edges"] = static_cast<double>(Net.Edges.size());
  State.counters["graph_bytes"] = static_cast<double>(GraphBytes);
  State.counters["route_peak_bytes"] = static_cast<double>(RoutePeak);
  State.counters["dense_matrix_bytes"] = N * N * sizeof(double);
}

void route_calculator(benchmark::State& State) {
  const TNetwork Net = MakeNetwork(static_cast<int>(State.range(0)));
  const long long Before = InUse.load();
  TRouteCalculator G;
  G.Initialize(Net.Points, Net.Edges);
  const long long GraphBytes = InUse.load() - Before;
  ResetPeak();
  const long long Base = InUse.load();
  G.CalculateMinimalPath(Net.Start, Net.End);
  const long long RoutePeak = Peak.load() - Base;
  for (auto _ : State) {
    G.CalculateMinimalPath(Net.Start, Net.End);
    benchmark::DoNotOptimize(G.LastCalculatedPath.data());
  }
  State.counters["route_points"] = static_cast<double>(G.LastCalculatedPath.size());
  SetCounters(State, Net, GraphBytes, RoutePeak);
}

using TBoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                          boost::property<boost::edge_weight_t, double>>;

// The same graph: the edges the calculator keeps (one per pair of points, none of cost 0), with its costs.
TBoostGraph MakeBoostGraph(const TNetwork& Net, const TRouteCalculator& G) {
  TBoostGraph BG(Net.Points.size());
  for (const auto& [A, B] : Net.Edges) {
    const double Cost = G.GetEdgeCost(A, B);
    if (Cost != 0 && !boost::edge(A, B, BG).second) boost::add_edge(A, B, Cost, BG);
  }
  return BG;
}

std::vector<int32_t> BoostRoute(const TBoostGraph& BG, int32_t Start, int32_t End) {
  const std::size_t N = boost::num_vertices(BG);
  std::vector<std::size_t> Pred(N);
  std::vector<double> Dist(N);
  boost::dijkstra_shortest_paths(BG, static_cast<std::size_t>(Start),
                                 boost::predecessor_map(Pred.data()).distance_map(Dist.data()));
  std::vector<int32_t> Route;
  for (std::size_t C = End;; C = Pred[C]) {
    Route.insert(Route.begin(), static_cast<int32_t>(C));
    if (C == Pred[C]) break;
  }
  return Route;
}

void baseline_boost_dijkstra(benchmark::State& State) {
  const TNetwork Net = MakeNetwork(static_cast<int>(State.range(0)));
  TRouteCalculator Costs;
  Costs.Initialize(Net.Points, Net.Edges);
  const long long Before = InUse.load();
  const TBoostGraph BG = MakeBoostGraph(Net, Costs);
  const long long GraphBytes = InUse.load() - Before;
  ResetPeak();
  const long long Base = InUse.load();
  std::vector<int32_t> Route = BoostRoute(BG, Net.Start, Net.End);
  const long long RoutePeak = Peak.load() - Base;
  // The same route as the calculator's, or the comparison means nothing.
  Costs.CalculateMinimalPath(Net.Start, Net.End);
  bool Same = Route.size() == Costs.LastCalculatedPath.size();
  for (std::size_t I = 0; Same && I < Route.size(); ++I) Same = Route[I] == Costs.LastCalculatedPath[I].first;
  if (!Same) State.SkipWithError("Boost found another route");
  for (auto _ : State) {
    Route = BoostRoute(BG, Net.Start, Net.End);
    benchmark::DoNotOptimize(Route.data());
  }
  State.counters["route_points"] = static_cast<double>(Route.size());
  SetCounters(State, Net, GraphBytes, RoutePeak);
}

BENCHMARK(route_calculator)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseline_boost_dijkstra)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
