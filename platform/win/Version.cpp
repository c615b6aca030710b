#include "win/Version.h"

#include <mutex>

namespace win {
namespace {

// Trivially destructible state: readable from any thread at any time, also during shutdown.
std::mutex VersionLock;
TOSVersion Current = DefaultOSVersion;

}  // namespace

TOSVersion GetOSVersion() {
  std::lock_guard Guard(VersionLock);
  return Current;
}

void SetOSVersionForTesting(uint32_t Major, uint32_t Minor, uint32_t Build) {
  std::lock_guard Guard(VersionLock);
  Current = TOSVersion{Major, Minor, Build};
}

void ResetOSVersionForTesting() {
  std::lock_guard Guard(VersionLock);
  Current = DefaultOSVersion;
}

}  // namespace win
