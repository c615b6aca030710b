// The accuracy report's measuring: the stored test project, the world built from it, the statistics,
// and walks measured with the baselines and with a plugged-in estimator.
#include <gtest/gtest.h>

#include <cmath>

#include "AccuracyReport.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "rtl/Exceptions.h"

namespace accuracy {
namespace {

class AccuracyReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    wardling::InitializeSystemBeaconWardlingSceneClasses();
    wardling::InitializeSystemBeaconWardlingSceneShapes();
    wardling::InitializeSystemBeaconWardlingSceneBeacons();
    Project = LoadReportProject(std::string(OV_ACCURACY_DEMO_DIR) + "/office-project.xml");
  }
  void TearDown() override {
    Project = {};
    wardling::FinalizeSystemBeaconWardlingSceneBeacons();
    wardling::FinalizeSystemBeaconWardlingSceneShapes();
    wardling::FinalizeSystemBeaconWardlingSceneClasses();
  }
  static bluetooth::TRadioWorldConfig Quiet() {
    bluetooth::TRadioWorldConfig C;
    C.NoiseDeviation = 0;
    C.DropOut = 0;
    return C;
  }
  TReportProject Project;
};

// The stored project: an office and a warehouse placed beside it; the world takes the beacons at their
// global places and walks each map's own paths.
TEST_F(AccuracyReportTest, StoredProjectBecomesAWorld) {
  const auto& P = Project.Project;
  ASSERT_EQ(P.Maps.size(), 2u);
  EXPECT_EQ(P.Maps[0].BeaconList.size(), 8u);
  EXPECT_EQ(P.Maps[1].BeaconList.size(), 6u);
  EXPECT_EQ(P.Maps[0].Zones.size(), 7u);
  EXPECT_EQ(P.Maps[1].Zones.size(), 3u);
  EXPECT_EQ(P.Maps[1].Map->GetGlobalRect(), rtl::TRectF(60, 0, 90, 30));
  bluetooth::TRadioWorld World(Quiet());
  AddProjectToWorld(World, P);
  ASSERT_EQ(World.BeaconCount(), 14);
  EXPECT_EQ(World.Beacon(8).Position, rtl::TPointF(61, 5));  // the warehouse's first, moved with its map
  EXPECT_EQ(World.Beacon(8).Map, 1);
  for (int32_t M = 0; M < 2; ++M) {
    World.SetRandomWalk(M);
    const rtl::TRectF R = P.Maps[static_cast<size_t>(M)].Map->GetGlobalRect();
    for (uint64_t T = 0; T < 300000; T += 1000) {
      const rtl::TPointF At = World.DevicePosition(T);
      ASSERT_TRUE(At.X >= R.Left && At.X <= R.Right && At.Y >= R.Top && At.Y <= R.Bottom) << M << " " << T;
    }
  }
  EXPECT_THROW(ReadReportProject("<object class = \"TMap\" qualified_class = \"System.Beacon.Wardling.Scene.Beacons.TMap\"></object>"),
               rtl::Exception);
}

TEST_F(AccuracyReportTest, Statistics) {
  const struct {
    std::vector<double> Errors;
    double Mean, Median, P90;
  } Cases[] = {
      {{1}, 1, 1, 1},
      {{4, 1, 3, 2}, 2.5, 2, 4},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5.5, 5, 9},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, 100.0 / 11, 0, 0},
  };
  for (const auto& C : Cases) {
    TAccuracy A;
    Summarize(C.Errors, A);
    EXPECT_EQ(A.Estimates, C.Errors.size());
    EXPECT_DOUBLE_EQ(A.Mean, C.Mean);
    EXPECT_DOUBLE_EQ(A.Median, C.Median);
    EXPECT_DOUBLE_EQ(A.P90, C.P90);
  }
}

// Standing at a beacon without noise, the nearest beacon is exact and in the right zone; the centroid
// is pulled towards the others. The same configuration measures the same twice.
TEST_F(AccuracyReportTest, BaselinesStandingAtABeacon) {
  bluetooth::TRadioWorldConfig C = Quiet();
  C.Walk = bluetooth::TWalkKind::Route;
  C.Route = {{{20, 1}, 0}};  // beacon Office2, in Room B
  TRunSettings S;
  S.DurationMs = 30000;
  S.WarmUpMs = 2000;
  const auto Nearest = NewNearestBeaconEstimator();
  const TAccuracy N = RunWalk(C, Project, 0, *Nearest, S);
  EXPECT_EQ(N.Map, "Office");
  EXPECT_EQ(N.Ticks, 57u);  // 2 s to 30 s, every 500 ms
  EXPECT_EQ(N.Estimates, N.Ticks);
  EXPECT_DOUBLE_EQ(N.P90, 0);
  EXPECT_EQ(N.ZoneHits, N.ZoneTicks);
  const auto Centroid = NewWeightedCentroidEstimator();
  const TAccuracy W = RunWalk(C, Project, 0, *Centroid, S);
  EXPECT_GT(W.Mean, 0);
  EXPECT_LT(W.Mean, 1.5);
  // Noise and drop-outs on: errors grow, and a second run reproduces the first exactly.
  C.NoiseDeviation = 6;
  C.DropOut = 0.3;
  const TAccuracy Noisy = RunWalk(C, Project, 0, *Centroid, S);
  const TAccuracy Again = RunWalk(C, Project, 0, *Centroid, S);
  EXPECT_GT(Noisy.Mean, W.Mean);
  EXPECT_DOUBLE_EQ(Again.Mean, Noisy.Mean);
  EXPECT_DOUBLE_EQ(Again.P90, Noisy.P90);
}

// A plugged-in estimator receives the readings of the project's beacons, may replace their
// distances, and is measured like the baselines.
TEST_F(AccuracyReportTest, PluggedInEstimatorSeesReadingsAndProximity) {
  struct TFixed : TEstimator {
    int32_t Readings = 0, Proximities = 0, Begun = -1;
    std::string Name() const override { return "fixed"; }
    void Begin(const wardling::TWardlingProject&, int32_t AMap) override { Begun = AMap; }
    void CalcDistance(const wardling::TWardlingBeacon& B, int32_t, int32_t, double& D) override {
      ++Readings;
      D = B.DesignBeacon->GetName() == "Store2" ? 0.25 : 9;
    }
    void ProximityChanged(const wardling::TWardlingBeacon&, bluetooth::TBeaconProximity) override { ++Proximities; }
    bool Estimate(const wardling::TWardlingMap& AMap, rtl::TPointF& At) override {
      for (const auto& B : AMap.OrderedBeaconList())
        if (B.BTBeacon) {
          At = B.DesignBeacon->GetCenterInGlobalSpace();
          return B.BTBeacon->GetDistance() == 0.25;
        }
      return false;
    }
  } Fixed;
  bluetooth::TRadioWorldConfig C = Quiet();
  C.Walk = bluetooth::TWalkKind::Route;
  C.WalkMap = 1;
  C.Route = {{{75, 2}, 0}};  // 1 m from Store2 at (75, 1)
  TRunSettings S;
  S.DurationMs = 5000;
  S.WarmUpMs = 1000;
  const TAccuracy R = RunWalk(C, Project, 1, Fixed, S);
  EXPECT_EQ(Fixed.Begun, 1);
  EXPECT_GT(Fixed.Readings, 0);
  EXPECT_GT(Fixed.Proximities, 0);
  EXPECT_EQ(R.Estimates, R.Ticks);
  EXPECT_NEAR(R.Mean, 1.0, 1e-6);
  EXPECT_EQ(R.Estimator, "fixed");
}

// The particle filter plugged in: it publishes estimates on the paths for nearly every tick once it
// has started, does better than the nearest beacon on the same walk, and repeats itself for a seed.
TEST_F(AccuracyReportTest, FilterIsMeasuredAndRepeatsItself) {
  bluetooth::TRadioWorldConfig C;  // the default noise and drop-outs
  C.Seed = 3;
  C.Walk = bluetooth::TWalkKind::RandomWalk;
  TRunSettings S;
  S.DurationMs = 120000;
  const auto Filter = NewFilterEstimator(false, false, 5);
  const TAccuracy F = RunWalk(C, Project, 0, *Filter, S);
  EXPECT_EQ(F.Estimator, "particle filter");
  EXPECT_GE(F.Estimates, F.Ticks * 9 / 10);
  const TAccuracy Again = RunWalk(C, Project, 0, *Filter, S);
  EXPECT_DOUBLE_EQ(Again.Mean, F.Mean);
  EXPECT_DOUBLE_EQ(Again.P90, F.P90);
  const auto Nearest = NewNearestBeaconEstimator();
  EXPECT_LT(F.Mean, RunWalk(C, Project, 0, *Nearest, S).Mean);
  EXPECT_EQ(NewFilterEstimator(true, true, 5)->Name(), "particle filter, as first designed, raw");
}

// The filter against the weighted centroid on the same walks. In the ideal world (the model's own
// path-loss slope, independent noise) the filter at the walking setting beats the centroid; in the
// realistic one (steeper site path loss, correlated shadowing, transmit-power spread) range errors
// hurt it, and it is held within a bound of the centroid so that a fault in it shows.
TEST_F(AccuracyReportTest, FilterIsBoundedByTheWeightedCentroid) {
  TRunSettings S;
  S.DurationMs = 180000;
  const struct {
    const char* World;
    double WalkingBound, DefaultBound;  // filter mean / centroid mean at most
  } Cases[] = {{"/radio-world-ideal.txt", 1.0, 1.8}, {"/radio-world.txt", 2.0, 2.8}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.World);
    const bluetooth::TRadioWorldConfig C = bluetooth::LoadRadioWorld(std::string(OV_ACCURACY_DEMO_DIR) + Case.World);
    for (int32_t M = 0; M < 2; ++M) {
      const double Centroid = RunWalk(C, Project, M, *NewWeightedCentroidEstimator(), S).Mean;
      const double Walking = RunWalk(C, Project, M, *NewTunedFilterEstimator(WalkingMovementStDeviation, false, 5), S).Mean;
      const double Default = RunWalk(C, Project, M, *NewFilterEstimator(false, false, 5), S).Mean;
      EXPECT_LT(Walking, Case.WalkingBound * Centroid) << "map " << M;
      EXPECT_LT(Default, Case.DefaultBound * Centroid) << "map " << M;
      EXPECT_LE(RunWalk(C, Project, M, *NewSnappedCentroidEstimator(), S).Mean, Centroid * 1.05) << "map " << M;
    }
  }
}

}  // namespace
}  // namespace accuracy
