#pragma once
// Loads a package as a host does. The class and type descriptions its load routine makes live for
// the process (rtl never frees them) and are reached only through the package's own data, so once the
// package unloads the leak checker would report them; what the load routine allocates is left out of
// the check, while everything the test makes afterwards is still checked.
#include <string>

#include "win/Modules.h"

#if defined(__SANITIZE_ADDRESS__)
#define OV_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_LSAN 1
#endif
#endif
#ifdef OV_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace wardling::test {

inline win::HMODULE LoadPackage(const std::string& AFile) {
#ifdef OV_LSAN
  __lsan::ScopedDisabler ProcessLifetimeDescriptions;
#endif
  return win::LoadLibraryW(AFile);
}

}  // namespace wardling::test
