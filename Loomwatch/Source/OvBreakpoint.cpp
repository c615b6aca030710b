#include "Loomwatch/Source/OvBreakpoint.h"

#include "hostapi/HostDebugger.h"
#include "rtl/SysUtils.h"

namespace loomwatch {

using namespace hostapi;

namespace {

rtl::IPtr<IHSADebuggerServices> DebuggerServices() {
  return VantrellIDEServices() ? rtl::Supports<IHSADebuggerServices>(VantrellIDEServices()) : nullptr;
}

}  // namespace

rtl::IPtr<IHSABreakpoint> FindSourceBreakpoint(const std::string& FileName, int32_t Line) {
  rtl::IPtr<IHSADebuggerServices> Services = DebuggerServices();
  if (!Services) return nullptr;
  for (int32_t K = 0; K < Services->GetSourceBkptCount(); ++K) {
    rtl::IPtr<IHSABreakpoint> B = Services->GetSourceBkpt(K);
    if (B && B->GetLineNumber() == Line && rtl::SameText(B->GetFileName(), FileName)) return B;
  }
  return nullptr;
}

bool SourceBreakpointExistsAt(const std::string& FileName, int32_t Line) {
  rtl::IPtr<IHSADebuggerServices> Services = DebuggerServices();
  if (!Services) return false;
  for (int32_t K = 0; K < Services->GetSourceBkptCount(); ++K) {
    rtl::IPtr<IHSABreakpoint> B = Services->GetSourceBkpt(K);
    if (B && B->GetEnabled() && B->GetLineNumber() == Line && rtl::SameText(B->GetFileName(), FileName)) return true;
  }
  return false;
}

}  // namespace loomwatch
