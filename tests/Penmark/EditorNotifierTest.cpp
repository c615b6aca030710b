// The editor event hub on the host substitute: the host binds views to its code editors through the
// patchable set-edit-view slot that the method hooks detour, reports files opened, renamed and
// closed, and tells of every text change; time runs on the manual clock.
#include "Penmark/OvEditorNotifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Penmark/OvIDEMethodHooks.h"
#include "Shared/OvHSAPIUtils.h"
#include "host/Host.h"
#include "host/IDEForms.h"
#include "platform/host/HostTestSupport.h"
#include "rtl/Clock.h"
#include "rtl/StringList.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace penmark {
namespace {

using namespace hostapi;
using hosttest::TLog;
using rtl::IPtr;
using std::string;
using vcl::TWinControl;

string Base(const string& F) { return std::filesystem::path(F).filename().string(); }

string ViewName(IHSAEditView* View) {
  if (!View) return "-";
  IPtr<IHSAEditBuffer> Buffer = View->GetBuffer();
  return Buffer ? Base(Buffer->GetFileName()) : "no buffer";
}

string Lines(int32_t Count) {
  string Text;
  for (int32_t K = 1; K <= Count; ++K) Text += "line" + std::to_string(K) + "\n";
  return Text;
}

string Upper(string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
  return S;
}

string MessageOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "no exception";
}

// --- listeners -----------------------------------------------------------------------------------

class TFileLog : public rtl::TInterfacedObject, public IOvEditorFileEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorFileEvents)
public:
  explicit TFileLog(TLog* ALog) : Log(ALog) {}
  void FileOpened(const string& F) override { Log->push_back("opened " + Base(F)); }
  void FileClosed(const string& F) override { Log->push_back("closed " + Base(F)); }
  void FileRenamed(const string& O, const string& N) override { Log->push_back("renamed " + Base(O) + " " + Base(N)); }
  TLog* Log;
};

class TDiffLog : public rtl::TInterfacedObject, public IOvEditorFileDiffEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorFileDiffEvents)
public:
  explicit TDiffLog(TLog* ALog) : Log(ALog) {}
  void EditLineBeginDiff(const string& F) override { Log->push_back("begin " + Base(F)); }
  void EditLineEndDiff(const string&) override { Log->push_back("end"); }
  void EditLineAdded(const string&, int32_t L) override { Log->push_back("added " + std::to_string(L)); }
  void EditLineRemoved(const string&, int32_t L) override { Log->push_back("removed " + std::to_string(L)); }
  void EditLineChanged(const string&, int32_t L) override { Log->push_back("changed " + std::to_string(L)); }
  void EditLineMoved(const string&, int32_t O, int32_t N) override {
    Log->push_back("moved " + std::to_string(O) + " " + std::to_string(N));
  }
  void EditLineAfterDiffChanges(const string&, int32_t O, int32_t N) override {
    Log->push_back("after " + std::to_string(O) + " " + std::to_string(N));
  }
  bool MayContainItemInFileAtLine(const string&, int32_t) override {
    ADD_FAILURE() << "the hub never asks this";
    return false;
  }
  TLog* Log;
};

class TContentsLog : public rtl::TInterfacedObject, public IOvFileChangedEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvFileChangedEvents)
public:
  explicit TContentsLog(TLog* ALog) : Log(ALog) {}
  void FileContentsChanged(const string& F, const string& Old, const string& New) override {
    Log->push_back(Base(F) + ": [" + Old + "] -> [" + New + "]");
  }
  TLog* Log;
};

// Logs with a name, so that the order of several listeners shows; may raise when told.
class TEditViewLog : public rtl::TInterfacedObject, public IOvEditorEditViewEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorEditViewEvents)
public:
  TEditViewLog(TLog* ALog, string AName) : Log(ALog), Name(std::move(AName)) {}
  void SetEditView(TWinControl* Editor, IHSAEditView* View) override {
    Log->push_back(Name + ": " + Editor->GetName() + " shows " + ViewName(View));
    if (Raises) throw rtl::Exception("listener failed");
  }
  void EditorResized(TWinControl* Editor) override { Log->push_back(Name + ": " + Editor->GetName() + " resized"); }
  TLog* Log;
  string Name;
  bool Raises = false;
};

class TEditViewLog2 : public TEditViewLog, public IOvEditorEditViewEvents2 {
  OV_INTERFACES(TEditViewLog, IOvEditorEditViewEvents2)
public:
  using TEditViewLog::TEditViewLog;
  void SetEditView(TWinControl* Editor, IHSAEditView* View) override { TEditViewLog::SetEditView(Editor, View); }
  void EditorResized(TWinControl* Editor) override { TEditViewLog::EditorResized(Editor); }
  void EditorViewActivated(IHSNEditWindow*, IHSAEditView* View) override {
    Log->push_back(Name + ": activated " + ViewName(View));
  }
};

// --- the fixture -----------------------------------------------------------------------------------

class EditorNotifier : public hosttest::HostTest {
protected:
  void TearDown() override {
    // The hub and the hooks go before the host, as the library unloads before the host stops.
    FinalizeOvEditorNotifier();
    FinalizeOvIDEMethodHooks();
    Editors.clear();
    HostTest::TearDown();
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
  }

  TEditorNotifier* Hub() { return penmark::EditorNotifier(); }
  host::TEditControl* MainEditor() const { return Host->GetEditWindowForm()->GetEditControl(); }
  static host::TEditView* ViewOf(host::TModule* M, int32_t K = 0) { return M->GetSourceEditor()->Views(K); }
  string PathOf(const string& Name) const { return (FDir / Name).string(); }

  // Another code editor of the host, on the edit window's form; it binds through the same slot.
  host::TEditControl* NewEditor(const string& Name) {
    auto* E = rtl::Create<host::TEditControl>(nullptr);
    Editors.emplace_back(E);
    E->SetName(Name);
    E->SetParent(Host->GetEditWindowForm());
    E->SetBounds(0, 0, 200, 100);
    return E;
  }

  std::vector<string> Names(const IPtr<IOvAPIReadOnlyList<TWinControl>>& List) {
    std::vector<string> R;
    for (int32_t K = 0; K < List->GetCount(); ++K) R.push_back(List->GetItem(K)->GetName());
    return R;
  }

  void Pump(uint32_t Ms) {
    for (uint32_t K = 0; K < Ms; ++K) {
      Clock.Advance(1);
      vcl::Application->ProcessMessages();
    }
  }

  rtl::TManualClockScope Clock{50'000};
  std::vector<std::unique_ptr<host::TEditControl, rtl::TObjectFree>> Editors;
};

// --- editors and views ---------------------------------------------------------------------------

TEST_F(EditorNotifier, BindingsTeachTheHubWhichEditorShowsWhichView) {
  Hub()->GetOnEditView()->Add(rtl::New<TEditViewLog>(&Log, "L"));
  host::TModule* A = Open("Unit1.pas", "a\n");
  host::TModule* B = Open("Unit2.pas", "b\n");  // the main editor shows it now
  host::TEditControl* E1 = NewEditor("E1");
  E1->SetEditView(ViewOf(A));

  EXPECT_EQ(Hub()->GetEditorForView(ViewOf(A)), E1);
  EXPECT_EQ(Hub()->GetEditorForView(ViewOf(B)), MainEditor());
  EXPECT_TRUE(rtl::SameObject(Hub()->GetViewForEditor(E1).Get(), static_cast<IHSAEditView*>(ViewOf(A))));
  EXPECT_EQ(Names(Hub()->GetKnownEditors()), (std::vector<string>{"Editor", "E1"}));
  EXPECT_EQ(Hub()->GetKnownViews()->GetCount(), 2);
  EXPECT_EQ(Hub()->GetFilenameForEditor(MainEditor()), B->GetFileName());
  EXPECT_EQ(Names(Hub()->GetEditorsForFilename(A->GetFileName())), (std::vector<string>{"E1"}));
  EXPECT_EQ(Hub()->GetEditorsForFilename(Upper(A->GetFileName()))->GetCount(), 0) << "exact names";
  EXPECT_EQ(Hub()->GetViewsForFilename(A->GetFileName())->GetCount(), 1);
  EXPECT_EQ(Hub()->GetAnyEditorForFilename(B->GetFileName()), MainEditor());
  EXPECT_EQ(Hub()->GetAnyViewForFilename(PathOf("Other.pas")), nullptr);

  // A view without a buffer (its module closed) leaves the mapping as it was; no view at all forgets
  // the editor. The listeners hear of both.
  IPtr<host::TEditView> Stale(ViewOf(B));
  ASSERT_TRUE(Host->CloseModule(B));  // the main editor shows A again
  E1->SetEditView(Stale.Get());
  EXPECT_TRUE(rtl::SameObject(Hub()->GetViewForEditor(E1).Get(), static_cast<IHSAEditView*>(ViewOf(A))));
  E1->SetEditView(nullptr);
  EXPECT_EQ(Hub()->GetViewForEditor(E1), nullptr);
  EXPECT_EQ(Names(Hub()->GetKnownEditors()), (std::vector<string>{"Editor"}));
  EXPECT_EQ(Hub()->GetFilenameForEditor(E1), "");
  EXPECT_EQ(Hub()->GetEditorForView(ViewOf(A)), MainEditor());

  // Controls of another class are no IDE editors.
  std::unique_ptr<vcl::TCustomControl, rtl::TObjectFree> Plain(rtl::Create<vcl::TCustomControl>(nullptr));
  host::SetEditViewSlot()(Plain.get(), ViewOf(A));
  EXPECT_FALSE(Hub()->IsIDEEditor(Plain.get()));
  EXPECT_FALSE(Hub()->IsIDEEditor(nullptr));
  EXPECT_TRUE(Hub()->IsIDEEditor(E1));

  EXPECT_EQ(Log, (TLog{"L: Editor shows Unit1.pas", "L: Editor shows Unit2.pas", "L: E1 shows Unit1.pas",
                       "L: Editor shows Unit1.pas", "L: E1 shows no buffer", "L: E1 shows -"}));
}

TEST_F(EditorNotifier, AListenerThatRaisesDoesNotKeepTheOthersFromBeingTold) {
  auto First = rtl::New<TEditViewLog>(&Log, "first");
  First->Raises = true;
  Hub()->GetOnEditView()->Add(First);
  Hub()->GetOnEditView()->Add(rtl::New<TEditViewLog>(&Log, "second"));

  host::TModule* A = Open("Unit1.pas", "a\n");
  EXPECT_EQ(Log, (TLog{"first: Editor shows Unit1.pas", "second: Editor shows Unit1.pas"}));
  EXPECT_EQ(Hub()->GetEditorForView(ViewOf(A)), MainEditor());
  EXPECT_EQ(MainEditor()->GetEditView(), ViewOf(A));
}

TEST_F(EditorNotifier, TheEditorsOwnResizeHandlerRunsBeforeTheResizeEvent) {
  Hub();
  host::TModule* A = Open("Unit1.pas", "a\n");
  Hub()->GetOnEditView()->Add(rtl::New<TEditViewLog>(&Log, "L"));
  host::TEditControl* E1 = NewEditor("E1");
  struct TOwnHandler {
    TLog* Log;
    bool Raises = false;
    void Resized(rtl::TObject*) {
      Log->push_back("own handler");
      if (Raises) throw rtl::Exception("resize failed");
    }
  } Own{&Log};
  E1->OnResize = rtl::MakeMethod(&Own, &TOwnHandler::Resized);

  E1->SetEditView(ViewOf(A));
  E1->SetEditView(ViewOf(A));  // chained once only
  Log.clear();
  E1->SetBounds(0, 0, 300, 200);
  Own.Raises = true;
  E1->SetBounds(0, 0, 400, 200);
  EXPECT_EQ(Log, (TLog{"own handler", "L: E1 resized", "own handler", "L: E1 resized"}));

  // When the hub goes, the editor gets its own handler back.
  FinalizeOvEditorNotifier();
  Own.Raises = false;
  Log.clear();
  E1->SetBounds(0, 0, 500, 200);
  EXPECT_EQ(Log, (TLog{"own handler"}));
}

TEST_F(EditorNotifier, AnEditorThatIsDestroyedIsForgottenEverywhere) {
  Hub();
  host::TModule* A = Open("Unit1.pas", "a\n");
  host::TEditControl* E1 = NewEditor("E1");
  host::TEditView* A2 = A->GetSourceEditor()->AddView();
  E1->SetEditView(A2);
  ASSERT_EQ(Hub()->GetEditorForView(A2), E1);

  Editors.clear();  // frees E1
  EXPECT_EQ(Hub()->GetEditorForView(A2), nullptr);
  EXPECT_EQ(Names(Hub()->GetKnownEditors()), (std::vector<string>{"Editor"}));
  EXPECT_EQ(Names(Hub()->GetEditorsForFilename(A->GetFileName())), (std::vector<string>{"Editor"}));
}

TEST_F(EditorNotifier, TopmostEditorAndViewFollowTheHostsTopView) {
  Hub();
  host::TModule* A = Open("Unit1.pas", "a\n");
  host::TEditControl* E1 = NewEditor("E1");
  host::TEditView* A2 = A->GetSourceEditor()->AddView();
  E1->SetEditView(A2);

  // The main editor shows A's first view, which is the host's top view; also for the name in other
  // letters, which the exact queries do not know.
  EXPECT_EQ(Hub()->GetTopmostEditorForFilename(A->GetFileName()), MainEditor());
  EXPECT_EQ(Hub()->GetTopmostViewForFilename(A->GetFileName()).Get(), static_cast<IHSAEditView*>(ViewOf(A)));
  EXPECT_EQ(Hub()->GetTopmostEditorForFilename(Upper(A->GetFileName())), MainEditor());

  // With another file in front: the first of A's editors that can take the focus.
  Open("Unit2.pas", "b\n");
  EXPECT_EQ(Hub()->GetTopmostEditorForFilename(A->GetFileName()), E1);
  EXPECT_EQ(Hub()->GetTopmostViewForFilename(A->GetFileName()).Get(), static_cast<IHSAEditView*>(A2));
  E1->SetEnabled(false);
  host::TEditControl* E2 = NewEditor("E2");
  E2->SetEditView(ViewOf(A));
  EXPECT_EQ(Hub()->GetTopmostEditorForFilename(A->GetFileName()), E2);
  E2->SetEnabled(false);
  EXPECT_EQ(Hub()->GetTopmostEditorForFilename(A->GetFileName()), E1) << "none can: the first";
  EXPECT_EQ(Hub()->GetTopmostEditorForFilename(PathOf("Other.pas")), nullptr);
  EXPECT_EQ(Hub()->GetTopmostViewForFilename(PathOf("Other.pas")), nullptr);
}

TEST_F(EditorNotifier, FocusEditorFocusesTheFilesTopmostEditor) {
  Hub();
  host::TModule* A = Open("Unit1.pas", "a\n");
  host::TEditControl* E1 = NewEditor("E1");
  E1->SetEditView(A->GetSourceEditor()->AddView());
  Open("Unit2.pas", "b\n");  // in front, in the main editor
  MainEditor()->SetFocus();

  Hub()->FocusEditor(PathOf("Other.pas"));
  EXPECT_TRUE(MainEditor()->Focused()) << "no editor for the file: nothing changes";
  Hub()->FocusEditor(A->GetFileName());
  EXPECT_TRUE(E1->Focused());
  Hub()->FocusTopEditor();
  EXPECT_TRUE(MainEditor()->Focused());
  // Back to the main form before the host frees the edit window: a form freed with the focus inside
  // it would stay the screen's active form.
  Host->GetMainForm()->SetFocus();
}

// --- files -----------------------------------------------------------------------------------------

TEST_F(EditorNotifier, FileOpenedIsRaisedOncePerFileUntilItIsClosed) {
  Hub()->GetOnFileOpenClose()->Add(rtl::New<TFileLog>(&Log));
  // The host reports the opening twice (opening, opened) and binds the view; a second view is bound
  // to another editor, and the name comes once more in other letters.
  host::TModule* A = Open("Unit1.pas", "a\n");
  NewEditor("E1")->SetEditView(A->GetSourceEditor()->AddView());
  Hub()->FileOpened(Upper(A->GetFileName()));
  EXPECT_EQ(Log, (TLog{"opened Unit1.pas"}));

  const string Name = A->GetFileName();
  ASSERT_TRUE(Host->CloseModule(A));
  EXPECT_EQ(Log, (TLog{"opened Unit1.pas", "closed Unit1.pas"}));
  EXPECT_FALSE(Hub()->GetFileOpenedEventFired(Name));
  EXPECT_EQ(Hub()->GetFileRenamedNotifier(Name), nullptr);

  Host->OpenModule(Name);
  EXPECT_EQ(Log, (TLog{"opened Unit1.pas", "closed Unit1.pas", "opened Unit1.pas"}));
}

TEST_F(EditorNotifier, ANewUnitNotOnDiskIsReportedOpenedAtItsBindingAndClosed) {
  Hub()->GetOnFileOpenClose()->Add(rtl::New<TFileLog>(&Log));
  std::string Error;
  host::TModule* N = Host->NewModule(PathOf("Unit9.pas"), "unit Unit9;\n", &Error);
  ASSERT_NE(N, nullptr) << Error;
  EXPECT_EQ(Hub()->GetCodeLine(N->GetFileName(), 1), "unit Unit9;");
  ASSERT_TRUE(Host->CloseModule(N));
  EXPECT_EQ(Log, (TLog{"opened Unit9.pas", "closed Unit9.pas"}));
}

TEST_F(EditorNotifier, ARenameMovesTheWatcherAndTheOpenedMarkToTheNewName) {
  Hub()->GetOnFileOpenClose()->Add(rtl::New<TFileLog>(&Log));
  host::TModule* A = Open("Unit1.pas", "a\n");
  ASSERT_EQ(A->Notifiers().Count(), 1);
  const string Old = A->GetFileName();

  // The host reports it twice (renamed, after rename): one event. Showing the renamed file again
  // reports no opening.
  Host->RenameModule(A, PathOf("Renamed.pas"));
  Open("Unit2.pas", "b\n");
  Host->ShowModule(A);
  EXPECT_EQ(Log, (TLog{"opened Unit1.pas", "renamed Unit1.pas Renamed.pas", "opened Unit2.pas"}));
  EXPECT_EQ(Hub()->GetFileRenamedNotifier(Old), nullptr);
  EXPECT_NE(Hub()->GetFileRenamedNotifier(A->GetFileName()), nullptr);
  EXPECT_FALSE(Hub()->GetFileOpenedEventFired(Old));
  EXPECT_TRUE(Hub()->GetFileOpenedEventFired(A->GetFileName()));
  EXPECT_EQ(A->Notifiers().Count(), 1) << "no second watcher for the renamed file";
  EXPECT_EQ(Hub()->GetCodeLine(A->GetFileName(), 1), "a");

  // A later rename is reported once.
  Log.clear();
  Host->RenameModule(A, PathOf("Again.pas"));
  EXPECT_EQ(Log, (TLog{"renamed Renamed.pas Again.pas"}));

  // A file opened under the old name is a file opened; closing the renamed one takes its watcher.
  host::TModule* Reopened = Host->OpenModule(Old);
  ASSERT_NE(Reopened, nullptr);
  EXPECT_EQ(Reopened->Notifiers().Count(), 1);
  IPtr<host::TModule> Closed(A);
  ASSERT_TRUE(Host->CloseModule(A));
  EXPECT_EQ(Log, (TLog{"renamed Renamed.pas Again.pas", "opened Unit1.pas", "closed Again.pas"}));
  EXPECT_EQ(Hub()->GetFileRenamedNotifier(Closed->GetFileName()), nullptr);
}

TEST_F(EditorNotifier, AModuleThatGoesAwayWithoutClosingNoticeTakesItsWatcher) {
  Hub();
  host::TModule* A = Open("Unit1.pas", "a\n");
  IPtr<IHSAModuleNotifier> Watcher(Hub()->GetFileRenamedNotifier(A->GetFileName()));
  ASSERT_TRUE(Watcher);
  Watcher->Destroyed();  // what the host calls when the module goes
  EXPECT_EQ(Hub()->GetFileRenamedNotifier(A->GetFileName()), nullptr);
  EXPECT_EQ(A->Notifiers().Count(), 0);
}

// --- line differences and contents -----------------------------------------------------------------

TEST_F(EditorNotifier, EditsRaiseOneBasedFileDiffEventsAfterThePause) {
  Hub();  // before the file: the hub learns the view the host binds
  const string Text = Lines(12);
  host::TModule* A = Open("Unit1.pas", Text);
  host::TEditView* View = ViewOf(A);
  TLog Contents;
  Hub()->GetOnFileDiff()->Add(rtl::New<TDiffLog>(&Log));
  Hub()->GetOnFileContentsChange()->Add(rtl::New<TContentsLog>(&Contents));

  View->SetCursorPos(THSAEditPos{7, 10});
  View->InsertText("x");
  Pump(24);
  EXPECT_TRUE(Log.empty()) << "nothing before the 25 ms pause";
  Pump(2);
  EXPECT_EQ(Log, (TLog{"begin Unit1.pas", "changed 10", "end"}));
  string Typed = Text;
  Typed.replace(Typed.find("line10"), 6, "line10x");
  EXPECT_EQ(Contents, (TLog{"Unit1.pas: [" + Text + "] -> [" + Typed + "]"}));

  // A line inserted after line 3: the lines after it move down by one.
  Log.clear();
  ASSERT_TRUE(View->InsertLines(4, ""));
  Pump(30);
  EXPECT_EQ(Log, (TLog{"begin Unit1.pas", "added 4", "moved 4 5", "moved 5 6", "after 5 6", "end"}));

  // A line appended after the last one, and the first line deleted.
  Log.clear();
  ASSERT_TRUE(View->InsertLines(14, "line13"));
  Pump(30);
  ASSERT_TRUE(View->DeleteLines(1, 1));
  Pump(30);
  EXPECT_EQ(Log, (TLog{"begin Unit1.pas", "added 14", "end", "begin Unit1.pas", "removed 1", "moved 2 1",
                       "moved 3 2", "after 3 2", "end"}));
}

TEST_F(EditorNotifier, TrackerLinesReachTheListenersOneBased) {
  Hub()->GetOnFileDiff()->Add(rtl::New<TDiffLog>(&Log));
  IOvLineChangedCallback* Tracked = Hub();
  Tracked->FileLinesBeginDiff("/src/A.pas");
  Tracked->FileLineAdded("/src/A.pas", 0);
  Tracked->FileLineRemoved("/src/A.pas", 1);
  Tracked->FileLineChanged("/src/A.pas", 2);
  Tracked->FileLineMoved("/src/A.pas", 0, 3);
  Tracked->FileLinesAfterDiffChanges("/src/A.pas", 4, 5);
  Tracked->FileLinesEndDiff("/src/A.pas");
  EXPECT_EQ(Log, (TLog{"begin A.pas", "added 1", "removed 2", "changed 3", "moved 1 4", "after 5 6", "end"}));
}

TEST_F(EditorNotifier, CodeLinesComeFromTheSnapshot) {
  host::TModule* A = Open("Unit1.pas", "unit Unit1;\n\t  begin\nend.\n");
  const string F = A->GetFileName();

  EXPECT_EQ(Hub()->GetCodeLine(F, 1), "unit Unit1;");
  EXPECT_EQ(Hub()->GetCodeLine(F, 0), "");
  EXPECT_EQ(Hub()->GetCodeLine(F, 99), "");
  std::unique_ptr<rtl::TStringList, rtl::TObjectFree> Lines(rtl::Create<rtl::TStringList>());
  EXPECT_TRUE(Hub()->GetFileContents(F, Lines.get()));
  EXPECT_EQ(Lines->Count(), 3);
  EXPECT_EQ(Hub()->GetFileContentsStr(F), "unit Unit1;\n\t  begin\nend.\n");
  EXPECT_FALSE(Hub()->GetFileContents(PathOf("Missing.pas"), Lines.get()));

  // The host helpers read the hub's lines while it lives.
  EXPECT_EQ(FirstCodeColumn(F, 2), 4);
  FinalizeOvEditorNotifier();
  EXPECT_EQ(FirstCodeColumn(F, 2), 0);
}

TEST_F(EditorNotifier, ViewActivationsReachTheListenersThatAnswerTheSecondInterface) {
  Hub()->GetOnEditView()->Add(rtl::New<TEditViewLog>(&Log, "plain"));
  IPtr<TEditViewLog2> Second = rtl::New<TEditViewLog2>(&Log, "second");
  Hub()->GetOnEditView()->Add(IPtr<IOvEditorEditViewEvents>(static_cast<IOvEditorEditViewEvents2*>(Second.Get())));
  Open("Unit1.pas", "a\n");
  EXPECT_EQ(Log, (TLog{"plain: Editor shows Unit1.pas", "second: Editor shows Unit1.pas", "second: activated Unit1.pas"}));
}

// --- the hub itself ----------------------------------------------------------------------------------

TEST_F(EditorNotifier, RegistersWithTheHostAndUnregistersWhenItGoes) {
  host::TModule* A = Open("Unit1.pas", "a\n");  // before the hub: learnt at its next binding
  Hub();
  EXPECT_EQ(Host->IDENotifiers().Count(), 1);
  EXPECT_EQ(Host->EditServicesNotifiers().Count(), 1);
  EXPECT_NE(Hub()->GetOpenCloseNotifierIndex(), -1);
  EXPECT_EQ(Hub()->GetKnownEditors()->GetCount(), 0);
  EXPECT_EQ(Hub()->GetCodeLine(A->GetFileName(), 1), "a") << "the tracker took the open files";
  Host->ShowModule(A);
  EXPECT_EQ(Hub()->GetKnownEditors()->GetCount(), 1);
  EXPECT_EQ(A->Notifiers().Count(), 1);

  FinalizeOvEditorNotifier();
  EXPECT_EQ(EditorNotifierNoCreate(), nullptr);
  EXPECT_EQ(Host->IDENotifiers().Count(), 0);
  EXPECT_EQ(Host->EditServicesNotifiers().Count(), 0);
  EXPECT_EQ(A->Notifiers().Count(), 0);
  // A binding after that brings a new hub.
  Host->ShowModule(A);
  ASSERT_NE(EditorNotifierNoCreate(), nullptr);
  EXPECT_EQ(EditorNotifierNoCreate()->GetEditorForView(ViewOf(A)), MainEditor());
}

TEST_F(EditorNotifier, OneHubAnsweringItsInterfacesAndTheTimerProvider) {
  TEditorNotifier* H = Hub();
  EXPECT_EQ(MessageOf([] { rtl::Create<TEditorNotifier>(); }).rfind("Creating multiple instances of singleton TEditorNotifier", 0),
            0u);
  EXPECT_EQ(Hub(), H);

  IPtr<IOvEditorNotifier> N(static_cast<IOvEditorNotifier*>(H));
  EXPECT_TRUE(rtl::Supports<IOvEditorNotifier3>(N));
  EXPECT_TRUE(rtl::Supports<IOvIDENotifier>(N));
  IPtr<IOvPascalParserProvider> Parsers = rtl::Supports<IOvPascalParserProvider>(N);
  ASSERT_TRUE(Parsers);
  EXPECT_TRUE(rtl::SameObject(Parsers->GetPascalParser().Get(), Parsers->GetPascalParser().Get()))
      << "one parser, made on the first request";
  Parsers.Reset();

  IPtr<IOvTimerProvider> Timers = rtl::Supports<IOvTimerProvider>(N);
  ASSERT_TRUE(Timers);
  EXPECT_EQ(rtl::Supports<IOvTimerProvider>(N).Get(), Timers.Get());
  const TOvTimerId Id = Timers->AddTimer(50, false, nullptr);
  N.Reset();  // references to the hub itself must go before it does
  FinalizeOvEditorNotifier();
  EXPECT_EQ(Timers->GetTimerGranularity(Id), 50u) << "a plug-in's reference keeps the provider";
}

// The parser reads what the line-change tracker holds for a file, and sees edits after the pause.
TEST_F(EditorNotifier, ThePascalParserReadsTheTrackersSnapshots) {
  struct TParsedLog : rtl::TInterfacedObject, IOvPascalParserFileParsedEvents {
    OV_INTERFACES(rtl::TInterfacedObject, IOvPascalParserFileParsedEvents)
  public:
    std::vector<rtl::IPtr<IOvPasFileParseResults>> Results;
    void FileParsed(const string&, bool Success, IOvPasFileParseResults* R) override {
      if (Success) Results.emplace_back(R);
    }
  };
  Hub();
  host::TModule* A = Open("Unit1.pas", "unit Unit1;\ninterface\nimplementation\nend.\n");
  auto Parser = rtl::Supports<IOvPascalParserProvider>(static_cast<IOvEditorNotifier*>(Hub()))->GetPascalParser();
  auto Log = rtl::New<TParsedLog>();
  Parser->GetOnFileParsed()->Add(IPtr<IOvPascalParserFileParsedEvents>(Log.Get()));
  auto WaitFor = [&](size_t Count) {
    for (int K = 0; K < 5000 && Log->Results.size() < Count; ++K) {
      vcl::Application->ProcessMessages();
      rtl::CheckSynchronize(1);
    }
    return Log->Results.size() == Count;
  };
  Parser->AddFileToParse(A->GetFileName());
  ASSERT_TRUE(WaitFor(1));
  EXPECT_EQ(Log->Results[0]->GetCount(), 3);  // unit, interface, implementation

  host::TEditView* View = ViewOf(A);
  View->SetCursorPos(THSAEditPos{1, 3});
  View->InsertText("procedure P;\n");
  Pump(30);  // the tracker's pause: the snapshot now holds the new line
  Parser->AddFileToParse(A->GetFileName());
  Pump(1000);  // the re-parse delay
  ASSERT_TRUE(WaitFor(2));
  EXPECT_EQ(Log->Results[1]->GetCount(), 4);
  EXPECT_EQ(Log->Results[1]->GetItem(2)->GetKind(), TOvPasFileSectionKind::fsMethodDecl);  // the new line 3
  // The hub lets its parser go first when it is freed; the plug-in's reference stays answerable.
  FinalizeOvEditorNotifier();
  EXPECT_TRUE(Parser->GetLastParseResults(A->GetFileName()));
  Parser->AddFileToParse(A->GetFileName());
}

}  // namespace
}  // namespace penmark
