#include "Penmark/OvEditorLineChangeNotifier.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "Shared/OvHSAPIUtils.h"
#include "Shared/OvOstrelCompat.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "vcl/ExtCtrls.h"

namespace penmark {

using namespace hostapi;

OV_DEFINE_CLASS(TEditorLinesChangedNotifier, "OvEditorLineChangeNotifier") {}

namespace {

// The old text is the snapshot: changes of letter case or indentation alone are no differences.
constexpr TStringEqualitySet DiffEquality{TStringEquality::seIgnoreCase, TStringEquality::seIgnoreWhitespace};

TOwnedStringList NewLines() { return TOwnedStringList(rtl::Create<rtl::TStringList>()); }

// The text of the view's buffer as a snapshot (also when it is empty); Previous, when given, is the
// snapshot it follows, whose size it will have about.
TSnapshotPtr ViewSnapshot(IHSAEditView* View, const TTextSnapshot* Previous = nullptr) {
  return TTextSnapshot::FromText(ReadEditViewText(View), Previous ? Previous->Lines.size() + 16 : 0);
}

rtl::IPtr<rtl::IEqualityComparer<std::string>> FileNameComparer() {
  return rtl::NewAs<rtl::IEqualityComparer<std::string>, TKQCompatStringComp>();
}

// Keeps the first failure of a series of steps that must all run.
struct TFirstFailure {
  std::exception_ptr Failure;
  template <class F>
  void Run(F&& Step) {
    try {
      Step();
    } catch (...) {
      if (!Failure) Failure = std::current_exception();
    }
  }
  void Rethrow() {
    if (Failure) std::rethrow_exception(std::exchange(Failure, nullptr));
  }
};

}  // namespace

// --- TTextSnapshot ------------------------------------------------------------------------------

std::shared_ptr<TTextSnapshot> TTextSnapshot::FromText(std::string Text, size_t LinesHint) {
  auto S = std::make_shared<TTextSnapshot>();
  // The text as the lines joined give it: kept as it is when it already is (line feeds only, one
  // after the last line), made anew otherwise.
  if (Text.find('\r') == std::string::npos && (Text.empty() || Text.back() == '\n')) {
    S->Text = std::move(Text);
  } else {
    S->Text.reserve(Text.size() + 1);
    rtl::ForEachTextLine(Text, rtl::LineBreak, [&](std::string_view Line) {
      S->Text += Line;
      S->Text += rtl::LineBreak;
    });
  }
  S->Lines.reserve(LinesHint);
  rtl::ForEachTextLine(S->Text, rtl::LineBreak, [&](std::string_view Line) { S->Lines.push_back(Line); });
  return S;
}

TEditorLinesChangedNotifier::TEditorLinesChangedNotifier(IOvLineChangedCallback* Callback,
                                                         IOvFileModifiedCallback* ContentsCallback,
                                                         IOvViewActivatedCallback* ViewActivatedCallback)
    : FFileContents(0, rtl::TComparerHash<std::string>{FileNameComparer()},
                    rtl::TComparerEqual<std::string>{FileNameComparer()}) {
  OV_ASSERT(Callback != nullptr);
  FCallback = Callback;
  FContentsCallback = ContentsCallback;
  FViewActivatedCallback = ViewActivatedCallback;
  FUpdateTimer = rtl::Create<vcl::TTimer>(nullptr);
  FUpdateTimer->SetEnabled(false);
  FUpdateTimer->SetInterval(UpdateDelayMs);
  FUpdateTimer->SetOnTimer(rtl::MakeMethod(this, &TEditorLinesChangedNotifier::TimerTick));
}

TEditorLinesChangedNotifier::~TEditorLinesChangedNotifier() {
  if (FUpdateTimer) {
    FUpdateTimer->SetEnabled(false);
    FUpdateTimer->SetOnTimer(nullptr);
    rtl::FreeAndNil(FUpdateTimer);
  }
}

void TEditorLinesChangedNotifier::ReleaseReferences() {
  FCallback.Reset();
  FContentsCallback.Reset();
  FViewActivatedCallback.Reset();
}

// --- registration --------------------------------------------------------------------------------

void TEditorLinesChangedNotifier::RegisterWithIDE() {
  if (FNotifierIndex == -1)
    if (rtl::IPtr<IHSAEditorServices> Editor = rtl::Supports<IHSAEditorServices>(VantrellIDEServices()))
      FNotifierIndex = Editor->AddNotifier(static_cast<IHSNEditServicesNotifier*>(this));

  if (rtl::IPtr<IHSAModuleServices> Modules = rtl::Supports<IHSAModuleServices>(VantrellIDEServices())) {
    for (int32_t M = 0; M < Modules->GetModuleCount(); ++M) {
      rtl::IPtr<IHSAModule> Module = Modules->GetModule(M);
      if (!Module) continue;
      for (int32_t F = 0; F < Module->GetModuleFileCount(); ++F) {
        rtl::IPtr<IHSASourceEditor> Source = rtl::Supports<IHSASourceEditor>(Module->GetModuleFileEditor(F));
        if (!Source) continue;
        for (int32_t V = 0; V < Source->GetEditViewCount(); ++V) SnapshotView(Source->GetEditView(V));
      }
    }
  }
  FInvalidatedFiles.clear();
}

void TEditorLinesChangedNotifier::UnregisterWithIDE() {
  if (FNotifierIndex >= 0)
    if (rtl::IPtr<IHSAEditorServices> Editor = rtl::Supports<IHSAEditorServices>(VantrellIDEServices())) {
      // The host may hold the last reference but the caller's.
      rtl::IPtr<rtl::IInterface> Keep(static_cast<rtl::TInterfacedObject*>(this));
      Editor->RemoveNotifier(FNotifierIndex);
    }
  FNotifierIndex = -1;
  FFileContents.clear();
  FInvalidatedFiles.clear();
  FUpdateTimer->SetEnabled(false);
}

// --- snapshots -----------------------------------------------------------------------------------

TSnapshotPtr TEditorLinesChangedNotifier::Snapshot(const std::string& Filename) const {
  auto It = FFileContents.find(Filename);
  return It != FFileContents.end() ? It->second : nullptr;
}

bool TEditorLinesChangedNotifier::HasSnapshot(const std::string& Filename) const {
  return Snapshot(Filename) != nullptr;
}

rtl::IPtr<IHSAEditView> TEditorLinesChangedNotifier::FindViewForFile(const std::string& Filename) {
  rtl::IPtr<IOvEditorNotifier> Hub = rtl::Supports<IOvEditorNotifier>(FCallback.Get());
  return Hub ? Hub->GetAnyViewForFilename(Filename) : nullptr;
}

void TEditorLinesChangedNotifier::SnapshotView(IHSAEditView* View) {
  if (!View) return;
  rtl::IPtr<IHSAEditBuffer> Buffer = View->GetBuffer();
  if (!Buffer) return;
  const std::string Filename = Buffer->GetFileName();
  if (Snapshot(Filename)) return;
  FFileContents.emplace(Filename, ViewSnapshot(View));  // an empty text is a snapshot too
}

bool TEditorLinesChangedNotifier::EnsureHasFileContents(const std::string& Filename) {
  if (Snapshot(Filename)) return true;
  rtl::IPtr<IHSAEditView> View = FindViewForFile(Filename);
  if (View && View->GetBuffer()) {
    // The editor's text, even when empty: the file on disk may still hold text the user deleted.
    FFileContents.emplace(Filename, ViewSnapshot(View));
    return true;
  }
  if (rtl::FileExists(Filename)) {
    TOwnedStringList Lines = NewLines();
    try {
      Lines->LoadFromFile(Filename);
      if (Lines->Count() > 0) {
        std::shared_ptr<TTextSnapshot> S = TTextSnapshot::FromText(Lines->GetText());
        S->FromDisk = std::move(Lines);
        FFileContents.emplace(Filename, std::move(S));
      }
    } catch (const std::exception&) {
      // An unreadable file simply has no snapshot.
    }
  }
  return Snapshot(Filename) != nullptr;
}

void TEditorLinesChangedNotifier::FileClosed(const std::string& Filename) {
  TFirstFailure Failure;
  Failure.Run([&] { ProcessPendingChanges(); });
  FFileContents.erase(Filename);
  Failure.Rethrow();
}

std::string TEditorLinesChangedNotifier::GetCodeLine(const std::string& Filename, int32_t LogicalLine) {
  if (!EnsureHasFileContents(Filename)) return {};
  const TSnapshotPtr S = Snapshot(Filename);
  if (LogicalLine < 1 || LogicalLine > static_cast<int32_t>(S->Lines.size())) return {};
  return std::string(S->Lines[static_cast<size_t>(LogicalLine - 1)]);
}

bool TEditorLinesChangedNotifier::GetFileContents(const std::string& Filename, rtl::TStrings* Strings) {
  if (!EnsureHasFileContents(Filename)) return false;
  if (!Strings) return true;
  const TSnapshotPtr S = Snapshot(Filename);
  if (S->FromDisk) {
    Strings->Assign(S->FromDisk.get());
    return true;
  }
  // The list the snapshot stands for: a fresh list with the text's lines.
  TOwnedStringList Lines = NewLines();
  Lines->SetText(S->Text);
  Strings->Assign(Lines.get());
  return true;
}

std::string TEditorLinesChangedNotifier::GetFileContentsStr(const std::string& Filename) {
  if (!EnsureHasFileContents(Filename)) return {};
  return Snapshot(Filename)->Text;
}

// --- host notifications --------------------------------------------------------------------------

void TEditorLinesChangedNotifier::EditorViewActivated(IHSNEditWindow* EditWindow, IHSAEditView* EditView) {
  if (FDestroyed) return;
  if (rtl::IPtr<IOvViewActivatedCallback> Callback = FViewActivatedCallback)
    Callback->ViewActivated(EditWindow, EditView);
}

void TEditorLinesChangedNotifier::EditorViewModified(IHSNEditWindow* EditWindow, IHSAEditView* EditView) {
  if (FDestroyed || !EditView) return;
  rtl::IPtr<IHSAEditBuffer> Buffer = EditView->GetBuffer();
  if (!Buffer) return;
  MarkChanged(Buffer->GetFileName());
  // The comparison runs once the user pauses for the timer's interval.
  FUpdateTimer->SetEnabled(false);
  FUpdateTimer->SetEnabled(true);
}

void TEditorLinesChangedNotifier::Destroyed() {
  if (FDestroyed) return;
  FDestroyed = true;
  rtl::IPtr<rtl::IInterface> Keep(static_cast<rtl::TInterfacedObject*>(this));
  if (FNotifierIndex != -1)
    if (rtl::IPtr<IHSAEditorServices> Editor = rtl::Supports<IHSAEditorServices>(VantrellIDEServices()))
      Editor->RemoveNotifier(FNotifierIndex);
  FNotifierIndex = -1;
  FCallback.Reset();
  FContentsCallback.Reset();
  // Nobody is left to tell about them.
  FUpdateTimer->SetEnabled(false);
  FInvalidatedFiles.clear();
}

void TEditorLinesChangedNotifier::MarkChanged(const std::string& Filename) {
  for (const std::string& F : FInvalidatedFiles)
    if (rtl::SameText(F, Filename)) return;
  FInvalidatedFiles.push_back(Filename);
}

// --- comparing -----------------------------------------------------------------------------------

void TEditorLinesChangedNotifier::TimerTick(rtl::TObject* Sender) {
  FUpdateTimer->SetEnabled(false);
  ProcessPendingChanges();
}

void TEditorLinesChangedNotifier::ProcessPendingChanges() {
  // Taken out before anything is processed: a failure below must not leave the files pending, or
  // every later tick would fail on them again. Changes made by the callbacks gather anew.
  std::vector<std::string> Files = std::exchange(FInvalidatedFiles, {});
  if (Files.empty()) return;

  // The old texts are the snapshots themselves, held while they are replaced.
  std::vector<TSnapshotPtr> OldTexts;
  OldTexts.reserve(Files.size());
  for (const std::string& F : Files) OldTexts.push_back(Snapshot(F));

  TFirstFailure Failure;
  for (const std::string& F : Files)
    Failure.Run([&] {
      if (Snapshot(F))
        CompareFile(F);
      else
        SnapshotView(FindViewForFile(F));
    });

  bool AllHaveSnapshots = true;
  rtl::IPtr<IOvFileModifiedCallback> Contents = FContentsCallback;
  const std::string NoText;
  for (size_t K = 0; K < Files.size(); ++K) {
    const TSnapshotPtr S = Snapshot(Files[K]);
    if (!S) {
      AllHaveSnapshots = false;
      continue;
    }
    // Also when the text is the same again.
    if (Contents)
      Failure.Run([&] { Contents->FileContentsChanged(Files[K], OldTexts[K] ? OldTexts[K]->Text : NoText, S->Text); });
  }
  Failure.Rethrow();
  // A changed file that no view of the hub shows and that had no snapshot.
  OV_ASSERT(AllHaveSnapshots);
}

void TEditorLinesChangedNotifier::CompareFile(const std::string& Filename) {
  rtl::IPtr<IOvLineChangedCallback> Callback = FCallback;
  if (!Callback) return;
  rtl::IPtr<IHSAEditView> View = FindViewForFile(Filename);
  // Without a view there is nothing to compare with and the snapshot stays. A view whose text is now
  // empty is compared all the same: deleting everything is a change like any other.
  if (!View || !View->GetBuffer()) return;
  const TSnapshotPtr OldText = Snapshot(Filename);
  TSnapshotPtr NewText = ViewSnapshot(View, OldText.get());

  std::vector<TLineDifference> Differences;
  TStringListComparer::CompareCoalesce(OldText->Lines, NewText->Lines, DiffEquality, Differences);

  Callback->FileLinesBeginDiff(Filename);
  TFirstFailure Failure;
  Failure.Run([&] {
    for (const TLineDifference& D : Differences) {
      switch (D.FStatus) {
        case TDiffStatus::dsAdded:
          Callback->FileLineAdded(Filename, D.FNewLineNumber);
          break;
        case TDiffStatus::dsRemoved:
          Callback->FileLineRemoved(Filename, D.FOriginalLineNumber);
          break;
        case TDiffStatus::dsModified:
          Callback->FileLineChanged(Filename, D.FOriginalLineNumber);
          break;
        case TDiffStatus::dsEqual:
          if (D.FNewLineNumber != D.FOriginalLineNumber)
            Callback->FileLineMoved(Filename, D.FOriginalLineNumber, D.FNewLineNumber);
          break;
      }
    }
    // The lines after the compared window moved by as much as its last line did.
    if (!Differences.empty()) {
      const TLineDifference& Last = Differences.back();
      if (Last.FOriginalLineNumber != -1 && Last.FNewLineNumber != -1 &&
          Last.FOriginalLineNumber != Last.FNewLineNumber)
        Callback->FileLinesAfterDiffChanges(Filename, Last.FOriginalLineNumber, Last.FNewLineNumber);
    }
  });
  Failure.Run([&] { Callback->FileLinesEndDiff(Filename); });
  // The listeners have been told (as far as they listened): the same change is never reported twice.
  // A callback may have closed the file meanwhile; then it keeps no snapshot.
  auto It = FFileContents.find(Filename);
  if (It != FFileContents.end()) It->second = std::move(NewText);
  Failure.Rethrow();
}

}  // namespace penmark
