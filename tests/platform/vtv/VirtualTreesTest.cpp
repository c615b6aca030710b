/*
 * Checks that a virtual tree makes and initialises its nodes on demand, asks before expanding, and
 * lets handlers paint rows. TOwner plays the application: it keeps the model, answers the tree's
 * requests for data size, node contents and child counts, and logs them. Setting the root count
 * makes bare nodes, validating or walking rows initialises them, and expanding asks for the number
 * of children.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/Image.h"
#include "rtl/Method.h"
#include "vcl/Forms.h"
#include "vtv/VirtualTrees.h"
#include "win/Windows.h"

namespace {

using namespace vtv;

// Node data of the kind the debugger's frames keep: an index and a counted list it stands for.
struct TEntry {
  // Position among the siblings, copied from the node when it is initialised.
  int Index;
  // Points into the owner's model for root entries and is null for their children; the entry
  // doesn't own it.
  std::vector<int>* Children;  // child counts per entry
};

// A tree over a fixed model: root entry i has Model[i] children, each without children.
struct TOwner {
  std::vector<int> Model;
  std::vector<std::string> Log;
  int Freed = 0;
  // The tree reserves this many bytes per node, and GetNodeData<TEntry> reads them as a TEntry, so
  // the two must agree.
  void DataSize(TBaseVirtualTree*, int& Size) { Size = sizeof(TEntry); }
  // Fills the node's data and logs "level:index", so "init 1:2" is the third child of some root
  // entry. A null Parent marks a root entry.
  void InitNode(TBaseVirtualTree* T, PVirtualNode Parent, PVirtualNode Node, TVirtualNodeInitStates& States) {
    auto* D = T->GetNodeData<TEntry>(Node);
    Log.push_back((States.Contains(TVirtualNodeInitState::ivsReInit) ? "reinit " : "init ") +
                  std::to_string(T->GetNodeLevel(Node)) + ":" + std::to_string(Node->Index));
    D->Index = static_cast<int>(Node->Index);
    D->Children = Parent ? nullptr : &Model;
    // Merely announces children; their number is asked for on expanding. With the model {2, 0, 3},
    // entries 0 and 2 are marked and entry 1 is not.
    if (!Parent && Model[Node->Index] > 0) States.Include(TVirtualNodeInitState::ivsHasChildren);
  }
  void InitChildren(TBaseVirtualTree* T, PVirtualNode Node, uint32_t& Count) {
    Log.push_back("children " + std::to_string(Node->Index));
    // Reads the index from the node's data, so InitNode must have run for this node first.
    Count = static_cast<uint32_t>(Model[T->GetNodeData<TEntry>(Node)->Index]);
  }
  void FreeNode(TBaseVirtualTree*, PVirtualNode) {
    ++Freed;
  }
  // Call this before the root count is set, so that the nodes are made with the right data size.
  void Bind(TBaseVirtualTree* T) {
    T->OnGetNodeDataSize = rtl::MakeMethod(this, &TOwner::DataSize);
    T->OnInitNode = rtl::MakeMethod(this, &TOwner::InitNode);
    T->OnInitChildren = rtl::MakeMethod(this, &TOwner::InitChildren);
    T->OnFreeNode = rtl::MakeMethod(this, &TOwner::FreeNode);
  }
};

class VirtualTreesTest : public ::testing::Test {
protected:
  void SetUp() override { vcl::Application->ProcessMessages(); }
  void TearDown() override {
    // Freeing the form frees the tree it owns. The pointer is null if a test made no form.
    if (Form) Form->Free();
    vcl::Application->ProcessMessages();
  }
  vcl::TForm* Form = nullptr;
};

TEST_F(VirtualTreesTest, NodesAndChildrenAreInitialisedOnlyWhenNeeded) {
  Form = rtl::Create<vcl::TForm>(nullptr);
  auto* Tree = rtl::Create<TVirtualDrawTree>(Form);
  TOwner O;
  O.Model = {2, 0, 3};
  O.Bind(Tree);
  Tree->SetRootNodeCount(3);
  // Three nodes exist, yet no handler was asked about their contents.
  EXPECT_TRUE(O.Log.empty());
  EXPECT_EQ(Tree->GetChildCount(Tree->GetRootNode()), 3u);

  // Expanding initialises the node (it says it has children) and makes its children, still uninitialised.
  PVirtualNode Third = Tree->GetRootNode()->LastChild;
  Tree->ValidateNode(Third, false);
  Tree->SetExpanded(Third, true);
  EXPECT_EQ(O.Log, (std::vector<std::string>{"init 0:2", "children 2"}));
  EXPECT_EQ(Third->ChildCount, 3u);
  EXPECT_FALSE(Third->FirstChild->States.Contains(TVirtualNodeState::vsInitialized));

  // Walking the rows initialises what they show, once.
  O.Log.clear();
  // Three roots and the three children of the last one. Entry 0 is closed, so its two children
  // have no rows and are not even made.
  EXPECT_EQ(Tree->VisibleNodes().size(), 6u);
  // The log follows row order and lacks 0:2, which was initialised before the expansion.
  EXPECT_EQ(O.Log, (std::vector<std::string>{"init 0:0", "init 0:1", "init 1:0", "init 1:1", "init 1:2"}));
  const int Calls = Tree->InitNodeCalls();
  Tree->VisibleNodes();
  EXPECT_EQ(Tree->InitNodeCalls(), Calls);

  // Re-initialisation reaches the initialised nodes only, and recursion takes the children too.
  O.Log.clear();
  // A null node stands for the whole tree.
  Tree->ReinitNode(nullptr, true);
  EXPECT_EQ(O.Log.size(), 6u);
  EXPECT_EQ(O.Log.front(), "reinit 0:0");
  // The handler wrote the data again during the second pass, with the same index.
  EXPECT_EQ(Tree->GetNodeData<TEntry>(Third->LastChild)->Index, 2);

  // Clear frees every node through OnFreeNode once per initialised node.
  Tree->Clear();
  EXPECT_EQ(O.Freed, 6);
  EXPECT_EQ(Tree->GetRootNodeCount(), 0u);
  EXPECT_EQ(Tree->GetFirst(), nullptr);
}

TEST_F(VirtualTreesTest, ExpandingCanBeRefusedAndCollapsingHidesTheChildren) {
  Form = rtl::Create<vcl::TForm>(nullptr);
  auto* Tree = rtl::Create<TVirtualDrawTree>(Form);
  TOwner O;
  O.Model = {1};
  O.Bind(Tree);
  struct TVeto {
    bool Allow = false;
    void Expanding(TBaseVirtualTree*, PVirtualNode, bool& Allowed) { Allowed = Allow; }
  } Veto;
  Tree->OnExpanding = rtl::MakeMethod(&Veto, &TVeto::Expanding);
  Tree->SetRootNodeCount(1);
  PVirtualNode Root = Tree->GetFirst();
  Tree->SetExpanded(Root, true);
  EXPECT_FALSE(Tree->GetExpanded(Root));
  EXPECT_EQ(Root->ChildCount, 0u);  // refused before the children were made
  Veto.Allow = true;
  // Toggling a closed node asks OnExpanding again; now it is allowed, and the one child gives a
  // second row.
  Tree->ToggleNode(Root);
  EXPECT_EQ(Tree->VisibleNodes().size(), 2u);
  Tree->ToggleNode(Root);
  EXPECT_EQ(Tree->VisibleNodes().size(), 1u);
  // Collapsing hides the child but keeps the node, so FirstChild is still valid.
  EXPECT_EQ(Tree->GetNodeLevel(Root->FirstChild), 1);
}

TEST_F(VirtualTreesTest, OwnerDrawnRowsAndDoubleClickOnANode) {
  Form = rtl::Create<vcl::TForm>(nullptr);
  Form->SetBounds(0, 0, 200, 120);
  auto* Tree = rtl::Create<TVirtualDrawTree>(Form);
  Tree->SetParent(Form);
  Tree->SetAlign(vcl::TAlign::alClient);
  // Set before the nodes are made. Rows then cover 0 to 19, 20 to 39 and 40 to 59, which the
  // positions below rely on.
  Tree->SetDefaultNodeHeight(20);
  TOwner O;
  O.Model = {0, 0, 0};
  O.Bind(Tree);
  // Rows paint themselves: the second row red, the others left to the tree.
  struct TPainter {
    std::vector<rtl::TRect> Rows;
    std::vector<int> Clicked;
    void Before(TBaseVirtualTree*, vcl::TCanvas* C, PVirtualNode Node, const rtl::TRect& R, bool& Custom) {
      Rows.push_back(R);
      if (Node->Index == 1) {
        C->GetBrush()->SetColor(vcl::clRed);
        C->FillRect(R);
        // Tells the tree that the row is done, so it doesn't draw its own content over the red.
        Custom = true;
      }
    }
    // Uses HitNode without a check, so the double click has to land on a row.
    void DblClick(TBaseVirtualTree*, const THitInfo& H) { Clicked.push_back(static_cast<int>(H.HitNode->Index)); }
  } P;
  Tree->OnBeforeItemPaint = rtl::MakeMethod(&P, &TPainter::Before);
  Tree->OnNodeDblClick = rtl::MakeMethod(&P, &TPainter::DblClick);
  Tree->SetRootNodeCount(3);
  Form->Show();
  vcl::Application->ProcessMessages();
  ASSERT_EQ(P.Rows.size(), 3u);
  EXPECT_EQ(P.Rows[1], rtl::TRect(0, 20, 200, 40));
  const gfx::TImage* Pixels = Tree->GetWindowImage();
  ASSERT_NE(Pixels, nullptr);
  // y 30 lies inside the second row; the value is opaque red with alpha in the top byte.
  EXPECT_EQ(Pixels->Pixel(50, 30), 0xFFFF0000u);   // the custom row
  EXPECT_NE(Pixels->Pixel(50, 10), 0xFFFF0000u);   // the others

  // y 45 falls in the third row, index 2, and the last argument makes it a double click.
  win::SendMouseClick(Tree->GetHandle(), win::TMouseButtonId::Left, {30, 45}, true);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(P.Clicked, std::vector<int>{2});
}

}  // namespace
