#pragma once
// Image lists: numbered images of one size, for menu items, actions and tool windows. Images are kept
// as copies of the bitmaps added (cut into cells of Width pixels: a strip adds several images).
#include <cstdint>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Method.h"
#include "vcl/Graphics.h"

namespace vcl {

class TCustomImageList : public rtl::TComponent {
  OV_CLASS(TCustomImageList, rtl::TComponent)
public:
  explicit TCustomImageList(rtl::TComponent* AOwner = nullptr);
  TCustomImageList(int AWidth, int AHeight, rtl::TComponent* AOwner = nullptr);

  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  // Changing the size empties the list. Sizes below 1 count as 1.
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  void SetSize(int AWidth, int AHeight);
  int GetCount() const { return static_cast<int>(FImages.size()); }
  int Count() const { return GetCount(); }

  // Adds the bitmap's cells (its width divided by Width, at least one; pixels outside the bitmap
  // are transparent) and answers the index of the first; nullptr adds one empty image. Mask pixels
  // that are not black make the image's pixel transparent.
  int Add(TBitmap* Image, TBitmap* Mask = nullptr);
  // Like Add, with pixels of MaskColor transparent.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  // Appends copies of all images of Value (scaled cells are not made: images of another size are
  // cut or padded to this list's size) and answers the index the first of them got here; Count
  // when Value is nullptr or empty.
  int AddImages(TCustomImageList* Value);
  void Replace(int Index, TBitmap* Image, TBitmap* Mask = nullptr);
  // EListError "Image index out of range" outside 0 .. Count - 1 (Delete(-1) clears the list).
  virtual void Delete(int Index);
  void Clear();
  void Move(int CurIndex, int NewIndex);
  // Copies image Index into Image (sized Width x Height); transparent pixels take the bitmap's
  // TransparentColor (clNone when it has none). False for an index out of range.
  bool GetBitmap(int Index, TBitmap* Image) const;
  // A pixel of an image; clNone for a transparent pixel or an index or point out of range.
  TColor GetImagePixel(int Index, int X, int Y) const;
  // Draws image Index with its top-left at (X, Y) of Canvas, in grey when not Enabled; nothing for an
  // index out of range.
  virtual void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);

  rtl::TNotifyEvent OnChange;

protected:
  virtual void Change();

private:
  struct TImage {
    std::vector<TColor> Pixels;  // Width x Height, clNone for transparent
  };
  TImage MakeImage(TBitmap* Image, TBitmap* Mask, int CellX, bool UseMaskColor, TColor MaskColor) const;
  int AddCells(TBitmap* Image, TBitmap* Mask, bool UseMaskColor, TColor MaskColor);

  int FWidth = 16;
  int FHeight = 16;
  std::vector<TImage> FImages;
};

class TImageList : public TCustomImageList {
  OV_CLASS(TImageList, TCustomImageList)
public:
  explicit TImageList(rtl::TComponent* AOwner = nullptr) : TCustomImageList(AOwner) {}
  TImageList(int AWidth, int AHeight, rtl::TComponent* AOwner = nullptr)
      : TCustomImageList(AWidth, AHeight, AOwner) {}
};

}  // namespace vcl
