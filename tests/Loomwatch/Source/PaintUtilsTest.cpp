/*
 * Paints small pictures onto plain bitmaps and reads the pixels back, so a helper is judged by
 * where its colour lands and by what it leaves untouched. Exact colours are compared where the
 * geometry fixes a pixel; for text and chevrons, whose pixels depend on font and smoothing, the
 * tests count changed pixels instead. The host runs around each test because gutter images, theme
 * and splash colour come from it, and some tests take a part of it away to check the fallback.
 * Image collections and the virtual lists fed from them are checked by index and by alpha value.
 */
#include <gtest/gtest.h>

#include "Loomwatch/Source/OvDebugPaintUtils.h"
#include "Loomwatch/Source/OvSharedGraphics.h"
#include "Loomwatch/Source/OvWizardHelpers.h"
#include "Shared/OvColorUtils.h"
#include "host/Host.h"
#include "host/IDEResources.h"
#include "gr32/GR32.h"
#include "vcl/Graphics.h"
#include "vcl/ImageCollection.h"

namespace {

using namespace loomwatch;

class PaintUtilsTest : public ::testing::Test {
protected:
  void SetUp() override { Host = &host::StartHost(); }
  void TearDown() override { host::StopHost(); }
  // Points at the host that StartHost returned, so it must be set again whenever a test stops and
  // restarts the host.
  host::THost* Host = nullptr;
};

// Counts the pixels that differ from Colour; Right and Bottom are excluded. The comparison is
// exact, so Colour must be a plain RGB value and not a system colour. A result of 0 over a white
// sheet means nothing was painted there.
int CountNot(const vcl::TBitmap& B, vcl::TColor Colour, const rtl::TRect& Area) {
  int N = 0;
  for (int Y = Area.Top; Y < Area.Bottom; ++Y)
    for (int X = Area.Left; X < Area.Right; ++X) N += B.GetPixel(X, Y) != Colour;
  return N;
}

TEST_F(PaintUtilsTest, GutterImagesComeFromTheIDEsDataModuleCentred) {
  vcl::TBitmap Sheet(30, 30);
  Sheet.Fill(vcl::clWhite);
  PaintIDEGutterImage(Sheet.GetCanvas(), rtl::TRect(2, 2, 28, 28), 2);  // image 5
  EXPECT_EQ(Sheet.GetPixel(15, 15), host::GutterImageColor(5));
  // Centred: the 16-pixel image starts at 2 + 5; its transparent corners leave the paper.
  EXPECT_EQ(Sheet.GetPixel(7, 7), vcl::clWhite);
  EXPECT_EQ(CountNot(Sheet, vcl::clWhite, rtl::TRect(0, 0, 7, 30)), 0);
  // The image covers columns 7 to 22, as 7 + 16 = 23, so the strip from 23 on must still be paper.
  EXPECT_EQ(CountNot(Sheet, vcl::clWhite, rtl::TRect(23, 0, 30, 30)), 0);
  // Kind 2 was checked above, but keeps its place in the table so that Kind can index it. The
  // sheet is not cleared between kinds, so only the centre pixel, which each image covers, is
  // compared.
  for (int Kind : {0, 1, 3, 4}) {
    static constexpr int Images[] = {0, 3, 5, 6, 8};
    PaintIDEGutterImage(Sheet.GetCanvas(), rtl::TRect(2, 2, 28, 28), Kind);
    EXPECT_EQ(Sheet.GetPixel(15, 15), host::GutterImageColor(Images[Kind])) << Kind;
  }
  host::StopHost();  // no data module any more: nothing is painted
  Sheet.Fill(vcl::clWhite);
  PaintIDEGutterImage(Sheet.GetCanvas(), rtl::TRect(2, 2, 28, 28), 0);
  EXPECT_EQ(CountNot(Sheet, vcl::clWhite, rtl::TRect(0, 0, 30, 30)), 0);
  // TearDown stops the host once more, so one is started again and the pointer renewed.
  Host = &host::StartHost();
}

TEST_F(PaintUtilsTest, NotAvailableTextDotAndChevrons) {
  vcl::TBitmap Sheet(40, 30);
  Sheet.Fill(vcl::clWhite);
  vcl::TCanvas* C = Sheet.GetCanvas();
  const int Size = C->GetFont()->GetSize();
  PaintNotAvailableText(C, rtl::TRect(0, 0, 40, 30));
  EXPECT_GT(CountNot(Sheet, vcl::clWhite, rtl::TRect(5, 5, 35, 25)), 20);
  EXPECT_EQ(CountNot(Sheet, vcl::clWhite, rtl::TRect(0, 0, 40, 2)), 0) << "centred, not at the top";
  EXPECT_EQ(C->GetFont()->GetSize(), Size) << "the canvas keeps its font";
  // The text is in the message font whatever the canvas's font is.
  vcl::TBitmap Styled(40, 30);
  Styled.Fill(vcl::clWhite);
  Styled.GetCanvas()->GetFont()->SetStyle(vcl::TFontStyles{vcl::TFontStyle::fsItalic, vcl::TFontStyle::fsUnderline});
  Styled.GetCanvas()->GetFont()->SetColor(vcl::clRed);
  PaintNotAvailableText(Styled.GetCanvas(), rtl::TRect(0, 0, 40, 30));
  // The two sheets must match pixel for pixel: italic, underline or red leaking in from the canvas
  // font would make the count rise.
  int Unlike = 0;
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 40; ++X) Unlike += Styled.GetPixel(X, Y) != Sheet.GetPixel(X, Y);
  EXPECT_EQ(Unlike, 0);
  EXPECT_EQ(Styled.GetCanvas()->GetFont()->GetColor(), vcl::clRed);

  // Height 20: radius 4, centre 3 + 4 left of the right edge.
  vcl::TBitmap Dot(30, 20);
  Dot.Fill(vcl::clWhite);
  PaintCallStackEntryDot(Dot.GetCanvas(), rtl::TRect(0, 0, 30, 20), vcl::clNavy);
  // The centre is at x = 30 - 7 = 23, so the dot reaches from about 19 to 27: 22 lies inside it,
  // 28 and 16 on either side of it.
  EXPECT_EQ(Dot.GetPixel(22, 10), vcl::clNavy);
  EXPECT_EQ(Dot.GetPixel(28, 10), vcl::clWhite);
  EXPECT_EQ(Dot.GetPixel(16, 10), vcl::clWhite);

  vcl::TBitmap Down(16, 16), Right(16, 16);
  Down.Fill(vcl::clWhite);
  Right.Fill(vcl::clWhite);
  PaintExpandedChevron(Down.GetCanvas(), rtl::TRect(0, 0, 16, 16), vcl::clBlack);
  PaintCollapsedChevron(Right.GetCanvas(), rtl::TRect(0, 0, 16, 16), vcl::clBlack);
  EXPECT_GT(CountNot(Down, vcl::clWhite, rtl::TRect(0, 0, 16, 16)), 4);
  EXPECT_GT(CountNot(Right, vcl::clWhite, rtl::TRect(0, 0, 16, 16)), 4);
  // The two counts above would also pass if both calls drew the same chevron, so the pictures are
  // compared with each other.
  int Differ = 0;
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 16; ++X) Differ += Down.GetPixel(X, Y) != Right.GetPixel(X, Y);
  EXPECT_GT(Differ, 4);

  PaintThemedCellBackground(Dot.GetCanvas(), rtl::TRect(0, 0, 5, 5), true);
  PaintThemedCellBackground(Dot.GetCanvas(), rtl::TRect(5, 0, 10, 5), false);
  // System colours are only indexes, while a bitmap holds real RGB values, hence the conversion
  // before comparing.
  EXPECT_EQ(Dot.GetPixel(2, 2), vcl::ColorToRGB(vcl::clHighlight));
  EXPECT_EQ(Dot.GetPixel(7, 2), vcl::ColorToRGB(vcl::clBtnFace));
}

TEST_F(PaintUtilsTest, AntialiasedPicturesJoinImageCollectionsWithTheirAlphaAndReachVirtualLists) {
  gr32::TBitmap32 Half(6, 6), Solid(6, 6);
  Half.Clear(0x80FF0000);  // red at half alpha
  Solid.Clear(0xFF0000FF);
  vcl::TImageCollection Collection;
  vcl::TVirtualImageList List;
  List.SetSize(6, 6);
  List.SetImageCollection(&Collection);
  EXPECT_EQ(AddBitmapToImageCollection(&Collection, Half, "Half"), 0);
  EXPECT_EQ(AddBitmapToImageCollection(&Collection, Solid, "Solid"), 1);
  EXPECT_EQ(Collection.GetNameByIndex(1), "Solid");
  // The colour is not premultiplied either: red stays FF beside alpha 80, where a premultiplied
  // pixel would read 0x80800000.
  EXPECT_EQ(Collection.GetImage(0, 6, 6).Pixel(3, 3), 0x80FF0000u) << "the alpha is kept";

  // The result is the position in the list, not in the collection. Asking for collection image 1
  // first puts Solid at list position 0, and Half follows at 1.
  EXPECT_EQ(LastImageIndex(&List, 1), 0);
  EXPECT_EQ(LastImageIndex(&List, 0), 1);
  EXPECT_EQ(List.GetAlphaImage(0).Pixel(2, 2), 0xFF0000FFu);
  EXPECT_EQ(List.GetAlphaImage(1).Pixel(2, 2), 0x80FF0000u);
  // A later picture reaches the lists that use the collection.
  gr32::TBitmap32 Green(6, 6);
  Green.Clear(0xFF00FF00);
  EXPECT_EQ(AddBitmapToImageCollection(&Collection, Green, "Green"), 2);
  EXPECT_EQ(LastImageIndex(&List, 2), 2);
  EXPECT_EQ(List.GetAlphaImage(2).Pixel(0, 5), 0xFF00FF00u);
}

TEST_F(PaintUtilsTest, DarkThemeAndTheSplashBitmap) {
  EXPECT_FALSE(IsIDEThemeDark());
  Host->SetActiveTheme("DARK");
  EXPECT_TRUE(IsIDEThemeDark());
  // The dark theme is still the active one, but without the service that reports it the answer
  // falls back to false.
  Host->RemoveService(hostapi::IHSNThemingServices::IID);
  EXPECT_FALSE(IsIDEThemeDark());

  // A glyph: a red square with a black (transparent) border.
  vcl::TBitmap Glyph(8, 8);
  Glyph.Fill(vcl::clBlack);
  for (int Y = 2; Y < 6; ++Y)
    for (int X = 2; X < 6; ++X) Glyph.SetPixel(X, Y, vcl::clRed);
  // The 8-pixel glyph is centred on the 24-pixel bitmap and covers 8 to 15. Pixel (12, 12) is
  // glyph pixel (4, 4), inside the red square; (9, 12) is glyph pixel (1, 4), in the black border.
  std::unique_ptr<vcl::TBitmap> Splash = MakeSplashBitmap(&Glyph);
  ASSERT_EQ(Splash->GetWidth(), 24);
  ASSERT_EQ(Splash->GetHeight(), 24);
  EXPECT_EQ(Splash->GetPixel(0, 0), host::SplashColor);
  EXPECT_EQ(Splash->GetPixel(12, 12), vcl::clRed);  // the glyph at 12 - 4
  EXPECT_EQ(Splash->GetPixel(9, 12), vcl::ColorToRGB(penmark::MixColors(host::SplashColor, vcl::clWhite, 0.7)))
      << "the glyph's black border is transparent over the disc";

  // Without a splash form the ground is black, the disc grey-white.
  Host->GetResources()->SetSplashFormShown(false);
  // A nil glyph is allowed: only ground and disc are painted, so the centre shows the disc's own
  // colour.
  std::unique_ptr<vcl::TBitmap> Plain = MakeSplashBitmap(nullptr);
  EXPECT_EQ(Plain->GetPixel(0, 0), vcl::clBlack);
  EXPECT_EQ(Plain->GetPixel(12, 12), vcl::ColorToRGB(penmark::MixColors(vcl::clBlack, vcl::clWhite, 0.7)));
}

}  // namespace
