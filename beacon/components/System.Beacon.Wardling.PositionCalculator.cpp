// The particle filter of TTrilateration: construction, options, the step with its start-up phase,
// the filter iteration (motion, weighting, resampling, raw estimate) and the refinement of the estimate.
// The worker, the signal model and the calibrations are in PositionCalculator.Worker.cpp.
#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/Math.h"
#include "rtl/Monitor.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"

namespace wardling {

OV_DEFINE_CLASS(TPositionCalculator, "System.Beacon.Wardling.PositionCalculator") {}
OV_DEFINE_CLASS(TTrilateration, "System.Beacon.Wardling.PositionCalculator") {}
TPositionCalculatorClass TPositionCalculator::FPositionCalculatorClass = nullptr;

void InitializeSystemBeaconWardlingPositionCalculator() {
  TPositionCalculator::FPositionCalculatorClass = &TTrilateration::CreateInstance;
}
void FinalizeSystemBeaconWardlingPositionCalculator() { TPositionCalculator::FPositionCalculatorClass = nullptr; }

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr int32_t MaxInt = std::numeric_limits<int32_t>::max();
constexpr float Hundred = 100.0f;

// Inside the calculator positions and distances are in hundredths of a scene unit; map limits,
// paths and beacon places are scaled on the way in.
rtl::TPointF Times100(const rtl::TPointF& P) { return P * Hundred; }

double RandomBetween(double A, double B) { return A + rtl::Random() * (B - A + 1); }

int32_t TruncDistance(const rtl::TPointF& A, const rtl::TPointF& B) {
  // The fraction is dropped, so 200.9 counts as 200 and does not pass a test for more than 200.
  return static_cast<int32_t>(rtl::Trunc(static_cast<double>(A.Distance(B))));
}

}  // namespace

// --- TNormalDistribution ------------------------------------------------------------------------------

double Erfc(double Z) {
  const double T = 1.0 / (1.0 + 0.5 * std::fabs(Z));
  const double V =
      T * std::exp(-Z * Z - 1.26551223 +
                   T * (1.00002368 +
                        T * (0.37409196 +
                             T * (0.09678418 +
                                  T * (-0.18628806 +
                                       T * (0.27886807 +
                                            T * (-1.13520398 + T * (1.48851587 + T * (-0.82215223 + T * 0.17087277)))))))));
  // The fit is made for |Z|; negative arguments follow from erfc(-z) = 2 - erfc(z).
  return Z >= 0 ? V : 2 - V;
}

TNormalDistribution::TNormalDistribution(double AMean, double AVariance) {
  // The negated test also refuses NaN. A positive variance keeps the division by StdDev in
  // CumulativeProbability defined.
  if (!(AVariance > 0.0)) throw rtl::EComponentError(rtl::Format("Variance must be > 0.0 (but was %f)", AVariance));
  Mean = AMean;
  Variance = AVariance;
  StdDev = std::sqrt(AVariance);
}

double TNormalDistribution::CumulativeProbability(double X) const {
  return 0.5 * Erfc(-(X - Mean) / (std::sqrt(2.0) * StdDev));
}

// --- Construction and options -------------------------------------------------------------------------

int32_t TTrilateration::TParticleComparer::Compare(const TParticle& Left, const TParticle& Right) const {
  // NaN sorts before every number and equals other NaNs, which gives std::stable_sort the
  // consistent order it needs; a plain < on NaN would not.
  const bool LN = std::isnan(Left.P), RN = std::isnan(Right.P);
  if (LN || RN) return LN == RN ? 0 : (LN ? -1 : 1);
  return Left.P < Right.P ? -1 : (Left.P > Right.P ? 1 : 0);
}

TTrilateration::TTrilateration(const TParticleFilterOptions& Options, const rtl::TRectF& AMapLimit,
                               const TPathSegments& Paths) {
  FMotionAverage = 0;
  // Must exist before ApplyOptions, which locks it; ApplyOptions in turn must size FParticles
  // before the loop that scatters them.
  FMonitorObj = new rtl::TObject();
  ApplyOptions(Options);
  FMapLimit = rtl::TRectF(AMapLimit.Left * Hundred, AMapLimit.Top * Hundred, AMapLimit.Right * Hundred,
                          AMapLimit.Bottom * Hundred);
  {
    rtl::TMonitorLock Lock(FMonitorObj);
    for (auto& P : FParticles) {
      const double X = RandomBetween(FMapLimit.Left, FMapLimit.Right);
      const double Y = RandomBetween(FMapLimit.Top, FMapLimit.Bottom);
      P.Position = rtl::TPointF(static_cast<float>(X), static_cast<float>(Y));
      P.P = 1.0;
    }
  }
  for (const auto& S : Paths) FPathList.push_back({Times100(S.P1), Times100(S.P2)});
  FRouting = !Paths.empty();
  FirstStep = false;
  FStartingTimeSet = false;
  StartingTimestamp = 0;
  FAwakeningEvent = new rtl::TEvent(true, false);
  FThreadPositionCalculator = new TThreadPositionCalculator(this, FAwakeningEvent);
}

TPositionCalculator* TTrilateration::CreateInstance(const TParticleFilterOptions& Options, const rtl::TRectF& AMapLimit,
                                                    const TPathSegments& Paths) {
  return new TTrilateration(Options, AMapLimit, Paths);
}

void TTrilateration::ApplyOptions(const TParticleFilterOptions& Options) {
  SetAutomaticCalibration(Options.GetAutomaticCalibration());
  rtl::TMonitorLock Lock(FMonitorObj);
  FBeaconsToUse = Options.GetBeaconsToUse();
  FMotionThreshold = Options.GetMotionThreshold();
  FCalibrationAverage = Options.GetCalibrationAverage();
  FSPC = Options.SPC;
  FParticlesNumber = Options.GetParticlesNumber();
  // Particles that remain keep their place and weight; surplus ones are dropped from the end. As
  // long as others carry weight, resampling replaces the added weightless ones with copies of
  // those.
  FParticles.resize(static_cast<size_t>(std::max(FParticlesNumber, 0)));  // new ones: zero point, weight 0
  FMovementStdDev = Options.GetMovementStDeviation();
  FSignalRelativeStdDev = Options.GetSignalRelativeStdDev();
}

// --- The step -----------------------------------------------------------------------------------------

void TTrilateration::CalculatePosition(const TWardlingBeacons& ABeaconsList, const TWardlingBeacons& ANearestBeacons) {
  // FirstStep turns true when the start-up phase is over; until then steps return without an
  // estimate.
  if (!FirstStep) {
    const uint64_t Now = rtl::GetTickCount64();
    if (!FStartingTimeSet) {
      StartingTimestamp = Now;
      FStartingTimeSet = true;
    }
    const auto Count = std::count_if(ABeaconsList.begin(), ABeaconsList.end(),
                                     [](const TWardlingBeacon& B) { return bool(B.BTBeacon); });
    const uint64_t ElapsedMs = (Now - StartingTimestamp) % 86400000ull;  // milliseconds within the day
    // Start-up ends once at least half the beacons have a signal, 3 of 5 for instance, or more
    // than three seconds after the first step. An empty list passes at once, as 0 >= 0.
    if (static_cast<double>(Count) >= ABeaconsList.size() / 2.0 || ElapsedMs > 3000) {
      rtl::TMonitorLock Lock(FMonitorObj);
      if (!ABeaconsList.empty() && ABeaconsList.front().BTBeacon && ABeaconsList.front().DesignBeacon) {
        // The beacon's place on the map as the beacon table has it (global), so that a map that is
        // moved, scaled or rotated starts its particles where the beacon really is.
        const rtl::TPointF Start = Times100(ABeaconsList.front().DesignBeacon->GetCenterInGlobalSpace());
        for (auto& P : FParticles) {
          P.Position = Start;
          P.P = 1.0;
        }
      }
      FirstStep = true;
    } else {
      return;
    }
  }

  int32_t Needed = 0;
  {
    rtl::TMonitorLock Lock(FMonitorObj);
    Needed = FBeaconsToUse;  // ApplyOptions changes it on another thread, under the lock
    FBeacons.clear();
    const TWardlingBeacons& Source =
        !ANearestBeacons.empty() && ANearestBeacons.front().BTBeacon ? ANearestBeacons : ABeaconsList;
    for (const auto& B : Source) {
      if (!B.BTBeacon || !B.DesignBeacon || !B.DesignBeacon->GetUseToPositioning()) continue;
      const double Reported = B.BTBeacon->GetDistance();
      // A negative distance is not used as a measurement; a distance of 0 is kept and gets its own
      // deviation in WeightParticles.
      if (Reported < 0) continue;
      TTrilaterationBeaconInfo Info;
      Info.BTBeacon = B.BTBeacon;
      Info.Position = Times100(B.DesignBeacon->GetCenterInGlobalSpace());
      Info.MeasuredDistance = Reported * 100;
      if (auto* C = FindCalibration(B.BTBeacon.Get())) {
        C->BTBeacon = B.BTBeacon;
        Info.LastDistance = C->FLastDistance;
      } else {
        auto* N = new TTrilaterationBeaconCalibration();
        N->BTBeacon = B.BTBeacon;
        N->FPosition = Info.Position;
        // Entries are appended and stay until the destructor, so the index held by a running
        // calibration task keeps naming the same beacon.
        FBeaconsCalibration.push_back(N);
        Info.LastDistance = 0;
      }
      FBeacons.push_back(std::move(Info));
    }
  }

  // Too few usable beacons leave the last estimate standing and raise no event.
  if (static_cast<int32_t>(FBeacons.size()) < Needed) return;
  RunFilterIteration();
  RunFilterIteration();
  RefineEstimate();
}

void TTrilateration::RunFilterIteration() {
  rtl::TMonitorLock Lock(FMonitorObj);
  // The order matters: weights are judged at the moved positions, resampling turns them into
  // numbers of copies, and the raw estimate averages those copies.
  MoveParticles();
  WeightParticles();
  ResampleParticles();
  EstimateRawPosition();
}

// --- Motion -------------------------------------------------------------------------------------------

void TTrilateration::AddGaussianNoise(TParticle& AParticle, double AStdDev) {
  double U1 = rtl::Random();
  while (U1 == 0) U1 = rtl::Random();  // the logarithm of 0 is undefined: draw again
  const double U2 = rtl::Random();
  // Two uniform draws give two independent normal offsets (Box-Muller), which calls for the
  // natural logarithm. With log10 the radius shrinks by the square root of ln 10, so the spread is
  // about 0.66 of AStdDev.
  const double L = FFilterModel == TFilterModel::Original ? std::log10(U1) : std::log(U1);
  const double R = std::sqrt(-2 * L);
  AParticle.Position.X += static_cast<float>(R * std::sin(TwoPi * U2) * AStdDev);
  AParticle.Position.Y += static_cast<float>(R * std::cos(TwoPi * U2) * AStdDev);
}

void TTrilateration::MoveParticles() {
  const int32_t N = static_cast<int32_t>(FParticles.size());
  // The last 50 particles get double noise and so search further out: of 300, indices 250 to 299.
  // With 50 particles or fewer, all of them do.
  for (int32_t I = 0; I < N; ++I) AddGaussianNoise(FParticles[I], I <= N - 51 ? FMovementStdDev : 2 * FMovementStdDev);
}

// --- Weighting ----------------------------------------------------------------------------------------

void TTrilateration::WeightParticles() {
  const bool Original = FFilterModel == TFilterModel::Original;
  const int32_t Use = std::min<int32_t>(FBeaconsToUse, static_cast<int32_t>(FBeacons.size()));
  for (int32_t I = 0; I < Use; ++I) {
    const auto& B = FBeacons[I];
    const double M = B.MeasuredDistance;
    // The deviation grows with the distance. A measured 0 gets a small fixed one, because
    // TNormalDistribution throws on a variance of 0; FSignalRelativeStdDev must not be 0 for the
    // same reason.
    const double Sigma = M == 0 ? 0.01 * FSignalRelativeStdDev : M * FSignalRelativeStdDev;
    const TNormalDistribution D(0, std::pow(Sigma, 2));
    for (auto& P : FParticles) {
      const double Err = std::fabs(static_cast<double>(P.Position.Distance(B.Position)) - M);
      // The factor is 0.5 for a perfect match and falls as the error grows. With Sigma 100 and an
      // error of 100 the consistent model gives about 0.16; the original one divides the error by
      // 100 first and gives about 0.496, so it hardly tells particles apart.
      P.P *= D.CumulativeProbability(Original ? -Err / 100 : -Err);
    }
  }
  double S = 0;
  for (const auto& P : FParticles) S += P.P;
  // Scales the weights to sum to 1, the range of the draws in ResampleParticles. If all are 0,
  // dividing would turn them into NaN.
  if (S != 0)
    for (auto& P : FParticles) P.P /= S;
}

// --- Resampling ---------------------------------------------------------------------------------------

int32_t TTrilateration::PickParticleIndex(const std::vector<double>& Totals, double R) {
  if (Totals.empty()) return -1;
  const int32_t Last = static_cast<int32_t>(Totals.size()) - 1;
  // Covers totals that end at or below R through rounding, stay at 0 or are NaN: the last particle
  // is taken, which after the sort is the heaviest.
  if (!(Totals[Last] > R)) return Last;
  int32_t Lo = 0, Hi = Last;  // Totals[Hi] > R holds throughout
  while (Lo < Hi) {
    const int32_t Mid = Lo + (Hi - Lo) / 2;
    // Finds the first total above R, so a particle's chance is as large as its weight. Totals 0.2,
    // 0.5, 1.0 give index 1 for R = 0.3 and index 2 for R = 0.5.
    if (Totals[Mid] > R)
      Hi = Mid;
    else
      Lo = Mid + 1;
  }
  return Lo;
}

void TTrilateration::ResampleParticles() {
  std::stable_sort(FParticles.begin(), FParticles.end(),
                   [this](const TParticle& L, const TParticle& R) { return FParticleComparer.Compare(L, R) < 0; });
  const std::vector<TParticle> Snapshot(FParticles.begin(), FParticles.begin() + FParticlesNumber);
  std::vector<double> Totals(Snapshot.size());
  double Sum = 0;
  for (size_t I = 0; I < Snapshot.size(); ++I) Totals[I] = Sum += Snapshot[I].P;
  // Reseeds from the clock; the generator never reuses a seed, so the two resamplings of one step
  // draw different numbers even within one clock tick.
  rtl::Randomize();
  for (int32_t I = 0; I < FParticlesNumber; ++I) FParticles[I] = Snapshot[PickParticleIndex(Totals, rtl::Random())];
  // A likelihood that tells particles apart drives weights that are carried on towards 0 within a
  // few steps, and all-zero weights never recover: each draw starts again from equal weights.
  if (FFilterModel == TFilterModel::Consistent)
    for (auto& P : FParticles) P.P = 1.0;
}

// --- Estimates ----------------------------------------------------------------------------------------

void TTrilateration::EstimateRawPosition() {
  if (FParticles.empty()) return;
  double X = 0, Y = 0;
  // A plain mean is enough here: heavier particles are already present as more copies.
  for (const auto& P : FParticles) {
    X += P.Position.X;
    Y += P.Position.Y;
  }
  const double N = static_cast<double>(FParticles.size());
  FRawEstimatedPosition = rtl::TPointF(static_cast<float>(X / N), static_cast<float>(Y / N));
}

int32_t TTrilateration::DistanceToSegment(const rtl::TPointF& APoint, const types::TSegment& ASegment, rtl::TPointF& Q) {
  const double DX = static_cast<double>(ASegment.P2.X) - ASegment.P1.X;
  const double DY = static_cast<double>(ASegment.P2.Y) - ASegment.P1.Y;
  const double Len2 = DX * DX + DY * DY;
  if (Len2 < 1e-12) return -1;
  const double U = ((APoint.X - ASegment.P1.X) * DX + (APoint.Y - ASegment.P1.Y) * DY) / Len2;
  if (!(U >= 1e-6 && U <= 1)) return -2;
  // Q is set only on success. For the segment (0, 0)-(1000, 0) and the point (250, 40), U is 0.25,
  // Q is (250, 0) and the result is 40.
  Q = rtl::TPointF(static_cast<float>(rtl::Trunc(ASegment.P1.X + DX * U)),
                   static_cast<float>(rtl::Trunc(ASegment.P1.Y + DY * U)));
  return TruncDistance(APoint, Q);
}

void TTrilateration::RefineEstimate() {
  const rtl::TPointF E = FEstimatedPosition;
  const rtl::TPointF L = FLastEstimatedPosition;
  const rtl::TPointF B = FBeacons.empty() ? rtl::TPointF() : FBeacons.front().Position;

  rtl::TPointF M = FRawEstimatedPosition;
  if (M.X < 0)
    M.X = 0;
  else if (M.X > FMapLimit.Right)
    M.X = FMapLimit.Right;
  if (M.Y < 0)
    M.Y = 0;
  else if (M.Y > FMapLimit.Bottom)
    M.Y = FMapLimit.Bottom;
  const rtl::TPointF C = M;

  // Stays at the maximum while the estimate is still the zero point, so any path foot found is
  // accepted below.
  int32_t MoveDist = MaxInt;
  bool Jump = false;
  if (!E.IsZero()) {
    MoveDist = TruncDistance(E, M);
    const int32_t BeaconDist = TruncDistance(B, M);
    if (MoveDist > 200) {
      // Limits one step to 200, two scene units. From (100, 100) to (700, 100) the distance is
      // 600, so M becomes (300, 100) and Jump is set.
      M = E + (M - E).Normalize() * 200.0f;
      Jump = MoveDist > 500;
    } else if (BeaconDist <= 200 && !M.EqualsTo(B)) {
      // A small move that ends near the first beacon snaps to it; other small moves keep the last
      // estimate.
      M = B;
    } else {
      M = L;
    }
  }

  if (FRouting && !M.EqualsTo(L)) {
    int32_t Best1 = MaxInt, Best2 = MaxInt;
    rtl::TPointF Q1, Q2;
    for (const auto& S : FPathList) {
      rtl::TPointF Q;
      const int32_t D = DistanceToSegment(M, S, Q);
      if (D < 0) continue;
      if (D < Best1) {
        Best1 = D;
        Q1 = Q;
      }
      // Q is still the foot of M, but ranked by its distance from the unshortened estimate, which
      // decides after a jump.
      const int32_t D2 = TruncDistance(Q, C);
      if (D2 < Best2) {
        Best2 = D2;
        Q2 = Q;
      }
    }
    const rtl::TPointF Q = Jump ? Q2 : Q1;
    const int32_t D = Jump ? Best2 : Best1;
    // A foot at least as far off as the move itself keeps the last position. No foot at all leaves
    // D at the maximum, with the same effect.
    M = D >= MoveDist ? L : Q;
  }

  {
    // A calibration task compares the published estimate with its beacon under the lock.
    rtl::TMonitorLock Lock(FMonitorObj);
    FEstimatedPosition = M;
    FLastEstimatedPosition = M;
  }
  FMedianEstimatedPosition = rtl::TPointF();
  // Called with neither lock held, on the thread that runs the step, and with both points in
  // hundredths.
  if (const TEstimatedPositionEvent Event = GetOnEstimatingPosition()) Event(C, M);
}

TEstimatedPositionEvent TTrilateration::GetOnEstimatingPosition() {
  // Returns a copy, so a handler just replaced through SetOnEstimatingPosition may still be called
  // by a step in progress.
  std::lock_guard Guard(FEventLock);
  return FOnEstimatingPosition;
}

void TTrilateration::SetOnEstimatingPosition(TEstimatedPositionEvent Value) {
  std::lock_guard Guard(FEventLock);
  FOnEstimatingPosition = Value;
}

// --- Views for tests and reports ----------------------------------------------------------------------

rtl::TPointF TTrilateration::GetEstimatedPosition() const {
  rtl::TMonitorLock Lock(FMonitorObj);
  return FEstimatedPosition;
}

rtl::TPointF TTrilateration::GetRawEstimatedPosition() const {
  rtl::TMonitorLock Lock(FMonitorObj);
  return FRawEstimatedPosition;
}

std::vector<TParticle> TTrilateration::SnapshotParticles() {
  // The copy is made under the lock and does not follow later steps; it may show the state between
  // the two iterations of a step.
  rtl::TMonitorLock Lock(FMonitorObj);
  return FParticles;
}

std::vector<TTrilateration::TTrilaterationBeaconInfo> TTrilateration::SnapshotBeacons() {
  rtl::TMonitorLock Lock(FMonitorObj);
  return FBeacons;
}

std::vector<TTrilateration::TCalibrationState> TTrilateration::SnapshotCalibration() {
  rtl::TMonitorLock Lock(FMonitorObj);
  std::vector<TCalibrationState> R;
  // Copies the values, so the result stays valid after the entries are freed.
  for (const auto* C : FBeaconsCalibration)
    R.push_back({C->FPosition, C->FTX, C->FKRssi, C->FCalibrationFactor, C->FLastProximity});
  return R;
}

}  // namespace wardling
