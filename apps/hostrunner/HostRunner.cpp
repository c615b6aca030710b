// hostrunner: starts the IDE host substitute in this process, headless, loads the plug-in libraries
// named on the command line the way the IDE loads them, opens files, runs a scenario and prints or
// saves what the scenario asks for.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/Scenario.h"
#include "vcl/Forms.h"

namespace {

const char Usage[] = R"(usage: hostrunner [options] [plug-in ...]

Starts the IDE host without a display, loads each plug-in library named (a bare name is searched in
the folder of hostrunner), opens the files given with --open, then runs the scenario.

options:
  -s, --scenario <file>   run the scenario in <file> ('-': standard input)
  -o, --open <file>       open <file> in the editor before the scenario runs (may repeat)
      --out <file>        write what the scenario prints to <file> instead of standard output
  -h, --help              show this text and the scenario format

Exit code: 0 when everything ran; 1 when a plug-in did not load, a file did not open, a scenario line
failed or an exception was reported while running (the message is on standard error); 2 for wrong
options.
)";

struct TOptions {
  std::string Scenario;
  std::string Out;
  std::vector<std::string> Open;
  std::vector<std::string> Plugins;
};

int UsageError(const std::string& Why) {
  std::cerr << "hostrunner: " << Why << "\n(hostrunner --help shows the options)\n";
  return 2;
}

int Run(const TOptions& Options) {
  std::ofstream OutFile;
  if (!Options.Out.empty()) {
    OutFile.open(Options.Out, std::ios::trunc);
    if (!OutFile) throw host::EHostError("Cannot write " + Options.Out);
  }
  std::ostream& Out = Options.Out.empty() ? std::cout : OutFile;

  host::THost& Host = host::StartHost();
  // As the IDE does at its first start: the editor settings plug-ins read are there.
  Host.InstallEditorSettings();
  vcl::Application->ProcessMessages();
  for (const std::string& Plugin : Options.Plugins) Host.LoadPlugin(Plugin);
  for (const std::string& File : Options.Open) {
    std::string Error;
    if (!Host.OpenModule(File, &Error)) throw host::EHostError(Error);
  }
  vcl::Application->ProcessMessages();
  if (!Options.Scenario.empty()) {
    host::TScenario Scenario(Host, Out);
    if (Options.Scenario == "-") {
      Scenario.Run(std::cin, "<stdin>");
    } else {
      std::ifstream In(Options.Scenario);
      if (!In) throw host::EHostError("Cannot read scenario " + Options.Scenario);
      Scenario.Run(In, Options.Scenario);
    }
  }
  host::StopHost();
  Out.flush();
  if (!Out) throw host::EHostError("Cannot write the output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  for (int K = 1; K < argc; ++K) {
    const std::string Arg = argv[K];
    auto Value = [&](std::string& Into) {
      if (K + 1 >= argc) return false;
      Into = argv[++K];
      return true;
    };
    if (Arg == "-h" || Arg == "--help") {
      std::cout << Usage << '\n' << host::ScenarioHelp() << '\n';
      return 0;
    } else if (Arg == "-s" || Arg == "--scenario") {
      if (!Value(Options.Scenario)) return UsageError(Arg + " needs a file");
    } else if (Arg == "-o" || Arg == "--open") {
      std::string File;
      if (!Value(File)) return UsageError(Arg + " needs a file");
      Options.Open.push_back(File);
    } else if (Arg == "--out") {
      if (!Value(Options.Out)) return UsageError(Arg + " needs a file");
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      return UsageError("unknown option " + Arg);
    } else {
      Options.Plugins.push_back(Arg);
    }
  }

  int Code = 1;
  try {
    Code = Run(Options);
  } catch (const std::exception& E) {
    std::cerr << "hostrunner: " << E.what() << '\n';
    try {
      host::StopHost();
    } catch (const std::exception& Stop) {
      std::cerr << "hostrunner: while stopping the host: " << Stop.what() << '\n';
    }
    return 1;
  }
  const size_t Reported = vcl::Application->ShownExceptions().size();
  if (Code == 0 && Reported > 0) {
    std::cerr << "hostrunner: " << Reported << " exception(s) were reported while running\n";
    return 1;
  }
  return Code;
}
