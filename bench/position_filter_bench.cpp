// The time of one particle-filter step (two iterations: motion, weighting, resampling, estimate, then
// the refinement) at 500 and 5,000 particles, on the test project's office with eight beacons heard,
// next to a plain bootstrap filter step over the same beacons: the same two iterations of Gaussian
// motion, a Gaussian likelihood per beacon and systematic resampling, written as bare loops.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "AccuracyReport.h"
#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "rtl/Random.h"

namespace {

using namespace wardling;

// The office of the stored test project with the device at (17, 9): every beacon reports its true
// distance with a few per cent of error.
struct TSetup {
  accuracy::TReportProject Project;
  TWardlingBeacons List, Nearest;
  std::vector<rtl::TPointF> Beacons;  // hundredths
  std::vector<double> Measured;       // hundredths

  TSetup() {
    InitializeSystemBeaconWardlingSceneClasses();
    InitializeSystemBeaconWardlingSceneShapes();
    InitializeSystemBeaconWardlingSceneBeacons();
    Project = accuracy::LoadReportProject(OV_ACCURACY_DEMO_DIR "/office-project.xml");
    TWardlingMap& Map = Project.Project.Maps[0];
    const rtl::TPointF Device(17, 9);
    int32_t K = 0;
    for (auto& B : Map.BeaconList) {
      const rtl::TPointF P = B.DesignBeacon->GetCenterInGlobalSpace();
      const double D = std::hypot(P.X - Device.X, P.Y - Device.Y) * (1 + 0.05 * ((K++ % 3) - 1));
      auto R = rtl::New<bluetooth::TReportedBeacon>(bluetooth::TKindofBeacon::iBeacons, B.DesignBeacon->GetGUID(),
                                                     static_cast<uint16_t>(B.DesignBeacon->GetMajor()),
                                                     static_cast<uint16_t>(B.DesignBeacon->GetMinor()));
      R->SetDistance(D);
      B.BTBeacon = rtl::IPtr<bluetooth::IBeacon>(static_cast<bluetooth::IBeacon*>(R.Get()));
    }
    List = Map.OrderedBeaconList();
    Nearest = Map.OrderedBeaconListTo(List.front().DesignBeacon->GetCenterInGlobalSpace() * 100.0f);
    for (size_t I = 0; I < 3; ++I) {
      Beacons.push_back(List[I].DesignBeacon->GetCenterInGlobalSpace() * 100.0f);
      Measured.push_back(List[I].BTBeacon->GetDistance() * 100);
    }
  }
};

TSetup& Setup() {
  static TSetup* S = new TSetup;
  return *S;
}

void BM_FilterStep(benchmark::State& State) {
  TSetup& S = Setup();
  rtl::TRandomSeedScope Seed(7);
  TParticleFilterOptions Options;
  Options.SetParticlesNumber(static_cast<int32_t>(State.range(0)));
  Options.SPC = 0.5f;
  const TWardlingMap& Map = S.Project.Project.Maps[0];
  auto* Calculator = new TTrilateration(Options, Map.Map->GetGlobalRect(), S.Project.Project.GetPathSegmentsForMap(0));
  Calculator->CalculatePosition(S.List, S.Nearest);  // the start-up placement
  for (auto _ : State) {
    Calculator->CalculatePosition(S.List, S.Nearest);
    benchmark::DoNotOptimize(Calculator->GetEstimatedPosition());
  }
  Calculator->Free();
}
BENCHMARK(BM_FilterStep)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Baseline: a bootstrap particle filter step in plain loops, two iterations over the same three
// beacons, in the same hundredths.
void BM_PlainBootstrapStep(benchmark::State& State) {
  TSetup& S = Setup();
  const size_t N = static_cast<size_t>(State.range(0));
  std::mt19937_64 Gen(7);
  std::normal_distribution<double> Motion(0, 15);
  std::uniform_real_distribution<double> Uniform(0, 1);
  std::vector<double> X(N), Y(N), W(N), NX(N), NY(N);
  for (size_t I = 0; I < N; ++I) X[I] = 1700, Y[I] = 900;
  for (auto _ : State) {
    for (int Iteration = 0; Iteration < 2; ++Iteration) {
      double Sum = 0;
      for (size_t I = 0; I < N; ++I) {
        X[I] += Motion(Gen);
        Y[I] += Motion(Gen);
        double P = 1;
        for (size_t B = 0; B < S.Beacons.size(); ++B) {
          const double Sigma = S.Measured[B] * 0.15;
          const double E = std::hypot(X[I] - S.Beacons[B].X, Y[I] - S.Beacons[B].Y) - S.Measured[B];
          P *= std::exp(-E * E / (2 * Sigma * Sigma));
        }
        W[I] = P;
        Sum += P;
      }
      // Systematic resampling.
      const double Stride = Sum / static_cast<double>(N);
      double Target = Uniform(Gen) * Stride, Running = W[0];
      size_t J = 0;
      for (size_t I = 0; I < N; ++I, Target += Stride) {
        while (Running < Target && J + 1 < N) Running += W[++J];
        NX[I] = X[J];
        NY[I] = Y[J];
      }
      X.swap(NX);
      Y.swap(NY);
    }
    double MX = 0, MY = 0;
    for (size_t I = 0; I < N; ++I) MX += X[I], MY += Y[I];
    benchmark::DoNotOptimize(MX + MY);
  }
}
BENCHMARK(BM_PlainBootstrapStep)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
