// The designing engine and its design objects over the real beacon scene: one object per node however
// the node comes to be (created, named, renamed, read from a project), explicit creation through the
// scene classes only, the object's defaults for nodes without an interface, hit tests, relays and the
// inspector's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesignerMapFixture.h"
#include "rtl/Exceptions.h"

namespace wardling::editor::test {
namespace {

struct TCreated {
  std::vector<std::string> Log;
  void Created(const rtl::IPtr<IEditionObject>& O) { Log.push_back(O->GetEditingObject()->ClassName()); }
};

int32_t ObjectsOf(const rtl::IPtr<IEditionEngine>& E, const rtl::IPtr<INode>& N) {
  int32_t Count = 0;
  for (const auto& O : E->GetAllObjects())
    if (rtl::SameObject(O->GetEditingInterface(), N)) ++Count;
  return Count;
}

TEST_F(DesignerMapTest, ANodeGetsOneObjectWhenFirstNamedAndKeepsItThroughRenames) {
  TCreated C;
  Editor->SetOnCreate(rtl::MakeMethod(&C, &TCreated::Created));
  const auto B = rtl::New<TBeacon>();
  const rtl::IPtr<INode> N = NodeOf(B);
  EXPECT_EQ(ObjectsOf(Editor, N), 0);  // an automatic name and the alias equal to it: nothing yet
  N->SetName("Beacon1");
  EXPECT_EQ(ObjectsOf(Editor, N), 1);
  // A rename, also to a GUID-like name and back, keeps the one object and raises nothing.
  for (const std::string& Name : {std::string("Beacon2"), std::string("0123456789abcdef0123456789ABCDEF"),
                                  std::string("Beacon3")})
    N->SetName(Name);
  EXPECT_EQ(ObjectsOf(Editor, N), 1);
  EXPECT_EQ(C.Log, std::vector<std::string>{"TBeacon"});
  EXPECT_TRUE(Obj("Beacon3"));

  // A layer registers as it is made (its alias is its own) and keeps that object when it is named.
  const auto L = rtl::New<TZonesLayer>();
  EXPECT_EQ(ObjectsOf(Editor, NodeOf(L)), 1);
  NodeOf(L)->SetName("Upstairs");
  EXPECT_EQ(ObjectsOf(Editor, NodeOf(L)), 1);
  EXPECT_EQ(C.Log, (std::vector<std::string>{"TBeacon", "TZonesLayer"}));
}

TEST_F(DesignerMapTest, AStoredProjectReadInGivesEachNodeOneObject) {
  const std::string Stored = Xml();
  DropEditor();
  MakeEditor();
  rtl::TObject* Root = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  ASSERT_TRUE(UnserializeFromXMLString(Root, Intf, Stored));
  for (const char* Name : {"Floor", "BeaconsL", "ZonesL", "PathsL", "B0", "Hall", "Route", "N2"}) {
    ASSERT_TRUE(Obj(Name)) << Name;
    EXPECT_EQ(ObjectsOf(Editor, rtl::Supports<INode>(Obj(Name)->GetEditingInterface())), 1) << Name;
  }
}

// Names and ids live on the nodes and change without the engine: every lookup must answer as the walk
// over the registry in its order would, whatever the engine saw before.
bool Same(const rtl::IPtr<IEditionObject>& A, const rtl::IPtr<IEditionObject>& B) {
  return A && B && rtl::SameObject(A, B);
}

TEST_F(DesignerMapTest, LookupsFollowNamesAndIdsChangedOnTheNodesAndRegistryOrder) {
  const rtl::IPtr<IEditionObject> Hall = Obj("Hall");
  ASSERT_TRUE(Hall);
  const int32_t HallAt = Engine->GetIndexOfObject(Hall);
  const rtl::IPtr<INode> N = rtl::Supports<INode>(Hall->GetEditingInterface());
  N->SetName("Lobby");
  EXPECT_FALSE(Obj("Hall"));
  EXPECT_TRUE(Same(Obj("LOBBY"), Hall));
  // A rename back and a case change are found as well.
  N->SetName("hall");
  EXPECT_FALSE(Obj("Lobby"));
  EXPECT_TRUE(Same(Obj("Hall"), Hall));

  // Another object takes a freed name; an id given to the node directly.
  const rtl::IPtr<IEditionObject> Room = Obj("Room");
  N->SetName("Hall2");
  rtl::Supports<INode>(Room->GetEditingInterface())->SetName("Hall");
  EXPECT_TRUE(Same(Obj("Hall"), Room));
  EXPECT_TRUE(Same(Obj("Hall2"), Hall));
  const rtl::TGUID OldId = Hall->GetId();
  const rtl::TGUID NewId = rtl::TGUID::NewGuid();
  SetObjectPropertyValue(Hall->GetEditingObject(), "Id", rtl::TValue(NewId));
  EXPECT_TRUE(Same(Editor->GetObject(NewId), Hall));
  EXPECT_FALSE(Editor->GetObject(OldId));

  // Removed, it is found by nothing and the objects after it move up; re-added, it comes last.
  const int32_t Count = Editor->GetObjectCount();
  const rtl::IPtr<IEditionObject> Next = Engine->GetObjectAt(HallAt + 1);
  ASSERT_TRUE(Editor->RemoveObject(Hall, false));
  EXPECT_FALSE(Obj("Hall2"));
  EXPECT_FALSE(Editor->GetObject(NewId));
  EXPECT_FALSE(Editor->ContainsObject(Hall));
  EXPECT_EQ(Engine->GetIndexOfObject(Next), HallAt);
  EXPECT_EQ(Engine->GetIndexOfObject(Next->GetName()), HallAt);
  ASSERT_TRUE(Engine->AddObject(Hall, true));
  EXPECT_EQ(Engine->GetIndexOfObject(Hall), Count - 1);
  EXPECT_EQ(Engine->GetIndexOfObject("Hall2"), Count - 1);
  EXPECT_EQ(Engine->GetIndexOfObject(NewId), Count - 1);
  EXPECT_EQ(Engine->GetIndexOfObject(Next), HallAt);

  // Objects of one name: the first in registry order answers, also one renamed to it later.
  N->SetName("Hall");
  EXPECT_TRUE(Same(Obj("Hall"), Room));
  const rtl::IPtr<IEditionObject> B0 = Obj("B0");
  ASSERT_LT(Engine->GetIndexOfObject(B0), Engine->GetIndexOfObject(Room));
  rtl::Supports<INode>(B0->GetEditingInterface())->SetName("Hall");
  EXPECT_TRUE(Same(Obj("Hall"), B0));
}

TEST_F(DesignerMapTest, ExplicitCreationGoesThroughSceneClassesOnly) {
  TCreated C;
  Editor->SetOnCreate(rtl::MakeMethod(&C, &TCreated::Created));
  const int32_t Before = Editor->GetObjectCount();
  const auto Z = Editor->CreateObject(ZoneClass);
  ASSERT_TRUE(Z);
  EXPECT_EQ(Editor->GetObjectCount(), Before + 1);  // only the object the call made
  Z->SetName("Made");
  EXPECT_EQ(Editor->GetObjectCount(), Before + 1);
  const auto I = Editor->CreateObjectIsolated(BeaconClass);
  ASSERT_TRUE(I);
  EXPECT_EQ(Editor->GetObjectCount(), Before + 1);
  EXPECT_EQ(C.Log, (std::vector<std::string>{"TZone", "TBeacon"}));
  // Names a stored project or a caller may give that are not scene node classes.
  for (const char* Name : {"No.Such.TClass", "System.Beacon.Wardling.Scene.Beacons.TBeaconsProperties", ""})
    EXPECT_FALSE(Editor->CreateObject(Name)) << Name;
  EXPECT_EQ(C.Log.size(), 2u);
}

TEST_F(DesignerMapTest, DescendantsInVisitOrderAndNilForEditingVisuals) {
  std::vector<std::string> Names;
  for (const auto& D : Editor->GetDescendants({Obj("ZonesL"), Obj("BeaconsL")})) Names.push_back(D ? D->GetName() : "-");
  EXPECT_EQ(Names, (std::vector<std::string>{"Hall", "Room", "B0", "B1"}));
  Selection->Add(Obj("B0"));  // its frame goes into the scene root
  const auto Children = Obj(Scene->GetName())->GetChildren();
  ASSERT_EQ(Children.size(), 3u);
  EXPECT_FALSE(Children[2]);
}

TEST_F(DesignerMapTest, DesignObjectDefaultsWithoutTheInterface) {
  const auto Hall = Design("Hall");
  EXPECT_EQ(Hall->GetControlPointCount(), -1);
  EXPECT_EQ(Hall->GetControlPointIndex(), -1);
  EXPECT_EQ(Hall->GetControlPointName(0), "");
  EXPECT_FALSE(Hall->GetCloseContour());
  EXPECT_EQ(Hall->GetFrustum(), rtl::TRectF());
  EXPECT_FLOAT_EQ(Hall->GetFrustumAspectRatio(), 1.0f);
  EXPECT_FLOAT_EQ(Hall->GetScreenAspectRatio(), 1.0f);
  EXPECT_FALSE(Hall->GetViewport());
  std::vector<rtl::IPtr<IDesigningObject>> Hits{Hall};
  EXPECT_FALSE(Hall->GetObjectsUnderGlobalPoint({5, 5}, Hits));  // not the scene
  EXPECT_TRUE(Hits.empty());
  EXPECT_TRUE(Hall->RemoveDescendant(Obj("B0")));  // nothing removed, still true
  EXPECT_EQ(ParentOf("B0"), "BeaconsL");
  EXPECT_EQ(Design("Links")->GetFillColor(), 0xFFFFFFFFu);  // no such property
  EXPECT_EQ(Design("Links")->GetRect(), rtl::TRectF());

  // The node gone, the object keeps answering its defaults, but has no identity any more.
  const rtl::IPtr<IDesigningObject> Kept = Design("B1");
  TEd::RemoveObjects(Editor, Selection, Stack, {"B1"}, {});
  EXPECT_EQ(Kept->GetDisplacement(), rtl::TPointF());
  EXPECT_FLOAT_EQ(Kept->GetOpacity(), 1.0f);
  try {
    Kept->GetName();
    FAIL() << "no error";
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "Edition object corrupted");
  }
}

TEST_F(DesignerMapTest, HitTestsOfTheSceneAnswerDesignObjectsFrontFirst) {
  const auto Root = Design(Scene->GetName());
  std::vector<rtl::IPtr<IDesigningObject>> Hits;
  const auto Top = Root->GetObjectsUnderGlobalPoint({5, 5}, Hits);
  ASSERT_TRUE(Top);
  EXPECT_EQ(Top->GetName(), "Hall");  // the zones layer lies over the beacons layer
  std::vector<std::string> Names;
  for (const auto& H : Hits) Names.push_back(H->GetName());
  EXPECT_EQ(Names, (std::vector<std::string>{"Hall", "B0", "Floor"}));
  EXPECT_TRUE(rtl::SameObject(Root->GetObjectUnderGlobalPoint({5, 5}), Top));
  EXPECT_FALSE(Root->GetObjectUnderGlobalPoint({-50, -50}));

  // A node without a design object over B0 (an automatic name equal to its alias registers nothing):
  // the global list leaves it out, the viewport list keeps a nil entry in its place.
  const auto Marker = rtl::New<TRectangle>();
  Marker->SetRect({-1, -1, 1, 1});
  Marker->SetDisplacement({5, 5});
  Node<INode>("BeaconsL")->AddChild(NodeOf(Marker));
  ASSERT_EQ(ObjectsOf(Editor, NodeOf(Marker)), 0);
  Root->GetObjectsUnderGlobalPoint({5, 5}, Hits);
  EXPECT_EQ(Hits.size(), 3u);
  // Without a camera the viewport's space is the global one.
  Root->GetObjectsUnderViewportPoint({5, 5}, Hits);
  Names.clear();
  for (const auto& H : Hits) Names.push_back(H ? H->GetName() : "-");
  EXPECT_EQ(Names, (std::vector<std::string>{"Hall", "-", "B0", "Floor"}));
}

struct TRelayLog {
  std::vector<std::string> Log;
  void Begin(const rtl::IPtr<IDesigningObject>& O) { Log.push_back("begin " + O->GetName()); }
  void End(const rtl::IPtr<IDesigningObject>& O, bool Changed) {
    Log.push_back("end " + O->GetName() + (Changed ? " changed" : ""));
  }
  void BeginPoints(const rtl::IPtr<IDesigningObject>& O, const std::vector<int32_t>& S) {
    Log.push_back("begin points " + O->GetName() + " " + std::to_string(S.size()));
  }
  void EndPoints(const rtl::IPtr<IDesigningObject>& O, const std::vector<int32_t>& S, bool Changed) {
    Log.push_back("end points " + O->GetName() + " " + std::to_string(S.size()) +
                  (Changed ? " changed" : ""));
  }
};

TEST_F(DesignerMapTest, RelaysCallTheObjectsEventsWithTheObjectInPlaceOfTheShape) {
  auto* Room = dynamic_cast<TDesignObject*>(rtl::GetObjectOf(Obj("Room")));
  ASSERT_TRUE(Room);
  const auto Shape = Node<IControlPointsShape>("Room");
  Room->ShapeBeginRectUpdate(Shape);  // nothing assigned: nothing happens
  TRelayLog L;
  Room->SetOnShapeBeginRectUpdate(rtl::MakeMethod(&L, &TRelayLog::Begin));
  Room->SetOnShapeEndRectUpdate(rtl::MakeMethod(&L, &TRelayLog::End));
  Room->SetOnShapeBeginControlPointUpdate(rtl::MakeMethod(&L, &TRelayLog::BeginPoints));
  Room->SetOnShapeEndControlPointUpdate(rtl::MakeMethod(&L, &TRelayLog::EndPoints));
  Room->ShapeBeginRectUpdate(Shape);
  Room->ShapeEndRectUpdate(Shape, true);
  Room->ShapeBeginControlPointUpdate(Shape, {0, 2});
  Room->ShapeEndControlPointUpdate(Shape, {0, 2}, false);
  EXPECT_EQ(L.Log, (std::vector<std::string>{"begin Room", "end Room changed", "begin points Room 2",
                                             "end points Room 2"}));
}

struct TNotes {
  std::vector<std::string> Log;
  void Property(const rtl::IPtr<IEditionObject>&, const std::string& AName, const rtl::TValue& A, const rtl::TValue& B) {
    Log.push_back(AName + (A.ToString() == B.ToString() ? " same" : " changed"));
  }
};

TEST_F(DesignerMapTest, InspectorNotifiesMovesAndResizesInOrderAndFiltersProperties) {
  TNotes N;
  Obj("Hall")->GetObjectInspector()->SetOnPropertyChanged(rtl::MakeMethod(&N, &TNotes::Property));
  Design("Hall")->SetDisplacement({4, 4});
  EXPECT_EQ(N.Log, (std::vector<std::string>{"Displacement same", "Rotation same", "Scaling same"}));
  N.Log.clear();
  Design("Hall")->SetRect({0, 0, 30, 12});
  EXPECT_EQ(N.Log, (std::vector<std::string>{"Rect changed", "Width changed", "Height changed"}));
  Obj("Hall")->GetObjectInspector()->SetOnPropertyChanged({});  // N goes before the scene does
  const auto Beacon = Obj("B0")->GetObjectInspector();
  for (const char* Hidden : {"RefCount", "width", "HEIGHT", "EnableFill", "Rotation", "ClipChildren", "xcLIPy"})
    EXPECT_FALSE(Beacon->AllowDesignProperty(Hidden)) << Hidden;
  EXPECT_TRUE(Beacon->AllowDesignProperty("Name"));
  const auto Zone = Obj("Hall")->GetObjectInspector();
  EXPECT_FALSE(Zone->AllowDesignProperty("RefCount"));
  for (const char* Shown : {"Width", "ClipChildren", "Name"}) EXPECT_TRUE(Zone->AllowDesignProperty(Shown)) << Shown;
}

}  // namespace
}  // namespace wardling::editor::test
