// Scenario commands of the host's debugger: launch a simulated program, set breakpoints, run, step,
// pause and terminate, suspend threads as an outside tool would, and print processes, threads, call
// stacks and processor times.
#include <ostream>
#include <string>
#include <vector>

#include "host/Debugger.h"
#include "host/Scenario.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/Threads.h"

namespace host {

namespace {

using namespace hostapi;
using TArgs = std::vector<std::string>;

// The help text of wait-stop states this value as well, so the two must change together.
constexpr uint32_t DefaultStopWaitMs = 10000;

// Fails instead of returning null, so the commands can use the reference without a check.
THostDebugger& Debugger(TScenarioContext& C) {
  THostDebugger* D = C.Host.GetDebugger();
  if (!D) ScenarioFail("the host has no debugger");
  return *D;
}

// A missing debugger is reported before a missing process. Commands that need a process get it
// here rather than each testing for null.
THostProcess& CurrentProcess(TScenarioContext& C) {
  THostProcess* P = Debugger(C).CurrentProcess();
  if (!P) ScenarioFail("no process is being debugged");
  return *P;
}

// Looks only in the current process, so it also fails when nothing is being debugged.
THostThread& ThreadArg(TScenarioContext& C, const std::string& NameOrId) {
  THostThread* T = CurrentProcess(C).FindThread(NameOrId);
  if (!T) ScenarioFail("no thread '" + NameOrId + "' in the debugged process");
  return *T;
}

// An unnamed thread is shown by its OS id, which the commands accept in place of a name.
std::string ThreadLabel(THostThread* T) {
  const std::string Name = T->GetThreadName();
  return Name.empty() ? std::to_string(T->GetOSThreadID()) : Name;
}

// A thread's handle as an outside tool opens it; closed by the caller.
win::HANDLE OpenThreadOf(THostThread& T, win::DWORD Access) {
  // Access is limited to what the caller needs: reading times or changing the suspend count. The 0
  // makes the handle not inheritable.
  win::HANDLE H = win::OpenThread(Access, 0, T.GetOSThreadID());
  if (!H) ScenarioFail("cannot open thread " + ThreadLabel(&T));
  return H;
}

// Asks the simulated system rather than the host's thread object, so suspensions made from outside
// the debugger are counted too.
int32_t SuspendCount(THostThread& T) { return static_cast<int32_t>(win::GetSimulatedThreadSuspendCount(T.GetOSThreadID())); }

std::string Location(const std::string& File, int32_t Line) {
  return File.empty() ? std::string("(no source)") : rtl::ExtractFileName(File) + ":" + std::to_string(Line);
}

void PrintThreads(TScenarioContext& C, THostProcess& P) {
  for (int32_t K = 0; K < P.GetThreadCount(); ++K) {
    THostThread* T = P.Threads(K);
    // Index links the host's thread object to the debuggee's own record of the same thread.
    const TDebuggee::TThread& D = P.Debuggee()->Thread(T->Index());
    // The last frame is the innermost one, so this names the routine being executed even when it
    // has no source. A thread that has ended has no frames and gets an empty name.
    const std::string Routine = D.Frames.empty() ? std::string() : P.Debuggee()->RoutineOf(D.Frames.back()).Name;
    C.Out << (T == P.CurrentThread() ? "* " : "  ") << "thread " << T->GetOSThreadID() << " \"" << T->GetThreadName()
          << "\" state=" << static_cast<int32_t>(T->GetState()) << " \"" << T->GetStateText()
          << "\" suspend=" << SuspendCount(*T) << " at " << Location(T->GetCurrentFile(), T->GetCurrentLine()) << " in "
          << Routine << '\n';
  }
}

void PrintStack(TScenarioContext& C, THostThread& T) {
  // Access has to be granted before the calls are read. When it is refused there is nothing to
  // end, so this path returns without EndCallStackAccess.
  if (T.StartCallStackAccess() != THSACallStackState::csAccessible) {
    C.Out << "stack " << ThreadLabel(&T) << " not accessible\n";
    return;
  }
  C.Out << "stack " << ThreadLabel(&T) << '\n';
  // Calls are numbered from 1, not 0, with the innermost first.
  for (int32_t K = 1; K <= T.GetCallCount(); ++K) {
    // Reset for each call, so that one without source does not show the position of the call
    // before it.
    std::string File;
    int32_t Line = 0;
    T.GetCallPos(K, File, Line);
    C.Out << "  #" << K << ' ' << T.GetCallHeader(K);
    if (!File.empty()) C.Out << ' ' << Location(File, Line);
    C.Out << '\n';
  }
  // Pairs with the successful start above; each way out of the loop has to pass here.
  T.EndCallStackAccess();
}

void PrintCpu(TScenarioContext& C, THostProcess& P) {
  for (int32_t K = 0; K < P.GetThreadCount(); ++K) {
    THostThread& T = *P.Threads(K);
    win::HANDLE H = OpenThreadOf(T, win::THREAD_QUERY_INFORMATION);
    win::FILETIME Creation, Exit, Kernel, User;
    const bool Ok = win::GetThreadTimes(H, &Creation, &Exit, &Kernel, &User);
    // Closed before the result is tested, so a failure does not leak the handle.
    win::CloseHandle(H);
    if (!Ok) ScenarioFail("cannot read the times of thread " + ThreadLabel(&T));
    // File times count 100 ns units, so 10000 make a millisecond. The division drops the rest:
    // 25000 units print as 2ms.
    C.Out << "cpu " << ThreadLabel(&T) << " user=" << win::FileTimeToUInt64(User) / 10000
          << "ms kernel=" << win::FileTimeToUInt64(Kernel) / 10000 << "ms\n";
  }
}

bool Print(TScenarioContext& C, const TArgs& A) {
  const std::string& What = A[0];
  THostDebugger& D = Debugger(C);
  if (What == "process") {
    THostProcess* P = D.CurrentProcess();
    // Having no process is a normal answer here, while threads, stack and cpu fail without one.
    if (!P) {
      C.Out << "process none\n";
      return true;
    }
    C.Out << "process \"" << P->Name() << "\" state=" << static_cast<int32_t>(P->GetProcessState())
          << " platform=" << P->GetProcessType() << " threads=" << P->GetThreadCount() << " current="
          << (P->CurrentThread() ? ThreadLabel(P->CurrentThread()) : std::string("none")) << '\n';
  } else if (What == "threads") {
    PrintThreads(C, CurrentProcess(C));
  } else if (What == "stack") {
    // The number of arguments depends on the word printed, so it is checked here.
    if (A.size() < 2) ScenarioFail("usage: print stack <thread>");
    PrintStack(C, ThreadArg(C, A[1]));
  } else if (What == "cpu") {
    PrintCpu(C, CurrentProcess(C));
  } else if (What == "breakpoints") {
    // Breakpoints belong to the debugger, so they can be listed without a process.
    for (int32_t K = 0; K < D.BreakpointCount(); ++K) {
      THostBreakpoint* B = D.Breakpoints(K);
      C.Out << "breakpoint " << Location(B->GetFileName(), B->GetLineNumber()) << (B->GetEnabled() ? " enabled" : " disabled");
      // Left out for a breakpoint that has no thread condition.
      if (!B->GetThreadCondition().empty()) C.Out << " thread=" << B->GetThreadCondition();
      C.Out << '\n';
    }
  } else {
    // Tells the caller that the word is not one of the debugger's.
    return false;
  }
  return true;
}

// Works through an operating system handle and leaves the host's thread object alone, so to the
// debugger the change comes from outside.
void ChangeSuspendCount(TScenarioContext& C, const std::string& Name, bool Suspend) {
  win::HANDLE H = OpenThreadOf(ThreadArg(C, Name), win::THREAD_SUSPEND_RESUME);
  const win::DWORD R = Suspend ? win::SuspendThread(H) : win::ResumeThread(H);
  win::CloseHandle(H);
  // Both calls return the previous suspend count, so 0 is a success and only SUSPEND_FAILED is an
  // error. Resuming a thread that was not suspended therefore passes.
  if (R == win::SUSPEND_FAILED) ScenarioFail(std::string("cannot ") + (Suspend ? "suspend" : "resume") + " thread " + Name);
}

// The personality word at Index of the arguments (pascal when there is none).
std::string PersonalityArg(const TArgs& A, size_t Index) {
  // A missing word counts as pascal, while none gives an empty personality. An unknown word ends
  // in ScenarioFail, which does not return, so no value is needed after it.
  if (A.size() <= Index || A[Index] == "pascal") return PascalPersonality;
  if (A[Index] == "cpp") return CppPersonality;
  if (A[Index] == "none") return "";
  ScenarioFail("personality must be pascal, cpp or none: '" + A[Index] + "'");
}

// Shared by run and the step commands, which differ only in the mode. A process that already runs
// is refused, so a step always starts from a paused position.
void RunMode(TScenarioContext& C, THSARunMode Mode) {
  THostProcess& P = CurrentProcess(C);
  if (!P.Paused()) ScenarioFail("the debugged process is not paused");
  P.Run(Mode);
}

// The handlers read their required arguments without checking how many there are and depend on the
// minimum in each row being enforced first.
const TScenarioCommand Commands[] = {
    {"debug", 1, 2, "debug <program> [pascal|cpp|none]",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       // Read first, so that a misspelled personality fails before anything is launched.
       const std::string Personality = PersonalityArg(A, 1);
       // LaunchFile reports a launch that did not take place by returning null.
       if (!Debugger(C).LaunchFile(A[0], Personality)) ScenarioFail("the launch was cancelled");
     }},
    {"project", 0, 2, "project [<program> [pascal|cpp|none]]",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       const std::string Personality = PersonalityArg(A, 1);
       if (!A.empty()) TDebuggeeProgram::LoadFromFile(A[0]);  // a program that cannot be read fails here
       // Without arguments the empty name clears the active project, after which RunActiveProject
       // does nothing and returns false.
       C.Host.SetActiveProject(A.empty() ? std::string() : A[0], Personality);
     }},
    {"break", 2, 3, "break <file> <line> [<thread>]",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       const int32_t Line = ScenarioIntArg(A[1], "line");
       // Source lines count from 1, so 0 and negative numbers are refused before a breakpoint is
       // made.
       if (Line < 1) ScenarioFail("line must be 1 or more");
       THostBreakpoint* B = Debugger(C).AddBreakpoint(A[0], Line);
       // The thread is passed on as text and not looked up here, so the command needs no running
       // process.
       if (A.size() > 2) B->SetThreadCondition(A[2]);
     }},
    {"unbreak", 2, 2, "unbreak <file> <line>",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       THostBreakpoint* B = Debugger(C).FindBreakpoint(A[0], ScenarioIntArg(A[1], "line"));
       // Removing a breakpoint that is not there is an error, not a silent success, so a mistyped
       // line shows up in the scenario.
       if (!B) ScenarioFail("no breakpoint at " + A[0] + ":" + A[1]);
       Debugger(C).RemoveBreakpoint(B);
     }},
    {"enable-break", 3, 3, "enable-break <file> <line> on|off",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       THostBreakpoint* B = Debugger(C).FindBreakpoint(A[0], ScenarioIntArg(A[1], "line"));
       if (!B) ScenarioFail("no breakpoint at " + A[0] + ":" + A[1]);
       // Checked before the breakpoint is changed; otherwise any word but on would disable it.
       if (A[2] != "on" && A[2] != "off") ScenarioFail("usage: enable-break <file> <line> on|off");
       B->SetEnabled(A[2] == "on");
     }},
    {"run", 0, 0, "run", [](TScenarioContext& C, const TArgs&, const std::string&) { RunMode(C, THSARunMode::rmRun); }},
    {"step-into", 0, 0, "step-into",
     [](TScenarioContext& C, const TArgs&, const std::string&) { RunMode(C, THSARunMode::rmStepInto); }},
    {"step-over", 0, 0, "step-over",
     [](TScenarioContext& C, const TArgs&, const std::string&) { RunMode(C, THSARunMode::rmStepOver); }},
    {"run-until-return", 0, 0, "run-until-return",
     [](TScenarioContext& C, const TArgs&, const std::string&) { RunMode(C, THSARunMode::rmUntilReturn); }},
    {"pause", 0, 0, "pause",
     [](TScenarioContext& C, const TArgs&, const std::string&) {
       THostProcess& P = CurrentProcess(C);
       // A process that is paused already is refused here.
       if (!P.Running()) ScenarioFail("the debugged process is not running");
       P.Pause();
     }},
    {"terminate", 0, 0, "terminate", [](TScenarioContext& C, const TArgs&, const std::string&) { CurrentProcess(C).Terminate(); }},
    {"current-thread", 1, 1, "current-thread <thread>",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       THostProcess& P = CurrentProcess(C);
       // The thread is resolved first, so an unknown name is reported even when the process is
       // running.
       THostThread& T = ThreadArg(C, A[0]);
       if (!P.Paused()) ScenarioFail("the current thread can be changed only while the process is paused");
       P.SetCurrentThread(&T);
     }},
    {"suspend", 1, 1, "suspend <thread>",
     [](TScenarioContext& C, const TArgs& A, const std::string&) { ChangeSuspendCount(C, A[0], true); }},
    {"resume", 1, 1, "resume <thread>",
     [](TScenarioContext& C, const TArgs& A, const std::string&) { ChangeSuspendCount(C, A[0], false); }},
    {"advance", 1, 1, "advance <ms>",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       const int32_t Ms = ScenarioIntArg(A[0], "time");
       // Tested while still signed, since the cast below would turn -1 into an enormous time.
       if (Ms < 0) ScenarioFail("time must not be negative");
       THostProcess& P = CurrentProcess(C);
       if (!P.Running()) ScenarioFail("the debugged process is not running");
       P.Advance(static_cast<uint64_t>(Ms));
     }},
    {"wait-stop", 0, 1, "wait-stop [<ms>]",
     [](TScenarioContext& C, const TArgs& A, const std::string&) {
       const int32_t Ms = A.empty() ? static_cast<int32_t>(DefaultStopWaitMs) : ScenarioIntArg(A[0], "time");
       // 0 is allowed.
       if (Ms < 0) ScenarioFail("time must not be negative");
       THostDebugger& D = Debugger(C);
       // Fetches the process anew at each test, because it may end and disappear while the main
       // loop runs. A process that is gone counts as stopped, so waiting for a program to finish
       // succeeds.
       auto Stopped = [&D] { return !D.CurrentProcess() || !D.CurrentProcess()->Running(); };
       // The limit is real time spent in the main loop, not simulated time as in advance. False
       // means it passed without a stop.
       if (!vcl::Application->RunUntil(Stopped, static_cast<uint32_t>(Ms)))
         ScenarioFail("the debugged process still runs after " + std::to_string(Ms) + " ms");
     }},
};

}  // namespace

TScenarioCommandTable DebugScenarioCommands() {
  // The number of rows is computed from the array, so it follows the table by itself; the text
  // below does not.
  return {Commands, sizeof(Commands) / sizeof(Commands[0]), R"(
Debugging (programs in the format of host/Debuggee.h; threads named by name or OS id):
  debug <program> [pascal|cpp|none]
                            launch a simulated program from a project of that personality
                            (default pascal); it becomes the current process and runs
  project [<program> [pascal|cpp|none]]
                            make the program the active project, which the IDE's Run command
                            (an edit view's RunProject) launches; without one: none
  break <file> <line> [<thread>]
                            add a source breakpoint (only that thread stops there)
  unbreak <file> <line>     remove it
  enable-break <file> <line> on|off
  run | step-into | step-over | run-until-return
                            the paused current process runs, or steps its current thread
                            (run modes 0, 4, 5 and 10)
  pause | terminate         pause or end the current process
  current-thread <thread>   make a thread of the paused process current
  suspend <thread> | resume <thread>
                            suspend or resume a thread through the operating system, as an
                            outside tool does (a suspended thread does not advance)
  advance <ms>              move the running process on by that much simulated time at once
  wait-stop [<ms>]          run the main loop until the current process no longer runs (fails
                            after ms of real time, 10000 when not given)
  print <what>              also writes:
        process             the current process: name, state, platform, threads, current thread
        threads             each thread: id, name, state and its text, suspend count, where it is
                            ('*': the current thread)
        stack <thread>      a thread's call stack, top first
        cpu                 each thread's user and kernel time, read with GetThreadTimes
        breakpoints         the source breakpoints
)", Print};
}

}  // namespace host
