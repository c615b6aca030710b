// Canvas drawing lands in real pixels: bitmaps, a control's window during its paint, and PaintTo.
#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "rtl/Exceptions.h"
#include "vcl/Graphics.h"
#include "win/Gdi.h"

namespace {

using namespace vcl;

TEST(VclColors, SystemColoursResolveAndColourTextReadsBack) {
  // Plain colours and clNone pass through unchanged; system colours are replaced by the value they
  // stand for.
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(0x00, 0x78, 0xD7));
  // Names match in any case, a dollar sign marks hexadecimal and bare digits are decimal. A system
  // colour's name gives the symbolic constant, not the resolved colour.
  struct {
    const char* Text;
    TColor Color;
  } Cases[] = {{"clRed", clRed}, {"CLRED", clRed}, {"clBtnFace", clBtnFace}, {"$00FF8000", 0x00FF8000},
               {"255", 255},     {"clNone", clNone}};
  for (const auto& C : Cases) EXPECT_EQ(StringToColor(C.Text), C.Color) << C.Text;
  EXPECT_THROW(StringToColor(""), rtl::EConvertError);
  EXPECT_THROW(StringToColor("reddish"), rtl::EConvertError);
  EXPECT_EQ(ColorToString(clRed), "clRed");
  // A colour without a name is written as eight hexadecimal digits, a form that StringToColor
  // accepts, so the text survives a round trip.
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
  // With right and bottom excluded, 8 to 14 covers pixels 8 to 13, and the blue outline takes the
  // outermost of them.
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
  // The pen still moves to the undrawn end point, so a following LineTo would start at that pixel
  // and leave no gap.
  EXPECT_EQ(C->GetPenPos(), rtl::TPoint(6, 18));
}

TEST(VclCanvas, OriginAndClipPlaceAndLimitDrawing) {
  gfx::TImage Image(30, 30);
  Image.Clear(0xFFFFFFFF);
  auto* C = rtl::Create<TCanvas>();
  C->SetTarget(&Image, rtl::TPoint(10, 10));
  // The clip is given in canvas coordinates: with the origin at (10, 10) it admits image pixels 10
  // to 14 in both directions.
  C->SetClipRect(rtl::TRect(0, 0, 5, 5));
  C->GetBrush()->SetColor(clRed);
  // Unclipped, this would cover the whole 30 by 30 image, so any white pixel left is the work of
  // the clip.
  C->FillRect(rtl::TRect(-10, -10, 20, 20));
  // The image stores ARGB while TColor keeps red in its low byte, so clRed reads here as
  // 0xFFFF0000.
  EXPECT_EQ(Image.Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Image.Pixel(14, 14), 0xFFFF0000u);
  EXPECT_EQ(Image.Pixel(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(Image.Pixel(9, 9), 0xFFFFFFFFu);
  EXPECT_EQ(C->GetPixel(0, 0), clRed);
  C->SetTarget(nullptr);
  EXPECT_THROW(C->FillRect(rtl::TRect(0, 0, 1, 1)), rtl::EInvalidOperation);
  // Without a target, drawing raises but reading a pixel quietly answers clNone.
  EXPECT_EQ(C->GetPixel(0, 0), clNone);
  C->Free();
}

TEST(VclFont, HeightInPixelsAndSizeInPointsFollowTheResolution) {
  TFont F;
  EXPECT_EQ(F.GetSize(), 8);  // Tahoma 8 at 96 pixels per inch: 11 pixels
  EXPECT_EQ(F.GetHeight(), -11);
  // The height is minus the size times the resolution over 72, rounded: 10 points at 120 give
  // 16.67, hence -17, and 9 at 144 give exactly -18.
  struct {
    int PPI, Size, Height;
  } Cases[] = {{96, 9, -12}, {96, 12, -16}, {144, 9, -18}, {120, 10, -17}};
  for (const auto& C : Cases) {
    // The resolution has to come first, because SetSize converts at the current one and a later
    // change keeps the pixels.
    F.SetPixelsPerInch(C.PPI);
    F.SetSize(C.Size);
    EXPECT_EQ(F.GetHeight(), C.Height) << C.PPI << " " << C.Size;
    EXPECT_EQ(F.GetSize(), C.Size) << C.PPI;
  }
  // A height in pixels reads back in points at the font's resolution; the resolution keeps pixels.
  F.SetPixelsPerInch(96);
  F.SetHeight(-13);
  // 13 * 72 / 96 is 9.75, which rounds to 10; at 192 the same 13 pixels are 4.875 points, read as
  // 5.
  EXPECT_EQ(F.GetSize(), 10);
  F.SetPixelsPerInch(192);
  EXPECT_EQ(F.GetHeight(), -13);
  EXPECT_EQ(F.GetSize(), 5);
  TFont Copy;
  Copy.Assign(&F);
  EXPECT_EQ(Copy.GetHeight(), -13);
  EXPECT_EQ(Copy.GetPixelsPerInch(), 192);
}

TEST(VclFont, TextIsDrawnAtTheFontsHeightInPixels) {
  // A negative height is the em, a positive one the cell: the cell-height font's text is smaller.
  auto InkHeight = [](int Height) {
    TBitmap B(200, 80);
    B.Fill(clWhite);
    TCanvas* C = B.GetCanvas();
    C->GetFont()->SetName("DejaVu Sans");
    C->GetFont()->SetHeight(Height);
    C->GetFont()->SetColor(clBlack);
    // A clear brush leaves the white ground alone, so the dark pixels counted below come from the
    // glyph.
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    C->TextOut(2, 2, "H");
    int Top = -1, Bottom = -1;
    // Top keeps the first row with a dark pixel and Bottom the last. If nothing were drawn both
    // would stay -1 and the result would be 1, far from the expected 29.
    for (int Y = 0; Y < 80; ++Y)
      for (int X = 0; X < 200; ++X)
        if (GetRValue(B.GetPixel(X, Y)) < 128) {
          if (Top < 0) Top = Y;
          Bottom = Y;
        }
    return Bottom - Top + 1;
  };
  const int Em40 = InkHeight(-40), Cell40 = InkHeight(40);
  EXPECT_NEAR(Em40, 29, 2);  // a capital's height is about 0.73 em in this face
  EXPECT_LT(Cell40, Em40);
  // The lower bound is integer arithmetic: for 29 it is 87 / 4, so 21. It rules out text that is
  // much too small.
  EXPECT_GT(Cell40, Em40 * 3 / 4);
}

TEST(VclCanvas, RoundRectRoundsItsCornersInsideTheRectangle) {
  TBitmap B(40, 30);
  B.Fill(clWhite);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clRed);
  C->GetPen()->SetColor(clBlue);
  // Corner ellipses 12 wide and high give a radius of 6 around (11, 11). The middle of pixel (6,
  // 6) lies about 6.4 away from there, so it stays white.
  C->RoundRect(5, 5, 35, 25, 12, 12);
  EXPECT_EQ(B.GetPixel(5, 5), clWhite);    // cut off by the corner
  EXPECT_EQ(B.GetPixel(6, 6), clWhite);
  EXPECT_EQ(B.GetPixel(20, 5), clBlue);    // the outline along the top
  EXPECT_EQ(B.GetPixel(20, 15), clRed);    // filled
  EXPECT_EQ(B.GetPixel(35, 15), clWhite);  // right edge excluded
  EXPECT_EQ(B.GetPixel(34, 15), clBlue);
  // Corners larger than the rectangle round it as far as it goes; an empty rectangle draws nothing.
  C->RoundRect(0, 0, 4, 4, 100, 100);
  C->RoundRect(10, 10, 10, 20, 4, 4);
  // This pixel was filled by the first call, so finding it still red shows that the zero-width
  // rectangle drew neither outline nor fill.
  EXPECT_EQ(B.GetPixel(10, 15), clRed);
}

TEST(VclCanvas, ItsDeviceContextDrawsAtTheCanvasOriginWithinItsClip) {
  gfx::TImage Image(40, 40);
  Image.Clear(0xFFFFFFFF);
  auto* C = rtl::Create<TCanvas>();
  // A device context needs pixels to draw on, so asking for one before SetTarget raises.
  EXPECT_THROW(C->GetHandle(), rtl::EInvalidOperation);
  C->SetTarget(&Image, rtl::TPoint(10, 10));
  C->SetClipRect(rtl::TRect(0, 0, 15, 15));
  win::HDC DC = C->GetHandle();
  ASSERT_NE(DC, nullptr);
  EXPECT_EQ(win::GetDCImage(DC), &Image);
  rtl::TRect Box;
  // The box is in the context's own coordinates: the origin is already applied, so it starts at 0
  // and not at 10.
  EXPECT_EQ(win::GetClipBox(DC, &Box), win::SIMPLEREGION);
  EXPECT_EQ(Box, rtl::TRect(0, 0, 15, 15));

  // A buffer copied to the context's (0, 0) lands at the canvas origin, cut at the clip.
  win::HDC Memory = win::CreateCompatibleDC(nullptr);
  win::BITMAPINFO Info;
  Info.bmiHeader.biSize = 40;
  Info.bmiHeader.biWidth = 30;
  // A negative height makes the rows run top down, so the first row in memory is the top one.
  Info.bmiHeader.biHeight = -30;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  win::HBITMAP Buffer = win::CreateDIBSection(nullptr, &Info, win::DIB_RGB_COLORS, &Bits, nullptr, 0);
  // The buffer must be selected first: it is what the memory context's image refers to in the next
  // line.
  win::SelectObject(Memory, Buffer);
  win::GetDCImage(Memory)->Clear(0xFF0000FFu);
  EXPECT_TRUE(win::StretchBlt(DC, 0, 0, 30, 30, Memory, 0, 0, 30, 30, win::SRCCOPY));
  EXPECT_EQ(Image.Pixel(9, 9), 0xFFFFFFFFu);
  EXPECT_EQ(Image.Pixel(10, 10), 0xFF0000FFu);
  // The 30 pixel copy starts at 10 and the clip allows 15 of them, so 24 is the last blue pixel.
  EXPECT_EQ(Image.Pixel(24, 24), 0xFF0000FFu);
  EXPECT_EQ(Image.Pixel(25, 25), 0xFFFFFFFFu);  // outside the clip
  // The same context follows the canvas to its next origin; pointed elsewhere the canvas drops it.
  C->SetTarget(&Image, rtl::TPoint(0, 0));
  // An empty rectangle lifts the clip, so the box grows to the full 40 by 40 image.
  C->SetClipRect(rtl::TRect());
  EXPECT_EQ(C->GetHandle(), DC);
  EXPECT_EQ(win::GetClipBox(DC, &Box), win::SIMPLEREGION);
  EXPECT_EQ(Box, rtl::TRect(0, 0, 40, 40));
  C->SetTarget(nullptr);
  EXPECT_EQ(win::GetDCImage(DC), nullptr);
  // The context goes before the bitmap, because GDI does not delete a bitmap that is still
  // selected into one.
  win::DeleteDC(Memory);
  win::DeleteObject(Buffer);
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
      // Antialiased edges are grey, so only pixels darker than the middle count as ink.
      const bool Inked = GetRValue(P) < 128;
      if (!Inked) continue;
      // The measured extent, moved to the drawing position, with one pixel of slack to the right
      // and below.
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
  // Source pixel 0 lands on destination 1 as red. Source pixel 1 has the key colour, so
  // destination 2 keeps its white.
  Dest.GetCanvas()->Draw(1, 0, &Src);
  EXPECT_EQ(Dest.GetPixel(0, 0), clWhite);
  EXPECT_EQ(Dest.GetPixel(1, 0), clRed);
  EXPECT_EQ(Dest.GetPixel(2, 0), clWhite);
  Src.SetPixel(0, 0, clNone);
  EXPECT_EQ(Src.GetPixel(0, 0), clNone);
}

// Paints a small square in a changeable colour and leaves the rest to the background, so a test
// can tell the two apart.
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

  // Nothing is invalidated here, so blue in the picture can only come from PaintTo running Paint
  // again, not from copied window pixels.
  Child->Mark = clBlue;
  TBitmap Shot(40, 30);
  Form->PaintTo(Shot.GetCanvas(), 0, 0);
  EXPECT_EQ(Shot.GetPixel(1, 1), clSilver);
  // The child sits at (10, 5), so its point (3, 3) appears at (13, 8), inside the square; (25, 20)
  // is its point (15, 15), plain background.
  EXPECT_EQ(Shot.GetPixel(13, 8), clBlue);
  EXPECT_EQ(Shot.GetPixel(25, 20), clWhite);
}

// Paints as a GDI-drawing view layer does: a buffer of its own, copied to the canvas's device context
// at (0, 0) during the paint.
class TLayerControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  uint32_t Colour = 0xFF00FF00u;

protected:
  // Fills the whole buffer whatever part needs painting, and relies on the canvas clip to limit
  // what the copy changes.
  void Paint() override {
    win::BITMAPINFO Info;
    Info.bmiHeader.biSize = 40;
    Info.bmiHeader.biWidth = GetWidth();
    Info.bmiHeader.biHeight = -GetHeight();
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    win::HBITMAP Buffer = win::CreateDIBSection(nullptr, &Info, win::DIB_RGB_COLORS, &Bits, nullptr, 0);
    win::HDC Memory = win::CreateCompatibleDC(nullptr);
    win::SelectObject(Memory, Buffer);
    win::GetDCImage(Memory)->Clear(Colour);
    win::StretchBlt(GetCanvas()->GetHandle(), 0, 0, GetWidth(), GetHeight(), Memory, 0, 0, GetWidth(), GetHeight(),
                    win::SRCCOPY);
    win::DeleteDC(Memory);
    win::DeleteObject(Buffer);
  }
};

TEST_F(VclPainting, AViewLayerCopiedToTheCanvasHandleLandsInTheControlsPlace) {
  auto* Form = Own(rtl::Create<TForm>());
  Form->SetBounds(0, 0, 60, 40);
  Form->SetColor(clWhite);
  auto* Layer = rtl::Create<TLayerControl>(Form);
  Layer->SetParent(Form);
  Layer->SetBounds(20, 10, 30, 20);
  Form->Show();
  Application->ProcessMessages();
  // From here on this local hides the fixture's Own, so objects must be registered before it.
  const gfx::TImage* Own = Layer->GetWindowImage();
  ASSERT_NE(Own, nullptr);
  EXPECT_EQ(Own->Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(Own->Pixel(29, 19), 0xFF00FF00u);
  // Composed into a picture of the form, at the control's place and not beyond it.
  TBitmap Shot(60, 40);
  Form->PaintTo(Shot.GetCanvas(), 0, 0);
  EXPECT_EQ(Shot.GetPixel(20, 10), clLime);
  // The layer is 30 by 20 at (20, 10), so its last pixel is (49, 29) and (50, 30) already belongs
  // to the form.
  EXPECT_EQ(Shot.GetPixel(49, 29), clLime);
  EXPECT_EQ(Shot.GetPixel(19, 10), clWhite);
  EXPECT_EQ(Shot.GetPixel(50, 30), clWhite);
  // Only the part being painted is drawn: an invalidated corner repaints, the rest keeps its pixels.
  Layer->Colour = 0xFF0000FFu;
  const rtl::TRect Corner(0, 0, 10, 10);
  // Paint copies a full blue buffer again, but the pass is limited to this corner: (5, 5) turns
  // blue while (20, 15) stays green.
  win::InvalidateRect(Layer->GetHandle(), &Corner, 0);
  Application->ProcessMessages();
  EXPECT_EQ(Layer->GetWindowImage()->Pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(Layer->GetWindowImage()->Pixel(20, 15), 0xFF00FF00u);
}

}  // namespace
