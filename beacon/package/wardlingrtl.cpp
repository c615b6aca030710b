// The runtime package's load and unload routine: runs the units' initializations in their order when
// the package is loaded and their finalizations in the reverse order when it is unloaded, so the
// package's classes are creatable by name exactly while it is loaded. Built into the packages only;
// programs that link the units' library directly initialize the units themselves.
//
// The package also exports the canvas factories by name, for hosts that load it (the GDI+ one from
// the Windows package only); each hands out a counted reference.
#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "beacon/components/System.Beacon.Wardling.RuntimePaint.h"
#include "beacon/components/System.Beacon.Wardling.h"
#include "beacon/components/System.Beacon.Wardling.Zones.h"
#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Animations.h"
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
__attribute__((constructor)) void LoadWardlingRtlPackage() {
  wardling::InitializeSystemBeaconWardlingSceneEvents();
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
  wardling::InitializeSystemBeaconWardlingPositionCalculator();
  wardling::InitializeSystemBeaconWardlingRuntimePaint();
  wardling::InitializeSystemBeaconWardling();
  wardling::InitializeSystemBeaconWardlingZones();
}

__attribute__((destructor)) void UnloadWardlingRtlPackage() {
  wardling::FinalizeSystemBeaconWardlingZones();
  wardling::FinalizeSystemBeaconWardling();
  wardling::FinalizeSystemBeaconWardlingRuntimePaint();
  wardling::FinalizeSystemBeaconWardlingPositionCalculator();
  wardling::FinalizeSystemBeaconWardlingSceneBeacons();
  wardling::FinalizeSystemBeaconWardlingSceneAnimations();
  wardling::FinalizeSystemBeaconWardlingSceneShapes();
  wardling::FinalizeSystemBeaconWardlingSceneClasses();
  wardling::FinalizeSystemBeaconWardlingScene();
  wardling::FinalizeSystemBeaconWardlingRttiUtils();
}
}  // namespace
