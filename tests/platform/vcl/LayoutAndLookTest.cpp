// Where controls go and how they look: anchors and size constraints, sizes at the screen's
// resolution, colours and backgrounds taken from the parent, panel bevels, tool bar captions, speed
// button layouts, track bar pages and ticks, menu images, and windows made again or kept from painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace {

using namespace vcl;
using LayoutAndLookTest = vcltest::VclTest;

TEST_F(LayoutAndLookTest, AnchoredControlsKeepTheirDistancesAndConstraintsLimitSizes) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 400, 300);
  struct TCase {
    TAnchors Anchors;
    rtl::TRect After;  // once the form is 100 wider and 50 higher
  } Cases[] = {
      {{TAnchorKind::akLeft, TAnchorKind::akTop}, {100, 100, 180, 125}},
      {{TAnchorKind::akTop, TAnchorKind::akRight}, {200, 100, 280, 125}},
      {{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight}, {100, 100, 280, 125}},
      {{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight, TAnchorKind::akBottom}, {100, 100, 280, 175}},
      {{TAnchorKind::akRight, TAnchorKind::akBottom}, {200, 150, 280, 175}},
      {{}, {150, 125, 230, 150}},  // neither side: stays centred
  };
  std::vector<TButton*> Buttons;
  for (const TCase& C : Cases) {
    auto* B = rtl::Create<TButton>(Form);
    B->SetParent(Form);
    B->SetBounds(100, 100, 80, 25);
    B->SetAnchors(C.Anchors);
    Buttons.push_back(B);
  }
  Form->SetBounds(0, 0, 500, 350);
  for (size_t I = 0; I < Buttons.size(); ++I) EXPECT_EQ(Buttons[I]->GetBoundsRect(), Cases[I].After) << I;
  // Back to the old size: back to the old places; a move in code becomes the new rule.
  Form->SetBounds(0, 0, 400, 300);
  EXPECT_EQ(Buttons[1]->GetBoundsRect(), rtl::TRect(100, 100, 180, 125));
  Buttons[1]->SetLeft(300);
  Form->SetWidth(450);
  EXPECT_EQ(Buttons[1]->GetLeft(), 350);

  // Constraints hold against code, anchors and alignment alike.
  TButton* Stretch = Buttons[3];
  Stretch->GetConstraints()->SetMaxWidth(120);
  EXPECT_EQ(Stretch->GetWidth(), 120);
  Stretch->GetConstraints()->SetMinHeight(40);
  EXPECT_EQ(Stretch->GetHeight(), 40);
  Stretch->SetBounds(0, 0, 10, 10);
  EXPECT_EQ(Stretch->GetBoundsRect(), rtl::TRect(0, 0, 10, 40));
  auto* Panel = rtl::Create<TPanel>(Form);
  Panel->GetConstraints()->SetMaxHeight(30);
  Panel->SetParent(Form);
  Panel->SetAlign(TAlign::alClient);
  EXPECT_EQ(Panel->GetHeight(), 30);

  // Sizes given at 96 pixels per inch: the screen's resolution here.
  EXPECT_EQ(Panel->GetCurrentPPI(), 96);
  EXPECT_EQ(Panel->ScaleValue(28), 28);
}

TEST_F(LayoutAndLookTest, PanelsShowBevelsAndTheirParentsBackgroundAndColoursComeFromParents) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 200);
  Form->SetColor(clWhite);
  auto* Raised = rtl::Create<TPanel>(Form);
  Raised->SetParent(Form);
  Raised->SetBounds(10, 10, 100, 60);
  auto* Check = rtl::Create<TCheckBox>(Raised);
  Check->SetParent(Raised);
  Check->SetBounds(10, 10, 80, 17);
  auto* Lowered = rtl::Create<TPanel>(Form);
  Lowered->SetParent(Form);
  Lowered->SetBounds(150, 10, 100, 60);
  Lowered->SetBevelOuter(TBevelCut::bvLowered);
  Lowered->SetBevelWidth(2);
  Lowered->SetColor(clYellow);  // a colour set is shown: the parent's background no longer is
  EXPECT_FALSE(Lowered->GetParentBackground());
  auto* Follower = rtl::Create<TPanel>(Form);
  Follower->SetParent(Lowered);
  Follower->SetBounds(20, 20, 30, 20);
  Follower->SetBevelOuter(TBevelCut::bvNone);
  Follower->SetColor(clRed);
  Follower->SetParentColor(true);
  Form->Show();
  Application->ProcessMessages();

  TBitmap Shot(300, 200);
  Form->PaintTo(Shot.GetCanvas(), 0, 0);
  struct TCase {
    const char* What;
    int X, Y;
    TColor Colour;
  } Cases[] = {
      {"raised bevel's light top", 50, 10, ColorToRGB(clBtnHighlight)},
      {"raised bevel's shadow bottom", 50, 69, ColorToRGB(clBtnShadow)},
      {"panel on white shows white", 50, 50, clWhite},
      {"check box on it too", 85, 25, clWhite},
      {"lowered bevel's shadow top, two wide", 200, 11, ColorToRGB(clBtnShadow)},
      {"lowered bevel's light bottom", 200, 69, ColorToRGB(clBtnHighlight)},
      {"own colour inside", 160, 60, clYellow},
      {"a child with its parent's colour", 185, 40, clYellow},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Shot.GetPixel(C.X, C.Y), C.Colour) << C.What;
  // The parent's colour changes: the follower repaints in the new one.
  Lowered->SetColor(clAqua);
  Application->ProcessMessages();
  Form->PaintTo(Shot.GetCanvas(), 0, 0);
  EXPECT_EQ(Shot.GetPixel(185, 40), clAqua);
  EXPECT_EQ(Follower->GetColor(), clAqua);
  // Aligned children stay inside the bevels.
  Follower->SetAlign(TAlign::alClient);
  EXPECT_EQ(Follower->GetBoundsRect(), rtl::TRect(2, 2, 98, 58));
}

TEST_F(LayoutAndLookTest, ToolBarCaptionsGetTheRoomTheyNeed) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 600, 200);
  auto* Bar = rtl::Create<TToolBar>(Form);
  Bar->SetParent(Form);
  Bar->SetList(true);
  std::vector<TToolButton*> Buttons;
  for (const char* Caption : {"Run", "Run until return"}) {
    auto* B = rtl::Create<TToolButton>(Form);
    B->SetParent(Bar);
    B->SetCaption(Caption);
    Buttons.push_back(B);
  }
  Bar->ArrangeButtons();
  EXPECT_EQ(Buttons[1]->GetWidth(), 23);  // no captions shown: the button width
  Bar->SetShowCaptions(true);
  const int Widest = Bar->CaptionedWidth(Buttons[1]);
  EXPECT_GT(Widest, 60);
  EXPECT_EQ(Buttons[0]->GetWidth(), Widest);  // all share the widest caption's width
  EXPECT_EQ(Buttons[1]->GetWidth(), Widest);
  // Auto-sized ones take just their own.
  Buttons[0]->SetAutoSize(true);
  EXPECT_EQ(Buttons[0]->GetWidth(), Bar->CaptionedWidth(Buttons[0]));
  EXPECT_EQ(Buttons[1]->GetLeft(), Buttons[0]->GetWidth());
}

TEST_F(LayoutAndLookTest, SpeedButtonsPlaceTheirImageByLayoutAndMargin) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Images = rtl::Create<TImageList>(Form);
  Images->Add(nullptr);
  auto* B = rtl::Create<TSpeedButton>(Form);
  B->SetParent(Form);
  B->SetBounds(0, 0, 120, 40);
  B->SetImages(Images);
  B->SetImageIndex(0);
  B->SetCaption("(no threads)");
  TBitmap Measure(1, 1);
  Measure.GetCanvas()->SetFont(B->GetFont());
  const int Text = Measure.GetCanvas()->TextWidth("(no threads)");
  ASSERT_GT(Text, 0);
  struct TCase {
    TButtonLayout Layout;
    int Margin;
    rtl::TPoint Image;
  } Cases[] = {
      {TButtonLayout::blGlyphLeft, 8, {8, 12}},
      {TButtonLayout::blGlyphRight, 8, {120 - 8 - 16, 12}},
      {TButtonLayout::blGlyphTop, 2, {52, 2}},
      {TButtonLayout::blGlyphBottom, 2, {52, 40 - 2 - 16}},
      {TButtonLayout::blGlyphLeft, -1, {(120 - 16 - 4 - Text) / 2, 12}},
  };
  for (const TCase& C : Cases) {
    B->SetLayout(C.Layout);
    B->SetMargin(C.Margin);
    EXPECT_EQ(B->ImagePosition(), C.Image) << static_cast<int>(C.Layout) << " " << C.Margin;
  }
  B->SetLayout(TButtonLayout::blGlyphLeft);
  B->SetMargin(8);
  EXPECT_EQ(B->CaptionRect().Left, 8 + 16 + 4);  // the caption after the image and the spacing
}

TEST_F(LayoutAndLookTest, TrackBarsPageByTheirPageSizeAndDrawTheTicksTheirStyleAsks) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 100);
  auto* Track = rtl::Create<TTrackBar>(Form);
  Track->SetParent(Form);
  Track->SetBounds(0, 0, 216, 45);  // 200 pixels of channel: 2 a position
  Track->SetMax(99);
  Track->SetPageSize(10);
  Form->Show();
  Track->SetFocus();
  auto Key = [](win::WORD VK) {
    win::SendKeyPress(VK);
    Application->ProcessMessages();
  };
  Key(0x22);  // Page Down
  EXPECT_EQ(Track->GetPosition(), 10);
  Key(0x23);  // End
  EXPECT_EQ(Track->GetPosition(), 99);
  Key(0x21);  // Page Up
  EXPECT_EQ(Track->GetPosition(), 89);
  // A click on the channel left of the thumb steps a page towards it; the thumb itself does not move.
  win::SendMouseClick(Track->GetHandle(), win::TMouseButtonId::Left, {20, 15});
  Application->ProcessMessages();
  EXPECT_EQ(Track->GetPosition(), 79);

  auto TickPixels = [&] {
    Application->ProcessMessages();
    int N = 0;
    const gfx::TImage* I = Track->GetWindowImage();
    for (int X = 0; X < I->Width(); ++X)
      if (I->Pixel(X, 15 + 12) == ColorToARGB(clBtnText)) ++N;
    return N;
  };
  Track->SetFrequency(10);
  EXPECT_EQ(TickPixels(), 10);
  Track->SetTickStyle(TTickStyle::tsNone);
  EXPECT_EQ(TickPixels(), 0);
  Track->SetTickStyle(TTickStyle::tsManual);
  Track->SetTick(50);
  EXPECT_EQ(TickPixels(), 3);  // the ends and the one set
}

TEST_F(LayoutAndLookTest, MenuItemsTakeTheirImagesFromTheNearestSubmenuList) {
  auto* Menu = Own(rtl::Create<TPopupMenu>(nullptr));
  auto* Main = rtl::Create<TImageList>(Menu);
  auto* Threads = rtl::Create<TImageList>(Menu);
  Menu->SetImages(Main);
  auto* Top = rtl::Create<TMenuItem>(Menu);
  Menu->GetItems()->Add(Top);
  auto* Sub = rtl::Create<TMenuItem>(Menu);
  Top->Add(Sub);
  auto* Leaf = rtl::Create<TMenuItem>(Menu);
  Sub->Add(Leaf);
  EXPECT_EQ(Leaf->GetImageList(), Main);
  Top->SetSubMenuImages(Threads);
  EXPECT_EQ(Top->GetImageList(), Main);
  EXPECT_EQ(Sub->GetImageList(), Threads);
  EXPECT_EQ(Leaf->GetImageList(), Threads);
  Threads->Free();  // a freed list is forgotten
  EXPECT_EQ(Top->GetSubMenuImages(), nullptr);
  EXPECT_EQ(Leaf->GetImageList(), Main);
}

TEST_F(LayoutAndLookTest, FormsScrollTheirControlsAndWindowsCanBeMadeAgainOrKeptFromPainting) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 200, 100);
  Form->SetBorderIcons({TBorderIcon::biSystemMenu, TBorderIcon::biMaximize});
  EXPECT_FALSE(Form->GetBorderIcons().Contains(TBorderIcon::biMinimize));
  auto* Probe = rtl::Create<vcltest::TProbe>(Form);
  Probe->SetParent(Form);
  Probe->SetBounds(300, 10, 50, 20);
  Form->GetHorzScrollBar()->SetRange(400);
  Form->GetHorzScrollBar()->SetPosition(150);
  EXPECT_EQ(Probe->GetLeft(), 150);
  Form->GetHorzScrollBar()->SetPosition(1000);  // no further than the range allows
  EXPECT_EQ(Form->GetHorzScrollBar()->GetPosition(), 200);
  Form->SetDoubleBuffered(true);
  EXPECT_TRUE(Form->GetDoubleBuffered());

  Form->Show();
  Application->ProcessMessages();
  const int Before = Probe->Paints;
  // Redraw switched off: invalidations wait; on again, they paint once.
  win::SendMessageW(Form->GetHandle(), win::WM_SETREDRAW, 0, 0);
  Probe->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(Probe->Paints, Before);
  win::SendMessageW(Form->GetHandle(), win::WM_SETREDRAW, 1, 0);
  Application->ProcessMessages();
  EXPECT_EQ(Probe->Paints, Before + 1);

  // A window made again has a new handle and is painted again; its children come along.
  const win::HWND Old = Probe->GetHandle();
  Form->RecreateWnd();
  EXPECT_TRUE(Probe->HandleAllocated());
  EXPECT_NE(Probe->GetHandle(), Old);
  EXPECT_EQ(FindControl(Probe->GetHandle()), Probe);
  Application->ProcessMessages();
  EXPECT_EQ(Probe->Paints, Before + 2);
}

}  // namespace
