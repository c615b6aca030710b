/*
 * Checks that selecting a design object puts an interactive frame into the scene, and that the
 * frame leaves with the selection. Each test selects the zone Hall, takes the node made for it and
 * looks at the frame behind that node. One test drags a handle and logs the object's edit events;
 * the others toggle visualization or drop the selection before the scene. Where a frame is
 * inspected after its removal, a counted reference to its node is held first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DesignerMapFixture.h"
#include "beacon/designer/Wardling.Editor.Scene.Selection.h"

namespace wardling::editor::test {
namespace {

using Log = std::vector<std::string>;

// Writes the begin and end events of a design object's interactive edits.
class TEditLog : public rtl::TObject {
public:
  Log L;
  void Begin(const rtl::IPtr<IDesigningObject>& O) { L.push_back("begin " + O->GetName()); }
  void End(const rtl::IPtr<IDesigningObject>& O, bool Changed) {
    L.push_back("end " + O->GetName() + (Changed ? " changed" : ""));
  }
};

// Gives null when the node is no ISelection. The returned pointer owns nothing, so something else
// must keep the frame alive.
TSelection* FrameOf(const rtl::IPtr<rtl::IInterface>& ANode) {
  const rtl::IPtr<ISelection> S = rtl::Supports<ISelection>(ANode);
  return S ? rtl::As<TSelection>(S->GetObject()) : nullptr;
}

TEST_F(DesignerMapTest, ASelectedObjectGetsOneFrameAtTheSceneRootThatReportsThroughTheObject) {
  Selection->Add(Obj("Hall"));
  Selection->Add(Obj("Hall"));  // already selected: no second frame
  ASSERT_EQ(Selection->GetSelectionNodes().size(), 1u);
  const rtl::IPtr<rtl::IInterface> Node = Selection->GetSelectionNodes()[0];  // keeps the frame past its release
  TSelection* Frame = FrameOf(Node);
  ASSERT_TRUE(Frame);
  EXPECT_EQ(Frame->GetShapeName(), "Hall");
  EXPECT_TRUE(rtl::SameObject(Frame->GetParent(), NodeOf(Scene)));

  TEditLog Edits;
  TDesignObject* Hall = rtl::As<TDesignObject>(Obj("Hall")->GetObject());
  Hall->SetOnShapeBeginRectUpdate(rtl::MakeMethod(&Edits, &TEditLog::Begin));
  Hall->SetOnShapeEndRectUpdate(rtl::MakeMethod(&Edits, &TEditLog::End));
  // Dragging handle 3 by (5, 2) moves the right and bottom edges: Hall's 20 by 10 rectangle
  // becomes 25 by 12, with left and top still 0.
  const rtl::IPtr<IControlPoint> Corner = Frame->BoundsControlPoints().at(3);
  Corner->MouseDown(nullptr, {0, 0});
  Corner->MouseMove(nullptr, {5, 2}, true);
  Corner->MouseUp(nullptr, {5, 2});
  EXPECT_EQ(Edits.L, (Log{"begin Hall", "end Hall changed"}));
  EXPECT_EQ(Design("Hall")->GetRect(), (rtl::TRectF{0, 0, 25, 12}));

  Selection->Remove(Obj("Hall"));  // the frame leaves the scene with its handles
  EXPECT_FALSE(Frame->GetParent());
  EXPECT_FALSE(Frame->GetShape());
}

TEST_F(DesignerMapTest, HidingTheSelectionSwitchesItsFramesOffAndKeepsTheirEditMode) {
  Selection->Add(Obj("Hall"));
  TSelection* Frame = FrameOf(Selection->GetSelectionNodes()[0]);
  Selection->SetActiveVisualization(false);
  EXPECT_FALSE(Frame->GetMode().Contains(TMode::Visible));
  EXPECT_FALSE(Frame->GetMode().Contains(TMode::Active));
  // Edit stays set while Visible and Active are cleared, so showing the frame again needs no new
  // setup.
  EXPECT_TRUE(Frame->GetMode().Contains(TMode::Edit));
  Selection->SetActiveVisualization(true);
  EXPECT_TRUE(Frame->GetMode().Contains(TMode::Visible));
  EXPECT_TRUE(Frame->GetMode().Contains(TMode::Active));
}

TEST_F(DesignerMapTest, ASelectionThatGoesTakesItsFramesAndHandlersAlong) {
  Selection->Add(Obj("Hall"));
  const rtl::IPtr<rtl::IInterface> Node = Selection->GetSelectionNodes()[0];
  Selection.Reset();
  EXPECT_FALSE(FrameOf(Node)->GetParent());
  Scene.Reset();  // the zone dies without calling the selection that went
}

}  // namespace
}  // namespace wardling::editor::test
