/*
 * Tests a simulated program first on its own and then under the host's debugger. A text is parsed
 * into routines and threads, and the debuggee runs them in quanta of simulated time until a step,
 * a breakpoint or the end of the process stops it. In the host tests, notifiers for the debugger,
 * the process and a thread write short texts into one shared log, so the order of the calls can be
 * compared as a whole; the log is cleared between phases. The last test covers the about box,
 * splash screen and gutter images that plug-ins use.
 */
#include "host/Debugger.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gfx/Image.h"
#include "host/Host.h"
#include "host/IDEResources.h"
#include "host/Scenario.h"
#include "hostapi/HostDebugger.h"
#include "platform/host/HostTestSupport.h"
#include "rtl/Clock.h"
#include "rtl/SysUtils.h"
#include "vcl/DataModule.h"
#include "vcl/ImgList.h"
#include "win/Threads.h"

namespace {

using namespace hostapi;
using host::TDebuggee;
using host::TDebuggeeProgram;
using host::TDebuggeeStepKind;
using hosttest::HostTest;
using hosttest::TLog;

// Main calls Work twice; Work calls a routine without source that calls back into Work.Inner.
const char* const Program = R"(program Demo
routine Main /src/Main.pas
  10
  11 call Work
  12 call Work
  13
routine Work /src/Work.pas
  20
  21 call Sys
  22
routine Sys
  -
  - call Work.Inner
  -
routine Work.Inner /src/Work.pas
  30
routine Spin /src/Spin.pas loop
  40
  41
thread - Main cpu 10
thread Spinner Spin cpu 100
thread Late Spin start 30
)";

// The folder completes relative file names in the text, so a.pas becomes /src/a.pas. The last
// argument is the name that error messages start with.
TDebuggeeProgram Parse(const std::string& Text) { return TDebuggeeProgram::Parse(Text, "/src", "demo.prog"); }

// Takes file and line from the topmost frame that has source, but counts the frames without source
// too. In Work.Inner, reached from Main through Work and Sys, this gives Work.pas:30 depth 4. A
// thread without frames has no line to ask for, so that case is settled first.
std::string Where(const TDebuggee& D, int32_t Thread) {
  const auto& T = D.Thread(Thread);
  if (T.Frames.empty()) return "ended";
  const auto* F = D.TopSourceFrame(Thread);
  return rtl::ExtractFileName(D.RoutineOf(*F).FileName) + ":" + std::to_string(D.LineOf(*F)) + " depth " +
         std::to_string(T.Frames.size());
}

// The line in a message is that of the offending declaration: an unknown routine is reported where
// it is called, a routine without statements at its own header. A program without a thread has no
// such line, so that message carries the file name alone.
TEST(Debuggee, FormatErrorsNameTheLine) {
  struct TCase {
    const char* Text;
    const char* Message;
  } Cases[] = {
      {"routine A /a.pas\n  1\nthread - B\n", "demo.prog:3: unknown routine 'B'"},
      {"routine A /a.pas\n  1 call C\nthread - A\n", "demo.prog:2: unknown routine 'C'"},
      {"routine A /a.pas\nthread - A\n", "demo.prog:1: routine 'A' has no statements"},
      {"routine A /a.pas\n  -\n", "demo.prog:2: a statement of a routine with source needs a line"},
      {"routine A\n  7\n", "demo.prog:2: a routine without source has no lines"},
      {"  1\n", "demo.prog:1: a statement outside a routine"},
      {"routine A /a.pas\n  1\n", "demo.prog: the program has no thread"},
      {"routine A /a.pas\n  1\nthread - A start 5\n", "demo.prog:3: the main thread starts at once"},
      {"routine A /a.pas\n  1\nthread - A cpu 80 30\n", "demo.prog:3: a thread cannot burn more than one processor"},
      {"platform 9\n", "demo.prog:1: the platform must be a number from 0 to 7: '9'"},
      {"program \"Demo\n", "demo.prog:1: unterminated quote"},
      {"routine A /a.pas\nroutine A /b.pas\n", "demo.prog:2: routine 'A' is declared twice"},
      {"jump 3\n", "demo.prog:1: unknown declaration 'jump'"},
  };
  for (const TCase& C : Cases) {
    try {
      Parse(C.Text);
      ADD_FAILURE() << C.Text << " was accepted";
    } catch (const host::EDebuggeeFormatError& E) {
      EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos) << E.what();
    }
  }
  const TDebuggeeProgram P = Parse("# comment\n\nprogram \"My demo\"\nquantum 5\nroutine A a.pas\n 1\nthread \"Main thread\" A\n");
  EXPECT_EQ(P.Name, "My demo");
  EXPECT_EQ(P.QuantumMs, 5u);
  EXPECT_EQ(P.Routines[0].FileName, "/src/a.pas");
  EXPECT_EQ(P.Threads[0].Name, "Main thread");
}

TEST(Debuggee, StepsIntoOverAndOutOfCallsAndOverCodeWithoutSource) {
  TDebuggee D(Parse(Program));
  ASSERT_EQ(D.Thread(2).Started, false);  // Late starts after 30 ms
  // Steps the main thread (index 0) and runs quanta until something stops the process. The bound
  // of 100 makes a step that does not complete return a default stop instead of looping for ever.
  auto Step = [&](TDebuggeeStepKind Kind) {
    D.SetStep(Kind, 0);
    for (int K = 0; K < 100; ++K) {
      const TDebuggee::TStop S = D.RunQuantum();
      if (S.Reason != TDebuggee::TStopReason::None) return S;
    }
    return TDebuggee::TStop{};
  };
  struct TCase {
    TDebuggeeStepKind Kind;
    const char* Where;
  } Steps[] = {
      {TDebuggeeStepKind::Into, "Main.pas:11 depth 1"},
      {TDebuggeeStepKind::Into, "Work.pas:20 depth 2"},        // into the call
      {TDebuggeeStepKind::Over, "Work.pas:21 depth 2"},
      {TDebuggeeStepKind::Into, "Work.pas:30 depth 4"},        // through the routine without source
      {TDebuggeeStepKind::UntilReturn, "Work.pas:22 depth 2"},  // out of it again
      {TDebuggeeStepKind::UntilReturn, "Main.pas:12 depth 1"},
      {TDebuggeeStepKind::Over, "Main.pas:13 depth 1"},         // over the whole second call
  };
  for (const TCase& C : Steps) {
    const TDebuggee::TStop S = Step(C.Kind);
    EXPECT_EQ(S.Reason, TDebuggee::TStopReason::StepDone);
    EXPECT_EQ(Where(D, 0), C.Where);
  }
  // Seven steps took at least seven quanta of 10 ms, well past the 30 ms after which Late starts:
  // the other threads run on while the main one is stepped.
  EXPECT_TRUE(D.Thread(2).Started);
  // The main thread's end ends the process.
  EXPECT_EQ(Step(TDebuggeeStepKind::Over).Reason, TDebuggee::TStopReason::Exited);
  EXPECT_TRUE(D.Exited());
  EXPECT_EQ(Where(D, 1), "ended");
}

TEST(Debuggee, SuspendedThreadsStandStillAndBurnNothing) {
  TDebuggee D(Parse(Program));
  const win::DWORD Spinner = D.Thread(1).Id;
  win::HANDLE H = win::OpenThread(win::THREAD_SUSPEND_RESUME | win::THREAD_QUERY_INFORMATION, 0, Spinner);
  auto UserMs = [&] {
    win::FILETIME C, E, K, U;
    EXPECT_TRUE(win::GetThreadTimes(H, &C, &E, &K, &U));
    // A FILETIME counts units of 100 ns, so 10000 of them make a millisecond: 300000 units read as
    // 30.
    return win::FileTimeToUInt64(U) / 10000;
  };
  D.Advance(30);  // three quanta of 10 ms at 100 %
  EXPECT_EQ(UserMs(), 30u);
  const std::string Before = Where(D, 1);
  win::SuspendThread(H);
  D.Advance(50);
  EXPECT_EQ(Where(D, 1), Before);
  EXPECT_EQ(UserMs(), 30u);
  win::ResumeThread(H);
  D.Advance(10);
  EXPECT_NE(Where(D, 1), Before);
  // The 50 ms spent suspended do not count: 30 ms before and one quantum of 10 ms after make 40,
  // not 90.
  EXPECT_EQ(UserMs(), 40u);
  win::CloseHandle(H);
}

TEST(Debuggee, BreakpointsStopTheArrivingThreadAndAResumedThreadRunsItsLineFirst) {
  TDebuggee D(Parse(Program));
  std::vector<std::string> Seen;
  D.BreakpointTest = [&](const std::string& File, int32_t Line, const TDebuggee::TThread& T) {
    return rtl::ExtractFileName(File) == "Spin.pas" && Line == 41 && T.Spec == 2;  // Late only
  };
  const TDebuggee::TStop S = D.Advance(1000);
  ASSERT_EQ(S.Reason, TDebuggee::TStopReason::Breakpoint);
  EXPECT_EQ(S.Thread, 2);
  EXPECT_EQ(Where(D, 2), "Spin.pas:41 depth 1");
  EXPECT_EQ(D.RunTimeMs(), 40u);  // started at 30, ran line 40, arrived at 41
  // Going on, it runs the line first and comes back one loop (three quanta) later.
  const TDebuggee::TStop Again = D.Advance(1000);
  EXPECT_EQ(Again.Thread, 2);
  EXPECT_EQ(D.RunTimeMs(), 70u);
}

// --- the host's debugger -------------------------------------------------------------------------

class TDebuggerNotifier : public TNotifierObjectFor<IHSADebuggerNotifier90> {
  OV_INTERFACES(TNotifierObjectFor<IHSADebuggerNotifier90>, IHSADebuggerNotifier)
public:
  // The log is borrowed and must outlive the notifier, because Destroyed writes to it too.
  explicit TDebuggerNotifier(TLog* ALog) : Log(ALog) {}
  void ProcessCreated(IHSAProcess* P) override { Log->push_back("created state " + State(P)); }
  void ProcessDestroyed(IHSAProcess*) override { Log->push_back("destroyed"); }
  void BreakpointAdded(IHSABreakpoint* B) override { Log->push_back("bp added " + std::to_string(B->GetLineNumber())); }
  void BreakpointDeleted(IHSABreakpoint*) override { Log->push_back("bp deleted"); }
  void BreakpointChanged(IHSABreakpoint* B) override { Log->push_back(std::string("bp changed ") + (B->GetEnabled() ? "on" : "off")); }
  void CurrentProcessChanged(IHSAProcess* P) override { Log->push_back(P ? "current" : "current none"); }
  void ProcessStateChanged(IHSAProcess* P) override { Log->push_back("state " + State(P)); }
  // The answer decides whether there will be a process: with Allow false, Launch returns null and
  // no process is counted. The question itself is logged either way.
  bool BeforeProgramLaunch(IHSAProject* Project) override {
    Log->push_back("launch " + Project->GetPersonality());
    return Allow;
  }
  void ProcessMemoryChanged() override {}
  void Destroyed() override { Log->push_back("debugger notifier destroyed"); }
  // The logs hold the enum's numbers: 3 is a stopped process, 1 a running one.
  static std::string State(IHSAProcess* P) { return std::to_string(static_cast<int>(P->GetProcessState())); }
  TLog* Log;
  bool Allow = true;
};

// Logs threads by name. The main thread is declared with - and has an empty name, so its entries
// end in a blank, while a null current thread is written as none.
class TProcessNotifier : public TNotifierObjectFor<IHSAProcessNotifier90> {
  OV_INTERFACES(TNotifierObjectFor<IHSAProcessNotifier90>, IHSAProcessNotifier)
public:
  explicit TProcessNotifier(TLog* ALog) : Log(ALog) {}
  void ThreadCreated(IHSAThread* T) override { Log->push_back("thread created " + T->GetThreadName()); }
  void ThreadDestroyed(IHSAThread* T) override { Log->push_back("thread destroyed " + T->GetThreadName()); }
  void ProcessModuleCreated() override {}
  void ProcessModuleDestroyed() override {}
  void CurrentThreadChanged(IHSAThread* T) override { Log->push_back("current thread " + (T ? T->GetThreadName() : "none")); }
  void ThreadListChanged() override {}
  void Destroyed() override { Log->push_back("process notifier destroyed"); }
  TLog* Log;
};

// ThreadNotify passes a reason but no thread, so the name given here tells whose notifier was
// called. The launch test sees reason 1 when the process runs on and 2 when it stops.
class TThreadNotifier : public TNotifierObjectFor<IHSAThreadNotifier> {
public:
  TThreadNotifier(TLog* ALog, std::string AName) : Log(ALog), Name(std::move(AName)) {}
  void ThreadNotify(int32_t Reason) override { Log->push_back(Name + " notify " + std::to_string(Reason)); }
  void EvaluteComplete(const std::string&, const std::string&, bool, uint32_t, uint32_t, int32_t) override {}
  void ModifyComplete(const std::string&, const std::string&, int32_t) override {}
  void Destroyed() override { Log->push_back(Name + " notifier destroyed"); }
  TLog* Log;
  std::string Name;
};

class DebuggerTest : public HostTest {
protected:
  // Searches the threads the process has now, so one that has not started or has already ended
  // gives null. The result is a bare pointer: a test that needs the thread after its end keeps its
  // own reference, as the launch test does with Spinner.
  IHSAThread* ThreadNamed(IHSAProcess* P, const std::string& Name) {
    for (int32_t K = 0; K < P->GetThreadCount(); ++K)
      if (P->GetThread(K)->GetThreadName() == Name) return P->GetThread(K).Get();
    return nullptr;
  }
  rtl::IPtr<IHSADebuggerServices> Services() { return ServiceAs<IHSADebuggerServices>(); }
  rtl::TManualClockScope Clock{1000};
};

TEST_F(DebuggerTest, ALaunchAStopAPauseAndTheEndAreNotifiedInOrder) {
  auto DN = rtl::New<TDebuggerNotifier>(&Log);
  ASSERT_EQ(Services()->AddNotifier(DN.Get()), 0);
  auto Project = rtl::New<host::THostProject>("/src/Demo.dproj", host::PascalPersonality);

  DN->Allow = false;
  EXPECT_EQ(Host->GetDebugger()->Launch(Parse(Program), Project.Get()), nullptr);
  EXPECT_EQ(Services()->GetProcessCount(), 0);
  DN->Allow = true;
  Log.clear();
  host::THostProcess* HP = Host->GetDebugger()->Launch(Parse(Program), Project.Get());
  ASSERT_NE(HP, nullptr);
  // The process is announced while it still stands (3), becomes the current one and then runs (1),
  // so a plug-in can attach to it before it is running.
  EXPECT_EQ(Log, (TLog{"launch Ostrel.Personality", "created state 3", "current", "state 1"}));
  rtl::IPtr<IHSAProcess> P = Services()->GetCurrentProcess();
  ASSERT_TRUE(rtl::SameObject(P.Get(), HP));
  EXPECT_EQ(P->GetThreadCount(), 2);
  EXPECT_NE(P->GetOSProcessID(), 0u);

  Log.clear();
  auto PN = rtl::New<TProcessNotifier>(&Log);
  P->AddNotifier(PN.Get());
  auto SpinnerNotifier = rtl::New<TThreadNotifier>(&Log, "spinner");
  rtl::IPtr<IHSAThread> Spinner(ThreadNamed(P.Get(), "Spinner"));
  Spinner->AddNotifier(SpinnerNotifier.Get());
  Services()->NewSourceBreakpoint("/src/Spin.pas", 41, nullptr)->SetThreadCondition("late");
  EXPECT_EQ(Log, (TLog{"bp added 41", "bp changed on"}));

  // The clock drives the process: Late starts, arrives at the breakpoint and stops the process.
  Log.clear();
  for (int K = 0; K < 10 && P->GetProcessState() == THSAProcessState::psRunning; ++K) {
    Clock.Advance(10);
    vcl::Application->ProcessMessages();
  }
  // The state change comes last, so a plug-in that reacts to it already finds Late as the current
  // thread. Spinner is told of the stop although it hit nothing.
  EXPECT_EQ(Log, (TLog{"thread created Late", "current thread Late", "spinner notify 2", "state 3"}));
  rtl::IPtr<IHSAThread> Late = P->GetCurrentThread();
  EXPECT_EQ(Late->GetStateText(), "Breakpoint");
  EXPECT_EQ(Spinner->GetStateText(), "Stopped");
  EXPECT_EQ(Late->GetCurrentLine(), 41);
  EXPECT_TRUE(Host->GetProcessStopped());

  // The current thread follows the plug-in's choice during the call; steps and runs notify the threads.
  Log.clear();
  P->SetCurrentThread(Spinner.Get());
  P->Run(THSARunMode::rmStepOver);
  EXPECT_EQ(Log, (TLog{"current thread Spinner", "spinner notify 1", "state 1"}));
  EXPECT_FALSE(Host->GetProcessStopped());
  Log.clear();
  // The clock has not moved since Run, so the step is still under way and there is a running
  // process to pause. Pausing goes through state 2 and settles in 4, where the breakpoint ended in
  // 3.
  P->Pause();
  EXPECT_EQ(Log, (TLog{"state 2", "spinner notify 2", "state 4"}));
  EXPECT_THROW(P->Run(static_cast<THSARunMode>(7)), host::EHostError);

  // The end: threads go first, then the state, then the process; the notifiers hear Destroyed.
  Log.clear();
  // The threads go in the reverse order of their start. When Spinner, the current one, is gone,
  // the main thread with its empty name takes its place, and after that there is none.
  P->Terminate();
  EXPECT_EQ(Log, (TLog{"thread destroyed Late", "thread destroyed Spinner", "current thread ", "spinner notifier destroyed",
                       "thread destroyed ", "current thread none", "state 6", "destroyed", "process notifier destroyed",
                       "current none"}));
  // P and Spinner hold references, so both objects can still be asked after the end, but they
  // answer with no threads, no state and no call stack.
  EXPECT_EQ(P->GetThreadCount(), 0);
  EXPECT_EQ(Spinner->GetState(), THSAThreadState::tsNone);
  EXPECT_EQ(Spinner->StartCallStackAccess(), THSACallStackState::csFailed);
  EXPECT_EQ(Services()->GetProcessCount(), 0);
}

TEST_F(DebuggerTest, CallStacksBreakpointValidityAndTheNextStatement) {
  auto Project = rtl::New<host::THostProject>("/src/Demo.dproj", host::CppPersonality);
  rtl::IPtr<IHSABreakpoint> B = Services()->NewSourceBreakpoint("/src/Work.pas", 30, nullptr);
  // With no process there is nothing to compare the line with, and the breakpoint counts as valid.
  EXPECT_TRUE(B->GetValidInCurrentProcess());  // no process
  host::THostProcess* HP = Host->GetDebugger()->Launch(Parse(Program), Project.Get());
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  rtl::IPtr<IHSAThread> Main = HP->GetCurrentThread();
  EXPECT_EQ(Main->GetStateText(), "Breakpoint");

  ASSERT_EQ(Main->StartCallStackAccess(), THSACallStackState::csAccessible);
  ASSERT_EQ(Main->GetCallCount(), 4);
  std::vector<std::string> Headers;
  for (int32_t K = 1; K <= 4; ++K) {
    std::string File;
    int32_t Line = -1;
    Main->GetCallPos(K, File, Line);
    Headers.push_back(Main->GetCallHeader(K) + " " + rtl::ExtractFileName(File) + ":" + std::to_string(Line));
  }
  Main->EndCallStackAccess();
  EXPECT_EQ(Headers, (std::vector<std::string>{"Work.Inner() Work.pas:30", ":00401205 Sys + $5 :0", "Work() Work.pas:21",
                                               "Main() Main.pas:11"}));
  EXPECT_EQ(Main->GetCallCount(), 0);  // outside an access
  auto View = rtl::Supports<IHSACallStackViewServices>(Main.Get());
  ASSERT_TRUE(View);
  View->ShowCallStackEntry(2, 0);
  EXPECT_EQ(Host->GetDebugger()->ShownCallStackEntries().back(), std::make_pair(Main->GetOSThreadID(), 2));

  EXPECT_TRUE(B->GetValidInCurrentProcess());
  EXPECT_FALSE(Services()->NewSourceBreakpoint("/src/Work.pas", 23, nullptr)->GetValidInCurrentProcess());

  // Set Next Statement moves the thread within the routine it stands in, and only there.
  Host->SetNextStatement({"/src/Work.pas", 40});
  EXPECT_EQ(Main->GetCurrentLine(), 30);
  Host->SetNextStatement({"/src/Work.pas", 30});
  EXPECT_EQ(Main->GetCurrentLine(), 30);
  B->SetEnabled(false);
  HP->Run(THSARunMode::rmStepInto);
  HP->Advance(1000);
  EXPECT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  EXPECT_EQ(Main->GetCurrentLine(), 22);
}

}  // namespace

namespace {

// A thread standing on a blocking statement reads as blocked (2); a raising statement stops the process
// at an exception (7), a faulting one at a fault (5) with the faulting thread in state 4; run again,
// the thread goes past the statement. The process tells its executable.
TEST_F(DebuggerTest, BlockingRaisingAndFaultingStatementsAndTheExecutable) {
  // Main loops on a waiting statement, so the main thread does not end and the process outlives
  // Worker. The relative exe name is completed with /src, like the source files.
  const char* const Text = R"(program Faults
exe bin/Faults.exe
routine Main /src/Main.pas loop
  10 wait
routine Work /src/Work.pas
  20
  21 raise
  22
  23 fault
  24
routine Idle /src/Work.pas loop
  30
thread - Main
thread Worker Work start 20
thread Idler Idle
)";
  auto Project = rtl::New<host::THostProject>("/src/Faults.dproj", host::PascalPersonality);
  host::THostProcess* HP = Host->GetDebugger()->Launch(Parse(Text), Project.Get());
  ASSERT_NE(HP, nullptr);
  EXPECT_EQ(HP->GetExeName(), "/src/bin/Faults.exe");
  EXPECT_EQ(HP->GetThread(0)->GetState(), THSAThreadState::tsBlocked);
  EXPECT_EQ(HP->GetThread(0)->GetStateText(), "Blocked");
  struct TCase {
    THSAProcessState State;
    THSAThreadState Worker;
    const char* Text;
    int32_t Line;
  };
  // The cases follow the statements of Work, 21 and then 23. Each round advances to the next stop,
  // and the Run at its end takes Worker past the statement, so the second round meets the fault
  // and not the exception again.
  for (const TCase& C : {TCase{THSAProcessState::psException, THSAThreadState::tsStopped, "Exception", 21},
                         TCase{THSAProcessState::psFault, THSAThreadState::tsOther, "Fault", 23}}) {
    HP->Advance(1000);
    ASSERT_EQ(HP->GetProcessState(), C.State) << C.Text;
    IHSAThread* Worker = ThreadNamed(HP, "Worker");
    ASSERT_NE(Worker, nullptr);
    EXPECT_TRUE(rtl::SameObject(HP->GetCurrentThread().Get(), Worker)) << C.Text;
    EXPECT_EQ(Worker->GetState(), C.Worker) << C.Text;
    EXPECT_EQ(Worker->GetStateText(), C.Text);
    EXPECT_EQ(Worker->GetCurrentLine(), C.Line) << C.Text;
    EXPECT_EQ(ThreadNamed(HP, "Idler")->GetStateText(), "Stopped") << C.Text;
    HP->Run(THSARunMode::rmRun);
  }
  HP->Advance(1000);
  EXPECT_EQ(ThreadNamed(HP, "Worker"), nullptr) << "past both statements, the worker ended";
  EXPECT_EQ(HP->GetProcessState(), THSAProcessState::psRunning);
}

TEST_F(HostTest, AboutBoxSplashScreenAndGutterImagesServePlugins) {
  auto About = ServiceAs<IHSAAboutBoxServices>();
  vcl::TBitmap Image(4, 4);
  Image.Fill(vcl::clLime);
  const int32_t First = About->AddPluginInfo("One 1.0", "first", &Image);
  const int32_t Second = About->AddPluginInfo("Two 2.0", "second", nullptr);
  EXPECT_EQ(Second, First + 1);
  Image.Fill(vcl::clRed);  // the host keeps its own copy
  host::TIDEResources* R = Host->GetResources();
  EXPECT_EQ(R->AboutEntries()[static_cast<size_t>(First)].Image->GetPixel(1, 1), vcl::clLime);
  About->RemovePluginInfo(First);
  About->RemovePluginInfo(First);  // once only; indexes are not reused
  EXPECT_EQ(R->LiveAboutEntryCount(), 1);
  EXPECT_EQ(About->AddPluginInfo("Three", "", nullptr), Second + 1);

  ServiceAs<IHSASplashScreenServices>()->AddPluginBitmap("One", &Image);
  ASSERT_EQ(R->SplashEntries().size(), 1u);
  EXPECT_EQ(R->SplashEntries()[0].Image->GetPixel(0, 0), vcl::clRed);

  // The runner prints the entries and saves their pictures, pixel for pixel.
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  const std::string SplashFile = (FDir / "splash.png").string(), AboutFile = (FDir / "about.png").string();
  // Changed after One was added and before Two is, so the blue pixel belongs to Two. It lies off
  // the diagonal: a file saved with x and y exchanged would show red at 3, 2.
  Image.SetPixel(3, 2, vcl::clBlue);
  ServiceAs<IHSASplashScreenServices>()->AddPluginBitmap("Two", &Image);
  Scenario.RunLine("save-splash Two \"" + SplashFile + "\"");
  const gfx::TImage Saved = gfx::TImage::LoadPNG(SplashFile);
  ASSERT_EQ(Saved.Width(), 4);
  // Pixels read as alpha, red, green, blue: 0xFF0000FF is opaque blue, 0xFFFF0000 opaque red.
  EXPECT_EQ(Saved.Pixel(3, 2), 0xFF0000FFu);
  EXPECT_EQ(Saved.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_THROW(Scenario.RunLine("save-about Two \"" + AboutFile + "\""), host::EScenarioError) << "no picture";
  EXPECT_THROW(Scenario.RunLine("save-about One \"" + AboutFile + "\""), host::EScenarioError) << "removed";
  EXPECT_THROW(Scenario.RunLine("save-splash Three \"" + AboutFile + "\""), host::EScenarioError);
  Scenario.RunLine("print about");
  Scenario.RunLine("print splash");
  EXPECT_EQ(Out.str(), "about \"Two 2.0\" \"second\" image=none\nabout \"Three\" \"\" image=none\n"
                       "splash \"One\" image=4x4\nsplash \"Two\" image=4x4\n");

  // Plug-ins find the splash form by its caption and the gutter images by component names.
  vcl::TCustomForm* Splash = nullptr;
  for (int K = 0; K < vcl::Screen->CustomFormCount(); ++K)
    if (vcl::Screen->CustomForms(K)->GetCaption() == "SplashScreen") Splash = vcl::Screen->CustomForms(K);
  ASSERT_NE(Splash, nullptr);
  EXPECT_EQ(Splash->GetColor(), host::SplashColor);
  vcl::TDataModule* Options = nullptr;
  for (int K = 0; K < vcl::Screen->DataModuleCount(); ++K)
    if (vcl::Screen->DataModules(K)->GetName() == "EnvironmentOptions") Options = vcl::Screen->DataModules(K);
  ASSERT_NE(Options, nullptr);
  auto* Images = dynamic_cast<vcl::TCustomImageList*>(Options->FindComponent("LargeGutterImages"));
  ASSERT_NE(Images, nullptr);
  ASSERT_EQ(Images->Count(), host::GutterImageCount);
  // The middle of the image has the colour that belongs to index 5, so images in a wrong order
  // would show; the corner is transparent.
  EXPECT_EQ(Images->GetImagePixel(5, 8, 8), host::GutterImageColor(5));
  EXPECT_EQ(Images->GetImagePixel(5, 0, 0), vcl::clNone);

  R->SetSplashFormShown(false);
  for (int K = 0; K < vcl::Screen->CustomFormCount(); ++K) EXPECT_NE(vcl::Screen->CustomForms(K)->GetCaption(), "SplashScreen");
  host::StopHost();
  EXPECT_EQ(vcl::Screen->DataModuleCount(), 0);
}

}  // namespace
