/*
 * Keeps each watched file's line differences as a history and finds where an original line stands
 * now by replaying that history from the start. The watcher makes one list per file, for the top
 * view's file and for views reported later; each list hears the library's events itself and
 * records those of its own file. The end of a diff travels from the list through the watcher to
 * the owner's handler. Because the library holds counted references, taking a list out of the map
 * does not end its subscription: Unsubscribe has to be called too.
 */
#include "Loomwatch/Source/OvFileDiffList.h"

#include <exception>

#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Shared/OvHSAPIUtils.h"
#include "Shared/OvOstrelCompat.h"
#include "rtl/ClassBuilder.h"

namespace loomwatch {

OV_DEFINE_CLASS(TFileDiffList, "OvFileDiffList") {}
OV_DEFINE_CLASS(TFileDiffWatcher, "OvFileDiffWatcher") {}

rtl::IPtr<IFileDiffWatcher> CreateFileDiffWatcher() { return rtl::NewAs<IFileDiffWatcher, TFileDiffWatcher>(); }

namespace {

rtl::IPtr<hostapi::IHSAEditView> TopEditView() {
  try {
    return penmark::GetTopEditView();
  } catch (const std::exception&) {
    return nullptr;  // no editor services
  }
}

}  // namespace

// --- TFileDiffList -------------------------------------------------------------------------------

void TFileDiffList::AfterConstruction() {
  rtl::TInterfacedObject::AfterConstruction();
  if (rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier()) {
    Notifier->GetOnFileDiff()->Add(rtl::IPtr<penmark::IOvEditorFileDiffEvents>(this));
    FSubscribed = true;
  }
}

// The callback is cleared even when nothing was subscribed, since it points into the watcher. The
// flag falls before the removal, so a second call ends early.
void TFileDiffList::Unsubscribe() {
  FOnFileChanged = nullptr;
  if (!FSubscribed) return;
  FSubscribed = false;
  const rtl::IPtr<IFileDiffList> Keep(this);  // the library's list may hold the last reference
  try {
    if (rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier())
      Notifier->GetOnFileDiff()->Remove(rtl::IPtr<penmark::IOvEditorFileDiffEvents>(this));
  } catch (const std::exception&) {
  }
}

void TFileDiffList::Append(const std::string& Filename, uint8_t Kind, int32_t OldLine, int32_t NewLine) {
  // Exact comparison: the library reports a file under the name its views carry.
  if (Filename == FFilename) FList.push_back({Kind, OldLine, NewLine});
}

void TFileDiffList::EditLineBeginDiff(const std::string& Filename) {
  // Events of other files set this flag too, so it has to start afresh with each diff.
  FLinesDeletedAddedDuringDiff = false;
  Append(Filename, dkBeginDiff, -1, -1);
}

void TFileDiffList::EditLineEndDiff(const std::string& Filename) {
  // The end item goes in before the callback: a handler that asks for a line number then replays a
  // closed diff, in which untouched lines have their number back instead of -1.
  Append(Filename, dkEndDiff, -1, -1);
  // Every file's list hears every file's diffs: only its own file's end is news.
  if (Filename == FFilename && FOnFileChanged) FOnFileChanged(Filename, FLinesDeletedAddedDuringDiff);
}

void TFileDiffList::EditLineAdded(const std::string& Filename, int32_t AtLine) {
  FLinesDeletedAddedDuringDiff = true;
  Append(Filename, dkLineAdded, -1, AtLine);
}

void TFileDiffList::EditLineRemoved(const std::string& Filename, int32_t Line) {
  FLinesDeletedAddedDuringDiff = true;
  Append(Filename, dkLineRemoved, Line, -1);
}

void TFileDiffList::EditLineChanged(const std::string& Filename, int32_t Line) { Append(Filename, dkLineChanged, Line, Line); }

void TFileDiffList::EditLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) {
  FLinesDeletedAddedDuringDiff = true;
  Append(Filename, dkLineMoved, OrigLine, NewLine);
}

void TFileDiffList::EditLineAfterDiffChanges(const std::string& Filename, int32_t OrigLine, int32_t NewLine) {
  Append(Filename, dkLinesAfterDiffMoved, OrigLine, NewLine);
}

int32_t TFileDiffList::NewLineNumberForOrigLine(int32_t OldLine) {
  int32_t Current = OldLine;
  int32_t Tracked = -1;  // the line's number before the diff that runs, while the diff has not placed it
  for (const TDiffItem& Item : FList) {
    switch (Item.Kind) {
      case dkBeginDiff:
        Tracked = Current;
        // A line lost in an earlier diff enters as -1 and stays -1, because no case below acts on
        // a Tracked of -1.
        Current = -1;
        break;
      case dkEndDiff:
        if (Tracked != -1) {  // nothing in this diff touched the line
          Current = Tracked;
          Tracked = -1;
        }
        break;
      case dkLineRemoved:
        if (Tracked != -1 && Tracked == Item.OldLine) {
          Tracked = -1;
          Current = -1;  // gone for good
        }
        break;
      case dkLineMoved:
        if (Tracked != -1 && Tracked == Item.OldLine) {
          Current = Item.NewLine;
          Tracked = -1;
        }
        break;
      case dkLinesAfterDiffMoved:
        if (Tracked != -1 && Tracked > Item.OldLine) {
          Current = Tracked + (Item.NewLine - Item.OldLine);
          Tracked = -1;
        }
        break;
      default: break;
    }
  }
  return Current;
}

// --- TFileDiffWatcher ----------------------------------------------------------------------------

TFileDiffWatcher::TFileDiffWatcher()
    : FFileDiffs(0, rtl::TComparerHash<std::string>{rtl::NewAs<rtl::IEqualityComparer<std::string>, penmark::TKQCompatStringComp>()},
                 rtl::TComparerEqual<std::string>{rtl::NewAs<rtl::IEqualityComparer<std::string>, penmark::TKQCompatStringComp>()}) {}

TFileDiffWatcher::~TFileDiffWatcher() {
  // A list the library still holds must not reach this watcher any more.
  for (auto& [Name, List] : FFileDiffs) List->SetOnFileChanged(nullptr);
}

void TFileDiffWatcher::AfterConstruction() {
  rtl::TInterfacedObject::AfterConstruction();
  if (rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier()) {
    Notifier->GetOnEditView()->Add(rtl::IPtr<penmark::IOvEditorEditViewEvents>(this));
    FSubscribed = true;
  }
  AddCurrentFile();
}

void TFileDiffWatcher::StopWatching() {
  FOnFileChanged = nullptr;
  const rtl::IPtr<IFileDiffWatcher> Keep(this);  // the library's list may hold the last reference
  if (FSubscribed) {
    FSubscribed = false;
    try {
      if (rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier())
        Notifier->GetOnEditView()->Remove(rtl::IPtr<penmark::IOvEditorEditViewEvents>(this));
    } catch (const std::exception&) {
    }
  }
  // The map is emptied before the lists leave the library, so nothing reached from Unsubscribe
  // meets a half-cleared map.
  TDiffMap Lists;
  Lists.swap(FFileDiffs);
  for (auto& [Name, List] : Lists) List->Unsubscribe();
}

void TFileDiffWatcher::AddCurrentFile() {
  rtl::IPtr<hostapi::IHSAEditView> View = TopEditView();
  if (!View) return;
  if (rtl::IPtr<hostapi::IHSAEditBuffer> Buffer = View->GetBuffer()) EnsureWatchingFile(Buffer->GetFileName());
}

void TFileDiffWatcher::EnsureWatchingFile(const std::string& Filename) {
  // A file already watched keeps its history; starting over is left to ResetFile and Reset.
  if (FFileDiffs.count(Filename)) return;
  auto List = rtl::New<TFileDiffList>(Filename);
  // The lambda holds a bare pointer to the watcher. The destructor and Unsubscribe both clear it,
  // so it does not outlive its target.
  List->SetOnFileChanged([this](const std::string& Name, bool LinesDeletedAdded) { ForwardFileChanged(Name, LinesDeletedAdded); });
  FFileDiffs.emplace(Filename, List);
}

void TFileDiffWatcher::ForwardFileChanged(const std::string& Filename, bool LinesDeletedAdded) {
  if (FOnFileChanged) FOnFileChanged(Filename, LinesDeletedAdded);
}

void TFileDiffWatcher::ResetFile(const std::string& Filename) {
  auto It = FFileDiffs.find(Filename);
  if (It != FFileDiffs.end()) {
    // Erasing drops the map's reference, so this one keeps the list alive for Unsubscribe.
    rtl::IPtr<TFileDiffList> List = It->second;
    FFileDiffs.erase(It);
    List->Unsubscribe();
  }
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (!Notifier) return;
  rtl::IPtr<penmark::IOvAPIReadOnlyList<hostapi::IHSAEditView>> Views = Notifier->GetViewsForFilename(Filename);
  if (Views && Views->GetCount() > 0) EnsureWatchingFile(Filename);
}

void TFileDiffWatcher::Reset() {
  TDiffMap Lists;
  Lists.swap(FFileDiffs);
  for (auto& [Name, List] : Lists) List->Unsubscribe();
  AddCurrentFile();
}

// A caller may keep the result past a reset: it still answers from the old history but records
// nothing more.
rtl::IPtr<IFileDiffList> TFileDiffWatcher::DiffListForFile(const std::string& Filename) {
  auto It = FFileDiffs.find(Filename);
  return It == FFileDiffs.end() ? nullptr : rtl::IPtr<IFileDiffList>(static_cast<IFileDiffList*>(It->second.Get()));
}

void TFileDiffWatcher::SetEditView(vcl::TWinControl* Editor, hostapi::IHSAEditView* View) {
  if (!Editor || !View) return;
  if (rtl::IPtr<hostapi::IHSAEditBuffer> Buffer = View->GetBuffer()) EnsureWatchingFile(Buffer->GetFileName());
}

}  // namespace loomwatch
