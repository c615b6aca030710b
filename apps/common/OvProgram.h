#pragma once
// The command line as every program of the tree meets its user: --help on standard output with one
// line per option, --version with the project's version, usage errors on standard error with exit
// code 2, and values and input files checked before they are used.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovapp {

struct TOption {
  std::string Names;  // as typed, with its value: "-s, --scenario <file>"
  std::string Text;   // what it does, one line
};

struct TProgram {
  std::string Name;         // "hostrunner"
  std::string Synopsis;     // what follows the name on the usage line: "[options] [plug-in ...]"
  std::string Description;  // what the program does
  std::vector<TOption> Options;  // without --help and --version, which every program has
  std::string Epilog;       // more text after the options (exit codes, formats); may be empty
};

// The --help text: usage line, description, the options (--help and --version last), epilog.
std::string HelpText(const TProgram& AProgram);
// "<name> (Orvane) <version>".
std::string VersionText(const TProgram& AProgram);
// True when AArg is --help (-h) or --version: its text is printed on standard output, and the
// program ends with exit code 0.
bool IsInfoOption(const TProgram& AProgram, const std::string& AArg);
// Prints "<name>: <why>" and the hint to --help on standard error; gives exit code 2.
int UsageError(const TProgram& AProgram, const std::string& AWhy);

// Reads the command line: --help and --version are answered, each option of the program (one that
// shows a "<value>" in its names takes the next argument) and each argument that is no option is
// handed to AHandle with the option's long name ("--scenario"; "" for an argument), which gives the
// reason it is wrong or "". Gives the exit code when the program should end now (0 after --help or
// --version, 2 after a usage error, reported), nothing when it should run.
using TOptionHandler = std::function<std::string(const std::string& AName, const std::string& AValue)>;
std::optional<int> ParseCommandLine(const TProgram& AProgram, int argc, char** argv, const TOptionHandler& AHandle);

// The command line of a program whose only option is --out-dir <dir> (the folder it writes to, which
// must exist): ADir gets the folder (it keeps its default without the option). Gives the exit code
// when the program should end now, as ParseCommandLine does.
std::optional<int> ParseOutDirCommandLine(const TProgram& AProgram, int argc, char** argv, std::string& ADir);

// A whole number of decimal digits alone (no sign, no blanks) that fits 64 bits; nothing otherwise.
std::optional<uint64_t> ParseWholeNumber(const std::string& AText);
// A finite decimal number, the whole text; nothing otherwise.
std::optional<double> ParseNumber(const std::string& AText);

// The options the simulated walks share: --minutes, a number of minutes above 0 (at most a million),
// and --seed, a whole number from 0. Each sets its value or gives the reason AValue is wrong.
std::string TakeMinutes(const std::string& AValue, double& AMinutes);
std::string TakeSeed(const std::string& AValue, std::optional<uint64_t>& ASeed);

// Empty when AFile can be read as a file; otherwise why not ("'x' is a folder, not a scenario file"),
// with AWhat naming the kind of file.
std::string UnreadableFileReason(const std::string& AFile, const std::string& AWhat);

}  // namespace ovapp
