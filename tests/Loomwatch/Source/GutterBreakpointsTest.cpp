// Breakpoints in the host's code editor gutter and the plug-in's breakpoint menu, with the editor
// library of this program bound as the plug-in binds its own: clicks that add, toggle and remove
// breakpoints (and the ones that must not), what the host's own editor keeps doing, the thread
// colours of conditions, and the menu's items, check marks and choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Loomwatch/Source/OvBreakpoint.h"
#include "Loomwatch/Source/OvDebugBreakpointMenu.h"
#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvDebugGutterHandler.h"
#include "Loomwatch/Source/OvLineTagList.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Penmark/HubTestSupport.h"
#include "Penmark/OvPenmarkExports.h"
#include "gfx/Image.h"
#include "host/Debugger.h"
#include "host/EditorBreakpoints.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace {

using namespace loomwatch;
using rtl::IPtr;
using win::TMouseButtonId;

// The fixture binds the editor library's entry points, starts the plug-in's parts one by one and
// opens one source for the tests to work on. Tests act through window messages to the main editor
// and read the outcome back from the debugger, the handler's table or the menu. Each input helper
// pumps the message queue before it returns, so an assertion right after it sees the settled
// state.
class GutterBreakpointsTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    Hub();
    // The three entry points are set before any plug-in part is initialized, and TearDown clears
    // them only after those parts are gone.
    loomwatch::GetEditorNotifier = &::GetEditorNotifier;
    loomwatch::GetEditorPainter = &::GetEditorPainter;
    loomwatch::GetEditorOptions = &::GetEditorOptions;
    InitializeOvThreadDebugSettings();
    CreateProcessList();
    CreateTagLists();
    InitializeOvDebugGutterHandler();
    InitializeOvDebugBreakpointMenu();
    ResetThreadColors();
    std::string Text;
    for (int K = 1; K <= 30; ++K) Text += "  line" + std::to_string(K) + ";\n";
    Source = Open("Worker.pas", Text);
    Pump(50);
  }
  void TearDown() override {
    // The menu and the gutter handler are finalized first, while the process list, the tag lists
    // and the settings they were started on top of still exist.
    FinalizeOvDebugBreakpointMenu();
    FinalizeOvDebugGutterHandler();
    FreeProcessList();
    FreeTagLists();
    FinalizeOvThreadDebugSettings();
    ClearPenmarkFunctions();
    HubTest::TearDown();
  }
  std::string File() const { return Source->GetFileName(); }
  host::THostDebugger* Debugger() const { return Host->GetDebugger(); }
  static rtl::TPoint Cell(int32_t Line, int X = 8) { return {X, (Line - 1) * host::EditorCellHeight + 8}; }
  void Move(rtl::TPoint P) {
    win::SendMouseMove(MainEditor()->GetHandle(), P);
    Pump();
  }
  void Button(TMouseButtonId B, bool Down, rtl::TPoint P) {
    win::SendMouseButton(MainEditor()->GetHandle(), B, Down, P);
    Pump();
  }
  // The mouse moves to the cell before the click because the plug-in acts on the line it holds as
  // hovered.
  void Click(int32_t Line, bool Ctrl = false, TMouseButtonId B = TMouseButtonId::Left) {
    if (Ctrl) win::SendKeyDown(win::VK_CONTROL);
    Move(Cell(Line));
    win::SendMouseClick(MainEditor()->GetHandle(), B, Cell(Line));
    Pump();
    // Ctrl goes up only after the click has been pumped; released earlier, the handler could see a
    // plain click.
    if (Ctrl) win::SendKeyUp(win::VK_CONTROL);
    Pump();
  }
  // "enabled", "disabled" or "none" for each breakpoint on the line, in the host's order.
  std::string States(int32_t Line) const {
    // Two breakpoints on one line read as "enabled,disabled". Only line numbers are compared, not
    // files, which is enough while a test keeps its breakpoints in the one source.
    std::string R;
    for (int32_t K = 0; K < Debugger()->BreakpointCount(); ++K) {
      host::THostBreakpoint* B = Debugger()->Breakpoints(K);
      if (B->GetLineNumber() == Line) R += std::string(R.empty() ? "" : ",") + (B->GetEnabled() ? "enabled" : "disabled");
    }
    return R.empty() ? "none" : R;
  }
  host::THostProcess* Launch() {
    const std::string Prog = "routine Main.Run " + File() +
                             " loop\n  3\n  4\nroutine Worker.Run " + File() +
                             " loop\n  8\n  9\nthread - Main.Run\nthread \"Worker A\" Worker.Run\nthread worker Worker.Run\n";
    auto Project = rtl::New<host::THostProject>("/src/Threads.dproj", host::PascalPersonality);
    host::THostProcess* P =
        Debugger()->Launch(host::TDebuggeeProgram::Parse(Prog, FDir.string(), "threads.prog"), Project.Get());
    // Pausing right after the launch gives the tests a live process with all its threads, without
    // a breakpoint having to be hit.
    P->Pause();
    Pump();
    return P;
  }
  static TDebuggerSettings& Settings() { return *DebuggerSettings(); }
  TBreakpointPropertiesMenu* Menu() const { return BreakpointPropertiesMenu(); }
  // The menu opened by a right click on the line's breakpoint, as captions with marks.
  std::vector<std::string> Affinity() const {
    // A checked item reads "worker *" and a heading "By Thread ID: (disabled)"; separators are
    // left out. The submenu has to exist already, so a right click on a breakpoint must come
    // first.
    std::vector<std::string> R;
    vcl::TMenuItem* A = Menu()->GetMenu()->Items()->Find("Thread Affinity");
    for (int K = 0; K < A->Count(); ++K) {
      vcl::TMenuItem* I = A->Items(K);
      if (I->IsLine()) continue;
      R.push_back(I->GetCaption() + (I->GetChecked() ? " *" : "") + (I->GetEnabled() ? "" : " (disabled)"));
    }
    return R;
  }
  // The caption is matched as the menu shows it, without the marks that Affinity adds but with the
  // name behind an ID, as in "<id> (worker)".
  vcl::TMenuItem* AffinityItem(const std::string& Caption) const {
    return Menu()->GetMenu()->Items()->Find("Thread Affinity")->Find(Caption);
  }

  host::TModule* Source = nullptr;
};

TEST_F(GutterBreakpointsTest, ClicksInTheBreakpointCellAddToggleAndRemove) {
  Click(5);
  // If the plug-in and the host both handled the click, one would add the breakpoint and the other
  // remove it again, and this would read "none".
  EXPECT_EQ(States(5), "enabled") << "the host's own toggle did not run as well";
  ASSERT_NE(DebugGutterHandler()->FindBreakpointAtLine(File(), 5), nullptr) << "the host's notification reached the table";
  Click(5, true);
  EXPECT_EQ(States(5), "disabled");
  Click(5, true);
  EXPECT_EQ(States(5), "enabled");
  Click(5);
  EXPECT_EQ(States(5), "none");
  // Removing the last breakpoint also drops the file's entry, so the table has no key with an
  // empty list.
  EXPECT_TRUE(DebugGutterHandler()->Table().empty());
  Click(7, true);
  EXPECT_EQ(States(7), "disabled") << "Ctrl on an empty cell makes a disabled breakpoint";

  // 20 pixels right of the gutter's edge is no breakpoint cell, whatever the gutter's width: the
  // click goes to the editor, which puts the cursor there.
  win::SendMouseClick(MainEditor()->GetHandle(), TMouseButtonId::Left, Cell(9, 20));
  Pump();
  EXPECT_EQ(States(9), "none");
  EXPECT_EQ(ViewOf(Source)->GetCursorPos().Line, 9);
}

TEST_F(GutterBreakpointsTest, AReleaseChangesNothingUnlessThePressBeganInTheCell) {
  // A selection dragged from the text into the gutter.
  Move(Cell(4, 120));
  // The press lands at X 120, in the text, so the handler has no press of its own to pair with the
  // release in the cell.
  Button(TMouseButtonId::Left, true, Cell(4, 120));
  Move(Cell(4, 60));
  Move(Cell(4));
  Button(TMouseButtonId::Left, false, Cell(4));
  EXPECT_EQ(States(4), "none");
  EXPECT_EQ(DebugGutterHandler()->GetMouseOverLine(), 4) << "the hover still follows the mouse";

  // A press in the cell and a release after moving along the gutter: the line hovered at the release.
  Button(TMouseButtonId::Left, true, Cell(4));
  Move(Cell(6));
  Button(TMouseButtonId::Left, false, Cell(6));
  EXPECT_EQ(States(4), "none");
  EXPECT_EQ(States(6), "enabled");
}

TEST_F(GutterBreakpointsTest, SettingsHandTheGutterBackToTheHostsEditor) {
  Debugger()->AddBreakpoint(File(), 3);
  Pump();
  // Without mouse integration the plug-in shows no hover and leaves clicks to the host's editor.
  Settings().SetBreakpointsMouseIntegration(false);
  Move(Cell(8));
  // -1 stands for no hovered line.
  EXPECT_EQ(DebugGutterHandler()->GetMouseOverLine(), -1);
  Click(8);
  EXPECT_EQ(States(8), "enabled") << "the host's editor toggled it";
  // The plug-in's menu still replaces the host's.
  host::TEditorBreakpointMenu* HostMenu = Host->GetEditWindowForm()->GetBreakpointMenu();
  Click(3, false, TMouseButtonId::Right);
  ASSERT_NE(Menu(), nullptr);
  // Popup counts add up over the whole test, so an unchanged number further down means that this
  // menu did not open again.
  EXPECT_EQ(Menu()->GetMenu()->PopupCount(), 1);
  EXPECT_EQ(HostMenu->PopupCount(), 0);
  Settings().SetReplaceBreakpointMenu(false);
  Click(3, false, TMouseButtonId::Right);
  EXPECT_EQ(Menu()->GetMenu()->PopupCount(), 1);
  EXPECT_EQ(HostMenu->PopupCount(), 1);
  EXPECT_EQ(HostMenu->GetBreakpoint(), Debugger()->FindBreakpoint(File(), 3));

  // Without modern painting the plug-in takes no mouse input at all.
  Settings().SetBreakpointsMouseIntegration(true);
  // Both other settings are switched back on, so the painting setting alone accounts for the host
  // getting the clicks below.
  Settings().SetReplaceBreakpointMenu(true);
  Settings().SetModernPaintBreakpoints(false);
  Click(3);
  EXPECT_EQ(States(3), "none") << "the host's editor removed it";
  Click(8, false, TMouseButtonId::Right);
  EXPECT_EQ(Menu()->GetMenu()->PopupCount(), 1);
  EXPECT_EQ(HostMenu->PopupCount(), 2);
}

TEST_F(GutterBreakpointsTest, ThePluginPaintsOverTheHostsGlyphOnlyWithModernPainting) {
  Debugger()->AddBreakpoint(File(), 3);
  Debugger()->AddBreakpoint(File(), 5)->SetEnabled(false);
  Pump();
  auto Row = [&](int32_t Line) {
    MainEditor()->Invalidate();
    Pump();
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < host::EditorCellHeight; ++Y)
      for (int X = 0; X < 17; ++X) Pixels.push_back(MainEditor()->GetWindowImage()->Pixel(X, (Line - 1) * host::EditorCellHeight + Y));
    return Pixels;
  };
  const auto Modern3 = Row(3), Modern5 = Row(5), Empty = Row(7);
  Settings().SetModernPaintBreakpoints(false);
  EXPECT_NE(Row(3), Modern3);
  EXPECT_NE(Row(5), Modern5);
  EXPECT_NE(Modern3, Modern5) << "enabled and disabled differ";
  EXPECT_EQ(Row(7), Empty);
  // The hover glyph: only with mouse integration.
  Settings().SetModernPaintBreakpoints(true);
  Move(Cell(7));
  EXPECT_NE(Row(7), Empty);
  Settings().SetBreakpointsMouseIntegration(false);
  Move(Cell(8));
  Move(Cell(7));
  EXPECT_EQ(Row(7), Empty);
}

TEST_F(GutterBreakpointsTest, TheTableKeepsTheHostsOrderPerFileWhateverTheCase) {
  host::THostBreakpoint* First = Debugger()->AddBreakpoint(File(), 4);
  Debugger()->AddBreakpoint(File(), 4);
  Debugger()->AddBreakpoint(rtl::UpperCase(File()), 6);
  Pump();
  ASSERT_EQ(DebugGutterHandler()->Table().size(), 1u);
  // The path in capitals shares the entry of the first two breakpoints: one key, three
  // breakpoints.
  EXPECT_EQ(DebugGutterHandler()->Table().begin()->second.size(), 3u);
  EXPECT_EQ(DebugGutterHandler()->FindBreakpointAtLine(File(), 4).Get(), First);
  First->SetEnabled(false);
  EXPECT_EQ(DebugGutterHandler()->BreakpointDisplayStateAtLine(File(), 4), BreakpointDisabled);
  Click(4);
  // The remaining state tells which one went: had the second been removed, the disabled first
  // would be left.
  EXPECT_EQ(States(4), "enabled") << "the first one in the host's order was removed";
  EXPECT_NE(DebugGutterHandler()->FindBreakpointAtLine(File(), 6), nullptr);
}

TEST_F(GutterBreakpointsTest, ConditionsBindThreadsByTheRuleTheHostStopsBy) {
  auto* B = Debugger()->AddBreakpoint(File(), 3);
  B->SetThreadCondition("Worker A");
  EXPECT_EQ(BreakpointThreadColor(B), ThreadNotFoundColor) << "no process";
  EXPECT_EQ(BreakpointDisplayState(B), BreakpointEnabled) << "no process";
  host::THostProcess* P = Launch();
  IOvProcess* Process = ProcessList()->GetCurrentProcess();
  ASSERT_NE(Process, nullptr);
  const uint32_t MainId = P->Threads(0)->GetOSThreadID();
  const uint32_t WorkerId = P->Threads(1)->GetOSThreadID();
  const vcl::TColor Main = Process->GetThreadById(MainId)->GetUIColor();
  const vcl::TColor Worker = Process->GetThreadById(WorkerId)->GetUIColor();
  // Blanks around a condition are ignored and a blank one binds no thread. A number must match an
  // ID in full, so an ID followed by "x" fails, and names compare whole and without case: "worker
  // a" finds "Worker A", not "worker".
  const struct {
    std::string Condition;
    vcl::TColor Color;
  } Cases[] = {
      {"", NoThreadColor},
      {"   ", NoThreadColor},
      {std::to_string(MainId), Main},
      {std::to_string(MainId) + " ", Main},
      {" " + std::to_string(WorkerId), Worker},
      {"worker a", Worker},
      {"Ghost", ThreadNotFoundColor},
      {"4711", ThreadNotFoundColor},
      {std::to_string(MainId) + "x", ThreadNotFoundColor},
  };
  for (const auto& C : Cases) {
    B->SetThreadCondition(C.Condition);
    EXPECT_EQ(BreakpointThreadColor(B), C.Color) << '"' << C.Condition << '"';
  }
  // A line the program has no code for is not valid in it.
  EXPECT_EQ(BreakpointDisplayState(Debugger()->AddBreakpoint(File(), 20)), BreakpointInvalid);
  P->Terminate();
  Pump();
}

TEST_F(GutterBreakpointsTest, TheMenuOffersTheThreadsAndChecksWhatTheConditionBinds) {
  host::THostProcess* P = Launch();
  const std::string MainId = std::to_string(P->Threads(0)->GetOSThreadID());
  const std::string WorkerId = std::to_string(P->Threads(1)->GetOSThreadID());
  const std::string LowerId = std::to_string(P->Threads(2)->GetOSThreadID());
  host::THostBreakpoint* B = Debugger()->AddBreakpoint(File(), 3);
  Pump();
  // The condition is set before the right click because the check marks are read from the menu
  // that this click opens.
  auto Open = [&](const std::string& Condition) {
    B->SetThreadCondition(Condition);
    Click(3, false, TMouseButtonId::Right);
    return Affinity();
  };
  // The main thread has no name, so it appears only under the IDs, without a name in brackets.
  const std::vector<std::string> Threads = {"By Thread Name: (disabled)", "Worker A", "worker", "Custom...",
                                            "By Thread ID: (disabled)",   MainId,     WorkerId + " (Worker A)",
                                            LowerId + " (worker)"};
  // Indexes count from "All" at 0, which makes 3 "worker" and 7 the ID of "Worker A".
  auto With = [&](std::vector<std::string> L, size_t Index, const std::string& Mark = " *") {
    L[Index] += Mark;
    return L;
  };
  std::vector<std::string> All = Threads;
  All.insert(All.begin(), "All *");
  EXPECT_EQ(Open(""), All);
  std::vector<std::string> Plain = Threads;
  Plain.insert(Plain.begin(), "All");
  EXPECT_EQ(Open("WORKER"), With(Plain, 3)) << "the name, case ignored, and no item of its own";
  EXPECT_EQ(Open(" " + WorkerId + " "), With(Plain, 7));
  std::vector<std::string> Ghost = Plain;
  Ghost.insert(Ghost.begin() + 4, "Ghost *");
  EXPECT_EQ(Open("Ghost"), Ghost) << "a name no thread has keeps its own item, before Custom...";
  // Unlike an unknown name, a number that no thread has gets no item of its own, so nothing is
  // checked.
  EXPECT_EQ(Open("4711"), Plain);
  EXPECT_EQ(Menu()->GetMenu()->Items()->Find("Thread Affinity")->GetImageIndex(), -1) << "nothing checked, no image";
  EXPECT_EQ(Menu()->GetImageList()->GetWidth(), 16);
  EXPECT_EQ(Menu()->GetMenu()->GetName(), BreakpointMenuName);

  // Choosing.
  Open("Ghost");
  AffinityItem("Worker A")->Click();
  EXPECT_EQ(B->GetThreadCondition(), "Worker A");
  Open("");
  AffinityItem(LowerId + " (worker)")->Click();
  // Choosing by ID stores the bare number, not the caption with the name.
  EXPECT_EQ(B->GetThreadCondition(), LowerId);
  Open(LowerId);
  AffinityItem("All")->Click();
  EXPECT_EQ(B->GetThreadCondition(), "");
  EXPECT_EQ(BreakpointThreadColor(B), NoThreadColor);
  {
    vcl::TScriptedResponder User;
    // Two prompts are scripted: the first is answered with "Worker B", the second is cancelled by
    // the false.
    User.ExpectInput(AffinityInputPrompt, "Worker B").ExpectInput(AffinityInputPrompt, "", false);
    vcl::TDialogResponderScope Scope(&User);
    Open("Ghost");
    // Clicking the checked item of an unknown name does not clear it but asks for a new one, as
    // "Custom..." does.
    AffinityItem("Ghost")->Click();
    EXPECT_EQ(B->GetThreadCondition(), "Worker B");
    Open("Worker B");
    AffinityItem("Custom...")->Click();
    EXPECT_EQ(B->GetThreadCondition(), "Worker B") << "cancelled";
    EXPECT_TRUE(User.AllAnswered());
  }
  P->Terminate();
  Pump();
}

TEST_F(GutterBreakpointsTest, WithoutAProcessTheMenuTogglesAndOpensTheHostsDialog) {
  host::THostBreakpoint* B = Debugger()->AddBreakpoint(File(), 3);
  B->SetEnabled(false);
  Pump();
  Click(3, false, TMouseButtonId::Right);
  vcl::TMenuItem* Enabled = Menu()->GetMenu()->Items()->Find("Enabled");
  EXPECT_FALSE(Enabled->GetChecked());
  // With no process the name section holds only "Custom...", and a disabled placeholder stands
  // where the IDs would be.
  EXPECT_EQ(Affinity(), (std::vector<std::string>{"All *", "By Thread Name: (disabled)", "Custom...",
                                                  "By Thread ID: (disabled)", "(no running threads) (disabled)"}));
  Enabled->Click();
  EXPECT_TRUE(B->GetEnabled());
  // The menu is opened again because the check mark is set for the breakpoint's state at opening.
  Click(3, false, TMouseButtonId::Right);
  EXPECT_TRUE(Menu()->GetMenu()->Items()->Find("Enabled")->GetChecked());
  Menu()->GetMenu()->Items()->Find("Breakpoint Properties...")->Click();
  EXPECT_EQ(Debugger()->PropertiesDialogsShown(), 1);
  // A right press on a cell without breakpoint is taken and opens nothing.
  const int Shown = Menu()->GetMenu()->PopupCount();
  Click(9, false, TMouseButtonId::Right);
  EXPECT_EQ(Menu()->GetMenu()->PopupCount(), Shown);
  // The editor's general menu stays closed too, so the press was not passed on.
  EXPECT_EQ(Host->GetEditWindowForm()->GetLocalMenu()->PopupCount(), 0);
}

TEST_F(GutterBreakpointsTest, TheMenuGoesWithThePluginAndComesBackOnTheNextLoad) {
  host::THostBreakpoint* B = Debugger()->AddBreakpoint(File(), 3);
  Pump();
  for (int Load = 0; Load < 2; ++Load) {
    Click(3, false, TMouseButtonId::Right);
    ASSERT_NE(Menu(), nullptr) << "load " << Load;
    // The main form owns the menu and outlives the plug-in, so finalizing has to take the menu off
    // the form; a leftover would still be found there by name.
    EXPECT_EQ(Menu()->GetMenu()->GetOwner(), vcl::Application->GetMainForm());
    FinalizeOvDebugBreakpointMenu();
    EXPECT_EQ(vcl::Application->GetMainForm()->FindComponent(BreakpointMenuName), nullptr);
    // The second round ends initialized as well, which leaves TearDown a menu unit to finalize.
    InitializeOvDebugBreakpointMenu();
  }
  EXPECT_TRUE(B->GetEnabled());
}

}  // namespace
