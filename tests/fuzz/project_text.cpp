// The design package's check of a stored project or of a file chosen for "Load Map From File": the
// bundle text, its "project" entry and the object tree it holds. Whatever the text, the check answers
// (a reason, or nothing when the text reads as a project) and never raises; a text it accepts is one
// the components' run-time map loads without an error.
#include <memory>
#include <string>

#include "beacon/components/System.Beacon.Wardling.RuntimePaint.h"
#include "beacon/designer/BeaconWardlingRegister.h"
#include "beacon/package/WardlingRtlUnits.h"
#include "rtl/Exceptions.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wardling::InitializeWardlingRtlUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Input(ovfuzz::Bytes(Data, Size));
  if (!wardling::editor::StoredProjectProblem(Input).empty()) return 0;
  std::unique_ptr<wardling::TBeaconWardlingRuntimeMap, rtl::TObjectFree> Painter(
      wardling::TBeaconWardlingRuntimeMap::FCurrentPainterClass());
  bool Loaded = true;
  try {
    Painter->SetXmlData(Input);
  } catch (const rtl::Exception&) {
    Loaded = false;
  }
  OV_FUZZ_CHECK(Loaded);
  return 0;
}
