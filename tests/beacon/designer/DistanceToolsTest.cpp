// The distance tools on the tools' map (in Centimeters for the beacons, in Meters for the map scale),
// the distance typed into the input box through a responder that also shows the offered text.
#include <gtest/gtest.h>

#include <deque>

#include "BeaconToolsFixture.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling::editor::test {

namespace {

// Answers input boxes from a list (text, or cancel when not OK) and keeps what each one offered.
class TInputResponder : public vcl::TDialogResponder {
public:
  struct TAnswer {
    std::string Text;
    bool Ok = true;
  };
  vcl::TDialogAnswer Answer(const vcl::TDialogRequest& R) override {
    if (R.Kind != vcl::TDialogKind::dkInput || Answers.empty()) throw vcl::EUnexpectedDialog(R.Describe());
    Asked.push_back(R);
    const TAnswer A = Answers.front();
    Answers.pop_front();
    return {A.Ok ? vcl::mrOk : vcl::mrCancel, A.Text};
  }
  std::deque<TAnswer> Answers;
  std::vector<vcl::TDialogRequest> Asked;
};

class DistanceToolsTest : public BeaconToolsTest {
protected:
  void SetUp() override {
    BeaconToolsTest::SetUp();
    Node<IShape>("B1")->SetDisplacement({7, 5});  // 2 units right of B0
  }
  rtl::IPtr<IEditionAction> BeaconsTool() {
    return Push(rtl::New<TSetBeaconsDistanceActionAction>(Editor, Root, Stack, 100.0f));
  }
  rtl::IPtr<IEditionAction> MapTool() {
    return Push(rtl::New<TSetDistanceInMapAction>(Camera, Design("Floor"), Editor, Root, Stack, 1.0f, Node<IShape>("Floor")));
  }
  rtl::IPtr<IEditionPolylineVisualization> Line() {
    return rtl::Supports<IEditionPolylineVisualization>(SceneChild(SceneChildCount() - 1));
  }
  TInputResponder Input;
  vcl::TDialogResponderScope Responder{&Input};
};

// The offered text is the distance in the map's unit; the typed one moves the second beacon along the
// line through both, in one step.
TEST_F(DistanceToolsTest, TheTypedDistanceSetsTheSecondBeaconApart) {
  const std::string Before = Stored();
  BeaconsTool();
  Click(At(5, 5));
  ASSERT_EQ(Line()->GetControlPointCount(), 2);
  Actions->GetCurrentAction()->UpdateAction(At(6, 5), false);
  EXPECT_EQ(R3(Line()->GetControlPointAt(1)), rtl::TPointF(6, 5));
  Input.Answers.push_back({"300"});
  Click(At(7.2f, 5.1f));
  EXPECT_FALSE(Actions->GetCurrentAction());
  ASSERT_EQ(Input.Asked.size(), 1u);
  EXPECT_EQ(Input.Asked[0].Caption, "Set the distance between B0 and B1");
  EXPECT_EQ(Input.Asked[0].Text, "Distance");
  EXPECT_EQ(Input.Asked[0].Value, "200");
  EXPECT_EQ(R3(Design("B1")->GetDisplacement()), rtl::TPointF(8, 5));
  EXPECT_EQ(Count(), 1);
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
}

// Cancelling leaves both beacons and ends the tool; text that is no distance greater than zero is
// refused with a conversion error, nothing moves, and the tool waits for a first beacon again. A
// second click on the first beacon asks nothing.
TEST_F(DistanceToolsTest, OnlyADistanceGreaterThanZeroMovesABeacon) {
  const std::string Before = Stored();
  BeaconsTool();
  Click(At(5, 5));
  Click(At(5, 5));
  EXPECT_TRUE(Input.Asked.empty());
  Input.Answers.push_back({"300", false});
  Click(At(7, 5));
  EXPECT_FALSE(Actions->GetCurrentAction());
  EXPECT_EQ(Stored(), Before);

  for (const char* Text : {"0", "-3", "abc", "INF", "1e300"}) {
    SCOPED_TRACE(Text);
    const auto Tool = BeaconsTool();
    ASSERT_TRUE(Tool->BeginAction(At(5, 5), Keys()));
    Input.Answers.push_back({Text});
    EXPECT_THROW(Tool->BeginAction(At(7, 5), Keys()), rtl::EConvertError);
    EXPECT_EQ(Line()->GetControlPointCount(), 0);
    EXPECT_EQ(Stored(), Before);
    EXPECT_EQ(Count(), 0);
    Actions->FinishActions();
  }
}

// Two map points 5 units apart, 10 typed: the map's width and height double with its left and top
// edges in place, the camera shows the whole map, and undoing "Scale Map" brings the old size back.
TEST_F(DistanceToolsTest, TheTypedDistanceScalesTheMap) {
  const std::string Before = Stored();
  MapTool();
  Click(At(5, 5));
  Click(At(5, 5));  // the same point measures nothing
  EXPECT_TRUE(Input.Asked.empty());
  Input.Answers.push_back({"10"});
  Click(At(8, 9));
  EXPECT_EQ(R3(static_cast<float>(rtl::StrToFloat(Input.Asked.at(0).Value))), 5.0f);
  EXPECT_FALSE(Actions->GetCurrentAction());
  EXPECT_EQ(R3(Design("Floor")->GetRect()), rtl::TRectF(0, 0, 80, 60));
  const rtl::TRectF Frustum = CameraNode->GetFrustum();
  EXPECT_GE(Frustum.Width(), 80.0f);
  EXPECT_GE(Frustum.Height(), 60.0f);
  EXPECT_EQ(Count(), 1);
  const std::string After = Stored();
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Design("Floor")->GetRect(), rtl::TRectF(0, 0, 40, 30));
  ExpectStoredUndoRedo(Before, After);
}

// A cancelled or refused input keeps the first point anchored and the tool current; the next click
// asks again.
TEST_F(DistanceToolsTest, TheMapToolKeepsItsAnchorUntilADistanceIsApplied) {
  const std::string Before = Stored();
  const auto Tool = MapTool();
  Click(At(5, 5));
  Input.Answers.push_back({"10", false});
  Click(At(8, 9));
  EXPECT_EQ(Actions->GetCurrentAction(), Tool);
  Input.Answers.push_back({"0"});
  EXPECT_THROW(Tool->BeginAction(At(8, 9), Keys()), rtl::EConvertError);
  EXPECT_EQ(R3(Line()->GetControlPointAt(0)), rtl::TPointF(5, 5));
  EXPECT_EQ(Stored(), Before);
  Tool->UpdateAction(At(20, 5), false);
  EXPECT_EQ(R3(Line()->GetControlPointAt(1)), rtl::TPointF(20, 5));
  Input.Answers.push_back({"30"});
  Click(At(20, 5));
  EXPECT_EQ(R3(Design("Floor")->GetRect()), rtl::TRectF(0, 0, 80, 60));
  EXPECT_EQ(Input.Asked.size(), 3u);
}

// The display scale is a number of units per scene unit: none that is not greater than zero is taken.
TEST_F(DistanceToolsTest, AScaleThatIsNotGreaterThanZeroIsRefused) {
  for (float Scale : {0.0f, -1.0f})
    EXPECT_THROW(rtl::New<TSetBeaconsDistanceActionAction>(Editor, Root, Stack, Scale), rtl::EArgumentException);
}

}  // namespace

}  // namespace wardling::editor::test
