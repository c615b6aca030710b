#include "vcl/Graphics.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"

namespace vcl {

OV_DEFINE_CLASS(TFont, "Vcl.Graphics") {}
OV_DEFINE_CLASS(TCanvas, "Vcl.Graphics") {}
OV_DEFINE_CLASS(TBitmap, "Vcl.Graphics") {}

void TFont::Assign(rtl::TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    FName = F->FName;
    FSize = F->FSize;
    FColor = F->FColor;
    FStyle = F->FStyle;
    return;
  }
  inherited::Assign(Source);
}

TCanvas::TCanvas() : FFont(rtl::Create<TFont>()) {}

TCanvas::~TCanvas() { FFont->Free(); }

TBitmap::TBitmap() : FCanvas(rtl::Create<TCanvas>()) {}

TBitmap::TBitmap(int AWidth, int AHeight) : TBitmap() { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() { FCanvas->Free(); }

void TBitmap::Assign(rtl::TPersistent* Source) {
  if (!Source) {
    SetSize(0, 0);
    return;
  }
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    if (B == this) return;
    FWidth = B->FWidth;
    FHeight = B->FHeight;
    FPixels = B->FPixels;
    FTransparent = B->FTransparent;
    FTransparentColor = B->FTransparentColor;
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (AWidth == FWidth && AHeight == FHeight) return;
  std::vector<TColor> P(static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight), clBlack);
  for (int Y = 0; Y < std::min(AHeight, FHeight); ++Y)
    for (int X = 0; X < std::min(AWidth, FWidth); ++X)
      P[static_cast<size_t>(Y) * AWidth + X] = FPixels[static_cast<size_t>(Y) * FWidth + X];
  FPixels = std::move(P);
  FWidth = AWidth;
  FHeight = AHeight;
}

TColor TBitmap::GetPixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
  return FPixels[static_cast<size_t>(Y) * FWidth + X];
}

void TBitmap::SetPixel(int X, int Y, TColor Value) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  FPixels[static_cast<size_t>(Y) * FWidth + X] = Value;
}

void TBitmap::Fill(TColor Value) { std::fill(FPixels.begin(), FPixels.end(), Value); }

}  // namespace vcl
