// The main thread's processor time per second of a debugging session with 200 thread frames side by
// side (in a scrolling strip, as the thread list window places them) and the process chart, while
// the CPU measurer samples the simulated debuggee's 200 threads at 4 samples a second: every chart
// renders once per sample and slides between samples (20 repaints a second). Subject
// (BM_FramesWithCharts): the frames with their charts listening; baseline (BM_baseline_ChartsOff):
// the same frames and measurer with every chart switched off (not listening, so nothing renders or
// slides). Each iteration runs the main loop for one real second; the time reported is the main
// thread's processor time in it (CLOCK_THREAD_CPUTIME_ID).
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvEmbeddedThreadFrame.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "tests/Loomwatch/Source/support/FakeThreadListWindow.h"
#include "tests/Loomwatch/Source/support/FrameUnits.h"
#include "vcl/Forms.h"
#include "vcl/Frames.h"

namespace {

using namespace loomwatch;

constexpr int FrameCount = 200;

double ThreadCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

std::string ProgramText() {
  std::string Text = "program Many\nroutine Main.Run /src/Main.pas loop\n  10\n  11\n"
                     "routine Worker.Execute /src/Worker.pas loop\n  30\n  31\n  32\n"
                     "thread - Main.Run cpu 5\n";
  for (int I = 1; I < FrameCount; ++I)
    Text += "thread Worker" + std::to_string(I) + " Worker.Execute cpu " + std::to_string(5 + I % 40) + " 2\n";
  return Text;
}

// The session: the debuggee running with its 200 threads, one frame each in a scrolling strip of a
// window-sized form, and the process chart above them.
class TSession {
public:
  explicit TSession(bool Charts) {
    Host = &support::StartFrameUnits();
    M = CPUMeasure();  // 250 ms: 4 samples a second
    Form = rtl::Create<vcl::TForm>(nullptr);
    Form->SetClientWidth(713);
    Form->SetClientHeight(400);
    ProcessChart = rtl::Create<TOvCPUUsageChart>(Form);
    ProcessChart->SetParent(Form);
    ProcessChart->SetAlign(vcl::TAlign::alTop);
    ProcessChart->SetHeight(120);
    Strip = rtl::Create<vcl::TScrollBox>(Form);
    Strip->SetParent(Form);
    Strip->SetAlign(vcl::TAlign::alClient);
    auto Project = rtl::New<host::THostProject>("/src/Many.dproj", host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(ProgramText(), "/src", "many.prog"), Project.Get());
    vcl::Application->RunUntil([this] { return M->GetStatus() == TOvCPUMeasureStatus::csOk; }, 5000);
    rtl::IPtr<IOvProcess> P = ProcessList()->Find(HP);
    // The window makes every thread's icon as its frame comes (the lists are made again each time):
    // done before the frames, so that the seconds measured are the session's steady state.
    for (const rtl::IPtr<IOvThread>& T : P->GetThreads()) Window.FindThreadImageIndexCollection(T.Get(), true);
    int Left = 0;
    for (const rtl::IPtr<IOvThread>& T : P->GetThreads()) {
      auto* F = rtl::Create<TOvThreadFrame>(Strip, &Window);
      F->SetParent(Strip);
      F->SetBounds(Left, 0, 320, 240);
      F->Init(T.Get());
      if (!Charts) F->GetCPUGraph()->UnListenTo(F->GetCPUGraph()->GetItemHandle());
      Frames.push_back(F);
      Left += 325;
    }
    if (Charts) ProcessChart->ListenTo(reinterpret_cast<uintptr_t>(P->GetHandle()));
    Form->Show();
    vcl::Application->RunUntil([] { return false; }, 2000);  // charts filled, every frame painted once
  }
  ~TSession() {
    HP->Terminate();
    vcl::Application->ProcessMessages();
    Form->Free();
    support::StopFrameUnits();
  }
  size_t FrameTotal() const { return Frames.size(); }
  uint64_t ChartSamples() {
    uint64_t N = ProcessChart->GetDataPointsSeen();
    for (TOvThreadFrame* F : Frames) N += F->GetCPUGraph()->GetDataPointsSeen();
    return N;
  }

private:
  host::THost* Host = nullptr;
  TOvCPUMeasure* M = nullptr;
  vcl::TForm* Form = nullptr;
  TOvCPUUsageChart* ProcessChart = nullptr;
  vcl::TScrollBox* Strip = nullptr;
  support::TFakeThreadListWindow Window;
  host::THostProcess* HP = nullptr;
  std::vector<TOvThreadFrame*> Frames;
};

void RunSeconds(benchmark::State& State, bool Charts) {
  TSession S(Charts);
  if (S.FrameTotal() != FrameCount) State.SkipWithError("the debuggee did not start its threads");
  const uint64_t SamplesBefore = S.ChartSamples();
  for (auto _ : State) {
    const double Start = ThreadCpuSeconds();
    vcl::Application->RunUntil([] { return false; }, 1000);
    State.SetIterationTime(ThreadCpuSeconds() - Start);
  }
  State.counters["frames"] = static_cast<double>(S.FrameTotal());
  State.counters["chart_samples_per_s"] =
      benchmark::Counter(static_cast<double>(S.ChartSamples() - SamplesBefore) / static_cast<double>(State.iterations()));
}

void BM_FramesWithCharts(benchmark::State& State) { RunSeconds(State, true); }
void BM_baseline_ChartsOff(benchmark::State& State) { RunSeconds(State, false); }

}  // namespace

BENCHMARK(BM_FramesWithCharts)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baseline_ChartsOff)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
