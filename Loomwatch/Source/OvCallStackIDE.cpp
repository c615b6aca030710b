/*
 * Reads one stopped thread's call stack from the host debugger into entries and takes the user
 * from an entry to its place. LoadItems checks the thread's state and the feature level, opens the
 * host's access bracket, then copies text, file and line of every call, so later questions are
 * answered from the entries. The host counts calls from 1 and the entries count from 0, so
 * positions shift by one wherever the two meet. A jump leads to the editor for source entries and
 * to the host's call-stack view for the others.
 */
#include "Loomwatch/Source/OvCallStackIDE.h"

#include <exception>

#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace loomwatch {

using hostapi::IHSAThread;
using hostapi::THSACallStackState;

OV_DEFINE_CLASS(TCallStackForThread, "OvCallStackIDE") {}
OV_DEFINE_CLASS(TCallStackIDE, "OvCallStackIDE") {}
OV_DEFINE_CLASS(TCallStackIDEEntry, "OvCallStackIDE") {}
OV_DEFINE_CLASS(TCallStackReplacementEntry, "OvCallStackIDE") {}

namespace {

// Ends the host thread's call-stack access when it leaves scope.
class THostAccess {
public:
  // Start and end are paired by scope, so an early return or an exception in the reader still ends
  // the access. The thread is not counted here: the caller must hold a reference while this object
  // lives.
  explicit THostAccess(IHSAThread* AThread) : FThread(AThread), FState(AThread->StartCallStackAccess()) {}
  ~THostAccess() {
    // An exception leaving a destructor would end the program, so a host failure at this point is
    // dropped.
    try {
      FThread->EndCallStackAccess();
    } catch (const std::exception&) {
    }
  }
  THostAccess(const THostAccess&) = delete;
  THostAccess& operator=(const THostAccess&) = delete;
  THSACallStackState State() const { return FState; }

private:
  IHSAThread* FThread;
  THSACallStackState FState;
};

// The 1-based position of the first character of Text that is not blank; 1 for a blank line.
int32_t FirstNonBlankColumn(const std::string& Text) {
  // Every character up to the space counts as blank, and a tab moves the column by one: two spaces
  // before the text give 3.
  int32_t Column = 1;
  for (size_t K = 0; K < Text.size(); ++K) {
    const unsigned char C = static_cast<unsigned char>(Text[K]);
    if (C > ' ') return Column;
    if ((C & 0xC0) != 0x80) ++Column;
  }
  return 1;
}

bool BeginsWith(std::string_view Text, std::string_view Prefix) { return Text.substr(0, Prefix.size()) == Prefix; }

// The first occurrence of What is absent or is Text's first character.
bool AbsentOrFirst(std::string_view Text, char What) {
  const size_t At = Text.find(What);
  return At == std::string_view::npos || At == 0;
}

// The first occurrence of What exists and starts after Text's first character.
bool StartsAfterFirst(std::string_view Text, std::string_view What) {
  const size_t At = Text.find(What);
  return At != std::string_view::npos && At > 0;
}

}  // namespace

// The form of the text depends on platform and personality, so each case has its own test. On
// platform 0 with psCpp, "foo" passes and "foo+12" fails because its plus sign is not first. On
// platform 2 with psCpp, "f()()" passes. On platforms 4 to 8, "Unit1.Run" passes by its dot, while
// "main(" needs none. Platforms outside these, -1 included, give false.
bool IsDebuggableSourceLine(std::string_view Text, TPersonality Personality, int32_t Platform) {
  if (Platform == 0 || Platform == 2) {
    if (Personality == TPersonality::psOstrel) return !BeginsWith(Text, ":");
    if (Personality != TPersonality::psCpp) return false;
    if (Platform == 0) return AbsentOrFirst(Text, '+') && AbsentOrFirst(Text, ';');
    return StartsAfterFirst(Text, ")()");
  }
  if (Platform >= 4 && Platform <= 8)
    return !BeginsWith(Text, ":") && (StartsAfterFirst(Text, ".") || BeginsWith(Text, "main("));
  return false;
}

rtl::IPtr<ICallStack> CreateCallStackIDE(IOvThread* Thread) {
  return rtl::IPtr<ICallStack>(static_cast<ICallStack*>(rtl::New<TCallStackIDE>(Thread).Get()));
}

void ShowLocationInEditor(const std::string& Filename, int32_t Line) {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (!Notifier) return;
  // A view that exists before the module is shown is kept; only without one is the lookup
  // repeated, as opening the module may have made it.
  rtl::IPtr<hostapi::IHSAEditView> View = Notifier->GetTopmostViewForFilename(Filename);
  if (rtl::IPtr<hostapi::IHSAModule> Module = penmark::FindOrOpenModule(Filename, true)) Module->ShowFilename(Filename);
  if (!View) View = Notifier->GetTopmostViewForFilename(Filename);
  if (!View) return;
  const int32_t Column = View->GetBuffer() ? FirstNonBlankColumn(Notifier->GetCodeLine(Filename, Line)) : 1;
  View->SetCursorPos(penmark::MakeEditPos(Column, Line));
  View->MoveViewToCursor();
  if (rtl::IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintEditor(Filename);
  Notifier->FocusEditor(Filename);
}

// --- TCallStackForThread, TCallStackIDE ----------------------------------------------------------

bool TCallStackForThread::MayLoadItems() {
  // Without a settings object the level is that of a default-constructed one.
  const TOvDebuggerFeatureLevel Level =
      DebuggerSettings() ? DebuggerSettings()->GetFeatureLevel() : TDebuggerSettings().GetFeatureLevel();
  switch (Level) {
    case TOvDebuggerFeatureLevel::flCPUOnly: return false;
    case TOvDebuggerFeatureLevel::flSelectedCallStacks: return CallStackAccessAllowed(GetThread().Get());
    case TOvDebuggerFeatureLevel::flAllCallStacks: return true;
  }
  OV_ASSERT(false);
  return true;
}

THSACallStackState TCallStackIDE::LoadItems() {
  rtl::IPtr<IOvThread> Thread = GetThread();
  rtl::IPtr<IHSAThread> Host = Thread ? Thread->GetHSAThread() : nullptr;
  if (!Host || Thread->State() != hostapi::THSAThreadState::tsStopped) return THSACallStackState::csFailed;
  // Success with FItems still nil: the caller tells "not allowed to read" from "read" by Loaded(),
  // not by the state.
  if (!MayLoadItems()) return THSACallStackState::csAccessible;
  rtl::IPtr<IOvProcess> Process = Thread->GetProcess();
  const TPersonality Personality = Process ? Process->GetPersonality() : TPersonality::psUnknown;
  // Without a process, psUnknown and -1 make IsDebuggableSourceLine false for every entry.
  const int32_t Platform = Process ? Process->GetPlatform() : -1;
  THostAccess Access(Host.Get());
  if (Access.State() != THSACallStackState::csAccessible) return Access.State();
  auto Items = std::make_unique<TItems>();
  const int32_t Count = Host->GetCallCount();
  for (int32_t N = 1; N <= Count; ++N) {
    const std::string Text = Host->GetCallHeader(N);
    rtl::IPtr<TCallStackIDEEntry> Entry =
        rtl::New<TCallStackIDEEntry>(this, N - 1, Text, IsDebuggableSourceLine(Text, Personality, Platform));
    std::string File;
    int32_t Line = -1;
    Host->GetCallPos(N, File, Line);
    Entry->SetLocation(std::move(File), Line);
    Items->push_back(Entry);
  }
  // The list is handed over only once complete, so an exception while reading leaves FItems as it
  // was.
  FItems = std::move(Items);
  return THSACallStackState::csAccessible;
}

// --- TCallStackIDEEntry --------------------------------------------------------------------------

void TCallStackIDEEntry::SetLocation(std::string AFilename, int32_t ALine) {
  FFilename = std::move(AFilename);
  FLine = ALine;
  FResolved = true;
}

void TCallStackIDEEntry::ResolveLocation() {
  TCallStackBase* Owner = GetOwnerCallStack();
  OV_ASSERT(Owner);
  rtl::IPtr<IOvThread> Thread = Owner ? Owner->GetThread() : nullptr;
  OV_ASSERT(Thread);
  rtl::IPtr<IHSAThread> Host = Thread ? Thread->GetHSAThread() : nullptr;
  OV_ASSERT(Host);
  if (!Host) return;
  THostAccess Access(Host.Get());
  if (Access.State() != THSACallStackState::csAccessible) return;
  // Uses the host index, not FIndex, which SetIndex can change separately. FResolved is set only
  // after the host has answered, so a failed attempt is repeated at the next question.
  Host->GetCallPos(FOriginalHSAIndex + 1, FFilename, FLine);
  FResolved = true;
}

std::string TCallStackIDEEntry::GetFilename() {
  if (!FResolved) ResolveLocation();
  return FFilename;
}

int32_t TCallStackIDEEntry::GetLine() {
  if (!FResolved) ResolveLocation();
  return FLine;
}

void TCallStackIDEEntry::GoToLocation() {
  if (IsDebuggableSource())
    ShowLocationInEditor(GetFilename(), GetLine());
  else
    GoToNonSourceLocation();
}

void TCallStackIDEEntry::GoToNonSourceLocation() {
  TCallStackBase* Owner = GetOwnerCallStack();
  rtl::IPtr<IOvThread> Thread = Owner ? Owner->GetThread() : nullptr;
  rtl::IPtr<IHSAThread> Host = Thread ? Thread->GetHSAThread() : nullptr;
  if (auto View = rtl::Supports<hostapi::IHSACallStackViewServices>(Host.Get())) View->ShowCallStackEntry(FOriginalHSAIndex + 1, 0);
}

// --- TCallStackReplacementEntry ------------------------------------------------------------------

TCallStackReplacementEntry::TCallStackReplacementEntry(TCallStackBase* Owner, ICallStackEntry* Original, std::string AFilename,
                                                       int32_t ALine)
    : TCallStackIDEEntryBase(Owner, Original->GetIndex(), true), FOriginal(Original), FFilename(std::move(AFilename)),
      FLine(ALine) {
  // Original was already asked for its index in the initializer list, so it must not be nil.
  OV_ASSERT(Original->IsDebuggableSource());
}

void TCallStackReplacementEntry::GoToLocation() {
  // The order matters: the original's jump comes first, so the cursor ends on the replacement
  // line.
  FOriginal->GoToLocation();
  ShowLocationInEditor(FFilename, FLine);
}

// Not expected to be reached, since the constructor marks the entry as having source.
void TCallStackReplacementEntry::GoToNonSourceLocation() { OV_ASSERT(false); }

}  // namespace loomwatch
