// Dragging one control point of a polygon of 1,000 and 5,000 points, as the designer does with a zone:
// every move stores the point, raises the control-points change, repaints, and recomputes whether the
// outline crosses itself. The frame budget of a drag is 16 ms per move.
//
// Baseline: the plain O(n) neighbour check of the same polygon, testing only the two edges at the
// moved point against every other edge (what a drag of a simple outline needs at the least). For
// scale, the all-pairs test of every edge against every other (the check written out directly).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"

namespace {

using namespace wardling;

class TNullInvalidator : public rtl::TInterfacedObject, public IInvalidateRegion {
  OV_INTERFACES(rtl::TInterfacedObject, IInvalidateRegion)
public:
  void InvalidateRect(const rtl::TRectF&) override {}
  void Invalidate() override {}
};

// A simple star-like outline: radii alternating 100 and 92 around a circle.
std::vector<rtl::TPointF> Outline(int N) {
  std::vector<rtl::TPointF> P;
  for (int I = 0; I < N; ++I) {
    const double A = 2 * M_PI * I / N;
    const double R = I % 2 ? 92 : 100;
    P.push_back({static_cast<float>(R * std::cos(A)), static_cast<float>(R * std::sin(A))});
  }
  return P;
}

// The drag: the point at a quarter of the outline moves back and forth by a hair, staying simple.
rtl::TPointF DragTarget(const std::vector<rtl::TPointF>& P, int K, int64_t Step) {
  const float D = (Step % 2) ? 0.01f : -0.01f;
  return {P[static_cast<size_t>(K)].X * (1 + D), P[static_cast<size_t>(K)].Y * (1 + D)};
}

void BM_DragPolygonControlPoint(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  const std::vector<rtl::TPointF> Points = Outline(N);
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  Scene->SetInvalidator(rtl::NewAs<IInvalidateRegion, TNullInvalidator>());
  const rtl::IPtr<TPolygonShape> Zone = rtl::New<TPolygonShape>();
  Zone->SetCommands(std::vector<uint8_t>(static_cast<size_t>(N), 1));
  Zone->SetControlPoints(Points);
  Scene->AddChild(rtl::IPtr<INode>(static_cast<INode*>(Zone.Get())));
  if (Zone->IsComplex()) State.SkipWithError("the outline crosses itself");
  const int K = N / 4;
  int64_t Step = 0;
  for (auto _ : State) Zone->SetControlPointAt(K, DragTarget(Points, K, ++Step));
  if (Zone->IsComplex()) State.SkipWithError("the drag made the outline cross itself");
  State.counters["budget_ms"] = 16;
}

std::vector<std::pair<int, int>> Edges(int N) {
  std::vector<std::pair<int, int>> E;
  for (int I = 0; I < N; ++I) E.push_back({I, (I + 1) % N});
  return E;
}

bool Share(const std::pair<int, int>& A, const std::pair<int, int>& B) {
  return A.first == B.first || A.first == B.second || A.second == B.first || A.second == B.second;
}

void BM_NeighbourCheckBaseline(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  std::vector<rtl::TPointF> Points = Outline(N);
  const std::vector<rtl::TPointF> Original = Points;
  const std::vector<std::pair<int, int>> All = Edges(N);
  const int K = N / 4;
  int64_t Step = 0;
  for (auto _ : State) {
    Points[static_cast<size_t>(K)] = DragTarget(Original, K, ++Step);
    bool Crossed = false;
    for (const std::pair<int, int>& Moved : {std::pair<int, int>{K - 1, K}, std::pair<int, int>{K, K + 1}})
      for (const auto& E : All)
        if (!Share(Moved, E) && SegmentIntersect(Points[static_cast<size_t>(Moved.first)],
                                                 Points[static_cast<size_t>(Moved.second)],
                                                 Points[static_cast<size_t>(E.first)],
                                                 Points[static_cast<size_t>(E.second)]))
          Crossed = true;
    benchmark::DoNotOptimize(Crossed);
  }
}

void BM_AllPairsCheck(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  const std::vector<rtl::TPointF> Points = Outline(N);
  const std::vector<std::pair<int, int>> All = Edges(N);
  for (auto _ : State) {
    bool Crossed = false;
    for (size_t I = 0; I < All.size() && !Crossed; ++I)
      for (size_t J = I + 1; J < All.size(); ++J)
        if (!Share(All[I], All[J]) &&
            SegmentIntersect(Points[static_cast<size_t>(All[I].first)], Points[static_cast<size_t>(All[I].second)],
                             Points[static_cast<size_t>(All[J].first)], Points[static_cast<size_t>(All[J].second)]))
          Crossed = true;
    benchmark::DoNotOptimize(Crossed);
  }
}

BENCHMARK(BM_DragPolygonControlPoint)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NeighbourCheckBaseline)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllPairsCheck)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
