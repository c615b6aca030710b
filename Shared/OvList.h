#pragma once
// The library's own generic lists behind IOvAPIReadOnlyList<T> and IOvList<T>, and their enumerator.
//
// Interface items are held as counted references and compared by the object that implements them;
// object items (T a TObject descendant, such as TWinControl) are plain pointers, neither counted nor
// freed by the list. Valid indexes are 0..Count-1, and 0..Count for Insert; others raise
// EArgumentOutOfRangeException.
//
// The enumerator reads the live list at every step (no snapshot): MoveNext advances, then compares
// with the count of that moment, and GetCurrent reads the item at the position then. So an item
// appended during a walk is reached in the same walk, and removing the current item skips the next.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/Exceptions.h"
#include "rtl/InterfacedObject.h"

namespace penmark {

namespace detail {
[[noreturn]] void RaiseListIndexError(int32_t Index, int32_t Count);

inline void CheckListIndex(int32_t Index, size_t Count) {
  if (Index < 0 || static_cast<size_t>(Index) >= Count) RaiseListIndexError(Index, static_cast<int32_t>(Count));
}

// Two list items are the same when they are the same pointer or their implementing objects are.
template <class T>
bool SameItem(const TOvItem<T>& A, const TOvItem<T>& B) {
  if constexpr (std::is_pointer_v<TOvItem<T>>) {
    return A == B;
  } else {
    if (A.Get() == B.Get()) return true;
    if (!A || !B) return false;
    rtl::TObject* Obj = rtl::GetObjectOf(A);
    return Obj && Obj == rtl::GetObjectOf(B);
  }
}
}  // namespace detail

// The backing store of a list; several lists may share one (CreateWrapping).
template <class T>
using TOvBackingList = std::vector<TOvItem<T>>;
template <class T>
using TOvBackingListRef = std::shared_ptr<TOvBackingList<T>>;

template <class T>
class TOvReadOnlyListEnumerator : public rtl::TInterfacedObject, public IOvAPIEnumerator<T> {
  OV_INTERFACES(rtl::TInterfacedObject, IOvAPIEnumerator<T>)
public:
  // Keeps the list alive for the walk.
  explicit TOvReadOnlyListEnumerator(IOvAPIReadOnlyList<T>* List) : FList(List) {
    OV_ASSERT(FList);
  }

  TOvItem<T> GetCurrent() override { return FList->GetItem(FCurrent); }
  bool MoveNext() override {
    ++FCurrent;
    return FCurrent < FList->GetCount();
  }
  void Reset() override { FCurrent = -1; }

private:
  rtl::IPtr<IOvAPIReadOnlyList<T>> FList;
  int32_t FCurrent = -1;
};

template <class T>
class TOvReadOnlyList : public rtl::TInterfacedObject, public IOvAPIReadOnlyList<T> {
  OV_INTERFACES(rtl::TInterfacedObject, IOvAPIEnumerable<T>, IOvAPIReadOnlyList<T>)
public:
  // Create: a new, empty backing list.
  TOvReadOnlyList() : FList(std::make_shared<TOvBackingList<T>>()) {}
  // CreateWrapping: shares List, copying nothing.
  explicit TOvReadOnlyList(TOvBackingListRef<T> List) : FList(std::move(List)) { OV_ASSERT(FList); }
  static rtl::IPtr<TOvReadOnlyList> CreateWrapping(TOvBackingListRef<T> List) {
    return rtl::New<TOvReadOnlyList>(std::move(List));
  }

  rtl::IPtr<IOvAPIEnumerator<T>> GetEnumerator() override {
    return rtl::NewAs<IOvAPIEnumerator<T>, TOvReadOnlyListEnumerator<T>>(
        static_cast<IOvAPIReadOnlyList<T>*>(this));
  }
  TOvItem<T> GetItem(int32_t Index) override {
    detail::CheckListIndex(Index, FList->size());
    return (*FList)[Index];
  }
  int32_t GetCount() override { return static_cast<int32_t>(FList->size()); }

  const TOvBackingListRef<T>& BackingList() const { return FList; }

protected:
  // Reached through IOvList<T> only.
  void SetItem(int32_t Index, const TOvItem<T>& Item) {
    detail::CheckListIndex(Index, FList->size());
    (*FList)[Index] = Item;
  }

  TOvBackingListRef<T> FList;
};

template <class T>
class TOvList : public TOvReadOnlyList<T>, public IOvList<T> {
  OV_INTERFACES(TOvReadOnlyList<T>, IOvList<T>)
public:
  TOvList() = default;
  explicit TOvList(TOvBackingListRef<T> List) : TOvReadOnlyList<T>(std::move(List)) {}
  static rtl::IPtr<TOvList> CreateWrapping(TOvBackingListRef<T> List) {
    return rtl::New<TOvList>(std::move(List));
  }

  // Appends; no check for nil or duplicates.
  void Add(const TOvItem<T>& Item) override { this->FList->push_back(Item); }
  // Removes the first equal item; nothing when there is none.
  void Remove(const TOvItem<T>& Item) override {
    auto& L = *this->FList;
    auto It = std::find_if(L.begin(), L.end(), [&](const TOvItem<T>& X) { return detail::SameItem<T>(X, Item); });
    if (It != L.end()) L.erase(It);
  }

  void Delete(int32_t Index) override final {
    detail::CheckListIndex(Index, this->FList->size());
    this->FList->erase(this->FList->begin() + Index);
  }
  void Clear() override final { this->FList->clear(); }
  void Insert(int32_t Index, const TOvItem<T>& Item) override final {
    detail::CheckListIndex(Index, this->FList->size() + 1);
    this->FList->insert(this->FList->begin() + Index, Item);
  }
  // Copies List's items first, so inserting a list into itself works.
  void Insert(int32_t Index, IOvAPIReadOnlyList<T>* List) override final {
    detail::CheckListIndex(Index, this->FList->size() + 1);
    if (!List) return;
    TOvBackingList<T> Items;
    const int32_t N = List->GetCount();
    Items.reserve(static_cast<size_t>(std::max(N, 0)));
    for (int32_t I = 0; I < N; ++I) Items.push_back(List->GetItem(I));
    this->FList->insert(this->FList->begin() + Index, Items.begin(), Items.end());
  }
  void Swap(int32_t IndexA, int32_t IndexB) override final {
    detail::CheckListIndex(IndexA, this->FList->size());
    detail::CheckListIndex(IndexB, this->FList->size());
    std::swap((*this->FList)[IndexA], (*this->FList)[IndexB]);
  }
  // Sorts a copy and keeps it only when the comparer finished, so a comparer that raises loses no
  // item. Items that compare equal keep their order.
  void Sort(IComparer<T>* Comparer) override final {
    OV_ASSERT(Comparer);
    TOvBackingList<T> Sorted = *this->FList;
    std::stable_sort(Sorted.begin(), Sorted.end(), [Comparer](const TOvItem<T>& A, const TOvItem<T>& B) {
      return Comparer->Compare(A, B) < 0;
    });
    this->FList->swap(Sorted);
  }

  rtl::IPtr<IOvAPIEnumerator<T>> GetEnumerator() override { return TOvReadOnlyList<T>::GetEnumerator(); }
  TOvItem<T> GetItem(int32_t Index) override { return TOvReadOnlyList<T>::GetItem(Index); }
  int32_t GetCount() override { return TOvReadOnlyList<T>::GetCount(); }
  void SetItem(int32_t Index, const TOvItem<T>& Item) override { TOvReadOnlyList<T>::SetItem(Index, Item); }
};

// A comparer made from a function, for IOvList<T>::Sort.
template <class T>
class TOvDelegatedComparer : public rtl::TInterfacedObject, public IComparer<T> {
  OV_INTERFACES(rtl::TInterfacedObject, IComparer<T>)
public:
  using TCompare = std::function<int32_t(const TOvItem<T>&, const TOvItem<T>&)>;
  explicit TOvDelegatedComparer(TCompare Compare) : FCompare(std::move(Compare)) {}
  int32_t Compare(const TOvItem<T>& Left, const TOvItem<T>& Right) override { return FCompare(Left, Right); }

private:
  TCompare FCompare;
};

template <class T, class F>
rtl::IPtr<IComparer<T>> MakeComparer(F&& Compare) {
  return rtl::NewAs<IComparer<T>, TOvDelegatedComparer<T>>(
      typename TOvDelegatedComparer<T>::TCompare(std::forward<F>(Compare)));
}

}  // namespace penmark
