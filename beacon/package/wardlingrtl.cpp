// The runtime package's load and unload routine: runs the units' initializations in their order when
// the package is loaded and their finalizations in the reverse order when it is unloaded, so the
// package's classes are creatable by name exactly while it is loaded. Built into the packages only;
// programs that link the units' library directly initialize the units themselves.
//
// The package also exports the canvas factories by name, for hosts that load it (the GDI+ one from
// the Windows package only); each hands out a counted reference.
#include "beacon/package/WardlingRtlUnits.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#ifdef OV_WARDLING_GDIP
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#endif

extern "C" __attribute__((visibility("default"))) void CreateFMXCanvas(wardling::ICanvas** Out) {
  *Out = wardling::CreateFMXCanvas().Detach();
}

#ifdef OV_WARDLING_GDIP
extern "C" __attribute__((visibility("default"))) void CreateGDIPCanvas(wardling::ICanvas** Out) {
  *Out = wardling::CreateGDIPCanvas().Detach();
}
#endif

namespace {
__attribute__((constructor)) void LoadWardlingRtlPackage() { wardling::InitializeWardlingRtlUnits(); }

__attribute__((destructor)) void UnloadWardlingRtlPackage() { wardling::FinalizeWardlingRtlUnits(); }
}  // namespace
