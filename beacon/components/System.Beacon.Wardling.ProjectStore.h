#pragma once
// The one project record of a loaded project and its lock. The run-time map painter owns it; every
// other thread (the map component's timer, the beacon manager's thread, the calculators' workers)
// reads a snapshot, or changes the record in place under the lock, so a beacon bound on the
// manager's thread is the one that the timer thread orders next, and no copy ever takes a binding
// or a route away from the record. Nothing that may wait for the main thread is done under the lock.
#include <mutex>
#include <utility>

#include "beacon/components/System.Beacon.Wardling.Types.h"

namespace wardling {

class TWardlingProjectStore {
public:
  // A copy of the record (its beacon entries and interfaces refer to the same objects).
  TWardlingProject Snapshot() const {
    std::lock_guard Guard(FLock);
    return FProject;
  }
  bool IsLoaded() const {
    std::lock_guard Guard(FLock);
    return FLoaded;
  }
  void Assign(TWardlingProject AProject) {
    std::lock_guard Guard(FLock);
    FProject = std::move(AProject);
    FLoaded = true;
  }
  void Clear() {
    std::lock_guard Guard(FLock);
    FProject = TWardlingProject();
    FLoaded = false;
  }
  // Runs AFunc on the record itself, under the lock; its result is returned.
  template <class F>
  decltype(auto) Locked(F&& AFunc) {
    std::lock_guard Guard(FLock);
    return AFunc(FProject);
  }
  template <class F>
  decltype(auto) Locked(F&& AFunc) const {
    std::lock_guard Guard(FLock);
    return AFunc(static_cast<const TWardlingProject&>(FProject));
  }

private:
  mutable std::recursive_mutex FLock;
  TWardlingProject FProject;
  bool FLoaded = false;
};

}  // namespace wardling
