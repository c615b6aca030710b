#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "vcl/Graphics.h"
#include "vcl/ImageCollection.h"
#include "rtl/Exceptions.h"

namespace {

using namespace vcl;
class ImageCollectionTest : public vcltest::VclTest {
public:
  void Seen(rtl::TObject*) { FSeenItems = FList->ItemCount(); }
  TVirtualImageList* FList = nullptr;
  int FSeenItems = -1;
};

gfx::TImage Solid(int Side, uint32_t ARGB) {
  gfx::TImage I(Side, Side);
  I.Clear(ARGB);
  return I;
}

TEST_F(ImageCollectionTest, ListsDrawCollectionItemsAtTheirSizeWithAlpha) {
  auto* Collection = Own(rtl::Create<TImageCollection>(nullptr));
  // Two sources of one item: a small blue one and a large half-transparent red one.
  Collection->Add("control\\run", Solid(16, 0xFF0000FFu));
  Collection->Add("control\\run", Solid(64, 0x80FF0000u));
  Collection->Add("misc\\pin2", Solid(16, 0xFF00FF00u));
  EXPECT_EQ(Collection->Count(), 2);
  EXPECT_EQ(Collection->SourceCount(0), 2);
  EXPECT_EQ(Collection->GetIndexByName("MISC\\PIN2"), 1);
  // 16 px is there as it is; 32 px scales down the 64 px source, not up the 16 px one.
  EXPECT_EQ(Collection->GetImage(0, 16, 16).Pixel(8, 8), 0xFF0000FFu);
  const uint32_t Down = Collection->GetImage(0, 32, 32).Pixel(16, 16);
  EXPECT_NEAR(static_cast<int>(Down >> 24), 0x80, 2);
  EXPECT_GE(static_cast<int>((Down >> 16) & 0xFF), 250);
  EXPECT_EQ(Down & 0xFFFFu, 0u);

  auto* List = Own(rtl::Create<TVirtualImageList>(nullptr));
  List->SetSize(32, 32);
  List->SetImageCollection(Collection);
  List->Add("", "misc\\pin2");
  List->Add("Run", "control\\run");
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->GetIndexByName("run"), 1);

  auto* Target = Own(rtl::Create<TBitmap>(40, 40));
  Target->Fill(clWhite);
  List->Draw(Target->GetCanvas(), 0, 0, 1);
  // Half-transparent red over white: red stays full, green and blue halve.
  const TColor Blended = Target->GetPixel(10, 10);
  EXPECT_EQ(GetRValue(Blended), 255);
  EXPECT_NEAR(GetGValue(Blended), 127, 2);
  EXPECT_EQ(Target->GetPixel(35, 35), clWhite);
  // Disabled: grey.
  List->Draw(Target->GetCanvas(), 0, 0, 0, false);
  const TColor Grey = Target->GetPixel(10, 10);
  EXPECT_EQ(GetRValue(Grey), GetGValue(Grey));
  EXPECT_EQ(GetGValue(Grey), GetBValue(Grey));

  // Changing the collection remakes the list; a freed collection leaves it empty images.
  Collection->Add("misc\\pin2", Solid(32, 0xFFFFFF00u));
  EXPECT_EQ(List->GetImagePixel(0, 5, 5), RGB(255, 255, 0));
  Disown(Collection);
  Collection->Free();
  EXPECT_EQ(List->GetImageCollection(), nullptr);
  EXPECT_EQ(List->GetImagePixel(0, 5, 5), clNone);
}

TEST_F(ImageCollectionTest, DeletingAnImageTakesItsItemSoLookupsAndLaterChangesStayRight) {
  auto* Collection = Own(rtl::Create<TImageCollection>(nullptr));
  Collection->Add("red", Solid(16, 0xFFFF0000u));
  Collection->Add("green", Solid(16, 0xFF00FF00u));
  Collection->Add("blue", Solid(16, 0xFF0000FFu));
  auto* List = Own(rtl::Create<TVirtualImageList>(nullptr));
  List->SetImageCollection(Collection);
  List->AutoFill();
  List->OnChange = rtl::MakeMethod(static_cast<ImageCollectionTest*>(this), &ImageCollectionTest::Seen);
  FList = List;

  List->Delete(1);
  EXPECT_EQ(FSeenItems, 2);  // the change already sees the item gone
  EXPECT_EQ(List->Count(), 2);
  EXPECT_EQ(List->ItemCount(), 2);
  EXPECT_EQ(List->GetIndexByName("green"), -1);
  EXPECT_EQ(List->GetIndexByName("blue"), 1);
  EXPECT_EQ(List->GetImagePixel(1, 4, 4), RGB(0, 0, 255));
  // The next change of the collection remakes the list from its items: the deleted one stays out.
  Collection->Add("yellow", Solid(16, 0xFFFFFF00u));
  EXPECT_EQ(List->Count(), 2);
  EXPECT_EQ(List->GetImagePixel(1, 4, 4), RGB(0, 0, 255));
  EXPECT_THROW(List->Delete(5), rtl::EListError);
  EXPECT_EQ(List->ItemCount(), 2);
  List->Delete(-1);
  EXPECT_EQ(List->ItemCount(), 0);
  EXPECT_EQ(List->Count(), 0);
}

}  // namespace
