/*
 * Keeps an ordered list of items that the collection owns, and reports changes to it through
 * Update and Notify. Joining and leaving run through InsertItem and RemoveItem, whether started by
 * the collection, by an item's constructor or by its destructor, so the list and the item's back
 * pointer change together. BeginUpdate and EndUpdate nest, and Update is held back until the count
 * is zero again.
 */
#include "rtl/Collection.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace rtl {

OV_DEFINE_CLASS(TCollectionItem, "System.Classes") {}
OV_DEFINE_CLASS(TCollection, "System.Classes") {}
OV_DEFINE_CLASS(TOwnedCollection, "System.Classes") {}

TCollectionItem::TCollectionItem(TCollection* ACollection) { SetCollection(ACollection); }

TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int32_t TCollectionItem::GetIndex() const {
  if (!FCollection) return -1;
  const auto& Items = FCollection->FItems;
  return static_cast<int32_t>(std::find(Items.begin(), Items.end(), this) - Items.begin());
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

std::string TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(GetIndex()) + "]";
}

// Passes this item when it alone changed, or null to mean the whole collection.
void TCollectionItem::Changed(bool AllItems) {
  if (!FCollection || FCollection->FUpdateCount > 0) return;
  FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TCollectionItemFactory AItemClass) : FItemClass(std::move(AItemClass)) {}

// Starting the count at 1 means Clear raises it to 2 and brings it back to 1, never to the 0 at
// which Update would be called.
TCollection::~TCollection() {
  FUpdateCount = 1;  // no change reports while dying
  Clear();
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* Item = FItemClass(this);
  // The factory's item has usually joined through its constructor already; this covers one built
  // without the collection.
  if (Item->GetCollection() != this) Item->SetCollection(this);
  return Item;
}

TCollectionItem* TCollection::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FItems[static_cast<std::size_t>(Index)];
}

void TCollection::Delete(int32_t Index) {
  TCollectionItem* Item = GetItem(Index);
  Notify(Item, TCollectionNotification::cnDeleting);
  // Freeing the item runs its destructor, which calls RemoveItem. Listeners thus get cnDeleting
  // and then cnExtracting, and Clear's loop relies on the list shrinking here.
  Item->Free();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) Delete(Count() - 1);
  EndUpdate();
}

void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* From = dynamic_cast<TCollection*>(Source);
  if (!From) {
    TPersistent::Assign(Source);
    return;
  }
  // Must come before Clear, which would otherwise empty the source as well.
  if (From == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int32_t I = 0; I < From->Count(); ++I) Add()->Assign(From->GetItem(I));
  } catch (...) {
    // Keeps the count balanced when a copy throws. Items copied so far stay, and the old ones are
    // gone.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // Numbers only go up, so an item that leaves and joins again gets a new ID.
  Item->FID = FNextID++;
  Notify(Item, TCollectionNotification::cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  if (It == FItems.end()) return;
  // Sent before the erase, so the item's index and collection are still valid in the handler.
  Notify(Item, TCollectionNotification::cnExtracting);
  FItems.erase(It);
  Item->FCollection = nullptr;
  Changed();
}

}  // namespace rtl
