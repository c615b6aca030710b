/*
 * Builds the objects that the position-calculator tests feed to the filter. Design beacons get a
 * fixed centre, reported ones a distance and an identity, and the map gets a transform that its
 * beacon inherits through a layer.
 */
#include "tests/beacon/components/PositionCalculatorSupport.h"

#include <atomic>

#include "rtl/ClassBuilder.h"

namespace wardling::test {

OV_DEFINE_CLASS(TCalcDesignBeacon, "PositionCalculatorTest") {}

rtl::IPtr<TCalcDesignBeacon> TCalcDesignBeacon::Make(rtl::TPointF ACenter) {
  auto B = rtl::New<TCalcDesignBeacon>();
  B->FCenter = ACenter;
  return B;
}

rtl::IPtr<bluetooth::TReportedBeacon> ReportedBeacon(double ADistance) {
  // Shared by all calls, so two beacons at equal distances still differ in their minor.
  static std::atomic<uint16_t> NextMinor{1};
  auto B = rtl::New<bluetooth::TReportedBeacon>(bluetooth::TKindofBeacon::iBeacons,
                                                OV_GUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"), 1, NextMinor++);
  B->SetDistance(ADistance);
  return B;
}

rtl::IPtr<bluetooth::IBeacon> Reported(double ADistance) {
  // The temporary lives until the end of this expression, so the new pointer takes hold before the
  // first one lets go.
  return rtl::IPtr<bluetooth::IBeacon>(static_cast<bluetooth::IBeacon*>(ReportedBeacon(ADistance).Get()));
}

TMapWithBeacon MakeMapWithBeacon(rtl::TPointF ADisplacement, rtl::TPointF AScaling, float ARotation,
                                 rtl::TPointF ABeaconAt) {
  TMapWithBeacon R{rtl::New<TMap>(), rtl::New<TBeacon>()};
  R.Map->SetDisplacement(ADisplacement);
  R.Map->SetScaling(AScaling);
  R.Map->SetRotation(ARotation);
  const auto Layer = rtl::New<TBeaconsLayer>();
  R.Map->AddChild(rtl::IPtr<INode>(static_cast<INode*>(Layer.Get())));
  R.Beacon->SetDisplacement(ABeaconAt);
  Layer->AddChild(rtl::IPtr<INode>(static_cast<INode*>(R.Beacon.Get())));
  return R;
}

}  // namespace wardling::test
