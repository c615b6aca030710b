// hostrunner: starts the IDE host substitute in this process, headless, loads the plug-in libraries
// named on the command line the way the IDE loads them, opens files, runs a scenario and prints or
// saves what the scenario asks for.
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "OvProgram.h"
#include "host/Host.h"
#include "host/Scenario.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

// The help text ends with the scenario format.
const ovapp::TProgram& Program() {
  static const ovapp::TProgram P{
    "hostrunner",
    "[options] [plug-in ...]",
    "Starts the IDE host without a display, loads each plug-in library named (a bare name is searched in\n"
    "the folder of hostrunner), opens the files given with --open, then runs the scenario.",
    {{"-s, --scenario <file>", "run the scenario in <file> ('-': standard input)"},
     {"-o, --open <file>", "open <file> in the editor before the scenario runs (may repeat)"},
     {"--out <file>", "write what the scenario prints to <file> instead of standard output"}},
    "Exit code: 0 when everything ran; 1 when a plug-in did not load, a file did not open, a scenario line\n"
    "failed, a dialog answer of the scenario was never used or an exception was reported while running\n"
    "(the message is on standard error); 2 for wrong options.\n\n" + std::string(host::ScenarioHelp()) + "\n"};
  return P;
}

struct TOptions {
  std::string Scenario;
  std::string Out;
  std::vector<std::string> Open;
  std::vector<std::string> Plugins;
};

// Answers the scenario gave in advance for dialogs that never came: the scenario did not go the way
// its author meant, so it fails.
void CheckDialogAnswersUsed(const std::string& ASource) {
  const auto* Scripted = dynamic_cast<const vcl::TScriptedResponder*>(vcl::GetDialogResponder());
  if (!Scripted || Scripted->AllAnswered()) return;
  std::string Pending;
  for (const std::string& P : Scripted->Pending()) Pending += (Pending.empty() ? "" : "; ") + P;
  throw host::EHostError(ASource + ": no dialog used the answer(s) given for: " + Pending);
}

int Run(const TOptions& Options) {
  // Checked before the host starts: an ifstream opens a folder and reads it as an empty scenario.
  if (!Options.Scenario.empty() && Options.Scenario != "-") {
    if (const std::string Why = ovapp::UnreadableFileReason(Options.Scenario, "scenario file"); !Why.empty())
      throw host::EHostError(Why);
  }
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
    CheckDialogAnswersUsed(Options.Scenario == "-" ? "<stdin>" : Options.Scenario);
  }
  host::StopHost();
  Out.flush();
  if (!Out) throw host::EHostError("Cannot write the output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  const std::optional<int> Exit =
      ovapp::ParseCommandLine(Program(), argc, argv, [&](const std::string& Name, const std::string& Value) {
        if (Name == "--scenario")
          Options.Scenario = Value;
        else if (Name == "--open")
          Options.Open.push_back(Value);
        else if (Name == "--out")
          Options.Out = Value;
        else
          Options.Plugins.push_back(Value);
        return std::string();
      });
  if (Exit) return *Exit;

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
