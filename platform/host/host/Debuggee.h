#pragma once
// The simulated debuggee: a program described in a small text file, run by the host's debugger.
//
// Program format. One declaration per line; blank lines and lines starting with '#' are skipped;
// words are separated by blanks, a word holding blanks is written in double quotes.
//
//   program <name>                     the process's name (default: the file's base name)
//   exe <file>                         the executable the process runs (relative to the program file's
//                                      folder; default: <folder>/<name>.exe)
//   platform <0..7>                    the host platform value (default 0, "Windows 32bit")
//   quantum <ms>                       simulated time one statement takes, 1 .. 1000 (default 10)
//   routine <name> [<file>] [loop]     starts a routine. With a file (relative to the program file's
//                                      folder) it has source; without one its call-stack entries read
//                                      ":<address> <name> + $<offset>". With loop it starts again
//                                      after its last statement instead of returning.
//   <line> [call <routine>]            a statement of the routine above, at that source line (1 or more;
//                                      "-" in a routine without source); with call it calls the routine
//   <line> wait|raise|fault            a statement that blocks (the thread reads as blocked while it
//                                      stands there), raises a language exception or faults (the first
//                                      time a thread is about to run it, the process stops: state 7 for
//                                      an exception, 5 for a fault; run again, the thread goes past it)
//   thread <name|-> <routine> [start <ms>] [cpu <user%> [<kernel%>]]
//                                      a thread ("-": unnamed) that runs the routine, starting that many
//                                      ms of run time after the launch (default 0), burning that share
//                                      of one processor while it runs (default 0 and 0)
//
// The first thread is the main thread: the process exits when it ends (the other threads end with it).
// Routines may be named before they are declared; every program has at least one thread and every
// routine at least one statement. A call that would make a thread's stack deeper than MaxCallDepth
// is executed as a plain statement.
//
// Running. Time advances in quanta; in each quantum every thread that has started, has not ended and
// is not suspended (win::GetSimulatedThreadSuspendCount) executes one statement, in the order the
// threads were declared, and is charged its processor share of the quantum. A thread stops the run
// when it arrives at a statement where the breakpoint test says so (a thread that resumes runs the
// statement it stands on first); a step of one thread stops the run when that thread arrives at the
// next statement with source: into (the next one at all), over (at the same call depth or shallower),
// until return (shallower than where the step began). A step of a thread that ends becomes a plain run.
// Threads that wait for their start time, ended threads and suspended threads do not move.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "win/Types.h"

namespace host {

OV_EXCEPTION_CLASS(EDebuggeeFormatError, rtl::Exception);

inline constexpr int32_t MaxCallDepth = 256;

// What a statement does besides moving on (see the format above).
enum class TDebuggeeAction { None, Wait, Raise, Fault };

struct TDebuggeeStatement {
  int32_t Line = 0;    // 0 in a routine without source
  TDebuggeeAction Action = TDebuggeeAction::None;
  int32_t Call = -1;   // the routine called, -1 for none
  std::string CallName;
};

struct TDebuggeeRoutine {
  std::string Name;
  std::string FileName;  // absolute; "" for a routine without source
  bool Loop = false;
  uint32_t Address = 0;  // where its code would lie; entries without source show it
  std::vector<TDebuggeeStatement> Statements;
  bool HasSource() const { return !FileName.empty(); }
};

struct TDebuggeeThreadSpec {
  std::string Name;  // "" for an unnamed thread
  int32_t Entry = -1;
  uint32_t StartMs = 0;
  uint32_t UserPercent = 0;
  uint32_t KernelPercent = 0;
};

struct TDebuggeeProgram {
  std::string Name;
  std::string ExeName;  // absolute; "" until LoadFromFile or the caller sets it
  int32_t Platform = 0;
  uint32_t QuantumMs = 10;
  std::vector<TDebuggeeRoutine> Routines;
  std::vector<TDebuggeeThreadSpec> Threads;

  // Reads a program; relative file names are taken from Folder. EDebuggeeFormatError names the source
  // and line ("demo.prog:4: unknown routine 'Foo'").
  static TDebuggeeProgram Parse(const std::string& Text, const std::string& Folder, const std::string& SourceName);
  static TDebuggeeProgram LoadFromFile(const std::string& FileName);
  int32_t FindRoutine(const std::string& Name) const;  // -1 for none
};

struct TDebuggeeFrame {
  int32_t Routine = 0;
  int32_t Pc = 0;  // the statement about to run
};

enum class TDebuggeeStepKind { None, Into, Over, UntilReturn };

class TDebuggee {
public:
  struct TThread {
    int32_t Spec = 0;           // index into the program's threads
    win::DWORD Id = 0;          // the OS thread id (0 until started)
    std::vector<TDebuggeeFrame> Frames;  // bottom first
    bool Started = false;
    bool Ended = false;
    bool Arrived = false;  // arrived at its statement and not yet tested for a breakpoint
    bool Raised = false;   // stopped the run at its raising or faulting statement, not yet past it
  };
  enum class TStopReason { None, Breakpoint, StepDone, Exited, Exception, Fault };
  struct TStop {
    TStopReason Reason = TStopReason::None;
    int32_t Thread = -1;  // the thread that stopped the run
  };
  // Whether thread Thread stops on arriving at (FileName, Line).
  using TBreakpointTest = std::function<bool(const std::string& FileName, int32_t Line, const TThread& Thread)>;
  using TThreadEvent = std::function<void(int32_t Thread)>;

  // Creates the OS process and starts the threads whose start time is 0.
  explicit TDebuggee(TDebuggeeProgram AProgram);
  ~TDebuggee();
  TDebuggee(const TDebuggee&) = delete;
  TDebuggee& operator=(const TDebuggee&) = delete;

  const TDebuggeeProgram& Program() const { return FProgram; }
  win::DWORD ProcessId() const { return FProcessId; }
  int32_t ThreadCount() const { return static_cast<int32_t>(FThreads.size()); }
  const TThread& Thread(int32_t Index) const { return FThreads.at(static_cast<size_t>(Index)); }
  const TDebuggeeThreadSpec& Spec(int32_t Index) const { return FProgram.Threads.at(static_cast<size_t>(Thread(Index).Spec)); }
  uint64_t RunTimeMs() const { return FRunTimeMs; }
  bool Exited() const { return FExited; }

  // Called when a thread starts (its OS thread exists) and when it ends (its OS thread has ended).
  TThreadEvent OnThreadStarted;
  TThreadEvent OnThreadEnded;
  TBreakpointTest BreakpointTest;

  // The next run steps thread Thread (None: a plain run).
  void SetStep(TDebuggeeStepKind Kind, int32_t Thread);
  // Runs for Ms of simulated time (time left over from earlier calls counts); stops early at a stop.
  TStop Advance(uint64_t Ms);
  // Runs one quantum.
  TStop RunQuantum();
  // Moves the thread's top frame to the statement at Line of FileName in the same routine; false
  // when that routine has no such statement.
  bool SetNextStatement(int32_t Thread, const std::string& FileName, int32_t Line);
  // Ends every thread and the OS process.
  void Terminate();

  // Where a frame stands.
  const TDebuggeeRoutine& RoutineOf(const TDebuggeeFrame& F) const { return FProgram.Routines.at(static_cast<size_t>(F.Routine)); }
  int32_t LineOf(const TDebuggeeFrame& F) const;
  // The innermost frame with source of a thread, nullptr when none.
  const TDebuggeeFrame* TopSourceFrame(int32_t Thread) const;
  // What the statement a thread stands on does (None for a thread without frames).
  TDebuggeeAction ActionAt(int32_t Thread) const;

private:
  void StartThread(int32_t Index);
  void EndThread(int32_t Index);
  void Execute(TThread& T);
  bool StepDone(const TThread& T) const;

  TDebuggeeProgram FProgram;
  win::DWORD FProcessId = 0;
  std::vector<TThread> FThreads;
  uint64_t FRunTimeMs = 0;
  uint64_t FPendingMs = 0;
  bool FExited = false;
  TDebuggeeStepKind FStepKind = TDebuggeeStepKind::None;
  int32_t FStepThread = -1;
  size_t FStepDepth = 0;
};

}  // namespace host
