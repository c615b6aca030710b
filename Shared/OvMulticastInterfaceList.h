#pragma once
// Listener lists: every event the editor library raises reaches its subscribers through one of
// these. Subscribers see IOvAPIMulticastInterfaceList<T> (Add, AddAtStart, Remove); the object that
// raises the event walks the same list through IOvMulticastInterfaceListInternal<T>, with
// ForEachListener.
//
// Dispatch order is list order: listeners added with AddAtStart, the latest first, then those added
// with Add, in the order they came. The walk reads the live list (see OvList.h), so a listener that
// changes the list while it is called has these effects on the running walk:
// - Add: the new listener is called later in the same walk;
// - AddAtStart: every item moves up one, so the listener just called is called once more, and the
//   new first listener is not called;
// - Remove of the current listener or one before it: the listener after it is skipped;
// - Remove of a later listener: that one is not called.
#include <exception>
#include <type_traits>
#include <utility>

#include "Shared/OvList.h"

namespace penmark {

// Told by a listener list when a listener was added or removed, so that its owner can install what
// the event needs only while somebody listens. List is the list that changed (not counted).
// ItemRemoved also comes when the item was not in the list; callbacks look at the list's count.
template <class T>
struct IMulticastInterfaceListCallback : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{8ED0A05E-F565-4AF9-812F-2DC883D533D1}");
  virtual void ItemAdded(IOvMulticastInterfaceListInternal<T>* List, const TOvItem<T>& Item) = 0;
  virtual void ItemRemoved(IOvMulticastInterfaceListInternal<T>* List, const TOvItem<T>& Item) = 0;
};

template <class T>
class TMulticastInterfaceList : public TOvList<T>, public IOvMulticastInterfaceListInternal<T> {
  static_assert(!std::is_pointer_v<TOvItem<T>>, "listeners are interfaces");
  OV_INTERFACES(TOvList<T>, IOvAPIMulticastInterfaceList<T>, IOvMulticastInterfaceListInternal<T>)
public:
  // ACallback may be nil; it is not counted: its owner outlives the list.
  explicit TMulticastInterfaceList(IMulticastInterfaceListCallback<T>* ACallback = nullptr)
      : FCallback(ACallback) {}

  // Forgets the callback, then releases the listeners one by one; one that raises while it is
  // released does not keep the others.
  ~TMulticastInterfaceList() override {
    FCallback = nullptr;
    if (this->FList.use_count() != 1) return;
    auto& Items = *this->FList;
    while (!Items.empty()) {
      T* Listener = Items.back().Detach();
      Items.pop_back();
      if (!Listener) continue;
      try {
        Listener->Release();
      } catch (const std::exception&) {
      }
    }
  }

  void Add(const TOvItem<T>& Item) override {
    OV_ASSERT(Item);
    TOvList<T>::Add(Item);
    if (FCallback) FCallback->ItemAdded(this, Item);
  }

  void AddAtStart(const TOvItem<T>& Item) override {
    OV_ASSERT(Item);
    if (this->FList->empty())
      TOvList<T>::Add(Item);
    else
      this->Insert(0, Item);
    if (FCallback) FCallback->ItemAdded(this, Item);
  }

  void Remove(const TOvItem<T>& Item) override {
    TOvList<T>::Remove(Item);
    if (FCallback) FCallback->ItemRemoved(this, Item);
  }

  rtl::IPtr<IOvAPIEnumerator<T>> GetEnumerator() override { return TOvList<T>::GetEnumerator(); }
  TOvItem<T> GetItem(int32_t Index) override { return TOvList<T>::GetItem(Index); }
  int32_t GetCount() override { return TOvList<T>::GetCount(); }

private:
  IMulticastInterfaceListCallback<T>* FCallback;
};

// The file-diff listener list. AddDefault subscribes the library's standard listener, which moves a
// plug-in's line-attached items as its files are edited.
class TOvFileDiffMulticastInterfaceList : public TMulticastInterfaceList<IOvEditorFileDiffEvents>,
                                          public IOvFileDiffMulticastInterfaceList {
  OV_CLASS(TOvFileDiffMulticastInterfaceList, TMulticastInterfaceList<IOvEditorFileDiffEvents>)
  OV_INTERFACES(TMulticastInterfaceList<IOvEditorFileDiffEvents>, IOvFileDiffMulticastInterfaceList)
public:
  explicit TOvFileDiffMulticastInterfaceList(
      IMulticastInterfaceListCallback<IOvEditorFileDiffEvents>* ACallback = nullptr);

  void Add(const TOvItem<IOvEditorFileDiffEvents>& Item) override { TMulticastInterfaceList::Add(Item); }
  void AddAtStart(const TOvItem<IOvEditorFileDiffEvents>& Item) override { TMulticastInterfaceList::AddAtStart(Item); }
  void Remove(const TOvItem<IOvEditorFileDiffEvents>& Item) override { TMulticastInterfaceList::Remove(Item); }
  rtl::IPtr<IOvAPIEnumerator<IOvEditorFileDiffEvents>> GetEnumerator() override {
    return TMulticastInterfaceList::GetEnumerator();
  }
  TOvItem<IOvEditorFileDiffEvents> GetItem(int32_t Index) override { return TMulticastInterfaceList::GetItem(Index); }
  int32_t GetCount() override { return TMulticastInterfaceList::GetCount(); }
  // A new TLineAttachedItemDiffHandler for Host, added to the list and returned (nil Host: assertion).
  rtl::IPtr<IOvEditorFileDiffEvents> AddDefault(ILineAttachedItemDiffHandlerHost* Host) override;
};

// Runs Call inside a guard that swallows what it raises; whether it completed.
template <class F>
bool CallGuarded(F&& Call) {
  try {
    std::forward<F>(Call)();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Raises an event on every listener of List (any list with GetEnumerator: the internal interface, a
// list object, or a counted reference to either), first to last, walking the live list. Each call of
// Action(Listener) runs in its own guard, so a listener that raises does not stop the others. When
// Action returns bool, true ends the walk (a listener handled the event). A nil list raises nothing.
template <class TList, class F>
void ForEachListener(const TList& List, F&& Action) {
  if (!List) return;
  auto Enumerator = List->GetEnumerator();
  while (Enumerator->MoveNext()) {
    auto Listener = Enumerator->GetCurrent();
    if (!Listener) continue;
    if constexpr (std::is_same_v<std::invoke_result_t<F&, decltype(Listener)&>, bool>) {
      bool Stop = false;
      CallGuarded([&] { Stop = Action(Listener); });
      if (Stop) return;
    } else {
      CallGuarded([&] { Action(Listener); });
    }
  }
}

}  // namespace penmark
