/*
 * Keeps named pictures in several source sizes and supplies image lists with copies scaled to
 * their own size. A list registers in the collection's FLists when it is attached, and the
 * collection calls it back on every change. The list then fetches pictures through ItemImage and
 * stores each one twice: as a plain bitmap with a mask in the base list, and with full alpha in
 * FAlpha, which Draw uses. FItems, FAlpha and the base list run in parallel by index, and a
 * mismatch in their counts leads to a full rebuild.
 */
#include "vcl/ImageCollection.h"

#include <algorithm>

#include "ComponentRef.h"
#include "gfx/Painter.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

namespace vcl {

OV_DEFINE_CLASS(TImageCollection, "Vcl.ImageCollection") {}
OV_DEFINE_CLASS(TVirtualImageList, "Vcl.VirtualImageList") {}

namespace {

// An empty source still gives an image of the requested size. Going from 32 to 16 pixels scales by
// 0.5.
gfx::TImage Scaled(const gfx::TImage& Source, int Width, int Height) {
  gfx::TImage R(Width, Height);
  if (Source.IsEmpty() || Width <= 0 || Height <= 0) return R;
  gfx::TPainter P(R);
  P.SetTransform(gfx::TAffine::Scaling(static_cast<double>(Width) / Source.Width(),
                                       static_cast<double>(Height) / Source.Height()));
  P.DrawImage(Source, 0, 0);
  return R;
}

// Grey of the same brightness, lighter, alpha kept.
gfx::TImage Greyed(const gfx::TImage& Source) {
  gfx::TImage R = Source;
  for (int Y = 0; Y < R.Height(); ++Y)
    for (int X = 0; X < R.Width(); ++X) {
      const uint32_t C = R.Pixel(X, Y);
      const uint32_t L = (((C >> 16) & 0xFF) * 30 + ((C >> 8) & 0xFF) * 59 + (C & 0xFF) * 11) / 100;
      // Maps brightness 0 to 255 onto 128 to 255. Pure red has brightness 76 and becomes 166 in
      // all three channels.
      const uint32_t G = 128 + L / 2;
      R.SetPixel(X, Y, (C & 0xFF000000u) | (G << 16) | (G << 8) | G);
    }
  return R;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TImageCollection

int TImageCollection::GetIndexByName(const std::string& Name) const {
  // Case is ignored and the first match wins.
  for (size_t I = 0; I < FItems.size(); ++I)
    if (rtl::SameText(FItems[I].Name, Name)) return static_cast<int>(I);
  return -1;
}

std::string TImageCollection::GetNameByIndex(int Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].Name : std::string();
}

int TImageCollection::SourceCount(int Index) const {
  return Index >= 0 && Index < Count() ? static_cast<int>(FItems[static_cast<size_t>(Index)].Sources.size()) : 0;
}

// A name that exists already gains another source size and keeps its index; a new name is
// appended.
int TImageCollection::Add(const std::string& Name, const gfx::TImage& Source) {
  int I = GetIndexByName(Name);
  if (I < 0) {
    FItems.push_back({Name, {}, {}});
    I = Count() - 1;
  }
  FItems[static_cast<size_t>(I)].Sources.push_back(Source);
  // The new source may suit a cached size better than the one it was scaled from.
  FItems[static_cast<size_t>(I)].Sized.clear();
  ItemChanged(I, FItems[static_cast<size_t>(I)].Name, false);
  return I;
}

int TImageCollection::AddFromFile(const std::string& Name, const std::string& FileName) {
  return Add(Name, gfx::TImage::LoadPNG(FileName));
}

void TImageCollection::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  // Copied before the erase, because lists that refer to the item by name need it afterwards.
  const std::string Name = FItems[static_cast<size_t>(Index)].Name;
  FItems.erase(FItems.begin() + Index);
  ItemChanged(Index, Name, true);
}

void TImageCollection::Clear() {
  FItems.clear();
  Changed();
}

gfx::TImage TImageCollection::GetImage(int Index, int Width, int Height) const {
  if (Index < 0 || Index >= Count() || FItems[static_cast<size_t>(Index)].Sources.empty()) return {};
  const auto& Sources = FItems[static_cast<size_t>(Index)].Sources;
  // The smallest source that is large enough scales down best; else the largest there is.
  const gfx::TImage* Best = nullptr;
  // With sources 16, 32 and 48 pixels square, a request for 24 takes 32, and a request for 64
  // falls back to 48 and enlarges it.
  for (const gfx::TImage& S : Sources)
    if (S.Width() >= Width && S.Height() >= Height && (!Best || S.Width() < Best->Width())) Best = &S;
  if (!Best)
    for (const gfx::TImage& S : Sources)
      if (!Best || S.Width() > Best->Width()) Best = &S;
  // An exact fit needs no scaling and is not put in the cache.
  if (Best->Width() == Width && Best->Height() == Height) return *Best;
  // Every list of a size draws the item from one scaled picture.
  auto& Sized = FItems[static_cast<size_t>(Index)].Sized;
  auto It = Sized.find({Width, Height});
  if (It == Sized.end()) It = Sized.emplace(std::make_pair(Width, Height), Scaled(*Best, Width, Height)).first;
  return It->second;
}

// The caller owns the bitmap and has to free it. An index out of range gives null.
TBitmap* TImageCollection::GetBitmap(int Index, int Width, int Height) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  auto* B = rtl::Create<TBitmap>(Width, Height);
  B->GetImage() = GetImage(Index, Width, Height);
  return B;
}

void TImageCollection::Changed() {
  // Runs over a copy of FLists, so a list that attaches or detaches during the calls does not
  // disturb the loop. OnChange follows once the lists are up to date.
  for (TVirtualImageList* L : std::vector<TVirtualImageList*>(FLists)) L->UpdateImageList();
  if (OnChange) OnChange(this);
}

void TImageCollection::ItemChanged(int Index, const std::string& Name, bool Deleted) {
  for (TVirtualImageList* L : std::vector<TVirtualImageList*>(FLists)) L->CollectionItemChanged(Index, Name, Deleted);
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------------
// TVirtualImageList

TVirtualImageList::TVirtualImageList(rtl::TComponent* AOwner) : TCustomImageList(AOwner) {}

// Takes the list out of the collection's FLists, so later changes do not call a destroyed object.
TVirtualImageList::~TVirtualImageList() { SetImageCollection(nullptr); }

void TVirtualImageList::SetImageCollection(TImageCollection* Value) {
  if (FCollection) std::erase(FCollection->FLists, this);
  if (!ReplaceReference(this, FCollection, Value)) return;
  if (FCollection) FCollection->FLists.push_back(this);
  UpdateImageList();
}

void TVirtualImageList::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FCollection) {
    // Cleared before the rebuild, so ItemImage does not use a collection that is going away; the
    // items stay, with empty pictures.
    FCollection = nullptr;
    UpdateImageList();
  }
}

int TVirtualImageList::Add(const std::string& Name, const std::string& CollectionName, int CollectionIndex) {
  // The item is already in FItems when the counts are compared: with 3 complete pictures there are
  // now 4 items, and the new picture is stored at index 3.
  FItems.push_back({Name.empty() ? CollectionName : Name, CollectionName, CollectionIndex});
  // Only the new picture is made while the list is whole.
  if (FAlpha.size() + 1 == FItems.size() && GetCount() + 1 == ItemCount())
    StoreImage(ItemCount() - 1, ItemImage(FItems.back()));
  else
    UpdateImageList();
  return ItemCount() - 1;
}

void TVirtualImageList::AutoFill() {
  if (!FCollection) return;
  // Appends to the items already there, so a second call lists the collection twice. The pictures
  // are built once, after the loop.
  for (int I = 0; I < FCollection->Count(); ++I) FItems.push_back({FCollection->GetNameByIndex(I), FCollection->GetNameByIndex(I), I});
  UpdateImageList();
}

std::string TVirtualImageList::GetItemName(int Index) const {
  return Index >= 0 && Index < ItemCount() ? FItems[static_cast<size_t>(Index)].Name : std::string();
}

int TVirtualImageList::GetIndexByName(const std::string& Name) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (rtl::SameText(FItems[I].Name, Name)) return static_cast<int>(I);
  return -1;
}

void TVirtualImageList::Delete(int Index) {
  // The items go before the picture, so that the change the list reports already sees them gone; a
  // bad index changes nothing (the list's own check raises).
  if (Index == -1) {
    FItems.clear();
    FAlpha.clear();
  } else if (Index >= 0 && Index < GetCount()) {
    // Each part is checked against its own length, as the three can differ while pictures are out
    // of date.
    if (Index < ItemCount()) FItems.erase(FItems.begin() + Index);
    if (Index < static_cast<int>(FAlpha.size())) FAlpha.erase(FAlpha.begin() + Index);
  }
  TCustomImageList::Delete(Index);
}

// A collection name takes precedence over the index and is looked up on each call, so it survives
// reordering. When nothing is found, an image of the list's size takes the place, which keeps
// later indexes in line.
gfx::TImage TVirtualImageList::ItemImage(const TItem& It) const {
  const int CI = It.CollectionName.empty() || !FCollection ? It.CollectionIndex : FCollection->GetIndexByName(It.CollectionName);
  gfx::TImage Img = FCollection ? FCollection->GetImage(CI, GetWidth(), GetHeight()) : gfx::TImage();
  if (Img.IsEmpty()) Img = gfx::TImage(GetWidth(), GetHeight());
  return Img;
}

// Replaces the picture at an existing index, otherwise appends one at the end.
void TVirtualImageList::StoreImage(int Index, gfx::TImage Img) {
  // The plain cells keep what is mostly opaque, for readers of single pixels.
  auto* Cell = rtl::Create<TBitmap>(GetWidth(), GetHeight());
  auto* Mask = rtl::Create<TBitmap>(GetWidth(), GetHeight());
  for (int Y = 0; Y < GetHeight(); ++Y)
    for (int X = 0; X < GetWidth(); ++X) {
      const uint32_t C = Img.Pixel(X, Y);
      Cell->SetPixel(X, Y, RGB(static_cast<uint8_t>(C >> 16), static_cast<uint8_t>(C >> 8), static_cast<uint8_t>(C)));
      // Alpha 128 and above counts as opaque and gives black in the mask; 127 and below gives
      // white.
      Mask->SetPixel(X, Y, (C >> 24) >= 128 ? clBlack : clWhite);
    }
  if (Index < GetCount()) {
    Replace(Index, Cell, Mask);
    FAlpha[static_cast<size_t>(Index)] = std::move(Img);
  } else {
    TCustomImageList::Add(Cell, Mask);
    FAlpha.push_back(std::move(Img));
  }
  Cell->Free();
  Mask->Free();
}

void TVirtualImageList::CollectionItemChanged(int Index, const std::string& Name, bool Deleted) {
  // Single pictures can be replaced only while all three parts line up.
  if (FAlpha.size() != FItems.size() || GetCount() != ItemCount()) return UpdateImageList();
  for (size_t K = 0; K < FItems.size(); ++K) {
    const TItem& It = FItems[K];
    // By name only the items of that name see the change; by index the item itself, and after a
    // deletion every item behind it.
    const bool Affected = It.CollectionName.empty() || !FCollection
                              ? It.CollectionIndex == Index || (Deleted && It.CollectionIndex > Index)
                              : rtl::SameText(It.CollectionName, Name);
    if (Affected) StoreImage(static_cast<int>(K), ItemImage(It));
  }
}

void TVirtualImageList::UpdateImageList() {
  FAlpha.clear();
  Clear();
  // Passing GetCount() as the index makes StoreImage append each picture in item order.
  for (const TItem& It : FItems) StoreImage(GetCount(), ItemImage(It));
}

// The reference may point into FAlpha, so it must not be kept across a change of the list.
const gfx::TImage& TVirtualImageList::GetAlphaImage(int Index) const {
  static const gfx::TImage None;
  return Index >= 0 && Index < static_cast<int>(FAlpha.size()) ? FAlpha[static_cast<size_t>(Index)] : None;
}

void TVirtualImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  // A picture whose size differs from the list's was made before the size changed, so all are
  // rebuilt. The image is fetched only afterwards, since the rebuild replaces FAlpha.
  if (GetAlphaImage(Index).Width() != GetWidth() || GetAlphaImage(Index).Height() != GetHeight()) UpdateImageList();
  const gfx::TImage& Img = GetAlphaImage(Index);
  if (Img.IsEmpty() || !Canvas) return;
  auto* B = rtl::Create<TBitmap>(Img.Width(), Img.Height());
  // Works on a copy, so greying leaves the stored picture as it is.
  B->GetImage() = (!Enabled && FDisabledGrayscale) ? Greyed(Img) : Img;
  try {
    Canvas->Draw(X, Y, B);
  } catch (...) {
    B->Free();
    throw;
  }
  B->Free();
}

}  // namespace vcl
