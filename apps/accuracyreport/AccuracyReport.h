#pragma once
// The accuracy report: walks the simulated device through the maps of a stored project, feeds the
// beacon manager's readings to position estimators at every update tick and measures each estimate
// against the simulated truth. Estimators plug in through TEstimator; the nearest beacon and a
// weighted centroid are the baselines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "bluetooth/RadioWorld.h"

namespace accuracy {

// A stored project read for the report: the scene (kept alive) and the project record built from it
// as the run-time side builds it (maps with their beacons and zones, the path graph).
struct TReportProject {
  rtl::IPtr<rtl::IInterface> Scene;
  wardling::TWardlingProject Project;
};

// The scene, shape and map classes creatable by name (as the package's load routine makes them) while
// it lives, for the programs that read stored projects.
struct TProjectUnits {
  TProjectUnits();
  ~TProjectUnits();
  TProjectUnits(const TProjectUnits&) = delete;
  TProjectUnits& operator=(const TProjectUnits&) = delete;
};

// Reads the object XML of a stored scene; raises rtl::Exception when it cannot be read or holds no map.
TReportProject LoadReportProject(const std::string& AFileName);
TReportProject ReadReportProject(const std::string& AXML);

// Puts the project's beacons into the world (at their global centres, on their maps) and every map's
// paths, for the random walk.
void AddProjectToWorld(bluetooth::TRadioWorld& AWorld, const wardling::TWardlingProject& AProject);

// One way of estimating the position.
class TEstimator {
public:
  virtual ~TEstimator() = default;
  virtual std::string Name() const = 0;
  // Once per walk, before the first reading.
  virtual void Begin(const wardling::TWardlingProject& AProject, int32_t AMap) {}
  // Every reading of a beacon of the project: the estimator may replace the manager's distance
  // (metres), as a component answering the manager's distance callback does.
  virtual void CalcDistance(const wardling::TWardlingBeacon& ABeacon, int32_t ATxPower, int32_t ARssi,
                            double& ADistance) {}
  // A proximity change of a beacon of the walk's map.
  virtual void ProximityChanged(const wardling::TWardlingBeacon& ABeacon, bluetooth::TBeaconProximity AProximity) {}
  // The estimate at one update tick, in global scene units; false when there is none.
  virtual bool Estimate(const wardling::TWardlingMap& AMap, rtl::TPointF& AEstimate) = 0;
  virtual void End() {}
};

// The design beacon nearest by reported distance.
std::unique_ptr<TEstimator> NewNearestBeaconEstimator();
// The mean of the reported beacons' positions, each weighted by 1 / distance squared.
std::unique_ptr<TEstimator> NewWeightedCentroidEstimator();
// The map component's particle filter, with the weighting and motion noise it has by default or as it
// was first designed; measured by its published estimate (refined and snapped to the paths) or, raw,
// by the mean of its particles clamped to the map. Its draws come from the global generator, seeded
// with ASeed for each walk.
std::unique_ptr<TEstimator> NewFilterEstimator(bool AsFirstDesigned, bool ARaw, uint64_t ASeed);
// The filter by default, with another MovementStDeviation (hundredths of a unit per step).
std::unique_ptr<TEstimator> NewTunedFilterEstimator(int32_t AMovementStDeviation, bool ARaw, uint64_t ASeed);
// The weighted centroid moved to the nearest point of the map's paths, as the filter's published
// estimate is: the baseline that tells what the filter adds beyond snapping.
std::unique_ptr<TEstimator> NewSnappedCentroidEstimator();
// The MovementStDeviation that the sweep (accuracysweep) found best for a walking person on the test
// project's realistic world; the report measures the filter with it next to the default.
inline constexpr int32_t WalkingMovementStDeviation = 100;
// One line on the world's radio parameters, for the report's heading; the distance model's exponent is
// 1 / ASPC (the beacon manager's signal propagation constant).
std::string DescribeWorld(const bluetooth::TRadioWorldConfig& AConfig, double ASPC);
// Every estimator the report measures, in the report's order: the filters, then the baselines.
std::vector<std::unique_ptr<TEstimator>> NewEstimators(uint64_t ASeed);

struct TRunSettings {
  uint64_t DurationMs = 10 * 60 * 1000;  // walked per map
  uint64_t WarmUpMs = 10 * 1000;         // ticks before this are not measured
  uint32_t UpdateInterval = 500;         // ms between two estimates (the component's default)
  // The beacon manager's options, as the component's defaults give them.
  int32_t BeaconDeathTime = 20;
  int32_t ScanningTime = 500;
  int32_t ScanningSleepingTime = 250;
  double SPC = 0.5;
  bluetooth::TBeaconCalcMode CalcMode = bluetooth::TBeaconCalcMode::Averaged;
};

struct TAccuracy {
  std::string Estimator, Map;
  size_t Ticks = 0;      // measured ticks
  size_t Estimates = 0;  // of them with an estimate
  double Mean = 0, Median = 0, P90 = 0;  // error in metres
  size_t ZoneTicks = 0;  // estimates while the truth was inside a zone
  size_t ZoneHits = 0;   // of them inside a zone of the same name
};

// The statistics of a list of errors (metres); nearest-rank percentiles.
void Summarize(std::vector<double> AErrors, TAccuracy& AResult);

// Walks the device over map AMap for the set time (in manual time: the run takes no real time beyond
// the estimators' own work) and measures AEstimator. The world is built afresh from AConfig, so every
// estimator of a report sees the same walk and the same signals. A route of the configuration is
// walked when it is meant for this map; otherwise the device walks at random along the map's paths.
TAccuracy RunWalk(const bluetooth::TRadioWorldConfig& AConfig, const TReportProject& AProject, int32_t AMap,
                  TEstimator& AEstimator, const TRunSettings& ASettings);

// The report's table.
std::string FormatReport(const std::vector<TAccuracy>& AResults);

}  // namespace accuracy
