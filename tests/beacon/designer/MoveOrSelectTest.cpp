// The move-or-select tool on the fixture's map, made as the form makes it: select mode for a click
// (no class lists), move mode for a press (the map class excluded). Canvas point (10 X, 10 Y) is
// scene point (X, Y); Hall spans (2, 3)-(22, 13), Room (25, 2)-(35, 12), Route runs along y = 20.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionsFixture.h"

namespace wardling::editor::test {
namespace {

using TNames = std::vector<std::string>;

const rtl::TPointF OnHall{120, 80}, OnRoom{300, 70}, OnN3{300, 200}, OnMapOnly{390, 290}, OffMap{450, 100};

class MoveOrSelectTest : public ActionsTest {
protected:
  rtl::IPtr<TMoveOrSelectObjectAction> Tool(bool ASelectMode) {
    const std::vector<rtl::TClass> Excluded = ASelectMode ? std::vector<rtl::TClass>{}
                                                          : std::vector<rtl::TClass>{TMap::StaticClass()};
    return rtl::New<TMoveOrSelectObjectAction>(ASelectMode, Designer, Selection, Root, Stack, Excluded,
                                               std::vector<rtl::TClass>{});
  }
  void ClickTool(const rtl::TPointF& P, const rtl::IPtr<IEditionInputState>& AKeys = Keys()) {
    Push(Tool(true));
    Click(P, AKeys);
    EXPECT_FALSE(Actions->GetCurrentAction());
  }
  void DragTool(const rtl::TPointF& AFrom, const std::vector<rtl::TPointF>& ASteps,
                const rtl::IPtr<IEditionInputState>& AKeys = Keys()) {
    Push(Tool(false));
    Drag(AFrom, ASteps, AKeys);
    EXPECT_FALSE(Actions->GetCurrentAction());
  }
  void Select(const TNames& Names) { ASSERT_TRUE(TEd::SetObjectSelection(Editor, Selection, Stack, Names, true)); }
};

// A session of clicks: each writes at most one step, and undoing and redoing walks the selections back
// and forth exactly.
TEST_F(MoveOrSelectTest, ClicksAndCtrlClicksChangeTheSelectionOneStepEach) {
  const struct {
    rtl::TPointF At;
    bool Control;
    TNames Expected;
    bool Recorded;
  } Clicks[] = {
      {OnHall, false, {"Hall"}, true},          // one step, not three
      {OnHall, false, {"Hall"}, false},         // already the only selected object: nothing to undo
      {OnRoom, true, {"Hall", "Room"}, true},   // Ctrl adds
      {OffMap, true, {"Hall", "Room"}, false},  // a Ctrl-click on empty canvas keeps the selection
      {OnHall, true, {"Room"}, true},           // Ctrl takes away
      {OnN3, false, {"N3"}, true},         // a path node in front of the beacon under it
      {OnRoom, false, {"Room"}, true},
      {OffMap, false, {}, true},                // a plain click on empty canvas clears
      {OffMap, false, {}, false},
      {OnMapOnly, false, {"Floor"}, true},      // a click may select a map (to resize it)
  };
  std::vector<TNames> History{Selected()};
  for (const auto& C : Clicks) {
    const int32_t Before = Stack->GetCommandIndex();
    ClickTool(C.At, Keys(C.Control));
    EXPECT_EQ(Selected(), C.Expected) << C.At;
    EXPECT_EQ(Stack->GetCommandIndex(), Before + (C.Recorded ? 1 : 0)) << C.At;
    if (C.Recorded) History.push_back(Selected());
  }
  for (size_t I = History.size() - 1; I-- > 0;) {
    ASSERT_TRUE(Stack->Undo());
    EXPECT_EQ(Selected(), History[I]) << "undo to " << I;
  }
  for (size_t I = 1; I < History.size(); ++I) {
    ASSERT_TRUE(Stack->Redo());
    EXPECT_EQ(Selected(), History[I]) << "redo to " << I;
  }
}

// A press on an unselected object selects it at once (one step) and the drag moves it (one step).
TEST_F(MoveOrSelectTest, DraggingAnUnselectedObjectSelectsItThenMovesItInTwoSteps) {
  const std::string Before = Xml();
  DragTool(OnHall, {{130, 80}, {140, 95}, {150, 100}});
  EXPECT_EQ(Selected(), TNames{"Hall"});
  EXPECT_EQ(Design("Hall")->GetDisplacement(), (rtl::TPointF{5, 5}));
  EXPECT_EQ(Stack->GetCommandIndex(), 1);
  const std::string After = Xml();
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Before);
  EXPECT_EQ(Selected(), TNames{"Hall"});
  ASSERT_TRUE(Stack->Undo());
  EXPECT_TRUE(Selected().empty());
  ASSERT_TRUE(Stack->Redo());
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Xml(), After);
}

// With Shift or Ctrl the press leaves the selection alone and still moves what it picked.
TEST_F(MoveOrSelectTest, AModifiedPressMovesThePickedObjectWithoutSelectingIt) {
  for (const bool Control : {true, false}) {
    DragTool(OnRoom, {{310, 70}}, Keys(Control, !Control));
    EXPECT_TRUE(Selected().empty());
  }
  EXPECT_EQ(Points("Room")[0], (rtl::TPointF{27, 2}));
  EXPECT_EQ(Stack->GetCommandIndex(), 1);
}

// A press on the selection takes the whole selection along, but never a map; a path moves by its
// points, and undo gives them back exactly.
TEST_F(MoveOrSelectTest, DraggingTheSelectionMovesEverySelectedObjectButTheMap) {
  // Pressed on the map, selected or not, the tool picks nothing and moves nothing.
  const std::string Start = Xml();
  DragTool(OnMapOnly, {{350, 250}});
  Select({"Floor"});
  const int32_t Steps = Stack->GetCommandIndex();
  DragTool(OnMapOnly, {{350, 250}});
  EXPECT_EQ(Xml(), Start);
  EXPECT_EQ(Stack->GetCommandIndex(), Steps);

  Select({"Hall", "Route"});
  const std::string Before = Xml();
  const std::vector<rtl::TPointF> Route = Points("Route");
  const auto Move = Tool(false);
  Push(Move);
  ASSERT_TRUE(Move->BeginAction(OnHall, Keys()));
  EXPECT_EQ(Move->GetMoveObjectCommandString(), "Move Hall,Route");
  Actions->PopAction();

  DragTool(OnHall, {{117, 84}, {113, 89}});
  EXPECT_NEAR(Design("Hall")->GetDisplacement().X, 2 - 0.7f, 1e-4f);
  EXPECT_NEAR(Design("Hall")->GetDisplacement().Y, 3 + 0.9f, 1e-4f);
  for (size_t I = 0; I < Route.size(); ++I) {
    EXPECT_NEAR(Points("Route")[I].X, Route[I].X - 0.7f, 1e-4f);
    EXPECT_NEAR(Points("Route")[I].Y, Route[I].Y + 0.9f, 1e-4f);
  }
  EXPECT_EQ(Design("Floor")->GetDisplacement(), rtl::TPointF());
  EXPECT_EQ(Selected(), (TNames{"Floor", "Hall", "Route"}));
  ExpectUndoRedo(Before, Xml());
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Points("Route"), Route);
}

// A path is near the pointer only along its lines, also when it is selected: Route bent to end at
// (30, 0) covers (0, 0)-(30, 20), and (15, 16) lies inside that but far from its lines.
TEST_F(MoveOrSelectTest, APathIsPickedOnlyNearItsLines) {
  Design("Route")->SetControlPoint(3, {30, 0});
  const rtl::TPointF InsideBounds{150, 160}, OnLine{250, 100};
  for (const bool Selected : {false, true}) {
    const auto T = Tool(false);
    Push(T);
    ASSERT_TRUE(T->BeginAction(InsideBounds, Keys()));
    EXPECT_EQ(T->GetMoveObjectCommandString(), "Move ") << Selected;
    Actions->PopAction();
    if (!Selected) {
      DragTool(OnLine, {});
      EXPECT_EQ(Selection->GetSelection(), TNames{"Route"});
    }
  }
}

TEST_F(MoveOrSelectTest, APressAndReleaseWithoutDragRecordsNoMoveAndAnAbortedDragPutsObjectsBack) {
  Select({"Hall", "Room"});
  const std::string Before = Xml();
  const int32_t Steps = Stack->GetCommandIndex();
  DragTool(OnHall, {});
  EXPECT_EQ(Stack->GetCommandIndex(), Steps);

  Push(Tool(false));
  const rtl::IPtr<IEditionAction> A = Actions->GetCurrentAction();
  Root->MouseMove(OnHall, false);
  ASSERT_TRUE(A->BeginAction(OnHall, Keys()));
  Root->MouseMove({160, 120}, true);
  A->UpdateAction({160, 120}, true);
  EXPECT_NE(Xml(), Before);
  Actions->FinishActions();
  EXPECT_EQ(Xml(), Before);
  EXPECT_EQ(Stack->GetCommandIndex(), Steps);
  // The history goes on from where it was.
  ASSERT_TRUE(Stack->Undo());
  EXPECT_TRUE(Selection->GetSelection().empty());
}

// A path node stands for its path's point, a layer moves what it holds: both come back exactly on undo.
TEST_F(MoveOrSelectTest, DraggedPathNodesAndLayersUndoToWhereTheyWere) {
  const std::string Before = Xml();
  DragTool(OnN3, {{310, 205}, {320, 210}});
  EXPECT_EQ(Points("Route")[3], (rtl::TPointF{32, 21}));
  Select({"ZonesL", "Hall"});
  DragTool(OnHall, {{110, 70}});
  EXPECT_EQ(Design("Hall")->GetDisplacement(), (rtl::TPointF{1, 2}));
  EXPECT_EQ(Points("Room")[0], (rtl::TPointF{24, 1}));
  ExpectUndoRedo(Before, Xml());
}

// An object selected together with something it lies in moves once, with it. (A press on N3 itself
// would reach the handle of its point on the selected path's frame, so the drag starts on Hall.)
TEST_F(MoveOrSelectTest, AnObjectSelectedWithItsContainerMovesOnce) {
  Select({"Route", "N3", "Hall"});
  const std::vector<rtl::TPointF> Route = Points("Route");
  const std::string Before = Xml();
  DragTool(OnHall, {{OnHall.X + 10, OnHall.Y + 5}});
  for (size_t I = 0; I < Route.size(); ++I) EXPECT_EQ(Points("Route")[I], Route[I] + rtl::TPointF(1, 0.5f)) << I;
  ExpectUndoRedo(Before, Xml());
}

TEST_F(MoveOrSelectTest, OnlyTheExactClassCountsForTheClassLists) {
  const auto Zone = rtl::New<TZone>();
  const auto Map = rtl::New<TMap>();
  const auto Beacon = rtl::New<TBeacon>();
  const struct {
    std::vector<rtl::TClass> Excluded, Included;
    bool Zone, Map, Beacon;
  } Cases[] = {
      {{}, {}, true, true, true},
      {{TMap::StaticClass()}, {}, true, false, true},
      {{TRectangle::StaticClass()}, {}, true, true, true},  // subclasses of an excluded class stay allowed
      {{}, {TBeacon::StaticClass()}, false, false, true},
      {{}, {TRectangle::StaticClass()}, false, false, false},
      {{TBeacon::StaticClass()}, {TBeacon::StaticClass(), TZone::StaticClass()}, true, false, false},
  };
  for (const auto& C : Cases) {
    const auto T = rtl::New<TMoveOrSelectObjectAction>(false, Designer, Selection, Root, Stack, C.Excluded, C.Included);
    EXPECT_EQ(T->IsAllowedClass(Zone.Get()), C.Zone);
    EXPECT_EQ(T->IsAllowedClass(Map.Get()), C.Map);
    EXPECT_EQ(T->IsAllowedClass(Beacon.Get()), C.Beacon);
  }
}

}  // namespace
}  // namespace wardling::editor::test
