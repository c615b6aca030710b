// The particle filter of TTrilateration, piece by piece with a seeded generator: placement, start-up,
// motion, weighting, resampling, refinement and path snapping; then whole steps through the worker.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/Random.h"
#include "tests/beacon/components/BeaconUnitsTest.h"
#include "tests/beacon/components/PositionCalculatorSupport.h"

namespace wardling {

using test::TCalcDesignBeacon;
using test::Reported;


namespace {

std::unique_ptr<TTrilateration> MakeCalculator(const rtl::TRectF& Map = {0, 0, 20, 10}, const TPathSegments& Paths = {},
                                               int32_t Particles = 500) {
  TParticleFilterOptions O;
  O.SetParticlesNumber(Particles);
  O.SPC = 0.5f;
  return std::make_unique<TTrilateration>(O, Map, Paths);
}

double StdDev(const std::vector<double>& V) {
  const double M = std::accumulate(V.begin(), V.end(), 0.0) / V.size();
  double S = 0;
  for (double X : V) S += (X - M) * (X - M);
  return std::sqrt(S / V.size());
}

TEST(PositionCalculator, ConstructionSpreadsParticlesOverTheMapReproducibly) {
  std::vector<TParticle> First;
  {
    rtl::TRandomSeedScope Seed(5);
    First = MakeCalculator({1, 2, 21, 12})->SnapshotParticles();
  }
  rtl::TRandomSeedScope Seed(5);
  auto C = MakeCalculator({1, 2, 21, 12});
  const auto P = C->SnapshotParticles();
  ASSERT_EQ(P.size(), 500u);
  for (size_t I = 0; I < P.size(); ++I) {
    EXPECT_EQ(P[I].Position, First[I].Position);
    EXPECT_EQ(P[I].P, 1.0);
    // RandomBetween(a, b) is uniform in [a, b + 1): hundredths of the map, one beyond the far edge.
    EXPECT_GE(P[I].Position.X, 100);
    EXPECT_LT(P[I].Position.X, 2101);
    EXPECT_GE(P[I].Position.Y, 200);
    EXPECT_LT(P[I].Position.Y, 1201);
  }
  // Growing the cloud keeps the particles there are and adds new ones at the origin without weight.
  TParticleFilterOptions O;
  O.SetParticlesNumber(520);
  C->ApplyOptions(O);
  const auto Q = C->SnapshotParticles();
  ASSERT_EQ(Q.size(), 520u);
  EXPECT_EQ(Q[499].Position, P[499].Position);
  EXPECT_EQ(Q[519].Position, rtl::TPointF());
  EXPECT_EQ(Q[519].P, 0.0);
  EXPECT_EQ(TPositionCalculator::FPositionCalculatorClass, nullptr);
  InitializeSystemBeaconWardlingPositionCalculator();
  TPositionCalculator* Made = TPositionCalculator::FPositionCalculatorClass(O, {0, 0, 1, 1}, {});
  EXPECT_TRUE(dynamic_cast<TTrilateration*>(Made));
  delete Made;
  FinalizeSystemBeaconWardlingPositionCalculator();
}

class PositionCalculatorStartUp : public test::BeaconUnitsTest {};

TEST_F(PositionCalculatorStartUp, WaitsForHalfTheBeaconsThenPlacesTheCloudOnTheFirstOnesGlobalCentre) {
  rtl::TManualClockScope Clock(1000);
  rtl::TRandomSeedScope Seed(1);
  // A map moved, scaled and rotated: the beacon's own displacement is not where it stands.
  const auto Map = test::MakeMapWithBeacon({30, 40}, {2, 2}, 0.5f, {3, 1});
  const rtl::TPointF Global = Map.Beacon->GetCenterInGlobalSpace();
  ASSERT_GT(Global.Distance(Map.Beacon->GetDisplacement()), 10);

  auto C = MakeCalculator({0, 0, 100, 100});
  TWardlingBeacon First{Reported(2.0), rtl::IPtr<IDesignBeacon>(Map.Beacon.Get())};
  const TWardlingBeacon Silent{nullptr, TCalcDesignBeacon::Make({5, 5})};
  const TWardlingBeacons Few{First, Silent, Silent, Silent};  // 1 of 4 heard: below half
  C->CalculatePosition(Few, {});
  EXPECT_FALSE(C->IsFirstStepDone());
  Clock.Advance(3000);
  C->CalculatePosition(Few, {});
  EXPECT_FALSE(C->IsFirstStepDone());  // 3000 ms is not beyond the limit
  Clock.Advance(1);
  C->CalculatePosition(Few, {});
  ASSERT_TRUE(C->IsFirstStepDone());
  for (const auto& P : C->SnapshotParticles()) {
    EXPECT_NEAR(P.Position.X, Global.X * 100, 0.5);
    EXPECT_NEAR(P.Position.Y, Global.Y * 100, 0.5);
    EXPECT_EQ(P.P, 1.0);
  }
  // The beacon table of that step holds the same global position, in hundredths.
  const auto B = C->SnapshotBeacons();
  ASSERT_EQ(B.size(), 1u);
  EXPECT_NEAR(B[0].Position.X, Global.X * 100, 0.5);
  EXPECT_DOUBLE_EQ(B[0].MeasuredDistance, 200);

  // Half the list heard ends the start-up at once; an empty list ends it without placing anything.
  auto D = MakeCalculator();
  D->CalculatePosition({First, Silent}, {});
  EXPECT_TRUE(D->IsFirstStepDone());
  auto E = MakeCalculator();
  const auto Before = E->SnapshotParticles();
  E->CalculatePosition({}, {});
  EXPECT_TRUE(E->IsFirstStepDone());
  EXPECT_EQ(E->SnapshotParticles()[0].Position, Before[0].Position);
}

TEST(PositionCalculator, BeaconTableSkipsUnusableEntriesAndPrefersTheNearestList) {
  rtl::TRandomSeedScope Seed(2);
  auto C = MakeCalculator();
  const auto Off = TCalcDesignBeacon::Make({1, 1});
  Off->FUse = false;
  const TWardlingBeacons List{{Reported(1), TCalcDesignBeacon::Make({1, 2})},
                              {Reported(-1), TCalcDesignBeacon::Make({3, 4})},  // distance not known yet
                              {Reported(2), Off},
                              {nullptr, TCalcDesignBeacon::Make({5, 6})},
                              {Reported(3), TCalcDesignBeacon::Make({7, 8})}};
  C->CalculatePosition(List, {});
  auto B = C->SnapshotBeacons();
  ASSERT_EQ(B.size(), 2u);
  EXPECT_EQ(B[0].Position, rtl::TPointF(100, 200));
  EXPECT_EQ(B[1].Position, rtl::TPointF(700, 800));
  EXPECT_EQ(C->SnapshotCalibration().size(), 2u);
  // A nearest list whose first entry is heard replaces the list; entries seen again are not duplicated.
  C->CalculatePosition(List, {List[4], List[0]});
  B = C->SnapshotBeacons();
  ASSERT_EQ(B.size(), 2u);
  EXPECT_EQ(B[0].Position, rtl::TPointF(700, 800));
  EXPECT_EQ(C->SnapshotCalibration().size(), 2u);
}

TEST(PositionCalculator, MotionNoiseHasTheSetDeviationAndDoublesForTheLastFifty) {
  struct Case {
    TFilterModel Model;
    double Factor;  // of the set deviation
  } Cases[] = {{TFilterModel::Consistent, 1.0}, {TFilterModel::Original, std::sqrt(std::log10(M_E))}};
  for (const auto& K : Cases) {
    rtl::TRandomSeedScope Seed(3);
    auto C = MakeCalculator({0, 0, 1, 1}, {}, 20050);
    C->SetFilterModel(K.Model);
    for (auto& P : Access::Particles(*C)) P.Position = {};
    C->MoveParticles();
    std::vector<double> Head, Tail;
    const auto& P = Access::Particles(*C);
    for (size_t I = 0; I < P.size(); ++I) {
      auto& Into = I < P.size() - 50 ? Head : Tail;
      Into.push_back(P[I].Position.X);
      Into.push_back(P[I].Position.Y);
    }
    EXPECT_NEAR(StdDev(Head), 15 * K.Factor, 15 * K.Factor * 0.02);
    EXPECT_NEAR(StdDev(Tail), 30 * K.Factor, 30 * K.Factor * 0.15);
  }
  // 50 particles or fewer: all of them get the doubled deviation.
  rtl::TRandomSeedScope Seed(4);
  auto C = MakeCalculator({0, 0, 1, 1}, {}, 50);
  std::vector<double> All;
  for (int Round = 0; Round < 40; ++Round) {
    for (auto& P : Access::Particles(*C)) P.Position = {};
    C->MoveParticles();
    for (const auto& P : Access::Particles(*C)) All.push_back(P.Position.X);
  }
  EXPECT_NEAR(StdDev(All), 30, 30 * 0.06);
}

TEST(PositionCalculator, NormalDistributionAndItsVarianceError) {
  struct {
    double Z, Erfc;
  } Table[] = {{0, 1}, {0.5, 0.4795001}, {1, 0.1572992}, {-1, 1.8427008}, {3, 2.209e-5}};
  for (const auto& T : Table) EXPECT_NEAR(Erfc(T.Z), T.Erfc, std::max(1e-7, T.Erfc * 1.2e-6)) << T.Z;
  const TNormalDistribution N(0, 4);
  EXPECT_DOUBLE_EQ(N.StdDev, 2);
  EXPECT_NEAR(N.CumulativeProbability(0), 0.5, 1e-7);
  EXPECT_NEAR(N.CumulativeProbability(-2), 0.1586553, 1e-6);
  EXPECT_NEAR(N.CumulativeProbability(4), 0.9772499, 1e-6);
  try {
    TNormalDistribution Bad(0, 0);
    FAIL();
  } catch (const rtl::EComponentError& E) {
    EXPECT_EQ(E.Message(), "Variance must be > 0.0 (but was 0.00)");
  }
}

TEST(PositionCalculator, WeightsFavourParticlesThatExplainTheDistances) {
  // Three particles 500, 575 and 800 away from one beacon measured at 500 (sigma 75 hundredths).
  struct Case {
    TFilterModel Model;
    double Ratio01, Ratio02;  // weight of the exact particle over the 1-sigma one and the 4-sigma one
  } Cases[] = {{TFilterModel::Consistent, 0.5 / 0.1586553, 0.5 / 3.167e-5},
               // The error divided by 100 against a deviation in hundredths: nearly flat.
               {TFilterModel::Original, 1.0080429, 1.0329585}};
  for (const auto& K : Cases) {
    auto C = MakeCalculator({0, 0, 100, 100}, {}, 3);
    C->SetFilterModel(K.Model);
    Access::Beacons(*C) = {{Reported(5), {0, 0}, 500, 0}};
    auto& P = Access::Particles(*C);
    P = {{{500, 0}, 1}, {{0, 575}, 1}, {{480, 640}, 1}};
    TParticleFilterOptions O;
    O.SetParticlesNumber(3);
    O.SetBeaconsToUse(1);
    C->ApplyOptions(O);
    C->WeightParticles();
    EXPECT_NEAR(P[0].P + P[1].P + P[2].P, 1.0, 1e-12);
    EXPECT_NEAR(P[0].P / P[1].P, K.Ratio01, K.Ratio01 * 1e-3);
    EXPECT_NEAR(P[0].P / P[2].P, K.Ratio02, K.Ratio02 * 2e-3);
  }
  // A distance of exactly 0 weighs against sigma 0.01 x the relative deviation instead of failing.
  auto C = MakeCalculator({0, 0, 100, 100}, {}, 2);
  TParticleFilterOptions O;
  O.SetParticlesNumber(2);
  O.SetBeaconsToUse(1);
  C->ApplyOptions(O);
  Access::Beacons(*C) = {{Reported(0), {0, 0}, 0, 0}};
  Access::Particles(*C) = {{{0, 0}, 1}, {{1, 0}, 1}};
  C->WeightParticles();
  EXPECT_GT(Access::Particles(*C)[0].P, 0.99);
}

TEST(PositionCalculator, ResamplingDrawsByRunningTotals) {
  EXPECT_EQ(TTrilateration::PickParticleIndex({0.1, 0.3, 1.0}, 0.0), 0);
  EXPECT_EQ(TTrilateration::PickParticleIndex({0.1, 0.3, 1.0}, 0.1), 1);  // strictly greater
  EXPECT_EQ(TTrilateration::PickParticleIndex({0.1, 0.3, 1.0}, 0.99), 2);
  EXPECT_EQ(TTrilateration::PickParticleIndex({0, 0, 0}, 0.5), 2);  // nothing above: the last
  EXPECT_EQ(TTrilateration::PickParticleIndex({0.2, 0.2, 0.2}, 0.7), 2);

  TTrilateration::TParticleComparer Cmp;
  EXPECT_EQ(Cmp.Compare({{}, 0.1}, {{}, 0.2}), -1);
  EXPECT_EQ(Cmp.Compare({{}, 0.2}, {{}, 0.1}), 1);
  EXPECT_EQ(Cmp.Compare({{}, rtl::NaN}, {{}, 0.0}), -1);
  EXPECT_EQ(Cmp.Compare({{}, 0.2}, {{}, 0.2}), 0);

  for (const auto Model : {TFilterModel::Consistent, TFilterModel::Original}) {
    rtl::TRandomSeedScope Seed(6);
    auto C = MakeCalculator({0, 0, 1, 1}, {}, 100);
    C->SetFilterModel(Model);
    auto& P = Access::Particles(*C);
    // One particle holds 90% of the weight: about nine in ten draws copy it.
    for (int I = 0; I < 100; ++I) P[I] = {{static_cast<float>(I), 0}, I == 37 ? 0.9 : 0.1 / 99};
    C->ResampleParticles();
    const auto Heavy = std::count_if(P.begin(), P.end(), [](const TParticle& Q) { return Q.Position.X == 37; });
    EXPECT_GT(Heavy, 80);
    EXPECT_LT(Heavy, 98);
    // The original filter carries the copied weight on; the consistent one starts again from equal ones.
    for (const auto& Q : P)
      EXPECT_EQ(Q.P, Model == TFilterModel::Consistent ? 1.0 : (Q.Position.X == 37 ? 0.9 : 0.1 / 99));
  }
  rtl::TRandomSeedScope Seed(6);
  auto C = MakeCalculator({0, 0, 1, 1}, {}, 100);
  auto& P = Access::Particles(*C);
  // All weights 0: every draw copies the last entry of the sorted snapshot.
  for (int I = 0; I < 100; ++I) P[I] = {{static_cast<float>(I), 0}, 0};
  C->ResampleParticles();
  for (const auto& Q : P) EXPECT_EQ(Q.Position.X, 99);
  C->EstimateRawPosition();
  EXPECT_EQ(C->GetRawEstimatedPosition(), rtl::TPointF(99, 0));
}

TEST(PositionCalculator, DistanceToSegment) {
  const types::TSegment S{{0, 0}, {1000, 0}};
  struct {
    rtl::TPointF P;
    int32_t D;
    rtl::TPointF Q;
  } Table[] = {{{0, 0}, -2, {}},  // the first end point is outside (U = 0)
               {{1000, 0}, 0, {1000, 0}},
               {{1200, 10}, -2, {}},
               {{250.7f, 99.9f}, 99, {250, 0}},
               {{-1, 5}, -2, {}}};
  for (const auto& T : Table) {
    rtl::TPointF Q;
    EXPECT_EQ(TTrilateration::DistanceToSegment(T.P, S, Q), T.D) << T.P.X;
    if (T.D >= 0) {
      EXPECT_EQ(Q, T.Q);
    }
  }
  rtl::TPointF Q;
  EXPECT_EQ(TTrilateration::DistanceToSegment({1, 1}, {{5, 5}, {5, 5}}, Q), -1);
}

TEST(PositionCalculator, RefinementLimitsMovesSnapsToTheBeaconAndClampsAtZero) {
  const rtl::TPointF B(1000, 1000);  // the first beacon, hundredths
  struct Case {
    const char* Name;
    rtl::TPointF Previous, Raw, Published, Reported;
  } Cases[] = {
      {"first estimate: the clamped raw one", {}, {1200, 300}, {1200, 300}, {1200, 300}},
      {"negative raw clamps to 0, not to the map's corner", {}, {-50, -7}, {0, 0}, {0, 0}},
      {"raw beyond the map clamps to its far edge", {}, {9000, 300}, {2000, 300}, {2000, 300}},
      {"350 away: moves exactly 200 towards it", {300, 300}, {650, 300}, {500, 300}, {650, 300}},
      {"near the previous and the beacon: the beacon", {900, 1000}, {1050, 1050}, B, {1050, 1050}},
      {"near the previous only: stays", {300, 300}, {400, 300}, {300, 300}, {400, 300}},
  };
  for (const auto& K : Cases) {
    auto C = MakeCalculator({1, 1, 20, 20});
    Access::Beacons(*C) = {{Reported(1), B, 100, 0}};
    Access::SetState(*C, K.Raw, K.Previous);
    test::TEstimateLog Log;
    C->SetOnEstimatingPosition(rtl::MakeMethod(&Log, &test::TEstimateLog::Estimated));
    C->RefineEstimate();
    EXPECT_TRUE(C->GetEstimatedPosition().EqualsTo(K.Published, 0.01f)) << K.Name;
    ASSERT_EQ(Log.Raw.size(), 1u);
    EXPECT_EQ(Log.Raw[0], K.Reported) << K.Name;
    EXPECT_EQ(Log.Published[0], C->GetEstimatedPosition());
  }
}

TEST(PositionCalculator, PathSnapping) {
  // Two horizontal corridors (scene units; the calculator works in hundredths): y = 3 and y = 9.
  const TPathSegments Paths{{{0, 3}, {20, 3}}, {{0, 9}, {20, 9}}, {{5, 5}, {5, 5}}};
  struct Case {
    const char* Name;
    rtl::TPointF Previous, Raw, Published;
  } Cases[] = {
      {"first estimate: the nearest foot point", {}, {1000.6f, 700}, {1000, 900}},
      {"no foot point qualifies: the previous (zero) one", {}, {-50, 100}, {0, 0}},
      // Moved 200 from (1000, 300) towards (1000, 900) gives (1000, 500): the nearer corridor is y=3,
      // but a jump (600 > 500) takes the foot point nearest to the raw point instead.
      {"a jump snaps near the raw point", {1000, 300}, {1000, 900}, {1000, 900}},
      // 300 away: (1000, 500) again, no jump; the foot point (1000, 300) is 200 away, closer than
      // the move (300): taken.
      {"a move snaps to the nearest corridor", {1000, 300}, {1000, 600}, {1000, 300}},
  };
  for (const auto& K : Cases) {
    auto C = MakeCalculator({0, 0, 20, 20}, Paths);
    Access::Beacons(*C) = {{Reported(1), {9000, 9000}, 100, 0}};
    Access::SetState(*C, K.Raw, K.Previous);
    C->RefineEstimate();
    EXPECT_TRUE(C->GetEstimatedPosition().EqualsTo(K.Published, 0.01f))
        << K.Name << ": " << C->GetEstimatedPosition().X << "," << C->GetEstimatedPosition().Y;
  }
  // A foot point at least as far away as the move is refused: the previous estimate stays.
  const TPathSegments Far{{{0, 15}, {20, 15}}};
  auto C = MakeCalculator({0, 0, 20, 20}, Far);
  Access::Beacons(*C) = {{Reported(1), {9000, 9000}, 100, 0}};
  Access::SetState(*C, {1000, 550}, {1000, 300});  // move 250 -> moved to (1000, 500), foot 1000 away
  C->RefineEstimate();
  EXPECT_EQ(C->GetEstimatedPosition(), rtl::TPointF(1000, 300));
}

}  // namespace
}  // namespace wardling
