// The thread list window when a debugged process starts 1,000 threads together. Subject
// (BM_FramesFromProcessStart): from the launch of a program whose main thread starts at once and whose
// 999 workers start together 10 ms later, until the window has made every frame in its batch and laid
// them out (the simulated debuggee and the 50 ms creation timer run on a manual clock, so only the
// work is timed). Baseline (BM_baseline_LayOutFramesOnce): laying the same 1,000 frames out once more,
// with their menus, as a resize of the frames does. The program ends between the iterations, untimed.
#include <benchmark/benchmark.h>

#include <string>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvLoomwatchWizard.h"
#include "Loomwatch/Source/OvProcessForm.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "rtl/Clock.h"
#include "tests/Loomwatch/Source/support/FrameUnits.h"
#include "tests/Loomwatch/Source/support/WindowUnits.h"
#include "vcl/Forms.h"

namespace {

using namespace loomwatch;

constexpr int ThreadCount = 1000;

std::string ProgramText() {
  std::string Text = "program Thousand\nroutine Main.Run /src/Main.pas loop\n  10\n  11\n"
                     "routine Worker.Execute /src/Worker.pas loop\n  30\n  31\n  32\nthread - Main.Run\n";
  for (int I = 1; I < ThreadCount; ++I) Text += "thread Worker" + std::to_string(I) + " Worker.Execute start 10\n";
  return Text;
}

// The units and both windows, as the wizard makes them, on a manual clock.
class TSession {
public:
  TSession() {
    Host = &support::StartFrameUnits();
    CPUMeasure()->SetIntervalMs(0);
    support::BindLinkedEditorLibrary();
    InitializeOvThreadListForm();
    InitializeOvProcessForm();
    CreateDebuggerWindows();
    Window = ThreadListForm();
    Window->ShowDockableForm();
  }
  ~TSession() {
    FreeDebuggerWindows();
    support::UnbindLinkedEditorLibrary();
    support::StopFrameUnits();
  }
  void Run(uint64_t Ms) {
    Clock.Advance(Ms);
    vcl::Application->ProcessMessages();
  }
  // Launches the program and runs until the window shows every thread.
  void StartAndWaitForFrames() {
    auto Project = rtl::New<host::THostProject>("/src/Thousand.dproj", host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Text, "/src", "thousand.prog"), Project.Get());
    Run(10);  // the workers start
    Run(CreateThreadsDelayMs);
    while (Window->FrameCount() < ThreadCount) Run(10);
  }
  void End() {
    HP->Terminate();
    Run(CreateThreadsDelayMs);
  }

  support::TDesktopFileScope Desktop;
  rtl::TManualClockScope Clock{1000};
  const std::string Text = ProgramText();
  host::THost* Host = nullptr;
  TOrvaneThreadListForm* Window = nullptr;
  host::THostProcess* HP = nullptr;
};

void BM_FramesFromProcessStart(benchmark::State& State) {
  TSession S;
  for (auto _ : State) {
    S.StartAndWaitForFrames();
    State.PauseTiming();
    if (S.Window->FrameCount() != ThreadCount) State.SkipWithError("not every thread got a frame");
    S.End();
    State.ResumeTiming();
  }
  State.counters["frames"] = ThreadCount;
}

void BM_baseline_LayOutFramesOnce(benchmark::State& State) {
  TSession S;
  S.StartAndWaitForFrames();
  for (auto _ : State) S.Window->SetThreadFrameWidth(S.Window->GetThreadFrameWidth());
  State.counters["frames"] = S.Window->FrameCount();
  S.End();
}

}  // namespace

BENCHMARK(BM_FramesFromProcessStart)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_baseline_LayOutFramesOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
