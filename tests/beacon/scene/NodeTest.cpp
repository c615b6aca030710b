/*
 * Drives scene nodes through the INode interface and checks what they hold and what they announce.
 * Nodes come from the fixture's Make, which points their hooks, and on request their events, at
 * one shared log of text lines. A typical test builds a small tree, clears that log, runs an
 * operation and compares the whole log, so the order of the lines counts as much as their content.
 * Handlers on TSceneRegistry are shared by the whole process, so they have to be disconnected
 * before the probe they call is destroyed. The remaining tests check names, ids, properties, modes
 * and lifetime by direct queries and by the node counter.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestNodes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling {
namespace {

using test::NameOf;
using test::TEventProbe;
using test::TTestNode;
using Log = std::vector<std::string>;

// Nodes keep a raw pointer to FLog and still write to it while they are destroyed. That works
// because they are locals of the test bodies and so die before the fixture's members.
class NodeTest : public ::testing::Test {
protected:
  // A node with that name whose hooks (and, when watched, events) write to the log.
  rtl::IPtr<INode> Make(const std::string& AName, bool Watched = true) {
    rtl::IPtr<TTestNode> N = rtl::New<TTestNode>();
    // The name is set before the log and the probe are attached, so naming the node here adds no
    // hook or node event line. A registry handler connected earlier does hear it.
    N->SetName(AName);
    N->Log = &FLog;
    // An unwatched node still logs its hooks, since Log is set either way; it is the event lines
    // that are missing.
    if (Watched) FProbe.Watch(N.Get());
    return N.Get();
  }
  static std::string Names(const std::vector<rtl::IPtr<INode>>& Nodes) {
    std::string S;
    for (const auto& N : Nodes) S += (S.empty() ? "" : " ") + NameOf(N);
    return S;
  }
  // Walks by index instead of calling GetChildren, because that list leaves out children in Edit
  // mode while the index and the count include them.
  static std::string ChildNames(const rtl::IPtr<INode>& P) {
    std::vector<rtl::IPtr<INode>> Nodes;
    for (int32_t I = 0; I < P->GetChildCount(); ++I) Nodes.push_back(P->GetChildAt(I));
    return Names(Nodes);
  }
  void SetUp() override {
    // Two logs keep registry announcements, such as those of newly created nodes, out of the exact
    // comparisons made on FLog.
    FProbe.Log = &FLog;
    FRegistryProbe.Log = &FRegistryLog;
  }
  // The registry outlives every test: leave no handler of a probe that dies with the fixture.
  void TearDown() override {
    TSceneRegistry::Disconnect(&FProbe);
    TSceneRegistry::Disconnect(&FRegistryProbe);
  }

  Log FLog;
  TEventProbe FProbe;
  Log FRegistryLog;
  TEventProbe FRegistryProbe;
};

TEST_F(NodeTest, NewNodeIsNamedAfterItsIdAndAnnounced) {
  TSceneRegistry::Connect(rtl::MakeMethod(&FRegistryProbe, &TEventProbe::Created));
  // A reference and not a copy, so the entries added later are seen through it.
  const Log& Created = FRegistryLog;
  // The counter covers nodes beyond this test, so the checks compare with its value at the start
  // and not with zero.
  const int32_t Live = TNode::GetObjectCounter();
  {
    rtl::IPtr<INode> A = rtl::NewAs<INode, TTestNode>();
    // Created through the metaclass as the object store does it.
    rtl::IPtr<INode> B = rtl::Supports<INode>(static_cast<TTestNode*>(TTestNode::StaticClass()->Create()));
    ASSERT_TRUE(B);
    EXPECT_EQ(TNode::GetObjectCounter(), Live + 2);

    const std::string Name = A->GetName();
    ASSERT_EQ(Name.size(), 32u);
    // Digits pass both conditions; a letter must be an upper-case hex digit.
    for (char C : Name) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(C)) && !std::islower(C)) << Name;
    EXPECT_EQ(Name, TEntity::NameFromId(A->GetId()));
    EXPECT_NE(Name, B->GetName());
    // The announcement reaches the most derived class.
    EXPECT_EQ(Created, (Log{"created test:" + Name, "created test:" + B->GetName()}));

    const rtl::TGUID Id = A->GetId();
    // The name is taken from the id at creation and does not follow it: a new id leaves the old
    // name in place.
    A->ReassignId();
    EXPECT_NE(A->GetId(), Id);
    EXPECT_EQ(A->GetName(), Name);
    A->InvalidateId();
    EXPECT_TRUE(A->GetId().IsEmpty());
  }
  EXPECT_EQ(TNode::GetObjectCounter(), Live);
  TSceneRegistry::Disconnect(&FRegistryProbe);
  // With the handler gone a third node adds no line, so the log stays at the two from the block
  // above.
  rtl::IPtr<INode> C = rtl::NewAs<INode, TTestNode>();
  EXPECT_EQ(Created.size(), 2u);
}

TEST_F(NodeTest, RenameRaisesTheNodesEventBeforeTheRegistrys) {
  // The registry's handler writes to the same log as the node's own events, which is what makes
  // their relative order visible.
  TSceneRegistry::Connect(rtl::MakeMethod(&FProbe, &TEventProbe::RegistryNameChanged));
  rtl::IPtr<INode> A = Make("a");
  // Make has already renamed the node with the registry handler connected, so its line must be
  // dropped first.
  FLog.clear();
  A->SetName("a");
  EXPECT_TRUE(FLog.empty());
  A->SetName("A");  // case counts
  A->SetName("");
  // Two real renames give two pairs of lines. The last pair ends in a space because the new name
  // is empty.
  EXPECT_EQ(FLog, (Log{"name a A", "registry name a A", "name A ", "registry name A "}));
}

struct TIdProbe {
  std::vector<std::pair<rtl::TGUID, rtl::TGUID>> Changes;
  void Changed(const rtl::IPtr<INode>&, const rtl::TGUID& AnOld, const rtl::TGUID& ANew) { Changes.push_back({AnOld, ANew}); }
};

// Registries index nodes by id: every way an id changes is announced, a set to the same id is not.
TEST_F(NodeTest, IdChangesAreAnnouncedToTheRegistry) {
  TIdProbe Probe;
  // The handler is kept so that the same value can be given to Disconnect. TearDown does not cover
  // this local probe, so the test must remove the handler itself before the probe goes out of
  // scope.
  const TIdChangeEvent Handler(rtl::MakeMethod(&Probe, &TIdProbe::Changed));
  TSceneRegistry::Connect(Handler);
  rtl::IPtr<INode> A = Make("a", false);
  const rtl::TGUID First = A->GetId();
  A->ReassignId();
  const rtl::TGUID Second = A->GetId();
  A->InvalidateId();
  // The id is already empty here, and the next pair of calls sets First twice. Five calls
  // therefore give three changes, each starting from the id the one before ended with.
  A->InvalidateId();
  A->SetProperty("Id", rtl::TValue(First));
  A->SetProperty("Id", rtl::TValue(First));
  TSceneRegistry::Disconnect(Handler);
  using TChange = std::pair<rtl::TGUID, rtl::TGUID>;
  EXPECT_EQ(Probe.Changes,
            (std::vector<TChange>{{First, Second}, {Second, rtl::TGUID::Empty()}, {rtl::TGUID::Empty(), First}}));
}

TEST_F(NodeTest, PropertiesByNameIgnoreCase) {
  rtl::IPtr<INode> P = Make("p", false);
  rtl::IPtr<INode> A = Make("a");
  P->AddChild(A);
  FLog.clear();

  A->SetProperty("NAME", rtl::TValue("renamed"));
  EXPECT_EQ(A->GetName(), "renamed");
  EXPECT_EQ(FLog, (Log{"name a renamed"}));
  EXPECT_EQ(A->GetProperty("id").AsType<rtl::TGUID>(), A->GetId());
  const rtl::TGUID NewId = rtl::TGUID::NewGuid();
  A->SetProperty("Id", rtl::TValue(NewId));
  EXPECT_EQ(A->GetId(), NewId);
  // Public properties are reached by name too.
  EXPECT_TRUE(rtl::SameObject(A->GetProperty("parent").AsType<rtl::IPtr<INode>>(), P));
  // Nothing has touched the modes yet, so this also fixes the default set of a new node.
  EXPECT_EQ(A->GetProperty("Mode").AsType<TModeSet>(), (TModeSet{TMode::Visible, TMode::Active}));
  EXPECT_EQ(P->GetProperty("children").AsType<std::vector<rtl::IPtr<INode>>>().size(), 1u);

  for (const char* Known : {"children", "LOADINGCHILDREN", "RefCount"}) {
    EXPECT_TRUE(A->ContainsProperty(Known)) << Known;
  }
  EXPECT_FALSE(A->ContainsProperty("Nope"));
  // Unknown names are tolerated both ways: reading gives an empty value and writing does nothing,
  // without an exception.
  EXPECT_TRUE(A->GetProperty("nope").IsEmpty());
  EXPECT_NO_THROW(A->SetProperty("nope", rtl::TValue(1)));
  EXPECT_NO_THROW(A->SetProperty("LoadingChildren", rtl::TValue(true)));  // read-only: ignored

  // RefCount exists as a property, as the loop above shows, yet is refused for design use, so the
  // two questions have separate answers.
  EXPECT_FALSE(A->AllowDesignProperty("refcount"));
  EXPECT_TRUE(A->AllowDesignProperty("Name"));
}

// Each operation, from the same start, with the hooks and parent-change events in the order raised.
TEST_F(NodeTest, ChildOperationsRaiseHooksAndEventsInOrder) {
  // One row of the table: c starts under A or without a parent, Op runs once, and the log and both
  // child lists must match. A holds x from the start, so that adding at the front and at the end
  // give different lists.
  struct Case {
    const char* Name;
    std::function<void(INode* A, INode* B, INode* C)> Op;
    bool StartUnderA;
    Log Expected;
    const char* ChildrenOfA;
    const char* ChildrenOfB;
  };
  // An event line reads child, old parent, new parent, with "-" for none. AddChild raises the
  // event before the parent's Added hook, while SetParent raises it after. A move calls
  // SettedParent twice, first with no parent, but raises a single event, "parent c A B". The last
  // five rows are refused or have nothing to do, so they must log nothing and leave the tree as it
  // was; adding the root under c would otherwise close a cycle.
  const Case Cases[] = {
      {"AddChild", [](INode* A, INode*, INode* C) { A->AddChild(C); }, false,
       {"c SettedParent A", "parent c - A", "A Added c"}, "x c", ""},
      {"AddFrontChild", [](INode* A, INode*, INode* C) { A->AddFrontChild(C); }, false,
       {"c SettedParent A", "parent c - A", "A Added c front"}, "c x", ""},
      {"SetParent", [](INode* A, INode*, INode* C) { C->SetParent(A); }, false,
       {"A Added c", "c SettedParent A", "parent c - A"}, "x c", ""},
      {"move by SetParent", [](INode*, INode* B, INode* C) { C->SetParent(B); }, true,
       {"c SettedParent -", "A Removed c", "B Added c", "c SettedParent B", "parent c A B"}, "x",
       "c"},
      {"move by AddChild", [](INode*, INode* B, INode* C) { B->AddChild(C); }, true,
       {"c SettedParent -", "A Removed c", "c SettedParent B", "parent c A B", "B Added c"}, "x",
       "c"},
      {"RemoveChild", [](INode* A, INode*, INode* C) { EXPECT_TRUE(A->RemoveChild(C)); }, true,
       {"c SettedParent -", "parent c A -", "A Removed c"}, "x", ""},
      {"Detach", [](INode*, INode*, INode* C) { C->Detach(); }, true,
       {"c SettedParent -", "parent c A -", "A Removed c"}, "x", ""},
      {"RemoveDescendant from above",
       [](INode*, INode*, INode* C) { EXPECT_TRUE(C->GetRootNode()->RemoveDescendant(C)); }, true,
       {"c SettedParent -", "parent c A -", "A Removed c"}, "x", ""},
      {"adding itself", [](INode* A, INode*, INode*) { A->AddChild(A); }, false, {}, "x", ""},
      {"adding a child twice", [](INode* A, INode*, INode* C) { A->AddChild(C); }, true, {}, "x c", ""},
      {"parent to itself", [](INode* A, INode*, INode*) { A->SetParent(A); }, false, {}, "x", ""},
      {"removing a non-child", [](INode*, INode* B, INode* C) { EXPECT_FALSE(B->RemoveChild(C)); }, true, {}, "x c",
       ""},
      {"adding an ancestor", [](INode* A, INode*, INode* C) { C->AddChild(A->GetRootNode()); }, true, {}, "x c", ""},
  };
  for (const Case& Cs : Cases) {
    SCOPED_TRACE(Cs.Name);
    rtl::IPtr<INode> Root = Make("root", false);
    rtl::IPtr<INode> A = Make("A"), B = Make("B"), C = Make("c"), X = Make("x", false);
    Root->AddChild(A);
    Root->AddChild(B);
    A->AddChild(X);
    if (Cs.StartUnderA) A->AddChild(C);
    // Drops the lines from building the tree, so that Expected holds those of the operation alone.
    FLog.clear();
    Cs.Op(A.Get(), B.Get(), C.Get());
    EXPECT_EQ(FLog, Cs.Expected);
    EXPECT_EQ(ChildNames(A), Cs.ChildrenOfA);
    EXPECT_EQ(ChildNames(B), Cs.ChildrenOfB);
    // The parent link always matches the list that holds the node.
    for (const rtl::IPtr<INode>& P : {A, B}) {
      for (int32_t I = 0; I < P->GetChildCount(); ++I) {
        EXPECT_TRUE(rtl::SameObject(P->GetChildAt(I)->GetParent(), P));
      }
    }
    // The loop above checks listed children; this covers the opposite case, where a node in
    // neither list must have no parent.
    if (!A->ContainsChild(C) && !B->ContainsChild(C)) {
      EXPECT_FALSE(C->GetParent());
    }
  }
}

TEST_F(NodeTest, ReorderingByName) {
  rtl::IPtr<INode> P = Make("P", false);
  rtl::IPtr<INode> A = Make("a", false), B = Make("b", false), C = Make("c", false);
  auto Reset = [&] {
    P->SetChildren({A, B, C});
    FLog.clear();
  };

  Reset();
  // The named children end up in front in the order given, c then a, whatever their case. The
  // hooks come in the other order, a then c.
  P->MoveChildToFront(std::vector<std::string>{"C", "a"});
  EXPECT_EQ(ChildNames(P), "c a b");
  EXPECT_EQ(FLog, (Log{"P MovedToFront a", "P MovedToFront c"}));

  Reset();
  // The group again keeps the order given, so b is left in front of c and a. The unknown name is
  // skipped and gets no hook.
  P->MoveChildToBack(std::vector<std::string>{"c", "a", "missing"});
  EXPECT_EQ(ChildNames(P), "b c a");
  EXPECT_EQ(FLog, (Log{"P MovedToBack a", "P MovedToBack c"}));

  Reset();
  P->MoveChildToFront(std::vector<std::string>{});
  EXPECT_EQ(ChildNames(P), "a b c");
  EXPECT_TRUE(FLog.empty());

  Reset();
  // From a b c, moving index 2 to the front gives c a b; index 1 is now a, and moving it to the
  // back gives c b a.
  P->MoveChildToFront(2);
  P->MoveChildToBack(1);
  P->MoveChildToBack(3);  // out of range: ignored
  EXPECT_EQ(ChildNames(P), "c b a");
  EXPECT_EQ(FLog, (Log{"P MovedToFront c", "P MovedToBack a"}));

  Reset();
  P->SwapChildren(0, 2);
  P->SwapChildren(0, 5);
  EXPECT_EQ(ChildNames(P), "c b a");
  // The index is the child's final place: from c b a, taking c out and putting it at 2 gives b a
  // c. With three children 2 is the highest index accepted, so 3 is refused instead of meaning the
  // end.
  EXPECT_TRUE(P->SetChildIndex(C, 2));
  EXPECT_EQ(ChildNames(P), "b a c");
  EXPECT_FALSE(P->SetChildIndex(C, 2));  // already there
  EXPECT_FALSE(P->SetChildIndex(C, 3));  // no such index
  EXPECT_FALSE(P->SetChildIndex(C, -1));
  EXPECT_EQ(ChildNames(P), "b a c");
  EXPECT_FALSE(P->GetChildAt(3));
  EXPECT_FALSE(P->GetChildAt(-1));
  EXPECT_TRUE(FLog.empty());  // swapping and indexing notify nothing

  Reset();
  EXPECT_EQ(P->GetChildIndex("B"), 1);
  EXPECT_TRUE(rtl::SameObject(P->GetChild("C"), C));
  EXPECT_FALSE(P->GetChild("d"));
  EXPECT_TRUE(P->ContainsChild("a"));
}

TEST_F(NodeTest, ReorderedOutChildKeepsItsParentOnlyWhileTheParentLives) {
  rtl::IPtr<INode> C = Make("c", false);
  {
    rtl::IPtr<INode> P = Make("P", false);
    rtl::IPtr<INode> A = Make("a", false), B = Make("b", false);
    P->SetChildren({A, B, C});
    FLog.clear();
    // Leaving c out of the names drops it from the list without detaching it: no hook or parent
    // change runs for it, and it still reports P as its parent.
    P->ReorderChildren({"b", "a"});
    EXPECT_EQ(ChildNames(P), "b a");
    EXPECT_EQ(FLog, (Log{"P Order b a"}));
    EXPECT_TRUE(rtl::SameObject(C->GetParent(), P));  // not detached
    EXPECT_FALSE(P->ContainsChild(C));
  }
  // P no longer listed c when it was destroyed, yet the link must read as null and not lead to a
  // dead node. That makes c its own root.
  EXPECT_FALSE(C->GetParent());
  EXPECT_TRUE(rtl::SameObject(C->GetRootNode(), C));
}

// Reads the new parent's LoadingChildren when a node is placed.
class TLoadingProbe : public rtl::TObject {
public:
  bool Seen = false;
  void Changed(const rtl::IPtr<INode>&, const rtl::IPtr<INode>&, const rtl::IPtr<INode>& ANew) {
    // The new parent is null when a node is being detached, so that case leaves Seen as it was.
    if (ANew) Seen = ANew->GetProperty("LoadingChildren").AsBoolean();
  }
};

TEST_F(NodeTest, EditChildrenAreNotListedAndSetChildrenReplacesAll) {
  TLoadingProbe Probe;  // outlives the nodes that call it
  rtl::IPtr<INode> P = Make("P", false);
  rtl::IPtr<INode> A = Make("a"), B = Make("b"), E = Make("e");
  P->SetChildren({A, E, B});
  // Edit mode hides e from GetChildren but not from the count, and the later SetChildren must
  // still detach it.
  E->EnableMode(TMode::Edit);
  EXPECT_EQ(Names(P->GetChildren()), "a b");
  EXPECT_EQ(P->GetChildCount(), 3);

  rtl::IPtr<INode> D = Make("d");
  D->ConnectParentChange(rtl::MakeMethod(&Probe, &TLoadingProbe::Changed));
  P->SetChildren({D});
  EXPECT_EQ(ChildNames(P), "d");
  EXPECT_FALSE(E->GetParent());
  // The parent change arrives while SetChildren is still at work, so the handler sees the flag
  // set; once the call returns it is clear again.
  EXPECT_TRUE(Probe.Seen);
  EXPECT_FALSE(P->GetProperty("LoadingChildren").AsBoolean());
}

TEST_F(NodeTest, ModesChangeDirectlyOrThroughSetMode) {
  rtl::IPtr<INode> A = Make("a", false);
  FLog.clear();
  // The single-mode calls change the set without the Mode hook, while EnableModes, DisableModes
  // and SetMode go through it.
  A->EnableMode(TMode::Edit);
  EXPECT_TRUE(A->GetMode().Contains(TMode::Edit));
  EXPECT_TRUE(FLog.empty());
  A->DisableMode(TMode::Edit);
  A->EnableModes({TMode::Edit});
  EXPECT_EQ(FLog, (Log{"a Mode 7"}));
  A->SetMode(TModeSet{TMode::Visible, TMode::Edit, TMode::Active});  // same code
  A->DisableModes({TMode::Visible, TMode::Active});
  // 7 stands for Visible, Active and Edit together, and 2 for Edit alone. Setting the same three
  // modes again added no line between them.
  EXPECT_EQ(FLog, (Log{"a Mode 7", "a Mode 2"}));
}

// An interface further down the chain, implemented on top of TNode: only its own operations are
// written, and a pointer to it is also a valid INode pointer.
struct ITagged : virtual INode {
  static constexpr rtl::TGUID IID = OV_GUID("{5B0C1E2A-7D44-4A3B-9E61-0C2D3F4A5B6C}");
  virtual std::string GetTag() = 0;
};
// ITagged and TNode share one virtual INode base, so TNode's implementations also serve the
// operations ITagged inherits, and GetTag is all that is left to write.
class TTaggedNode : public TNode, public virtual ITagged {
  OV_INTERFACES(TNode, INode, ITagged)
public:
  std::string GetTag() override { return "tag of " + GetName(); }
};

TEST_F(NodeTest, DerivedInterfacesShareTheNodeImplementation) {
  rtl::IPtr<ITagged> T = rtl::NewAs<ITagged, TTaggedNode>();
  T->SetName("t");
  rtl::IPtr<INode> AsNode = T;  // no query needed
  rtl::IPtr<INode> Child = Make("c", false);
  AsNode->AddChild(Child);
  EXPECT_TRUE(rtl::SameObject(Child->GetParent(), T));
  EXPECT_EQ(rtl::Supports<ITagged>(Child->GetParent())->GetTag(), "tag of t");
  EXPECT_FALSE(rtl::Supports<IEntity>(T));  // answered only as listed
}

TEST_F(NodeTest, HierarchyPathAndRoot) {
  rtl::IPtr<INode> R = Make("r", false), M = Make("m", false), L = Make("l", false);
  R->AddChild(M);
  M->AddChild(L);
  // The path runs from the root down and includes the node itself, so a root's path is just its
  // own name.
  EXPECT_EQ(Names(L->GetHierarchyPath()), "r m l");
  EXPECT_TRUE(rtl::SameObject(L->GetRootNode(), R));
  EXPECT_EQ(Names(R->GetHierarchyPath()), "r");
}

TEST_F(NodeTest, DestructionAnnouncesThenDetachesAndFreesChildrenHeldOnlyByTheList) {
  const int32_t Live = TNode::GetObjectCounter();
  // Held from outside the block, so this child is detached when P dies but not freed.
  rtl::IPtr<INode> Kept = Make("kept");
  {
    rtl::IPtr<INode> P = Make("P");
    P->AddChild(Make("first"));
    rtl::IPtr<INode> Middle = Make("middle");
    Middle->AddChild(Make("grandchild"));
    P->AddChild(Middle);
    Middle = nullptr;  // the list holds the only references now
    P->AddChild(Kept);
    FLog.clear();
  }
  // P announces its end while it still has its three children, then lets them go from last to
  // first. A child with no other owner is freed as soon as it is removed, so middle's whole
  // subtree is gone before first is detached.
  EXPECT_EQ(FLog, (Log{"destroying P children 3",                        //
                       "kept SettedParent -", "parent kept P -", "P Removed kept",  //
                       "middle SettedParent -", "parent middle P -", "P Removed middle",
                       "destroying middle children 1",                    //
                       "grandchild SettedParent -", "parent grandchild middle -", "middle Removed grandchild",
                       "destroying grandchild children 0",                //
                       "first SettedParent -", "parent first P -", "P Removed first",
                       "destroying first children 0"}));
  EXPECT_FALSE(Kept->GetParent());
  EXPECT_EQ(TNode::GetObjectCounter(), Live + 1);
}

TEST_F(NodeTest, HandlersAreRemovedByKindOrByObject) {
  rtl::IPtr<INode> P = Make("P", false);
  rtl::IPtr<INode> A = Make("a", false);
  TEventProbe Other;
  Log OtherLog;
  Other.Log = &OtherLog;
  FProbe.Watch(A);
  Other.Watch(A);
  // Each probe loses one kind of event by a different route: FProbe its parent changes by method,
  // Other its name changes by object. The rest must keep arriving, as the two logs show below.
  A->DisconnectParentChange(rtl::MakeMethod(&FProbe, &TEventProbe::ParentChanged));
  A->DisconnectNameChangeObject(&Other);
  // EmitPropertyChange is called on the class, not the interface. The cast holds because Make
  // creates a TTestNode.
  auto* Raw = static_cast<TTestNode*>(A->GetObject());
  Raw->EmitPropertyChange(A, "Opacity", rtl::TValue(1.0f), rtl::TValue(0.5f));
  A->SetName("b");
  P->AddChild(A);
  EXPECT_EQ(FLog, (Log{"property a Opacity 1 0.5", "name a b", "b SettedParent P", "P Added b"}));
  EXPECT_EQ(OtherLog, (Log{"property a Opacity 1 0.5", "parent b - P"}));
  // Other is declared after the node and so is destroyed before it; its handlers have to be off
  // the node by then.
  A->DisconnectEventObject(&Other);
  A->DisconnectEventObject(&FProbe);
  FLog.clear();
  OtherLog.clear();
  A->SetName("c");
  A->Detach();
  EXPECT_TRUE(OtherLog.empty());
  EXPECT_EQ(FLog, (Log{"c SettedParent -", "P Removed c"}));  // hooks only
}

}  // namespace
}  // namespace wardling
