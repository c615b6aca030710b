#include "Loomwatch/Source/OvSharedGraphics.h"

namespace loomwatch {

int AddBitmapToImageCollection(vcl::TImageCollection* Collection, const gr32::TBitmap32& Bitmap, const std::string& Name) {
  if (!Collection) return -1;
  // The collection tells its lists itself when an item is added.
  return Collection->Add(Name, Bitmap.Image());
}

int LastImageIndex(vcl::TVirtualImageList* VirtualImageList, int CollectionIndex) {
  if (!VirtualImageList) return -1;
  VirtualImageList->Add("", "", CollectionIndex);
  return VirtualImageList->ItemCount() - 1;
}

void PaintThemedCellBackground(vcl::TCanvas* Canvas, const rtl::TRect& Rect, bool Focused) {
  if (!Canvas) return;
  const vcl::TColor Saved = Canvas->GetBrush()->GetColor();
  const vcl::TBrushStyle SavedStyle = Canvas->GetBrush()->GetStyle();
  // The stand-in's themes share one fixed system scheme, so the theme's colour is the resolved one.
  Canvas->GetBrush()->SetColor(vcl::ColorToRGB(Focused ? vcl::clHighlight : vcl::clBtnFace));
  Canvas->FillRect(Rect);
  Canvas->GetBrush()->SetColor(Saved);
  Canvas->GetBrush()->SetStyle(SavedStyle);
}

}  // namespace loomwatch
