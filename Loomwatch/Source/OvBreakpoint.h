#pragma once
// Questions about the host debugger's source breakpoints.
#include <cstdint>
#include <string>

#include "hostapi/HostDebugger.h"

namespace loomwatch {

// Whether an enabled source breakpoint stands at Line of FileName (the name compared without regard
// to case); false without the host's debugger services.
bool SourceBreakpointExistsAt(const std::string& FileName, int32_t Line);
// The first source breakpoint of the host on FileName (case ignored) and Line, enabled or not; nil
// when none or without debugger services.
rtl::IPtr<hostapi::IHSABreakpoint> FindSourceBreakpoint(const std::string& FileName, int32_t Line);

}  // namespace loomwatch
