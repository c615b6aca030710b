// Tree views as a scene tree uses them: nodes of the tree's own class, moved with their subtree,
// things dragged onto the tree and dropped on a node, and the selection shown while focused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Method.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace {

using namespace vcl;

// A node that carries data of its own, used to tell whether the tree really creates the requested
// class and whether a move keeps the object.
class TIdNode : public TTreeNode {
  OV_CLASS(TIdNode, TTreeNode)
public:
  explicit TIdNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {}
  int Id = 0;
};
OV_DEFINE_CLASS(TIdNode, "TreeViewTest") {}

// The fixture is also the target of the tree's and the edit's events. Its handlers share one log,
// so the order of drag, drop and end events can be compared as a list.
class TreeViewTest : public vcltest::VclTest {
public:
  // The tree passes the class it would use by reference; replacing it makes each new node a
  // TIdNode.
  void NodeClass(rtl::TObject*, TTreeNodeClass& Class) { Class = TreeNodeClassOf<TIdNode>(); }
  void Over(rtl::TObject* Sender, rtl::TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Indexed by the numeric value of TDragState, so the order must match the enum: enter 0, leave
    // 1, move 2.
    static const char* Names[] = {"enter", "leave", "move"};
    Log.push_back(std::string("over ") + Names[static_cast<int>(State)]);
    // Accepts edits and nothing else. Drop relies on this when it casts the source without a
    // check.
    Accept = dynamic_cast<TEdit*>(Source) != nullptr;
  }
  void Drop(rtl::TObject* Sender, rtl::TObject* Source, int X, int Y) {
    auto* Tree = static_cast<TTreeView*>(Sender);
    // The position is in the tree's own coordinates. No node there gives null, which the log shows
    // as "nothing".
    TTreeNode* At = Tree->GetNodeAt(X, Y);
    Log.push_back("drop on " + (At ? At->GetText() : std::string("nothing")));
    Tree->GetItems()->AddChild(At, static_cast<TEdit*>(Source)->GetText());
  }
  // The target is null when the drag ended without a drop, as after Escape.
  void Ended(rtl::TObject*, rtl::TObject* Target, int, int) { Log.push_back(Target ? "end on target" : "end nowhere"); }
  std::vector<std::string> Log;
};

// Texts of the tree, depth first, with the level in front.
std::vector<std::string> Outline(TTreeView* Tree) {
  std::vector<std::string> R;
  // GetNext goes through children whether or not their parent is expanded, so closed branches are
  // listed too. An empty tree gives an empty list.
  for (TTreeNode* N = Tree->GetItems()->GetFirstNode(); N; N = N->GetNext())
    R.push_back(std::to_string(N->GetLevel()) + N->GetText());
  return R;
}

TEST_F(TreeViewTest, NodesComeFromTheNodeClassEventAndMoveWithTheirSubtree) {
  auto* Tree = Own(rtl::Create<TTreeView>(nullptr));
  // Must be set before the first Add, since the class is chosen when a node is made. The cast is
  // needed because this points to the test's own generated class, while the handler belongs to the
  // fixture.
  Tree->OnCreateNodeClass = rtl::MakeMethod(static_cast<TreeViewTest*>(this), &TreeViewTest::NodeClass);
  TTreeNodes* Items = Tree->GetItems();
  TTreeNode* Scene = Items->Add(nullptr, "Scene");
  TTreeNode* Map = Items->AddChild(Scene, "Map");
  TTreeNode* Zones = Items->AddChild(Map, "Zones");
  Items->AddChild(Zones, "Zone1");
  TTreeNode* Paths = Items->AddChild(Map, "Paths");
  ASSERT_NE(dynamic_cast<TIdNode*>(Zones), nullptr);
  static_cast<TIdNode*>(Zones)->Id = 7;
  // Set so that the check after the moves can tell whether the expanded state travels with the
  // node.
  Zones->SetExpanded(true);

  // The cases build on each other: each moves Zones from where the one before left it, so their
  // order can't change. In turn Zones becomes the last child of Paths, the sibling before Map, the
  // last root (no destination), the first root beside Scene, and the first child of Map.
  struct TCase {
    TTreeNode* Destination;
    TNodeAttachMode Mode;
    std::vector<std::string> Result;
  } Cases[] = {
      {Paths, TNodeAttachMode::naAddChild, {"0Scene", "1Map", "2Paths", "3Zones", "4Zone1"}},
      {Map, TNodeAttachMode::naInsert, {"0Scene", "1Zones", "2Zone1", "1Map", "2Paths"}},
      {nullptr, TNodeAttachMode::naAdd, {"0Scene", "1Map", "2Paths", "0Zones", "1Zone1"}},
      {Scene, TNodeAttachMode::naAddFirst, {"0Zones", "1Zone1", "0Scene", "1Map", "2Paths"}},
      {Map, TNodeAttachMode::naAddChildFirst, {"0Scene", "1Map", "2Zones", "3Zone1", "2Paths"}},
  };
  for (const TCase& C : Cases) {
    Zones->MoveTo(C.Destination, C.Mode);
    EXPECT_EQ(Outline(Tree), C.Result) << static_cast<int>(C.Mode);
  }
  // The moved node is the same object: its own data and state came along.
  EXPECT_EQ(static_cast<TIdNode*>(Zones)->Id, 7);
  EXPECT_TRUE(Zones->GetExpanded());
  // Into its own subtree it does not go.
  Map->MoveTo(Zones, TNodeAttachMode::naAddChild);
  // Zones sits inside Map after the last case, so this move would close a loop. The call is
  // ignored and the outline stays as case 4 left it.
  EXPECT_EQ(Outline(Tree), Cases[4].Result);
  EXPECT_EQ(Map->GetParent(), Scene);
}

TEST_F(TreeViewTest, SomethingDraggedOntoTheTreeIsAskedAboutAndDroppedOnTheNodeUnderTheMouse) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 400, 300);
  auto* Tree = rtl::Create<TTreeView>(Form);
  Tree->SetParent(Form);
  Tree->SetBounds(200, 0, 200, 300);
  TTreeNode* Root = Tree->GetItems()->Add(nullptr, "Root");
  Tree->GetItems()->Add(nullptr, "Other");
  Tree->OnDragOver = rtl::MakeMethod(static_cast<TreeViewTest*>(this), &TreeViewTest::Over);
  Tree->OnDragDrop = rtl::MakeMethod(static_cast<TreeViewTest*>(this), &TreeViewTest::Drop);
  auto* Edit = rtl::Create<TEdit>(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(10, 10, 100, 23);
  Edit->SetText("Beacon");
  // In automatic mode the edit starts the drag itself from a press and enough movement; the test
  // never calls a begin method.
  Edit->SetDragMode(TDragMode::dmAutomatic);
  Edit->OnEndDrag = rtl::MakeMethod(static_cast<TreeViewTest*>(this), &TreeViewTest::Ended);
  Form->Show();
  Application->ProcessMessages();

  // A press and release without moving is a click: no drag.
  win::SendMouseClick(Edit->GetHandle(), win::TMouseButtonId::Left, {5, 5});
  Application->ProcessMessages();
  EXPECT_TRUE(Log.empty());

  // All mouse messages go to the edit, where the button was pressed, even when the pointer is over
  // the tree. Positions are therefore relative to the edit, which stands at (10, 10) on the form.
  win::HWND E = Edit->GetHandle();
  win::SendMouseButton(E, win::TMouseButtonId::Left, true, {5, 5});
  win::SendMouseMove(E, {60, 5});                 // still over the edit: dragging, nothing asked
  // x 220 in the edit is 230 on the form and 30 in the tree; y 5 is 15 in the tree, still in the
  // first row of 18 pixels.
  win::SendMouseMove(E, {200 + 30 - 10, 5});      // over the tree's first row ("Root")
  Application->ProcessMessages();
  EXPECT_TRUE(Edit->Dragging());
  EXPECT_EQ(Tree->GetDropTarget(), Root);
  // y 23 in the edit is 33 in the tree, which falls in the second row, from 18 to 35.
  win::SendMouseMove(E, {200 + 30 - 10, 18 + 5});  // the second row
  win::SendMouseButton(E, win::TMouseButtonId::Left, false, {200 + 30 - 10, 18 + 5});
  Application->ProcessMessages();
  // The first position over the tree counts as enter, the second as move. A drop sends no leave,
  // and the source hears of the end after the tree has handled the drop.
  EXPECT_EQ(Log, (std::vector<std::string>{"over enter", "over move", "drop on Other", "end on target"}));
  EXPECT_EQ(Outline(Tree), (std::vector<std::string>{"0Root", "0Other", "1Beacon"}));
  EXPECT_FALSE(Edit->Dragging());
  EXPECT_EQ(Tree->GetDropTarget(), nullptr);

  // Escape while over the tree cancels: the tree hears it leave, nothing is dropped.
  Log.clear();
  Edit->SetFocus();
  win::SendMouseButton(E, win::TMouseButtonId::Left, true, {5, 5});
  win::SendMouseMove(E, {220, 5});
  Application->ProcessMessages();
  // Sent ahead of the button release, so the release finds no drag and drops nothing.
  win::SendKeyPress(win::VK_ESCAPE);
  win::SendMouseButton(E, win::TMouseButtonId::Left, false, {220, 5});
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"over enter", "over leave", "end nowhere"}));
  // Root, Other and the Beacon of the first drag; the cancelled one added no node.
  EXPECT_EQ(Tree->GetItems()->GetCount(), 3);
}

TEST_F(TreeViewTest, TheSelectionShowsWhileTheTreeHasTheFocusOrWhenItIsNotHidden) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 200);
  auto* Tree = rtl::Create<TTreeView>(Form);
  Tree->SetParent(Form);
  auto* Other = rtl::Create<TEdit>(Form);
  Other->SetParent(Form);
  Other->SetTop(150);
  Tree->SetSelected(Tree->GetItems()->Add(nullptr, "Selected"));
  Form->Show();
  // Runs the loop first so the window image is up to date, then reads a pixel just right of the
  // indent in the first row, where the selected node's background shows.
  auto SelectionColour = [&] {
    Application->ProcessMessages();
    return Tree->GetWindowImage()->Pixel(Tree->GetIndent() + 1, 2);
  };
  Other->SetFocus();
  EXPECT_EQ(SelectionColour(), ColorToARGB(clWindow));  // HideSelection is on by default
  Tree->SetFocus();
  EXPECT_EQ(SelectionColour(), ColorToARGB(clHighlight));
  Tree->SetHideSelection(false);
  Other->SetFocus();
  // A selection that stays visible without the focus is drawn in the button face colour, so it can
  // be told from the focused highlight.
  EXPECT_EQ(SelectionColour(), ColorToARGB(clBtnFace));
}

}  // namespace
