/*
 * Paints controls and text into images and judges the result by pixel colours and measured sizes.
 * The first test fills a form with controls, writes it to a temporary PNG, loads that back and
 * searches each listed control's rectangle for a colour that shows it was drawn. The second calls
 * DrawText on a bitmap, first to measure, then to place and clip. Expected text sizes come from
 * the same canvas, so they do not depend on a particular font.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "rtl/Method.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ControlPicture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Frames.h"
#include "vcl/ImgList.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "vcl/TextFormat.h"

namespace {

using namespace vcl;
using PicturesTest = vcltest::VclTest;

// Whether any pixel of R in the image has colour C (a plain TColor).
bool HasColour(const gfx::TImage& I, const rtl::TRect& R, TColor C) {
  // Image pixels are ARGB values, so the TColor is converted once before the search.
  const uint32_t Want = ColorToARGB(C);
  // Right and bottom edges are excluded, and an empty rectangle gives false. R is in the image's
  // coordinates and is not clipped here.
  for (int Y = R.Top; Y < R.Bottom; ++Y)
    for (int X = R.Left; X < R.Right; ++X)
      if (I.Pixel(X, Y) == Want) return true;
  return false;
}

// Fills the whole paint box, so red in the picture shows that OnPaint was called with a usable
// canvas.
struct TPaintRed {
  void Paint(rtl::TObject* Sender) {
    auto* Box = static_cast<TPaintBox*>(Sender);
    Box->GetCanvas()->GetBrush()->SetColor(clRed);
    Box->GetCanvas()->FillRect(Box->GetClientRect());
  }
};

TEST_F(PicturesTest, AFormWithOneOfEachControlPaintsThemIntoAPNG) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetName("Gallery");
  Form->SetBounds(0, 0, 640, 400);
  Form->SetColor(clWhite);
  // Places a control directly on the form. The colour search relies on this, because bounds are
  // relative to the parent and match the picture just for the form's own children.
  auto Put = [&](TControl* C, int L, int T, int W, int H) {
    C->SetParent(Form);
    C->SetBounds(L, T, W, H);
    return C;
  };
  auto* Images = rtl::Create<TImageList>(Form);
  Images->SetSize(16, 16);
  auto* Glyph = Own(rtl::Create<TBitmap>(16, 16));
  // No control here is given this colour, so finding it inside a button means the image was drawn.
  Glyph->Fill(clFuchsia);
  Images->Add(Glyph);

  auto* Panel = rtl::Create<TPanel>(Form);
  Panel->SetColor(clYellow);
  Put(Panel, 10, 10, 100, 40);
  auto* Label = rtl::Create<TLabel>(Form);
  Label->SetCaption("Label with a long caption");
  // Auto-sizing is off so that the width of 60 stands and the long caption has to be shortened.
  Label->SetAutoSize(false);
  Label->SetEllipsisPosition(TEllipsisPosition::epEndEllipsis);
  Put(Label, 120, 10, 60, 20);
  auto* Button = rtl::Create<TButton>(Form);
  Button->SetCaption("OK");
  Button->SetImages(Images);
  Button->SetImageIndex(0);
  Put(Button, 200, 10, 90, 30);
  auto* Speed = rtl::Create<TSpeedButton>(Form);
  Speed->SetImages(Images);
  Speed->SetImageIndex(0);
  Put(Speed, 300, 10, 24, 24);
  auto* Edit = rtl::Create<TEdit>(Form);
  Edit->SetText("text");
  Put(Edit, 10, 60, 100, 23);
  auto* Check = rtl::Create<TCheckBox>(Form);
  Check->SetCaption("Check");
  Check->SetChecked(true);
  Put(Check, 120, 60, 90, 20);
  auto* Combo = rtl::Create<TComboBox>(Form);
  Combo->GetItems()->Add("Item");
  Combo->SetItemIndex(0);
  Put(Combo, 220, 60, 120, 23);
  auto* Track = rtl::Create<TTrackBar>(Form);
  Track->SetPosition(5);
  Put(Track, 10, 100, 150, 40);
  auto* Spin = rtl::Create<TSpinEdit>(Form);
  Put(Spin, 170, 100, 80, 23);
  TPaintRed Red;
  auto* Box = rtl::Create<TPaintBox>(Form);
  Box->OnPaint = rtl::MakeMethod(&Red, &TPaintRed::Paint);
  Put(Box, 260, 100, 40, 40);
  auto* Scroll = rtl::Create<TScrollBox>(Form);
  Scroll->SetColor(clAqua);
  Put(Scroll, 310, 100, 60, 40);
  auto* Bar = rtl::Create<TToolBar>(Form);
  // Without alignment the bounds given by Put hold.
  Bar->SetAlign(TAlign::alNone);
  Bar->SetImages(Images);
  Put(Bar, 10, 150, 200, 26);
  auto* Tool = rtl::Create<TToolButton>(Form);
  Tool->SetImageIndex(0);
  // The button lives in the bar, so its image is looked for within the bar's rectangle.
  Tool->SetParent(Bar);
  Bar->ArrangeButtons();
  auto* Tabs = rtl::Create<TTabSet>(Form);
  Tabs->GetTabs()->Add("Graph");
  Tabs->GetTabs()->Add("Call Stack");
  Put(Tabs, 220, 150, 200, 24);
  auto* Pages = rtl::Create<TPageControl>(Form);
  Put(Pages, 10, 190, 200, 120);
  auto* Sheet = rtl::Create<TTabSheet>(Form);
  Sheet->SetCaption("Sheet");
  // The page control takes the sheet in, so Put is not used for it; its lime is searched for in
  // the bounds of Pages.
  Sheet->SetPageControl(Pages);
  Sheet->SetColor(clLime);
  auto* Tree = rtl::Create<TTreeView>(Form);
  Put(Tree, 220, 190, 150, 120);
  TTreeNode* Node = Tree->GetItems()->Add(nullptr, "Node");
  Tree->GetItems()->AddChild(Node, "Child");
  Tree->SetSelected(Node);
  Tree->SetHideSelection(false);  // without the focus the selection shows greyed
  auto* Frame = rtl::Create<TFrame>(Form);
  Frame->SetName("InnerFrame");
  Frame->SetColor(clTeal);
  Put(Frame, 400, 190, 100, 100);
  auto* Split = rtl::Create<TSplitter>(Form);
  Split->SetAlign(TAlign::alNone);
  Split->SetColor(clNavy);
  Put(Split, 520, 10, 4, 100);

  // This must be a writable array, since mkstemp replaces the six X characters in place.
  char Name[] = "/tmp/ov-pictureXXXXXX";
  const int Fd = mkstemp(Name);
  ASSERT_GE(Fd, 0);
  // Just the unique name is needed: the picture is written and read back by path.
  close(Fd);
  const std::string File = std::string(Name);
  PaintToPNG(Form, File);
  const gfx::TImage Shot = gfx::TImage::LoadPNG(File);
  // The file is removed before the checks, so a failing assertion does not leave it behind.
  std::remove(File.c_str());
  // The picture covers the client area, so its width is compared with the client width and not
  // with the 640 set above.
  ASSERT_EQ(Shot.Width(), Form->GetClientWidth());

  struct TCase {
    const char* What;
    TControl* Control;
    TColor Colour;
  } Cases[] = {
      {"panel", Panel, clYellow},         {"button image", Button, clFuchsia}, {"speed button", Speed, clFuchsia},
      {"edit field", Edit, clWhite},      {"check tick", Check, clBlack},      {"combo button", Combo, ColorToRGB(clBtnFace)},
      {"track thumb", Track, ColorToRGB(clHighlight)}, {"paint box", Box, clRed},  {"scroll box", Scroll, clAqua},
      {"tool image", Bar, clFuchsia},     {"selected tab", Tabs, ColorToRGB(clBtnFace)}, {"sheet", Pages, clLime},
      {"tree selection", Tree, ColorToRGB(clBtnFace)}, {"frame", Frame, clTeal},   {"splitter", Split, clNavy},
  };
  // One matching pixel is enough, so this shows that a control painted something typical of it,
  // not that its layout is right.
  for (const TCase& C : Cases) EXPECT_TRUE(HasColour(Shot, C.Control->GetBoundsRect(), C.Colour)) << C.What;
  // Outside every control the form's own colour shows.
  EXPECT_EQ(Shot.Pixel(630, 390), ColorToARGB(clWhite));

  // The frame alone, found by name as the runner finds it, paints at its own size.
  TWinControl* Found = FindNamedWindow("innerframe");
  // The lookup ignores case: "innerframe" finds InnerFrame. A wrong result stops the test before
  // it is painted.
  ASSERT_EQ(Found, Frame);
  // The caller owns the returned bitmap and frees it. Its origin is the frame's own corner, so 50,
  // 50 is the middle of the frame.
  TBitmap* Alone = PaintToBitmap(Found);
  EXPECT_EQ(Alone->GetWidth(), 100);
  EXPECT_EQ(Alone->GetPixel(50, 50), clTeal);
  Alone->Free();
  EXPECT_EQ(FindNamedWindow("gallery"), Form);
  EXPECT_EQ(FindNamedWindow("nothing"), nullptr);
}

TEST_F(PicturesTest, DrawTextPlacesLinesByItsFlags) {
  auto* Bitmap = Own(rtl::Create<TBitmap>(200, 100));
  TCanvas* C = Bitmap->GetCanvas();
  const int LineH = C->TextHeight("Wg");
  const int Wide = C->TextWidth("Wide");
  // A CR LF pair counts as one break, so the second row has three lines. In the third row three
  // lone CRs give four lines, one of them empty.
  struct TCase {
    uint32_t Flags;
    std::string Text;
    int Width, Height;  // of DT_CALCRECT's answer
  } Cases[] = {
      {DT_SINGLELINE, "Wide", Wide, LineH},
      {0, "Wide\r\nWide\nWide", Wide, 3 * LineH},
      {0, "Wide\rWide\r\rWide", Wide, 4 * LineH},                     // a lone CR breaks too
      {DT_SINGLELINE, "Wi&de", C->TextWidth("Wide"), LineH},          // the hotkey mark is not drawn
      {DT_SINGLELINE | DT_NOPREFIX, "a&&b", C->TextWidth("a&&b"), LineH},
      {DT_WORDBREAK, "Wide Wide", Wide, 2 * LineH},                    // wraps at the box's width
  };
  for (const TCase& K : Cases) {
    // The box is two pixels wider than one word, so "Wide Wide" must wrap under DT_WORDBREAK.
    // DT_CALCRECT draws nothing and writes the needed size back into R, which is why the height
    // can start at 0.
    rtl::TRect R(0, 0, Wide + 2, 0);
    DrawText(C, K.Text, R, K.Flags | DT_CALCRECT);
    EXPECT_EQ(R.Width(), K.Width) << K.Text;
    EXPECT_EQ(R.Height(), K.Height) << K.Text;
  }
  // Placement: a centred single line leaves the same space left and right; vertical centring too.
  Bitmap->Fill(clWhite);
  C->GetFont()->SetColor(clBlack);
  // A clear brush leaves the background white, so the pixels that differ below belong to the
  // letters.
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  rtl::TRect Box(0, 0, 200, 100);
  DrawText(C, "Wide", Box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  // The limits start inside out, so the first coloured pixel sets all four. If nothing was drawn,
  // MaxX stays at -1 and the assertion after the loop fails.
  int MinX = 200, MaxX = -1, MinY = 100, MaxY = -1;
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 200; ++X)
      if (Bitmap->GetPixel(X, Y) != clWhite) {
        MinX = std::min(MinX, X);
        MaxX = std::max(MaxX, X);
        MinY = std::min(MinY, Y);
        MaxY = std::max(MaxY, Y);
      }
  ASSERT_GE(MaxX, 0);
  // Compares the left gap with the right one: with MinX 80 and MaxX 119 both are 80. The tolerance
  // of 3 allows for blank space at the sides of the letters.
  EXPECT_NEAR(MinX, 200 - 1 - MaxX, 3);
  // The ink need not sit in the middle of its line, so the vertical check allows a whole line
  // height.
  EXPECT_NEAR(MinY + MaxY, 100, LineH);
  // Clipped to the rectangle: nothing lands outside a small box.
  Bitmap->Fill(clWhite);
  rtl::TRect Small(10, 10, 20, 20);
  DrawText(C, "Wide text", Small, DT_SINGLELINE);
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 200; ++X)
      if (!Small.Contains(rtl::TPoint{X, Y})) {
        // Stops at the first stray pixel, so a failure does not produce thousands of messages.
        ASSERT_EQ(Bitmap->GetPixel(X, Y), clWhite) << X << "," << Y;
      }
}

}  // namespace
