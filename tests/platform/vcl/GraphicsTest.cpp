// Canvas drawing lands in real pixels: bitmaps, a control's window during its paint, and PaintTo.
#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "rtl/Exceptions.h"
#include "vcl/Graphics.h"

namespace {

using namespace vcl;

TEST(VclColors, SystemColoursResolveAndColourTextReadsBack) {
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(0x00, 0x78, 0xD7));
  struct {
    const char* Text;
    TColor Color;
  } Cases[] = {{"clRed", clRed}, {"CLRED", clRed}, {"clBtnFace", clBtnFace}, {"$00FF8000", 0x00FF8000},
               {"255", 255},     {"clNone", clNone}};
  for (const auto& C : Cases) EXPECT_EQ(StringToColor(C.Text), C.Color) << C.Text;
  EXPECT_THROW(StringToColor(""), rtl::EConvertError);
  EXPECT_THROW(StringToColor("reddish"), rtl::EConvertError);
  EXPECT_EQ(ColorToString(clRed), "clRed");
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(StringToColor(ColorToString(0x123456)), 0x123456);
}

TEST(VclCanvas, ShapesFollowThePlatformsEdgeRules) {
  TBitmap B(20, 20);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(rtl::TRect(0, 0, 20, 20));
  C->GetBrush()->SetColor(clRed);
  C->FillRect(rtl::TRect(2, 2, 5, 5));  // right and bottom excluded
  EXPECT_EQ(B.GetPixel(2, 2), clRed);
  EXPECT_EQ(B.GetPixel(4, 4), clRed);
  EXPECT_EQ(B.GetPixel(5, 4), clWhite);
  EXPECT_EQ(B.GetPixel(4, 5), clWhite);

  C->GetPen()->SetColor(clBlue);
  C->GetBrush()->SetColor(clLime);
  C->Rectangle(8, 8, 14, 14);  // outline inside the rectangle, brush within
  EXPECT_EQ(B.GetPixel(8, 8), clBlue);
  EXPECT_EQ(B.GetPixel(13, 13), clBlue);
  EXPECT_EQ(B.GetPixel(10, 10), clLime);
  EXPECT_EQ(B.GetPixel(14, 14), clWhite);

  C->MoveTo(0, 18);
  C->LineTo(6, 18);  // the end point is not drawn
  EXPECT_EQ(B.GetPixel(0, 18), clBlue);
  EXPECT_EQ(B.GetPixel(5, 18), clBlue);
  EXPECT_EQ(B.GetPixel(6, 18), clWhite);
  EXPECT_EQ(C->GetPenPos(), rtl::TPoint(6, 18));
}

TEST(VclCanvas, OriginAndClipPlaceAndLimitDrawing) {
  gfx::TImage Image(30, 30);
  Image.Clear(0xFFFFFFFF);
  auto* C = rtl::Create<TCanvas>();
  C->SetTarget(&Image, rtl::TPoint(10, 10));
  C->SetClipRect(rtl::TRect(0, 0, 5, 5));
  C->GetBrush()->SetColor(clRed);
  C->FillRect(rtl::TRect(-10, -10, 20, 20));
  EXPECT_EQ(Image.Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Image.Pixel(14, 14), 0xFFFF0000u);
  EXPECT_EQ(Image.Pixel(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(Image.Pixel(9, 9), 0xFFFFFFFFu);
  EXPECT_EQ(C->GetPixel(0, 0), clRed);
  C->SetTarget(nullptr);
  EXPECT_THROW(C->FillRect(rtl::TRect(0, 0, 1, 1)), rtl::EInvalidOperation);
  EXPECT_EQ(C->GetPixel(0, 0), clNone);
  C->Free();
}

TEST(VclCanvas, TextLandsInsideItsExtentInTheFontColour) {
  TBitmap B(120, 40);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clWhite);
  C->FillRect(rtl::TRect(0, 0, 120, 40));
  C->GetFont()->SetColor(clBlack);
  C->GetFont()->SetSize(12);
  const rtl::TSize E = C->TextExtent("Hello");
  ASSERT_GT(E.cx, 10);
  ASSERT_GT(E.cy, 8);
  C->TextOut(5, 5, "Hello");
  int Dark = 0, Outside = 0;
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 120; ++X) {
      const TColor P = B.GetPixel(X, Y);
      const bool Inked = GetRValue(P) < 128;
      if (!Inked) continue;
      if (rtl::TRect(5, 5, 5 + E.cx + 1, 5 + E.cy + 1).Contains(rtl::TPoint(X, Y)))
        ++Dark;
      else
        ++Outside;
    }
  EXPECT_GT(Dark, 20);
  EXPECT_EQ(Outside, 0);
}

TEST(VclCanvas, DrawLeavesATransparentBitmapsKeyColourOut) {
  TBitmap Dest(4, 1);
  Dest.Fill(clWhite);
  TBitmap Src(2, 1);
  Src.SetPixel(0, 0, clRed);
  Src.SetPixel(1, 0, clLime);
  Src.SetTransparent(true);
  Src.SetTransparentColor(clLime);
  Dest.GetCanvas()->Draw(1, 0, &Src);
  EXPECT_EQ(Dest.GetPixel(0, 0), clWhite);
  EXPECT_EQ(Dest.GetPixel(1, 0), clRed);
  EXPECT_EQ(Dest.GetPixel(2, 0), clWhite);
  Src.SetPixel(0, 0, clNone);
  EXPECT_EQ(Src.GetPixel(0, 0), clNone);
}

class TPaintedControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  TColor Mark = clRed;

protected:
  void Paint() override {
    GetCanvas()->GetBrush()->SetColor(Mark);
    GetCanvas()->FillRect(rtl::TRect(2, 2, 6, 6));
  }
};

class VclPainting : public vcltest::VclTest {};

TEST_F(VclPainting, APaintPassLandsInTheWindowsPixelsAndPaintToComposesChildren) {
  auto* Form = Own(rtl::Create<TForm>());
  Form->SetBounds(0, 0, 40, 30);
  Form->SetColor(clSilver);
  auto* Child = rtl::Create<TPaintedControl>(Form);
  Child->SetParent(Form);
  Child->SetBounds(10, 5, 20, 20);
  Child->SetColor(clWhite);
  Form->Show();
  Application->ProcessMessages();

  const gfx::TImage* Pixels = Child->GetWindowImage();
  ASSERT_NE(Pixels, nullptr);
  EXPECT_EQ(Pixels->Pixel(3, 3), ColorToARGB(clRed));
  EXPECT_EQ(Pixels->Pixel(10, 10), ColorToARGB(clWhite));  // the background, in the control's colour
  EXPECT_EQ(Child->GetCanvas()->GetTarget(), nullptr);      // no drawing outside the pass

  Child->Mark = clBlue;
  TBitmap Shot(40, 30);
  Form->PaintTo(Shot.GetCanvas(), 0, 0);
  EXPECT_EQ(Shot.GetPixel(1, 1), clSilver);
  EXPECT_EQ(Shot.GetPixel(13, 8), clBlue);
  EXPECT_EQ(Shot.GetPixel(25, 20), clWhite);
}

}  // namespace
