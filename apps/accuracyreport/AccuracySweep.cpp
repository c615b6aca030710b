// accuracysweep [--world FILE] [--minutes N] [--seed N]: measures the particle filter on the report's
// walks over a range of MovementStDeviation values, each by its published (refined, on the paths) and
// its raw estimate, next to the weighted centroid and the centroid on the paths, so the settings that
// suit a walking person can be read off.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AccuracyReport.h"
#include "rtl/Exceptions.h"

int main(int argc, char** argv) {
  const std::string Here = OV_ACCURACY_DEMO_DIR;
  std::string WorldFile = Here + "/radio-world.txt";
  double Minutes = 10;
  long long Seed = -1;
  for (int I = 1; I + 1 < argc; I += 2) {
    const std::string A = argv[I];
    if (A == "--world")
      WorldFile = argv[I + 1];
    else if (A == "--minutes")
      Minutes = std::atof(argv[I + 1]);
    else if (A == "--seed")
      Seed = std::atoll(argv[I + 1]);
    else {
      std::fprintf(stderr, "usage: accuracysweep [--world FILE] [--minutes N] [--seed N]\n");
      return 2;
    }
  }
  const accuracy::TProjectUnits Units;
  int Status = 0;
  try {
    bluetooth::TRadioWorldConfig Config = bluetooth::LoadRadioWorld(WorldFile);
    if (Seed >= 0) Config.Seed = static_cast<uint64_t>(Seed);
    const accuracy::TReportProject Project = accuracy::LoadReportProject(Here + "/office-project.xml");
    accuracy::TRunSettings Settings;
    Settings.DurationMs = static_cast<uint64_t>(Minutes * 60000);
    std::printf("Filter sweep: %.0f min random walk per map, seed %llu; %s\n\n", Minutes,
                static_cast<unsigned long long>(Config.Seed), accuracy::DescribeWorld(Config, Settings.SPC).c_str());
    std::vector<accuracy::TAccuracy> Results;
    for (int32_t M = 0; M < static_cast<int32_t>(Project.Project.Maps.size()); ++M) {
      std::vector<std::unique_ptr<accuracy::TEstimator>> List;
      for (int32_t Movement : {5, 15, 30, 60, 100, 150, 250})
        for (bool Raw : {false, true}) List.push_back(accuracy::NewTunedFilterEstimator(Movement, Raw, Config.Seed));
      List.push_back(accuracy::NewWeightedCentroidEstimator());
      List.push_back(accuracy::NewSnappedCentroidEstimator());
      for (auto& E : List) Results.push_back(accuracy::RunWalk(Config, Project, M, *E, Settings));
    }
    std::fputs(accuracy::FormatReport(Results).c_str(), stdout);
  } catch (const rtl::Exception& E) {
    std::fprintf(stderr, "accuracysweep: %s\n", E.Message().c_str());
    Status = 1;
  }
  return Status;
}
