// accuracyreport: walks the simulated device through every map of a stored project and prints how far
// each estimator's positions lie from the simulated truth (accuracyreport --help).
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "AccuracyReport.h"
#include "OvProgram.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "rtl/Exceptions.h"

namespace {

// Both the help text and the parser read this table: a "<" in an option's names makes
// ParseCommandLine take the next argument as its value, so --project needs one and --quiet does
// not. Take must know each long name listed here.
const ovapp::TProgram Program{
    "accuracyreport",
    "[options]",
    "Walks the simulated device at random along the paths of every map of a stored project and prints\n"
    "each estimator's position error against the simulated truth, with a legend under the table.\n"
    "Progress goes to standard error.",
    {{"--project <file>", "the stored project (object XML; default: the test project of the demo)"},
     {"--world <file>", "the radio world's parameters (default: the demo's radio world)"},
     {"--minutes <n>", "minutes walked per map, above 0 (default 10)"},
     {"--seed <n>", "the walk's and the filters' seed, a whole number from 0 (default: the world's)"},
     {"--quiet", "no progress on standard error"}},
    "Exit code: 0 when the report was printed; 1 when a file could not be read; 2 for wrong options.\n"};

// An empty Seed keeps the seed of the world file; a plain 0 could not say that, because 0 is a
// valid seed.
struct TOptions {
  std::string ProjectFile = std::string(OV_ACCURACY_DEMO_DIR) + "/office-project.xml";
  std::string WorldFile = std::string(OV_ACCURACY_DEMO_DIR) + "/radio-world.txt";
  double Minutes = 10;
  std::optional<uint64_t> Seed;
  bool Quiet = false;
};

// Stores one option and returns an empty string, or returns the reason for refusing it, which
// ParseCommandLine prints before ending with code 2. A plain argument arrives with an empty Name,
// so it reaches the last branch and is refused.
std::string Take(TOptions& O, const std::string& Name, const std::string& Value) {
  if (Name == "--project") {
    O.ProjectFile = Value;
  } else if (Name == "--world") {
    O.WorldFile = Value;
  } else if (Name == "--minutes") {
    return ovapp::TakeMinutes(Value, O.Minutes);
  } else if (Name == "--seed") {
    return ovapp::TakeSeed(Value, O.Seed);
  } else if (Name == "--quiet") {
    O.Quiet = true;
  } else {
    return "unexpected argument '" + Value + "'";
  }
  return {};
}

int Report(const TOptions& O) {
  // Both paths are checked before either file is parsed, so a missing file or a folder is reported
  // by its role and path.
  for (const auto& [File, What] : {std::pair{O.ProjectFile, "project file"}, std::pair{O.WorldFile, "radio world file"}}) {
    if (const std::string Why = ovapp::UnreadableFileReason(File, What); !Why.empty()) throw rtl::Exception(Why);
  }
  bluetooth::TRadioWorldConfig Config = bluetooth::LoadRadioWorld(O.WorldFile);
  // The seed must be replaced before the walks, since the world, the filters and the heading all
  // take it from Config.
  if (O.Seed) Config.Seed = *O.Seed;
  const accuracy::TReportProject Project = accuracy::LoadReportProject(O.ProjectFile);
  accuracy::TRunSettings Settings;
  // Minutes become whole milliseconds, any fraction dropped: 2.5 gives 150000.
  Settings.DurationMs = static_cast<uint64_t>(O.Minutes * 60000);
  std::vector<accuracy::TAccuracy> Results;
  const size_t Maps = Project.Project.Maps.size();
  const auto Start = std::chrono::steady_clock::now();
  for (size_t M = 0; M < Maps; ++M) {
    for (auto& Estimator : accuracy::NewEstimators(Config.Seed)) {
      if (!O.Quiet) {
        std::fprintf(stderr, "accuracyreport: map %zu of %zu (%s), %s ...\n", M + 1, Maps,
                     Project.Project.Maps[M].Map->GetName().c_str(), Estimator->Name().c_str());
      }
      Results.push_back(accuracy::RunWalk(Config, Project, static_cast<int32_t>(M), *Estimator, Settings));
    }
  }
  if (!O.Quiet) {
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::fprintf(stderr, "accuracyreport: %zu walks in %.1f s\n", Results.size(), Seconds);
  }
  std::printf("Position error against the simulated truth: %g min random walk per map at %.1f m/s, seed %llu,\n"
              "%s, one estimate every %u ms.\n\n",
              O.Minutes, Config.Speed, static_cast<unsigned long long>(Config.Seed),
              accuracy::DescribeWorld(Config, Settings.SPC).c_str(), Settings.UpdateInterval);
  // fputs prints the text as it stands, so a percent sign in it is not read as a format.
  std::fputs(accuracy::FormatReport(Results).c_str(), stdout);
  std::fputs(("\n" + accuracy::ReportLegend(Settings)).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  // A help request or a wrong option ends the program here, before any scene class is registered,
  // so nothing needs finalizing.
  if (const std::optional<int> Exit = ovapp::ParseCommandLine(
          Program, argc, argv, [&](const std::string& Name, const std::string& Value) { return Take(Options, Name, Value); }))
    return *Exit;
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
  int Status = 1;
  try {
    // The loaded project is local to Report, so it is destroyed before the finalizers below run,
    // even when an rtl::Exception ends the report.
    Status = Report(Options);
  } catch (const rtl::Exception& E) {
    std::fprintf(stderr, "accuracyreport: %s\n", E.Message().c_str());
  }
  wardling::FinalizeSystemBeaconWardlingSceneBeacons();
  wardling::FinalizeSystemBeaconWardlingSceneShapes();
  wardling::FinalizeSystemBeaconWardlingSceneClasses();
  return Status;
}
