#pragma once
// A small real project for the designer tests: the scene [Links, Floor] where the map Floor holds the
// layers BeaconsL (beacons B0 at (5, 5), B1 at (30, 20)), ZonesL (the rectangular zone Hall and the
// polygonal zone Room) and PathsL (the path Route through (0, 20), (10, 20), (20, 20), (30, 20), joined
// in a chain, its nodes N0 to N3). The designing engine, a selection and a command stack are made before
// the scene, so every named node registers as it would in the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beacon/components/BeaconUnitsTest.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.CommandStack.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.Selection.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"

namespace wardling::editor::test {

inline const std::string ZoneClass = "System.Beacon.Wardling.Scene.Beacons.TZone";
inline const std::string BeaconClass = "System.Beacon.Wardling.Scene.Beacons.TBeacon";

template <class T>
rtl::IPtr<INode> NodeOf(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

class DesignerMapTest : public wardling::test::BeaconUnitsTest {
protected:
  using TEd = TEditorCommandStack;
  using TDs = TDesignerCommandStack;

  void SetUp() override {
    BeaconUnitsTest::SetUp();
    MakeEditor();
    BuildScene();
    Register(NodeOf(Scene), true);
  }

  void TearDown() override {
    DropEditor();
    BeaconUnitsTest::TearDown();
  }

  void MakeEditor() {
    Engine = rtl::New<TDesigningEngine>();
    Designer = rtl::IPtr<IDesignEngine>(static_cast<IDesignEngine*>(Engine.Get()));
    Editor = rtl::IPtr<IEditionEngine>(static_cast<IEditionEngine*>(Engine.Get()));
    Selection = rtl::IPtr<IEditionObjectSelection>(rtl::New<TDesignSelection>(Designer).Get());
    Stack = TCommandStack::Create();
  }

  // The editor and the scene go.
  void DropEditor() {
    Stack.Reset();
    Selection.Reset();
    Designer.Reset();
    Editor.Reset();
    Engine.Reset();
    Scene.Reset();
  }

  void BuildScene() {
    Scene = rtl::New<TScene>();
    const auto Links = rtl::New<TConnectingNodes>();
    Links->SetName("Links");
    Scene->AddChild(NodeOf(Links));
    const auto Map = rtl::New<TMap>();
    Map->SetName("Floor");
    Map->SetRect({0, 0, 40, 30});
    Scene->AddChild(NodeOf(Map));

    const auto Beacons = rtl::New<TBeaconsLayer>();
    Beacons->SetName("BeaconsL");
    Map->AddChild(NodeOf(Beacons));
    for (const auto& [Name, P] : std::vector<std::pair<std::string, rtl::TPointF>>{{"B0", {5, 5}}, {"B1", {30, 20}}}) {
      const auto B = rtl::New<TBeacon>();
      B->SetName(Name);
      B->SetDisplacement(P);
      Beacons->AddChild(NodeOf(B));
    }

    const auto Zones = rtl::New<TZonesLayer>();
    Zones->SetName("ZonesL");
    Map->AddChild(NodeOf(Zones));
    const auto Hall = rtl::New<TZone>();
    Hall->SetName("Hall");
    Hall->SetRect({0, 0, 20, 10});
    Hall->SetDisplacement({2, 3});
    Zones->AddChild(NodeOf(Hall));
    const auto Room = rtl::New<TPathZone>();
    Room->SetName("Room");
    for (const rtl::TPointF& P : std::vector<rtl::TPointF>{{25, 2}, {35, 2}, {35, 12}, {25, 12}}) Room->AddControlPoint(P);
    Zones->AddChild(NodeOf(Room));

    const auto Paths = rtl::New<TPathsLayer>();
    Paths->SetName("PathsL");
    Map->AddChild(NodeOf(Paths));
    const auto Route = rtl::New<TMapPath>();
    Route->SetName("Route");
    Paths->AddChild(NodeOf(Route));
    for (int32_t I = 0; I < 4; ++I) Route->AddControlPoint({10.0f * static_cast<float>(I), 20});
    for (int32_t I = 0; I < 3; ++I) Route->ConnectControlPoints(I, I + 1);
    for (int32_t I = 0; I < 4; ++I) Route->GetControlPointNode(I)->SetName("N" + std::to_string(I));
  }

  // A design object for an existing node, as the editor makes one for the scene root.
  rtl::IPtr<IEditionObject> Register(const rtl::IPtr<INode>& ANode, bool RetainObject) {
    return Engine->CreateObject(rtl::IPtr<rtl::IInterface>(static_cast<rtl::IInterface*>(ANode.Get())), RetainObject);
  }

  // The project's stored form.
  std::string Xml() { return SerializeToXML(rtl::GetObjectOf(NodeOf(Scene)), {"RefCount", "Parent"}); }

  rtl::IPtr<IEditionObject> Obj(const std::string& AName) { return Editor->GetObject(AName); }
  rtl::IPtr<IDesigningObject> Design(const std::string& AName) { return rtl::Supports<IDesigningObject>(Obj(AName)); }
  template <class I>
  rtl::IPtr<I> Node(const std::string& AName) {
    const auto O = Obj(AName);
    return O ? rtl::Supports<I>(O->GetEditingInterface()) : nullptr;
  }
  std::string ParentOf(const std::string& AName) { return Obj(AName)->GetParentName(); }
  std::vector<TIntegerPair> RouteConnections() { return Node<IConnectedControlPointsShape>("Route")->GetConnections(); }
  std::vector<rtl::TPointF> Points(const std::string& AName) { return Design(AName)->GetControlPoints(); }

  int32_t Count() { return Stack->GetCommandCount(); }

  rtl::IPtr<TScene> Scene;
  rtl::IPtr<TDesigningEngine> Engine;
  rtl::IPtr<IDesignEngine> Designer;
  rtl::IPtr<IEditionEngine> Editor;
  rtl::IPtr<IEditionObjectSelection> Selection;
  rtl::IPtr<ICommandStack> Stack;
};

}  // namespace wardling::editor::test
