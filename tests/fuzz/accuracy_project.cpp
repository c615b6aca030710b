// The accuracy report's project reader: any text is read as a stored scene with its maps, beacons,
// zones and paths, or refused with the readers' errors. A project that was read goes into a radio
// world and is walked for a short while with the nearest-beacon estimator; every tick is measured.
#include <cmath>
#include <string>

#include "AccuracyReport.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  accuracy::TReportProject Project;
  try {
    Project = accuracy::ReadReportProject(std::string(ovfuzz::Bytes(Data, Size)));
  } catch (const rtl::Exception&) {
    return 0;
  }
  OV_FUZZ_CHECK(!Project.Project.Maps.empty());
  bluetooth::TRadioWorldConfig Config;
  Config.Seed = 3;
  accuracy::TRunSettings Settings;
  Settings.DurationMs = 20 * 1000;
  Settings.WarmUpMs = 2 * 1000;
  const auto Estimator = accuracy::NewNearestBeaconEstimator();
  const accuracy::TAccuracy Result = accuracy::RunWalk(Config, Project, 0, *Estimator, Settings);
  OV_FUZZ_CHECK(Result.Estimates <= Result.Ticks && Result.ZoneHits <= Result.ZoneTicks);
  OV_FUZZ_CHECK(Result.Estimates == 0 || (std::isfinite(Result.Mean) && Result.Median <= Result.P90));
  return 0;
}
