#pragma once
// Call stacks read from the host's debugger: which of the host's call-stack entries have source that
// the debugger can show.
#include <string_view>

#include "Loomwatch/Source/OvProcessThreadIntf.h"

namespace loomwatch {

// Whether a host call-stack entry, by its description text, stands in debuggable source for a process
// of that personality on that host platform (entries without source begin with ":" and an address).
bool IsDebuggableSourceLine(std::string_view Text, TPersonality Personality, int32_t Platform);

}  // namespace loomwatch
