/*
 * Answers each question afresh from the host's debugger services and the process list; nothing is
 * kept between calls. A thread condition first passes IsInteger, which settles whether it is read
 * as an id or as a name, and the condition functions share that split so that colours and check
 * marks agree. The two breakpoint searches walk the host's list by index and end at the first
 * match.
 */
#include "Loomwatch/Source/OvBreakpoint.h"

#include <cctype>

#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "rtl/SysUtils.h"

namespace loomwatch {

using namespace hostapi;

rtl::IPtr<IHSADebuggerServices> HostDebuggerServices() {
  return VantrellIDEServices() ? rtl::Supports<IHSADebuggerServices>(VantrellIDEServices()) : nullptr;
}

// The scan admits plain decimal digits with an optional sign, and the conversion then applies the
// signed 32-bit range. A longer number such as "4294967295" fails that range, so the callers go on
// to treat it as a thread name.
bool IsInteger(const std::string& Text) {
  size_t K = 0;
  while (K < Text.size() && Text[K] == ' ') ++K;
  if (K < Text.size() && (Text[K] == '+' || Text[K] == '-')) ++K;
  const size_t Digits = K;
  while (K < Text.size() && std::isdigit(static_cast<unsigned char>(Text[K]))) ++K;
  if (K == Digits || K != Text.size()) return false;
  int64_t Value = 0;
  return rtl::TryStrToInt64(rtl::Trim(Text), Value) && Value >= INT32_MIN && Value <= INT32_MAX;
}

bool ConditionThreadId(const std::string& Condition, uint32_t& Id) {
  const std::string C = rtl::Trim(Condition);
  if (!IsInteger(C)) return false;
  const int32_t Value = rtl::StrToInt(C);
  // "-5" is a whole number but no thread id. It therefore binds no thread, and since IsInteger
  // accepted it, it is not tried as a name either.
  if (Value < 0) return false;
  Id = static_cast<uint32_t>(Value);
  return true;
}

bool ConditionSelectsThreadId(const std::string& Condition, uint32_t Id) {
  uint32_t Wanted = 0;
  return ConditionThreadId(Condition, Wanted) && Wanted == Id;
}

bool ConditionSelectsThreadName(const std::string& Condition, const std::string& Name) {
  const std::string C = rtl::Trim(Condition);
  return !C.empty() && !IsInteger(C) && rtl::SameText(C, rtl::Trim(Name));
}

rtl::IPtr<IOvThread> ConditionThread(IOvProcess* Process, const std::string& Condition) {
  const std::string C = rtl::Trim(Condition);
  if (!Process || C.empty()) return nullptr;
  if (IsInteger(C)) {
    uint32_t Id = 0;
    return ConditionThreadId(C, Id) ? Process->GetThreadById(Id) : nullptr;
  }
  return Process->GetThreadByName(C);
}

uint8_t BreakpointDisplayState(IHSABreakpoint* Breakpoint) {
  if (!Breakpoint) return BreakpointNone;
  if (!Breakpoint->GetEnabled()) return BreakpointDisabled;
  // Validity is judged against the current process, so without one an enabled breakpoint counts as
  // enabled and the host is not asked.
  const bool NoProcess = !ProcessList() || !ProcessList()->GetCurrentProcess();
  return NoProcess || Breakpoint->GetValidInCurrentProcess() ? BreakpointEnabled : BreakpointInvalid;
}

vcl::TColor BreakpointThreadColor(IHSABreakpoint* Breakpoint) {
  if (!Breakpoint) return NoThreadColor;
  const std::string Condition = Breakpoint->GetThreadCondition();
  if (rtl::Trim(Condition).empty()) return NoThreadColor;
  IOvProcess* Process = ProcessList() ? ProcessList()->GetCurrentProcess() : nullptr;
  if (!Process) return ThreadNotFoundColor;
  rtl::IPtr<IOvThread> Thread = ConditionThread(Process, Condition);
  return Thread ? Thread->GetUIColor() : ThreadNotFoundColor;
}

rtl::IPtr<IHSABreakpoint> FindSourceBreakpoint(const std::string& FileName, int32_t Line) {
  rtl::IPtr<IHSADebuggerServices> Services = HostDebuggerServices();
  if (!Services) return nullptr;
  for (int32_t K = 0; K < Services->GetSourceBkptCount(); ++K) {
    rtl::IPtr<IHSABreakpoint> B = Services->GetSourceBkpt(K);
    if (B && B->GetLineNumber() == Line && rtl::SameText(B->GetFileName(), FileName)) return B;
  }
  return nullptr;
}

bool SourceBreakpointExistsAt(const std::string& FileName, int32_t Line) {
  rtl::IPtr<IHSADebuggerServices> Services = HostDebuggerServices();
  if (!Services) return false;
  for (int32_t K = 0; K < Services->GetSourceBkptCount(); ++K) {
    rtl::IPtr<IHSABreakpoint> B = Services->GetSourceBkpt(K);
    // A disabled breakpoint is passed over and the search goes on, so an enabled one further down
    // the list on the same line still gives true. FindSourceBreakpoint would return the disabled
    // one in that case.
    if (B && B->GetEnabled() && B->GetLineNumber() == Line && rtl::SameText(B->GetFileName(), FileName)) return true;
  }
  return false;
}

}  // namespace loomwatch
