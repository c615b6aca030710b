#pragma once
// The map editor form shown headless on a manual clock, with a scripted dialog responder, and the
// small helpers its tests drive it with: injected mouse input on the active map's canvas at scene
// points, keys, the objects of a map by class, and a recording tool for the tool protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beacon/components/BeaconUnitsTest.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/BeaconWardlingEditor.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/Clock.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace wardling::editor::test {

// A tool that records the protocol calls it gets and answers as told.
class TRecordingTool : public rtl::TInterfacedObject, public IEditionAction {
  OV_INTERFACES(rtl::TInterfacedObject, IEditionAction)
public:
  std::vector<std::string> Calls;
  bool AcceptBegin = true;
  bool StayAfterEnd = true;
  bool BeginAction(const rtl::TPointF&, const rtl::IPtr<IEditionInputState>&) override {
    Calls.push_back("begin");
    return AcceptBegin;
  }
  void UpdateAction(const rtl::TPointF&, bool) override { Calls.push_back("update"); }
  void UpdateActionFoKey(uint16_t AKey) override { Calls.push_back("key " + std::string(1, static_cast<char>(AKey))); }
  bool EndAction(const rtl::TPointF&) override {
    Calls.push_back("end");
    return StayAfterEnd;
  }
  void ForceCloseAction() override { Calls.push_back("close"); }
  bool TryCloseAction() override {
    Calls.push_back("try");
    return true;
  }
};

class MapEditorFormTest : public wardling::test::BeaconUnitsTest {
protected:
  void SetUp() override {
    BeaconUnitsTest::SetUp();
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    Form = OpenForm();
  }

  void TearDown() override {
    if (Form) Form->Free();
    Form = nullptr;
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    EXPECT_TRUE(Dialogs.AllAnswered()) << (Dialogs.Pending().empty() ? "" : Dialogs.Pending().front());
    BeaconUnitsTest::TearDown();
  }

  TFrBeaconWardlingMap* OpenForm() {
    auto* F = rtl::Create<TFrBeaconWardlingMap>(nullptr);
    F->Show();
    vcl::Application->ProcessMessages();
    return F;
  }

  // One form at a time, as the component editor shows it: the scene registry is the process's, so a
  // second live form's engine would take up the first one's nodes.
  void Reopen() {
    Form->Free();
    Pump();
    Form = OpenForm();
  }

  static void Pump() { vcl::Application->ProcessMessages(); }

  TCanvasControl* Canvas() { return Form->GetRenderControlByCurrentTab(); }

  // The viewport point of a scene point of the active map's view.
  rtl::TPoint ViewAt(rtl::TPointF AScenePoint) {
    Form->GetCurrentCamera()->SetAsCurrentCamera(Form->GetScene());
    const rtl::TPointF P = Form->GetScene()->GlobalSpaceToViewportSpace(AScenePoint);
    return {static_cast<int>(std::lround(P.X)), static_cast<int>(std::lround(P.Y))};
  }

  void Click(rtl::TPoint P, win::TMouseButtonId B = win::TMouseButtonId::Left) {
    win::SendMouseMove(Canvas()->GetHandle(), P);
    win::SendMouseClick(Canvas()->GetHandle(), B, P);
    Pump();
  }
  void Drag(rtl::TPoint From, rtl::TPoint To, win::TMouseButtonId B = win::TMouseButtonId::Left) {
    const auto H = Canvas()->GetHandle();
    win::SendMouseMove(H, From);
    win::SendMouseButton(H, B, true, From);
    Pump();
    for (int I = 1; I <= 4; ++I)
      win::SendMouseMove(H, {From.X + (To.X - From.X) * I / 4, From.Y + (To.Y - From.Y) * I / 4});
    Pump();
    win::SendMouseButton(H, B, false, To);
    Pump();
  }
  void FocusCanvas() {
    Canvas()->SetFocus();
    Pump();
  }
  static void Key(uint16_t VK, bool Ctrl = false) {
    win::SendKeyPress(VK, false, Ctrl);
    Pump();
  }

  rtl::IPtr<INode> MapNode(const std::string& AName) {
    return TNodeHelper::FindNodeWithName(rtl::Supports<INode>(Form->GetScene()->GetEditingInterface()), AName, true,
                                         false);
  }
  template <class T>
  std::vector<rtl::IPtr<INode>> NodesOf(const std::string& AMap) {
    const rtl::IPtr<INode> Map = MapNode(AMap);
    return Map ? TNodeHelper::GetNodesThatAre<T>(Map) : std::vector<rtl::IPtr<INode>>{};
  }
  // Exactly the objects of class T (not of its subclasses).
  template <class T>
  std::vector<rtl::IPtr<INode>> ExactlyOf(const std::string& AMap) {
    std::vector<rtl::IPtr<INode>> R;
    for (const auto& N : NodesOf<T>(AMap))
      if (rtl::GetObjectOf(N.Get())->ClassType() == T::StaticClass()) R.push_back(N);
    return R;
  }

  rtl::TManualClockScope Clock{1000};
  vcl::TScriptedResponder Dialogs;
  vcl::TDialogResponderScope DialogScope{&Dialogs};
  TFrBeaconWardlingMap* Form = nullptr;
};

}  // namespace wardling::editor::test
