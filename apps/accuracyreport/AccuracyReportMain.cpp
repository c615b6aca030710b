// accuracyreport [--project FILE] [--world FILE] [--minutes N] [--seed N]: walks the simulated device
// through every map of a stored project and prints how far each estimator's positions lie from the
// simulated truth.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AccuracyReport.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "rtl/Exceptions.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: accuracyreport [--project FILE] [--world FILE] [--minutes N] [--seed N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Here = OV_ACCURACY_DEMO_DIR;
  std::string ProjectFile = Here + "/office-project.xml", WorldFile = Here + "/radio-world.txt";
  double Minutes = 10;
  long long Seed = -1;
  for (int I = 1; I < argc; ++I) {
    const std::string A = argv[I];
    if (I + 1 >= argc) return Usage();
    const char* V = argv[++I];
    if (A == "--project")
      ProjectFile = V;
    else if (A == "--world")
      WorldFile = V;
    else if (A == "--minutes")
      Minutes = std::atof(V);
    else if (A == "--seed")
      Seed = std::atoll(V);
    else
      return Usage();
  }
  if (!(Minutes > 0)) return Usage();
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
  int Status = 0;
  try {
    bluetooth::TRadioWorldConfig Config = bluetooth::LoadRadioWorld(WorldFile);
    if (Seed >= 0) Config.Seed = static_cast<uint64_t>(Seed);
    const accuracy::TReportProject Project = accuracy::LoadReportProject(ProjectFile);
    accuracy::TRunSettings Settings;
    Settings.DurationMs = static_cast<uint64_t>(Minutes * 60000);
    std::vector<accuracy::TAccuracy> Results;
    for (int32_t M = 0; M < static_cast<int32_t>(Project.Project.Maps.size()); ++M) {
      for (auto& Estimator : accuracy::NewEstimators(Config.Seed)) Results.push_back(accuracy::RunWalk(Config, Project, M, *Estimator, Settings));
    }
    std::printf("Position error against the simulated truth: %.0f min random walk per map at %.1f m/s, seed %llu,\n"
                "%s, one estimate every %u ms.\n\n",
                Minutes, Config.Speed, static_cast<unsigned long long>(Config.Seed),
                accuracy::DescribeWorld(Config, Settings.SPC).c_str(), Settings.UpdateInterval);
    std::fputs(accuracy::FormatReport(Results).c_str(), stdout);
  } catch (const rtl::Exception& E) {
    std::fprintf(stderr, "accuracyreport: %s\n", E.Message().c_str());
    Status = 1;
  }
  wardling::FinalizeSystemBeaconWardlingSceneBeacons();
  wardling::FinalizeSystemBeaconWardlingSceneShapes();
  wardling::FinalizeSystemBeaconWardlingSceneClasses();
  return Status;
}
