#pragma once
// A test that needs the scene, shape and map classes creatable by name (as the package's load routine
// makes them) for its duration.
#include <gtest/gtest.h>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"

namespace wardling::test {

class BeaconUnitsTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeSystemBeaconWardlingSceneClasses();
    InitializeSystemBeaconWardlingSceneShapes();
    InitializeSystemBeaconWardlingSceneBeacons();
  }
  void TearDown() override {
    FinalizeSystemBeaconWardlingSceneBeacons();
    FinalizeSystemBeaconWardlingSceneShapes();
    FinalizeSystemBeaconWardlingSceneClasses();
  }
};

}  // namespace wardling::test
