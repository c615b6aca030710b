/*
 * Keeps a list of equally sized pictures as arrays of colours in memory, with clNone marking a
 * see-through pixel. Bitmaps come in through MakeImage, which settles transparency once, so
 * drawing and reading back need only test for clNone. An array holds FWidth * FHeight colours row
 * by row, and the pixel arithmetic relies on that, which is why a new size empties the list.
 * Methods that alter the list finish with Change, so an OnChange handler sees the new state.
 */
#include "vcl/ImgList.h"

#include <algorithm>
#include <string>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace vcl {

OV_DEFINE_CLASS(TCustomImageList, "Vcl.ImgList") {}
OV_DEFINE_CLASS(TImageList, "Vcl.ImgList") {}

TCustomImageList::TCustomImageList(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TCustomImageList::TCustomImageList(int AWidth, int AHeight, rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  FWidth = std::max(1, AWidth);
  FHeight = std::max(1, AHeight);
}

void TCustomImageList::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(1, AWidth);
  AHeight = std::max(1, AHeight);
  // The comparison follows the clamp, so asking a 1 x 1 list for 0 x 0 changes nothing and keeps
  // its pictures.
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  FImages.clear();
  Change();
}

// Cuts one cell out of Image, from column CellX and row 0. The result starts fully transparent and
// only opaque source pixels are written, so a null bitmap gives an empty picture and a small one
// leaves the rest of the cell see-through.
TCustomImageList::TImage TCustomImageList::MakeImage(TBitmap* Image, TBitmap* Mask, int CellX, bool UseMaskColor,
                                                     TColor MaskColor) const {
  TImage R;
  R.Pixels.assign(static_cast<size_t>(FWidth) * FHeight, clNone);
  if (!Image) return R;
  for (int Y = 0; Y < FHeight; ++Y)
    for (int X = 0; X < FWidth; ++X) {
      int SX = CellX + X;
      if (SX >= Image->GetWidth() || Y >= Image->GetHeight()) continue;
      TColor C = Image->GetPixel(SX, Y);
      if (UseMaskColor && C == MaskColor) continue;
      if (Mask && !Mask->Empty()) {
        // A mask pixel that is black or clNone keeps the image pixel; another colour hides it.
        TColor M = Mask->GetPixel(SX, Y);
        if (M != clNone && M != clBlack) continue;
      }
      R.Pixels[static_cast<size_t>(Y) * FWidth + X] = C;
    }
  return R;
}

int TCustomImageList::AddCells(TBitmap* Image, TBitmap* Mask, bool UseMaskColor, TColor MaskColor) {
  int First = GetCount();
  // A wide bitmap is read as a strip of cells. With 16-pixel cells, a width of 50 gives 3 pictures
  // and the last 2 columns are dropped; a width of 10 still gives one.
  int Cells = Image ? std::max(1, Image->GetWidth() / FWidth) : 1;
  for (int I = 0; I < Cells; ++I) FImages.push_back(MakeImage(Image, Mask, I * FWidth, UseMaskColor, MaskColor));
  Change();
  return First;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) { return AddCells(Image, Mask, false, clNone); }

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) { return AddCells(Image, nullptr, true, MaskColor); }

// Pictures of another size are cropped or padded from the top left corner, not scaled. The result
// is the index of the first added picture, or the present count when there is nothing to add.
int TCustomImageList::AddImages(TCustomImageList* Value) {
  int First = GetCount();
  if (!Value || Value->GetCount() == 0) return First;
  // A copy first: Value may be this list.
  std::vector<TImage> Source = Value->FImages;
  int SW = Value->FWidth, SH = Value->FHeight;
  for (const TImage& S : Source) {
    TImage R;
    R.Pixels.assign(static_cast<size_t>(FWidth) * FHeight, clNone);
    for (int Y = 0; Y < std::min(FHeight, SH); ++Y)
      for (int X = 0; X < std::min(FWidth, SW); ++X)
        R.Pixels[static_cast<size_t>(Y) * FWidth + X] = S.Pixels[static_cast<size_t>(Y) * SW + X];
    FImages.push_back(std::move(R));
  }
  Change();
  return First;
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index >= GetCount()) throw rtl::EListError("Image index out of range");
  FImages[static_cast<size_t>(Index)] = MakeImage(Image, Mask, 0, false, clNone);
  Change();
}

void TCustomImageList::Delete(int Index) {
  if (Index == -1) {
    Clear();
    return;
  }
  if (Index < 0 || Index >= GetCount()) throw rtl::EListError("Image index out of range");
  FImages.erase(FImages.begin() + Index);
  Change();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Change();
}

// NewIndex is the place in the finished list: moving 0 to 2 in A, B, C gives B, C, A.
void TCustomImageList::Move(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= GetCount() || NewIndex < 0 || NewIndex >= GetCount())
    throw rtl::EListError("Image index out of range");
  if (CurIndex == NewIndex) return;
  TImage I = std::move(FImages[static_cast<size_t>(CurIndex)]);
  FImages.erase(FImages.begin() + CurIndex);
  FImages.insert(FImages.begin() + NewIndex, std::move(I));
  Change();
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
  if (!Image || Index < 0 || Index >= GetCount()) return false;
  Image->SetSize(FWidth, FHeight);
  TColor Transparent = Image->GetTransparentColor() == clDefault ? clNone : Image->GetTransparentColor();
  const TImage& I = FImages[static_cast<size_t>(Index)];
  for (int Y = 0; Y < FHeight; ++Y)
    for (int X = 0; X < FWidth; ++X) {
      TColor C = I.Pixels[static_cast<size_t>(Y) * FWidth + X];
      Image->SetPixel(X, Y, C == clNone ? Transparent : C);
    }
  return true;
}

TColor TCustomImageList::GetImagePixel(int Index, int X, int Y) const {
  if (Index < 0 || Index >= GetCount() || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
  return FImages[static_cast<size_t>(Index)].Pixels[static_cast<size_t>(Y) * FWidth + X];
}

void TCustomImageList::Change() {
  if (OnChange) OnChange(this);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  if (!Canvas || Index < 0 || Index >= Count()) return;
  for (int IY = 0; IY < FHeight; ++IY)
    for (int IX = 0; IX < FWidth; ++IX) {
      TColor C = GetImagePixel(Index, IX, IY);
      if (C == clNone) continue;
      if (!Enabled) {
        // Disabled images are drawn in grey of the same brightness, lightened.
        const int L = (GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11) / 100;
        // Maps brightness 0..255 to 128..255, so black becomes mid grey, white stays white and the
        // value fits a byte.
        const auto G = static_cast<uint8_t>(128 + L / 2);
        C = RGB(G, G, G);
      }
      Canvas->SetPixel(X + IX, Y + IY, C);
    }
}

}  // namespace vcl
