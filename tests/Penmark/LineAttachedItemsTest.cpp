// Items pinned to lines follow the user's edits end to end: the host's text changes, the line-change
// tracker's diff, the hub's 1-based file-diff events and the standard listener from AddDefault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubTestSupport.h"

namespace penmark {
namespace {

using rtl::IPtr;

class TPinned : public rtl::TInterfacedObject, public ILineAttachedItem {
  OV_INTERFACES(rtl::TInterfacedObject, ILineAttachedItem)
public:
  TPinned(std::string AFile, int32_t ALine) : File(std::move(AFile)), Line(ALine) {}
  std::string GetFilename() override { return File; }
  int32_t GetLine() override { return Line; }
  void SetLine(int32_t Value) override { Line = Value; }
  std::string File;
  int32_t Line;
};

// Keeps items by line; a dropped item leaves the list for good.
class TPinList : public rtl::TInterfacedObject, public ILineAttachedItemDiffHandlerHost {
  OV_INTERFACES(rtl::TInterfacedObject, ILineAttachedItemDiffHandlerHost)
public:
  int32_t GetItemCount() override { return static_cast<int32_t>(Items.size()); }
  IPtr<ILineAttachedItem> GetAttachedItem(int32_t Index) override { return Items.at(Index); }
  void DetachItem(int32_t Index) override { Items.erase(Items.begin() + Index); }
  void ItemLineRemoved(ILineAttachedItem* Item) override {
    std::erase_if(Items, [&](const IPtr<ILineAttachedItem>& I) { return rtl::SameObject(I.Get(), Item); });
  }
  void ReattachItem(ILineAttachedItem* Item) override { Items.emplace_back(Item); }
  void LineChanged(const std::string&, int32_t, bool) override {}
  void ItemMoved(ILineAttachedItem*, const std::string&, int32_t, int32_t) override {}
  void DiffFinished(const std::string&) override { ++Diffs; }
  std::vector<int32_t> Lines() const {
    std::vector<int32_t> R;
    for (const auto& I : Items) R.push_back(I->GetLine());
    std::sort(R.begin(), R.end());
    return R;
  }
  std::vector<IPtr<ILineAttachedItem>> Items;
  int Diffs = 0;
};

class LineAttachedItemsOnEdits : public hubtest::HubTest {};

TEST_F(LineAttachedItemsOnEdits, ItemsFollowInsertionsDeletionsAndMoves) {
  Hub();
  host::TModule* M = Open("Unit1.pas", Lines(40));
  Pump(50);
  auto Pins = rtl::New<TPinList>();
  for (int32_t Line : {5, 12, 20, 30}) Pins->Items.push_back(rtl::NewAs<ILineAttachedItem, TPinned>(M->GetFileName(), Line));
  IPtr<IOvEditorFileDiffEvents> Default = Hub()->GetOnFileDiff()->AddDefault(Pins.Get());

  // Two lines inserted above line 10: the items below move down with their text.
  ASSERT_TRUE(ViewOf(M)->InsertLines(10, "new a\nnew b"));
  Pump(50);
  EXPECT_EQ(Pins->Lines(), (std::vector<int32_t>{5, 14, 22, 32}));

  // The line of an item deleted: the item goes; the ones after it move up.
  ASSERT_TRUE(ViewOf(M)->DeleteLines(14, 1));
  Pump(50);
  EXPECT_EQ(Pins->Lines(), (std::vector<int32_t>{5, 21, 31}));

  // Typing inside an item's line keeps the item where it is.
  ViewOf(M)->SetCursorPos({1, 21});
  ViewOf(M)->InsertText("typed ");
  Pump(50);
  EXPECT_EQ(Pins->Lines(), (std::vector<int32_t>{5, 21, 31}));
  EXPECT_EQ(ViewOf(M)->Buffer()->GetLine(21), "typed line20");
  EXPECT_EQ(ViewOf(M)->Buffer()->GetLine(31), "line30");
  EXPECT_EQ(Pins->Diffs, 3);
  Hub()->GetOnFileDiff()->Remove(Default);
}

}  // namespace
}  // namespace penmark
