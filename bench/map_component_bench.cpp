// The map component's work per update on a map of 100 x 100 units with 50 beacons heard and a path
// grid of 11 x 11 nodes: one update tick (map-change check over every beacon, the ordered lists, the
// request to the calculator) and the handling of one estimate while a route is shown (route check,
// beacon signals, zone check and highlight, position event), next to the baseline: the calculator's
// filter step alone over the same beacons (two iterations and the refinement, run on this thread).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/components/System.Beacon.Wardling.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "rtl/Random.h"

namespace wardling {

struct TBeaconMapWardlingTestAccess {
  static void Tick(TCustomBeaconMapWardling& C) { C.UpdateBeaconsPositionCalculator(nullptr); }
  static void Enter(TCustomBeaconMapWardling& C, const rtl::IPtr<bluetooth::IBeacon>& B) {
    C.BeaconEnterEvent(nullptr, B, {B});
  }
  static void Estimate(TCustomBeaconMapWardling& C, rtl::TPointF ARaw, rtl::TPointF APath) {
    C.OnEstimatePosition(ARaw, APath);
  }
};

namespace {

using Access = TBeaconMapWardlingTestAccess;
const rtl::TGUID Uuid = OV_GUID("{3B2A1908-F7E6-4D5C-8B4A-392817160504}");
constexpr int32_t BeaconCount = 50, Grid = 11;

template <class T>
rtl::IPtr<INode> AsNode(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

std::string MakeProject() {
  const auto Scene = rtl::New<TScene>();
  const auto Map = rtl::New<TMap>();
  Map->SetName("Hall");
  Map->SetRect({0, 0, 100, 100});
  Scene->AddChild(AsNode(Map));
  const auto Paths = rtl::New<TPathsLayer>();
  Map->AddChild(AsNode(Paths));
  const auto Path = rtl::New<TMapPath>();
  Paths->AddChild(AsNode(Path));
  for (int32_t Y = 0; Y < Grid; ++Y)
    for (int32_t X = 0; X < Grid; ++X) Path->AddControlPoint({5.0f + 9 * X, 5.0f + 9 * Y});
  for (int32_t Y = 0; Y < Grid; ++Y)
    for (int32_t X = 0; X < Grid; ++X) {
      if (X + 1 < Grid) Path->ConnectControlPoints(Y * Grid + X, Y * Grid + X + 1);
      if (Y + 1 < Grid) Path->ConnectControlPoints(Y * Grid + X, (Y + 1) * Grid + X);
    }
  for (int32_t I = 0; I < Grid * Grid; ++I) Path->GetControlPointNode(I)->SetName("n" + std::to_string(I));
  const auto Beacons = rtl::New<TBeaconsLayer>();
  Map->AddChild(AsNode(Beacons));
  for (int32_t I = 0; I < BeaconCount; ++I) {
    const auto B = rtl::New<TBeacon>();
    B->SetName("b" + std::to_string(I));
    B->SetGUID(Uuid);
    B->SetMajor(1);
    B->SetMinor(I + 1);
    B->SetDisplacement({5.0f + 10 * (I % 10), 10.0f + 20 * (I / 10)});
    Beacons->AddChild(AsNode(B));
  }
  const auto Zones = rtl::New<TZonesLayer>();
  Map->AddChild(AsNode(Zones));
  for (int32_t I = 0; I < 4; ++I) {
    const auto Z = rtl::New<TZone>();
    Z->SetName("z" + std::to_string(I));
    Z->SetRect({50.0f * (I % 2), 50.0f * (I / 2), 50.0f * (I % 2) + 50, 50.0f * (I / 2) + 50});
    Zones->AddChild(AsNode(Z));
  }
  const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(CreateFMXCanvas());
  Bundle->AddString("project", SerializeToXML(Scene.Get(), {"RefCount", "Parent"}), false);
  return Bundle->SerializeToXML();
}

// A component with the project loaded and every beacon bound and reporting a distance.
struct TSetup {
  std::unique_ptr<TBeaconMapWardling> Component;
  std::vector<rtl::IPtr<bluetooth::TReportedBeacon>> Reported;
  TSetup() {
    InitializeSystemBeaconWardlingSceneClasses();
    InitializeSystemBeaconWardlingSceneShapes();
    InitializeSystemBeaconWardlingSceneBeacons();
    InitializeSystemBeaconWardlingPositionCalculator();
    InitializeSystemBeaconWardling();
    Component = std::make_unique<TBeaconMapWardling>();
    Component->SetXMLMap(MakeProject());
    Component->SetMapOptions({TWardlingMapOption::ShowBeaconSignal, TWardlingMapOption::HighlightZones});
    for (int32_t I = 0; I < BeaconCount; ++I) {
      auto B = rtl::New<bluetooth::TReportedBeacon>(bluetooth::TKindofBeacon::iBeacons, Uuid, 1,
                                                     static_cast<uint16_t>(I + 1));
      B->SetDistance(1.0 + I % 17);
      Access::Enter(*Component, B);
      Reported.push_back(B);
    }
  }
};

TSetup& Setup() {
  static TSetup S;
  return S;
}

void BM_TickWith50Beacons(benchmark::State& State) {
  TSetup& S = Setup();
  for (auto _ : State) Access::Tick(*S.Component);  // the calculator's step runs on its worker
}
BENCHMARK(BM_TickWith50Beacons);

// From node 0 to the far corner the route runs along the top row, then down the right column. On the
// route the estimates alternate between two points of the top row (the route is checked, not redone);
// leaving it, between two points of the left column (each estimate recomputes the route).
void EstimateHandling(benchmark::State& State, rtl::TPointF AFirst, rtl::TPointF ASecond) {
  TSetup& S = Setup();
  Access::Estimate(*S.Component, {500, 500}, {500, 500});
  if (!S.Component->ShowPathToNodeIndex(Grid * Grid - 1)) State.SkipWithError("no route");
  bool Flip = false;
  for (auto _ : State) {
    const rtl::TPointF At = Flip ? ASecond : AFirst;
    Access::Estimate(*S.Component, At, At);
    Flip = !Flip;
  }
  S.Component->ClearRoute();
}

void BM_EstimateHandlingOnTheRoute(benchmark::State& State) { EstimateHandling(State, {5000, 500}, {6000, 500}); }
BENCHMARK(BM_EstimateHandlingOnTheRoute);

void BM_EstimateHandlingLeavingTheRoute(benchmark::State& State) { EstimateHandling(State, {500, 900}, {500, 1400}); }
BENCHMARK(BM_EstimateHandlingLeavingTheRoute);

// Baseline: the filter step alone on the same 50 beacons (500 particles, the defaults).
void BM_CalculatorStepAlone(benchmark::State& State) {
  TSetup& S = Setup();
  const TWardlingProject P = S.Component->GetProjectInformation();
  TParticleFilterOptions Options;
  Options.SPC = 0.5f;
  TTrilateration Calculator(Options, P.Maps[0].Map->GetGlobalRect(), P.GetPathSegmentsForMap(0));
  rtl::TRandomSeedScope Seed(1);
  const TWardlingBeacons List = P.Maps[0].OrderedBeaconList();
  const TWardlingBeacons Nearest = P.Maps[0].OrderedBeaconListTo(List.front().DesignBeacon->GetDisplacement() * 100.0f);
  Calculator.CalculatePosition(List, Nearest);  // the first step places the particles
  for (auto _ : State) Calculator.CalculatePosition(List, Nearest);
}
BENCHMARK(BM_CalculatorStepAlone);

}  // namespace
}  // namespace wardling
