#pragma once
// The host's commands of an edit view, reached by interface query on the view: what the code
// editor's keyboard commands do, as far as plug-ins call them.
#include "rtl/Interface.h"

namespace hostapi {

struct IHSNEditActions : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{332DBE22-AB36-44B7-B835-BC95F6F9E688}");
  // Runs the active project under the debugger, as the IDE's Run command does; nothing when there
  // is no active project or a debugged process runs already.
  virtual void RunProject() = 0;
};

}  // namespace hostapi
