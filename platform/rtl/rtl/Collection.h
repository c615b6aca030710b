#pragma once
// Collections of the class library: TCollection holds items of one item class (made by its factory),
// TCollectionItem knows its collection and reports its changes to it, TOwnedCollection answers its
// owner. An item reports a change of itself (Changed(false): the collection's Update(item)) or of all
// items (Changed(true): Update(nullptr)); while the collection is inside BeginUpdate/EndUpdate nothing
// is reported, and EndUpdate reports a change of all items.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Classes.h"

namespace rtl {

class TCollection;

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  OV_CLASS(TCollectionItem, TPersistent)
public:
  // Joins the collection (when given) at its end.
  explicit TCollectionItem(TCollection* ACollection);
  ~TCollectionItem() override;  // leaves its collection

  TCollection* GetCollection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  int32_t GetIndex() const;
  int32_t GetID() const { return FID; }
  // The class name by default.
  virtual std::string GetDisplayName() const;
  // Reports a change of the item; the base keeps no name.
  virtual void SetDisplayName(const std::string& Value);
  TPersistent* GetOwner() const override;
  std::string GetNamePath() const override;

protected:
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int32_t FID = 0;
};

using TCollectionItemFactory = std::function<TCollectionItem*(TCollection*)>;

class TCollection : public TPersistent {
  OV_CLASS(TCollection, TPersistent)
public:
  explicit TCollection(TCollectionItemFactory AItemClass);
  ~TCollection() override;  // frees its items

  TCollectionItem* Add();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError "List index out of bounds (<i>)" outside 0..Count-1.
  TCollectionItem* GetItem(int32_t Index) const;
  void Delete(int32_t Index);
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }
  // From another collection: the items are made anew and each copies its source item (Assign).
  void Assign(TPersistent* Source) override;

protected:
  // A change of Item, or of all items (nullptr).
  virtual void Update(TCollectionItem* Item);
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TCollectionItemFactory FItemClass;
  std::vector<TCollectionItem*> FItems;
  int32_t FNextID = 0;
  int32_t FUpdateCount = 0;
};

class TOwnedCollection : public TCollection {
  OV_CLASS(TOwnedCollection, TCollection)
public:
  TOwnedCollection(TPersistent* AOwner, TCollectionItemFactory AItemClass)
      : TCollection(std::move(AItemClass)), FOwner(AOwner) {}
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TPersistent* FOwner;
};

// An item factory for an item class whose constructor takes the collection.
template <class T>
TCollectionItemFactory ItemClassOf() {
  return [](TCollection* C) -> TCollectionItem* { return new T(C); };
}

}  // namespace rtl
