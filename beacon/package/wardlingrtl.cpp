// The runtime package's load and unload routine: runs the units' initializations in their order when
// the package is loaded and their finalizations in the reverse order when it is unloaded, so the
// package's classes are creatable by name exactly while it is loaded. Built into the packages only;
// programs that link the units' library directly initialize the units themselves.
#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"

namespace {
__attribute__((constructor)) void LoadWardlingRtlPackage() {
  wardling::InitializeSystemBeaconWardlingSceneEvents();
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
}

__attribute__((destructor)) void UnloadWardlingRtlPackage() {
  wardling::FinalizeSystemBeaconWardlingSceneBeacons();
  wardling::FinalizeSystemBeaconWardlingSceneShapes();
  wardling::FinalizeSystemBeaconWardlingSceneClasses();
  wardling::FinalizeSystemBeaconWardlingScene();
  wardling::FinalizeSystemBeaconWardlingRttiUtils();
}
}  // namespace
