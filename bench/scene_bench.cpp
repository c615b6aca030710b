// The scene graph's hot paths on generated scenes of rectangle nodes four levels deep.
//
//   hit_test/1000, hit_test/50000   TScene::GetSceneNodeUnderGlobalPoint for 64 pointer positions
//   baseline_cached_inverse_loop/N  the same 64 points tested by a plain loop over every node's
//                                   inverse global matrix, computed once beforehand, and rectangle
//                                   (the last hit in paint order wins); before timing, the hit test
//                                   (and its list form, in order) is checked to answer as this loop
//   repaint/10000                   TScene::PaintScene of 10,000 nodes through the recording canvas
//   baseline_plain_paint_loop/10000 the same canvas calls made by a loop over precomputed matrices
//
// Counters: "hits" is how many of the 64 points hit a node, so both sides can be seen to do the same
// work; "calls" is the number of canvas calls of one repaint.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/support/RecordingCanvas.h"
#include "beacon/support/TestRectNode.h"

namespace {

using namespace wardling;
using test::TTestRectNode;

struct TGenerated {
  rtl::IPtr<TScene> Scene;
  std::vector<rtl::IPtr<TTestRectNode>> Nodes;  // breadth first
  std::vector<rtl::TPointF> Points;
};

// Breadth first, each node getting up to B children until ACount nodes exist, B the fourth root of
// the count (rounded up), so the tree is four levels deep. Children lie inside their parent.
TGenerated Generate(int ACount) {
  std::mt19937 Random(42);
  std::uniform_real_distribution<float> U(0, 1);
  TGenerated G;
  G.Scene = rtl::New<TScene>();
  const int B = static_cast<int>(std::ceil(std::pow(ACount, 0.25)));
  struct TSlot {
    rtl::IPtr<INode> Parent;
    float Size;
    int Depth;
  };
  std::vector<TSlot> Queue{{rtl::IPtr<INode>(G.Scene.Get()), 1000, 0}};
  for (size_t Q = 0; Q < Queue.size() && static_cast<int>(G.Nodes.size()) < ACount; ++Q) {
    const TSlot Slot = Queue[Q];
    if (Slot.Depth == 4) continue;
    for (int I = 0; I < B && static_cast<int>(G.Nodes.size()) < ACount; ++I) {
      const float Size = Slot.Size / 3;
      const rtl::IPtr<TTestRectNode> N = rtl::New<TTestRectNode>();
      N->SetRect({0, 0, Size, Size});
      N->SetDisplacement({U(Random) * (Slot.Size - Size), U(Random) * (Slot.Size - Size)});
      if (I % 3 == 0) N->SetRotation(0.2f * U(Random));
      Slot.Parent->AddChild(rtl::IPtr<INode>(N.Get()));
      G.Nodes.push_back(N);
      Queue.push_back({rtl::IPtr<INode>(N.Get()), Size, Slot.Depth + 1});
    }
  }
  for (int I = 0; I < 64; ++I) G.Points.push_back({U(Random) * 1000, U(Random) * 1000});
  return G;
}

// The nodes the plain loop finds under each point, in the order the scene's list form gives them
// (the last hit in paint order first); the hit test must answer the first of each, the list form
// all of them.
// The nodes in paint order: pre-order, children after their parent.
std::vector<TTestRectNode*> PaintOrder(const TGenerated& G) {
  std::vector<TTestRectNode*> Out;
  std::vector<ISceneNode*> Stack;
  for (int I = G.Scene->GetSceneChildCount() - 1; I >= 0; --I) Stack.push_back(G.Scene->GetSceneChildAt(I).Get());
  while (!Stack.empty()) {
    ISceneNode* N = Stack.back();
    Stack.pop_back();
    Out.push_back(dynamic_cast<TTestRectNode*>(N->GetObject()));
    for (int I = N->GetSceneChildCount() - 1; I >= 0; --I) Stack.push_back(N->GetSceneChildAt(I).Get());
  }
  return Out;
}

std::vector<std::vector<const rtl::TObject*>> PlainAnswers(const TGenerated& G) {
  std::vector<std::vector<const rtl::TObject*>> Out;
  const std::vector<TTestRectNode*> Order = PaintOrder(G);
  for (const rtl::TPointF& P : G.Points) {
    std::vector<const rtl::TObject*> Hits;
    for (TTestRectNode* R : Order)
      if (R->GetRect().Contains(P * R->GetInverseGlobalMatrix())) Hits.push_back(R);
    Out.emplace_back(Hits.rbegin(), Hits.rend());
  }
  return Out;
}

// True when the scene answers as the plain loop does, for the single and the list form.
bool SameAnswers(const TGenerated& G) {
  const auto Plain = PlainAnswers(G);
  for (size_t I = 0; I < G.Points.size(); ++I) {
    const rtl::IPtr<ISceneNode> Top = G.Scene->GetSceneNodeUnderGlobalPoint(G.Points[I]);
    std::vector<rtl::IPtr<ISceneNode>> All;
    G.Scene->GetSceneNodeUnderGlobalPoint(G.Points[I], All);
    if ((Top ? Top->GetObject() : nullptr) != (Plain[I].empty() ? nullptr : Plain[I].front())) return false;
    if (All.size() != Plain[I].size()) return false;
    for (size_t K = 0; K < All.size(); ++K)
      if (All[K]->GetObject() != Plain[I][K]) return false;
  }
  return true;
}

void hit_test(benchmark::State& State) {
  const TGenerated G = Generate(static_cast<int>(State.range(0)));
  if (!SameAnswers(G)) State.SkipWithError("the hit test and the plain loop answer differently");
  int Hits = 0;
  for (auto _ : State) {
    Hits = 0;
    for (const rtl::TPointF& P : G.Points)
      if (G.Scene->GetSceneNodeUnderGlobalPoint(P)) ++Hits;
    benchmark::DoNotOptimize(Hits);
  }
  State.counters["hits"] = Hits;
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(G.Points.size()));
}

void baseline_cached_inverse_loop(benchmark::State& State) {
  const TGenerated G = Generate(static_cast<int>(State.range(0)));
  struct TEntry {
    rtl::TMatrix Inverse;
    rtl::TRectF Rect;
  };
  std::vector<TEntry> Entries;
  for (const auto& N : G.Nodes) Entries.push_back({N->GetInverseGlobalMatrix(), N->GetRect()});
  int Hits = 0;
  for (auto _ : State) {
    Hits = 0;
    for (const rtl::TPointF& P : G.Points) {
      const TEntry* Found = nullptr;
      for (const TEntry& E : Entries)
        if (E.Rect.Contains(P * E.Inverse)) Found = &E;
      if (Found) ++Hits;
    }
    benchmark::DoNotOptimize(Hits);
  }
  State.counters["hits"] = Hits;
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(G.Points.size()));
}

void repaint(benchmark::State& State) {
  const TGenerated G = Generate(static_cast<int>(State.range(0)));
  const rtl::IPtr<test::TRecordingCanvas> Canvas = rtl::New<test::TRecordingCanvas>();
  const rtl::IPtr<test::TRecordingLayer> Layer = rtl::New<test::TRecordingLayer>();
  size_t Calls = 0;
  for (auto _ : State) {
    Canvas->ClearCalls();
    G.Scene->PaintScene(rtl::IPtr<ILayer>(Layer.Get()), rtl::IPtr<ICanvas>(Canvas.Get()));
    Calls = Canvas->Calls().size();
  }
  State.counters["calls"] = static_cast<double>(Calls);
}

void baseline_plain_paint_loop(benchmark::State& State) {
  const TGenerated G = Generate(static_cast<int>(State.range(0)));
  const rtl::IPtr<test::TRecordingCanvas> Canvas = rtl::New<test::TRecordingCanvas>();
  const rtl::IPtr<test::TRecordingLayer> Layer = rtl::New<test::TRecordingLayer>();
  struct TEntry {
    rtl::TMatrix Matrix;
    rtl::TRectF Rect;
    TAlphaColor Color;
  };
  std::vector<TEntry> Entries;
  for (TTestRectNode* R : PaintOrder(G)) Entries.push_back({R->GetGlobalMatrix(), R->GetRect(), R->FColor});
  size_t Calls = 0;
  for (auto _ : State) {
    Canvas->ClearCalls();
    Canvas->BeginScene(rtl::IPtr<ILayer>(Layer.Get()));
    for (const TEntry& E : Entries) {
      Canvas->SetMatrix(E.Matrix);
      Canvas->SetFillColor(E.Color, 1);
      Canvas->FillRect(E.Rect);
    }
    Canvas->EndScene();
    Calls = Canvas->Calls().size();
  }
  State.counters["calls"] = static_cast<double>(Calls);
}

BENCHMARK(hit_test)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseline_cached_inverse_loop)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(repaint)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_plain_paint_loop)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
