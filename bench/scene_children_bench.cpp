// Nodes with long child lists (a map path's layer holds one child per point), at 1,000, 10,000 and
// 100,000 children; the time per child should stay flat as the list grows.
//
//   read_layer/N                   UnserializeFromXMLString of a stored layer of N rectangles
//   baseline_vector_of_nodes/N     making the same N rectangles and pushing them into a vector
//   free_layer/N                   dropping the last reference to a layer of N rectangles
//   empty_layer/N                  RemoveAllChilds on a layer of N rectangles
//   baseline_free_vector/N         dropping a vector holding the same N rectangles
//
// Each case reports the child count ("children"); the rectangles are made outside the timed part
// for the freeing and emptying cases.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"

namespace {

using namespace wardling;

struct TInit {
  TInit() {
    InitializeSystemBeaconWardlingSceneClasses();
    InitializeSystemBeaconWardlingSceneShapes();
  }
};

rtl::IPtr<TRectangle> MakeRectangle(int32_t I) {
  rtl::IPtr<TRectangle> R = rtl::New<TRectangle>();
  R->SetRect({0, 0, 2, 2});
  R->SetDisplacement({static_cast<float>(I % 300), static_cast<float>(I / 300)});
  return R;
}

std::vector<rtl::IPtr<INode>> MakeRectangles(int64_t ACount) {
  static TInit Init;
  std::vector<rtl::IPtr<INode>> Nodes;
  for (int32_t I = 0; I < ACount; ++I) Nodes.push_back(rtl::IPtr<INode>(MakeRectangle(I).Get()));
  return Nodes;
}

rtl::IPtr<TLayer> MakeLayer(int64_t ACount) {
  rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  for (const rtl::IPtr<INode>& N : MakeRectangles(ACount)) Layer->AddChild(N);
  return Layer;
}

void SetChildren(benchmark::State& State) {
  State.counters["children"] = static_cast<double>(State.range(0));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void read_layer(benchmark::State& State) {
  const std::string Xml = SerializeToXML(MakeLayer(State.range(0)).Get());
  for (auto _ : State) {
    rtl::TObject* Object = nullptr;
    rtl::IPtr<rtl::IInterface> Intf;
    UnserializeFromXMLString(Object, Intf, Xml, {});
    benchmark::DoNotOptimize(Object);
    State.PauseTiming();  // freeing is measured on its own below
    Intf = nullptr;
    State.ResumeTiming();
  }
  SetChildren(State);
}

void baseline_vector_of_nodes(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<rtl::IPtr<INode>> Nodes = MakeRectangles(State.range(0));
    benchmark::DoNotOptimize(Nodes.data());
    State.PauseTiming();
    Nodes.clear();
    State.ResumeTiming();
  }
  SetChildren(State);
}

void free_layer(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    rtl::IPtr<TLayer> Layer = MakeLayer(State.range(0));
    State.ResumeTiming();
    Layer = nullptr;
  }
  SetChildren(State);
}

void empty_layer(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    rtl::IPtr<TLayer> Layer = MakeLayer(State.range(0));
    State.ResumeTiming();
    Layer->RemoveAllChilds();
    benchmark::DoNotOptimize(Layer->GetChildCount());
    State.PauseTiming();
    Layer = nullptr;
    State.ResumeTiming();
  }
  SetChildren(State);
}

void baseline_free_vector(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<rtl::IPtr<INode>> Nodes = MakeRectangles(State.range(0));
    State.ResumeTiming();
    Nodes.clear();
  }
  SetChildren(State);
}

#define OV_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(read_layer) OV_SIZES;
BENCHMARK(baseline_vector_of_nodes) OV_SIZES;
BENCHMARK(free_layer) OV_SIZES;
BENCHMARK(empty_layer) OV_SIZES;
BENCHMARK(baseline_free_vector) OV_SIZES;
#undef OV_SIZES

}  // namespace
