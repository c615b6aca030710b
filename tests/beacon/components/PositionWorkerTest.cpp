// TTrilateration's worker, signal-to-distance model and calibrations: requests dropped while a step
// runs, errors reaching the application once, clean shutdown with a calibration task still polling,
// the smoothing and motion average of the signal model, and manual and automatic calibration on
// hand-made signal tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "bluetooth/RadioWorld.h"
#include "rtl/Random.h"
#include "tests/beacon/components/PositionCalculatorSupport.h"

namespace wardling {
namespace {

using bluetooth::TBeaconProximity;
using test::Reported;
using test::ReportedBeacon;
using test::TCalcDesignBeacon;

constexpr int32_t Tx = -59;

struct TOptionsSpec {
  double SPC = 0.5;
  double CalibrationAverage = 1.0;
  bool Automatic = false;
  int32_t Particles = 200;
};

void Fill(TParticleFilterOptions& O, const TOptionsSpec& S) {
  O.SetParticlesNumber(S.Particles);
  O.SetCalibrationAverage(S.CalibrationAverage);
  O.SetAutomaticCalibration(S.Automatic);
  O.SPC = static_cast<float>(S.SPC);
}

std::unique_ptr<TTrilateration> MakeCalculator(const TOptionsSpec& S = {}) {
  TParticleFilterOptions O;
  Fill(O, S);
  return std::make_unique<TTrilateration>(O, rtl::TRectF(0, 0, 20, 20), TPathSegments{});
}

void Apply(TTrilateration& C, const TOptionsSpec& S) {
  TParticleFilterOptions O;
  Fill(O, S);
  C.ApplyOptions(O);
}

// The signal a beacon of transmit power Tx gives at D metres when the propagation constant is SPC,
// minus a bias of its own.
int32_t Rssi(double D, double SPC = 0.5, double Bias = 0) {
  return static_cast<int32_t>(std::lround(Tx - 10 * std::log10(D) / SPC - Bias));
}

// Three beacons at the corners of a room; the device stands at Truth (scene units).
struct TRoom {
  rtl::TPointF Truth{4, 3};
  std::vector<rtl::IPtr<bluetooth::TReportedBeacon>> Radio;
  TWardlingBeacons Beacons;
  TRoom() {
    for (const rtl::TPointF At : {rtl::TPointF(0, 0), rtl::TPointF(10, 0), rtl::TPointF(0, 10)}) {
      Radio.push_back(ReportedBeacon(At.Distance(Truth)));
      Beacons.push_back({rtl::IPtr<bluetooth::IBeacon>(static_cast<bluetooth::IBeacon*>(Radio.back().Get())),
                         TCalcDesignBeacon::Make(At)});
    }
  }
};

// Blocks the worker inside the estimate event until released.
struct TBlockingHandler {
  std::mutex Lock;
  std::condition_variable Cond;
  int Entered = 0;
  int Passes = 0;  // steps let through one by one, before Release lets every step through
  bool Released = false;
  rtl::TPointF LastRaw;
  void Estimated(const rtl::TPointF& ARaw, const rtl::TPointF&) {
    std::unique_lock<std::mutex> L(Lock);
    const int Step = ++Entered;
    LastRaw = ARaw;
    Cond.notify_all();
    Cond.wait(L, [this, Step] { return Released || Passes >= Step; });
  }
  void PassOne() {
    std::lock_guard<std::mutex> L(Lock);
    ++Passes;
    Cond.notify_all();
  }
  bool WaitEntered(int N) {
    std::unique_lock<std::mutex> L(Lock);
    return Cond.wait_for(L, std::chrono::seconds(10), [&] { return Entered >= N; });
  }
  void Release() {
    std::lock_guard<std::mutex> L(Lock);
    Released = true;
    Cond.notify_all();
  }
};

bool WaitIdle(TTrilateration& C) {
  for (int I = 0; I < 2000; ++I) {
    if (!Access::Worker(C).IsExecuting()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(PositionWorker, DropsRequestsWhileAStepRuns) {
  rtl::TRandomSeedScope Seed(11);
  TRoom Room;
  auto C = MakeCalculator();
  TBlockingHandler Handler;
  C->SetOnEstimatingPosition(rtl::MakeMethod(&Handler, &TBlockingHandler::Estimated));
  EXPECT_TRUE(C->DoCalculateStep(Room.Beacons, {}));  // starts the worker with this request
  ASSERT_TRUE(Handler.WaitEntered(1));
  EXPECT_FALSE(C->DoCalculateStep(Room.Beacons, {}));  // busy: dropped, not queued
  EXPECT_FALSE(C->DoCalculateStep(Room.Beacons, {}));
  Handler.Release();
  ASSERT_TRUE(WaitIdle(*C));
  EXPECT_TRUE(C->DoCalculateStep(Room.Beacons, {}));
  ASSERT_TRUE(Handler.WaitEntered(2));
  ASSERT_TRUE(WaitIdle(*C));
  EXPECT_EQ(Handler.Entered, 2);  // the dropped requests never ran
}

TEST(PositionWorker, ASecondRequestBeforeTheWorkerWakesIsDropped) {
  // Back to back, the second request comes before the worker has woken for the first: it must find
  // the worker busy, not replace the lists the worker is about to read and fold two steps into one.
  rtl::TRandomSeedScope Seed(13);
  TRoom Room;
  auto C = MakeCalculator();
  // Each step waits in the handler for its pass, so the worker cannot finish the first request (and
  // rightly take the second) however the threads are scheduled.
  TBlockingHandler Handler;
  C->SetOnEstimatingPosition(rtl::MakeMethod(&Handler, &TBlockingHandler::Estimated));
  ASSERT_TRUE(C->DoCalculateStep(Room.Beacons, {}));
  ASSERT_TRUE(Handler.WaitEntered(1));
  Handler.PassOne();
  ASSERT_TRUE(WaitIdle(*C));
  for (int I = 0; I < 50; ++I) {
    EXPECT_TRUE(C->DoCalculateStep(Room.Beacons, {})) << I;
    EXPECT_FALSE(C->DoCalculateStep(Room.Beacons, {})) << I;
    ASSERT_TRUE(Handler.WaitEntered(I + 2));
    Handler.PassOne();
    ASSERT_TRUE(WaitIdle(*C));
  }
  EXPECT_EQ(Handler.Entered, 51);
  Handler.Release();
}

TEST(PositionWorker, EndsCleanlyNeverStartedOrWhileWaiting) {
  { auto Never = MakeCalculator(); }
  TRoom Room;
  auto C = MakeCalculator();
  EXPECT_TRUE(C->DoCalculateStep(Room.Beacons, {}));
  ASSERT_TRUE(WaitIdle(*C));
  C.reset();  // the worker waits on its event: the destructor wakes it and waits for it
}

struct TErrorSink {
  std::mutex Lock;
  std::vector<std::string> Messages;
  void Handle(rtl::TObject*) {
    try {
      std::rethrow_exception(std::current_exception());
    } catch (const std::exception& E) {
      std::lock_guard<std::mutex> L(Lock);
      Messages.push_back(E.what());
    }
  }
};

TEST(PositionWorker, AStepErrorReachesTheApplicationOnceAndStopsTheWorker) {
  TErrorSink Sink;
  rtl::ApplicationHandleException = rtl::MakeMethod(&Sink, &TErrorSink::Handle);
  TRoom Room;
  // A distance so small that its variance underflows to 0.
  for (auto& R : Room.Radio) R->SetDistance(1e-200);
  auto C = MakeCalculator();
  EXPECT_TRUE(C->DoCalculateStep(Room.Beacons, {}));
  for (int I = 0; I < 2000 && !Access::Worker(*C).Finished(); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(Access::Worker(*C).Finished());
  EXPECT_FALSE(C->DoCalculateStep(Room.Beacons, {}));  // a stopped worker drops every request
  // Distances and calibrations still work.
  double D = 0;
  EXPECT_TRUE(C->DoCalcutateBeaconDistance(Tx, Tx, Room.Beacons[0], D));
  EXPECT_DOUBLE_EQ(D, 1.0);
  C.reset();
  rtl::ApplicationHandleException = nullptr;
  ASSERT_EQ(Sink.Messages.size(), 1u);
  EXPECT_EQ(Sink.Messages[0], "Variance must be > 0.0 (but was 0.00)");
}

TEST(PositionWorker, StepsThroughTheWorkerFindTheDevice) {
  rtl::TRandomSeedScope Seed(12);
  TRoom Room;
  auto C = MakeCalculator({.Particles = 500});
  TBlockingHandler Handler;
  Handler.Release();
  C->SetOnEstimatingPosition(rtl::MakeMethod(&Handler, &TBlockingHandler::Estimated));
  for (int I = 0; I < 30; ++I) {
    ASSERT_TRUE(C->DoCalculateStep(Room.Beacons, {}));
    ASSERT_TRUE(Handler.WaitEntered(I + 1));
    ASSERT_TRUE(WaitIdle(*C));
  }
  // The cloud starts on the first beacon and walks to the device; the published estimate follows
  // 200 hundredths a step at most.
  EXPECT_LT(Handler.LastRaw.Distance(Room.Truth * 100.0f), 100);
  EXPECT_LT(C->GetEstimatedPosition().Distance(Room.Truth * 100.0f), 150);
}

// --- Signal distance ------------------------------------------------------------------------------------

TEST(SignalDistance, SmoothsWhileTheDeviceRestsAndFollowsRawReadingsWhenItMoves) {
  TRoom Room;
  auto C = MakeCalculator();
  double D = 0;
  // A beacon no step has seen: the raw model without correction.
  EXPECT_TRUE(C->DoCalcutateBeaconDistance(Tx, -69, Room.Beacons[0], D));
  EXPECT_NEAR(D, std::pow(10.0, 10 * 0.5 / 10), 1e-12);
  EXPECT_EQ(C->SnapshotCalibration().size(), 0u);

  C->CalculatePosition({Room.Beacons[0], Room.Beacons[1]}, {});  // two entries, a table of two
  // Each row: reading, motion average after it, smoothed value stored, distance reading used.
  struct Row {
    int32_t Rssi;
    double Motion, Stored;
  } Rows[] = {
      {-69, 0.0, -69},            // first reading: K := R; the average is only scaled by (n-1)/n
      {-71, 1.0, -69.2},          // |K-R| = 2 over n = 2; at most half the threshold (4): weight 0.1
      {-79, 0.5 + 4.9, -79},      // average 5.4 above the threshold: the raw reading
      {-79, 2.7, -79},            // 2.7 > 2: weight 0.2 (no change, K = R)
      {-75, 1.35 + 2.0, -78.2},   // 3.35 > 2: weight 0.2
      {-78, 1.675 + 0.1, -78.18}, // 1.775 <= 2: weight 0.1, rounded to two places
  };
  for (const auto& R : Rows) {
    ASSERT_TRUE(C->DoCalcutateBeaconDistance(Tx, R.Rssi, Room.Beacons[0], D));
    EXPECT_NEAR(C->GetMotionAverage(), R.Motion, 1e-9) << R.Rssi;
    const auto Entry = C->SnapshotCalibration()[0];
    EXPECT_NEAR(Entry.KRssi, R.Stored, 1e-9) << R.Rssi;
    EXPECT_EQ(Entry.TX, Tx);
    EXPECT_NEAR(D, std::pow(10.0, (Tx - R.Stored) * 0.5 / 10), 1e-9) << R.Rssi;
  }
}

// --- Calibration ----------------------------------------------------------------------------------------

// Feeds every beacon of the room the signal it gives at the device, the second one 4 dB weaker.
void FeedSignals(TTrilateration& C, TRoom& Room, double SPC = 0.5) {
  for (size_t I = 0; I < Room.Radio.size(); ++I) {
    const double D = Room.Beacons[I].DesignBeacon->GetCenterInGlobalSpace().Distance(Room.Truth);
    double Out = 0;
    C.DoCalcutateBeaconDistance(Tx, Rssi(D, SPC, I == 1 ? 4 : 0), Room.Beacons[I], Out);
  }
}

TEST(Calibration, ManualCalibrationCorrectsABiasedBeacon) {
  TRoom Room;
  // A fourth beacon that never gets a distance request keeps factor 0.
  Room.Beacons.push_back({Reported(2), TCalcDesignBeacon::Make({8, 8})});
  auto C = MakeCalculator();
  C->CalculatePosition(Room.Beacons, {});
  FeedSignals(*C, Room);
  double Before = 0;
  C->DoCalcutateBeaconDistance(Tx, Rssi(Room.Truth.Distance({10, 0}), 0.5, 4), Room.Beacons[1], Before);
  const double True1 = Room.Truth.Distance({10, 0});
  EXPECT_GT(Before, True1 * 1.4);  // 4 dB weaker reads as farther

  C->ManualCalibration(Room.Truth * 100.0f);
  const auto Cal = C->SnapshotCalibration();
  ASSERT_EQ(Cal.size(), 4u);
  EXPECT_NEAR(Cal[1].CalibrationFactor, 4, 0.6);  // 4 dB weaker than the model expects
  EXPECT_NEAR(Cal[0].CalibrationFactor, 0, 0.6);
  EXPECT_EQ(Cal[3].CalibrationFactor, 0);
  double After = 0;
  C->DoCalcutateBeaconDistance(Tx, Rssi(True1, 0.5, 4), Room.Beacons[1], After);
  EXPECT_NEAR(After, True1, True1 * 0.05);

  // A share below 1 applies that share; a reference point on a beacon leaves that beacon at 0.
  auto H = MakeCalculator({.CalibrationAverage = 0.33});
  H->CalculatePosition(Room.Beacons, {});
  FeedSignals(*H, Room);
  H->ManualCalibration(Room.Truth * 100.0f);
  EXPECT_NEAR(H->SnapshotCalibration()[1].CalibrationFactor, Cal[1].CalibrationFactor * 0.33, 0.011);
  H->ManualCalibration({0, 0});
  EXPECT_EQ(H->SnapshotCalibration()[0].CalibrationFactor, 0);
}

// The median distance that a run of the world's readings gives for each beacon of the room; each
// reading goes through the calculator's signal model, as the beacon manager's callback does. Every
// beacon advertises a measured power of Tx, whatever it really sends.
std::vector<double> MedianDistances(TTrilateration& C, TRoom& Room, bluetooth::TRadioWorld& World, uint64_t& AtMs) {
  std::vector<bluetooth::TAdvertisement> Heard;
  World.Receive(AtMs, AtMs + 20000, Heard);
  AtMs += 20000;
  std::vector<std::vector<double>> Per(Room.Radio.size());
  for (const auto& A : Heard) {
    double D = 0;
    C.DoCalcutateBeaconDistance(Tx, A.Rssi, Room.Beacons[A.Beacon], D);
    Per[A.Beacon].push_back(D);
  }
  std::vector<double> R;
  for (auto& V : Per) {
    std::sort(V.begin(), V.end());
    R.push_back(V.empty() ? 0 : V[V.size() / 2]);
  }
  return R;
}

TEST(Calibration, ManualCalibrationOnSimulatedSignals) {
  // A device standing still among three beacons; the second one sends 5 dB weaker than the power it
  // advertises. Noise 1.5 dB (the smoothing keeps the device at rest; with 4 dB the motion average
  // passes the threshold and the raw readings, single draws, decide the factors), a tenth lost.
  TRoom Room;
  bluetooth::TRadioWorldConfig Config;
  Config.Seed = 7;
  Config.NoiseDeviation = 1.5;
  Config.Walk = bluetooth::TWalkKind::Still;
  Config.Route = {{Room.Truth, 0}};
  bluetooth::TRadioWorld World(Config);
  for (size_t I = 0; I < Room.Beacons.size(); ++I) {
    bluetooth::TSimBeacon B;
    B.Name = "B" + std::to_string(I);
    B.Position = Room.Beacons[I].DesignBeacon->GetCenterInGlobalSpace();
    B.TxPower = I == 1 ? Tx - 5 : Tx;
    World.AddBeacon(B);
  }
  auto C = MakeCalculator({.CalibrationAverage = 1.0});
  C->CalculatePosition(Room.Beacons, {});
  uint64_t At = 0;
  const auto Before = MedianDistances(*C, Room, World, At);
  std::vector<double> Truth;
  for (const auto& B : Room.Beacons) Truth.push_back(B.DesignBeacon->GetCenterInGlobalSpace().Distance(Room.Truth));
  EXPECT_GT(Before[1], Truth[1] * 1.5);  // 5 dB weaker reads as 1.8 times farther
  EXPECT_NEAR(Before[0], Truth[0], Truth[0] * 0.25);

  C->ManualCalibration(Room.Truth * 100.0f);
  const auto After = MedianDistances(*C, Room, World, At);
  for (size_t I = 0; I < Truth.size(); ++I) EXPECT_NEAR(After[I], Truth[I], Truth[I] * 0.25) << I;
  EXPECT_NEAR(C->SnapshotCalibration()[1].CalibrationFactor, 5, 1);
}

TEST(Calibration, APropagationConstantOfZeroGivesNoCorrection) {
  TRoom Room;
  auto C = MakeCalculator({.SPC = 0});
  C->CalculatePosition(Room.Beacons, {});
  FeedSignals(*C, Room);
  C->ManualCalibration(Room.Truth * 100.0f);
  for (const auto& E : C->SnapshotCalibration()) EXPECT_EQ(E.CalibrationFactor, 0);
  double D = 0;
  C->DoCalcutateBeaconDistance(Tx, -80, Room.Beacons[0], D);
  EXPECT_EQ(D, 1.0);  // a model without slope, but a number
  // Automatic calibration with it neither divides by zero nor corrects anything.
  Apply(*C, {.SPC = 0, .Automatic = true});
  Room.Radio[0]->SetDistance(1.0);
  C->DoBeaconProximityEvent(Room.Beacons[0], TBeaconProximity::Immediate);
  ASSERT_TRUE(C->WaitForCalibrations(5000));
  for (const auto& E : C->SnapshotCalibration()) EXPECT_EQ(E.CalibrationFactor, 0);
}

// The device next to beacon 0, at rest; the published estimate is still the origin, 0 away from it.
struct TAtFirstBeacon {
  TRoom Room;
  std::unique_ptr<TTrilateration> C;
  TAtFirstBeacon() {
    Room.Truth = {0.5, 0.5};
    for (size_t I = 0; I < Room.Radio.size(); ++I)
      Room.Radio[I]->SetDistance(Room.Beacons[I].DesignBeacon->GetCenterInGlobalSpace().Distance(Room.Truth));
    C = MakeCalculator({.Automatic = true});
    C->CalculatePosition(Room.Beacons, {});
    FeedSignals(*C, Room);
  }
};

TEST(Calibration, AutomaticCalibrationStartsOnNearProximityOnly) {
  TAtFirstBeacon At;
  auto& C = *At.C;
  // Far, Away and Unknown start nothing and leave the last proximity alone.
  for (auto P : {TBeaconProximity::Far, TBeaconProximity::Away, TBeaconProximity::Unknown}) {
    C.DoBeaconProximityEvent(At.Room.Beacons[0], P);
    EXPECT_EQ(C.RunningCalibrations(), 0);
    EXPECT_EQ(C.SnapshotCalibration()[0].LastProximity, TBeaconProximity::Unknown);
  }
  // Beacon 0 reports 2 m: not at the beacon yet, so the task keeps polling.
  At.Room.Radio[0]->SetDistance(2.0);
  C.DoBeaconProximityEvent(At.Room.Beacons[0], TBeaconProximity::Immediate);
  EXPECT_EQ(C.RunningCalibrations(), 1);
  EXPECT_EQ(C.SnapshotCalibration()[0].LastProximity, TBeaconProximity::Immediate);
  C.DoBeaconProximityEvent(At.Room.Beacons[0], TBeaconProximity::Immediate);  // same value: none
  EXPECT_EQ(C.RunningCalibrations(), 1);
  At.Room.Radio[0]->SetDistance(0.7);  // now within 1.6 m: the next poll calibrates
  ASSERT_TRUE(C.WaitForCalibrations(5000));
  auto Cal = C.SnapshotCalibration();
  EXPECT_EQ(Cal[0].LastProximity, TBeaconProximity::Away);
  EXPECT_EQ(Cal[0].CalibrationFactor, 0);  // the reference beacon itself
  EXPECT_NEAR(Cal[1].CalibrationFactor, 4, 0.6);
  // Once ended, the next Near starts a new task.
  C.DoBeaconProximityEvent(At.Room.Beacons[0], TBeaconProximity::Near);
  ASSERT_TRUE(C.WaitForCalibrations(5000));
  // Switching off clears every factor; switching on again does not bring them back.
  Apply(C, {.Automatic = false});
  for (const auto& E : C.SnapshotCalibration()) EXPECT_EQ(E.CalibrationFactor, 0);
  Apply(C, {.Automatic = true});
  for (const auto& E : C.SnapshotCalibration()) EXPECT_EQ(E.CalibrationFactor, 0);
}

TEST(Calibration, SwitchingOffEndsAPollingCalibrationWithoutCorrections) {
  TAtFirstBeacon At;
  auto& C = *At.C;
  At.Room.Radio[0]->SetDistance(2.0);  // not at the beacon yet: the task polls
  C.DoBeaconProximityEvent(At.Room.Beacons[0], TBeaconProximity::Immediate);
  ASSERT_EQ(C.RunningCalibrations(), 1);
  Apply(C, {.Automatic = false});
  At.Room.Radio[0]->SetDistance(0.7);  // at the beacon now, but the calibration was switched off
  ASSERT_TRUE(C.WaitForCalibrations(5000));
  const auto Cal = C.SnapshotCalibration();
  for (const auto& E : Cal) EXPECT_EQ(E.CalibrationFactor, 0);
  EXPECT_EQ(Cal[0].LastProximity, TBeaconProximity::Away);
}

TEST(Calibration, DestroyingTheCalculatorStopsAPollingCalibration) {
  TAtFirstBeacon At;
  At.Room.Radio[0]->SetDistance(5.0);  // never at the beacon: the task would poll for ten seconds
  At.C->DoBeaconProximityEvent(At.Room.Beacons[0], TBeaconProximity::Immediate);
  ASSERT_EQ(At.C->RunningCalibrations(), 1);
  const auto Start = std::chrono::steady_clock::now();
  At.C.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
}

TEST(Calibration, ProximityChangesWhileStepsAddBeacons) {
  // The proximity handler walks the calibration list that steps grow; the walk must hold the lock
  // (a sanitizer build sees the unlocked walk read a reallocated list).
  auto C = MakeCalculator({.Automatic = true});
  const TWardlingBeacon Stranger{Reported(1), TCalcDesignBeacon::Make({99, 99})};
  std::atomic<bool> Done{false};
  std::thread Steps([&] {
    for (int I = 0; I < 300; ++I) {
      TWardlingBeacons List;
      for (int K = 0; K < 4; ++K) List.push_back({Reported(1), TCalcDesignBeacon::Make({float(I), float(K)})});
      C->CalculatePosition(List, {});
    }
    Done = true;
  });
  int Calls = 0;
  while (!Done) {
    C->DoBeaconProximityEvent(Stranger, TBeaconProximity::Immediate);
    ++Calls;
  }
  Steps.join();
  EXPECT_GT(Calls, 0);
  EXPECT_EQ(C->SnapshotCalibration().size(), 1200u);
  EXPECT_EQ(C->RunningCalibrations(), 0);
}

}  // namespace
}  // namespace wardling
