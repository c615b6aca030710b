/*
 * Builds the list of the package's message strings from the units that declare them; each call
 * returns a new vector of pointers to the strings themselves, not copies.
 */
#include "beacon/components/System.Beacon.Wardling.Resources.h"

#include "beacon/components/System.Beacon.Wardling.h"
#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.RuntimePaint.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/components/System.Beacon.Wardling.Types.h"

namespace wardling {

std::vector<const rtl::TResourceString*> WardlingResourceStrings() {
  // The list is kept by hand: a string newly declared in a unit reaches callers of this function
  // only once its address is entered here as well.
  return {&SInvalidIdTableEntry, &SInvalidBundleEntryId, &SInvalidManufacturerID, &SInvalidEddystoneName,
          &SInvalidEddystoneInst, &SInvalidObject, &SUnsuportedSerializedProp, &SPropertyTypeIsInvalid,
          &SObjectNestingTooDeep, &SUnknownStoredClass, &SParticlesNumber, &SUpdateInterval,
          &SSignalRelativeS, &SBeaconsToUse, &SBeaconDeathTime, &SScanningTime, &SScanningSleepingTime,
          &SNotValidMapIndex, &SNoWardlingMapInfo, &SNoPositionCalculatorClass, &SZoneEnteringError,
          &SNoLEAdapter, &SControlNotSet, &SNilCanvas, &SNoMapInfo, &SInvalidAngle};
}

}  // namespace wardling
