// The IDE host helpers against the running host substitute: its main menu, the editor's local menu,
// its services and the modules loaded in the process.
#include "Shared/OvHSAPIUtils.h"

#include <gtest/gtest.h>

#include "host/IDEForms.h"
#include "platform/host/HostTestSupport.h"
#include "rtl/StringList.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "win/Modules.h"

namespace {

using namespace penmark;
using hosttest::HostTest;

// The names are read afresh from the host's menu at each call, in display order. An item without a
// name gives an empty string, so a test names its new items before it compares.
std::vector<std::string> TopLevelNames() {
  std::vector<std::string> Names;
  vcl::TMenuItem* Root = GetIDEMainMenu()->Items();
  for (int K = 0; K < Root->Count(); ++K) Names.push_back(Root->Items(K)->GetName());
  return Names;
}

// The lookups differ by function: FindMainMenuItem and FindChildMenuItem compare names exactly,
// while FindMenuItemByName and the anchor of InsertTopLevelMenuAfter ignore case. The same
// lower-case name is therefore tried both ways.
TEST_F(HostTest, MainMenuSearchesAreExactButPlacingAfterAnItemIgnoresCase) {
  ASSERT_NE(FindMainMenuItem("RunMenu"), nullptr);
  EXPECT_EQ(FindMainMenuItem("runmenu"), nullptr);
  vcl::TMenuItem* Views = FindMainMenuItem("ViewsMenu");
  ASSERT_NE(Views, nullptr);
  EXPECT_NE(FindChildMenuItem(Views, "ViewDebugItem"), nullptr);
  EXPECT_EQ(FindChildMenuItem(Views, "viewdebugitem"), nullptr);
  EXPECT_NE(FindMenuItemByName(Views, "viewdebugitem"), nullptr);

  // FindMainMenuItem has just failed on this spelling, yet the anchor matches RunMenu at index 5,
  // so the new menu lands at index 6 and pushes ToolsMenu to 7.
  vcl::TMenuItem* Thread = InsertTopLevelMenuAfter("Threa&d", "runmenu");
  EXPECT_EQ(Thread->GetOwner(), GetIDEMainMenu());
  Thread->SetName("ThreadMenu");
  // An anchor that matches nothing is no error: the menu is appended, here behind HelpMenu.
  vcl::TMenuItem* Last = InsertTopLevelMenuAfter("&Extra", "NoSuchMenu");
  Last->SetName("ExtraMenu");
  EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"FileMenu", "EditMenu", "SearchMenu", "ViewsMenu", "ProjectMenu",
                                                       "RunMenu", "ThreadMenu", "ToolsMenu", "HelpMenu", "ExtraMenu"}));
}

TEST_F(HostTest, ItemsGoBeforeTheNamedChildOrAtTheEnd) {
  vcl::TMenuItem* Debug = FindChildMenuItem(FindMainMenuItem("ViewsMenu"), "ViewDebugItem");
  ASSERT_NE(Debug, nullptr);
  // Separators and items made from an action carry no name here, so the caption stands in for it;
  // a separator shows up as "-".
  auto Names = [&] {
    std::vector<std::string> N;
    for (int K = 0; K < Debug->Count(); ++K) {
      vcl::TMenuItem* I = Debug->Items(K);
      N.push_back(I->GetName().empty() ? I->GetCaption() : I->GetName());
    }
    return N;
  };
  struct TCase {
    const char* Name;
    const char* Before;
  };
  // Anchors are matched exactly: an unknown or wrongly cased one appends the item, so these items
  // queue up at the end in the order of the table. The last case finds its anchor and goes in at
  // index 1, between ViewBreakpointsItem and ViewCallStackItem.
  const TCase Cases[] = {{"AtEnd", ""}, {"UnknownBefore", "NoSuchItem"}, {"WrongCase", "viewcallstackitem"},
                         {"BeforeCallStack", "ViewCallStackItem"}};
  for (const TCase& C : Cases) {
    auto* Item = rtl::Create<vcl::TMenuItem>(Debug);
    Item->SetName(C.Name);
    InsertMenuItemBefore(Debug, Item, C.Before);
  }
  // By now ViewCallStackItem has moved to index 2 and ViewThreadsItem to 3, so the separator takes
  // index 3, directly before its anchor.
  AddMenuSeparator(Debug, "ViewThreadsItem");
  auto* Action = rtl::Create<vcl::TAction>(nullptr);
  Action->SetCaption("Show &Threads View");
  // The new item belongs to the parent item, not to the action, and takes its caption from the
  // action it is bound to.
  vcl::TMenuItem* Bound = AddActionMenuItem(Debug, Action, "");
  EXPECT_EQ(Bound->GetOwner(), Debug);
  EXPECT_EQ(Bound->GetAction(), Action);
  EXPECT_EQ(Bound->GetCaption(), "Show &Threads View");
  EXPECT_EQ(Names(), (std::vector<std::string>{"ViewBreakpointsItem", "BeforeCallStack", "ViewCallStackItem", "-",
                                               "ViewThreadsItem", "AtEnd", "UnknownBefore", "WrongCase",
                                               "Show &Threads View"}));
  // The action was created without an owner, so the test has to free it itself; the bound item
  // stays with Debug.
  Action->Free();
}

TEST_F(HostTest, ClickingTheLocalMenuItemRunsOnPopupAndTheActionsUpdate) {
  host::TEditWindowForm* Form = Host->GetEditWindowForm();
  vcl::TControl* Editor = Form->GetEditControl();
  EXPECT_EQ(Editor->ClassName(), "TEditControl");  // what plug-ins recognise the code editor by
  vcl::TMenuItem* DebugItem = FindPopupMenuItem(Form->GetLocalMenu(), "debugaction");
  ASSERT_NE(DebugItem, nullptr);
  // The path runs from the control to its popup menu, then to an item and its sub-item. The result
  // tells whether the sub-item was really clicked.
  auto Click = [&] { return ClickPopupMenuItem(Editor, "EditorLocalMenu", "DebugAction", "ecSetNextStatement"); };

  // No file open: the action's OnUpdate disables it, so nothing is clicked.
  EXPECT_FALSE(Click());
  EXPECT_FALSE(DebugItem->GetEnabled());  // OnPopup ran

  // A file open but the process running: the action was enabled by hand, its OnUpdate still decides.
  host::TModule* M = Open("debug.pas", "begin\n  x;\nend.\n");
  Host->GetTopView()->SetCursorPos({3, 2});
  // If the click trusted this flag it would go through. It fails because OnUpdate runs first and
  // disables the action again while the process is running.
  Form->GetSetNextStatementAction()->SetEnabled(true);
  EXPECT_FALSE(Click());
  EXPECT_TRUE(DebugItem->GetEnabled());
  EXPECT_EQ(Host->GetNextStatement().Line, 0);

  // Stopped: clicked, and the next statement is the cursor line of the view in front.
  Host->SetProcessStopped(true);
  // Disabled by hand so that the check after the click proves OnPopup ran again; otherwise the
  // item would still be enabled from the previous click.
  DebugItem->SetEnabled(false);
  EXPECT_TRUE(Click());
  EXPECT_TRUE(DebugItem->GetEnabled());
  EXPECT_EQ(Host->GetNextStatement().FileName, M->GetFileName());
  EXPECT_EQ(Host->GetNextStatement().Line, 2);

  // Names ignore case; missing parts find nothing; a component that is no popup menu is a cast error.
  EXPECT_NE(FindControlPopupMenuItem(Editor, "editorlocalmenu", "DEBUGACTION", "ecsetnextstatement"), nullptr);
  EXPECT_EQ(FindControlPopupMenuItem(Editor, "NoMenu", "DebugAction", "ecSetNextStatement"), nullptr);
  EXPECT_EQ(FindControlPopupMenuItem(Editor, "EditorLocalMenu", "NoItem", "ecSetNextStatement"), nullptr);
  // A missing sub-item counts as not enabled, and a null control below as not clicked; neither
  // raises.
  EXPECT_FALSE(PopupMenuItemEnabled(Editor, "EditorLocalMenu", "DebugAction", "NoSubItem"));
  EXPECT_FALSE(ClickPopupMenuItem(nullptr, "EditorLocalMenu", "DebugAction", "ecSetNextStatement"));
  // EditorActionList does exist on the form, so the lookup by name succeeds and the failure comes
  // from the cast to a popup menu.
  EXPECT_THROW(FindControlPopupMenuItem(Editor, "EditorActionList", "DebugAction", "ecSetNextStatement"),
               rtl::EInvalidCast);
}

TEST_F(HostTest, HostObjectsAndOptionsComeFromTheServices) {
  // Without a file the current options are the host's first set; with one, its buffer's.
  ASSERT_TRUE(GetCurrentEditOptions());
  // The cast to the interface matters: the interface pointer may differ from the address of the
  // implementing object, and Get returns the former.
  EXPECT_EQ(GetCurrentEditOptions().Get(), static_cast<hostapi::IHSAEditOptions*>(Host->EditOptions(0)));
  EXPECT_FALSE(GetTopEditView());
  Open("notes.txt", "text\n");
  EXPECT_TRUE(rtl::SameObject(GetTopEditView(), rtl::IPtr<hostapi::IHSAEditView>(Host->GetTopView())));
  EXPECT_EQ(GetCurrentEditOptions().Get(), static_cast<hostapi::IHSAEditOptions*>(Host->EditOptionsFor("notes.txt")));
  // The two sets must differ, or the check above would also pass if the file's own options were
  // ignored.
  EXPECT_NE(Host->EditOptionsFor("notes.txt"), Host->EditOptions(0));

  // Lines of the host's buffer through its reader.
  rtl::TStringList Lines;
  EXPECT_TRUE(GetEditViewLines(GetTopEditView(), &Lines));
  // The closing line break of "text\n" does not produce a second, empty line.
  EXPECT_EQ(Lines.Count(), 1);
  EXPECT_EQ(Lines.Strings(0), "text");

  // Images go to the end of the host's list.
  auto* Images = rtl::Create<vcl::TImageList>(16, 16, nullptr);
  Images->Add(nullptr);
  Images->Add(nullptr);
  const int32_t Before = Host->GetImageList()->GetCount();
  // The result is the index of the first added image in the host's list. The source list keeps its
  // two images, so adding it again starts two further on, at Before + 2.
  EXPECT_EQ(AddImageListToIDE(Images), Before);
  EXPECT_EQ(AddImageListToIDE(Images), Before + 2);

  ShowIDEOptionsPage("Orvane.Debugger");
  EXPECT_EQ(Host->ShownOptionsPages(), (std::vector<std::string>{"Orvane.Debugger"}));

  // A removed service: the raising getters raise, the others give nothing or do nothing.
  Host->RemoveService(hostapi::IHSAEditorServices::IID);
  Host->RemoveService(hostapi::IHSNServices::IID);
  Host->RemoveService(hostapi::IHSNEnvironmentOptionsServices::IID);
  EXPECT_THROW(GetTopEditView(), rtl::EIntfCastError);
  EXPECT_THROW(GetIDEMainMenu(), rtl::EIntfCastError);
  EXPECT_THROW(AddImageListToIDE(Images), rtl::EIntfCastError);
  // Freed after its last use, the failed call above; the list has no owner that would do it.
  Images->Free();
  // GetTopEditView raises for the same missing service, but this getter returns an empty
  // reference. FindMainMenuItem likewise gives null where GetIDEMainMenu raises.
  EXPECT_FALSE(GetCurrentEditOptions());
  EXPECT_EQ(FindMainMenuItem("RunMenu"), nullptr);
  ShowIDEOptionsPage("Other");
  // The count is still 1 from the earlier page, so the request for "Other" was dropped silently.
  EXPECT_EQ(Host->ShownOptionsPages().size(), 1u);
}

TEST_F(HostTest, FindOrOpenModuleOpensOnlyWhenAskedAndTheFileExists) {
  const std::string Path = WriteFile("later.pas", "unit Later;\n");
  // The file exists on disk, but without the open flag only modules that are already open are
  // searched, and the module count stays 0.
  EXPECT_FALSE(FindOrOpenModule(Path, false));
  EXPECT_EQ(Host->ModuleCount(), 0);
  EXPECT_FALSE(FindOrOpenModule((FDir / "missing.pas").string(), true));
  rtl::IPtr<hostapi::IHSAModule> Opened = FindOrOpenModule(Path, true);
  ASSERT_TRUE(Opened);
  EXPECT_EQ(Opened->GetFileName(), Path);
  // With the module open, the flag no longer matters: the same object comes back.
  EXPECT_TRUE(rtl::SameObject(FindOrOpenModule(Path, false), Opened));
  Host->RemoveService(hostapi::IHSAModuleServices::IID);
  // Even the module that is still open cannot be found without the module services, and the result
  // is empty instead of an exception.
  EXPECT_FALSE(FindOrOpenModule(Path, true));
}

TEST(HostModules, TheModuleListNamesLoadedModulesWithTheirHandles) {
  rtl::TStringList Modules;
  GetIDEModuleList(&Modules);
  ASSERT_GT(Modules.Count(), 3);
  // The Objects slots carry raw module handles cast to TObject*. They are not objects and must not
  // be dereferenced or freed.
  EXPECT_EQ(Modules.Objects(0), reinterpret_cast<rtl::TObject*>(win::GetModuleHandleW("")));
  const int Host = Modules.IndexOf("libhost.so");
  ASSERT_GE(Host, 0);
  EXPECT_EQ(Modules.Objects(Host), reinterpret_cast<rtl::TObject*>(win::GetModuleHandleW("libhost.so")));
  // The prefix ignores case, and its dot makes the match cover the whole base name of libhost.so.
  EXPECT_EQ(FindModuleByNamePrefix("LIBHOST."), win::GetModuleHandleW("libhost.so"));
  EXPECT_EQ(FindModuleByNamePrefix("hostkernel"), nullptr);
}

TEST(HostModules, TheDiagnosticsPackageIsPinnedOnlyWhenLoaded) {
  const char* Name = "hostfaultkit280.bpl";
  // Each call lists the modules anew, so two counts show whether anything was loaded in between.
  auto Count = [] {
    rtl::TStringList Modules;
    GetIDEModuleList(&Modules);
    return Modules.Count();
  };
  // The package must be absent at the start. Since the test leaves it pinned in the process, this
  // holds for one run per process.
  ASSERT_EQ(win::GetModuleHandleW(Name), nullptr);
  const int Loaded = Count();
  // Pinning a package that is not loaded must not load it: both the handle and the module count
  // stay as they were.
  PinLoadedDiagnosticsPackage();
  EXPECT_EQ(win::GetModuleHandleW(Name), nullptr);
  EXPECT_EQ(Count(), Loaded);

  win::HMODULE Package = win::LoadLibraryW(Name);
  ASSERT_NE(Package, nullptr);
  // This must come before FreeLibrary, which gives back the reference taken by LoadLibraryW;
  // without the pin the package could unload there.
  PinLoadedDiagnosticsPackage();
  ASSERT_TRUE(win::FreeLibrary(Package));  // the host lets go of its reference ...
  EXPECT_EQ(win::GetModuleHandleW(Name), Package);  // ... and the package stays
}

}  // namespace
