#pragma once
// The designer map of DesignerMapFixture.h seen through a camera, with an action stack, as the map
// editor drives its tools: a 400 x 300 pixel canvas shows the frustum (0, 0, 40, 30), ten pixels a
// unit, so canvas point (10 X, 10 Y) is scene point (X, Y).
#include <string>
#include <vector>

#include "DesignerMapFixture.h"
#include "beacon/designer/Wardling.Editor.Actions.h"

namespace wardling::editor::test {

// The modifier keys of one gesture.
class TTestInputState : public rtl::TInterfacedObject, public IEditionInputState {
  OV_INTERFACES(rtl::TInterfacedObject, IEditionInputState)
public:
  TTestInputState(bool AControl, bool AShift) : FControl(AControl), FShift(AShift) {}
  void SetControlEnabled(bool AValue) override { FControl = AValue; }
  bool GetControlEnabled() override { return FControl; }
  void SetShiftEnabled(bool AValue) override { FShift = AValue; }
  bool GetShiftEnabled() override { return FShift; }

private:
  bool FControl, FShift;
};

class ActionsTest : public DesignerMapTest {
protected:
  void SetUp() override {
    DesignerMapTest::SetUp();
    CameraNode = rtl::New<TCamera>();
    CameraNode->SetName("Camera");
    CameraNode->SetFrustum({0, 0, 40, 30});
    Scene->GetViewport()->SetScreenSize(400, 300);
    Scene->SetCamera(rtl::IPtr<ICamera>(CameraNode.Get()));
    Root = rtl::Supports<IDesigningObject>(Register(NodeOf(Scene), true));
    Camera = rtl::Supports<IDesigningObject>(Register(NodeOf(CameraNode), true));
    Actions = rtl::IPtr<IActionStack>(rtl::New<TActionStack>().Get());
  }

  void TearDown() override {
    Actions.Reset();
    Camera.Reset();
    Root.Reset();
    CameraNode.Reset();
    DesignerMapTest::TearDown();
  }

  static rtl::IPtr<IEditionInputState> Keys(bool Control = false, bool Shift = false) {
    return rtl::IPtr<IEditionInputState>(rtl::New<TTestInputState>(Control, Shift).Get());
  }

  template <class T>
  rtl::IPtr<IEditionAction> Push(const rtl::IPtr<T>& AnAction) {
    const rtl::IPtr<IEditionAction> A(static_cast<IEditionAction*>(AnAction.Get()));
    Actions->PushAction(A);
    return A;
  }

  // A press at AFrom, dragged through ASteps and released at the last, as the form feeds a tool: the
  // scene sees the pointer first (it measures the mouse delta), then the current tool. The tool is
  // popped when it answers false.
  void Drag(const rtl::TPointF& AFrom, const std::vector<rtl::TPointF>& ASteps,
            const rtl::IPtr<IEditionInputState>& AKeys = Keys()) {
    const rtl::IPtr<IEditionAction> A = Actions->GetCurrentAction();
    ASSERT_TRUE(A);
    Root->MouseMove(AFrom, false);
    Root->MouseDown(AFrom);
    if (!A->BeginAction(AFrom, AKeys)) {
      Actions->PopAction();
      return;
    }
    rtl::TPointF Last = AFrom;
    for (const rtl::TPointF& P : ASteps) {
      Root->MouseMove(P, true);
      A->UpdateAction(P, true);
      Last = P;
    }
    Root->MouseUp(Last);
    if (!A->EndAction(Last)) Actions->PopAction();
  }

  // A quick click: begin, an update without drag and end in a row.
  void Click(const rtl::TPointF& P, const rtl::IPtr<IEditionInputState>& AKeys = Keys()) {
    const rtl::IPtr<IEditionAction> A = Actions->GetCurrentAction();
    ASSERT_TRUE(A);
    if (!A->BeginAction(P, AKeys)) {
      Actions->PopAction();
      return;
    }
    A->UpdateAction(P, false);
    if (!A->EndAction(P)) Actions->PopAction();
  }

  // Undo back to the start and redo to the end, checking the stored form at both ends.
  void ExpectUndoRedo(const std::string& ABefore, const std::string& AnAfter) {
    while (Stack->GetCommandIndex() >= 0) ASSERT_TRUE(Stack->Undo());
    EXPECT_EQ(Xml(), ABefore);
    while (Stack->Redo()) {
    }
    EXPECT_EQ(Xml(), AnAfter);
  }

  std::vector<std::string> Selected() { return Selection->GetSelection(); }

  rtl::IPtr<TCamera> CameraNode;
  rtl::IPtr<IDesigningObject> Root;
  rtl::IPtr<IDesigningObject> Camera;
  rtl::IPtr<IActionStack> Actions;
};

}  // namespace wardling::editor::test
