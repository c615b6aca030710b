/*
 * Paints small pieces for debugger views: stock gutter images, an N/A label, a dot and chevrons.
 * The image and the label go straight to the canvas at absolute coordinates and are skipped when
 * it is null; the dot and chevrons are drawn through DrawOnCanvasPixels in coordinates relative to
 * their rectangle.
 */
#include "Loomwatch/Source/OvDebugPaintUtils.h"

#include "Loomwatch/Source/OvGr32Canvas.h"
#include "Shared/OvGR32Helpers.h"
#include "gr32/GR32.h"
#include "vcl/DataModule.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

namespace loomwatch {

namespace {

// The first data module of that name decides: if its component is absent or of another type, the
// dynamic_cast yields null and the search ends there.
vcl::TCustomImageList* LargeGutterImages() {
  if (!vcl::Screen) return nullptr;
  for (int K = 0; K < vcl::Screen->DataModuleCount(); ++K) {
    vcl::TDataModule* M = vcl::Screen->DataModules(K);
    if (M->GetName() != "EnvironmentOptions") continue;
    return dynamic_cast<vcl::TCustomImageList*>(M->FindComponent("LargeGutterImages"));
  }
  return nullptr;
}

}  // namespace

void PaintIDEGutterImage(vcl::TCanvas* Canvas, const rtl::TRect& Rect, int Kind) {
  // Kind indexes this table, so kind 2 draws image 5; the bound of 4 in the check below must
  // follow the table's length.
  static constexpr int Images[] = {0, 3, 5, 6, 8};
  vcl::TCustomImageList* List = LargeGutterImages();
  if (!Canvas || !List || Kind < 0 || Kind > 4 || Images[Kind] >= List->Count()) return;
  // Both offsets use the width, as the IDE's images are square.
  const int W = List->GetWidth();
  for (int Y = 0; Y < List->GetHeight(); ++Y)
    for (int X = 0; X < W; ++X) {
      const vcl::TColor C = List->GetImagePixel(Images[Kind], X, Y);
      // Pixels equal to clNone are skipped, so the canvas stays visible there.
      if (C != vcl::clNone) Canvas->SetPixel(Rect.Left + (Rect.Width() - W) / 2 + X, Rect.Top + (Rect.Height() - W) / 2 + Y, C);
    }
}

// The font grows with the width: 17 gives (8 + 1) * 72 / 96 = 6 points, and very narrow rectangles
// stop at 1.
void PaintNotAvailableText(vcl::TCanvas* Canvas, const rtl::TRect& Rect) {
  if (!Canvas) return;
  vcl::TFont Saved;
  Saved.Assign(Canvas->GetFont());
  const vcl::TBrushStyle SavedBrush = Canvas->GetBrush()->GetStyle();
  vcl::TFont* F = Canvas->GetFont();
  // The system's message font (the class library's default font here), whatever the canvas had.
  vcl::TFont MessageFont;
  F->Assign(&MessageFont);
  F->SetStyle(vcl::TFontStyles{vcl::TFontStyle::fsBold});
  F->SetColor(vcl::clGrayText);
  // Pixels to points at 96 DPI.
  F->SetSize(std::max(1, (Rect.Width() / 2 + 1) * 72 / 96));
  Canvas->GetBrush()->SetStyle(vcl::TBrushStyle::bsClear);
  const rtl::TSize Size = Canvas->TextExtent("N/A");
  Canvas->TextOut(Rect.Left + (Rect.Width() - Size.cx) / 2, Rect.Top + (Rect.Height() - Size.cy) / 2, "N/A");
  Canvas->GetBrush()->SetStyle(SavedBrush);
  Canvas->SetFont(&Saved);
}

void PaintCallStackEntryDot(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color) {
  // Height 16 gives a radius of 3 and a centre 6 pixels from the right edge, so the dot ends 3
  // pixels before that edge.
  const float R = Rect.Height() / 4.0f - 1;
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) {
    const gr32::TColor32 C = OpaqueColor32(Color);
    penmark::DrawCircle(B, {Rect.Width() - 3 - R, Rect.Height() / 2.0f}, R, C, C);
  });
}

void PaintExpandedChevron(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color) {
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) { penmark::DrawChevronDown(B, B.BoundsRect(), OpaqueColor32(Color)); });
}

void PaintCollapsedChevron(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color) {
  DrawOnCanvasPixels(Canvas, Rect, [&](gr32::TBitmap32& B) { penmark::DrawChevronRight(B, B.BoundsRect(), OpaqueColor32(Color)); });
}

}  // namespace loomwatch
