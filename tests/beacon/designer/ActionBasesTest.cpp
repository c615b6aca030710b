// The tool base: available names and the placement of a creation tool's preview relative to the
// object that will receive the new object.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ActionsFixture.h"

namespace wardling::editor::test {
namespace {

// The plain search: one lookup per candidate.
std::string ReferenceName(const rtl::IPtr<IDesigningObject>& ARoot, const std::string& ABase) {
  for (int I = 0;; ++I) {
    const std::string C = ABase + std::to_string(I);
    if (!FindEditorObjectWithName(rtl::IPtr<IEditionObject>(ARoot.Get()), C)) return C;
  }
}

// Adds a zone of that name below ZonesL.
void AddZone(const rtl::IPtr<TScene>&, const rtl::IPtr<IEditionObject>& ZonesL, const std::string& AName) {
  const auto Z = rtl::New<TZone>();
  Z->SetName(AName);
  Z->SetRect({0, 0, 1, 1});
  rtl::Supports<INode>(ZonesL->GetEditingInterface())->AddChild(NodeOf(Z));
}

TEST_F(ActionsTest, AvailableNamesSkipEveryNameInTheTreeIgnoringCase) {
  Obj("Hall")->SetName("zone0");
  Obj("Room")->SetName("Zone1");
  AddZone(Scene, Obj("ZonesL"), "ZONE01");   // a leading zero names no number
  AddZone(Scene, Obj("ZonesL"), "Zone310");  // the base Zone3 counts it as 10, the base Zone as 310
  const struct {
    std::string Base, Expected;
  } Cases[] = {{"Zone", "Zone2"}, {"B", "B2"}, {"N", "N4"}, {"Zone3", "Zone30"}, {"Zone31", "Zone311"},
               {"Floor", "Floor0"}, {"", "0"}};
  for (const auto& C : Cases) EXPECT_EQ(TBaseAction::GetAvailableName(Root, C.Base), C.Expected) << C.Base;
  // The root itself counts.
  Root->SetName("Beacon0");
  EXPECT_EQ(TBaseAction::GetAvailableName(Root, "beacon"), "beacon1");
  EXPECT_EQ(TBaseAction::GetAvailableName(nullptr, "Zone"), "Zone0");
}

// Random trees of near-miss names answer what the plain search answers.
TEST_F(ActionsTest, AvailableNamesAgreeWithThePlainSearchOnRandomNames) {
  std::mt19937 Random(41);
  const std::vector<std::string> Bases{"Zone", "zone", "Zone1", "B", "Path"};
  for (int Round = 0; Round < 40; ++Round) {
    const std::string Base = Bases[Random() % Bases.size()];
    const int Count = static_cast<int>(Random() % 12);
    for (int I = 0; I < Count; ++I) {
      std::string Name = Bases[Random() % Bases.size()] + std::to_string(Random() % 14);
      if (Random() % 5 == 0) Name += "x";
      if (!Obj(Name)) AddZone(Scene, Obj("ZonesL"), Name);
    }
    EXPECT_EQ(TBaseAction::GetAvailableName(Root, Base), ReferenceName(Root, Base)) << Base << " round " << Round;
  }
}

// A creation tool that shows a zone as its preview.
class TPreviewAction : public TCreateObjectAction {
public:
  using TCreateObjectAction::TCreateObjectAction;
  bool BeginAction(const rtl::TPointF&, const rtl::IPtr<IEditionInputState>&) override { return true; }
  void UpdateAction(const rtl::TPointF&, bool) override {}
  bool EndAction(const rtl::TPointF&) override { return false; }
  void Show(const rtl::IPtr<IDesigningObject>& APreview) { FVirtualShape = APreview; }
};

TEST_F(ActionsTest, ThePreviewsPlacementRelativeToItsParentPutsANewChildOverThePreview) {
  const auto Hall = Node<IShape>("Hall");
  Hall->SetRotation(0.5f);
  Hall->SetScaling({2, 2});
  const auto Preview = rtl::New<TZone>();
  Preview->SetName("Preview");
  Preview->SetRect({0, 0, 3, 2});
  Preview->SetDisplacement({10, 7});
  Preview->SetRotation(0.8f);
  Scene->AddChild(NodeOf(Preview));
  ASSERT_TRUE(Design("Preview"));

  auto Tool = rtl::New<TPreviewAction>(Editor, Root, Stack, Camera, "hall", Selection);
  Tool->Show(Design("Preview"));
  const rtl::TPointF D = Tool->GetParentRelativeDisplacement();
  const float A = Tool->GetParentRelativeAngle();
  EXPECT_FLOAT_EQ(A, 0.3f);

  // A child of Hall placed so, scaled back to the preview's size, lands on the preview.
  const auto Child = rtl::New<TZone>();
  Child->SetName("Child");
  Child->SetRect({0, 0, 3, 2});
  Child->SetScaling({0.5f, 0.5f});
  Child->SetDisplacement(D);
  Child->SetRotation(A);
  Hall->AddChild(NodeOf(Child));
  const TCorners Want = Preview->GetGlobalCorners(), Got = Child->GetGlobalCorners();
  for (size_t I = 0; I < 4; ++I) {
    EXPECT_NEAR(Got.Points[I].X, Want.Points[I].X, 1e-2f) << I;
    EXPECT_NEAR(Got.Points[I].Y, Want.Points[I].Y, 1e-2f) << I;
  }

  // Without a parent name the scene root receives the object; without a parent or preview, zero.
  auto AtRoot = rtl::New<TPreviewAction>(Editor, Root, Stack, Camera, "", Selection);
  EXPECT_EQ(AtRoot->GetParentName(), Root->GetName());
  AtRoot->Show(Design("Preview"));
  EXPECT_NEAR(AtRoot->GetParentRelativeDisplacement().X, 10, 1e-4f);
  EXPECT_NEAR(AtRoot->GetParentRelativeAngle(), 0.8f, 1e-6f);
  auto Nowhere = rtl::New<TPreviewAction>(Editor, Root, Stack, Camera, "NoSuchParent", Selection);
  Nowhere->Show(Design("Preview"));
  EXPECT_EQ(Nowhere->GetParentRelativeDisplacement(), rtl::TPointF());
  EXPECT_EQ(Nowhere->GetParentRelativeAngle(), 0.0f);
  Nowhere.Reset();
  AtRoot.Reset();
  EXPECT_FALSE(Preview->GetParent());  // a creation tool going takes its preview out of the scene
}

TEST_F(ActionsTest, TheBaseClosesOnRequestAndAnInvalidatedToolIsFinished) {
  auto Tool = rtl::New<TPreviewAction>(Editor, Root, Stack, Camera, "", Selection);
  EXPECT_TRUE(rtl::SameObject(Tool->GetDesigner(), Designer));
  EXPECT_FALSE(Tool->IsFinishedAction());
  EXPECT_TRUE(Tool->TryCloseAction());
  Tool->InvalidateAction();
  EXPECT_TRUE(Tool->FinishAction());
  EXPECT_TRUE(Tool->IsFinishedAction());
}

}  // namespace
}  // namespace wardling::editor::test
