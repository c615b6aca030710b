/*
 * Builds small forms of standard controls, drives them through setters, clicks and simulated
 * input, and compares event logs, positions and state with worked-out values. Every test hands its
 * form to Own, which frees it after the test; the form owns the other components, directly or
 * through a frame. Recorders such as TCounter and TRoute are bound as event handlers and append to
 * a log, so both the number and the order of calls can be checked. After simulated input, and
 * where painting matters, ProcessMessages runs before the results are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "rtl/Method.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Frames.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace {

using namespace vcl;
using StdControlsTest = vcltest::VclTest;

// Counts the notify events it is handed.
struct TCounter {
  std::vector<std::string> Log;
  // The cast is unchecked, so this may only be bound to events whose sender is a component. A
  // sender without a name still adds an entry, which is enough where a test looks at the log's
  // size alone.
  void Note(rtl::TObject* Sender) { Log.push_back(static_cast<rtl::TComponent*>(Sender)->GetName()); }
  // The event holds this counter's address, so the counter must stay where it is while the event
  // can fire.
  rtl::TNotifyEvent Event() { return rtl::MakeMethod(this, &TCounter::Note); }
};

TEST_F(StdControlsTest, EventsFromCodeFollowTheClassLibrary) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  // Clicks and changes are counted apart, so an event from the check box can't hide in the combo
  // box's count.
  TCounter Clicks, Changes;

  // A check box set in code clicks; setting the same value again does not.
  auto* Check = rtl::Create<TCheckBox>(Form);
  Check->SetName("Check");
  Check->SetParent(Form);
  Check->OnClick = Clicks.Event();
  Check->SetChecked(true);
  Check->SetChecked(true);
  Check->SetChecked(false);
  // The first true and the final false each change the state and click; the repeated true adds
  // nothing, which gives 2.
  EXPECT_EQ(Clicks.Log.size(), 2u);

  // A combo box's selection from code is silent; the user's choice is not.
  auto* Combo = rtl::Create<TComboBox>(Form);
  Combo->SetName("Combo");
  Combo->SetParent(Form);
  Combo->GetItems()->Add("one");
  Combo->GetItems()->Add("two");
  Combo->OnChange = Changes.Event();
  // The text follows the new index at once although no event fires, so code that sets the index
  // has to do its own follow-up work.
  Combo->SetItemIndex(1);
  EXPECT_EQ(Combo->GetText(), "two");
  EXPECT_TRUE(Changes.Log.empty());
  // SelectItem plays the user's part: it moves the index as SetItemIndex does but also reports it,
  // so the log grows from 0 to 1.
  Combo->SelectItem(0);
  EXPECT_EQ(Combo->GetText(), "one");
  EXPECT_EQ(Changes.Log.size(), 1u);

  // OnResize on every change of bounds, moves included.
  TCounter Resizes;
  auto* Panel = rtl::Create<TPanel>(Form);
  Panel->SetName("Panel");
  // Bound before the bounds are touched, so the count starts with the move to 10.
  Panel->OnResize = Resizes.Event();
  Panel->SetLeft(10);
  Panel->SetWidth(50);
  // This is the rectangle the panel already has, so it must not count: the move to 10 and the
  // width of 50 make 2.
  Panel->SetBounds(10, 0, 50, Panel->GetHeight());
  EXPECT_EQ(Resizes.Log.size(), 2u);

  // The first sheet added becomes the active page; later ones stay hidden behind it.
  auto* Pages = rtl::Create<TPageControl>(Form);
  Pages->SetParent(Form);
  auto* First = rtl::Create<TTabSheet>(Form);
  First->SetPageControl(Pages);
  auto* Second = rtl::Create<TTabSheet>(Form);
  Second->SetPageControl(Pages);
  EXPECT_EQ(Pages->GetActivePage(), First);
  EXPECT_FALSE(Second->GetVisible());
  Pages->SetActivePageIndex(1);
  EXPECT_TRUE(Second->GetVisible());
  EXPECT_FALSE(First->GetVisible());
  // Freeing the active sheet activates the next one.
  Second->Free();
  // Second was active at index 1 with no sheet behind it, so the activation falls back to First at
  // index 0.
  EXPECT_EQ(Pages->GetActivePage(), First);
}

TEST_F(StdControlsTest, InvalidateOnlyMarksAndTheLoopPaints) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 200, 100);
  auto* Probe = rtl::Create<vcltest::TProbe>(Form);
  Probe->SetParent(Form);
  Form->Show();
  Application->ProcessMessages();
  // Showing the form may paint the probe more than once, so the count is taken as a base instead
  // of assuming a number.
  const int Before = Probe->Paints;
  Probe->Invalidate();
  Probe->Invalidate();
  EXPECT_EQ(Probe->Paints, Before);
  Application->ProcessMessages();
  // Two calls to Invalidate end in one paint, because the second merely marks what is already
  // marked.
  EXPECT_EQ(Probe->Paints, Before + 1);
}

TEST_F(StdControlsTest, AlignmentHonoursMargins) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 200);
  // Makes a panel and aligns it last, when its size, parent and margins are in place. The aligner
  // keeps just the size across the docked edge: H for alTop and alBottom, W for alLeft, neither
  // for alClient. The creation order matters too, as top and bottom take their rows before left
  // and client share the rest.
  auto Make = [&](TAlign A, int W, int H, bool Margins) {
    auto* P = rtl::Create<TPanel>(Form);
    P->SetBounds(0, 0, W, H);
    P->SetParent(Form);
    if (Margins) {
      // Left 1, top 2, right 3, bottom 4: four different values, so a mixed-up side shows in the
      // expected rectangles.
      P->GetMargins()->SetBounds(1, 2, 3, 4);
      P->SetAlignWithMargins(true);
    }
    P->SetAlign(A);
    return P;
  };
  TPanel* Top = Make(TAlign::alTop, 10, 24, true);
  TPanel* Bottom = Make(TAlign::alBottom, 10, 20, false);
  TPanel* Left = Make(TAlign::alLeft, 40, 10, true);
  TPanel* Client = Make(TAlign::alClient, 10, 10, true);
  struct TCase {
    TPanel* P;
    rtl::TRect Expected;
  } Cases[] = {
      {Top, {1, 2, 297, 26}},          // 300 wide minus 1 + 3; takes 24 + 2 + 4 rows
      {Bottom, {0, 180, 300, 200}},    // no margins
      {Left, {1, 32, 41, 176}},        // below the top's 30 rows, above the bottom
      {Client, {45, 32, 297, 176}},    // right of the left's 1 + 40 + 3
  };
  // The alignment is printed on failure, as it tells the four panels apart.
  for (const TCase& C : Cases) EXPECT_EQ(C.P->GetBoundsRect(), C.Expected) << static_cast<int>(C.P->GetAlign());
  // Changing a margin realigns at once.
  Top->GetMargins()->SetTop(10);
  EXPECT_EQ(Top->GetTop(), 10);
  // The top panel now ends at 10 + 24 + 4 = 38, and the left panel's own top margin of 2 puts it
  // at 40.
  EXPECT_EQ(Left->GetTop(), 40);
}

// Records focus changes, key events and action runs in one log, so the order between form, edits
// and action can be compared as a single list.
struct TRoute {
  std::vector<std::string> Log;
  void Enter(rtl::TObject* S) { Log.push_back("enter " + static_cast<rtl::TComponent*>(S)->GetName()); }
  void Exit(rtl::TObject* S) { Log.push_back("exit " + static_cast<rtl::TComponent*>(S)->GetName()); }
  // Key comes by reference and is left as it is, so the key travels on from the form to the
  // focused edit. A handler that sets it to 0 would swallow it.
  void FormKey(rtl::TObject*, uint16_t& Key, TShiftState) { Log.push_back("preview " + std::to_string(Key)); }
  void EditKey(rtl::TObject*, uint16_t& Key, TShiftState) { Log.push_back("edit " + std::to_string(Key)); }
  void Action(rtl::TObject*) { Log.push_back("action"); }
};

TEST_F(StdControlsTest, FocusAndKeysRouteThroughShortcutsPreviewAndControl) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 200);
  TRoute R;
  auto* A = rtl::Create<TEdit>(Form);
  A->SetName("A");
  auto* B = rtl::Create<TEdit>(Form);
  B->SetName("B");
  // Both edits share the same handlers; the sender's name in the log tells them apart.
  for (TEdit* E : {A, B}) {
    E->SetParent(Form);
    E->OnEnter = rtl::MakeMethod(&R, &TRoute::Enter);
    E->OnExit = rtl::MakeMethod(&R, &TRoute::Exit);
    E->OnKeyDown = rtl::MakeMethod(&R, &TRoute::EditKey);
  }
  // Without key preview the form's OnKeyDown would not see keys meant for the focused edit.
  Form->SetKeyPreview(true);
  Form->OnKeyDown = rtl::MakeMethod(&R, &TRoute::FormKey);
  // An action shortcut in a frame of the form counts as well.
  auto* Frame = rtl::Create<TFrame>(Form);
  Frame->SetParent(Form);
  auto* List = rtl::Create<TActionList>(Frame);
  auto* Act = rtl::Create<TAction>(Frame);
  Act->SetActionList(List);
  Act->SetShortCut(TextToShortCut("Ctrl+K"));
  Act->OnExecute = rtl::MakeMethod(&R, &TRoute::Action);
  Form->Show();
  A->SetFocus();
  B->SetFocus();
  // The first SetFocus logs no exit, since no edit had the focus before. On the second, A's exit
  // comes before B's enter.
  EXPECT_EQ(R.Log, (std::vector<std::string>{"enter A", "exit A", "enter B"}));

  // Drops the focus entries, so that the log holds nothing but what the keys cause.
  R.Log.clear();
  // The last argument holds Ctrl down, which makes this the action's shortcut.
  win::SendKeyPress('K', false, true);
  win::SendKeyPress('X');
  Application->ProcessMessages();
  // The shortcut key goes to the action only; the Ctrl key itself and 'X' pass the preview first.
  std::vector<std::string> WithoutCtrl;
  // 17 is the virtual key code of Ctrl. Its own entries are dropped here, leaving what K and X
  // caused; 88 is the code of 'X'.
  for (const std::string& L : R.Log)
    if (L.find(" 17") == std::string::npos) WithoutCtrl.push_back(L);
  EXPECT_EQ(WithoutCtrl, (std::vector<std::string>{"action", "preview 88", "edit 88"}));

  // A disabled action lets the key through.
  R.Log.clear();
  // The handler is all that is taken away: an action with nothing to execute doesn't claim its
  // shortcut, so Ctrl+K reaches the edit in focus.
  Act->OnExecute = {};
  win::SendKeyPress('K', false, true);
  Application->ProcessMessages();
  // Searches for one entry instead of comparing the list, because the Ctrl key logs entries as
  // well. 75 is the code of 'K'.
  EXPECT_NE(std::find(R.Log.begin(), R.Log.end(), "edit 75"), R.Log.end());
}

TEST_F(StdControlsTest, ControlsTakeTheirActionsAndRunThem) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  TRoute R;
  auto* Act = rtl::Create<TAction>(Form);
  Act->SetCaption("Go");
  Act->SetImageIndex(3);
  Act->OnExecute = rtl::MakeMethod(&R, &TRoute::Action);
  auto* Button = rtl::Create<TButton>(Form);
  Button->SetParent(Form);
  // Binding copies the caption and image the action has at this moment, and later changes to the
  // action, such as Enabled below, are passed on to the button.
  Button->SetAction(Act);
  EXPECT_EQ(Button->GetCaption(), "Go");
  EXPECT_EQ(Button->GetImageIndex(), 3);
  Act->SetEnabled(false);
  EXPECT_FALSE(Button->GetEnabled());
  // Enabled again before the click, so that the click can run the action.
  Act->SetEnabled(true);
  Button->Click();
  EXPECT_EQ(R.Log, std::vector<std::string>{"action"});
  // A freed action unbinds itself.
  Act->Free();
  // The button must forget the action, or the next Click would call into a freed object.
  EXPECT_EQ(Button->GetAction(), nullptr);

  // A button with a modal result hands it to its form.
  Button->SetModalResult(mrOk);
  Button->Click();
  // The form was never shown modally; the click stores the result on it all the same.
  EXPECT_EQ(Form->GetModalResult(), mrOk);
}

TEST_F(StdControlsTest, ToolBarLaysOutButtonsAndDropsMenus) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 400, 200);
  auto* Bar = rtl::Create<TToolBar>(Form);
  Bar->SetParent(Form);
  Bar->SetIndent(4);
  Bar->SetAutoSize(true);
  // Adds a button and lays the bar out straight away, so positions can be read without running the
  // message loop. The separator gets its width of 8 before it joins the bar; the other styles keep
  // the bar's button width, which is 23 here.
  auto Add = [&](TToolButtonStyle S) {
    auto* B = rtl::Create<TToolButton>(Form);
    B->SetStyle(S);
    if (S == TToolButtonStyle::tbsSeparator) B->SetWidth(8);
    B->SetParent(Bar);
    Bar->ArrangeButtons();
    return B;
  };
  TToolButton* One = Add(TToolButtonStyle::tbsButton);
  TToolButton* Sep = Add(TToolButtonStyle::tbsSeparator);
  TToolButton* Drop = Add(TToolButtonStyle::tbsDropDown);
  EXPECT_EQ(One->GetLeft(), 4);
  EXPECT_EQ(Sep->GetLeft(), 4 + 23);
  // Running sum from the left: indent 4, button to 27, separator to 35.
  EXPECT_EQ(Drop->GetLeft(), 4 + 23 + 8);
  // With AutoSize on, the bar takes its height from its single row of buttons.
  EXPECT_EQ(Bar->GetHeight(), 22);
  EXPECT_EQ(Bar->GetWidth(), 400);  // top-aligned: the form's width

  auto* Menu = rtl::Create<TPopupMenu>(Form);
  Drop->SetDropdownMenu(Menu);
  Drop->Click();
  // The click records which button opened the menu, so a handler shared by several buttons can
  // tell where it was called from.
  EXPECT_EQ(Menu->GetPopupComponent(), Drop);

  // Check buttons of a group: one down at a time.
  TToolButton* G1 = Add(TToolButtonStyle::tbsCheck);
  TToolButton* G2 = Add(TToolButtonStyle::tbsCheck);
  G1->SetGrouped(true);
  G2->SetGrouped(true);
  G1->Click();
  G2->Click();
  EXPECT_FALSE(G1->GetDown());
  EXPECT_TRUE(G2->GetDown());
}

// Three actions share one group and each drives a tool button. The test checks both directions:
// from code through the action to the button, and from a click through the button to the action
// and its group.
TEST_F(StdControlsTest, ToolButtonsOfGroupedAutoCheckActionsFollowTheirChecks) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Bar = rtl::Create<TToolBar>(Form);
  Bar->SetParent(Form);
  auto* Actions = rtl::Create<TActionList>(Form);
  std::vector<TAction*> Tools;
  std::vector<TToolButton*> Buttons;
  TCounter Ran;
  for (int I = 0; I < 3; ++I) {
    auto* A = rtl::Create<TAction>(Form);
    A->SetActionList(Actions);
    A->SetAutoCheck(true);
    A->SetGroupIndex(1);
    // Gives the action something to run. In the shortcut test above, an action without a handler
    // doesn't take its key.
    A->OnExecute = Ran.Event();
    auto* B = rtl::Create<TToolButton>(Form);
    B->SetParent(Bar);  // plain buttons, as a designer's tool bar has them
    B->SetAction(A);
    Tools.push_back(A);
    Buttons.push_back(B);
  }
  // The button shows as down although its style was never set to a check style: the state comes
  // from the action.
  Tools[0]->SetChecked(true);
  EXPECT_TRUE(Buttons[0]->GetDown());
  // The user picks the third tool, then code checks the second: the button of the unchecked one rises.
  Buttons[2]->Click();
  EXPECT_TRUE(Tools[2]->GetChecked());
  EXPECT_FALSE(Tools[0]->GetChecked());
  // All three states are compared together, so a second button left down fails the test as well.
  EXPECT_EQ((std::vector<bool>{Buttons[0]->GetDown(), Buttons[1]->GetDown(), Buttons[2]->GetDown()}),
            (std::vector<bool>{false, false, true}));
  Tools[1]->SetChecked(true);
  EXPECT_EQ((std::vector<bool>{Buttons[0]->GetDown(), Buttons[1]->GetDown(), Buttons[2]->GetDown()}),
            (std::vector<bool>{false, true, false}));
}

TEST_F(StdControlsTest, ValueControlsKeepInsideTheirLimits) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  TCounter Changes;
  auto* Track = rtl::Create<TTrackBar>(Form);
  Track->OnChange = Changes.Event();
  Track->SetMax(5);
  Track->SetPosition(9);
  EXPECT_EQ(Track->GetPosition(), 5);
  Track->SetMax(3);
  EXPECT_EQ(Track->GetPosition(), 3);
  // Position 9 is cut to 5 and reports once; lowering the maximum to 3 pulls the position along
  // and reports again. Setting the first maximum left the position alone, so it adds nothing.
  EXPECT_EQ(Changes.Log.size(), 2u);

  auto* Spin = rtl::Create<TSpinEdit>(Form);
  Spin->SetMinValue(1);
  Spin->SetMaxValue(10);
  Spin->SetValue(42);
  EXPECT_EQ(Spin->GetValue(), 10);
  // Text that is no number doesn't throw when the value is read; it gives 1, the minimum set
  // above.
  Spin->SetText("abc");
  EXPECT_EQ(Spin->GetValue(), 1);

  // A tab set asks its change event from code too, and the event may refuse.
  struct TVeto {
    bool Allow = true;
    std::vector<int> Asked;
    // Logs the requested tab before answering, so a refused change leaves a trace too.
    void Change(rtl::TObject*, int NewTab, bool& AllowChange) {
      Asked.push_back(NewTab);
      AllowChange = Allow;
    }
  } Veto;
  auto* Tabs = rtl::Create<TTabSet>(Form);
  Tabs->GetTabs()->Add("Graph");
  Tabs->GetTabs()->Add("Call Stack");
  EXPECT_EQ(Tabs->GetTabIndex(), 0);
  // Bound after the tabs are added, so the index becoming 0 is not asked about.
  Tabs->OnChange = rtl::MakeMethod(&Veto, &TVeto::Change);
  Tabs->SetTabIndex(1);
  Veto.Allow = false;
  Tabs->SetTabIndex(0);
  // The move from 0 to 1 was allowed; the move back was asked about but refused, so the index
  // stays 1 while both requests are logged.
  EXPECT_EQ(Tabs->GetTabIndex(), 1);
  EXPECT_EQ(Veto.Asked, (std::vector<int>{1, 0}));
}

TEST_F(StdControlsTest, SplitterResizesTheControlBeforeIt) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 100);
  auto* Left = rtl::Create<TPanel>(Form);
  Left->SetWidth(100);
  Left->SetParent(Form);
  Left->SetAlign(TAlign::alLeft);
  auto* Split = rtl::Create<TSplitter>(Form);
  Split->SetParent(Form);
  Split->SetLeft(200);  // the aligner puts it right of the panel
  Split->SetMinSize(50);
  // The drag below relies on both facts: the splitter starts at x 100, and the panel is what it
  // resizes.
  ASSERT_EQ(Split->GetLeft(), 100);
  ASSERT_EQ(Split->FindControl(), Left);
  Form->Show();
  win::HWND W = Form->GetHandle();
  // The messages go to the form's window in form coordinates. x 101 lies one pixel inside the
  // splitter.
  win::SendMouseButton(W, win::TMouseButtonId::Left, true, {101, 10});
  win::SendMouseMove(W, {131, 10});
  Application->ProcessMessages();
  // The pointer went from 101 to 131, so the width is 100 + 30. It is read with the button still
  // down: the panel follows during the drag.
  EXPECT_EQ(Left->GetWidth(), 130);
  // This would mean a width of 100 - 101 = -1, and the splitter's minimum of 50 stops it.
  win::SendMouseMove(W, {0, 10});
  win::SendMouseButton(W, win::TMouseButtonId::Left, false, {0, 10});
  Application->ProcessMessages();
  EXPECT_EQ(Left->GetWidth(), 50);
}

TEST_F(StdControlsTest, TreeViewMakesNodesOfItsOwnClassAndExpandsOnRequest) {
  // A node with a field of its own, local to this test; the inherited constructor takes the node
  // list it belongs to.
  struct TMyNode : TTreeNode {
    using TTreeNode::TTreeNode;
    int Extra = 7;
  };
  struct TMyTree : TTreeView {
    using TTreeView::TTreeView;
    // The node list gets its nodes through this virtual, so Add and AddChild below both return a
    // TMyNode behind a TTreeNode pointer.
    TTreeNode* CreateNode() override { return new TMyNode(GetItems()); }
  };
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Tree = new TMyTree(Form);
  TTreeNode* Root = Tree->GetItems()->Add(nullptr, "root");
  TTreeNode* Child = Tree->GetItems()->AddChild(Root, "child");
  Tree->GetItems()->AddChild(Child, "grandchild");
  ASSERT_NE(dynamic_cast<TMyNode*>(Child), nullptr);
  EXPECT_EQ(Child->GetLevel(), 1);
  EXPECT_EQ(Tree->GetItems()->GetCount(), 3);
  // Nothing is expanded yet, so just the root has a row, though three nodes exist.
  EXPECT_EQ(Tree->VisibleNodes().size(), 1u);
  Tree->FullExpand();
  EXPECT_EQ(Tree->VisibleNodes().size(), 3u);
  // Item 2 is the grandchild, the deepest node, so closing the root hides the selected row.
  Tree->SetSelected(Tree->GetItems()->GetItem(2));
  Root->Collapse(false);
  EXPECT_EQ(Tree->GetSelected(), Root);  // the selection moved out of the closed branch
  Child->Delete();
  // Deleting the child takes the grandchild with it: 3 - 2 = 1.
  EXPECT_EQ(Tree->GetItems()->GetCount(), 1);
}

TEST_F(StdControlsTest, LabelSizesToItsCaptionAndCutsWithEllipsis) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Label = rtl::Create<TLabel>(Form);
  Label->SetParent(Form);
  Label->SetCaption("Short");
  const int Short = Label->GetWidth();
  Label->SetCaption("A much longer caption");
  EXPECT_GT(Label->GetWidth(), Short);
  // Automatic sizing has to go first, or the label would keep fitting its width to the long
  // caption and never need to cut it.
  Label->SetAutoSize(false);
  Label->SetEllipsisPosition(TEllipsisPosition::epEndEllipsis);
  Label->SetWidth(Short);
  const std::string Drawn = Label->GetDrawnText();
  // Expects at least three characters; with fewer, the start position would wrap round and substr
  // would throw.
  EXPECT_EQ(Drawn.substr(Drawn.size() - 3), "...");
  // rfind with position 0 tests for a prefix: what stands before the dots must be the unchanged
  // start of the caption.
  EXPECT_EQ(std::string("A much longer caption").rfind(Drawn.substr(0, Drawn.size() - 3), 0), 0u);
  Label->SetWidth(2000);
  EXPECT_EQ(Label->GetDrawnText(), "A much longer caption");
}

}  // namespace
