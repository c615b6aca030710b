// The map editor form on a project of 10,000 objects (two maps, each with 2,000 rectangular zones,
// 1,000 beacons and 10 paths of 199 nodes), each case next to a named baseline of the same run:
//
//   load_in_form                      LoadProjectFromXML of the stored bundle text into a new form:
//                                     the scene read, every object given its design object, tabs,
//                                     layers, cameras, the reference text written, the tree filled
//   baseline_readers_alone            the bundle reader and the object reader on the same text, with
//                                     no editor alive (what any load has to do)
//   paint_in_form                     one repaint of the active map's canvas control (840 x 580
//                                     form) through the GDI+ canvas, 5,000 objects on the map
//   baseline_scene_paint_alone        the same scene, map and camera painted through the GDI+ canvas
//                                     into an image of the control's size, with no form
//   undo_delete/N                     Undo of one deletion of the N selected zones (100, 300, 1,000)
//                                     of a map holding nothing else (the zones come back with their
//                                     design objects and selection); Redo runs untimed
//   baseline_read_zones/N             reading those N zones from their stored object XML, with no
//                                     editor alive (what bringing them back has to do at least)
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/designer/BeaconWardlingEditor.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/package/WardlingRtlUnits.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "gfx/Image.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Gdi.h"

namespace {

using namespace wardling;
using namespace wardling::editor;

constexpr int ZonesPerMap = 2000, BeaconsPerMap = 1000, PathsPerMap = 10, NodesPerPath = 199;

std::string ZoneName(int AMap, int AZone) { return "Zone" + std::to_string(AMap) + "_" + std::to_string(AZone); }

template <class T>
rtl::IPtr<INode> NodeOf(const rtl::IPtr<T>& P) {
  return rtl::Supports<INode>(P);
}

// Zone Z of map M: 6 x 4 units in a grid of 50 a row.
rtl::IPtr<INode> MakeZone(int M, int Z) {
  const auto Zone = rtl::New<TZone>();
  Zone->SetName(ZoneName(M, Z));
  Zone->SetRect({0, 0, 6, 4});
  Zone->SetDisplacement({static_cast<float>(Z % 50) * 8 + 4, static_cast<float>(Z / 50) * 7 + 3});
  return NodeOf(Zone);
}

// Map M of the scene, 400 x 300 units, holding a zones layer with Zones zones.
rtl::IPtr<TMap> AddMap(const rtl::IPtr<TScene>& AScene, int M, int Zones) {
  const auto Map = rtl::New<TMap>();
  Map->SetName("Map " + std::to_string(M));
  Map->SetRect({0, 0, 400, 300});
  AScene->AddChild(NodeOf(Map));
  const auto Layer = rtl::New<TZonesLayer>();
  Layer->SetName("Zones" + std::to_string(M));
  Map->AddChild(NodeOf(Layer));
  for (int Z = 0; Z < Zones; ++Z) Layer->AddChild(MakeZone(M, Z));
  return Map;
}

// The stored bundle text of a scene.
std::string BundleText(const rtl::IPtr<TScene>& AScene) {
  const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(nullptr);
  Bundle->AddString(ProjectKey, SerializeToXML(rtl::GetObjectOf(NodeOf(AScene)), {"RefCount", "Parent"}), false);
  return Bundle->SerializeToXML();
}

// The stored bundle text of the project.
std::string MakeProjectText() {
  const auto Scene = rtl::New<TScene>();
  Scene->SetName("Scene");
  const auto Links = rtl::New<TConnectingNodes>();
  Links->SetName("Links");
  Scene->AddChild(NodeOf(Links));
  for (int M = 0; M < 2; ++M) {
    const rtl::IPtr<TMap> Map = AddMap(Scene, M, ZonesPerMap);
    const auto Beacons = rtl::New<TBeaconsLayer>();
    Beacons->SetName("Beacons" + std::to_string(M));
    Map->AddChild(NodeOf(Beacons));
    for (int B = 0; B < BeaconsPerMap; ++B) {
      const auto Beacon = rtl::New<TBeacon>();
      Beacon->SetName("Beacon" + std::to_string(M) + "_" + std::to_string(B));
      Beacon->SetDisplacement({static_cast<float>(B % 40) * 10 + 5, static_cast<float>(B / 40) * 12 + 6});
      Beacons->AddChild(NodeOf(Beacon));
    }
    const auto Paths = rtl::New<TPathsLayer>();
    Paths->SetName("Paths" + std::to_string(M));
    Map->AddChild(NodeOf(Paths));
    for (int P = 0; P < PathsPerMap; ++P) {
      const auto Path = rtl::New<TMapPath>();
      Path->SetName("Path" + std::to_string(M) + "_" + std::to_string(P));
      Paths->AddChild(NodeOf(Path));
      for (int N = 0; N < NodesPerPath; ++N) Path->AddControlPoint({static_cast<float>(N) * 2, static_cast<float>(P) * 30 + 10});
      for (int N = 0; N + 1 < NodesPerPath; ++N) Path->ConnectControlPoints(N, N + 1);
    }
  }
  return BundleText(Scene);
}

// The object XML of a zones layer holding the first N zones of map 0, as stored.
std::string MakeZonesText(int N) {
  const auto Zones = rtl::New<TZonesLayer>();
  Zones->SetName("Zones");
  for (int Z = 0; Z < N; ++Z) Zones->AddChild(MakeZone(0, Z));
  return SerializeToXML(rtl::GetObjectOf(NodeOf(Zones)), {"RefCount", "Parent"});
}

// The stored bundle text of a project of one map holding N zones.
std::string MakeZonesProjectText(int N) {
  const auto Scene = rtl::New<TScene>();
  Scene->SetName("Scene");
  AddMap(Scene, 0, N);
  return BundleText(Scene);
}

// The runtime units, initialized once for the program, as the package's load routine does.
void EnsureUnits() {
  static const bool Initialized = (InitializeWardlingRtlUnits(), true);
  (void)Initialized;
}

const std::string& ProjectText() {
  EnsureUnits();
  static const std::string Text = MakeProjectText();
  return Text;
}

using TFormPtr = std::unique_ptr<TFrBeaconWardlingMap, rtl::TObjectFree>;

TFormPtr OpenForm() {
  TFormPtr Form(rtl::Create<TFrBeaconWardlingMap>(nullptr));
  Form->Show();
  vcl::Application->ProcessMessages();
  return Form;
}

void FreeForm(TFormPtr& Form) {
  Form.reset();
  vcl::Application->ProcessMessages();
}

void BM_LoadInForm(benchmark::State& State) {
  const std::string& Text = ProjectText();
  for (auto _ : State) {
    State.PauseTiming();
    TFormPtr Form = OpenForm();
    State.ResumeTiming();
    Form->LoadProjectFromXML(Text, true, false);
    State.PauseTiming();
    if (Form->GetLastXml().empty()) State.SkipWithError("the project did not load");
    FreeForm(Form);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_LoadInForm)->Name("load_in_form")->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ReadersAlone(benchmark::State& State) {
  const std::string& Text = ProjectText();
  for (auto _ : State) {
    const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(nullptr);
    Bundle->UnserializeFromXML(Text);
    rtl::TObject* Root = nullptr;
    rtl::IPtr<rtl::IInterface> Keep;
    UnserializeFromXMLString(Root, Keep, Bundle->GetStringForKey(ProjectKey));
    benchmark::DoNotOptimize(Keep.Get());
  }
}
BENCHMARK(BM_ReadersAlone)->Name("baseline_readers_alone")->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PaintInForm(benchmark::State& State) {
  TFormPtr Form = OpenForm();
  Form->LoadProjectFromXML(ProjectText(), true, false);
  TCanvasControl* Canvas = Form->GetRenderControlByCurrentTab();
  for (auto _ : State) {
    Canvas->Invalidate();
    vcl::Application->ProcessMessages();
  }
  State.counters["width"] = Canvas->GetClientWidth();
  State.counters["height"] = Canvas->GetClientHeight();
  FreeForm(Form);
}
BENCHMARK(BM_PaintInForm)->Name("paint_in_form")->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ScenePaintAlone(benchmark::State& State) {
  // The form's scene, map and camera, painted without the form's control into an image of its size.
  TFormPtr Form = OpenForm();
  Form->LoadProjectFromXML(ProjectText(), true, false);
  TCanvasControl* Control = Form->GetRenderControlByCurrentTab();
  gfx::TImage Image(Control->GetClientWidth(), Control->GetClientHeight());
  const win::HDC DC = win::CreateImageDC(&Image);
  const rtl::IPtr<TGDIPViewLayer> Layer = rtl::New<TGDIPViewLayer>();
  Layer->UpdateCanvasHandle(reinterpret_cast<uintptr_t>(DC));
  const rtl::IPtr<ICanvas> Canvas = CreateGDIPCanvas();
  const rtl::IPtr<IDesigningObject> Scene = Form->GetScene();
  Form->GetCurrentCamera()->SetAsCurrentCamera(Scene);
  for (auto _ : State) {
    Image.Clear(0xFFFFFFFF);
    Scene->PaintScene(rtl::IPtr<ILayer>(Layer.Get()), Canvas);
  }
  win::DeleteDC(DC);
  FreeForm(Form);
}
BENCHMARK(BM_ScenePaintAlone)->Name("baseline_scene_paint_alone")->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Undo of one deletion of all N zones of a map that holds nothing else (a larger project makes each
// step slower still: see the README).
void BM_UndoDelete(benchmark::State& State) {
  EnsureUnits();
  const int N = static_cast<int>(State.range(0));
  // Made before the form: while its engine lives, every node made anywhere registers with it.
  const std::string Text = MakeZonesProjectText(N);
  TFormPtr Form = OpenForm();
  Form->LoadProjectFromXML(Text, true, false);
  if (Form->GetLastXml().empty() || !Form->GetCommandHistoryByCurrentTab()) {
    State.SkipWithError(Form->GetLastXml().empty() ? "the project did not load" : "the project has no tab");
    FreeForm(Form);
    return;
  }
  std::vector<std::string> Names;
  for (int Z = 0; Z < N; ++Z) Names.push_back(ZoneName(0, Z));
  rtl::IPtr<ICommandStack> Stack = Form->GetCommandHistoryByCurrentTab();
  TDesignerCommandStack::SetExclusiveObjectSelection(rtl::IPtr<IEditionEngine>(Form->GetDesigner().Get()),
                                                     Form->GetSelectionByCurrentTab(), Stack, Names);
  if (Form->GetSelectionByCurrentTab()->GetSelection().size() != static_cast<size_t>(N))
    State.SkipWithError("the zones were not selected");
  const auto DeleteStart = std::chrono::steady_clock::now();
  Form->DeleteSelectedObjects();
  State.counters["delete_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - DeleteStart).count();
  if (Form->GetDesigner()->GetObject(ZoneName(0, 0))) State.SkipWithError("the zones were not deleted");
  for (auto _ : State) {
    Stack->Undo();
    State.PauseTiming();
    if (!Form->GetDesigner()->GetObject(ZoneName(0, N - 1))) State.SkipWithError("undo did not bring the zones back");
    Stack->Redo();
    State.ResumeTiming();
  }
  // The history goes with its form: a stack kept longer would keep the engine after the form.
  Stack.Reset();
  FreeForm(Form);
}
BENCHMARK(BM_UndoDelete)->Name("undo_delete")->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ReadZones(benchmark::State& State) {
  EnsureUnits();
  const std::string Text = MakeZonesText(static_cast<int>(State.range(0)));
  for (auto _ : State) {
    rtl::TObject* Root = nullptr;
    rtl::IPtr<rtl::IInterface> Keep;
    UnserializeFromXMLString(Root, Keep, Text);
    benchmark::DoNotOptimize(Keep.Get());
  }
}
BENCHMARK(BM_ReadZones)->Name("baseline_read_zones")->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
