#pragma once
// The notifiers registered with one host object or service.
//
// Registering hands out an index (never reused within the list, so a stale index can only miss) and
// holds the notifier counted; -1 answers a nil notifier or a list that has been closed. Notifications
// walk the notifiers in registration order over the list as it stood when the walk began, holding
// each notifier for its call; one removed during the walk (by itself or another) is not called.
//
// When the host object goes away, Close calls Destroyed on every notifier still registered, in
// registration order. A notifier is out of the list before its Destroyed runs, so nothing reaches it
// afterwards, and removing it by its index from inside Destroyed (as notifiers do) is harmless.
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "hostapi/HostAPI.h"

namespace host {

// Where the host reports an exception that a plug-in's notifier let out: Application->HandleException.
void ReportNotifierError(const std::exception& E);

template <class I>
class TNotifierList {
public:
  TNotifierList() = default;
  TNotifierList(const TNotifierList&) = delete;
  TNotifierList& operator=(const TNotifierList&) = delete;

  int32_t Add(I* Notifier) {
    if (!Notifier || FClosed) return -1;
    FEntries.push_back(rtl::IPtr<I>(Notifier));
    return static_cast<int32_t>(FEntries.size() - 1);
  }

  // Drops the notifier at Index; nothing for -1, an unknown index or one already gone.
  void Remove(int32_t Index) {
    if (Index < 0 || static_cast<size_t>(Index) >= FEntries.size()) return;
    rtl::IPtr<I> Gone = std::move(FEntries[static_cast<size_t>(Index)]);
    FEntries[static_cast<size_t>(Index)].Reset();
    // Gone is released here, after the slot is empty: its destructor may call back into the list.
  }

  // The notifiers registered now.
  int32_t Count() const {
    int32_t N = 0;
    for (const auto& E : FEntries)
      if (E) ++N;
    return N;
  }

  // Calls Fn(I*) for each notifier. An exception a notifier lets out is reported, and the walk goes on.
  void ForEach(const std::function<void(I*)>& Fn) {
    const size_t End = FEntries.size();
    for (size_t K = 0; K < End && K < FEntries.size(); ++K) {
      rtl::IPtr<I> N = FEntries[K];
      if (!N) continue;
      try {
        Fn(N.Get());
      } catch (const std::exception& E) {
        ReportNotifierError(E);
      }
    }
  }

  // Destroyed to every notifier, then no more registrations.
  void Close() {
    FClosed = true;
    for (size_t K = 0; K < FEntries.size(); ++K) {
      rtl::IPtr<I> N = std::move(FEntries[K]);
      FEntries[K].Reset();
      if (!N) continue;
      try {
        N->Destroyed();
      } catch (const std::exception& E) {
        ReportNotifierError(E);
      }
    }
  }

private:
  std::vector<rtl::IPtr<I>> FEntries;
  bool FClosed = false;
};

}  // namespace host
