// The debugger plug-in's editor decorations with the editor library of this program bound as the
// plug-in binds its own, on the host's code editor and its simulated debuggee:
//
//   stop_to_tags/<threads>/<frames>     from the stop notification of a paused program (every thread
//                                       standing <frames> deep in one file) to its tags on screen:
//                                       the process rebuilds every thread's tags, the 25 ms timer
//                                       reads the call stacks and places the tags, the editor repaints
//   baseline_stop_without_tags/<threads>/<frames>
//                                       the same stop and repaint with the plug-in's tag lists absent
//                                       (the call stacks are still read)
//   repaint_60_decorated_lines          one repaint of 60 rows, each with three threads' tags (one
//                                       row with the marker and its strip)
//   baseline_repaint_plugin_off         the same repaint with the plug-in's tag lists absent
//
// Counters: "tags" placed per stop (or shown per repaint).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Loomwatch/Source/OvLineTagList.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Penmark/OvPenmarkExports.h"
#include "editor_bench_support.h"
#include "host/Debugger.h"
#include "rtl/Clock.h"

namespace {

using namespace loomwatch;

constexpr char File[] = "/tmp/ov-bench/Editor.pas";

// Routines L1 .. L<Frames>, Lk on line k calling the next; the deepest one loops on its line.
std::string Program(int Threads, int Frames) {
  std::string Text = "program Tags\n";
  for (int K = 1; K <= Frames; ++K) {
    Text += "routine L" + std::to_string(K) + " " + File + (K == Frames ? " loop\n" : "\n");
    Text += "  " + std::to_string(K) + (K == Frames ? "\n" : " call L" + std::to_string(K + 1) + "\n");
  }
  for (int T = 0; T < Threads; ++T) Text += T == 0 ? "thread - L1\n" : "thread \"Worker " + std::to_string(T) + "\" L1\n";
  return Text;
}

class CallStackTags : public editorbench::EditorHost {
public:
  void TearDown(benchmark::State& State) override {
    FreeTagLists();
    FreeProcessList();
    ClearPenmarkFunctions();
    editorbench::EditorHost::TearDown(State);
    Clock.reset();
  }

protected:
  // The program paused with every thread Frames deep; Rows rows of the file shown.
  void Stop(int Threads, int Frames, int Rows, bool TagLists) {
    Clock = std::make_unique<rtl::TManualClockScope>(100'000);
    Start(editorbench::StatementLines(Frames + 10), Rows);
    Host->GetEditWindowForm()->SetBounds(0, 120, host::EditorGutterWidth + 120 * host::EditorCellWidth,
                                         Rows * host::EditorCellHeight);
    loomwatch::GetEditorNotifier = &::GetEditorNotifier;
    loomwatch::GetEditorPainter = &::GetEditorPainter;
    loomwatch::GetEditorOptions = &::GetEditorOptions;
    CreateProcessList();
    if (TagLists) CreateTagLists();
    auto Project = rtl::New<host::THostProject>("/tmp/ov-bench/Tags.dproj", host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Program(Threads, Frames), "/tmp/ov-bench", "tags.prog"),
                                     Project.Get());
    HP->Advance(static_cast<uint64_t>(Frames + 5) * 10);
    HP->Pause();
    Settle();
  }
  void Settle() {
    Clock->Advance(TagBuildIntervalMs + 1);
    vcl::Application->ProcessMessages();
  }
  static size_t TagCount() { return CallStackTagList() ? CallStackTagList()->Tags().size() : 0; }
  void Repaint() {
    Editor()->Invalidate();
    vcl::Application->ProcessMessages();
  }

  std::unique_ptr<rtl::TManualClockScope> Clock;
  host::THostProcess* HP = nullptr;
};

BENCHMARK_DEFINE_F(CallStackTags, stop_to_tags)(benchmark::State& State) {
  Stop(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)), 60, true);
  IOvProcess* Process = ProcessList()->GetCurrentProcess();
  size_t Tags = 0;
  for (auto _ : State) {
    Process->StateChanged();
    Settle();
    Repaint();
    Tags += TagCount();
  }
  State.counters["tags"] = benchmark::Counter(static_cast<double>(Tags) / static_cast<double>(State.iterations()));
  HP->Terminate();
}

BENCHMARK_DEFINE_F(CallStackTags, baseline_stop_without_tags)(benchmark::State& State) {
  Stop(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)), 60, false);
  IOvProcess* Process = ProcessList()->GetCurrentProcess();
  for (auto _ : State) {
    Process->StateChanged();
    Settle();
    Repaint();
  }
  State.counters["tags"] = 0;
  HP->Terminate();
}

BENCHMARK_DEFINE_F(CallStackTags, repaint_60_decorated_lines)(benchmark::State& State) {
  Stop(3, 60, 60, true);
  const size_t Tags = TagCount();
  for (auto _ : State) Repaint();
  State.counters["tags"] = static_cast<double>(Tags);
  HP->Terminate();
}

BENCHMARK_DEFINE_F(CallStackTags, baseline_repaint_plugin_off)(benchmark::State& State) {
  Stop(3, 60, 60, false);
  for (auto _ : State) Repaint();
  State.counters["tags"] = 0;
  HP->Terminate();
}

BENCHMARK_REGISTER_F(CallStackTags, stop_to_tags)->Args({20, 30})->Args({200, 50})->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(CallStackTags, baseline_stop_without_tags)->Args({20, 30})->Args({200, 50})->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(CallStackTags, repaint_60_decorated_lines)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(CallStackTags, baseline_repaint_plugin_off)->Unit(benchmark::kMillisecond);

}  // namespace
