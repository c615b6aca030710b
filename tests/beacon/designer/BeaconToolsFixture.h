#pragma once
// The tools' map (ActionsFixture.h: canvas point (10 X, 10 Y) is scene point (X, Y)) with what the
// beacon tools need beside it: the stored form without node ids (a redo makes its objects anew, with
// new ids), the tools as the form makes them, and the editor form's upkeep of the links between maps
// (a path node that leaves the engine leaves its links; a renamed one takes them along), which the
// form does outside the command stack.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"
#include "vcl/Dialogs.h"

namespace wardling::editor::test {

class BeaconToolsTest : public ActionsTest {
protected:
  void SetUp() override {
    ActionsTest::SetUp();
    Editor->SetOnRemove(TRemovedObjectEvent::Make(this, &BeaconToolsTest::ObjectRemoved));
    TSceneRegistry::Connect(TNameChangeEvent::Make(this, &BeaconToolsTest::NodeRenamed));
  }

  void TearDown() override {
    Actions->FinishActions();
    Editor->SetOnRemove(nullptr);
    TSceneRegistry::Disconnect(TNameChangeEvent::Make(this, &BeaconToolsTest::NodeRenamed));
    ActionsTest::TearDown();
  }

  // The stored form with every node id blanked.
  std::string Stored() {
    static const std::regex Id("<Id>\\{[^}]*\\}</Id>");
    return std::regex_replace(Xml(), Id, "<Id/>");
  }

  // The map alone (while a tool draws, its rubber band is in the scene beside the map).
  std::string StoredMap() {
    static const std::regex Id("<Id>\\{[^}]*\\}</Id>");
    return std::regex_replace(SerializeToXML(Obj("Floor")->GetEditingObject(), {"RefCount", "Parent"}), Id, "<Id/>");
  }

  // Undo back to the start and redo to the end, comparing the stored forms without ids.
  void ExpectStoredUndoRedo(const std::string& ABefore, const std::string& AnAfter) {
    while (Stack->GetCommandIndex() >= 0) ASSERT_TRUE(Stack->Undo());
    EXPECT_EQ(Stored(), ABefore);
    while (Stack->Redo()) {
    }
    EXPECT_EQ(Stored(), AnAfter);
  }

  static rtl::TPointF At(float X, float Y) { return {10 * X, 10 * Y}; }

  // Canvas points reach the scene through the camera's single-precision matrices: compared on a
  // grid of thousandths.
  static float R3(float V) { return std::round(V * 1000) / 1000; }
  static rtl::TPointF R3(const rtl::TPointF& P) { return {R3(P.X), R3(P.Y)}; }
  static rtl::TRectF R3(const rtl::TRectF& R) { return {R3(R.Left), R3(R.Top), R3(R.Right), R3(R.Bottom)}; }
  static std::vector<rtl::TPointF> R3(std::vector<rtl::TPointF> Points) {
    for (rtl::TPointF& P : Points) P = R3(P);
    return Points;
  }

  rtl::IPtr<IConnectingNodes> Links() { return Node<IConnectingNodes>("Links"); }

  rtl::IPtr<ISceneNode> SceneChild(int32_t I) { return rtl::Supports<ISceneNode>(NodeOf(Scene)->GetChildAt(I)); }
  int32_t SceneChildCount() { return NodeOf(Scene)->GetChildCount(); }

  bool FormUpkeep = true;

private:
  void ObjectRemoved(const rtl::IPtr<IEditionObject>& AnObject, const rtl::IPtr<IEditionEngine>&) {
    if (!FormUpkeep || !rtl::Supports<IMapPathNode>(AnObject->GetEditingInterface())) return;
    if (const auto L = Links()) L->RemoveNode(AnObject->GetName());
  }
  void NodeRenamed(const rtl::IPtr<INode>& ANode, const std::string& AnOld, const std::string& ANew) {
    if (!FormUpkeep || !rtl::Supports<IMapPathNode>(ANode)) return;
    if (const auto L = Links()) L->UpdateNode(AnOld, ANew);
  }
};

}  // namespace wardling::editor::test
