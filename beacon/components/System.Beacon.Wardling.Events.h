#pragma once
// The application events of the map component (handler types; all are methods of an object).
#include <cstdint>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "bluetooth/BeaconManager.h"
#include "fmx/Controls.h"
#include "rtl/Method.h"

namespace wardling {

using TWardlingZoneEnterEvent = rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<IDesignZone>& AZone)>;
using TWardlingBeaconEnterExitEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const TWardlingBeacon& WardlingBeacon)>;
using TWardlingBeaconProximityEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const TWardlingBeacon& WardlingBeacon, const rtl::IPtr<IDesignZone>& AZone,
                      bluetooth::TBeaconProximity Proximity)>;
using TWardlingEddyBeaconURLEvent = rtl::TMethod<void(rtl::TObject* Sender, const TWardlingBeacon& WardlingBeacon,
                                                      const bluetooth::TEddystoneURL& AEddystoneURL)>;
using TWardlingEddyBeaconTLMEvent = rtl::TMethod<void(rtl::TObject* Sender, const TWardlingBeacon& WardlingBeacon,
                                                      const bluetooth::TEddystoneTLM& AEddystoneTLM)>;
// Runs on the timer thread. Positions are in hundredths of a scene unit.
using TCalcPositionEvent = rtl::TMethod<void(rtl::TObject* Sender, const TWardlingBeacons& ABeaconList,
                                             const TParticleFilterOptions& Options, rtl::TRectF AMapLimit,
                                             const TPathSegments& Paths, bool& Managed, rtl::TPointF& NewPosition,
                                             rtl::TPointF& NewPathPosition)>;
// (the raw estimate, the estimate on the paths), in scene units.
using TEstimatedPositionApplicationEvent =
    rtl::TMethod<void(const rtl::TPointF& AEstimatedPoint, const rtl::TPointF& APointToPath)>;
using TWardlingMapChangeEvent =
    rtl::TMethod<void(rtl::TObject* Sender, int32_t CurrentMapIndex, int32_t NewMapIndex, bool& Allow)>;
using TArrivedToPOIEvent = rtl::TMethod<void(rtl::TObject* Sender, const TBeaconWardlingPOI& APOI)>;
using TOnPaintEvent = fmx::TOnPaintEvent;

}  // namespace wardling
