#pragma once
// The listener lists of the debugger model: each listener at most once (by object identity), called
// over a copy so that a listener may attach or detach listeners while it is called.
#include <algorithm>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Interface.h"

namespace loomwatch {

template <class I>
class TListenerList {
public:
  // Assertion failure with AlreadyAttached when Listener is in the list.
  void Add(I* Listener, const char* AlreadyAttached) {
    OV_ASSERT(Find(Listener) == FItems.end(), AlreadyAttached);
    FItems.emplace_back(Listener);
  }
  // False when Listener is not in the list.
  bool Remove(I* Listener) {
    auto It = Find(Listener);
    if (It == FItems.end()) return false;
    FItems.erase(It);
    return true;
  }
  std::vector<rtl::IPtr<I>> Copy() const { return FItems; }
  void Clear() { FItems.clear(); }

private:
  typename std::vector<rtl::IPtr<I>>::iterator Find(I* Listener) {
    return std::find_if(FItems.begin(), FItems.end(), [&](const rtl::IPtr<I>& L) { return rtl::SameObject(L.Get(), Listener); });
  }
  std::vector<rtl::IPtr<I>> FItems;
};

}  // namespace loomwatch
