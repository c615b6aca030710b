// The weighted centroid snapped to the paths: the centroid of the report's baselines, moved to the
// nearest point of the walk's map's path segments (where there are any); and the programs' helpers (the
// units of stored projects, a line describing the radio world for a report's heading).
#include <cmath>
#include <cstdio>
#include <limits>

#include "AccuracyReport.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"

namespace accuracy {

namespace {

using namespace wardling;

// The point of segment AP1-AP2 nearest to APoint.
rtl::TPointF NearestOnSegment(const rtl::TPointF& APoint, const rtl::TPointF& AP1, const rtl::TPointF& AP2) {
  const double DX = static_cast<double>(AP2.X) - AP1.X, DY = static_cast<double>(AP2.Y) - AP1.Y;
  const double L2 = DX * DX + DY * DY;
  if (L2 <= 0) return AP1;
  double T = ((static_cast<double>(APoint.X) - AP1.X) * DX + (static_cast<double>(APoint.Y) - AP1.Y) * DY) / L2;
  T = std::fmin(1.0, std::fmax(0.0, T));
  return {static_cast<float>(AP1.X + T * DX), static_cast<float>(AP1.Y + T * DY)};
}

class TSnappedCentroid : public TEstimator {
public:
  std::string Name() const override { return "weighted centroid, on the paths"; }
  void Begin(const TWardlingProject& AProject, int32_t AMap) override {
    FPaths = AProject.GetPathSegmentsForMap(AMap);
    FCentroid->Begin(AProject, AMap);
  }
  bool Estimate(const TWardlingMap& AMap, rtl::TPointF& AEstimate) override {
    if (!FCentroid->Estimate(AMap, AEstimate)) return false;
    double Best = std::numeric_limits<double>::max();
    rtl::TPointF Snapped = AEstimate;
    for (const auto& S : FPaths) {
      const rtl::TPointF Q = NearestOnSegment(AEstimate, S.P1, S.P2);
      const double D = std::hypot(static_cast<double>(Q.X) - AEstimate.X, static_cast<double>(Q.Y) - AEstimate.Y);
      if (D < Best) {
        Best = D;
        Snapped = Q;
      }
    }
    AEstimate = Snapped;
    return true;
  }

private:
  std::unique_ptr<TEstimator> FCentroid = NewWeightedCentroidEstimator();
  TPathSegments FPaths;
};

}  // namespace

std::unique_ptr<TEstimator> NewSnappedCentroidEstimator() { return std::make_unique<TSnappedCentroid>(); }

TProjectUnits::TProjectUnits() {
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
}

TProjectUnits::~TProjectUnits() {
  wardling::FinalizeSystemBeaconWardlingSceneBeacons();
  wardling::FinalizeSystemBeaconWardlingSceneShapes();
  wardling::FinalizeSystemBeaconWardlingSceneClasses();
}

std::string DescribeWorld(const bluetooth::TRadioWorldConfig& C, double ASPC) {
  char Line[320];
  std::snprintf(Line, sizeof Line,
                "path-loss exponent %.1f (the distance model assumes %.1f), noise %.1f dB, shadowing %.1f dB over "
                "%.0f m, transmit-power spread %.1f dB, drop-out %.0f%%",
                C.PathLossExponent, 1.0 / ASPC, C.NoiseDeviation, C.ShadowingDeviation, C.ShadowingDistance,
                C.TxPowerSpread, C.DropOut * 100);
  return Line;
}

}  // namespace accuracy
