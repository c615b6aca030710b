// The path tool and the node connections on the tools' map, whose path Route runs N0 (0, 20) - N1
// (10, 20) - N2 (20, 20) - N3 (30, 20). A second path Side (S0 (35, 5) - S1 (35, 15)) stands beside it
// for merges, and the project links N0 and S0 to nodes of other maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BeaconToolsFixture.h"

namespace wardling::editor::test {

namespace {

class PathToolsTest : public BeaconToolsTest {
protected:
  void SetUp() override {
    BeaconToolsTest::SetUp();
    const auto Side = rtl::New<TMapPath>();
    Side->SetName("Side");
    Node<INode>("PathsL")->AddChild(NodeOf(Side));
    Side->AddControlPoint({35, 5});
    Side->AddControlPoint({35, 15});
    Side->ConnectControlPoints(0, 1);
    Side->GetControlPointNode(0)->SetName("S0");
    Side->GetControlPointNode(1)->SetName("S1");
    Links()->AddConnection("N0", "Upstairs0");
    Links()->AddConnection("S0", "Upstairs1");
  }

  // The path tool as the tool bar makes it, or as the E key makes it on a node of a path.
  rtl::IPtr<IEditionAction> PathTool(const std::string& APath = {}, int32_t AStart = 0) {
    const auto Path = APath.empty() ? nullptr : Node<IControlPointsShape>(APath);
    return Push(rtl::New<TAddControlPointToPathAction>(Editor, Root, Stack, Selection, Path, AStart,
                                                       APath.empty() ? "PathsL" : ""));
  }
  rtl::IPtr<ISegment> Band() { return rtl::Supports<ISegment>(SceneChild(SceneChildCount() - 1)); }
  std::vector<TIntegerPair> ConnectionsOf(const std::string& APath) {
    return Node<IConnectedControlPointsShape>(APath)->GetConnections();
  }
  std::vector<TStringPair> NodeConnectionsOf(const std::string& APath) {
    return Node<IConnectedControlPointsShape>(APath)->GetNodeConnections();
  }
  void Select(const std::vector<std::string>& Names) {
    ASSERT_TRUE(TEd::SetExclusiveObjectSelection(Editor, Selection, Stack, Names));
  }
};

// From the tool bar on an empty place: the first click makes Path0 with one named point, the second
// adds a point joined to it; undo takes the second back and puts the rubber band on the first; the
// session is one step.
TEST_F(PathToolsTest, ANewPathGrowsPointByPointAndUndoStepsBack) {
  const std::string Before = Stored();
  PathTool();
  Click(At(5, 25));
  ASSERT_TRUE(Obj("Path0"));
  EXPECT_EQ(ParentOf("Path0"), "PathsL");
  EXPECT_EQ(R3(Points("Path0")), (std::vector<rtl::TPointF>{{5, 25}}));
  EXPECT_EQ(Design("Path0")->GetControlPointName(0), "Node 0");
  Click(At(15, 25));
  EXPECT_EQ(ConnectionsOf("Path0"), (std::vector<TIntegerPair>{{0, 1}}));
  EXPECT_EQ(Design("Path0")->GetControlPointName(1), "Node 1");

  Actions->GetCurrentAction()->UpdateAction(At(20, 28), false);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Points("Path0").size(), 1u);
  EXPECT_TRUE(ConnectionsOf("Path0").empty());
  EXPECT_EQ(R3(Band()->GetControlPointAt(0)), rtl::TPointF(5, 25));
  ASSERT_TRUE(Stack->Redo());
  Click(At(15, 28));
  EXPECT_EQ(ConnectionsOf("Path0"), (std::vector<TIntegerPair>{{0, 1}, {1, 2}}));
  EXPECT_TRUE(Actions->TryFinishCurrentAction());
  EXPECT_EQ(Count(), 1);
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
}

// A click near a point of the path joins the current point to it; one on the current point records
// nothing; the E key on a node continues the path from there (a branch).
TEST_F(PathToolsTest, ClicksSnapToPointsAndTheEKeyBranches) {
  const std::string Before = Stored();
  PathTool("Route", 3);
  Click(At(30.1f, 20.1f));  // the current point itself
  Click(At(10.2f, 19.9f));  // near N1
  EXPECT_EQ(Points("Route").size(), 4u);
  EXPECT_EQ(ConnectionsOf("Route"), (std::vector<TIntegerPair>{{0, 1}, {1, 2}, {2, 3}, {3, 1}}));
  Click(At(10, 28));  // from N1
  EXPECT_EQ(Points("Route").size(), 5u);
  EXPECT_EQ(ConnectionsOf("Route").back(), (TIntegerPair{1, 4}));
  Actions->FinishActions();
  EXPECT_EQ(Count(), 1);
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
}

// Seeded sessions of clicks (new points, clicks on points of the path) mixed with undo and redo while
// the tool is open: every click goes on from the point that was current in the state it is made in,
// as the history of the session says, and the session is one step at the end.
TEST_F(PathToolsTest, SeededSessionsWithUndoAndRedoGoOnFromTheRightPoint) {
  const std::string Before = Stored();
  for (uint32_t Seed = 1; Seed <= 15; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 R(Seed);
    PathTool("Route", 3);
    // The current point after each step in force, the first entry standing for the start; entries past
    // Top are the redo tail.
    std::vector<int32_t> Current{3};
    size_t Top = 1;
    for (int32_t Op = 0; Op < 30; ++Op) {
      const auto Route = Node<IConnectedControlPointsShape>("Route");
      const int32_t From = Current[Top - 1];
      switch (R() % 4) {
        case 0:
          if (Top > 1) {
            ASSERT_TRUE(Stack->Undo());
            --Top;
          }
          break;
        case 1:
          if (Top < Current.size()) {
            ASSERT_TRUE(Stack->Redo());
            ++Top;
          }
          break;
        case 2: {
          const int32_t I = static_cast<int32_t>(R() % static_cast<uint32_t>(Route->GetControlPointCount()));
          const rtl::TPointF P = Route->GetControlPointAt(I) * Route->GetGlobalMatrix();
          const bool Linked = I == From || Route->ContainsConnection(From, I, false);
          const size_t Links = Route->GetConnections().size();
          Click(Root->GlobalSpaceToViewportSpace(P));
          if (I == From) {
            EXPECT_EQ(Route->GetConnections().size(), Links);
          } else if (Linked) {
            EXPECT_EQ(Route->GetConnections().size(), Links);
            Current[Top - 1] = I;
          } else {
            EXPECT_EQ(Route->GetConnections().back(), (TIntegerPair{From, I}));
            Current.resize(Top);
            Current.push_back(I);
            ++Top;
          }
          break;
        }
        default: {
          const rtl::TPointF P(1 + static_cast<float>(R() % 380) / 10, 22 + static_cast<float>(R() % 70) / 10);
          // One copy of the points: the two ends of a range must come from the same list.
          const std::vector<rtl::TPointF> Points = Route->GetControlPoints();
          const bool Free = std::none_of(Points.begin(), Points.end(),
                                         [&](const rtl::TPointF& C) { return C.Distance(P) < 0.6f; });
          if (!Free) break;
          Click(At(P.X, P.Y));
          const int32_t New = Route->GetControlPointCount() - 1;
          EXPECT_EQ(R3(Route->GetControlPointAt(New)), R3(P));
          EXPECT_EQ(Route->GetConnections().back(), (TIntegerPair{From, New}));
          Current.resize(Top);
          Current.push_back(New);
          ++Top;
        }
      }
    }
    Actions->FinishActions();
    EXPECT_EQ(Count(), Top > 1 ? 1 : 0);
    const std::string After = Stored();
    ExpectStoredUndoRedo(Before, After);
    while (Stack->GetCommandIndex() >= 0) ASSERT_TRUE(Stack->Undo());
    Stack = TCommandStack::Create();
  }
}

// A session with nothing drawn leaves no entry in the history.
TEST_F(PathToolsTest, AnEmptySessionLeavesNoStep) {
  const std::string Before = Stored();
  PathTool("Route", 3);
  Click(At(30, 20));
  Actions->FinishActions();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Stored(), Before);
}

// Clicking a node of another path merges both into one path with the edited one's name and parent,
// all nodes with their names, all links of both and one from the current node to the clicked one, and
// goes on from the clicked node. The links between maps stay through the merge, its undo and its redo,
// although the editor drops the links of every path node that leaves the engine.
TEST_F(PathToolsTest, MergingTwoPathsKeepsTheirNodesAndTheLinksBetweenMaps) {
  const std::vector<TStringPair> MapLinks = Links()->GetConnections();
  const std::string Before = Stored();
  PathTool("Route", 3);
  const std::string Drawing = StoredMap();
  Click(At(35, 15));  // S1
  EXPECT_FALSE(Obj("Side"));
  const auto Route = Node<IConnectedControlPointsShape>("Route");
  ASSERT_TRUE(Route);
  EXPECT_EQ(ParentOf("Route"), "PathsL");
  ASSERT_EQ(Route->GetControlPointCount(), 6);
  const std::vector<std::string> Names{"N0", "N1", "N2", "N3", "S0", "S1"};
  const std::vector<rtl::TPointF> Places{{0, 20}, {10, 20}, {20, 20}, {30, 20}, {35, 5}, {35, 15}};
  for (int32_t I = 0; I < 6; ++I) {
    EXPECT_EQ(Route->GetControlPointNode(I)->GetName(), Names[I]);
    EXPECT_EQ(R3(Route->GetControlPointAt(I)), Places[I]);
    EXPECT_EQ(ParentOf(Names[I]), "Route");  // the engine knows the merged path's nodes by these names
  }
  EXPECT_EQ(NodeConnectionsOf("Route"),
            (std::vector<TStringPair>{{"N0", "N1"}, {"N1", "N2"}, {"N2", "N3"}, {"S0", "S1"}, {"N3", "S1"}}));
  EXPECT_EQ(Links()->GetConnections(), MapLinks);
  const std::string Merged = StoredMap();

  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(StoredMap(), Drawing);
  EXPECT_EQ(Links()->GetConnections(), MapLinks);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(StoredMap(), Merged);
  EXPECT_EQ(Links()->GetConnections(), MapLinks);

  Click(At(25, 10));  // goes on from S1
  EXPECT_EQ(NodeConnectionsOf("Route").back(), (TStringPair{"S1", "Node 0"}));
  Actions->FinishActions();
  EXPECT_EQ(Count(), 1);
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
  EXPECT_EQ(Links()->GetConnections(), MapLinks);
}

// C joins the selected nodes of each path among themselves (two nodes once, more in a ring), D takes
// those links away; each is one step, and nothing to change makes none.
TEST_F(PathToolsTest, TheCAndDKeysConnectAndDisconnectTheSelectedNodesOfEachPath) {
  Select({"N0", "N2"});
  const int32_t Start = Count();
  EXPECT_TRUE(TConnectNodesAction::ConnectNodes(Designer, Root, Selection, true, Actions, Stack));
  EXPECT_EQ(ConnectionsOf("Route"), (std::vector<TIntegerPair>{{0, 1}, {1, 2}, {2, 3}, {0, 2}}));
  EXPECT_FALSE(TConnectNodesAction::ConnectNodes(Designer, Root, Selection, true, Actions, Stack));
  EXPECT_TRUE(TConnectNodesAction::ConnectNodes(Designer, Root, Selection, false, Actions, Stack));
  EXPECT_EQ(ConnectionsOf("Route"), (std::vector<TIntegerPair>{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(Count(), Start + 2);

  Select({"N0", "S1", "N3", "S0", "N1"});
  ASSERT_TRUE(Node<IConnectedControlPointsShape>("Side")->RemoveControlPointsConnection(0, 1, false));
  EXPECT_TRUE(TConnectNodesAction::ConnectNodes(Designer, Root, Selection, true, Actions, Stack));
  EXPECT_EQ(ConnectionsOf("Route"), (std::vector<TIntegerPair>{{0, 1}, {1, 2}, {2, 3}, {0, 3}, {3, 1}}));
  EXPECT_EQ(ConnectionsOf("Side"), (std::vector<TIntegerPair>{{1, 0}}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(ConnectionsOf("Route"), (std::vector<TIntegerPair>{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_TRUE(ConnectionsOf("Side").empty());
}

// Connecting while a path is being drawn closes the drawing first, with its own step, and the
// connection is a step of its own after it.
TEST_F(PathToolsTest, ConnectingFinishesAnOpenDrawingFirst) {
  const std::string Before = Stored();
  Select({"N0", "N3"});
  PathTool("Route", 3);
  Click(At(30, 28));
  EXPECT_TRUE(TConnectNodesAction::ConnectNodes(Designer, Root, Selection, true, Actions, Stack));
  EXPECT_FALSE(Actions->GetCurrentAction());
  EXPECT_EQ(Count(), 3);  // the selection, the drawing, the connection
  EXPECT_EQ(ConnectionsOf("Route").back(), (TIntegerPair{0, 3}));
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
}

// Across maps: three selected map path nodes are linked in a ring through the project's connecting
// nodes; a second C changes nothing, D takes the ring away.
TEST_F(PathToolsTest, NodesOfDifferentMapsAreLinkedInARing) {
  Select({"N1", "S1", "N2"});
  const rtl::IPtr<IEditionObject> SceneObject(Root.Get());
  const std::vector<TStringPair> Start = Links()->GetConnections();
  EXPECT_TRUE(TConnectNodesAction::ConnectNodesFromDiffernetPaths(SceneObject, Selection, true));
  std::vector<TStringPair> Ring = Start;
  for (const TStringPair& P : std::vector<TStringPair>{{"N1", "S1"}, {"S1", "N2"}, {"N2", "N1"}}) Ring.push_back(P);
  EXPECT_EQ(Links()->GetConnections(), Ring);
  EXPECT_FALSE(TConnectNodesAction::ConnectNodesFromDiffernetPaths(SceneObject, Selection, true));
  EXPECT_TRUE(TConnectNodesAction::ConnectNodesFromDiffernetPaths(SceneObject, Selection, false));
  EXPECT_EQ(Links()->GetConnections(), Start);
  Select({"N1"});
  EXPECT_FALSE(TConnectNodesAction::ConnectNodesFromDiffernetPaths(SceneObject, Selection, true));
}

}  // namespace

}  // namespace wardling::editor::test
