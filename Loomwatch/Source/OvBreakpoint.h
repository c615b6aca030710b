#pragma once
// Questions about the host debugger's source breakpoints.
#include <cstdint>
#include <string>

namespace loomwatch {

// Whether an enabled source breakpoint stands at Line of FileName (the name compared without regard
// to case); false without the host's debugger services.
bool SourceBreakpointExistsAt(const std::string& FileName, int32_t Line);

}  // namespace loomwatch
