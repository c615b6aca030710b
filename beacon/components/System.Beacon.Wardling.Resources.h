#pragma once
// The package's resource strings: every unit's messages belong to one domain, which the macOS package's
// load routine fills from the resource module of the user's language ("libwardlingrtl.<locale>" beside
// "libbplwardlingrtl.so", its RCDATA resource "RESOURCESTRINGS"). Programs and tests that link the
// units directly install nothing and get the English texts.
#include <vector>

#include "rtl/ResourceStrings.h"

namespace wardling {

inline constinit rtl::TResourceDomain WardlingRtlStrings;

// Declares a resource string of the package: its unit (a character array), identifier and English text.
#define OV_WARDLING_RESOURCESTRING(Unit, Name, Text) \
  inline constexpr ::rtl::TResourceString Name { &::wardling::WardlingRtlStrings, Unit, #Name, Text }

inline constexpr char WardlingResourceModulePrefix[] = "libwardlingrtl.";
inline constexpr char WardlingResourceStringsName[] = "RESOURCESTRINGS";

// Every resource string of the package, in unit order (the resource modules translate each one).
std::vector<const rtl::TResourceString*> WardlingResourceStrings();

}  // namespace wardling
