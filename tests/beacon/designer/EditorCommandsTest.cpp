// Every command through the two facades on the fixture's map: the scene after the step, after its
// undo and after its redo, and the stored text coming back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesignerMapFixture.h"
#include "rtl/Exceptions.h"

namespace wardling::editor::test {
namespace {

using TPoints = std::vector<rtl::TPointF>;
using TPairs = std::vector<TIntegerPair>;

std::string ZoneXml(const rtl::TRectF& R) {
  const auto Z = rtl::New<TZone>();
  Z->SetRect(R);
  return SerializeToXML(Z.Get(), {"RefCount", "Parent"});
}

TEST_F(DesignerMapTest, AddObjectByClassAndFromXmlWithUndoAndRedo) {
  const std::string Original = Xml();
  ASSERT_TRUE(TEd::AddObject(Editor, Selection, Stack, "Zone0", ZoneClass, "ZonesL"));
  ASSERT_TRUE(Obj("Zone0"));
  EXPECT_EQ(ParentOf("Zone0"), "ZonesL");
  EXPECT_EQ(Obj("Zone0")->GetChildIndex(), 2);
  EXPECT_TRUE(Node<IZone>("Zone0"));

  ASSERT_TRUE(TEd::AddObjectFromXML(Editor, Selection, Stack, "Copy", ZoneXml({1, 2, 3, 4}), "BeaconsL"));
  EXPECT_EQ(ParentOf("Copy"), "BeaconsL");
  EXPECT_EQ(Design("Copy")->GetRect(), (rtl::TRectF{1, 2, 3, 4}));
  EXPECT_EQ(Count(), 2);

  ASSERT_TRUE(Stack->Undo());
  EXPECT_FALSE(Obj("Copy"));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_FALSE(Obj("Zone0"));
  EXPECT_EQ(Xml(), Original);

  ASSERT_TRUE(Stack->Redo());
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(ParentOf("Zone0"), "ZonesL");
  EXPECT_EQ(Design("Copy")->GetRect(), (rtl::TRectF{1, 2, 3, 4}));
}

// The undo of an add removes the object of its name, so a name in use is refused (it would remove the
// other object when the stack reverts the refused add).
TEST_F(DesignerMapTest, AddingUnderANameInUseIsRefused) {
  const std::string Original = Xml();
  EXPECT_FALSE(TEd::AddObject(Editor, Selection, Stack, "hall", ZoneClass, "ZonesL"));
  EXPECT_FALSE(TEd::AddObjectFromXML(Editor, Selection, Stack, "Room", ZoneXml({0, 0, 1, 1}), "ZonesL"));
  EXPECT_FALSE(TEd::AddObject(Editor, Selection, Stack, "Thing", "No.Such.TClass", "ZonesL"));
  // Queued in a block, the refused add fails the commit, and reverting it leaves the other Hall alone.
  Stack->BeginBlock("Create Hall");
  Stack->AddCommand(rtl::New<TAddObjectCommand>("Hall", ZoneClass, "ZonesL", Editor));
  EXPECT_FALSE(Stack->Commit());
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(ParentOf("Hall"), "ZonesL");
  EXPECT_EQ(Xml(), Original);
  EXPECT_EQ(Node<INode>("ZonesL")->GetChildCount(), 2);
}

// A node that finds no parent is held by nothing and dies at once: the add has added nothing, and
// recording it would leave an entry whose undo always fails, blocking every step before it.
TEST_F(DesignerMapTest, AddingUnderAMissingParentIsRefused) {
  const std::string Original = Xml();
  ASSERT_TRUE(TDs::SetObjectRotation(Designer, Selection, Stack, "Hall", 0.5f));
  EXPECT_FALSE(TEd::AddObject(Editor, Selection, Stack, "Zone0", ZoneClass, "Nowhere"));
  EXPECT_FALSE(TEd::AddObjectFromXML(Editor, Selection, Stack, "Copy", ZoneXml({1, 2, 3, 4}), "Nowhere"));
  EXPECT_FALSE(Obj("Zone0"));
  EXPECT_FALSE(Obj("Copy"));
  EXPECT_EQ(Count(), 1);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Original);
}

TEST_F(DesignerMapTest, RemovingTwoObjectsIsOneStepThatComesBackSelectedInPlace) {
  const std::string Original = Xml();
  Selection->Add(Obj("B0"));
  Selection->Add(Obj("Hall"));
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"B0", "Hall", "ghost"}, {}));
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(Obj("B0"));
  EXPECT_FALSE(Obj("Hall"));
  EXPECT_TRUE(Selection->GetSelection().empty());
  EXPECT_EQ(Node<INode>("BeaconsL")->GetChildCount(), 1);

  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Obj("B0")->GetChildIndex(), 0);
  EXPECT_EQ(ParentOf("B0"), "BeaconsL");
  EXPECT_EQ(Obj("Hall")->GetChildIndex(), 0);
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{5, 5}));
  EXPECT_TRUE(Selection->Contains("B0"));
  EXPECT_TRUE(Selection->Contains("Hall"));
  EXPECT_EQ(Xml(), Original);

  ASSERT_TRUE(Stack->Redo());
  EXPECT_FALSE(Obj("B0"));
  EXPECT_FALSE(Obj("Hall"));
  EXPECT_FALSE(TEd::RemoveObjects(Editor, Selection, Stack, {"ghost"}, {}));
  EXPECT_EQ(Count(), 1);
}

TEST_F(DesignerMapTest, RemovedPathNodeComesBackWithItsPointConnectionsAndSelection) {
  const std::string Original = Xml();
  const TPoints Before = Points("Route");
  const TPairs Connections = RouteConnections();
  Selection->Add(Obj("N1"));
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"N1"}, {}));
  EXPECT_FALSE(Obj("N1"));
  EXPECT_EQ(Points("Route"), (TPoints{{0, 20}, {20, 20}, {30, 20}}));
  EXPECT_EQ(RouteConnections(), (TPairs{{1, 2}}));

  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Points("Route"), Before);
  EXPECT_EQ(RouteConnections(), Connections);  // in their order
  EXPECT_EQ(Obj("N1")->GetChildIndex(), 1);
  EXPECT_EQ(Design("N1")->GetControlPointIndex(), 1);
  EXPECT_EQ(Design("Route")->GetControlPointName(1), "N1");
  EXPECT_TRUE(Selection->Contains("N1"));
  EXPECT_EQ(Xml(), Original);

  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Design("Route")->GetControlPointCount(), 3);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Original);
}

// A path listed with one of its nodes (and twice) is removed once, and comes back once.
TEST_F(DesignerMapTest, RemovingAnObjectWithItsDescendantRemovesItOnce) {
  const std::string Original = Xml();
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"N2", "Route", "route"}, {}));
  EXPECT_FALSE(Obj("Route"));
  EXPECT_FALSE(Obj("N2"));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Node<INode>("Route")->GetChildCount(), 4);
  EXPECT_EQ(Design("Route")->GetControlPointCount(), 4);
  int32_t Named = 0;
  for (const std::string& N : Editor->GetAllObjectNames()) Named += N == "N2";
  EXPECT_EQ(Named, 1);
  EXPECT_EQ(Xml(), Original);
}

TEST_F(DesignerMapTest, RemovalKeepsAvoidedClassesAndRefusesAMissingObject) {
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"Floor", "Links"}, {TMap::StaticClass()}));
  EXPECT_TRUE(Obj("Floor"));
  EXPECT_FALSE(Obj("Links"));
  const int32_t Entries = Count();
  try {
    Stack->AddCommand(rtl::New<TRemoveObjectCommand>("ghost", Selection, Editor));
    FAIL() << "no error";
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "Invalid operation");
  }
  EXPECT_EQ(Count(), Entries);
}

// Maps are kept by the delete action: a beacon listed with its map is not below a removed object, so
// it still goes.
TEST_F(DesignerMapTest, ObjectBelowAKeptObjectIsStillRemoved) {
  const std::string Original = Xml();
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"Floor", "B0"}, {TMap::StaticClass()}));
  EXPECT_TRUE(Obj("Floor"));
  EXPECT_FALSE(Obj("B0"));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Original);
}

// Selected objects below a removed one leave the selection with it and come back selected, also when
// they were listed too (a path and one of its nodes, both selected).
TEST_F(DesignerMapTest, SelectedDescendantsOfARemovedObjectComeBackSelected) {
  using TNames = std::vector<std::string>;
  for (const TNames& Listed : {TNames{"Route"}, TNames{"N1", "Route"}}) {
    Selection->Add(Obj("N1"));
    Selection->Add(Obj("Route"));
    Selection->Add(Obj("B0"));
    ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, Listed, {}));
    EXPECT_EQ(Selection->GetSelection(), (TNames{"B0"}));
    ASSERT_TRUE(Stack->Undo());
    EXPECT_TRUE(Selection->Contains("N1"));
    EXPECT_TRUE(Selection->Contains(Obj("N1")));
    EXPECT_TRUE(Selection->Contains("Route"));
    EXPECT_EQ(Selection->GetSelection().size(), 3u);
    ASSERT_TRUE(Stack->Redo());
    EXPECT_EQ(Selection->GetSelection(), (TNames{"B0"}));
    ASSERT_TRUE(Stack->Undo());
    Selection->Clear();
  }
}

TEST_F(DesignerMapTest, RenameWithUndoAndTheNamesItRefuses) {
  const std::string Original = Xml();
  ASSERT_TRUE(TEd::ChangeName(Editor, Selection, Stack, "Hall", "Lobby"));
  EXPECT_FALSE(Obj("Hall"));
  EXPECT_EQ(Node<INode>("Lobby")->GetName(), "Lobby");
  ASSERT_TRUE(Stack->Undo());
  EXPECT_TRUE(Obj("Hall"));
  EXPECT_FALSE(Obj("Lobby"));
  EXPECT_EQ(Xml(), Original);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_TRUE(Obj("Lobby"));
  ASSERT_TRUE(Stack->Undo());

  // A name another object bears (case ignored), and a missing object: refused, nothing recorded; a
  // change of case only is a rename of the same object.
  EXPECT_FALSE(TEd::ChangeName(Editor, Selection, Stack, "Room", "b0"));
  EXPECT_FALSE(TEd::ChangeName(Editor, Selection, Stack, "Ghost", "Spirit"));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Node<INode>("B0")->GetName(), "B0");
  EXPECT_TRUE(Obj("Room"));
  ASSERT_TRUE(TEd::ChangeName(Editor, Selection, Stack, "Room", "ROOM"));
  EXPECT_EQ(Node<INode>("room")->GetName(), "ROOM");

  // The same rename written as a property change is undone too.
  ASSERT_TRUE(TEd::SetProperty(Editor, Selection, Stack, "Hall", "Name", rtl::TValue(std::string("Foyer"))));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_TRUE(Obj("Hall"));
  EXPECT_FALSE(Obj("Foyer"));
}

TEST_F(DesignerMapTest, SetPropertyWithUndoAndRefusals) {
  const std::string Original = Xml();
  ASSERT_TRUE(TEd::SetProperty(Editor, Selection, Stack, "Hall", "Opacity", rtl::TValue(0.2f)));
  EXPECT_FLOAT_EQ(Node<ISceneNode>("Hall")->GetOpacity(), 0.2f);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_FLOAT_EQ(Node<ISceneNode>("Hall")->GetOpacity(), 0.5f);
  EXPECT_EQ(Xml(), Original);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_FLOAT_EQ(Node<ISceneNode>("Hall")->GetOpacity(), 0.2f);

  EXPECT_FALSE(TEd::SetProperty(Editor, Selection, Stack, "Hall", "Opacity", rtl::TValue()));
  EXPECT_FALSE(TEd::SetProperty(Editor, Selection, Stack, "Hall", "Bogus", rtl::TValue(1)));
  EXPECT_FALSE(TEd::SetProperty(Editor, Selection, Stack, "Ghost", "Opacity", rtl::TValue(1.0f)));
  EXPECT_EQ(Count(), 1);
}

TEST_F(DesignerMapTest, SelectionCommandsReplaceInvertAndRestoreTheSelection) {
  EXPECT_TRUE(TEd::SetObjectSelection(Editor, Selection, Stack, {"ghost"}, true));
  EXPECT_EQ(Count(), 0);
  ASSERT_TRUE(TEd::SetObjectSelection(Editor, Selection, Stack, {"Room"}, true));
  ASSERT_TRUE(TEd::SetExclusiveObjectSelection(Editor, Selection, Stack, {"B0", "Hall"}));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"B0", "Hall"}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"Room"}));
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"B0", "Hall"}));

  ASSERT_TRUE(TEd::InvertSelection(Editor, Selection, Stack));
  EXPECT_FALSE(Selection->Contains("B0"));
  EXPECT_TRUE(Selection->Contains("Room"));
  EXPECT_EQ(Selection->GetSelection(), Selection->GetSelection(Editor->GetAllObjectNames()));
  EXPECT_EQ(Selection->GetSelection().size(), static_cast<size_t>(Editor->GetObjectCount() - 2));
  ASSERT_TRUE(TEd::Unselect(Editor, Selection, Stack));
  EXPECT_TRUE(Selection->GetSelection().empty());
  ASSERT_TRUE(Stack->Undo());
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"B0", "Hall"}));
  ASSERT_TRUE(Stack->Undo());
  ASSERT_TRUE(Stack->Undo());
  EXPECT_TRUE(Selection->GetSelection().empty());
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"Room"}));
}

// The commands of a block are made before any of them runs: the unselection's undo must see the
// selection the selecting command really changed, or undoing puts the old selection back reordered.
TEST_F(DesignerMapTest, ExclusiveSelectionUndoRestoresTheOldSelectionInItsOrder) {
  ASSERT_TRUE(TEd::SetObjectSelection(Editor, Selection, Stack, {"Room", "B0"}, true));
  ASSERT_TRUE(TEd::SetExclusiveObjectSelection(Editor, Selection, Stack, {"B0", "Hall"}));
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"B0", "Hall"}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"Room", "B0"}));
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Selection->GetSelection(), (std::vector<std::string>{"B0", "Hall"}));
}

TEST_F(DesignerMapTest, ControlPointNameAndConnectionWithUndoAndRedo) {
  const std::string Original = Xml();
  ASSERT_TRUE(TDs::AddControlPoint(Designer, Selection, Stack, "Route", {40, 20}));
  EXPECT_EQ(Design("Route")->GetControlPointCount(), 5);
  ASSERT_TRUE(TDs::SetControlPointName(Designer, Selection, Stack, "Route", 4, "N4"));
  EXPECT_EQ(ParentOf("N4"), "Route");
  ASSERT_TRUE(TDs::ConnectControlPoints(Designer, Selection, Stack, "Route", 3, 4));
  EXPECT_FALSE(TDs::ConnectControlPoints(Designer, Selection, Stack, "Route", 4, 3));  // either direction
  EXPECT_FALSE(TDs::AddControlPoint(Designer, Selection, Stack, "Ghost", {0, 0}));
  EXPECT_FALSE(TDs::SetControlPointName(Designer, Selection, Stack, "Ghost", 0, "X"));
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(Design("Route")->ContainsConnection(3, 4, true));

  ASSERT_TRUE(Stack->Undo());
  EXPECT_FALSE(Design("Route")->ContainsConnection(3, 4, false));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_TRUE(IsStringGUID(Design("Route")->GetControlPointName(4)));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Design("Route")->GetControlPointCount(), 4);
  EXPECT_EQ(Xml(), Original);

  ASSERT_TRUE(Stack->MoveToCommand(2));
  EXPECT_EQ(Design("Route")->GetControlPointName(4), "N4");
  EXPECT_TRUE(Design("Route")->ContainsConnection(3, 4, true));
  EXPECT_EQ(Design("Route")->GetControlPoint(4), (rtl::TPointF{40, 20}));

  try {
    rtl::New<TSetControlPointNameCommand>("Ghost", 0, "X", Designer);
    FAIL() << "no error";
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "Invalid command");
  }
}

// Steps after an added point name its node: the redo must bring back that very node, not a new one.
TEST_F(DesignerMapTest, RedoneControlPointBringsBackTheSameNode) {
  ASSERT_TRUE(TDs::AddControlPoint(Designer, Selection, Stack, "Route", {40, 20}));
  const auto PointNode = [&] { return Node<IConnectedControlPointsShape>("Route")->GetControlPointNode(4); };
  const std::string Name = PointNode()->GetName();
  const rtl::TGUID Id = PointNode()->GetId();
  const std::string After = Xml();
  ASSERT_TRUE(Stack->Undo());
  EXPECT_FALSE(PointNode());
  ASSERT_TRUE(Stack->Redo());
  ASSERT_TRUE(PointNode());
  EXPECT_EQ(PointNode()->GetName(), Name);
  EXPECT_EQ(PointNode()->GetId(), Id);
  EXPECT_EQ(Xml(), After);
  // A later step by that name reaches it after a second undo and redo as well.
  ASSERT_TRUE(TDs::SetControlPointName(Designer, Selection, Stack, "Route", 4, "N4"));
  ASSERT_TRUE(Stack->MoveToCommand(-1));
  ASSERT_TRUE(Stack->MoveToCommand(1));
  EXPECT_EQ(Design("Route")->GetControlPointName(4), "N4");
}

// A name another object bears, or a point that does not exist, is refused and records nothing.
TEST_F(DesignerMapTest, PointNamesInUseAndMissingPointsAreRefused) {
  const std::string Original = Xml();
  for (const auto& [Index, Name] : std::vector<std::pair<int32_t, std::string>>{
           {2, "N1"}, {2, "B0"}, {2, "Route"}, {4, "N9"}, {-1, "N9"}})
    EXPECT_FALSE(TDs::SetControlPointName(Designer, Selection, Stack, "Route", Index, Name)) << Index << Name;
  EXPECT_TRUE(TDs::SetControlPointName(Designer, Selection, Stack, "Route", 2, "N2"));  // its own name
  for (const auto& [From, To] : std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {4, 0}, {-1, 2}, {2, 7}})
    EXPECT_FALSE(TDs::ConnectControlPoints(Designer, Selection, Stack, "Route", From, To)) << From << "-" << To;
  EXPECT_FALSE(Stack->AddCommand(rtl::New<TConnectControlPointsCommand>("Route", 1, 9, true, true, Designer)));
  EXPECT_FALSE(Stack->AddCommand(rtl::New<TSetControlPointNameCommand>("Route", 1, "B1", Designer)));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Xml(), Original);
}

// A disconnection's undo puts back exactly what it removed, in the list's order: nothing when the
// directed pair was not there, both directions when direction is ignored.
TEST_F(DesignerMapTest, DisconnectionUndoRestoresExactlyTheRemovedConnections) {
  const TPairs Connections = RouteConnections();
  ASSERT_TRUE(TDs::DisconnectControlPoints(Designer, Selection, Stack, "Route", 1, 0, true));
  EXPECT_EQ(RouteConnections(), Connections);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(RouteConnections(), Connections);

  Node<IConnectedControlPointsShape>("Route")->ConnectControlPoints(2, 1);
  const TPairs WithReverse = RouteConnections();
  ASSERT_TRUE(TDs::DisconnectControlPoints(Designer, Selection, Stack, "Route", 2, 1, false));
  EXPECT_EQ(RouteConnections(), (TPairs{{0, 1}, {2, 3}}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(RouteConnections(), WithReverse);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(RouteConnections(), (TPairs{{0, 1}, {2, 3}}));
  EXPECT_FALSE(TDs::DisconnectControlPoints(Designer, Selection, Stack, "Route", 1, 2, false));
}

// Objects whose points carry their place (paths, polygonal zones) get their exact points back.
TEST_F(DesignerMapTest, DisplacementUndoRestoresBeaconsZonesAndPathsExactly) {
  const std::string Original = Xml();
  const TPoints Route = Points("Route");
  const rtl::TPointF D{1.1f, 2.3f};
  ASSERT_TRUE(TDs::DisplaceObjects(Designer, Selection, Stack, {"B0", "Route", "Room", "ghost"}, D));
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{5, 5} + D));
  EXPECT_EQ(Design("Route")->GetControlPoint(0), (rtl::TPointF{0, 20} + D));
  EXPECT_EQ(Design("N3")->GetDisplacement(), (rtl::TPointF{30, 20} + D));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Points("Route"), Route);
  EXPECT_EQ(Xml(), Original);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Design("Room")->GetControlPoint(0), (rtl::TPointF{25, 2} + D));
  EXPECT_FALSE(TDs::DisplaceObjects(Designer, Selection, Stack, {"ghost"}, D));
  ASSERT_TRUE(Stack->Undo());

  ASSERT_TRUE(TDs::SetObjectDisplacement(Designer, Selection, Stack, "B0", {9, 9}));
  ASSERT_TRUE(TDs::SetObjectDisplacement(Designer, Selection, Stack, "Route", {0.3f, 0.7f}));  // a shift
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{9, 9}));
  EXPECT_EQ(Design("Route")->GetControlPoint(1), (rtl::TPointF{10.3f, 20.7f}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Points("Route"), Route);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{5, 5}));
  EXPECT_EQ(Xml(), Original);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{9, 9}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_FALSE(TDs::SetObjectDisplacement(Designer, Selection, Stack, "Ghost", {1, 1}));

  // A layer keeps no displacement: it shifts its shapes, and is shifted back.
  ASSERT_TRUE(TDs::SetObjectDisplacement(Designer, Selection, Stack, "BeaconsL", {1, 1}));
  EXPECT_EQ(Design("B1")->GetDisplacement(), (rtl::TPointF{31, 21}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Design("B1")->GetDisplacement(), (rtl::TPointF{30, 20}));
}

TEST_F(DesignerMapTest, RotationWithUndoAndRedo) {
  ASSERT_TRUE(TDs::SetObjectRotation(Designer, Selection, Stack, "Hall", 0.5f));
  EXPECT_FLOAT_EQ(Design("Hall")->GetRotationAngle(), 0.5f);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_FLOAT_EQ(Design("Hall")->GetRotationAngle(), 0.0f);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_FLOAT_EQ(Design("Hall")->GetRotationAngle(), 0.5f);
  EXPECT_FALSE(TDs::SetObjectRotation(Designer, Selection, Stack, "Ghost", 1.0f));
}

// A lone bounds change of a shape without points (a zone, a map) is undone to the old rectangle; a
// shape with points gets its exact points back.
TEST_F(DesignerMapTest, BoundsUndoRestoresTheOldRectangleOrPoints) {
  const std::string Original = Xml();
  ASSERT_TRUE(TDs::SetObjectBounds(Designer, Selection, Stack, "Hall", {1, 1, 5, 5}));
  EXPECT_EQ(Design("Hall")->GetRect(), (rtl::TRectF{1, 1, 5, 5}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Design("Hall")->GetRect(), (rtl::TRectF{0, 0, 20, 10}));
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Design("Hall")->GetRect(), (rtl::TRectF{1, 1, 5, 5}));
  ASSERT_TRUE(Stack->Undo());

  const TPoints Room = Points("Room");
  ASSERT_TRUE(TDs::SetObjectBounds(Designer, Selection, Stack, "Room", {0, 0, 2.5f, 7.25f}));
  EXPECT_EQ(Design("Room")->GetRect(), (rtl::TRectF{0, 0, 2.5f, 7.25f}));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Points("Room"), Room);
  EXPECT_EQ(Xml(), Original);
}

// The resize tool's block: a snapshot before the live change and one after it.
TEST_F(DesignerMapTest, BoundsSnapshotsInABlockUndoToTheStartAndRedoToTheEnd) {
  for (const std::string Name : {"Room", "Hall"}) {
    const TPoints StartPoints = Points(Name);
    const rtl::TRectF Start = Design(Name)->GetRect(), End{1, 2, 16, 32};
    Stack->BeginBlock("Change Rect");
    Stack->AddCommand(rtl::New<TSetObjectBoundsCommand>(Name, Start, true, Designer));
    Design(Name)->SetRect(End);  // the frame changes the shape while the mouse moves
    Stack->AddCommand(rtl::New<TSetObjectBoundsCommand>(Name, End, true, Designer));
    ASSERT_TRUE(Stack->Commit());
    EXPECT_EQ(Design(Name)->GetRect(), End) << Name;
    ASSERT_TRUE(Stack->Undo());
    EXPECT_EQ(Design(Name)->GetRect(), Start) << Name;
    EXPECT_EQ(Points(Name), StartPoints) << Name;
    ASSERT_TRUE(Stack->Redo());
    EXPECT_EQ(Design(Name)->GetRect(), End) << Name;
  }
}

TEST_F(DesignerMapTest, BringToFrontIsNotImplementedAndOrderingCommandsDoNothing) {
  const std::string Original = Xml();
  try {
    TDs::BringObjectsToFront(Designer, Selection, Stack, {"B0"});
    FAIL() << "no error";
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "Not implemented");
  }
  EXPECT_FALSE(TDs::BringObjectsToFront(Designer, Selection, Stack, {"ghost"}));
  EXPECT_FALSE(TDs::MoveObjectToFirst(Designer, Selection, Stack, "B0"));
  EXPECT_FALSE(TDs::SetObjectParent(Designer, Selection, Stack, "B0", "ZonesL"));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Xml(), Original);
}

// A block whose commit fails, by a refused command or by an error, leaves the map as it was: the
// commands performed before are reverted through their undo commands.
TEST_F(DesignerMapTest, FailedBlockCommitLeavesTheMapAsItWas) {
  const std::string Original = Xml();
  Selection->Add(Obj("B0"));
  Stack->BeginBlock("fails with an error");
  Stack->AddCommand(rtl::New<TRemoveObjectCommand>("B0", Selection, Editor));
  Stack->AddCommand(rtl::New<TSetObjectRotationCommand>("Hall", 1.0f, true, Designer));
  Stack->AddCommand(rtl::New<TBringToFrontCommand>(std::vector<std::string>{"B1"}, Editor));
  EXPECT_THROW(Stack->Commit(), rtl::Exception);
  EXPECT_EQ(Xml(), Original);
  EXPECT_TRUE(Selection->Contains("B0"));
  EXPECT_EQ(Obj("B0")->GetChildIndex(), 0);

  Stack->BeginBlock("fails with a refusal");
  Stack->AddCommand(rtl::New<TAddObjectCommand>("Zone9", ZoneClass, "ZonesL", Editor));
  Stack->AddCommand(rtl::New<TSetPropertyCommand>("Zone9", "Bogus", rtl::TValue(1), Editor));
  EXPECT_FALSE(Stack->Commit());
  EXPECT_FALSE(Obj("Zone9"));
  EXPECT_EQ(Xml(), Original);
  EXPECT_EQ(Count(), 0);
}

// A session of every kind of command, undone to the start, gives back the stored text byte for byte;
// redone, the end state again.
TEST_F(DesignerMapTest, WholeSessionUndoneRestoresTheStoredTextByteForByte) {
  const std::string Original = Xml();
  ASSERT_TRUE(TEd::AddObject(Editor, Selection, Stack, "Zone0", ZoneClass, "ZonesL"));
  ASSERT_TRUE(TDs::SetObjectBounds(Designer, Selection, Stack, "Zone0", {0, 0, 4.5f, 3.25f}));
  ASSERT_TRUE(TDs::SetObjectDisplacement(Designer, Selection, Stack, "Zone0", {7.7f, 1.3f}));
  ASSERT_TRUE(TDs::SetObjectRotation(Designer, Selection, Stack, "Zone0", 0.3f));
  ASSERT_TRUE(TEd::AddObject(Editor, Selection, Stack, "Beacon0", BeaconClass, "BeaconsL"));
  ASSERT_TRUE(TEd::SetExclusiveObjectSelection(Editor, Selection, Stack, {"B1", "Room", "N2"}));
  ASSERT_TRUE(TEd::SetProperty(Editor, Selection, Stack, "B1", "Major", rtl::TValue(int32_t{7})));
  ASSERT_TRUE(TEd::ChangeName(Editor, Selection, Stack, "Hall", "Lobby"));
  ASSERT_TRUE(TDs::SetObjectBounds(Designer, Selection, Stack, "Lobby", {0, 0, 11.1f, 9.9f}));
  ASSERT_TRUE(TDs::AddControlPoint(Designer, Selection, Stack, "Route", {33.3f, 27.1f}));
  ASSERT_TRUE(TDs::SetControlPointName(Designer, Selection, Stack, "Route", 4, "N4"));
  ASSERT_TRUE(TDs::ConnectControlPoints(Designer, Selection, Stack, "Route", 1, 4));
  ASSERT_TRUE(TDs::DisconnectControlPoints(Designer, Selection, Stack, "Route", 1, 2, false));
  ASSERT_TRUE(TDs::DisplaceObjects(Designer, Selection, Stack, {"B0", "Route", "Room", "Lobby"}, {0.1f, -0.7f}));
  ASSERT_TRUE(TDs::SetObjectBounds(Designer, Selection, Stack, "Room", {1, 1, 9.7f, 6.6f}));
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"N2", "B1"}, {}));
  ASSERT_TRUE(TEd::RemoveObjects(Editor, Selection, Stack, {"Room", "Zone0"}, {}));
  ASSERT_TRUE(TEd::InvertSelection(Editor, Selection, Stack));
  const int32_t Steps = Count();
  const std::string End = Xml();
  ASSERT_NE(End, Original);

  ASSERT_TRUE(Stack->MoveToCommand(-1));
  EXPECT_EQ(Stack->GetCommandIndex(), -1);
  EXPECT_EQ(Xml(), Original);
  EXPECT_TRUE(Selection->GetSelection().empty());

  ASSERT_TRUE(Stack->MoveToCommand(Steps - 1));
  EXPECT_FALSE(Obj("Room"));
  EXPECT_FALSE(Obj("N2"));
  EXPECT_TRUE(Obj("Lobby"));
  EXPECT_EQ(Design("Route")->GetControlPointCount(), 4);
  EXPECT_EQ(Design("Route")->GetControlPointName(3), "N4");
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{5.1f, 4.3f}));
  // The point added by the session gets a new node, with a new identifier, at each redo; the rest of
  // the stored text is the same.
  EXPECT_EQ(Xml().size(), End.size());
  ASSERT_TRUE(Stack->MoveToCommand(-1));
  EXPECT_EQ(Xml(), Original);
}

}  // namespace
}  // namespace wardling::editor::test
