#pragma once
// The version of the running system, as the Windows version functions report it. This stand-in
// reports a current desktop Windows, 10.0.19045, so that code choosing features by version takes the
// paths of a modern system; tests set other versions to reach the older paths.
#include <cstdint>

namespace win {

struct TOSVersion {
  uint32_t Major;
  uint32_t Minor;
  uint32_t Build;
};

inline constexpr TOSVersion DefaultOSVersion{10, 0, 19045};

TOSVersion GetOSVersion();
// Makes GetOSVersion report this version until the reset.
void SetOSVersionForTesting(uint32_t Major, uint32_t Minor, uint32_t Build);
void ResetOSVersionForTesting();

}  // namespace win
