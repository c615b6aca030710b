// The drawing tools' feedback nodes, painted on the recording canvas outside a scene (so pixels are
// global coordinates).
#include <gtest/gtest.h>

#include "beacon/designer/Wardling.Editor.Scene.Visualizations.h"
#include "rtl/SysUtils.h"
#include "tests/beacon/support/RecordingCanvas.h"
#include "tests/beacon/support/TestRectNode.h"

namespace {

using namespace wardling;
using namespace wardling::editor;
using wardling::test::MakeRectNode;
using wardling::test::TRecordingCanvas;

// Counts repaint requests instead of sending them to a scene.
template <class T>
class TCountingRepaints : public T {
public:
  void Repaint() override { ++Repaints; }
  int Repaints = 0;
};
using TCountingOverlay = TCountingRepaints<TParentRelativeLocationVisualization>;

// Sets the global decimal separator for one scope. The destructor puts the saved settings back
// even when an ASSERT leaves the test early, so later tests are not affected.
class TDecimalSeparatorScope {
public:
  explicit TDecimalSeparatorScope(char ASeparator) : FSaved(rtl::FormatSettings()) {
    rtl::TFormatSettings S = FSaved;
    S.DecimalSeparator = ASeparator;
    rtl::SetFormatSettings(S);
  }
  ~TDecimalSeparatorScope() { rtl::SetFormatSettings(FSaved); }

private:
  rtl::TFormatSettings FSaved;
};

class VisualizationsTest : public ::testing::Test {
protected:
  // A map (0,0)-(100,50) and a beacon centred at (20,10).
  void SetUp() override {
    FOverlay = rtl::New<TCountingOverlay>();
    FMap = MakeRectNode("Map", rtl::TRectF(0, 0, 100, 50));
    FBeacon = MakeRectNode("Beacon", rtl::TRectF(18, 8, 22, 12));
    // Neither setter may ask for a repaint: TheOverlayFollowsItsCurrentChildAndParentOnly expects
    // the count to be 1 after the first move.
    FOverlay->SetChildSceneNode(FBeacon);
    FOverlay->SetParentSceneNode(FMap);
  }
  std::vector<std::string> Paint() {
    // A fresh canvas for each paint, so the list holds the calls of that paint alone.
    const rtl::IPtr<TRecordingCanvas> Canvas = rtl::New<TRecordingCanvas>();
    FOverlay->Paint(Canvas, rtl::TMatrix::Identity());
    return Canvas->Calls();
  }
  // The calls naming a line end, label box or label text.
  std::vector<std::string> Drawn() {
    // Each guide gives three entries, all lines first and then a box and a text for each label.
    // Four guides make 12: lines at 0 to 3, boxes at 4, 6, 8 and 10, texts at 5, 7, 9 and 11. For
    // a map the order is up, down, left, right.
    std::vector<std::string> Result;
    for (const std::string& C : Paint())
      if (C.starts_with("LineTo") || C.starts_with("DrawText") || C.starts_with("FillRect")) Result.push_back(C);
    return Result;
  }
  rtl::IPtr<TCountingOverlay> FOverlay;
  rtl::IPtr<test::TTestRectNode> FMap;
  rtl::IPtr<test::TTestRectNode> FBeacon;
};

TEST_F(VisualizationsTest, MapGuidesAreDottedLinesToTheFourEdgesLabelledWithTheirLengths) {
  FOverlay->SetOpacity(0.5f);
  const std::vector<std::string> Calls = Paint();
  // The up guide runs from (20,10) to (20,0), with its middle at (20,5), so the text starts at
  // (25,10). The canvas measures "10.0" as 32 by 16; with 2 pixels around it the box is (23,8) to
  // (59,28).
  const std::vector<std::string> Expected = {
      "SetMatrix [1 0 0; 0 1 0; 0 0 1]",
      "SetStrokeColor $FF000000 0.5", "SetStrokePattern Dots", "SetFillColor $FFFFFFFF 0.5",
      "SetStrokeWidth 1 true",
      "BeginPath stroke",
      "MoveTo (20,10)", "LineTo (20,0)", "MoveTo (20,10)", "LineTo (20,50)",
      "MoveTo (20,10)", "LineTo (0,10)", "MoveTo (20,10)", "LineTo (100,10)",
      "EndPath",
      "SetStrokeColor $FF000000 0.5", "SetStrokePattern Solid",
      // Each label: a black box 2 pixels around the text, both 5 pixels right of and below the
      // guide's middle.
      "SetFillColor $FF000000 0.5", "FillRect (23,8,59,28)", "SetFillColor $FFFFFFFF 0.5", "DrawText \"10.0\" (25,10)",
      "SetFillColor $FF000000 0.5", "FillRect (23,33,59,53)", "SetFillColor $FFFFFFFF 0.5", "DrawText \"40.0\" (25,35)",
      "SetFillColor $FF000000 0.5", "FillRect (13,13,49,33)", "SetFillColor $FFFFFFFF 0.5", "DrawText \"20.0\" (15,15)",
      "SetFillColor $FF000000 0.5", "FillRect (63,13,99,33)", "SetFillColor $FFFFFFFF 0.5", "DrawText \"80.0\" (65,15)",
  };
  EXPECT_EQ(Calls, Expected);
}

TEST_F(VisualizationsTest, AGuideCutAtTheVisibleAreaShowsTheFullDistanceInTheUsersFormat) {
  const TDecimalSeparatorScope Comma(',');
  const rtl::IPtr<TCamera> Camera = rtl::New<TCamera>();
  Camera->SetRect(rtl::TRectF(0, 0, 30, 30));
  FOverlay->SetCamera(Camera);
  FOverlay->SetDisplayScale(2);
  FOverlay->SetParentSceneNode(nullptr);
  // One node 3 units away, inside the visible area; one 10 units away, beyond the reach of 6.
  FOverlay->SetDistanceNodes({MakeRectNode("Near", rtl::TRectF(22, 9, 24, 11)), MakeRectNode("Far", rtl::TRectF(29, 9, 31, 11))});
  // Near is centred at (23,10): 3 units doubled read "6,0", and the text starts 5 right of and
  // below the middle (21.5,10). The reach is compared before doubling, as a doubled 6 would not be
  // under the limit.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"LineTo (23,10)", "FillRect (24.5,13,52.5,33)", "DrawText \"6,0\" (26.5,15)"}));

  FOverlay->SetDistanceNodes({});
  FOverlay->SetParentSceneNode(FMap);
  const std::vector<std::string> D = Drawn();
  // Stops the test here if guides are missing, since the indexes below would run past the end.
  ASSERT_EQ(D.size(), 12u);
  // Down and right leave the visible area at y = 30 and x = 30; their labels sit at the middle of the
  // visible part and read the whole length, doubled.
  EXPECT_EQ(D[1], "LineTo (20,30)");
  EXPECT_EQ(D[3], "LineTo (30,10)");
  // The visible part of the down guide runs from y = 10 to 30, so its middle is 20 and the text
  // starts at (25,25). The full 40 units, doubled, read 80.
  EXPECT_EQ(D[7], "DrawText \"80,0\" (25,25)");
  EXPECT_EQ(D[11], "DrawText \"160,0\" (30,15)");
}

TEST_F(VisualizationsTest, InASceneGuidesAreMappedToPixelsAndLabelsKeepTheirPixelOffsets) {
  // Two pixels a unit: the frustum (0, 0, 100, 50) fills a 200 x 100 screen.
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TCamera> Camera = rtl::New<TCamera>();
  Camera->SetFrustum({0, 0, 100, 50});
  Scene->GetViewport()->SetScreenSize(200, 100);
  Scene->SetCamera(rtl::IPtr<ICamera>(Camera.Get()));
  Scene->AddChild(rtl::IPtr<INode>(static_cast<INode*>(FOverlay.Get())));
  const std::vector<std::string> D = Drawn();
  ASSERT_EQ(D.size(), 12u);
  // Twice the unit coordinates: (20,0) becomes (40,0), and the right end (100,10) becomes
  // (200,20).
  EXPECT_EQ(D[0], "LineTo (40,0)");
  EXPECT_EQ(D[3], "LineTo (200,20)");
  // The up guide's middle is (20, 5), pixel (40, 10); the label stays 5 pixels off it and reads units.
  EXPECT_EQ(D[4], "FillRect (43,13,79,33)");
  EXPECT_EQ(D[5], "DrawText \"10.0\" (45,15)");
  // The fixture still holds the overlay after the local scene has gone, so it is taken out first.
  Scene->RemoveChild(rtl::IPtr<INode>(static_cast<INode*>(FOverlay.Get())));
}

TEST_F(VisualizationsTest, ZoneGuidesRunToTheBordersOfTheZonesAroundTheCentre) {
  FOverlay->SetParentSceneNode(nullptr);
  // Only "Around" contains the centre (20,10). "Elsewhere" must add no guides, and the null entry
  // must be passed over.
  FOverlay->SetInsideShapes({MakeRectNode("Around", rtl::TRectF(10, 0, 40, 30)),
                             MakeRectNode("Elsewhere", rtl::TRectF(50, 0, 60, 10)), nullptr});
  const std::vector<std::string> D = Drawn();
  // Zone guides come in another order than map guides: down, right, left, up.
  EXPECT_EQ(std::vector<std::string>(D.begin(), D.begin() + 4),
            (std::vector<std::string>{"LineTo (20,30)", "LineTo (40,10)", "LineTo (10,10)", "LineTo (20,0)"}));
  ASSERT_EQ(D.size(), 12u);
  // The first label belongs to the down guide, from y = 10 to 30: length 20, middle (20,20), text
  // at (25,25).
  EXPECT_EQ(D[5], "DrawText \"20.0\" (25,25)");
  EXPECT_EQ(D[11], "DrawText \"10.0\" (25,10)");
}

TEST_F(VisualizationsTest, NothingIsDrawnWithoutAChildOrWithTheCentreOutsideTheMap) {
  const auto Zone = MakeRectNode("Zone", rtl::TRectF(-100, -100, 300, 300));
  // Both the zone and the near node would earn guides at the moved centre (120,10), so an empty
  // drawing shows that leaving the map suppresses them as well.
  FOverlay->SetInsideShapes({Zone});
  FOverlay->SetDistanceNodes({MakeRectNode("Near", rtl::TRectF(119, 9, 121, 11))});
  FBeacon->SetDisplacement({100, 0});  // centre (120,10), right of the map
  EXPECT_EQ(Paint(), std::vector<std::string>{"SetMatrix [1 0 0; 0 1 0; 0 0 1]"});

  FOverlay->SetChildSceneNode(nullptr);
  // Without a child not even the matrix is set, unlike the case above.
  EXPECT_TRUE(Paint().empty());
  EXPECT_EQ(FOverlay->GetRect(), rtl::TRectF());
}

TEST_F(VisualizationsTest, DistanceNodesGetAGuideOnlyWhenStrictlyNearerThanSixUnits) {
  // Without a map no edge guides are drawn, so the counts below come from the distance node alone.
  FOverlay->SetParentSceneNode(nullptr);
  struct TCase {
    float Dx;
    size_t Drawn;
  };
  for (const TCase& Case : {TCase{6.0f, 0}, TCase{5.99f, 3}, TCase{-6.0f, 0}}) {
    SCOPED_TRACE(Case.Dx);
    // The node is 2 wide and centred at x = 20 + Dx, so the distance between centres is the size
    // of Dx. One guide gives three calls.
    FOverlay->SetDistanceNodes({MakeRectNode("N", rtl::TRectF(19 + Case.Dx, 9, 21 + Case.Dx, 11))});
    EXPECT_EQ(Drawn().size(), Case.Drawn);
  }
}

TEST_F(VisualizationsTest, TheOverlayFollowsItsCurrentChildAndParentOnly) {
  EXPECT_EQ(FOverlay->GetRect(), rtl::TRectF(0, 0, 100, 50));
  FBeacon->SetDisplacement({200, 0});
  EXPECT_EQ(FOverlay->Repaints, 1);
  // The rectangle is the union of both nodes: the map ends at x = 100, and the beacon now reaches
  // 22 + 200 = 222.
  EXPECT_EQ(FOverlay->GetRect(), rtl::TRectF(0, 0, 222, 50));
  FMap->SetDisplacement({1, 0});
  EXPECT_EQ(FOverlay->Repaints, 2);

  const auto Other = MakeRectNode("Other", rtl::TRectF(0, 0, 1, 1));
  // Changing the child asks for no repaint itself and must also stop listening to the old one, so
  // the count is still 2 after the beacon moves.
  FOverlay->SetChildSceneNode(Other);
  FBeacon->SetDisplacement({0, 0});
  EXPECT_EQ(FOverlay->Repaints, 2);
  Other->SetDisplacement({3, 3});
  EXPECT_EQ(FOverlay->Repaints, 3);

  // A freed overlay has left both: moving them afterwards reaches nothing.
  FOverlay = nullptr;
  Other->SetDisplacement({4, 4});
  FMap->SetDisplacement({2, 0});
}

TEST(EditionPolylineVisualizationTest, IsAnEditableGuideLineWhoseDistanceFlagRepaints) {
  const auto Polyline = rtl::New<TCountingRepaints<TEditionPolylineVisualization>>();
  EXPECT_TRUE(Polyline->GetMode().Contains(TMode::Edit));
  EXPECT_TRUE(Polyline->GetDrawPolylines());
  EXPECT_EQ(Polyline->GetAlias(), "");
  EXPECT_FALSE(Polyline->GetShowDistances());
  Polyline->SetShowDistances(true);
  EXPECT_TRUE(Polyline->GetShowDistances());
  // Exactly one request, so construction asked for none.
  EXPECT_EQ(Polyline->Repaints, 1);
  const rtl::IPtr<IEditionPolylineVisualization> AsInterface = rtl::Supports<IEditionPolylineVisualization>(Polyline.Get());
  EXPECT_TRUE(AsInterface);
}

}  // namespace
