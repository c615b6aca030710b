// accuracysweep: measures the particle filter on the report's walks over a range of
// MovementStDeviation values, each by its published (refined, on the paths) and its raw estimate, next
// to the weighted centroid and the centroid on the paths, so the settings that suit a walking person
// can be read off (accuracysweep --help).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "AccuracyReport.h"
#include "OvProgram.h"
#include "rtl/Exceptions.h"

namespace {

const ovapp::TProgram Program{
    "accuracysweep",
    "[options]",
    "Measures the particle filter on the accuracy report's walks over a range of movement deviations,\n"
    "by its published and its raw estimate, next to the weighted centroid and the centroid on the paths.",
    {{"--world <file>", "the radio world's parameters (default: the demo's radio world)"},
     {"--minutes <n>", "minutes walked per map, above 0 (default 10)"},
     {"--seed <n>", "the walk's and the filters' seed, a whole number from 0 (default: the world's)"}},
    "Exit code: 0 when the table was printed; 1 when a file could not be read; 2 for wrong options.\n"};

struct TOptions {
  std::string WorldFile = std::string(OV_ACCURACY_DEMO_DIR) + "/radio-world.txt";
  double Minutes = 10;
  std::optional<uint64_t> Seed;
};

// Follows the handler contract of ParseCommandLine: an empty return accepts the argument, any
// other text becomes the usage error.
std::string Take(TOptions& O, const std::string& Name, const std::string& Value) {
  if (Name == "--world")
    O.WorldFile = Value;
  else if (Name == "--minutes")
    return ovapp::TakeMinutes(Value, O.Minutes);
  else if (Name == "--seed")
    return ovapp::TakeSeed(Value, O.Seed);
  else
    return "unexpected argument '" + Value + "'";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  TOptions O;
  if (const std::optional<int> Exit = ovapp::ParseCommandLine(
          Program, argc, argv, [&](const std::string& Name, const std::string& Value) { return Take(O, Name, Value); }))
    return *Exit;
  // The project is read from the demo folder whatever the options say; only the radio world can be
  // chosen.
  const std::string Here = OV_ACCURACY_DEMO_DIR;
  // Declared outside the try block so that the project read inside it is destroyed before the
  // scene classes are finalized, on success and after an rtl::Exception alike.
  const accuracy::TProjectUnits Units;
  int Status = 0;
  try {
    bluetooth::TRadioWorldConfig Config = bluetooth::LoadRadioWorld(O.WorldFile);
    if (O.Seed) Config.Seed = *O.Seed;
    const accuracy::TReportProject Project = accuracy::LoadReportProject(Here + "/office-project.xml");
    accuracy::TRunSettings Settings;
    Settings.DurationMs = static_cast<uint64_t>(O.Minutes * 60000);
    std::printf("Filter sweep: %.0f min random walk per map, seed %llu; %s\n\n", O.Minutes,
                static_cast<unsigned long long>(Config.Seed), accuracy::DescribeWorld(Config, Settings.SPC).c_str());
    std::vector<accuracy::TAccuracy> Results;
    // Each map is walked 16 times: 7 movement values by 2 kinds of estimate, plus the 2 centroids.
    // Two maps would give 32 results.
    for (int32_t M = 0; M < static_cast<int32_t>(Project.Project.Maps.size()); ++M) {
      std::vector<std::unique_ptr<accuracy::TEstimator>> List;
      // The values stay above 0 because the filter estimator takes 0 as "keep the default
      // deviation" and then leaves the movement out of its name. For each value the published
      // estimate comes before the raw one.
      for (int32_t Movement : {5, 15, 30, 60, 100, 150, 250})
        for (bool Raw : {false, true}) List.push_back(accuracy::NewTunedFilterEstimator(Movement, Raw, Config.Seed));
      // The centroids have no movement setting, so one walk of each per map is enough for the
      // comparison.
      List.push_back(accuracy::NewWeightedCentroidEstimator());
      List.push_back(accuracy::NewSnappedCentroidEstimator());
      for (auto& E : List) Results.push_back(accuracy::RunWalk(Config, Project, M, *E, Settings));
    }
    // The table is printed only after the last walk, so an exception during the sweep drops the
    // results of the walks already finished.
    std::fputs(accuracy::FormatReport(Results).c_str(), stdout);
  } catch (const rtl::Exception& E) {
    std::fprintf(stderr, "accuracysweep: %s\n", E.Message().c_str());
    Status = 1;
  }
  return Status;
}
