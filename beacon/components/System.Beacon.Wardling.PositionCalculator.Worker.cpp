// TTrilateration's worker (one filter step per request, requests dropped while a step runs), the
// signal-to-distance model with its smoothing and motion average, and the manual and automatic
// calibration of that model per beacon.
#include <chrono>
#include <cmath>

#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "rtl/Classes.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/Math.h"
#include "rtl/Monitor.h"

namespace wardling {

namespace {

// Two decimal places, as the stored factors and smoothed signals are kept.
double Round2(double V) { return static_cast<double>(rtl::Round(V * 100)) / 100; }

// The signal model has a slope only for a positive, finite propagation constant.
bool UsableSPC(double SPC) { return SPC > 0 && std::isfinite(SPC); }

}  // namespace

// --- The worker ---------------------------------------------------------------------------------------

TTrilateration::TThreadPositionCalculator::TThreadPositionCalculator(TTrilateration* AThTTrilateration,
                                                                     rtl::TEvent* AThwakeningEvent)
    : rtl::TThread(true), FThTTrilateration(AThTTrilateration), FThAwakeningEvent(AThwakeningEvent) {}

void TTrilateration::TThreadPositionCalculator::Execute() {
  bool Pending = FStartedWithRequest;  // the request that started the worker is waiting already
  while (!Terminated()) {
    try {
      rtl::TWaitResult R = rtl::TWaitResult::wrSignaled;
      if (Pending) {
        Pending = false;
      } else {
        // Reset before the worker reads as idle: a request that sees it idle signals after the reset
        // and is never lost.
        FThAwakeningEvent->ResetEvent();
        FisExecuting = false;
        R = FThAwakeningEvent->WaitFor(rtl::INFINITE_TIMEOUT);
        FisExecuting = true;
      }
      if (Terminated()) continue;
      const char* Message = nullptr;
      switch (R) {
        case rtl::TWaitResult::wrSignaled:
          FThTTrilateration->CalculatePosition(FBeaconsList, FNearestBeacons);
          break;
        case rtl::TWaitResult::wrAbandoned:
          Message = "The event object was destroyed before the TimeOut period elapsed.";
          break;
        case rtl::TWaitResult::wrError:
          Message = "An error occurred while waiting.";
          break;
        default:
          break;
      }
      if (Message) {
        const rtl::Exception E(Message);
        if (!rtl::ApplicationHandleException) throw E;
        if (rtl::ApplicationShowException) rtl::ApplicationShowException(E);
        Terminate();
      }
    } catch (...) {
      Terminate();
      if (!rtl::ApplicationHandleException) throw;  // ends the thread with the error as its fatal exception
      rtl::ApplicationHandleException(this);
    }
  }
}

TTrilateration::~TTrilateration() {
  // Calibration tasks read the table and the estimate: stop them before anything goes.
  FCalibrationStop.SetEvent();
  ReapCalibrationThreads(true);

  FThreadPositionCalculator->Terminate();
  FAwakeningEvent->SetEvent();
  FThreadPositionCalculator->Free();  // waits for a started worker's loop to end
  FThreadPositionCalculator = nullptr;
  delete FAwakeningEvent;
  FPathList.clear();
  FBeacons.clear();
  for (auto* C : FBeaconsCalibration) C->Free();
  FBeaconsCalibration.clear();
  delete FMonitorObj;
}

bool TTrilateration::DoCalculateStep(const TWardlingBeacons& ABeaconsList, const TWardlingBeacons& ANearestBeacons) {
  auto* W = FThreadPositionCalculator;
  if (!W->Started()) {
    // The lists go in before the start (which publishes them to the worker), and the worker runs
    // this request before it first waits.
    W->FBeaconsList = ABeaconsList;
    W->FNearestBeacons = ANearestBeacons;
    W->FisExecuting = true;
    W->FStartedWithRequest = true;
    W->Start();
    return true;
  }
  // Claims the worker before the lists go in: a request that follows before the worker has woken
  // for this one finds it busy, instead of replacing lists the worker is about to read.
  bool Idle = false;
  if (!W->FisExecuting.compare_exchange_strong(Idle, true)) return false;
  W->FBeaconsList = ABeaconsList;
  W->FNearestBeacons = ANearestBeacons;
  FAwakeningEvent->SetEvent();
  return true;
}

// --- Signal distance ----------------------------------------------------------------------------------

TTrilateration::TTrilaterationBeaconCalibration* TTrilateration::FindCalibration(bluetooth::IBeacon* ABeacon) {
  for (auto* C : FBeaconsCalibration)
    if (C->IsEqualTo(ABeacon)) return C;
  return nullptr;
}

bool TTrilateration::TTrilaterationBeaconCalibration::IsEqualTo(bluetooth::IBeacon* ABTBeacon) const {
  return BTBeacon && ABTBeacon && BTBeacon->IsEqualTo(ABTBeacon);
}

bool TTrilateration::DoCalcutateBeaconDistance(int32_t ATxPower, int32_t ARssi, const TWardlingBeacon& AWardlingBeacon,
                                               double& NewDistance) {
  rtl::TMonitorLock Lock(FMonitorObj);
  double R = ARssi;
  double F = 0;
  if (AWardlingBeacon.BTBeacon) {
    if (auto* C = FindCalibration(AWardlingBeacon.BTBeacon.Get())) {
      const double N = static_cast<double>(FBeacons.size());
      double K = C->FKRssi;
      if (K == 0) K = R;
      if (N > 0) FMotionAverage = FMotionAverage * (N - 1) / N + std::fabs(K - R) / N;
      C->FTX = ATxPower;
      F = C->FCalibrationFactor;
      const double Avg = FMotionAverage;
      if (FMotionThreshold >= Avg) {
        K = K + (R - K) * (Avg > FMotionThreshold * 0.5 ? 0.2 : 0.1);
        R = Round2(K);
      }
      C->FKRssi = R;
    }
  }
  NewDistance = std::pow(10.0, (ATxPower - R - F) * FSPC / 10);
  return true;
}

// --- Calibration --------------------------------------------------------------------------------------

void TTrilateration::SetAutomaticCalibration(bool AValue) {
  if (AValue == FAutomaticCalibration) return;
  if (AValue) {
    FAutomaticCalibration = true;
    return;
  }
  // Cleared with the factors under the lock: a calibration task still polling checks the switch under
  // it too, so it cannot put a correction back once the factors are gone.
  rtl::TMonitorLock Lock(FMonitorObj);
  for (auto* C : FBeaconsCalibration) C->FCalibrationFactor = 0;
  FAutomaticCalibration = false;
}

void TTrilateration::CalibrateEntries(const rtl::TPointF& Q) {
  for (auto* C : FBeaconsCalibration) {
    C->FCalibrationFactor = 0;
    // Without a positive propagation constant the model has no slope to invert: no correction.
    if (C->FTX == 0 || !C->BTBeacon || C->FPosition.EqualsTo(Q) || !UsableSPC(FSPC)) continue;
    const double D = C->FPosition.Distance(Q) / 100.0;
    const double T = -10 * std::log10(D) * (1 / FSPC);
    C->FCalibrationFactor = Round2((T - (C->FKRssi - C->FTX)) * FCalibrationAverage);
  }
}

void TTrilateration::ManualCalibration(const rtl::TPointF& ACPoint) {
  rtl::TMonitorLock Lock(FMonitorObj);
  CalibrateEntries(ACPoint);
}

void TTrilateration::DoBeaconProximityEvent(const TWardlingBeacon& AWardlingBeacon,
                                            bluetooth::TBeaconProximity AProximity) {
  using bluetooth::TBeaconProximity;
  if (!FAutomaticCalibration || !AWardlingBeacon.DesignBeacon) return;
  if (FCalibrationStop.WaitFor(0) == rtl::TWaitResult::wrSignaled) return;  // being destroyed
  const rtl::TPointF LPosition = AWardlingBeacon.DesignBeacon->GetCenterInGlobalSpace() * 100.0f;
  int32_t CalibrationIndex = -1;
  double AMotionThreshold = 0;
  {
    // The worker appends entries while we look: the walk holds the lock.
    rtl::TMonitorLock Lock(FMonitorObj);
    for (size_t I = 0; I < FBeaconsCalibration.size(); ++I)
      if (FBeaconsCalibration[I]->FPosition == LPosition) {
        CalibrationIndex = static_cast<int32_t>(I);
        break;
      }
    if (CalibrationIndex < 0) return;
    auto* C = FBeaconsCalibration[CalibrationIndex];
    if (C->FLastProximity == AProximity) return;
    if (AProximity != TBeaconProximity::Immediate && AProximity != TBeaconProximity::Near) return;
    C->FLastProximity = AProximity;
    AMotionThreshold = FMotionThreshold;
  }
  rtl::IPtr<bluetooth::IBeacon> LIBeacon = AWardlingBeacon.BTBeacon;

  std::lock_guard<std::mutex> G(FCalibrationLock);
  ReapCalibrationThreadsLocked();
  ++FCalibrationsRunning;
  rtl::TThread* T = rtl::TThread::CreateAnonymousThread([this, CalibrationIndex, LPosition, AMotionThreshold, LIBeacon] {
    RunCalibrationTask(CalibrationIndex, LPosition, AMotionThreshold, LIBeacon);
  });
  T->SetFreeOnTerminate(false);  // the calculator waits for it and frees it
  FCalibrationThreads.push_back(T);
  T->Start();
}

void TTrilateration::RunCalibrationTask(int32_t CalibrationIndex, rtl::TPointF LPosition, double AMotionThreshold,
                                        rtl::IPtr<bluetooth::IBeacon> LIBeacon) {
  int32_t Attempts = 40;
  bool Stop = false;
  while (!Stop) {
    rtl::TMonitor::Enter(FMonitorObj);
    bool AtBeacon = false;
    try {
      Stop = !FAutomaticCalibration;  // switched off while polling: the task ends without a correction
      AtBeacon = !Stop && !FBeacons.empty() && AMotionThreshold >= FMotionAverage && FBeacons.front().BTBeacon && LIBeacon &&
                 FBeacons.front().BTBeacon->IsEqualTo(LIBeacon.Get()) && LIBeacon->GetDistance() <= 1.6 &&
                 LPosition.Distance(FEstimatedPosition) <= 300;
      if (AtBeacon) CalibrateEntries(LPosition);
    } catch (...) {
      Stop = true;  // an error ends the task early
    }
    rtl::TMonitor::Exit(FMonitorObj);
    if (AtBeacon || Stop) break;
    // The calculator's stop signal cuts the pause short, so destruction never waits out ten seconds.
    if (FCalibrationStop.WaitFor(250) != rtl::TWaitResult::wrTimeout) break;
    if (--Attempts <= 0) break;
  }
  {
    rtl::TMonitorLock Lock(FMonitorObj);
    if (CalibrationIndex >= 0 && CalibrationIndex < static_cast<int32_t>(FBeaconsCalibration.size()))
      FBeaconsCalibration[CalibrationIndex]->FLastProximity = bluetooth::TBeaconProximity::Away;
  }
  std::lock_guard<std::mutex> G(FCalibrationLock);
  --FCalibrationsRunning;
  FCalibrationDone.notify_all();
}

void TTrilateration::ReapCalibrationThreadsLocked() {
  // Frees the tasks that have ended; their threads are through with the calculator.
  for (auto It = FCalibrationThreads.begin(); It != FCalibrationThreads.end();) {
    if ((*It)->Finished()) {
      (*It)->Free();
      It = FCalibrationThreads.erase(It);
    } else {
      ++It;
    }
  }
}

void TTrilateration::ReapCalibrationThreads(bool WaitAll) {
  std::vector<rtl::TThread*> Threads;
  {
    std::lock_guard<std::mutex> G(FCalibrationLock);
    if (!WaitAll) {
      ReapCalibrationThreadsLocked();
      return;
    }
    Threads.swap(FCalibrationThreads);
  }
  for (auto* T : Threads) T->Free();  // waits for the task's thread to end
}

int32_t TTrilateration::RunningCalibrations() {
  std::lock_guard<std::mutex> G(FCalibrationLock);
  return FCalibrationsRunning;
}

bool TTrilateration::WaitForCalibrations(uint32_t TimeoutMs) {
  std::unique_lock<std::mutex> L(FCalibrationLock);
  return FCalibrationDone.wait_for(L, std::chrono::milliseconds(TimeoutMs), [this] { return FCalibrationsRunning == 0; });
}

}  // namespace wardling
