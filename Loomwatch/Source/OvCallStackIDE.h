#pragma once
// Call stacks read from the host's debugger for one thread: lazily, only while the process is paused,
// only when the feature level allows it for the thread, never while a modal form of the IDE is up.
// Entries carry the host's description, whether it stands in debuggable source (worked out from the
// text) and a file and line asked from the host on first use.
//
// A thread's call stack knows its thread without counting it: the thread owns its call stack.
#include <string>
#include <string_view>

#include "Loomwatch/Source/OvCallStackBase.h"
#include "Loomwatch/Source/OvProcessThreadIntf.h"

namespace loomwatch {

// Whether a host call-stack entry, by its description text, stands in debuggable source for a process
// of that personality on that host platform (entries without source begin with ":" and an address).
bool IsDebuggableSourceLine(std::string_view Text, TPersonality Personality, int32_t Platform);

// Puts the editor of Filename (opened when needed) on the line's first character and focuses it.
void ShowLocationInEditor(const std::string& Filename, int32_t Line);

rtl::IPtr<ICallStack> CreateCallStackIDE(IOvThread* Thread);

class TCallStackForThread : public TCallStackBase {
  OV_CLASS(TCallStackForThread, TCallStackBase)
public:
  explicit TCallStackForThread(IOvThread* AThread) : FThread(AThread) {}
  rtl::IPtr<IOvThread> GetThread() override { return FThread.Lock(); }
  // By the feature level: none, the threads granted access, or all.
  bool MayLoadItems() override;

private:
  rtl::TWeak<IOvThread> FThread;
};

class TCallStackIDE : public TCallStackForThread {
  OV_CLASS(TCallStackIDE, TCallStackForThread)
public:
  using TCallStackForThread::TCallStackForThread;
  hostapi::THSACallStackState LoadItems() override;
};

// An entry read from the host.
class TCallStackIDEEntry : public TCallStackIDEEntryBase {
  OV_CLASS(TCallStackIDEEntry, TCallStackIDEEntryBase)
public:
  using TCallStackIDEEntryBase::TCallStackIDEEntryBase;
  std::string GetFilename() override;
  int32_t GetLine() override;
  void GoToLocation() override;
  void GoToNonSourceLocation() override;
  // The place as the host gave it when the stack was read; an entry kept past a later reading keeps
  // it. Entries made without one ask the host on first use.
  void SetLocation(std::string AFilename, int32_t ALine);

private:
  void ResolveLocation();
  std::string FFilename;
  int32_t FLine = -1;
  bool FResolved = false;
};

// Stands for the top source entry after the execution point was moved to another line.
class TCallStackReplacementEntry : public TCallStackIDEEntryBase {
  OV_CLASS(TCallStackReplacementEntry, TCallStackIDEEntryBase)
public:
  // Assertion failure unless Original has debuggable source.
  TCallStackReplacementEntry(TCallStackBase* Owner, ICallStackEntry* Original, std::string AFilename, int32_t ALine);
  std::string GetFilename() override { return FFilename; }
  int32_t GetLine() override { return FLine; }
  void GoToLocation() override;
  void GoToNonSourceLocation() override;

private:
  rtl::IPtr<ICallStackEntry> FOriginal;
  std::string FFilename;
  int32_t FLine;
};

}  // namespace loomwatch
