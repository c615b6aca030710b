// The map designer's mouse tools on large maps.
//
//   available_name/N                   GetAvailableName for the base "Zone" in a design tree of N zones
//                                      named Zone0 .. Zone(N-1) (the answer is ZoneN)
//   baseline_search_per_candidate/N    the same answer by one depth-first name search per candidate
//                                      (FindEditorObjectWithName), as the name lookup was first written
//   baseline_one_name_search/N         a single such search for a name no object bears
//   move_selection/N                   a drag of N selected zones by the move-or-select tool (press,
//                                      10 moves, release: one step) and the undo of that step
//   baseline_displace_command/N        one displace command for the same N zones and its undo
//
// Each case reports the object count ("objects").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.Actions.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.Selection.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"

namespace {

using namespace wardling;
using namespace wardling::editor;

template <class T>
rtl::IPtr<INode> NodeOf(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

// A map of N unit zones in a grid two units apart, registered with a design engine as in the editor,
// seen through a camera at ten pixels a unit.
struct TDesignMap {
  explicit TDesignMap(int64_t ACount) {
    static const bool Initialized = [] {
      InitializeSystemBeaconWardlingSceneClasses();
      InitializeSystemBeaconWardlingSceneShapes();
      InitializeSystemBeaconWardlingSceneBeacons();
      return true;
    }();
    (void)Initialized;
    Engine = rtl::New<TDesigningEngine>();
    Designer = rtl::IPtr<IDesignEngine>(static_cast<IDesignEngine*>(Engine.Get()));
    Editor = rtl::IPtr<IEditionEngine>(static_cast<IEditionEngine*>(Engine.Get()));
    Selection = rtl::IPtr<IEditionObjectSelection>(rtl::New<TDesignSelection>(Designer).Get());
    Stack = TCommandStack::Create();
    Scene = rtl::New<TScene>();
    Scene->SetName("Scene");
    Camera = rtl::New<TCamera>();
    Camera->SetFrustum({0, 0, 400, 300});
    Scene->GetViewport()->SetScreenSize(4000, 3000);
    Scene->SetCamera(rtl::IPtr<ICamera>(Camera.Get()));
    const auto Map = rtl::New<TMap>();
    Map->SetName("Floor");
    Map->SetRect({0, 0, 400, 400});
    Scene->AddChild(NodeOf(Map));
    const auto Zones = rtl::New<TZonesLayer>();
    Zones->SetName("ZonesL");
    Map->AddChild(NodeOf(Zones));
    for (int32_t I = 0; I < ACount; ++I) {
      const auto Z = rtl::New<TZone>();
      Z->SetName("Zone" + std::to_string(I));
      Z->SetRect({0, 0, 1, 1});
      Z->SetDisplacement({2.0f * static_cast<float>(I % 100), 2.0f * static_cast<float>(I / 100)});
      Zones->AddChild(NodeOf(Z));
      Names.push_back("Zone" + std::to_string(I));
    }
    Root = rtl::Supports<IDesigningObject>(
        Engine->CreateObject(rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(NodeOf(Scene).Get())), true));
  }
  ~TDesignMap() {
    Selection->Clear();
    Root.Reset();
    Stack.Reset();
    Selection.Reset();
    Designer.Reset();
    Editor.Reset();
    Engine.Reset();
    Scene.Reset();
  }

  rtl::IPtr<TDesigningEngine> Engine;
  rtl::IPtr<IDesignEngine> Designer;
  rtl::IPtr<IEditionEngine> Editor;
  rtl::IPtr<IEditionObjectSelection> Selection;
  rtl::IPtr<ICommandStack> Stack;
  rtl::IPtr<TScene> Scene;
  rtl::IPtr<TCamera> Camera;
  rtl::IPtr<IDesigningObject> Root;
  std::vector<std::string> Names;
};

void SetObjects(benchmark::State& State) {
  State.counters["objects"] = static_cast<double>(State.range(0));
}

void available_name(benchmark::State& State) {
  TDesignMap M(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(TBaseAction::GetAvailableName(M.Root, "Zone"));
  if (TBaseAction::GetAvailableName(M.Root, "Zone") != "Zone" + std::to_string(State.range(0)))
    State.SkipWithError("wrong name");
  SetObjects(State);
}

void baseline_search_per_candidate(benchmark::State& State) {
  TDesignMap M(State.range(0));
  const rtl::IPtr<IEditionObject> Root(M.Root.Get());
  for (auto _ : State) {
    std::string Name;
    for (int I = 0;; ++I) {
      Name = "Zone" + std::to_string(I);
      if (!FindEditorObjectWithName(Root, Name)) break;
    }
    benchmark::DoNotOptimize(Name);
  }
  SetObjects(State);
}

void baseline_one_name_search(benchmark::State& State) {
  TDesignMap M(State.range(0));
  const rtl::IPtr<IEditionObject> Root(M.Root.Get());
  for (auto _ : State) benchmark::DoNotOptimize(FindEditorObjectWithName(Root, "Zone" + std::to_string(State.range(0))));
  SetObjects(State);
}

void move_selection(benchmark::State& State) {
  TDesignMap M(State.range(0));
  for (const std::string& N : M.Names) M.Selection->Add(M.Editor->GetObject(N));
  const std::vector<rtl::TClass> Excluded{TMap::StaticClass()};
  const rtl::TPointF Press{5, 5};  // on Zone0
  for (auto _ : State) {
    const auto Tool = rtl::New<TMoveOrSelectObjectAction>(false, M.Designer, M.Selection, M.Root, M.Stack, Excluded,
                                                          std::vector<rtl::TClass>{});
    M.Root->MouseMove(Press, false);
    M.Root->MouseDown(Press);
    Tool->BeginAction(Press, nullptr);
    rtl::TPointF P = Press;
    for (int I = 0; I < 10; ++I) {
      P = P + rtl::TPointF(1, 1);
      M.Root->MouseMove(P, true);
      Tool->UpdateAction(P, true);
    }
    M.Root->MouseUp(P);
    Tool->EndAction(P);
    M.Stack->Undo();
  }
  if (M.Stack->GetCommandCount() != 1) State.SkipWithError("the drag was not one step");
  SetObjects(State);
}

void baseline_displace_command(benchmark::State& State) {
  TDesignMap M(State.range(0));
  for (auto _ : State) {
    TDesignerCommandStack::DisplaceObjects(M.Designer, M.Selection, M.Stack, M.Names, {1, 1});
    M.Stack->Undo();
  }
  SetObjects(State);
}

}  // namespace

BENCHMARK(available_name)->Arg(300)->Arg(10000)->Unit(benchmark::kMicrosecond);
// A design object lists its children by asking the engine's registry for each one, a search through
// the whole registry: one name search costs n^2, a search per candidate n^3, so these stay small.
BENCHMARK(baseline_search_per_candidate)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_one_name_search)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(move_selection)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline_displace_command)->Arg(1000)->Unit(benchmark::kMillisecond);
