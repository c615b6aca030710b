#include "host/Host.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "detours/Detours.h"
#include "host/IDEForms.h"
#include "host/Scenario.h"
#include "host/Services.h"
#include "platform/host/HostTestSupport.h"
#include "rtl/SysUtils.h"
#include "vcl/Menus.h"
#include "win/Modules.h"

namespace {

using namespace hostapi;
using hosttest::HostTest;
using hosttest::TLog;

// --- the notifier registry -----------------------------------------------------------------------

TEST_F(HostTest, NotifierIndexesRemovalAndNothingAfterDestroyed) {
  auto Services = ServiceAs<IHSAServices>();
  auto A = rtl::New<hosttest::TIDENotifier>(&Log, "a");
  auto B = rtl::New<hosttest::TIDENotifier>(&Log, "b");
  EXPECT_EQ(Services->AddNotifier(A.Get()), 0);
  EXPECT_EQ(Services->AddNotifier(B.Get()), 1);
  EXPECT_EQ(Services->AddNotifier(nullptr), -1);

  Open("one.pas", "unit One;\n");
  EXPECT_EQ(Log, (TLog{"a:opening one.pas", "b:opening one.pas", "a:opened one.pas", "b:opened one.pas"}));

  // Removing by index, once; a stale, unknown or -1 index changes nothing, and indexes are not reused.
  Log.clear();
  Services->RemoveNotifier(0);
  Services->RemoveNotifier(0);
  Services->RemoveNotifier(-1);
  Services->RemoveNotifier(7);
  auto C = rtl::New<hosttest::TIDENotifier>(&Log, "c");
  EXPECT_EQ(Services->AddNotifier(C.Get()), 2);
  Services->RemoveNotifier(2);
  Open("two.pas", "unit Two;\n");
  EXPECT_EQ(Log, (TLog{"b:opening two.pas", "b:opened two.pas"}));
  EXPECT_EQ(A->RefCount(), 1);  // the host let go of the removed ones

  // Stopping: every file closes while b still listens, then b is destroyed and hears nothing more.
  Log.clear();
  host::StopHost();
  EXPECT_EQ(Log, (TLog{"b:closing one.pas", "b:closing two.pas", "b:destroyed"}));
  EXPECT_EQ(B->RefCount(), 1);
  EXPECT_EQ(Services->AddNotifier(B.Get()), -1);  // a service kept past the host answers nothing
}

// A notifier that acts on the list it is registered in while it is being called.
class TActingNotifier : public hosttest::TIDENotifier {
public:
  using hosttest::TIDENotifier::TIDENotifier;
  void FileNotification(THSAFileNotification Code, const std::string& FileName, bool& Cancel) override {
    hosttest::TIDENotifier::FileNotification(Code, FileName, Cancel);
    if (Act) Act();
  }
  void Destroyed() override {
    hosttest::TIDENotifier::Destroyed();
    if (OnDestroyed) OnDestroyed();
  }
  std::function<void()> Act, OnDestroyed;
};

TEST_F(HostTest, NotificationWalksSkipRemovedNotifiersAndSurviveFailingOnes) {
  host::TNotifierList<IHSAIDENotifier> List;
  auto A = rtl::New<TActingNotifier>(&Log, "a");
  auto B = rtl::New<TActingNotifier>(&Log, "b");
  auto Late = rtl::New<TActingNotifier>(&Log, "late");
  const int32_t IA = List.Add(A.Get());
  const int32_t IB = List.Add(B.Get());
  // a removes b and registers another notifier during the walk: b is not called, the newcomer not yet.
  A->Act = [&] {
    List.Remove(IB);
    List.Add(Late.Get());
    A->Act = nullptr;
  };
  bool Cancel = false;
  auto Notify = [&] {
    List.ForEach([&](IHSAIDENotifier* N) { N->FileNotification(THSAFileNotification::fnFileOpened, "f", Cancel); });
  };
  Notify();
  EXPECT_EQ(Log, (TLog{"a:opened f"}));
  Log.clear();
  Notify();
  EXPECT_EQ(Log, (TLog{"a:opened f", "late:opened f"}));

  // An exception goes to the application's handler; the next notifier is still told.
  Log.clear();
  A->Act = [] { throw rtl::Exception("notifier failed"); };
  Notify();
  EXPECT_EQ(Log, (TLog{"a:opened f", "late:opened f"}));
  ASSERT_EQ(vcl::Application->ShownExceptions().size(), 1u);
  EXPECT_EQ(vcl::Application->ShownExceptions()[0], "notifier failed");
  vcl::Application->ClearShownExceptions();

  // Closing: a removes itself by its index from inside Destroyed, as notifiers do; each is destroyed
  // once, and a closed list takes no registrations.
  Log.clear();
  A->Act = nullptr;
  A->OnDestroyed = [&] { List.Remove(IA); };
  List.Close();
  EXPECT_EQ(Log, (TLog{"a:destroyed", "late:destroyed"}));
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.Add(B.Get()), -1);
  Notify();
  EXPECT_EQ(Log.size(), 2u);
}

TEST_F(HostTest, ModuleAndViewNotifiersAreDestroyedWhenTheFileCloses) {
  host::TModule* M = Open("unit1.pas", "unit Unit1;\n");
  auto ModuleNotifier = rtl::New<hosttest::TModuleNotifier>(&Log);
  EXPECT_EQ(M->AddNotifier(ModuleNotifier.Get()), 0);
  host::TEditView* View = Host->GetTopView();
  ASSERT_NE(View, nullptr);
  struct TViewNotifier : TNotifierObjectFor<IHSNEditViewNotifier> {
    TLog* Log;
    rtl::IPtr<IHSAEditView> View;
    int32_t Index = -1;
    void EditorIdle(IHSAEditView*) override {}
    void BeginPaint(IHSAEditView*, bool&) override { Log->push_back("begin-paint"); }
    void PaintLine(IHSAEditView*, int32_t Line, const std::string& Text, vcl::TCanvas*, const rtl::TRect&,
                   const rtl::TRect&, const rtl::TSize&) override {
      Log->push_back("line " + std::to_string(Line) + " " + Text);
    }
    void EndPaint(IHSAEditView*) override { Log->push_back("end-paint"); }
    void Destroyed() override {
      Log->push_back("view destroyed");
      View->RemoveNotifier(Index);  // unregistering from Destroyed is harmless
      View.Reset();
    }
  };
  auto ViewNotifier = rtl::New<TViewNotifier>();
  ViewNotifier->Log = &Log;
  ViewNotifier->View = View;
  ViewNotifier->Index = View->AddNotifier(ViewNotifier.Get());
  EXPECT_EQ(ViewNotifier->Index, 0);

  // Painting the code editor reports each visible line of the view to its notifiers.
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log, (TLog{"begin-paint", "line 1 unit Unit1;", "line 2 ", "end-paint"}));

  Log.clear();
  rtl::IPtr<IHSAModule> Held(M);
  rtl::IPtr<IHSAEditView> HeldView(View);
  ASSERT_TRUE(Host->CloseModule(M));
  EXPECT_EQ(Log, (TLog{"view destroyed", "destroyed"}));
  // What a plug-in still holds answers nothing and takes nothing.
  EXPECT_EQ(Held->GetModuleFileCount(), 0);
  EXPECT_EQ(Held->AddNotifier(ModuleNotifier.Get()), -1);
  EXPECT_FALSE(HeldView->GetBuffer());
  EXPECT_EQ(HeldView->AddNotifier(ViewNotifier.Get()), -1);
  Host->RenameModule(static_cast<host::TModule*>(Held.Get()), "other.pas");
  EXPECT_EQ(Log.size(), 2u);
  EXPECT_EQ(Host->ModuleCount(), 0);
  EXPECT_EQ(Host->GetTopView(), nullptr);
}

// --- services ------------------------------------------------------------------------------------

TEST_F(HostTest, ARemovedServiceAnswersNothingUntilRestored) {
  const rtl::TGUID Services[] = {IHSAServices::IID,       IHSAEditorServices::IID,
                                 IHSNServices::IID,       IHSAModuleServices::IID,
                                 IHSNEnvironmentOptionsServices::IID, IHSNThemingServices::IID};
  auto Query = [](const rtl::TGUID& IID) {
    void* Obj = nullptr;
    const bool Found = VantrellIDEServices()->QueryInterface(IID, &Obj) == rtl::S_OK;
    if (Found) static_cast<rtl::IInterface*>(Obj)->Release();
    return Found;
  };
  for (const rtl::TGUID& IID : Services) {
    SCOPED_TRACE(IID.ToString());
    EXPECT_TRUE(Query(IID));
    ASSERT_TRUE(Host->RemoveService(IID));
    EXPECT_FALSE(Query(IID));
    for (const rtl::TGUID& Other : Services) {
      if (!(Other == IID)) {
        EXPECT_TRUE(Query(Other));
      }
    }
    ASSERT_TRUE(Host->RestoreService(IID));
    EXPECT_TRUE(Query(IID));
  }
  EXPECT_FALSE(Host->RemoveService(IHSACallStackViewServices::IID));  // not a service of this host

  // A reference taken before the removal keeps working; the typed query raises the host's cast error.
  auto Native = ServiceAs<IHSNServices>();
  Host->RemoveService(IHSNServices::IID);
  EXPECT_THROW(ServiceAs<IHSNServices>(), rtl::EIntfCastError);
  EXPECT_EQ(Native->GetMainMenu(), Host->GetMainMenu());

  host::StopHost();
  EXPECT_EQ(VantrellIDEServices(), nullptr);
  EXPECT_EQ(Native->GetMainMenu(), nullptr);
}

TEST_F(HostTest, ModulesOpenFromDiskWithEditorsViewsAndBuffers) {
  auto EditServices = rtl::New<hosttest::TEditServicesNotifier>(&Log);
  ServiceAs<IHSAEditorServices>()->AddNotifier(EditServices.Get());
  auto Modules = ServiceAs<IHSAModuleServices>();
  EXPECT_FALSE(Modules->OpenModule((FDir / "missing.pas").string()));
  EXPECT_FALSE(ServiceAs<IHSAEditorServices>()->GetTopView());

  // UTF-8 bytes, a byte-order mark that is not part of the text, Windows line breaks.
  const std::string Path = WriteFile("Unit1.pas", "\xEF\xBB\xBFunit Unit1;\r\n// caf\xC3\xA9\r\nend.\r\n");
  rtl::IPtr<IHSAModule> Module = Modules->OpenModule(Path);
  ASSERT_TRUE(Module);
  EXPECT_EQ(Module->GetFileName(), Path);
  EXPECT_TRUE(rtl::SameObject(Modules->FindModule(Path), Module));
  EXPECT_FALSE(Modules->FindModule(FDir.string() + "/unit1.pas"));  // names compare exactly
  EXPECT_TRUE(rtl::SameObject(Modules->OpenModule(Path), Module));  // opening again brings it to front
  EXPECT_EQ(Modules->GetModuleCount(), 1);
  EXPECT_EQ(Log, (TLog{"activated Unit1.pas", "activated Unit1.pas"}));

  ASSERT_EQ(Module->GetModuleFileCount(), 1);
  auto Editor = rtl::Supports<IHSASourceEditor>(Module->GetModuleFileEditor(0));
  ASSERT_TRUE(Editor);
  EXPECT_FALSE(Module->GetModuleFileEditor(1));
  ASSERT_EQ(Editor->GetEditViewCount(), 1);
  auto View = Editor->GetEditView(0);
  auto EditorServices = ServiceAs<IHSAEditorServices>();
  EXPECT_TRUE(rtl::SameObject(EditorServices->GetTopView(), View));
  auto Buffer = View->GetBuffer();
  EXPECT_TRUE(rtl::SameObject(EditorServices->GetTopBuffer(), Buffer));
  EXPECT_EQ(Buffer->GetFileName(), Path);
  EXPECT_EQ(Buffer->GetEditOptions()->GetFontName(), "Courier New");
  EXPECT_EQ(EditorServices->GetEditOptionsCount(), 2);

  // The reader copies bytes at a position, as many as there are.
  auto Reader = Buffer->CreateReader();
  char Bytes[64] = {};
  EXPECT_EQ(Reader->GetText(0, Bytes, 4), 4);
  EXPECT_EQ(std::string(Bytes, 4), "unit");
  EXPECT_EQ(Reader->GetText(16, Bytes, 64), 13);
  EXPECT_EQ(std::string(Bytes, 13), "caf\xC3\xA9\r\nend.\r\n");
  EXPECT_EQ(Reader->GetText(29, Bytes, 64), 0);
  EXPECT_EQ(Reader->GetText(-1, Bytes, 4), 0);

  // Rows, columns and the cursor; moving the view to the cursor scrolls the least that shows it.
  EXPECT_EQ(View->GetTopRow(), 1);
  EXPECT_EQ(View->GetBottomRow(), host::DefaultViewRows);
  EXPECT_EQ(View->GetLeftColumn(), 1);
  EXPECT_EQ(View->GetRightColumn(), host::DefaultViewColumns);
  EXPECT_EQ(View->GetCursorPos().Line, 1);
  EXPECT_EQ(View->GetCursorPos().Col, 1);
  std::string Long;
  for (int K = 1; K <= 200; ++K) Long += "line " + std::to_string(K) + "\n";
  host::TModule* Big = Open("big.pas", Long);
  auto BigView = Big->GetSourceEditor()->GetEditView(0);
  BigView->SetCursorPos({150, 100});
  EXPECT_EQ(BigView->GetTopRow(), 1);  // the cursor alone does not scroll
  BigView->MoveViewToCursor();
  EXPECT_EQ(BigView->GetTopRow(), 100 - host::DefaultViewRows + 1);
  EXPECT_EQ(BigView->GetBottomRow(), 100);
  EXPECT_EQ(BigView->GetLeftColumn(), 150 - host::DefaultViewColumns + 1);
  BigView->SetCursorPos({1, 500});
  EXPECT_EQ(BigView->GetCursorPos().Line, 201);  // kept within the text (200 lines and an empty last)

  // Showing the first file brings its view to front again.
  Log.clear();
  Module->ShowFilename(Path);
  EXPECT_TRUE(rtl::SameObject(EditorServices->GetTopView(), View));
  EXPECT_EQ(Log, (TLog{"activated Unit1.pas"}));
}

TEST_F(HostTest, AnIDENotifierCanCancelOpeningAndClosing) {
  auto N = rtl::New<hosttest::TIDENotifier>(&Log, "n");
  ServiceAs<IHSAServices>()->AddNotifier(N.Get());
  // Static: the notifier keeps pointing at them while TearDown stops the host.
  static const THSAFileNotification Opening = THSAFileNotification::fnFileOpening;
  static const THSAFileNotification Closing = THSAFileNotification::fnFileClosing;
  N->CancelCode = &Opening;
  std::string Error;
  EXPECT_EQ(Host->OpenModule(WriteFile("a.pas", "a"), &Error), nullptr);
  EXPECT_NE(Error.find("cancelled"), std::string::npos);
  EXPECT_EQ(Host->ModuleCount(), 0);
  N->CancelCode = &Closing;
  host::TModule* M = Host->OpenModule(WriteFile("b.pas", "b"));
  ASSERT_NE(M, nullptr);
  EXPECT_FALSE(Host->CloseModule(M));
  EXPECT_EQ(Host->ModuleCount(), 1);
  EXPECT_EQ(Log, (TLog{"n:opening a.pas", "n:opening b.pas", "n:opened b.pas", "n:closing b.pas"}));
}

TEST_F(HostTest, StoppingClosesEveryModuleEvenWhenANotifierClosesOneItself) {
  rtl::IPtr<IHSAModule> A(Open("a.pas", "a"));
  rtl::IPtr<IHSAModule> B(Open("b.pas", "b"));
  auto N = rtl::New<TActingNotifier>(&Log, "n");
  ServiceAs<IHSAServices>()->AddNotifier(N.Get());
  bool Closed = false;
  N->Act = [&] {
    if (!std::exchange(Closed, true)) Host->CloseModule(static_cast<host::TModule*>(A.Get()));
  };
  host::StopHost();
  EXPECT_EQ(A->GetModuleFileCount(), 0);  // both detached
  EXPECT_EQ(B->GetModuleFileCount(), 0);
  EXPECT_EQ(Log, (TLog{"n:closing a.pas", "n:closing a.pas", "n:closing b.pas", "n:destroyed"}));
}

TEST_F(HostTest, TypingNotifiesAndSavingWritesTheFile) {
  host::TModule* M = Open("edit.pas", "\xEF\xBB\xBF" "begin\r\nend.\r\n");
  auto ModuleNotifier = rtl::New<hosttest::TModuleNotifier>(&Log);
  M->AddNotifier(ModuleNotifier.Get());
  auto EditServices = rtl::New<hosttest::TEditServicesNotifier>(&Log);
  ServiceAs<IHSAEditorServices>()->AddNotifier(EditServices.Get());

  host::TEditView* View = Host->GetTopView();
  View->SetCursorPos({8, 1});  // past the end of "begin": the gap fills with blanks
  View->InsertText("// x\n  y;");
  EXPECT_EQ(M->Buffer()->GetText(), "begin  // x\r\n  y;\r\nend.\r\n");
  EXPECT_EQ(View->GetCursorPos().Line, 2);
  EXPECT_EQ(View->GetCursorPos().Col, 5);
  View->SetCursorPos({1, 1});
  View->DeleteText(7);  // "begin" and two blanks
  View->SetCursorPos({5, 1});
  View->DeleteText(1);  // the line break counts as one character
  EXPECT_EQ(M->Buffer()->GetText(), "// x  y;\r\nend.\r\n");
  EXPECT_EQ(Log, (TLog{"modified", "modified edit.pas", "modified", "modified edit.pas", "modified",
                       "modified edit.pas"}));
  EXPECT_TRUE(M->Buffer()->GetModified());

  Log.clear();
  ModuleNotifier->AllowSaving = false;
  std::string Error;
  EXPECT_FALSE(Host->SaveModule(M, &Error));
  EXPECT_TRUE(Log.empty());
  ModuleNotifier->AllowSaving = true;
  ASSERT_TRUE(Host->SaveModule(M, &Error)) << Error;
  EXPECT_EQ(Log, (TLog{"before-save", "after-save"}));
  EXPECT_EQ(ReadFile(M->GetFileName()), "\xEF\xBB\xBF// x  y;\r\nend.\r\n");
  EXPECT_FALSE(M->Buffer()->GetModified());

  // Renaming tells both sides of the rename and the new name, in that order.
  Log.clear();
  Host->RenameModule(M, (FDir / "renamed.pas").string());
  EXPECT_EQ(Log, (TLog{"before-rename edit.pas renamed.pas", "renamed renamed.pas", "after-rename edit.pas renamed.pas"}));
  EXPECT_EQ(Host->GetTopView()->Buffer()->GetFileName(), (FDir / "renamed.pas").string());
}

// A rename that would make two modules share a file (a later save would overwrite the other file), or
// leave a module without a name, is refused before any notifier hears of it.
TEST_F(HostTest, RenameRefusesAnOpenModulesFileAndAnEmptyName) {
  host::TModule* A = Open("a.pas", "unit A;\n");
  host::TModule* B = Open("b.pas", "unit B;\n");
  auto Notifier = rtl::New<hosttest::TModuleNotifier>(&Log);
  A->AddNotifier(Notifier.Get());
  Log.clear();
  const std::string Other = B->GetFileName();
  for (const std::string& Name : {Other, std::string(), std::string("  ")}) {
    std::string Error;
    EXPECT_FALSE(Host->RenameModule(A, Name, &Error)) << "'" << Name << "'";
    EXPECT_EQ(Error, Name == Other ? "File open already: " + Other : "No file name given");
  }
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(A->GetFileName(), (FDir / "a.pas").string());
  ASSERT_TRUE(Host->SaveModule(A));
  EXPECT_EQ(ReadFile(Other), "unit B;\n");

  // Its own name, or a free one, is fine.
  EXPECT_TRUE(Host->RenameModule(A, A->GetFileName()));
  EXPECT_TRUE(Host->RenameModule(A, (FDir / "c.pas").string()));

  // The runner fails the line with the reason.
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  EXPECT_THROW(Scenario.RunLine("rename \"" + (FDir / "c.pas").string() + "\" \"" + Other + "\""),
               host::EScenarioError);
  EXPECT_EQ(A->GetFileName(), (FDir / "c.pas").string());
}

// The host calls a view's MoveViewToCursor through a slot that plug-ins may intercept by the
// interface's method name; the host's own routine runs when the interceptor calls the trampoline.
using TMoveRoutine = host::TMoveViewToCursorRoutine;
TMoveRoutine GTrampoline = nullptr;
std::vector<int32_t> GTopRowsSeen;
void InterceptMove(IHSAEditView* Self) {
  GTrampoline(Self);
  GTopRowsSeen.push_back(Self->GetTopRow());
}

TEST_F(HostTest, MoveViewToCursorRunsThroughAnInterceptableSlot) {
  std::string Text;
  for (int K = 0; K < 100; ++K) Text += "x\n";
  Open("move.pas", Text);
  rtl::IPtr<IHSAEditView> View = ServiceAs<IHSAEditorServices>()->GetTopView();
  GTopRowsSeen.clear();
  GTrampoline = detours::InterceptCreate<IHSAEditView>(View, "MoveViewToCursor", &InterceptMove);
  ASSERT_NE(GTrampoline, nullptr);
  View->SetCursorPos({1, 90});
  View->MoveViewToCursor();
  EXPECT_EQ(GTopRowsSeen, (std::vector<int32_t>{90 - host::DefaultViewRows + 1}));
  EXPECT_TRUE(detours::InterceptRemove(GTrampoline));
  View->SetCursorPos({1, 1});
  View->MoveViewToCursor();
  EXPECT_EQ(View->GetTopRow(), 1);
  EXPECT_EQ(GTopRowsSeen.size(), 1u);
}

TEST_F(HostTest, ThemeChangesAndOptionsPagesReachTheServices) {
  struct TTheme : TNotifierObjectFor<IHSNThemingServicesNotifier> {
    TLog* Log;
    void ChangingTheme() override { Log->push_back("changing"); }
    void ChangedTheme() override { Log->push_back("changed"); }
  };
  auto N = rtl::New<TTheme>();
  N->Log = &Log;
  EXPECT_EQ(ServiceAs<IHSNThemingServices>()->AddNotifier(N.Get()), 0);
  Host->ChangeTheme();
  EXPECT_EQ(Log, (TLog{"changing", "changed"}));
  ServiceAs<IHSNEnvironmentOptionsServices>()->ShowOptionsPage("Orvane.Debugger");
  EXPECT_EQ(Host->ShownOptionsPages(), (std::vector<std::string>{"Orvane.Debugger"}));
}

// --- plug-ins ------------------------------------------------------------------------------------

class PluginTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    FLogPath = (FDir / "wizard.log").string();
    setenv("OV_TEST_WIZARD_LOG", FLogPath.c_str(), 1);
  }
  void TearDown() override {
    HostTest::TearDown();
    unsetenv("OV_TEST_WIZARD_LOG");
  }
  TLog WizardLog() {
    TLog Lines;
    std::istringstream In(ReadFile(FLogPath));
    for (std::string L; std::getline(In, L);) Lines.push_back(L);
    return Lines;
  }
  std::string FLogPath;
};

TEST_F(PluginTest, AWizardLibraryStartsThroughItsEntryAndUnloadsAfterItsWizards) {
  host::TPlugin& Plugin = Host->LoadPlugin("OvHostTestWizard.bpl");
  EXPECT_EQ(WizardLog(), (TLog{"init services=same", "registered=true"}));
  ASSERT_EQ(Host->Wizards().size(), 1u);
  EXPECT_EQ(Host->Wizards()[0]->GetIDString(), "Ov.HostTestWizard");
  EXPECT_EQ(rtl::ExtractFileName(Plugin.Path), "OvHostTestWizard.bpl");
  EXPECT_NE(win::GetModuleHandleW("OvHostTestWizard.bpl"), nullptr);

  // The wizard added a Tools menu item that executes it.
  vcl::TMenuItem* Tools = Host->GetMainMenu()->Items()->Find("Tools");
  ASSERT_NE(Tools, nullptr);
  ASSERT_EQ(Tools->Count(), 2);
  Tools->Items(1)->Click();
  EXPECT_EQ(Host->ShownOptionsPages(), (std::vector<std::string>{"Ov.HostTestWizard"}));

  EXPECT_THROW(Host->LoadPlugin("OvHostTestWizard.bpl"), host::EPluginLoadError);  // loaded already

  host::StopHost();
  EXPECT_EQ(WizardLog(), (TLog{"init services=same", "registered=true", "execute", "wizard destroyed", "wizard freed",
                               "terminate", "unloaded"}));
  EXPECT_EQ(win::GetModuleHandleW("OvHostTestWizard.bpl"), nullptr);
}

TEST_F(PluginTest, LibrariesThatDoNotStartAreUnloadedWithAClearError) {
  struct TCase {
    const char* File;
    const char* Message;
    TLog Log;
  };
  const TCase Cases[] = {
      {"OvHostFailingWizard.bpl", "Plug-in OvHostFailingWizard.bpl did not start: its wizard entry answered false",
       {"init services=same", "registered=true", "wizard destroyed", "wizard freed", "terminate", "unloaded"}},
      {"OvWinPlainModule.dll", "Plug-in OvWinPlainModule.dll has no wizard entry INITWIZARD0001", {}},
      {"NoSuchPlugin.bpl", "Cannot load plug-in NoSuchPlugin.bpl", {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    std::filesystem::remove(FLogPath);
    try {
      Host->LoadPlugin(C.File);
      ADD_FAILURE() << "loaded";
    } catch (const host::EPluginLoadError& E) {
      EXPECT_EQ(std::string(E.what()).rfind(C.Message, 0), 0u) << E.what();
    }
    EXPECT_EQ(WizardLog(), C.Log);
    EXPECT_EQ(win::GetModuleHandleW(C.File), nullptr);
    EXPECT_EQ(Host->PluginCount(), 0);
    EXPECT_TRUE(Host->Wizards().empty());
  }
}

// --- scenarios -----------------------------------------------------------------------------------

TEST_F(HostTest, ScenarioLinesThatAreWrongFailWithTheirReason) {
  Open("s.pas", "unit S;\n");
  const std::pair<const char*, const char*> Cases[] = {
      {"opne s.pas", "unknown command 'opne'"},
      {"goto 1", "usage: goto <line> <col>"},
      {"goto a 1", "line must be a number: 'a'"},
      {"type", "usage: type <text>"},
      {"type a\\qb", "unknown escape \\q"},
      {"open \"s.pas", "unterminated quote"},
      {"open nowhere.pas", "File not found: "},
      {"show other.pas", "file not open: other.pas"},
      {"menu RunMenu/Nope", "no menu item 'Nope' in 'RunMenu/Nope'"},
      {"popup DebugAction/ecSetNextStatement", "menu item 'DebugAction/ecSetNextStatement' cannot be chosen: 'ecSetNextStatement' is disabled"},
      {"print nothing", "cannot print 'nothing'"},
      {"load NoSuchPlugin.bpl", "Cannot load plug-in NoSuchPlugin.bpl"},
  };
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  for (const auto& [Line, Message] : Cases) {
    SCOPED_TRACE(Line);
    try {
      Scenario.RunLine(Line);
      ADD_FAILURE() << "ran";
    } catch (const rtl::Exception& E) {
      EXPECT_EQ(E.Message().rfind(Message, 0), 0u) << E.Message();
    }
  }
  EXPECT_TRUE(Out.str().empty());

  // A whole scenario stops at its first failing line and names it.
  std::istringstream In("# comment\n\nprint modules\nclose\nclose\nprint modules\n");
  try {
    Scenario.Run(In, "demo.txt");
    ADD_FAILURE() << "ran";
  } catch (const host::EScenarioError& E) {
    EXPECT_EQ(E.Message(), "demo.txt:5: no file is open");
  }
  EXPECT_EQ(Out.str(), "module " + (FDir / "s.pas").string() + "\n");
}

TEST_F(HostTest, ScenarioEditsAFileAndSetsTheNextStatementThroughTheLocalMenu) {
  const std::string Path = WriteFile("s.pas", "unit S;\n\nend.\n");
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  std::istringstream In("open " + Path + "\ngoto 2 1\ntype   x := \"1\";\\tdone\nsave\nprint view\n");
  Scenario.Run(In, "edit");
  EXPECT_EQ(ReadFile(Path), "unit S;\n  x := \"1\";\tdone\nend.\n");
  EXPECT_EQ(Out.str(), "view " + Path + " top=1 bottom=40 left=1 right=120 cursor=2:17\n");

  Host->SetProcessStopped(true);
  Scenario.RunLine("popup Debug/Set Next Statement");  // captions work as well as names
  EXPECT_EQ(Host->GetNextStatement().FileName, Path);
  EXPECT_EQ(Host->GetNextStatement().Line, 2);
}

}  // namespace
