#pragma once
// What the map editor form's source files share among themselves.
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"

namespace wardling::editor {

// Sets a flag for one operation and takes it back at the end, on failure too.
class TFlagScope {
public:
  explicit TFlagScope(bool& AFlag, bool During = true) : FFlag(AFlag), FAfter(!During) { FFlag = During; }
  ~TFlagScope() { FFlag = FAfter; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
  bool FAfter;
};

// Display units per scene unit (metre) of a map's measure units.
inline float ScaleOfUnits(TMeasureUnits AUnits) {
  switch (AUnits) {
    case TMeasureUnits::Centimeters: return 100.0f;
    case TMeasureUnits::Inches: return 39.370079f;
    case TMeasureUnits::Meters: break;
  }
  return 1.0f;
}

}  // namespace wardling::editor
