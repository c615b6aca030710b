// The line-change tracker against a small host of test doubles (editor services, module services,
// buffers and views) and a hub double that knows some of the views, on the manual clock.
#include "Penmark/OvEditorLineChangeNotifier.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rtl/Clock.h"
#include "rtl/StringList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace penmark {
namespace {

using namespace hostapi;
using TLog = std::vector<std::string>;

template <class I>
class TNotifiers {
public:
  int32_t Add(I* N) {
    List.emplace_back(N);
    return static_cast<int32_t>(List.size() - 1);
  }
  void Remove(int32_t Index) {
    if (Index >= 0 && static_cast<size_t>(Index) < List.size()) rtl::IPtr<I> Gone = std::move(List[Index]);
  }
  int32_t Count() const {
    int32_t N = 0;
    for (const auto& E : List) N += E ? 1 : 0;
    return N;
  }
  template <class F>
  void ForEach(F&& Fn) {
    for (size_t K = 0; K < List.size(); ++K)
      if (rtl::IPtr<I> N = List[K]) Fn(N.Get());
  }
  // The host object goes away: each notifier leaves the list, then hears Destroyed.
  void Close() {
    for (auto& E : List)
      if (rtl::IPtr<I> N = std::move(E)) N->Destroyed();
  }
  std::vector<rtl::IPtr<I>> List;
};

class TFakeReader : public rtl::TInterfacedObject, public IHSAEditReader {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditReader)
public:
  explicit TFakeReader(const std::string* AText) : Text(AText) {}
  int32_t GetText(int32_t Position, char* Buffer, int32_t Count) override {
    if (Position < 0 || static_cast<size_t>(Position) >= Text->size()) return 0;
    const size_t N = std::min(static_cast<size_t>(Count), Text->size() - Position);
    Text->copy(Buffer, N, Position);
    return static_cast<int32_t>(N);
  }
  const std::string* Text;
};

class TFakeBuffer : public rtl::TInterfacedObject, public IHSAEditBuffer {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditBuffer)
public:
  TFakeBuffer(std::string AName, std::string AText) : Name(std::move(AName)), Text(std::move(AText)) {}
  std::string GetFileName() override { return Name; }
  rtl::IPtr<IHSAEditOptions> GetEditOptions() override { return nullptr; }
  rtl::IPtr<IHSAEditReader> CreateReader() override { return rtl::NewAs<IHSAEditReader, TFakeReader>(&Text); }
  std::string Name;
  std::string Text;
};

class TFakeView : public rtl::TInterfacedObject, public IHSAEditView {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditView)
public:
  explicit TFakeView(rtl::IPtr<TFakeBuffer> ABuffer) : Buffer(std::move(ABuffer)) {}
  rtl::IPtr<IHSAEditBuffer> GetBuffer() override { return rtl::IPtr<IHSAEditBuffer>(Buffer.Get()); }
  int32_t GetTopRow() override { return 1; }
  int32_t GetBottomRow() override { return 1; }
  int32_t GetLeftColumn() override { return 1; }
  int32_t GetRightColumn() override { return 1; }
  THSAEditPos GetCursorPos() override { return {}; }
  void SetCursorPos(const THSAEditPos&) override {}
  void MoveViewToCursor() override {}
  int32_t AddNotifier(IHSNEditViewNotifier*) override { return -1; }
  void RemoveNotifier(int32_t) override {}
  rtl::IPtr<TFakeBuffer> Buffer;
};

class TFakeSourceEditor : public rtl::TInterfacedObject, public IHSASourceEditor {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditor, IHSASourceEditor)
public:
  std::string GetFileName() override { return Views.empty() ? "" : Views[0]->Buffer->Name; }
  int32_t GetEditViewCount() override { return static_cast<int32_t>(Views.size()); }
  rtl::IPtr<IHSAEditView> GetEditView(int32_t Index) override { return rtl::IPtr<IHSAEditView>(Views.at(Index).Get()); }
  std::vector<rtl::IPtr<TFakeView>> Views;
};

class TFakeModule : public rtl::TInterfacedObject, public IHSAModule {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAModule)
public:
  std::string GetFileName() override { return Editor->GetFileName(); }
  int32_t GetModuleFileCount() override { return 1; }
  rtl::IPtr<IHSAEditor> GetModuleFileEditor(int32_t) override {
    return rtl::IPtr<IHSAEditor>(static_cast<IHSAEditor*>(Editor.Get()));
  }
  void ShowFilename(const std::string&) override {}
  int32_t AddNotifier(IHSAModuleNotifier*) override { return -1; }
  void RemoveNotifier(int32_t) override {}
  rtl::IPtr<TFakeSourceEditor> Editor = rtl::New<TFakeSourceEditor>();
};

class TFakeServices : public rtl::TInterfacedObject, public IHSAEditorServices, public IHSAModuleServices {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditorServices, IHSAModuleServices)
public:
  rtl::IPtr<IHSAEditView> GetTopView() override { return nullptr; }
  rtl::IPtr<IHSAEditBuffer> GetTopBuffer() override { return nullptr; }
  int32_t GetEditOptionsCount() override { return 0; }
  rtl::IPtr<IHSAEditOptions> GetEditOptions(int32_t) override { return nullptr; }
  int32_t AddNotifier(IHSNEditServicesNotifier* N) override { return EditNotifiers.Add(N); }
  void RemoveNotifier(int32_t Index) override { EditNotifiers.Remove(Index); }
  int32_t GetModuleCount() override { return static_cast<int32_t>(Modules.size()); }
  rtl::IPtr<IHSAModule> GetModule(int32_t Index) override { return rtl::IPtr<IHSAModule>(Modules.at(Index).Get()); }
  rtl::IPtr<IHSAModule> FindModule(const std::string&) override { return nullptr; }
  rtl::IPtr<IHSAModule> OpenModule(const std::string&) override { return nullptr; }

  // A module open in the host with one view of its file.
  TFakeView* Open(const std::string& Name, const std::string& Text) {
    auto M = rtl::New<TFakeModule>();
    M->Editor->Views.push_back(rtl::New<TFakeView>(rtl::New<TFakeBuffer>(Name, Text)));
    Modules.push_back(M);
    return M->Editor->Views.back().Get();
  }

  TNotifiers<IHSNEditServicesNotifier> EditNotifiers;
  std::vector<rtl::IPtr<TFakeModule>> Modules;
};

// The editor event hub as the tracker sees it: its callbacks write into a log, and it knows the views
// bound to its editors.
class TFakeHub : public rtl::TInterfacedObject,
                 public IOvLineChangedCallback,
                 public IOvFileModifiedCallback,
                 public IOvViewActivatedCallback,
                 public IOvEditorNotifier {
  OV_INTERFACES(rtl::TInterfacedObject, IOvLineChangedCallback, IOvFileModifiedCallback, IOvViewActivatedCallback,
                IOvEditorNotifier)
public:
  void FileLinesBeginDiff(const std::string& F) override { Log.push_back("begin " + Base(F)); }
  void FileLinesEndDiff(const std::string&) override { Log.push_back("end"); }
  void FileLineAdded(const std::string&, int32_t L) override { Log.push_back("added " + std::to_string(L)); }
  void FileLineRemoved(const std::string&, int32_t L) override { Log.push_back("removed " + std::to_string(L)); }
  void FileLineChanged(const std::string&, int32_t L) override { Log.push_back("changed " + std::to_string(L)); }
  void FileLineMoved(const std::string&, int32_t O, int32_t N) override {
    Log.push_back("moved " + std::to_string(O) + " " + std::to_string(N));
  }
  void FileLinesAfterDiffChanges(const std::string&, int32_t O, int32_t N) override {
    Log.push_back("after " + std::to_string(O) + " " + std::to_string(N));
  }
  void FileContentsChanged(const std::string& F, const std::string& Old, const std::string& New) override {
    Log.push_back("contents " + Base(F) + (Old == New ? " same" : " changed"));
    LastNewContents = New;
  }
  void ViewActivated(IHSNEditWindow*, IHSAEditView* V) override {
    Log.push_back("activated " + (V && V->GetBuffer() ? Base(V->GetBuffer()->GetFileName()) : std::string("-")));
  }

  rtl::IPtr<IHSAEditView> GetAnyViewForFilename(const std::string& F) override {
    auto It = Known.find(F);
    return It != Known.end() ? rtl::IPtr<IHSAEditView>(It->second) : nullptr;
  }
  // Nothing else of the hub is asked by the tracker.
  rtl::IPtr<IHSAEditView> GetViewForEditor(vcl::TWinControl*) override { return nullptr; }
  vcl::TWinControl* GetEditorForView(IHSAEditView*) override { return nullptr; }
  rtl::IPtr<IOvAPIReadOnlyList<IHSAEditView>> GetViewsForFilename(const std::string&) override { return nullptr; }
  rtl::IPtr<IOvAPIReadOnlyList<vcl::TWinControl>> GetEditorsForFilename(const std::string&) override { return nullptr; }
  vcl::TWinControl* GetAnyEditorForFilename(const std::string&) override { return nullptr; }
  rtl::IPtr<IHSAEditView> GetTopmostViewForFilename(const std::string&) override { return nullptr; }
  vcl::TWinControl* GetTopmostEditorForFilename(const std::string&) override { return nullptr; }
  std::string GetCodeLine(const std::string&, int32_t) override { return {}; }
  bool GetFileContents(const std::string&, rtl::TStrings*) override { return false; }
  void FocusTopEditor() override {}
  void FocusEditor(const std::string&) override {}
  bool IsIDEEditor(vcl::TWinControl*) override { return false; }
  rtl::IPtr<IOvEditorState> GetEditorState(vcl::TWinControl*) override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorEditViewEvents>> GetOnEditView() override { return nullptr; }
  rtl::IPtr<IOvFileDiffMulticastInterfaceList> GetOnFileDiff() override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorFileEvents>> GetOnFileOpenClose() override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorMouseEvents>> GetOnEditorMouse() override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorKeyboardEvents>> GetOnEditorKeyboard() override { return nullptr; }

  static std::string Base(const std::string& F) { return std::filesystem::path(F).filename().string(); }

  TLog Log;
  std::map<std::string, IHSAEditView*> Known;
  std::string LastNewContents;
};

std::string NumberedLines(int32_t Count) {
  std::string Text;
  for (int32_t K = 1; K <= Count; ++K) Text += "line" + std::to_string(K) + "\n";
  return Text;
}

class LineChangeTracking : public ::testing::Test {
protected:
  static constexpr char UnitName[] = "/src/Unit.pas";

  void SetUp() override {
    vcl::Application->ClearShownExceptions();
    Previous = VantrellIDEServices();
    SetVantrellIDEServices(static_cast<IHSAEditorServices*>(Services.Get()));
  }
  void TearDown() override {
    if (Tracker) {
      Tracker->ReleaseReferences();
      Tracker->UnregisterWithIDE();
    }
    SetVantrellIDEServices(Previous.Get());
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
  }

  // A file open in the host with a view that the hub knows, then the tracker registered.
  TFakeView* OpenKnown(const std::string& Name, const std::string& Text) {
    TFakeView* View = Services->Open(Name, Text);
    Hub->Known[Name] = View;
    return View;
  }
  void Start() {
    Tracker = rtl::New<TEditorLinesChangedNotifier>(Hub.Get(), Hub.Get(), Hub.Get());
    Tracker->RegisterWithIDE();
  }
  // The user's edit: the buffer gets the new text and the host tells the edit-services notifiers.
  void Edit(TFakeView* View, const std::string& NewText) {
    View->Buffer->Text = NewText;
    Services->EditNotifiers.ForEach([&](IHSNEditServicesNotifier* N) { N->EditorViewModified(nullptr, View); });
  }
  void Pump(uint32_t Ms) {
    for (uint32_t K = 0; K < Ms; ++K) {
      Clock.Advance(1);
      vcl::Application->ProcessMessages();
    }
  }

  rtl::TManualClockScope Clock{50'000};
  rtl::IPtr<rtl::IInterface> Previous;  // held: replacing it releases the global's reference
  rtl::IPtr<TFakeServices> Services = rtl::New<TFakeServices>();
  rtl::IPtr<TFakeHub> Hub = rtl::New<TFakeHub>();
  rtl::IPtr<TEditorLinesChangedNotifier> Tracker;
};

TEST_F(LineChangeTracking, EditsAreReportedAsZeroBasedDifferencesAfterThePause) {
  const struct {
    const char* Name;
    std::string Old;
    std::string New;
    TLog Expected;
  } Cases[] = {
      {"letter typed into line 10", NumberedLines(12),
       "line1\nline2\nline3\nline4\nline5\nline6\nline7\nline8\nline9\nline10x\nline11\nline12\n",
       {"begin Unit.pas", "changed 9", "end"}},
      {"empty line inserted after line 3", NumberedLines(10),
       "line1\nline2\nline3\n\nline4\nline5\nline6\nline7\nline8\nline9\nline10\n",
       {"begin Unit.pas", "added 3", "moved 3 4", "moved 4 5", "after 4 5", "end"}},
      {"line appended at the end", NumberedLines(10), NumberedLines(10) + "new\n",
       {"begin Unit.pas", "added 10", "end"}},
      {"only case and indentation changed", NumberedLines(10),
       "line1\nline2\nline3\nline4\nLINE5\n   line6\nline7\nline8\nline9\nline10\n", {"begin Unit.pas", "end"}},
      {"all text deleted", "a\nb\nc\n", "", {"begin Unit.pas", "removed 0", "removed 1", "removed 2", "end"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Services->Modules.clear();
    TFakeView* View = OpenKnown(UnitName, C.Old);
    Start();
    Hub->Log.clear();

    Edit(View, C.New);
    Pump(TEditorLinesChangedNotifier::UpdateDelayMs - 1);
    EXPECT_TRUE(Hub->Log.empty()) << "compared before the pause was over";
    Pump(1);
    TLog Expected = C.Expected;
    Expected.push_back("contents Unit.pas changed");  // also when no line differs
    EXPECT_EQ(Hub->Log, Expected);
    EXPECT_EQ(Tracker->GetFileContentsStr(UnitName), Hub->LastNewContents) << "the new text is the snapshot";
    EXPECT_TRUE(Tracker->GetInvalidatedFiles().empty());

    Hub->Log.clear();
    Pump(100);
    EXPECT_TRUE(Hub->Log.empty()) << "one comparison per pause";
    Tracker->ReleaseReferences();
    Tracker->UnregisterWithIDE();
  }
}

TEST_F(LineChangeTracking, TypingRestartsThePauseAndOneComparisonCoversEveryChange) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(5));
  TFakeView* Other = OpenKnown("/src/Other.pas", NumberedLines(3));
  Start();
  Edit(View, "line1x\nline2\nline3\nline4\nline5\n");
  Pump(20);
  Edit(View, "line1x\nline2\nline3\nline4\nline5y\n");
  Edit(Other, "line1\nline3\n");
  Pump(24);
  EXPECT_TRUE(Hub->Log.empty());
  Pump(1);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "changed 0", "changed 4", "end", "begin Other.pas", "removed 1",
                            "moved 2 1", "after 2 1", "end", "contents Unit.pas changed", "contents Other.pas changed"}));
}

TEST_F(LineChangeTracking, DeletingAllTextLeavesAnEmptySnapshotThatLaterTypingIsComparedWith) {
  TFakeView* View = OpenKnown(UnitName, "a\nb\n");
  Start();
  Edit(View, "");
  Pump(25);
  EXPECT_TRUE(Tracker->HasSnapshot(UnitName));
  EXPECT_EQ(Tracker->GetFileContentsStr(UnitName), "");
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 1), "") << "the deleted lines are gone from the snapshot";

  Hub->Log.clear();
  Edit(View, "x\n");
  Pump(25);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "added 0", "end", "contents Unit.pas changed"}));
  EXPECT_EQ(Tracker->GetCodeLine(UnitName, 1), "x");
}

TEST_F(LineChangeTracking, BrokenInvariantInTheTickIsReportedOnceAndSparesTheOtherFiles) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(3));
  Start();
  // A file no view of the hub shows, with no snapshot: there is nothing to compare it with.
  rtl::IPtr<TFakeView> Stray = rtl::New<TFakeView>(rtl::New<TFakeBuffer>("/src/Stray.pas", "s\n"));
  Edit(Stray.Get(), "s\nt\n");
  Edit(View, "line1\nline2\nline3 changed\n");
  Pump(25);
  ASSERT_EQ(vcl::Application->ShownExceptions().size(), 1u);
  EXPECT_NE(vcl::Application->ShownExceptions()[0].find("Assertion failure"), std::string::npos);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "changed 2", "end", "contents Unit.pas changed"}));
  EXPECT_TRUE(Tracker->GetInvalidatedFiles().empty());

  Hub->Log.clear();
  Edit(View, "line1\nline2\nline3 changed again\n");
  Pump(100);
  EXPECT_EQ(vcl::Application->ShownExceptions().size(), 1u) << "the failing file fired again";
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "changed 2", "end", "contents Unit.pas changed"}));
  vcl::Application->ClearShownExceptions();
}

TEST_F(LineChangeTracking, ClosingAFileReportsItsPendingChangesFirst) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(3));
  Start();
  Edit(View, "line1\nline2\n");
  Tracker->FileClosed(UnitName);
  EXPECT_EQ(Hub->Log, (TLog{"begin Unit.pas", "removed 2", "end", "contents Unit.pas changed"}));
  EXPECT_FALSE(Tracker->HasSnapshot(UnitName));
  Hub->Log.clear();
  Pump(50);
  EXPECT_TRUE(Hub->Log.empty());
}

TEST_F(LineChangeTracking, SnapshotsAnswerTheQueriesFromRegistrationEditorsOrDisk) {
  Services->Open("/src/Open.pas", "first\nsecond\n");  // open before the tracker starts; the hub knows no view
  std::string Templ = (std::filesystem::temp_directory_path() / "ov-tracking-XXXXXX").string();
  ASSERT_NE(mkdtemp(Templ.data()), nullptr);
  const std::string OnDisk = Templ + "/Disk.pas";
  std::ofstream(OnDisk) << "from\ndisk\n";
  const std::string EmptyOnDisk = Templ + "/Empty.pas";
  std::ofstream(EmptyOnDisk) << "";
  Start();
  EXPECT_NE(Tracker->GetNotifierIndex(), -1);

  EXPECT_EQ(Tracker->GetCodeLine("/src/Open.pas", 2), "second");
  EXPECT_EQ(Tracker->GetCodeLine("/SRC/open.PAS", 1), "first") << "file names without regard to case";
  EXPECT_EQ(Tracker->GetCodeLine("/src/Open.pas", 0), "");
  EXPECT_EQ(Tracker->GetCodeLine("/src/Open.pas", 3), "");
  EXPECT_EQ(Tracker->GetFileContentsStr("/src/Open.pas"), "first\nsecond\n");

  rtl::TStringList Copy;
  EXPECT_TRUE(Tracker->GetFileContents(OnDisk, &Copy));
  EXPECT_EQ(Copy.GetText(), "from\ndisk\n");
  EXPECT_FALSE(Tracker->EnsureHasFileContents(EmptyOnDisk)) << "an empty file on disk gives no snapshot";
  EXPECT_FALSE(Tracker->GetFileContents("/src/Nowhere.pas", &Copy));
  EXPECT_EQ(Tracker->GetFileContentsStr("/src/Nowhere.pas"), "");

  // An editor's empty text is a snapshot even though the file on disk still has text.
  const std::string Emptied = Templ + "/Emptied.pas";
  std::ofstream(Emptied) << "saved\ntext\n";
  OpenKnown(Emptied, "");
  EXPECT_TRUE(Tracker->EnsureHasFileContents(Emptied));
  EXPECT_EQ(Tracker->GetFileContentsStr(Emptied), "");
  std::error_code Ec;
  std::filesystem::remove_all(Templ, Ec);
}

TEST_F(LineChangeTracking, ActivationsArePassedOnAndNothingHappensAfterDestroyed) {
  TFakeView* View = OpenKnown(UnitName, NumberedLines(3));
  Start();
  Services->EditNotifiers.ForEach([&](IHSNEditServicesNotifier* N) { N->EditorViewActivated(nullptr, View); });
  EXPECT_EQ(Hub->Log, (TLog{"activated Unit.pas"}));

  Edit(View, "changed\n");
  Services->EditNotifiers.Close();  // the editor services go away
  EXPECT_EQ(Tracker->GetNotifierIndex(), -1);
  Edit(View, "changed again\n");
  Tracker->EditorViewModified(nullptr, View);
  Pump(100);
  EXPECT_EQ(Hub->Log, (TLog{"activated Unit.pas"}));
  EXPECT_FALSE(Tracker->GetUpdateTimer()->GetEnabled());
}

TEST(LineChangeTrackerCreation, NeedsALineCallback) {
  EXPECT_THROW(rtl::New<TEditorLinesChangedNotifier>(nullptr, nullptr, nullptr), rtl::EAssertionFailed);
}

}  // namespace
}  // namespace penmark
