/*
 * Reads the text form of a simulated program and executes it statement by statement in place of a
 * real process. Parse collects routines, statements and threads, and resolves routine names only
 * once the whole text is read. TDebuggee owns the program and a simulated system process, and
 * keeps for each thread a stack of frames, the innermost last. Advance cuts time into quanta; in
 * each, RunQuantum lets every live, unsuspended thread run one statement in index order, unless a
 * breakpoint, exception or fault cuts the quantum short. SetStep arranges a step before time is
 * advanced. When thread 0 ends, the process ends.
 */
#include "host/Debuggee.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "rtl/SysUtils.h"
#include "win/Threads.h"

namespace host {

namespace {

// 100-ns units per millisecond, for the processor times charged to threads.
constexpr uint64_t TicksPerMs = 10000;

// Splits at blanks and tabs, and keeps a quoted part as one word without its quotes: routine "My
// Proc" loop gives three words. A quote counts only at the start of a word.
std::vector<std::string> Words(const std::string& Line, const std::string& Where) {
  std::vector<std::string> R;
  size_t K = 0;
  while (K < Line.size()) {
    while (K < Line.size() && (Line[K] == ' ' || Line[K] == '\t')) ++K;
    // Reached after trailing blanks, which would otherwise add an empty word.
    if (K >= Line.size()) break;
    std::string W;
    if (Line[K] == '"') {
      const size_t End = Line.find('"', K + 1);
      if (End == std::string::npos) throw EDebuggeeFormatError(Where + "unterminated quote");
      W = Line.substr(K + 1, End - K - 1);
      K = End + 1;
    } else {
      while (K < Line.size() && Line[K] != ' ' && Line[K] != '\t') W += Line[K++];
    }
    R.push_back(std::move(W));
  }
  return R;
}

// Reads the number as 64 bits and tests the range before narrowing, so a negative or oversized
// number is refused rather than wrapped. Text that is no number gets the same message.
uint32_t Number(const std::string& S, uint32_t Min, uint32_t Max, const char* What, const std::string& Where) {
  int64_t V = 0;
  if (!rtl::TryStrToInt64(S, V) || V < Min || V > Max)
    throw EDebuggeeFormatError(Where + What + " must be a number from " + std::to_string(Min) + " to " +
                               std::to_string(Max) + ": '" + S + "'");
  return static_cast<uint32_t>(V);
}

}  // namespace

// Compares names exactly, including case, and returns -1 when there is no such routine.
int32_t TDebuggeeProgram::FindRoutine(const std::string& Name) const {
  for (size_t K = 0; K < Routines.size(); ++K)
    if (Routines[K].Name == Name) return static_cast<int32_t>(K);
  return -1;
}

// Folder is the base for relative file names; SourceName appears only in messages. Errors are
// thrown as EDebuggeeFormatError with the line they concern, so a program is returned only when it
// is complete.
TDebuggeeProgram TDebuggeeProgram::Parse(const std::string& Text, const std::string& Folder,
                                         const std::string& SourceName) {
  TDebuggeeProgram P;
  std::istringstream In(Text);
  std::string Line;
  int LineNumber = 0;
  std::vector<int> CallLines;  // where each statement with a call was declared, for the error
  // Pairs of routine and statement index. Pointers would not do, as the vectors move their
  // elements while they grow.
  std::vector<std::pair<int32_t, int32_t>> CallSites;
  // EntryLines and EntryNames run parallel to P.Threads, as RoutineWhere does to P.Routines.
  std::vector<int> EntryLines;
  std::vector<std::string> EntryNames;
  auto RoutineWhere = std::vector<int>();
  std::unordered_map<std::string, int32_t> RoutineIndex;  // a program may declare many thousands
  auto RoutineNamed = [&](const std::string& Name) {
    const auto It = RoutineIndex.find(Name);
    return It == RoutineIndex.end() ? -1 : It->second;
  };
  while (std::getline(In, Line)) {
    ++LineNumber;
    // The file is read in binary, so lines ending in CR LF still carry the CR here.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    const std::string Where = SourceName + ":" + std::to_string(LineNumber) + ": ";
    const std::vector<std::string> W = Words(Line, Where);
    // A # opens a comment only at the start of the first word; later in a line it is ordinary
    // text.
    if (W.empty() || W[0][0] == '#') continue;
    const std::string& Key = W[0];
    // The limits include the keyword itself, so a declaration with one argument has 2 words.
    auto Expect = [&](size_t Min, size_t Max, const char* Usage) {
      if (W.size() < Min || W.size() > Max) throw EDebuggeeFormatError(Where + "usage: " + Usage);
    };
    if (Key == "program") {
      Expect(2, 2, "program <name>");
      P.Name = W[1];
    } else if (Key == "exe") {
      Expect(2, 2, "exe <file>");
      // A name starting with / is taken as it is, any other is relative to the program's folder:
      // bin/a.exe in /p becomes /p/bin/a.exe.
      P.ExeName = rtl::ExpandFileName(W[1].front() == '/' ? W[1] : rtl::IncludeTrailingPathDelimiter(Folder) + W[1]);
    } else if (Key == "platform") {
      Expect(2, 2, "platform <0..7>");
      P.Platform = static_cast<int32_t>(Number(W[1], 0, 7, "the platform", Where));
    } else if (Key == "quantum") {
      Expect(2, 2, "quantum <ms>");
      P.QuantumMs = Number(W[1], 1, 1000, "the quantum", Where);
    } else if (Key == "routine") {
      Expect(2, 4, "routine <name> [<file>] [loop]");
      TDebuggeeRoutine R;
      R.Name = W[1];
      // The index stored is the size before the routine is added, which is the place it takes
      // below. A false second means that the name is already there.
      if (!RoutineIndex.emplace(R.Name, static_cast<int32_t>(P.Routines.size())).second)
        throw EDebuggeeFormatError(Where + "routine '" + R.Name + "' is declared twice");
      size_t K = 2;
      // A third word other than loop is the source file. So routine Idle loop declares a looping
      // routine without source.
      if (K < W.size() && W[K] != "loop") {
        const std::string& F = W[K++];
        R.FileName = rtl::ExpandFileName(F.front() == '/' ? F : rtl::IncludeTrailingPathDelimiter(Folder) + F);
      }
      if (K < W.size()) {
        if (W[K] != "loop") throw EDebuggeeFormatError(Where + "usage: routine <name> [<file>] [loop]");
        R.Loop = true;
      }
      // Each routine gets its own block of 0x100: the first starts at 0x00401000, the third at
      // 0x00401200.
      R.Address = 0x00401000u + static_cast<uint32_t>(P.Routines.size()) * 0x100u;
      P.Routines.push_back(std::move(R));
      RoutineWhere.push_back(LineNumber);
    } else if (Key == "thread") {
      Expect(3, 8, "thread <name|-> <routine> [start <ms>] [cpu <user%> [<kernel%>]]");
      TDebuggeeThreadSpec T;
      T.Name = W[1] == "-" ? std::string() : W[1];
      // Kept as a name, because the routine may be declared further down.
      EntryNames.push_back(W[2]);
      EntryLines.push_back(LineNumber);
      for (size_t K = 3; K < W.size();) {
        if (W[K] == "start" && K + 1 < W.size()) {
          T.StartMs = Number(W[K + 1], 0, 100000000, "the start time", Where);
          K += 2;
        } else if (W[K] == "cpu" && K + 1 < W.size()) {
          T.UserPercent = Number(W[K + 1], 0, 100, "the user share", Where);
          K += 2;
          // The kernel share is optional, so the next word is taken for it unless it is start: cpu
          // 30 10 start 50 gives user 30, kernel 10 and start 50.
          if (K < W.size() && W[K] != "start") T.KernelPercent = Number(W[K++], 0, 100, "the kernel share", Where);
          // The shares are parts of the same quantum: 70 and 30 pass, 71 and 30 do not.
          if (T.UserPercent + T.KernelPercent > 100)
            throw EDebuggeeFormatError(Where + "a thread cannot burn more than one processor");
        } else {
          throw EDebuggeeFormatError(Where + "usage: thread <name|-> <routine> [start <ms>] [cpu <user%> [<kernel%>]]");
        }
      }
      P.Threads.push_back(std::move(T));
    } else if (Key == "-" || (Key[0] >= '0' && Key[0] <= '9')) {
      // A statement belongs to the routine declared last, even when thread lines stand in between.
      if (P.Routines.empty()) throw EDebuggeeFormatError(Where + "a statement outside a routine");
      TDebuggeeRoutine& R = P.Routines.back();
      TDebuggeeStatement S;
      if (W.size() == 2 && W[1] == "wait") S.Action = TDebuggeeAction::Wait;
      else if (W.size() == 2 && W[1] == "raise") S.Action = TDebuggeeAction::Raise;
      else if (W.size() == 2 && W[1] == "fault") S.Action = TDebuggeeAction::Fault;
      else if (W.size() != 1 && !(W.size() == 3 && W[1] == "call"))
        throw EDebuggeeFormatError(Where + "usage: <line> [call <routine> | wait | raise | fault]");
      // A routine has lines throughout or not at all, so a frame's source position depends only on
      // its routine.
      if (R.HasSource()) {
        if (Key == "-") throw EDebuggeeFormatError(Where + "a statement of a routine with source needs a line");
        S.Line = static_cast<int32_t>(Number(Key, 1, 100000000, "the line", Where));
      } else if (Key != "-") {
        throw EDebuggeeFormatError(Where + "a routine without source has no lines (write '-')");
      }
      if (W.size() == 3) {
        S.CallName = W[2];
        // The statement's index is taken before it is added, so it is the current size.
        CallSites.emplace_back(static_cast<int32_t>(P.Routines.size() - 1), static_cast<int32_t>(R.Statements.size()));
        CallLines.push_back(LineNumber);
      }
      R.Statements.push_back(std::move(S));
    } else {
      throw EDebuggeeFormatError(Where + "unknown declaration '" + Key + "'");
    }
  }

  auto At = [&](int L) { return SourceName + ":" + std::to_string(L) + ": "; };
  // A frame always points at a statement, and a new one at statement 0, so a routine without
  // statements could not be entered.
  for (size_t K = 0; K < P.Routines.size(); ++K)
    if (P.Routines[K].Statements.empty())
      throw EDebuggeeFormatError(At(RoutineWhere[K]) + "routine '" + P.Routines[K].Name + "' has no statements");
  for (size_t K = 0; K < CallSites.size(); ++K) {
    // All routines are known now, so a call may name a routine declared later or the calling
    // routine itself.
    TDebuggeeStatement& S = P.Routines[static_cast<size_t>(CallSites[K].first)].Statements[static_cast<size_t>(CallSites[K].second)];
    S.Call = RoutineNamed(S.CallName);
    if (S.Call < 0) throw EDebuggeeFormatError(At(CallLines[K]) + "unknown routine '" + S.CallName + "'");
  }
  for (size_t K = 0; K < P.Threads.size(); ++K) {
    P.Threads[K].Entry = RoutineNamed(EntryNames[K]);
    if (P.Threads[K].Entry < 0) throw EDebuggeeFormatError(At(EntryLines[K]) + "unknown routine '" + EntryNames[K] + "'");
  }
  if (P.Threads.empty()) throw EDebuggeeFormatError(SourceName + ": the program has no thread");
  // Thread 0 is the main thread, whose end ends the process, so it must be there from the
  // beginning.
  if (P.Threads[0].StartMs != 0) throw EDebuggeeFormatError(At(EntryLines[0]) + "the main thread starts at once (start 0)");
  return P;
}

TDebuggeeProgram TDebuggeeProgram::LoadFromFile(const std::string& FileName) {
  const std::string Name = rtl::ExpandFileName(FileName);
  std::ifstream In(Name, std::ios::binary);
  if (!In) throw EDebuggeeFormatError("Cannot read the program " + Name);
  std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  TDebuggeeProgram P = Parse(Text, rtl::ExtractFileDir(Name), rtl::ExtractFileName(Name));
  // Defaults for what the text left out. The name has to be settled first, as the exe name is
  // built from it: /p/demo.txt gives demo and then /p/demo.exe.
  if (P.Name.empty()) P.Name = rtl::ChangeFileExt(rtl::ExtractFileName(Name), "");
  if (P.ExeName.empty()) P.ExeName = rtl::IncludeTrailingPathDelimiter(rtl::ExtractFileDir(Name)) + P.Name + ".exe";
  return P;
}

// --- running -------------------------------------------------------------------------------------

TDebuggee::TDebuggee(TDebuggeeProgram AProgram) : FProgram(std::move(AProgram)) {
  // The process comes first, since StartThread creates its threads inside it.
  FProcessId = win::CreateSimulatedProcess();
  FThreads.resize(FProgram.Threads.size());
  // Every thread gets its specification before any starts, because StartThread finds the entry
  // routine through it.
  for (size_t K = 0; K < FThreads.size(); ++K) FThreads[K].Spec = static_cast<int32_t>(K);
  // The owner has had no chance to set OnThreadStarted yet, so it has to look up these threads
  // itself.
  for (size_t K = 0; K < FThreads.size(); ++K)
    if (FProgram.Threads[K].StartMs == 0) StartThread(static_cast<int32_t>(K));
}

TDebuggee::~TDebuggee() {
  // Terminate ends the threads that are left, and the callbacks must not reach an owner that may
  // itself be going away.
  OnThreadStarted = nullptr;
  OnThreadEnded = nullptr;
  Terminate();
}

// Arrived is set so that a breakpoint on the very first statement is tested before it runs. The
// callback comes last and finds the thread complete, with its id and first frame.
void TDebuggee::StartThread(int32_t Index) {
  TThread& T = FThreads[static_cast<size_t>(Index)];
  T.Id = win::CreateSimulatedThread(FProcessId);
  T.Started = true;
  T.Arrived = true;
  T.Frames.push_back({FProgram.Threads[static_cast<size_t>(T.Spec)].Entry, 0});
  if (OnThreadStarted) OnThreadStarted(Index);
}

void TDebuggee::EndThread(int32_t Index) {
  TThread& T = FThreads[static_cast<size_t>(Index)];
  // Makes the call harmless for a thread that never started or has ended, so Terminate can pass
  // every index.
  if (!T.Started || T.Ended) return;
  T.Ended = true;
  T.Frames.clear();
  win::EndSimulatedThread(T.Id);
  // A step of a thread that is gone could never finish, so it is dropped.
  if (Index == FStepThread) FStepKind = TDebuggeeStepKind::None;
  if (OnThreadEnded) OnThreadEnded(Index);
}

void TDebuggee::Terminate() {
  if (FExited) return;
  // Set before the threads end, so a callback that calls Terminate again returns at once.
  FExited = true;
  // Other threads first, the main thread last, as a process winds down.
  for (int32_t K = ThreadCount() - 1; K >= 0; --K) EndThread(K);
  win::EndSimulatedProcess(FProcessId);
}

// Remembers how deep the thread's stack is now; StepDone measures against it. An index out of
// range or a thread that is not alive cancels any step instead.
void TDebuggee::SetStep(TDebuggeeStepKind Kind, int32_t Thread) {
  const bool Valid = Thread >= 0 && Thread < ThreadCount() && FThreads[static_cast<size_t>(Thread)].Started &&
                     !FThreads[static_cast<size_t>(Thread)].Ended;
  FStepKind = Valid ? Kind : TDebuggeeStepKind::None;
  FStepThread = Valid ? Thread : -1;
  FStepDepth = Valid ? FThreads[static_cast<size_t>(Thread)].Frames.size() : 0;
}

int32_t TDebuggee::LineOf(const TDebuggeeFrame& F) const {
  return RoutineOf(F).Statements.at(static_cast<size_t>(F.Pc)).Line;
}

// Searches from the innermost frame outwards and returns null when no frame has source. The
// pointer leads into the thread's frames, so it holds only until they change.
const TDebuggeeFrame* TDebuggee::TopSourceFrame(int32_t Thread) const {
  const TThread& T = this->Thread(Thread);
  for (auto It = T.Frames.rbegin(); It != T.Frames.rend(); ++It)
    if (RoutineOf(*It).HasSource()) return &*It;
  return nullptr;
}

TDebuggeeAction TDebuggee::ActionAt(int32_t Thread) const {
  const TThread& T = this->Thread(Thread);
  // A thread that has not started or has ended is at no statement.
  if (T.Frames.empty()) return TDebuggeeAction::None;
  const TDebuggeeFrame& Top = T.Frames.back();
  return RoutineOf(Top).Statements.at(static_cast<size_t>(Top.Pc)).Action;
}

// Runs the statement at the top frame, which must exist. A call only enters the routine; its
// statements take later quanta.
void TDebuggee::Execute(TThread& T) {
  TDebuggeeFrame& Top = T.Frames.back();
  const TDebuggeeStatement& S = RoutineOf(Top).Statements[static_cast<size_t>(Top.Pc)];
  // The caller stays on its call while the callee runs. At MaxCallDepth a call is passed over like
  // a plain statement, which keeps endless recursion from growing the stack.
  if (S.Call >= 0 && T.Frames.size() < static_cast<size_t>(MaxCallDepth)) {
    T.Frames.push_back({S.Call, 0});
    T.Arrived = true;
    return;
  }
  // Past the statement; returning from routines whose last statement this was.
  ++T.Frames.back().Pc;
  // Returning can cascade: when A calls B as its last statement and B ends, B is removed, A moves
  // past the call, is found finished too and is removed in turn.
  while (!T.Frames.empty()) {
    TDebuggeeFrame& F = T.Frames.back();
    const TDebuggeeRoutine& R = RoutineOf(F);
    if (F.Pc < static_cast<int32_t>(R.Statements.size())) break;
    // A looping routine starts again at its first statement and never returns to its caller.
    if (R.Loop) {
      F.Pc = 0;
      break;
    }
    T.Frames.pop_back();
    if (!T.Frames.empty()) ++T.Frames.back().Pc;
  }
  // The new statement has not been tested for a breakpoint yet. An empty stack means that the
  // thread is finished.
  T.Arrived = !T.Frames.empty();
}

bool TDebuggee::StepDone(const TThread& T) const {
  // A step ends only where there is source to show, so stepping into a routine without source goes
  // on until source is reached.
  if (T.Frames.empty() || !RoutineOf(T.Frames.back()).HasSource()) return false;
  switch (FStepKind) {
    case TDebuggeeStepKind::Into: return true;
    // With a step begun at depth 3, stepping over ends at 3 or less, so a call that goes to 4 runs
    // through. Running until return needs 2 or less.
    case TDebuggeeStepKind::Over: return T.Frames.size() <= FStepDepth;
    case TDebuggeeStepKind::UntilReturn: return T.Frames.size() < FStepDepth;
    case TDebuggeeStepKind::None: return false;
  }
  return false;
}

// A breakpoint met on arrival, an exception or a fault returns at once, and the threads after it
// get no turn in this quantum. The end of a step is only recorded, and returned after the loop.
TDebuggee::TStop TDebuggee::RunQuantum() {
  TStop Stop;
  if (FExited) {
    Stop.Reason = TStopReason::Exited;
    return Stop;
  }
  const uint64_t Quantum = FProgram.QuantumMs;
  // Time moves before the starts are tested, so a thread due at the end of this quantum starts and
  // also runs in it.
  FRunTimeMs += Quantum;
  for (int32_t K = 0; K < ThreadCount(); ++K) {
    TThread& T = FThreads[static_cast<size_t>(K)];
    if (!T.Started && !T.Ended && FProgram.Threads[static_cast<size_t>(T.Spec)].StartMs <= FRunTimeMs) StartThread(K);
  }
  for (int32_t K = 0; K < ThreadCount(); ++K) {
    TThread& T = FThreads[static_cast<size_t>(K)];
    // A suspended thread neither moves nor is charged processor time, whoever suspended it.
    if (!T.Started || T.Ended || win::GetSimulatedThreadSuspendCount(T.Id) > 0) continue;
    const TDebuggeeThreadSpec& Spec = FProgram.Threads[static_cast<size_t>(T.Spec)];
    // A thread that has just arrived is tested before it runs its statement.
    if (T.Arrived) {
      const TDebuggeeFrame& Top = T.Frames.back();
      if (RoutineOf(Top).HasSource() && BreakpointTest && BreakpointTest(RoutineOf(Top).FileName, LineOf(Top), T)) {
        // After a step ended in this quantum the thread stays where it arrived, to be tested again.
        if (Stop.Reason != TStopReason::None) continue;
        // Cleared before stopping, so the next run executes this statement instead of stopping
        // here again.
        T.Arrived = false;
        Stop = {TStopReason::Breakpoint, K};
        return Stop;
      }
      T.Arrived = false;
    }
    // A raising or faulting statement stops the run the first time; run again, the thread goes on.
    if (const TDebuggeeAction Action = ActionAt(K); Action == TDebuggeeAction::Raise || Action == TDebuggeeAction::Fault) {
      if (!T.Raised) {
        // A stop is already recorded, so the exception waits; Raised stays false and it is
        // reported in a later quantum.
        if (Stop.Reason != TStopReason::None) continue;
        T.Raised = true;
        Stop = {Action == TDebuggeeAction::Raise ? TStopReason::Exception : TStopReason::Fault, K};
        return Stop;
      }
      // Reset as the thread passes, so the statement stops the run again when it is next reached,
      // for example in a loop.
      T.Raised = false;
    }
    // Kernel time goes first, then user time. A 10 ms quantum with a user share of 30 charges 10 *
    // 10000 * 30 / 100 = 30000 units, which is 3 ms.
    win::ChargeSimulatedThreadTimes(T.Id, Quantum * TicksPerMs * Spec.KernelPercent / 100,
                                    Quantum * TicksPerMs * Spec.UserPercent / 100);
    Execute(T);
    if (T.Frames.empty()) {
      EndThread(K);
      // The end of the main thread takes the other threads with it, and Exited replaces a step end
      // recorded earlier in this quantum.
      if (K == 0) {
        Terminate();
        Stop.Reason = TStopReason::Exited;
        return Stop;
      }
      continue;
    }
    // A step that ends here ends the run only once the quantum is over: the threads after the
    // stepping one run their statement of this quantum as well.
    if (K == FStepThread && FStepKind != TDebuggeeStepKind::None) {
      // Fetched anew, since Execute may have added or removed frames.
      const TDebuggeeFrame& Top = T.Frames.back();
      // A breakpoint where the step ends is reported as the breakpoint.
      if (BreakpointTest && RoutineOf(Top).HasSource() && BreakpointTest(RoutineOf(Top).FileName, LineOf(Top), T)) {
        // This arrival has just been tested, so the thread must not stop for it a second time.
        T.Arrived = false;
        Stop = {TStopReason::Breakpoint, K};
      } else if (StepDone(T)) {
        T.Arrived = false;
        // The step is used up; the thread runs freely until SetStep is called again.
        FStepKind = TDebuggeeStepKind::None;
        Stop = {TStopReason::StepDone, K};
      }
    }
  }
  return Stop;
}

// Time short of a quantum is kept for the next call: with a quantum of 10, advancing 25 runs two
// quanta and keeps 5, and 5 more run a third.
TDebuggee::TStop TDebuggee::Advance(uint64_t Ms) {
  FPendingMs += Ms;
  TStop Stop;
  while (FPendingMs >= FProgram.QuantumMs) {
    FPendingMs -= FProgram.QuantumMs;
    Stop = RunQuantum();
    if (Stop.Reason != TStopReason::None) {
      // The rest of the requested time is dropped at a stop, so that it is not run off when the
      // process goes on.
      FPendingMs = 0;
      return Stop;
    }
  }
  return Stop;
}

// Moves the thread within the routine it shows, without running anything. It returns false and
// changes nothing for a bad index, a thread without frames, another file or a line with no
// statement.
bool TDebuggee::SetNextStatement(int32_t Thread, const std::string& FileName, int32_t Line) {
  if (Thread < 0 || Thread >= ThreadCount()) return false;
  TThread& T = FThreads[static_cast<size_t>(Thread)];
  if (T.Frames.empty()) return false;
  // The innermost frame with source is the one the editor shows.
  for (auto It = T.Frames.rbegin(); It != T.Frames.rend(); ++It) {
    const TDebuggeeRoutine& R = RoutineOf(*It);
    if (!R.HasSource()) continue;
    // Parse stored the full path, so the argument is expanded the same way before the exact
    // comparison.
    if (R.FileName != rtl::ExpandFileName(FileName)) return false;
    // When several statements share the line, the first is taken.
    for (size_t K = 0; K < R.Statements.size(); ++K)
      if (R.Statements[K].Line == Line) {
        // Set before the erase below, which invalidates the iterator.
        It->Pc = static_cast<int32_t>(K);
        // Frames above it (without source) are left, as the execution point moved out of them.
        T.Frames.erase(It.base(), T.Frames.end());
        // A breakpoint on the chosen line does not stop the thread before it runs that statement.
        T.Arrived = false;
        return true;
      }
    return false;
  }
  return false;
}

}  // namespace host
