#pragma once
// Scenarios: line-based scripts that drive the running host as a user would (load plug-ins, open and
// edit files, click menus) and print what they are asked to. The format is ScenarioHelp(); a new
// command is one more entry in the command table of Scenario.cpp.
//
// Every command runs on the main thread and is followed by one pass of the main loop
// (Application->ProcessMessages), so timers, posted messages and paints happen as they would while
// the user works.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Host.h"

namespace host {

// A scenario line that is wrong or whose command failed; the message names the source and line
// ("demo.txt:3: unknown command 'opn'").
OV_EXCEPTION_CLASS(EScenarioError, EHostError);

class TScenario {
public:
  TScenario(THost& AHost, std::ostream& AOut) : FHost(AHost), FOut(AOut) {}

  // Runs every line of In; stops at the first failing one (EScenarioError).
  void Run(std::istream& In, const std::string& SourceName);
  // Runs one line (blank lines and comments do nothing); EScenarioError with the reason alone.
  void RunLine(const std::string& Line);

private:
  THost& FHost;
  std::ostream& FOut;
};

// One scenario line taken apart, before it runs: the command's name, its arguments (for commands that
// take arguments) and the raw rest of the line after the name and one blank (for commands whose rest of
// the line is one text). Blank and comment lines give an empty Command.
struct TScenarioLine {
  std::string Command;
  std::vector<std::string> Args;
  std::string Rest;
};

// Raises EScenarioError for an unknown command, a wrong number of arguments or an unterminated quote.
TScenarioLine ParseScenarioLine(const std::string& Line);

// The scenario format, for --help.
const char* ScenarioHelp();

// The lines of a block: a command that takes one is followed by lines up to a line "end" (blocks
// nest); they run when the command runs them, with their own numbers in messages.
struct TScenarioBlock {
  std::string Source;
  std::vector<std::pair<int, std::string>> Lines;  // line number, text
};

// Commands of other areas of the host sit in tables of their own that the dispatcher consults after
// its own (each table is listed once in Scenario.cpp).
struct TScenarioContext {
  THost& Host;
  std::ostream& Out;
  const TScenarioBlock* Block = nullptr;  // for a command that takes a block
};
struct TScenarioCommand {
  const char* Name;
  int MinArgs;
  int MaxArgs;  // -1: the rest of the line is one text
  const char* Usage;
  void (*Run)(TScenarioContext& C, const std::vector<std::string>& Args, const std::string& Rest);
  bool TakesBlock = false;
};
struct TScenarioCommandTable {
  const TScenarioCommand* Commands;
  size_t Count;
  const char* Help;  // the table's part of ScenarioHelp
  // Writes what 'print <what> ...' asks for when the table knows the subject (Args[0]); false when not.
  bool (*Print)(TScenarioContext& C, const std::vector<std::string>& Args);
};
// The code editor's input commands (ScenarioInput.cpp) and the debugger's (DebugScenario.cpp).
TScenarioCommandTable InputScenarioCommands();
TScenarioCommandTable DebugScenarioCommands();
// Pictures of forms and frames and the scripted answers to dialogs (ScenarioForms.cpp).
TScenarioCommandTable FormScenarioCommands();
// Plug-ins' about-box entries and splash-screen lines, and their pictures (ResourceScenario.cpp).
TScenarioCommandTable ResourceScenarioCommands();
// The form designer: design packages, placed components and their editors' verbs (DesignScenario.cpp).
TScenarioCommandTable DesignScenarioCommands();
// Breakpoints in the code editor's gutter, the menus their clicks open, and the options dialog
// (BreakpointScenario.cpp).
TScenarioCommandTable BreakpointScenarioCommands();

// Runs a block's lines one after the other as Run does; a failing one raises EScenarioError naming
// the block's source and the line.
void ScenarioRunBlock(THost& Host, std::ostream& Out, const TScenarioBlock& Block);
// Form input: the form's focused controls, keys, mouse and actions (ScenarioControls.cpp).
TScenarioCommandTable ControlScenarioCommands();

// For commands: a failing line, and a number argument (EScenarioError naming What when it is none).
[[noreturn]] void ScenarioFail(const std::string& Why);
int32_t ScenarioIntArg(const std::string& S, const char* What);
// The text with the escapes of 'type' (\n, \t, \\) replaced; another escape fails the line.
std::string ScenarioUnescape(std::string_view S);

}  // namespace host
