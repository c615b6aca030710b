// The adapters between the host's notifiers and the editor library, against a small host of test
// doubles: general services with IDE notifiers, module services with modules that take module
// notifiers, and edit views that take paint notifiers.
#include "Penmark/OvIDENotifiers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rtl/ClassBuilder.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace penmark {
namespace {

using namespace hostapi;
using TLog = std::vector<std::string>;

// Log entries keep just the file name, since the temporary directory differs from run to run.
std::string Base(const std::string& F) { return std::filesystem::path(F).filename().string(); }

// Notifiers of one host object. Like some hosts, it calls Destroyed while it still holds the notifier
// and only lets go when the notifier removes itself by its index.
template <class I>
class TNotifiers {
public:
  // The index handed out is the position in List. It stays valid because Remove empties a slot
  // without shifting the others: after two adds and Remove(0), the next notifier gets index 2. A
  // null notifier, or one that comes after Close, gets -1.
  int32_t Add(I* N) {
    if (Closed || !N) return -1;
    List.emplace_back(N);
    return static_cast<int32_t>(List.size() - 1);
  }
  void Remove(int32_t Index) {
    // Covers -1 from a refused Add and an old index used after Close has emptied the list.
    if (Index < 0 || static_cast<size_t>(Index) >= List.size()) return;
    // The slot is emptied first and the reference released at the end of the function, so code
    // that runs during the release already finds the notifier gone.
    rtl::IPtr<I> Gone = std::move(List[static_cast<size_t>(Index)]);
  }
  int32_t Count() const {
    // Counts the filled slots, not the size of List, which still includes the removed ones.
    int32_t N = 0;
    for (const auto& E : List) N += E ? 1 : 0;
    return N;
  }
  template <class F>
  void ForEach(F&& Fn) {
    // Walks by index and reads the size on each round, because a callback may add or remove
    // notifiers. Iterators would not survive a reallocation; emptied slots are skipped.
    for (size_t K = 0; K < List.size(); ++K)
      if (I* N = List[K].Get()) Fn(N);
  }
  void Close() {
    // Set before the calls so that a notifier cannot register again from its Destroyed. Those that
    // do not remove themselves there are let go by the clear at the end.
    Closed = true;
    ForEach([](I* N) { N->Destroyed(); });
    List.clear();
  }

  std::vector<rtl::IPtr<I>> List;
  bool Closed = false;
};

class TFakeModule : public rtl::TInterfacedObject, public IHSAModule {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAModule)
public:
  explicit TFakeModule(std::string AName) : Name(std::move(AName)) {}
  std::string GetFileName() override { return Name; }
  int32_t GetModuleFileCount() override { return 0; }
  rtl::IPtr<IHSAEditor> GetModuleFileEditor(int32_t) override { return nullptr; }
  void ShowFilename(const std::string&) override {}
  int32_t AddNotifier(IHSAModuleNotifier* N) override { return Notifiers.Add(N); }
  // A watcher calls this from inside its own Destroyed, while Close is still walking the list.
  void RemoveNotifier(int32_t Index) override { Notifiers.Remove(Index); }

  // As the host renames: ModuleRenamed, then AfterRename to the notifiers that have it.
  void Rename(const std::string& New) {
    // The name changes before anyone is told, so GetFileName already gives the new one during the
    // callbacks.
    const std::string Old = std::exchange(Name, New);
    Notifiers.ForEach([&](IHSAModuleNotifier* N) { N->ModuleRenamed(New); });
    // A second pass, after every notifier has had ModuleRenamed. A notifier with both interfaces
    // therefore hears of one rename twice and must report it once.
    Notifiers.ForEach([&](IHSAModuleNotifier* N) {
      if (auto N2 = rtl::Supports<IHSAModuleNotifier2>(N)) N2->AfterRename(Old, New);
    });
  }

  std::string Name;
  TNotifiers<IHSAModuleNotifier> Notifiers;
};

class TFakeView : public rtl::TInterfacedObject, public IHSAEditView {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditView)
public:
  rtl::IPtr<IHSAEditBuffer> GetBuffer() override { return nullptr; }
  int32_t GetTopRow() override { return 1; }
  int32_t GetBottomRow() override { return 1; }
  int32_t GetLeftColumn() override { return 1; }
  int32_t GetRightColumn() override { return 1; }
  THSAEditPos GetCursorPos() override { return {}; }
  void SetCursorPos(const THSAEditPos&) override {}
  void MoveViewToCursor() override {}
  int32_t AddNotifier(IHSNEditViewNotifier* N) override { return Notifiers.Add(N); }
  void RemoveNotifier(int32_t Index) override { Notifiers.Remove(Index); }

  // One paint pass over lines First..Last; Probe runs after each line.
  void Paint(vcl::TCanvas* Canvas, int32_t First, int32_t Last, const std::function<void()>& Probe = {}) {
    IHSAEditView* Self = this;
    bool Full = false;
    Notifiers.ForEach([&](IHSNEditViewNotifier* N) { N->BeginPaint(Self, Full); });
    for (int32_t Line = First; Line <= Last; ++Line) {
      Notifiers.ForEach([&](IHSNEditViewNotifier* N) {
        N->PaintLine(Self, Line, "text", Canvas, rtl::TRect(), rtl::TRect(), rtl::TSize(8, 16));
      });
      if (Probe) Probe();
    }
    Notifiers.ForEach([&](IHSNEditViewNotifier* N) { N->EndPaint(Self); });
  }

  TNotifiers<IHSNEditViewNotifier> Notifiers;
};

// One object answers for both service interfaces, so an adapter given the general services can
// also get the module services from it.
class TFakeServices : public rtl::TInterfacedObject, public IHSAServices, public IHSAModuleServices {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAServices, IHSAModuleServices)
public:
  int32_t AddNotifier(IHSAIDENotifier* N) override { return IDENotifiers.Add(N); }
  void RemoveNotifier(int32_t Index) override { IDENotifiers.Remove(Index); }
  int32_t GetModuleCount() override { return static_cast<int32_t>(Modules.size()); }
  rtl::IPtr<IHSAModule> GetModule(int32_t Index) override { return rtl::IPtr<IHSAModule>(Modules.at(Index).Get()); }
  // Compares whole names exactly, letter case included, and gives null for a file that is not
  // open.
  rtl::IPtr<IHSAModule> FindModule(const std::string& FileName) override {
    for (const auto& M : Modules)
      if (M->Name == FileName) return rtl::IPtr<IHSAModule>(M.Get());
    return nullptr;
  }
  rtl::IPtr<IHSAModule> OpenModule(const std::string&) override {
    // Nothing is opened; the count lets a test prove that no one asked.
    ++OpenRequests;
    return nullptr;
  }

  void Notify(THSAFileNotification Code, const std::string& FileName) {
    bool Cancel = false;
    IDENotifiers.ForEach([&](IHSAIDENotifier* N) { N->FileNotification(Code, FileName, Cancel); });
  }
  // The returned pointer is borrowed: Modules holds the reference, so it stays valid as long as
  // the services do.
  TFakeModule* AddModule(const std::string& Name) {
    Modules.push_back(rtl::New<TFakeModule>(Name));
    return Modules.back().Get();
  }

  TNotifiers<IHSAIDENotifier> IDENotifiers;
  std::vector<rtl::IPtr<TFakeModule>> Modules;
  int32_t OpenRequests = 0;
};

// What the editor event hub does with the adapters' callbacks, written into a log. Like the hub, it
// keeps the rename watchers by file name and unregisters each one that leaves its list.
class TFakeHub : public rtl::TInterfacedObject,
                 public IOvOpenCloseNotifierCallback,
                 public IOvFileRenamedNotifierCallback {
  OV_INTERFACES(rtl::TInterfacedObject, IOvOpenCloseNotifierCallback, IOvFileRenamedNotifierCallback)
public:
  void FileOpened(const std::string& F) override { Log.push_back("opened " + Base(F)); }
  void FileClosed(const std::string& F) override { Log.push_back("closed " + Base(F)); }
  void FileRenamed(const std::string& Old, const std::string& New) override {
    Log.push_back("renamed " + Base(Old) + " " + Base(New));
  }
  void ModuleRemoved(const std::string& F) override {
    Log.push_back("removed " + Base(F));
    // The watcher is moved out before the map entry is erased, which keeps it alive for
    // Unregister. For an unknown name the lookup inserts an empty entry, the erase removes it
    // again, and Unregister gets null.
    rtl::IPtr<IHSAModuleNotifier> Watcher = std::move(Watchers[F]);
    Watchers.erase(F);
    TIDEFileRenamedNotifier::Unregister(Watcher);
    // Drops the hub's last reference while the watcher is still inside its Destroyed, the hardest
    // moment for its lifetime.
    Watcher.Reset();
    // The watcher's Destroyed is still running: it must not have been freed by dropping it here.
    WatcherAliveInRemoval = bool(WatchedInRemoval);
  }

  TLog Log;
  std::map<std::string, rtl::IPtr<IHSAModuleNotifier>> Watchers;
  // Weak, so that watching the object does not itself keep it alive and hide an early release.
  rtl::TWeak<IHSAModuleNotifier> WatchedInRemoval;
  bool WatcherAliveInRemoval = false;
};

class NotifierAdapters : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and Templ
    // holds the real path afterwards.
    std::string Templ = (std::filesystem::temp_directory_path() / "ov-adapters-XXXXXX").string();
    ASSERT_NE(mkdtemp(Templ.data()), nullptr);
    Dir = Templ;
    Previous = VantrellIDEServices();
    // The fake inherits two service interfaces, so the cast picks the one the global is to hold.
    SetVantrellIDEServices(static_cast<IHSAServices*>(Services.Get()));
  }
  void TearDown() override {
    SetVantrellIDEServices(Previous.Get());
    // With an error code, a failed cleanup does not throw out of TearDown.
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
  }
  std::string WriteFile(const std::string& Name) {
    const std::string Path = (Dir / Name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before its path is returned.
    std::ofstream(Path) << "unit " << Name << ";\n";
    return Path;
  }

  std::filesystem::path Dir;
  rtl::IPtr<rtl::IInterface> Previous;  // held: replacing it releases the global's reference
  rtl::IPtr<TFakeServices> Services = rtl::New<TFakeServices>();
  rtl::IPtr<TFakeHub> Hub = rtl::New<TFakeHub>();
};

TEST_F(NotifierAdapters, FileNotificationsReachTheCallbackAlsoForUnsavedFilesAndStopAtDestroyed) {
  const std::string Saved = WriteFile("Saved.pas");
  const std::string Unsaved = (Dir / "Unit1.pas").string();  // a new unit, never written to disk
  const std::string Folder = Dir.string();

  // The test keeps its own reference to the adapter, so it can still call it after the host has
  // let go.
  rtl::IPtr<IHSAIDENotifier> Adapter = rtl::NewAs<IHSAIDENotifier, TIDEFileOpenCloseNotifier>(Hub.Get());
  const int32_t Index = TIDEFileOpenCloseNotifier::AddNotifier(Adapter);
  ASSERT_NE(Index, -1);
  EXPECT_EQ(Services->IDENotifiers.Count(), 1);

  using enum THSAFileNotification;
  // Ten notifications give four entries. Opening is reported for Saved.pas under both codes, but
  // not for the unsaved file, which is not on disk yet. Closing is reported for both files, since
  // the unsaved one has to be closed too. A folder, an empty name and the project codes give
  // nothing.
  const struct {
    THSAFileNotification Code;
    std::string File;
  } Steps[] = {{fnFileOpening, Saved},   {fnFileOpened, Saved},     {fnFileOpening, Unsaved},
               {fnFileOpening, Folder},  {fnProjectOpened, Saved},  {fnFileClosing, Saved},
               {fnFileClosing, Unsaved}, {fnFileClosing, Folder},   {fnProjectClosing, Saved},
               {fnFileClosing, ""}};
  for (const auto& S : Steps) Services->Notify(S.Code, S.File);
  // The host reports one opening twice; telling the two apart is the hub's business.
  EXPECT_EQ(Hub->Log, (TLog{"opened Saved.pas", "opened Saved.pas", "closed Saved.pas", "closed Unit1.pas"}));

  Hub->Log.clear();
  // Calls Destroyed on the adapter and refuses new notifiers from here on.
  Services->IDENotifiers.Close();
  bool Cancel = false;
  Adapter->FileNotification(fnFileClosing, Saved, Cancel);
  Adapter->FileNotification(fnFileOpened, Saved, Cancel);
  EXPECT_TRUE(Hub->Log.empty()) << "nothing after Destroyed";

  TIDEFileOpenCloseNotifier::RemoveNotifier(Index);  // after the host let go: harmless
  TIDEFileOpenCloseNotifier::RemoveNotifier(-1);
}

TEST_F(NotifierAdapters, OpenCloseAdapterHoldsItsCallbackWithoutCountingAndNeedsTheServices) {
  rtl::IPtr<IHSAIDENotifier> Adapter;
  {
    rtl::IPtr<TFakeHub> ShortLived = rtl::New<TFakeHub>();
    Adapter = rtl::NewAs<IHSAIDENotifier, TIDEFileOpenCloseNotifier>(ShortLived.Get());
    // The one reference is ShortLived itself. Counting the adapter's would make a cycle, as the
    // owner normally holds the adapter.
    EXPECT_EQ(ShortLived->RefCount(), 1) << "the adapter must not keep its owner alive";
  }
  bool Cancel = false;
  // The hub was freed at the end of the block above, so the adapter has to notice that its
  // callback is gone.
  Adapter->FileNotification(THSAFileNotification::fnFileOpened, WriteFile("A.pas"), Cancel);  // owner gone: nothing

  const int32_t Index = TIDEFileOpenCloseNotifier::AddNotifier(Adapter);
  EXPECT_EQ(Services->IDENotifiers.Count(), 1);
  // Without services there is no one to call: removing leaves the notifier registered and adding
  // gives -1.
  SetVantrellIDEServices(nullptr);
  TIDEFileOpenCloseNotifier::RemoveNotifier(Index);  // the host is shutting down: nothing to call
  EXPECT_EQ(Services->IDENotifiers.Count(), 1);
  EXPECT_EQ(TIDEFileOpenCloseNotifier::AddNotifier(Adapter), -1);
  SetVantrellIDEServices(static_cast<IHSAServices*>(Services.Get()));
  // The skipped removal left the slot filled, so the same index still works once the services are
  // back.
  TIDEFileOpenCloseNotifier::RemoveNotifier(Index);
  EXPECT_EQ(Services->IDENotifiers.Count(), 0);
}

TEST_F(NotifierAdapters, RenameWatcherFollowsItsFileAndReportsEachRenameOnce) {
  // No module with that name is open, so there is nothing to attach to and the result is null.
  EXPECT_FALSE(TIDEFileRenamedNotifier::AddNotifier("/src/NotOpen.pas", Hub.Get()));
  EXPECT_EQ(Services->OpenRequests, 0) << "the file must not be opened for a watcher";

  TFakeModule* Module = Services->AddModule("/src/a.pas");
  rtl::IPtr<IHSAModuleNotifier> Watcher = TIDEFileRenamedNotifier::AddNotifier("/src/a.pas", Hub.Get());
  ASSERT_TRUE(Watcher);
  EXPECT_EQ(Module->Notifiers.Count(), 1);
  Hub->Watchers["/src/a.pas"] = Watcher;

  // The fake host sends both ModuleRenamed and AfterRename for each rename. The second call
  // carries an old name the watcher has already left, so each rename gives one entry.
  Module->Rename("/src/b.pas");
  Module->Rename("/src/c.pas");
  // The names differ in case alone, and that still counts as a rename.
  Module->Rename("/src/C.pas");  // letter case only
  // A host that only reports the finished rename.
  rtl::Supports<IHSAModuleNotifier2>(Watcher)->AfterRename("/src/C.pas", "/src/d.pas");
  // The watcher's file is d.pas by now, so a rename that starts from x.pas is ignored.
  rtl::Supports<IHSAModuleNotifier2>(Watcher)->AfterRename("/src/x.pas", "/src/y.pas");  // not its file
  EXPECT_EQ(Hub->Log, (TLog{"renamed a.pas b.pas", "renamed b.pas c.pas", "renamed c.pas C.pas",
                            "renamed C.pas d.pas"}));
  EXPECT_EQ(dynamic_cast<TIDEFileRenamedNotifier*>(rtl::GetObjectOf(Watcher))->GetFilename(), "/src/d.pas");

  // The hub keeps watchers by name; this one is found under the name it now reports.
  Hub->Watchers["/src/d.pas"] = std::move(Hub->Watchers["/src/a.pas"]);
  Hub->Watchers.erase("/src/a.pas");
  Hub->WatchedInRemoval = Watcher.Get();
  rtl::TWeak<IHSAModuleNotifier> Weak(Watcher.Get());
  // Leaves two owners, the module's list and the hub's map, so the checks after Close see what
  // happens when both let go.
  Watcher.Reset();
  Hub->Log.clear();

  Module->Notifiers.Close();  // the module goes away
  EXPECT_EQ(Hub->Log, (TLog{"removed d.pas"}));
  EXPECT_TRUE(Hub->WatcherAliveInRemoval) << "freed while its own Destroyed was running";
  EXPECT_FALSE(Weak) << "freed once the host and the hub let go";
  EXPECT_TRUE(Hub->Watchers.empty());
}

TEST_F(NotifierAdapters, RenameWatcherIsSilentAfterDestroyedOrRemoval) {
  TFakeModule* Module = Services->AddModule("/src/a.pas");
  rtl::IPtr<IHSAModuleNotifier> Watcher = TIDEFileRenamedNotifier::AddNotifier("/src/a.pas", Hub.Get());
  auto* W = dynamic_cast<TIDEFileRenamedNotifier*>(rtl::GetObjectOf(Watcher));
  ASSERT_NE(W, nullptr);
  const int32_t Index = W->GetNotifierIndex();
  EXPECT_NE(Index, -1);

  // Called directly, with the module still holding the watcher and the hub keeping none in its
  // map. The watcher therefore has to remove itself from the module and set its index to -1.
  W->Destroyed();
  EXPECT_EQ(Hub->Log, (TLog{"removed a.pas"}));
  EXPECT_EQ(Module->Notifiers.Count(), 0);
  EXPECT_EQ(W->GetNotifierIndex(), -1);
  Watcher->ModuleRenamed("/src/b.pas");
  // A second Destroyed must not report the removal again.
  W->Destroyed();
  EXPECT_EQ(Hub->Log, (TLog{"removed a.pas"}));

  // Unregistered by its owner: nothing is reported any more either.
  Hub->Log.clear();
  rtl::IPtr<IHSAModuleNotifier> Second = TIDEFileRenamedNotifier::AddNotifier("/src/a.pas", Hub.Get());
  EXPECT_EQ(Module->Notifiers.Count(), 1);
  // Takes the watcher off the module without reporting a removal, because the owner asked for it.
  // The rename and the Destroyed that follow must stay silent as well.
  TIDEFileRenamedNotifier::Unregister(Second);
  TIDEFileRenamedNotifier::Unregister(nullptr);
  EXPECT_EQ(Module->Notifiers.Count(), 0);
  Module->Rename("/src/b.pas");
  Second->Destroyed();
  EXPECT_TRUE(Hub->Log.empty());
}

// --- paint notifiers ---------------------------------------------------------------------------

class PaintNotifiers : public ::testing::Test {
protected:
  void SetUp() override {
    // Notifiers are attached just between initialization and finalization, so each test needs this
    // first.
    InitializeOvIDENotifiers();
    // Ties Shown to Editor and every other view to no editor. The function captures the fixture,
    // so TearDown must put the earlier lookup back before the fixture goes away.
    PreviousLookup = TIDEEditorPaintNotifier::SetEditorForViewLookup([this](IHSAEditView* V) -> vcl::TWinControl* {
      return rtl::SameObject(V, Shown.Get()) ? Editor : nullptr;
    });
  }
  void TearDown() override {
    TIDEEditorPaintNotifier::SetEditorForViewLookup(std::move(PreviousLookup));
    // Takes off the notifiers whose callbacks capture this fixture; the initialization after it
    // leaves the library ready for whatever runs next.
    FinalizeOvIDENotifiers();
    InitializeOvIDENotifiers();
    // Freed last, when the lookup can no longer hand it out.
    rtl::FreeAndNil(Editor);
  }
  TPaintLineCallback Recorder() {
    return [this](vcl::TWinControl* E, int32_t Line, int32_t Logical) {
      Lines.push_back((E == Editor ? "editor " : "other ") + std::to_string(Line) + " " + std::to_string(Logical));
    };
  }

  TEditorForViewLookup PreviousLookup;
  vcl::TWinControl* Editor = rtl::Create<vcl::TWinControl>(nullptr);
  rtl::IPtr<TFakeView> Shown = rtl::New<TFakeView>();   // the view the editor shows
  rtl::IPtr<TFakeView> Hidden = rtl::New<TFakeView>();  // a view no editor shows
  vcl::TCanvas Canvas;
  TLog Lines;
};

TEST_F(PaintNotifiers, EachViewGetsOneNotifierThatReportsPaintedLinesAndTheirCanvas) {
  TIDEEditorPaintNotifier::EnsureHasNotifier(Shown, Recorder());
  // The second request for the same view must add nothing, or each painted line would be reported
  // twice.
  TIDEEditorPaintNotifier::EnsureHasNotifier(Shown, Recorder());
  TIDEEditorPaintNotifier::EnsureHasNotifier(Hidden, Recorder());
  TIDEEditorPaintNotifier::EnsureHasNotifier(nullptr, Recorder());
  EXPECT_EQ(Shown->Notifiers.Count(), 1);
  EXPECT_EQ(Hidden->Notifiers.Count(), 1);
  EXPECT_TRUE(TIDEEditorPaintNotifier::HasNotifier(Shown));

  std::vector<vcl::TCanvas*> Seen;
  // The probe asks for the canvas after each of the three lines, while the pass is open, so it is
  // seen three times; after EndPaint the answer is null again.
  Shown->Paint(&Canvas, 3, 5, [&] { Seen.push_back(TIDEEditorPaintNotifier::CanvasForView(Shown)); });
  EXPECT_EQ(Lines, (TLog{"editor -1 3", "editor -1 4", "editor -1 5"}));
  EXPECT_EQ(Seen, (std::vector<vcl::TCanvas*>{&Canvas, &Canvas, &Canvas}));
  EXPECT_EQ(TIDEEditorPaintNotifier::CanvasForView(Shown), nullptr) << "outside the paint pass";

  Lines.clear();
  // The canvas is recorded for this view too, although no line is reported: the callback needs an
  // editor, the canvas does not.
  Hidden->Paint(&Canvas, 1, 2, [&] { Seen.push_back(TIDEEditorPaintNotifier::CanvasForView(Hidden)); });
  EXPECT_TRUE(Lines.empty()) << "no editor shows that view";
  EXPECT_EQ(Seen.back(), &Canvas);
}

TEST_F(PaintNotifiers, DestroyedViewLosesItsNotifierAndHearsNothingMore) {
  TIDEEditorPaintNotifier::EnsureHasNotifier(Shown, Recorder());
  // This extra reference keeps the notifier alive after the view lets go, so a late PaintLine can
  // be sent to it directly.
  rtl::IPtr<IHSNEditViewNotifier> Notifier = Shown->Notifiers.List.at(0);
  Shown->Notifiers.Close();
  EXPECT_FALSE(TIDEEditorPaintNotifier::HasNotifier(Shown));
  Notifier->PaintLine(Shown, 1, "", &Canvas, {}, {}, {});
  EXPECT_TRUE(Lines.empty());
  EXPECT_EQ(TIDEEditorPaintNotifier::CanvasForView(Shown), nullptr);
}

TEST_F(PaintNotifiers, UnloadingTheLibraryTakesEveryPaintNotifierOffItsView) {
  TIDEEditorPaintNotifier::EnsureHasNotifier(Shown, Recorder());
  TIDEEditorPaintNotifier::EnsureHasNotifier(Hidden, Recorder());
  rtl::IPtr<IHSNEditViewNotifier> HeldByHost = Shown->Notifiers.List.at(0);

  // Removes the notifiers from views that are still alive, not just from the library's own
  // records.
  FinalizeOvIDENotifiers();
  EXPECT_EQ(Shown->Notifiers.Count(), 0);
  EXPECT_EQ(Hidden->Notifiers.Count(), 0);
  Shown->Paint(&Canvas, 1, 3);
  HeldByHost->PaintLine(Shown, 1, "", &Canvas, {}, {}, {});  // a host that kept a reference
  EXPECT_TRUE(Lines.empty());

  // Refused, since nothing would take the notifier off the view again once the library has been
  // finalized.
  TIDEEditorPaintNotifier::EnsureHasNotifier(Shown, Recorder());
  EXPECT_EQ(Shown->Notifiers.Count(), 0) << "nothing is attached after the finalization";
  // Initialization lifts the refusal, and the same view can get a notifier again.
  InitializeOvIDENotifiers();
  TIDEEditorPaintNotifier::EnsureHasNotifier(Shown, Recorder());
  EXPECT_EQ(Shown->Notifiers.Count(), 1);
}

}  // namespace
}  // namespace penmark
