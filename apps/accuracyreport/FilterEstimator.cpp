// The map component's particle filter as an estimator of the report: one calculator per walk, fed as
// the component feeds it (distance callbacks, proximity changes, one step per update tick with the
// ordered beacon list and the list ordered by distance to the nearest beacon), its published estimate
// (snapped to the paths) or its raw one measured. The step runs on the report's thread, so every tick
// gets its step. The nearest beacon's place is taken in global space, where the beacons' positions
// are compared, so a map moved away from the origin orders its beacons right.
#include "AccuracyReport.h"
#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "rtl/Random.h"

namespace accuracy {

namespace {

using namespace wardling;

class TFilterEstimator : public TEstimator {
public:
  TFilterEstimator(TFilterModel AModel, bool ARaw, uint64_t ASeed, int32_t AMovementStDeviation = 0)
      : FModel(AModel), FRaw(ARaw), FSeed(ASeed), FMovementStDeviation(AMovementStDeviation) {}
  ~TFilterEstimator() override { End(); }

  std::string Name() const override {
    std::string Name = FModel == TFilterModel::Original ? "particle filter, as first designed" : "particle filter";
    if (FMovementStDeviation > 0) Name += ", movement " + std::to_string(FMovementStDeviation);
    return FRaw ? Name + ", raw" : Name;
  }

  void Begin(const TWardlingProject& AProject, int32_t AMap) override {
    End();
    // The filter draws from the global generator; a fixed seed (which also stills Randomize) makes
    // the report repeat itself.
    FSeedScope = std::make_unique<rtl::TRandomSeedScope>(FSeed);
    TParticleFilterOptions Options;
    Options.SPC = 0.5f;  // the beacon manager options' default, copied in as the component does
    if (FMovementStDeviation > 0) Options.SetMovementStDeviation(FMovementStDeviation);
    const size_t M = static_cast<size_t>(AMap);
    FCalculator = new TTrilateration(Options, AProject.Maps[M].Map->GetGlobalRect(), AProject.GetPathSegmentsForMap(AMap));
    FCalculator->SetFilterModel(FModel);
    FCalculator->SetOnEstimatingPosition(rtl::MakeMethod(this, &TFilterEstimator::Estimated));
  }

  void CalcDistance(const TWardlingBeacon& ABeacon, int32_t ATxPower, int32_t ARssi, double& ADistance) override {
    double D = ADistance;
    if (FCalculator && FCalculator->DoCalcutateBeaconDistance(ATxPower, ARssi, ABeacon, D)) ADistance = D;
  }

  void ProximityChanged(const TWardlingBeacon& ABeacon, bluetooth::TBeaconProximity AProximity) override {
    if (FCalculator) FCalculator->DoBeaconProximityEvent(ABeacon, AProximity);
  }

  bool Estimate(const TWardlingMap& AMap, rtl::TPointF& AEstimate) override {
    const TWardlingBeacons List = AMap.OrderedBeaconList();
    if (List.empty()) return false;
    // The reference is the nearest beacon that has been seen, as the update tick takes it.
    const TWardlingBeacon* Reference = &List.front();
    for (const auto& B : List)
      if (B.TimeStasmp != 0) {
        Reference = &B;
        break;
      }
    const TWardlingBeacons Nearest = AMap.OrderedBeaconListTo(Reference->DesignBeacon->GetCenterInGlobalSpace() * 100.0f);
    FCalculator->CalculatePosition(List, Nearest);
    if (!FHave) return false;
    AEstimate = FPublished * 0.01f;
    return true;
  }

  void End() override {
    if (FCalculator) FCalculator->Free();
    FCalculator = nullptr;
    FSeedScope.reset();
    FHave = false;
  }

private:
  void Estimated(const rtl::TPointF& ARaw, const rtl::TPointF& AOnPath) {
    FPublished = FRaw ? ARaw : AOnPath;
    FHave = true;
  }

  const TFilterModel FModel;
  const bool FRaw;
  const uint64_t FSeed;
  const int32_t FMovementStDeviation;  // 0: the options' default
  TTrilateration* FCalculator = nullptr;
  std::unique_ptr<rtl::TRandomSeedScope> FSeedScope;
  rtl::TPointF FPublished;
  bool FHave = false;
};

}  // namespace

std::unique_ptr<TEstimator> NewFilterEstimator(bool AsFirstDesigned, bool ARaw, uint64_t ASeed) {
  return std::make_unique<TFilterEstimator>(AsFirstDesigned ? TFilterModel::Original : TFilterModel::Consistent, ARaw,
                                            ASeed);
}

std::unique_ptr<TEstimator> NewTunedFilterEstimator(int32_t AMovementStDeviation, bool ARaw, uint64_t ASeed) {
  return std::make_unique<TFilterEstimator>(TFilterModel::Consistent, ARaw, ASeed, AMovementStDeviation);
}

}  // namespace accuracy
