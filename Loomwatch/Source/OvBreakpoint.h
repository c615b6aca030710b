#pragma once
// Questions about the host debugger's source breakpoints: where they stand, how the gutter shows them
// and which thread a breakpoint's thread condition binds it to.
//
// A thread condition is read by one rule everywhere (the gutter's colours, the breakpoint menu's check
// marks), the rule the host's debugger stops by: the text trimmed; empty binds no thread; a whole
// number binds the thread of that id; any other text the thread of that name, without regard to case.
#include <cstdint>
#include <string>

#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "hostapi/HostDebugger.h"
#include "vcl/Graphics.h"

namespace loomwatch {

// The breakpoint display states.
inline constexpr uint8_t BreakpointNone = 0;
inline constexpr uint8_t BreakpointEnabled = 1;  // enabled and valid, or enabled without a process
inline constexpr uint8_t BreakpointDisabled = 2;
inline constexpr uint8_t BreakpointInvalid = 3;  // enabled but not valid in the current process
// A breakpoint with a thread condition whose thread cannot be found (or without a process).
inline constexpr vcl::TColor ThreadNotFoundColor = 0x808080;

// Whether the text is a whole number (leading blanks allowed, nothing after the digits).
bool IsInteger(const std::string& Text);
// The thread id a condition names (a whole number once trimmed); false for none.
bool ConditionThreadId(const std::string& Condition, uint32_t& Id);
// Whether the condition binds a thread of that id, or of that name.
bool ConditionSelectsThreadId(const std::string& Condition, uint32_t Id);
bool ConditionSelectsThreadName(const std::string& Condition, const std::string& Name);
// The thread of Process the condition binds; nil for none (or no process, or an empty condition).
rtl::IPtr<IOvThread> ConditionThread(IOvProcess* Process, const std::string& Condition);

// 0 for nil; 2 disabled; 1 with no current process or valid in it; else 3.
uint8_t BreakpointDisplayState(hostapi::IHSABreakpoint* Breakpoint);
// NoThreadColor for nil or an empty condition; ThreadNotFoundColor without a current process or
// without the thread; else the thread's colour.
vcl::TColor BreakpointThreadColor(hostapi::IHSABreakpoint* Breakpoint);

// Whether an enabled source breakpoint stands at Line of FileName (the name compared without regard
// to case); false without the host's debugger services.
bool SourceBreakpointExistsAt(const std::string& FileName, int32_t Line);
// The first source breakpoint of the host on FileName (case ignored) and Line, enabled or not; nil
// when none or without debugger services.
rtl::IPtr<hostapi::IHSABreakpoint> FindSourceBreakpoint(const std::string& FileName, int32_t Line);
// The host's debugger services; nil without them.
rtl::IPtr<hostapi::IHSADebuggerServices> HostDebuggerServices();

}  // namespace loomwatch
