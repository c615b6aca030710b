// The cost of a long child list: every child is told apart from the others by its object, so the
// number of identity look-ups per child shows whether adding, removing, emptying and freeing walk
// the whole list for each child (a layer of a map path holds one child per point).
#include <gtest/gtest.h>

#include <cstdint>

#include "beacon/support/TestRectNode.h"
#include "rtl/ClassBuilder.h"

namespace wardling {
namespace {

class TCountedNode : public test::TTestRectNode {
  OV_CLASS(TCountedNode, test::TTestRectNode)
public:
  rtl::TObject* GetObject() override {
    ++Lookups;
    return test::TTestRectNode::GetObject();
  }
  static inline int64_t Lookups = 0;
};

OV_DEFINE_CLASS(TCountedNode, "Wardling.Tests") {}

constexpr int32_t Count = 3000;
// Far below the Count / 2 look-ups per child that a walk of the list costs.
constexpr int64_t MaxLookupsPerChild = 16;

rtl::IPtr<TLayer> FilledLayer() {
  rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  for (int32_t I = 0; I < Count; ++I) Layer->AddChild(rtl::IPtr<INode>(rtl::New<TCountedNode>().Get()));
  return Layer;
}

TEST(ChildListCostTest, AddingRemovingEmptyingAndFreeingLookEachChildUpAFewTimes) {
  TCountedNode::Lookups = 0;
  rtl::IPtr<TLayer> Layer = FilledLayer();
  EXPECT_EQ(Layer->GetChildCount(), Count);
  EXPECT_EQ(Layer->GetSceneChildCount(), Count);
  EXPECT_LE(TCountedNode::Lookups, Count * MaxLookupsPerChild) << "adding";

  // A child already in the list is refused without a walk, wherever it stands.
  TCountedNode::Lookups = 0;
  for (int32_t I = 0; I < Count; I += 7) Layer->AddChild(Layer->GetChildAt(I));
  EXPECT_EQ(Layer->GetChildCount(), Count);
  EXPECT_LE(TCountedNode::Lookups, Count * MaxLookupsPerChild) << "adding again";

  TCountedNode::Lookups = 0;
  Layer->RemoveAllChilds();
  EXPECT_EQ(Layer->GetChildCount(), 0);
  EXPECT_EQ(Layer->GetSceneChildCount(), 0);
  EXPECT_LE(TCountedNode::Lookups, Count * MaxLookupsPerChild) << "emptying";

  Layer = FilledLayer();
  TCountedNode::Lookups = 0;
  for (int32_t I = Count - 1; I >= 0; --I) ASSERT_TRUE(Layer->RemoveChild(Layer->GetChildAt(I)));
  EXPECT_LE(TCountedNode::Lookups, Count * MaxLookupsPerChild) << "removing from the end";

  Layer = FilledLayer();
  TCountedNode::Lookups = 0;
  Layer = nullptr;
  EXPECT_LE(TCountedNode::Lookups, Count * MaxLookupsPerChild) << "freeing";
}

TEST(ChildListCostTest, TheListStaysRightThroughReorderingAndRemovalInTheMiddle) {
  rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  std::vector<rtl::IPtr<INode>> Nodes;
  for (int32_t I = 0; I < 6; ++I) {
    Nodes.push_back(rtl::IPtr<INode>(rtl::New<TCountedNode>().Get()));
    Nodes.back()->SetName("n" + std::to_string(I));
    Layer->AddChild(Nodes.back());
  }
  Layer->ReorderChildren({"n4", "n1"});  // the others leave the list
  EXPECT_EQ(Layer->GetChildCount(), 2);
  EXPECT_EQ(Layer->GetChildIndex(Nodes[4]), 0);
  EXPECT_EQ(Layer->GetChildIndex(Nodes[0]), -1);
  // A node that left the list by reordering can be added again, and only once.
  Layer->AddChild(Nodes[0]);
  Layer->AddChild(Nodes[0]);
  EXPECT_EQ(Layer->GetChildCount(), 3);
  EXPECT_EQ(Layer->GetChildIndex(Nodes[0]), 2);
  EXPECT_TRUE(Layer->RemoveChild(Nodes[4]));
  EXPECT_EQ(Layer->GetChildIndex(Nodes[1]), 0);
  EXPECT_EQ(Layer->GetChildIndex(Nodes[0]), 1);
  EXPECT_FALSE(Layer->ContainsChild(Nodes[4]));
  Layer->AddFrontChild(Nodes[4]);
  EXPECT_EQ(Layer->GetChildIndex(Nodes[4]), 0);
  EXPECT_EQ(Layer->GetSceneChildIndex(Nodes[0]), 2);
}

}  // namespace
}  // namespace wardling
