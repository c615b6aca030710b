#pragma once
// What the position-calculator tests share: a design beacon standing where a test puts it, reported
// beacons with a set distance, a log of published estimates and a moved, scaled and rotated map.
#include <vector>

#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "bluetooth/Beacons.h"

namespace wardling {

// Reaches into a calculator to set the filter's state between its pieces.
struct TTrilaterationTestAccess {
  static TTrilateration::TThreadPositionCalculator& Worker(TTrilateration& T) { return *T.FThreadPositionCalculator; }
  static std::vector<TParticle>& Particles(TTrilateration& T) { return T.FParticles; }
  static std::vector<TTrilateration::TTrilaterationBeaconInfo>& Beacons(TTrilateration& T) { return T.FBeacons; }
  static void SetState(TTrilateration& T, rtl::TPointF Raw, rtl::TPointF Previous) {
    T.FRawEstimatedPosition = Raw;
    T.FEstimatedPosition = Previous;
    T.FLastEstimatedPosition = Previous;
  }
};
using Access = TTrilaterationTestAccess;

namespace test {

class TCalcDesignBeacon : public rtl::TInterfacedObject, public IDesignBeacon {
  OV_CLASS(TCalcDesignBeacon, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IDesignBeacon)
public:
  rtl::TPointF FCenter;  // displacement and global centre alike (a map at the origin)
  bool FUse = true;
  static rtl::IPtr<TCalcDesignBeacon> Make(rtl::TPointF ACenter);
  rtl::TGUID GetGUID() override { return {}; }
  int32_t GetMajor() override { return 0; }
  int32_t GetMinor() override { return 0; }
  std::string GetManufacturerID() override { return "-1"; }
  int32_t GetMID() override { return -1; }
  bluetooth::TKindofBeacon GetKindofBeacon() override { return bluetooth::TKindofBeacon::iBeacons; }
  std::string GetEddyNamespace() override { return {}; }
  std::string GetEddyInstance() override { return {}; }
  std::string GetInformationItems() override { return ":"; }
  void SetSignalDistance(float) override {}
  float GetSignalDistance() override { return 0; }
  rtl::TPointF GetDisplacement() override { return FCenter; }
  rtl::TPointF GetCenterInGlobalSpace() override { return FCenter; }
  std::string GetName() override { return {}; }
  rtl::TRectF GetGlobalRect() override { return {FCenter, FCenter}; }
  bool GetUseToPositioning() override { return FUse; }
  void SetUseToPositioning(bool AValue) override { FUse = AValue; }
};

// A platform beacon of its own identity (a fresh minor each), reporting ADistance metres.
rtl::IPtr<bluetooth::IBeacon> Reported(double ADistance);
rtl::IPtr<bluetooth::TReportedBeacon> ReportedBeacon(double ADistance);

struct TEstimateLog {
  std::vector<rtl::TPointF> Raw, Published;
  void Estimated(const rtl::TPointF& ARaw, const rtl::TPointF& APublished) {
    Raw.push_back(ARaw);
    Published.push_back(APublished);
  }
};

struct TMapWithBeacon {
  rtl::IPtr<TMap> Map;
  rtl::IPtr<TBeacon> Beacon;
};
// A map displaced, scaled and rotated, holding one beacon at ABeaconAt (its own displacement).
TMapWithBeacon MakeMapWithBeacon(rtl::TPointF ADisplacement, rtl::TPointF AScaling, float ARotation,
                                 rtl::TPointF ABeaconAt);

}  // namespace test
}  // namespace wardling
