#pragma once
// Image collections and virtual image lists.
//
// A collection holds named images, each from one or more sources of different sizes (PNG pictures with
// their alpha). Asked for an image at a size, it scales the smallest source at least that large (the
// largest when none is), so that every list draws its images from one set of pictures. A virtual image
// list is an image list whose images are collection items, by name or index, drawn at the list's
// size; it is made again whenever the collection or its size change, except that a change of one
// collection item (added, given another source, deleted) makes again only the list items that refer
// to it, and an item added to the list makes only its own picture, so that a list of many images grows
// and shrinks in linear time. Disabled images can be drawn in grey.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Image.h"
#include "rtl/Classes.h"
#include "vcl/ImgList.h"

namespace vcl {

class TBitmap;
class TCanvas;

class TImageCollection : public rtl::TComponent {
  OV_CLASS(TImageCollection, rtl::TComponent)
public:
  explicit TImageCollection(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  // Adds a source to the item named Name (made at the end when new); answers the item's index.
  int Add(const std::string& Name, const gfx::TImage& Source);
  // The same from a PNG file (EInOutError when it cannot be read).
  int AddFromFile(const std::string& Name, const std::string& FileName);
  void Delete(int Index);
  void Clear();
  // -1 when no item has that name (ignoring case).
  int GetIndexByName(const std::string& Name) const;
  std::string GetNameByIndex(int Index) const;
  int SourceCount(int Index) const;
  // Item Index at Width x Height with its alpha; an empty image for an index out of range.
  gfx::TImage GetImage(int Index, int Width, int Height) const;
  // The same as a new bitmap (the caller frees it); nullptr for an index out of range.
  TBitmap* GetBitmap(int Index, int Width, int Height) const;
  // Tells the lists using the collection.
  rtl::TNotifyEvent OnChange;

private:
  friend class TVirtualImageList;
  struct TItem {
    std::string Name;
    std::vector<gfx::TImage> Sources;
    // The item at the sizes asked for so far (made once per size; dropped when a source is added).
    mutable std::map<std::pair<int, int>, gfx::TImage> Sized;
  };
  void Changed();
  // Item Index (named Name) was added, changed or deleted: the lists make again what refers to it.
  void ItemChanged(int Index, const std::string& Name, bool Deleted);
  std::vector<TItem> FItems;
  std::vector<class TVirtualImageList*> FLists;
};

class TVirtualImageList : public TCustomImageList {
  OV_CLASS(TVirtualImageList, TCustomImageList)
public:
  explicit TVirtualImageList(rtl::TComponent* AOwner = nullptr);
  ~TVirtualImageList() override;

  TImageCollection* GetImageCollection() const { return FCollection; }
  void SetImageCollection(TImageCollection* Value);
  // Adds the collection item CollectionName (or, with an empty name, CollectionIndex) under Name
  // (the collection name when empty); answers the list index.
  int Add(const std::string& Name, const std::string& CollectionName, int CollectionIndex = -1);
  // Adds every collection item in order.
  void AutoFill();
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  std::string GetItemName(int Index) const;
  // -1 when none.
  int GetIndexByName(const std::string& Name) const;
  // Takes the item out with its picture (the items after it move up); -1 takes them all. Errors as
  // the image list's.
  void Delete(int Index) override;
  bool GetDisabledGrayscale() const { return FDisabledGrayscale; }
  void SetDisabledGrayscale(bool Value) { FDisabledGrayscale = Value; }
  // Image Index at the list's size, with alpha (empty for an index out of range).
  const gfx::TImage& GetAlphaImage(int Index) const;
  // Draws with the alpha kept; disabled ones grey when DisabledGrayscale.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) override;
  // Makes the images again from the collection.
  void UpdateImageList();

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  friend class TImageCollection;
  struct TItem {
    std::string Name, CollectionName;
    int CollectionIndex;
  };
  // The picture of an item: its alpha image and the plain cell and mask the image list keeps.
  gfx::TImage ItemImage(const TItem& It) const;
  void StoreImage(int Index, gfx::TImage Img);
  // Collection item Index (named Name) changed: the items that refer to it are made again.
  void CollectionItemChanged(int Index, const std::string& Name, bool Deleted);
  std::vector<TItem> FItems;
  std::vector<gfx::TImage> FAlpha;
  TImageCollection* FCollection = nullptr;
  bool FDisabledGrayscale = true;
};

}  // namespace vcl
