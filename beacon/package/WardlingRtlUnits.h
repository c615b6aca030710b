#pragma once
// The units of the runtime package in their order: a package that holds them (the runtime package,
// and the design package, which carries its own copy) initializes them when it is loaded and
// finalizes them in the reverse order when it is unloaded.
#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.RuntimePaint.h"
#include "beacon/components/System.Beacon.Wardling.Zones.h"
#include "beacon/components/System.Beacon.Wardling.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Animations.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Events.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"

namespace wardling {

inline void InitializeWardlingRtlUnits() {
  InitializeSystemBeaconWardlingSceneEvents();
  InitializeSystemBeaconWardlingSceneClasses();
  InitializeSystemBeaconWardlingSceneShapes();
  InitializeSystemBeaconWardlingSceneBeacons();
  InitializeSystemBeaconWardlingPositionCalculator();
  InitializeSystemBeaconWardlingRuntimePaint();
  InitializeSystemBeaconWardling();
  InitializeSystemBeaconWardlingZones();
}

inline void FinalizeWardlingRtlUnits() {
  FinalizeSystemBeaconWardlingZones();
  FinalizeSystemBeaconWardling();
  FinalizeSystemBeaconWardlingRuntimePaint();
  FinalizeSystemBeaconWardlingPositionCalculator();
  FinalizeSystemBeaconWardlingSceneBeacons();
  FinalizeSystemBeaconWardlingSceneAnimations();
  FinalizeSystemBeaconWardlingSceneShapes();
  FinalizeSystemBeaconWardlingSceneClasses();
  FinalizeSystemBeaconWardlingScene();
  FinalizeSystemBeaconWardlingRttiUtils();
}

}  // namespace wardling
