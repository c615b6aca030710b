#pragma once
// Estimates where the device stands on one map from the distances to the project's beacons.
// TPositionCalculator is the contract the map component creates its calculators through;
// TTrilateration, the only implementation, is a particle filter run one step per request on a worker
// thread, which also turns beacon signals into distances and calibrates that conversion per beacon.
//
// Inside a calculator every position and distance is in hundredths of a scene unit.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "bluetooth/Beacons.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"
#include "rtl/Object.h"
#include "rtl/SyncObjs.h"
#include "rtl/Threads.h"

namespace wardling {

// (the filter's raw estimate clamped to the map, the refined estimate that is published); hundredths.
using TEstimatedPositionEvent =
    rtl::TMethod<void(const rtl::TPointF& AEstimatedPoint, const rtl::TPointF& APointToPath)>;

class TPositionCalculator;
// "class of TPositionCalculator": the virtual constructor of a descendant.
using TPositionCalculatorClass = TPositionCalculator* (*)(const TParticleFilterOptions& Options,
                                                          const rtl::TRectF& AMapLimit, const TPathSegments& Paths);

class TPositionCalculator : public rtl::TObject {
  OV_CLASS(TPositionCalculator, rtl::TObject)
public:
  TPositionCalculator() = default;

  virtual TEstimatedPositionEvent GetOnEstimatingPosition() = 0;
  virtual void ApplyOptions(const TParticleFilterOptions& Options) = 0;
  virtual void SetOnEstimatingPosition(TEstimatedPositionEvent Value) = 0;
  virtual void ManualCalibration(const rtl::TPointF& ACPoint) = 0;
  virtual bool DoCalculateStep(const TWardlingBeacons& ABeaconsList, const TWardlingBeacons& ANearestBeacons) = 0;
  virtual void DoBeaconProximityEvent(const TWardlingBeacon& AWardlingBeacon, bluetooth::TBeaconProximity AProximity) = 0;
  virtual double GetMotionAverage() = 0;
  virtual bool DoCalcutateBeaconDistance(int32_t ATxPower, int32_t ARssi, const TWardlingBeacon& AWardlingBeacon,
                                         double& NewDistance) = 0;

  // The class the map component creates its calculators with; TTrilateration once the unit is
  // initialized, nullptr before. Assigning another descendant's constructor takes effect for the
  // calculators created afterwards.
  static TPositionCalculatorClass FPositionCalculatorClass;
};

// The mean, variance and standard deviation of a normal distribution.
struct TNormalDistribution {
  double Mean = 0;
  double Variance = 1;
  double StdDev = 1;

  // Raises EComponentError "Variance must be > 0.0 (but was %f)" for a variance that is not positive.
  TNormalDistribution(double AMean, double AVariance);
  // The cumulative probability at X.
  double CumulativeProbability(double X) const;
};

// The complementary error function by a Chebyshev fit (fractional error below 1.2e-7).
double Erfc(double Z);

// How the filter weighs particles and draws its motion noise. Not stored with the options: it is
// chosen per calculator, so the two can be compared on the same signals.
enum class TFilterModel {
  // One unit throughout: the distance error is weighed in hundredths against a deviation in
  // hundredths, the motion noise has the deviation that is set (natural logarithm in Box-Muller), and
  // resampled particles start again from equal weights.
  Consistent,
  // As the filter was first designed: the distance error divided by 100 against a deviation in
  // hundredths (a nearly flat likelihood), a base-10 logarithm in Box-Muller (0.66 of the deviation),
  // and resampled particles keep the weight of the particle they copy.
  Original
};

class TTrilateration : public TPositionCalculator {
  OV_CLASS(TTrilateration, TPositionCalculator)
public:
  struct TTrilaterationBeaconInfo {
    rtl::IPtr<bluetooth::IBeacon> BTBeacon;
    rtl::TPointF Position;         // the design beacon's centre in global space, hundredths
    double MeasuredDistance = 0;   // the platform's distance, hundredths
    double LastDistance = 0;       // from the calibration entry; not read by a step
  };

  struct TParticleComparer {
    // -1 when the left weight is smaller, +1 when greater, 0 when equal; NaN is smaller than a number.
    int32_t Compare(const TParticle& Left, const TParticle& Right) const;
  };

  // One per beacon a step has seen, in order of first sight.
  class TTrilaterationBeaconCalibration : public rtl::TObject {
  public:
    rtl::IPtr<bluetooth::IBeacon> BTBeacon;
    rtl::TPointF FPosition;  // the design beacon's centre in global space, hundredths
    int32_t FTX = 0;
    double FKRssi = 0;
    double FLastDistance = 0;
    bluetooth::TBeaconProximity FLastProximity = bluetooth::TBeaconProximity::Unknown;
    double FCalibrationFactor = 0;

    bool IsEqualTo(bluetooth::IBeacon* ABTBeacon) const;
  };

  class TThreadPositionCalculator : public rtl::TThread {
  public:
    TThreadPositionCalculator(TTrilateration* AThTTrilateration, rtl::TEvent* AThwakeningEvent);
    bool IsExecuting() const { return FisExecuting.load(); }

  protected:
    void Execute() override;

  private:
    friend class TTrilateration;
    TTrilateration* FThTTrilateration;
    rtl::TEvent* FThAwakeningEvent;
    std::atomic<bool> FisExecuting{false};
    bool FStartedWithRequest = false;
    // The lists of the last accepted request; written only by the request that claimed the idle worker.
    TWardlingBeacons FBeaconsList, FNearestBeacons;
  };

  TTrilateration(const TParticleFilterOptions& Options, const rtl::TRectF& AMapLimit, const TPathSegments& Paths);
  ~TTrilateration() override;
  static TPositionCalculator* CreateInstance(const TParticleFilterOptions& Options, const rtl::TRectF& AMapLimit,
                                             const TPathSegments& Paths);

  // The estimate event is set by the map component's threads while the worker raises it: guarded.
  TEstimatedPositionEvent GetOnEstimatingPosition() override;
  void ApplyOptions(const TParticleFilterOptions& Options) override;
  void SetOnEstimatingPosition(TEstimatedPositionEvent Value) override;
  void ManualCalibration(const rtl::TPointF& ACPoint) override;
  bool DoCalculateStep(const TWardlingBeacons& ABeaconsList, const TWardlingBeacons& ANearestBeacons) override;
  void DoBeaconProximityEvent(const TWardlingBeacon& AWardlingBeacon, bluetooth::TBeaconProximity AProximity) override;
  double GetMotionAverage() override { return FMotionAverage.load(std::memory_order_relaxed); }
  bool DoCalcutateBeaconDistance(int32_t ATxPower, int32_t ARssi, const TWardlingBeacon& AWardlingBeacon,
                                 double& NewDistance) override;

  TFilterModel GetFilterModel() const { return FFilterModel.load(); }
  void SetFilterModel(TFilterModel AValue) { FFilterModel.store(AValue); }

  // Returns the distance from APoint to its foot point Q on ASegment (both truncated), −1 for a
  // segment of no length and −2 when the foot lies outside the segment (or at its first end).
  static int32_t DistanceToSegment(const rtl::TPointF& APoint, const types::TSegment& ASegment, rtl::TPointF& Q);

  // What a test or a report may look at; each answer is a copy taken under the lock.
  std::vector<TParticle> SnapshotParticles();
  std::vector<TTrilaterationBeaconInfo> SnapshotBeacons();
  struct TCalibrationState {
    rtl::TPointF Position;
    int32_t TX = 0;
    double KRssi = 0, CalibrationFactor = 0;
    bluetooth::TBeaconProximity LastProximity = bluetooth::TBeaconProximity::Unknown;
  };
  std::vector<TCalibrationState> SnapshotCalibration();
  rtl::TPointF GetEstimatedPosition() const;
  rtl::TPointF GetRawEstimatedPosition() const;
  bool IsFirstStepDone() const { return FirstStep.load(); }
  // Automatic calibration tasks that have not ended yet.
  int32_t RunningCalibrations();
  // Waits (real time) until no calibration task runs; false on timeout.
  bool WaitForCalibrations(uint32_t TimeoutMs);

  // The filter's pieces, public so that they can be run one by one on a calculator whose worker was
  // never started. A step runs them from the worker only.
  void CalculatePosition(const TWardlingBeacons& ABeaconsList, const TWardlingBeacons& ANearestBeacons);
  void RunFilterIteration();
  void MoveParticles();
  void WeightParticles();
  void ResampleParticles();
  void EstimateRawPosition();
  void RefineEstimate();
  // The smallest index whose running total exceeds R; the last index when none does.
  static int32_t PickParticleIndex(const std::vector<double>& Totals, double R);

private:
  friend struct TTrilaterationTestAccess;  // lets tests set the filter's state between pieces
  void AddGaussianNoise(TParticle& AParticle, double AStdDev);
  void SetAutomaticCalibration(bool AValue);
  TTrilaterationBeaconCalibration* FindCalibration(bluetooth::IBeacon* ABeacon);
  // Sets every entry's factor against the reference point Q, skipping an entry standing on Q.
  void CalibrateEntries(const rtl::TPointF& Q);
  void RunCalibrationTask(int32_t CalibrationIndex, rtl::TPointF LPosition, double AMotionThreshold,
                          rtl::IPtr<bluetooth::IBeacon> LIBeacon);
  void ReapCalibrationThreads(bool WaitAll);
  void ReapCalibrationThreadsLocked();

  TThreadPositionCalculator* FThreadPositionCalculator = nullptr;
  rtl::TEvent* FAwakeningEvent = nullptr;
  rtl::TObject* FMonitorObj = nullptr;
  double FMovementStdDev = 0;
  rtl::TPointF FEstimatedPosition;
  rtl::TPointF FRawEstimatedPosition;
  rtl::TPointF FMedianEstimatedPosition;
  rtl::TPointF FLastEstimatedPosition;
  std::vector<TTrilaterationBeaconInfo> FBeacons;
  std::vector<TTrilaterationBeaconCalibration*> FBeaconsCalibration;
  std::vector<TParticle> FParticles;
  TParticleComparer FParticleComparer;
  TPathSegments FPathList;
  bool FRouting = false;
  std::mutex FEventLock;  // FOnEstimatingPosition only; never held while the event runs
  TEstimatedPositionEvent FOnEstimatingPosition;
  double FSignalRelativeStdDev = 0;
  rtl::TRectF FMapLimit;
  int32_t FBeaconsToUse = 0;
  int32_t FParticlesNumber = 0;
  std::atomic<bool> FirstStep{false};
  bool FStartingTimeSet = false;
  uint64_t StartingTimestamp = 0;  // ms of the process clock at the first step request
  std::atomic<bool> FAutomaticCalibration{false};
  double FCalibrationAverage = 0;
  double FMotionThreshold = 0;
  std::atomic<double> FMotionAverage{0};
  double FSPC = 0;

  std::atomic<TFilterModel> FFilterModel{TFilterModel::Consistent};
  // Automatic calibration tasks: each one ends early once FCalibrationStop is set, and the destructor
  // waits for all of them, so none outlives the calculator.
  std::mutex FCalibrationLock;
  std::condition_variable FCalibrationDone;
  std::vector<rtl::TThread*> FCalibrationThreads;
  int32_t FCalibrationsRunning = 0;
  rtl::TEvent FCalibrationStop;
};

void InitializeSystemBeaconWardlingPositionCalculator();
void FinalizeSystemBeaconWardlingPositionCalculator();

}  // namespace wardling
