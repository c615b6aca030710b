// The map editor's property pane rebuilt as the selection moves between a zone and a beacon, in a
// shown form (so every panel has its windows).
//
//   pooled_rebuild                 one property list for the whole run: panels come back from its pools
//   baseline_new_panels            the same rebuilds, each with a new property list, so every panel and
//                                  window is made and freed again (what the pools save)
//
// Each case counts rebuilds ("items"); "panels" is the number of panels shown per rebuild.
#include <benchmark/benchmark.h>

#include <vector>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "vcl/Forms.h"
#include "vcl/Frames.h"

namespace {

using namespace wardling;
using namespace wardling::editor;

struct TPane {
  TPane() {
    InitializeSystemBeaconWardlingSceneClasses();
    InitializeSystemBeaconWardlingSceneShapes();
    InitializeSystemBeaconWardlingSceneBeacons();
    Form = rtl::Create<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 280, 900);
    Box = rtl::Create<vcl::TScrollBox>(Form);
    Box->SetParent(Form);
    Box->SetAlign(vcl::TAlign::alClient);
    Form->Show();
    Zone = rtl::New<TZone>();
    Beacon = rtl::New<TBeacon>();
  }
  ~TPane() {
    Form->Free();
    FinalizeSystemBeaconWardlingSceneBeacons();
    FinalizeSystemBeaconWardlingSceneShapes();
    FinalizeSystemBeaconWardlingSceneClasses();
  }
  size_t Fill(TPropertyList& AList, rtl::TObject* AnObject) {
    AList.FillDynamicProperties({"Children", "Parent"}, {"Width", "Height"}, {AnObject}, {},
                                [](int32_t, const std::string&) { return true; }, {});
    vcl::Application->ProcessMessages();
    return AList.GetPropertyControls().size();
  }
  // The panels in use stay with their parent when a list goes.
  void FreePanels() {
    for (int I = Box->ControlCount() - 1; I >= 0; --I) Box->Controls(I)->Free();
  }
  vcl::TForm* Form;
  vcl::TScrollBox* Box;
  rtl::IPtr<TZone> Zone;
  rtl::IPtr<TBeacon> Beacon;
};

void pooled_rebuild(benchmark::State& State) {
  TPane Pane;
  size_t Shown = 0;
  {
    TPropertyList List(Pane.Box, nullptr);
    bool OnZone = false;
    for (auto _ : State) {
      OnZone = !OnZone;
      Shown = Pane.Fill(List, OnZone ? static_cast<rtl::TObject*>(Pane.Zone.Get()) : Pane.Beacon.Get());
    }
  }
  State.counters["panels"] = static_cast<double>(Shown);
  State.SetItemsProcessed(State.iterations());
}

void baseline_new_panels(benchmark::State& State) {
  TPane Pane;
  size_t Shown = 0;
  bool OnZone = false;
  for (auto _ : State) {
    OnZone = !OnZone;
    {
      TPropertyList List(Pane.Box, nullptr);
      Shown = Pane.Fill(List, OnZone ? static_cast<rtl::TObject*>(Pane.Zone.Get()) : Pane.Beacon.Get());
    }
    Pane.FreePanels();
  }
  State.counters["panels"] = static_cast<double>(Shown);
  State.SetItemsProcessed(State.iterations());
}

}  // namespace

BENCHMARK(pooled_rebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseline_new_panels)->Unit(benchmark::kMicrosecond);
