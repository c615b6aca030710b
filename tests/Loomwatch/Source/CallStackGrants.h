#pragma once
// The grants of the thread list window for the debugger model's tests, kept by thread id.
#include <cstdint>
#include <set>

#include "Loomwatch/Source/OvCallStackGuard.h"

namespace loomwatchtest {

class TGrants : public loomwatch::TCallStackAccessHolder {
public:
  bool AllowedCallStackAccess(uint32_t Id) override { return Ids.count(Id) != 0; }
  void SetAllowedCallStackAccess(uint32_t Id, bool) override { Ids.insert(Id); }
  void RemoveAllowedCallStackAccess(uint32_t Id, bool) override { Ids.erase(Id); }
  std::set<uint32_t> Ids;
};

}  // namespace loomwatchtest
