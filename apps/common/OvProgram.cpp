/*
 * Handles a console program's command line from a table of its options. ParseCommandLine matches
 * each argument against the table and passes it to the program's handler, which answers with an
 * empty string or a reason for refusing. Help and version requests end with code 0, wrong usage
 * with 2, and an empty optional tells the caller to go on. The Take functions and
 * UnreadableFileReason also return an empty string for success, so their results can be passed
 * straight on.
 */
#include "OvProgram.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace ovapp {

namespace {

const TOption HelpOption{"-h, --help", "show this text"};
const TOption VersionOption{"--version", "show the program's version"};

}  // namespace

// Texts line up two blanks after the longest names: with a longest entry of 14 characters, "--seed
// <n>" (10) is followed by 14 - 10 + 2 = 6 blanks.
std::string HelpText(const TProgram& AProgram) {
  std::vector<TOption> Options = AProgram.Options;
  Options.push_back(HelpOption);
  Options.push_back(VersionOption);
  size_t Width = 0;
  for (const TOption& O : Options) Width = std::max(Width, O.Names.size());
  std::string Text = "usage: " + AProgram.Name + (AProgram.Synopsis.empty() ? "" : " " + AProgram.Synopsis) + "\n\n";
  if (!AProgram.Description.empty()) Text += AProgram.Description + "\n\n";
  Text += "options:\n";
  for (const TOption& O : Options) Text += "  " + O.Names + std::string(Width - O.Names.size() + 2, ' ') + O.Text + "\n";
  if (!AProgram.Epilog.empty()) Text += "\n" + AProgram.Epilog;
  return Text;
}

std::string VersionText(const TProgram& AProgram) { return AProgram.Name + " (Orvane) " OV_PROJECT_VERSION "\n"; }

bool IsInfoOption(const TProgram& AProgram, const std::string& AArg) {
  if (AArg == "-h" || AArg == "--help") {
    std::cout << HelpText(AProgram) << std::flush;
    return true;
  }
  if (AArg == "--version") {
    std::cout << VersionText(AProgram) << std::flush;
    return true;
  }
  return false;
}

int UsageError(const TProgram& AProgram, const std::string& AWhy) {
  std::cerr << AProgram.Name << ": " << AWhy << "\n(" << AProgram.Name << " --help shows the options)\n";
  return 2;
}

std::optional<int> ParseCommandLine(const TProgram& AProgram, int argc, char** argv, const TOptionHandler& AHandle) {
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    // Checked before the table, so help works in every program without being listed. An option's
    // value is consumed further down and never gets here: "--world --help" takes "--help" as the
    // file name.
    if (IsInfoOption(AProgram, Arg)) return 0;
    const TOption* Found = nullptr;
    std::string LongName;
    for (const TOption& O : AProgram.Options) {
      LongName.clear();
      // Names are "-s, --scenario <file>": each name ends at a comma or a blank.
      for (size_t At = 0; At < O.Names.size() && O.Names[At] == '-';) {
        const size_t End = std::min(O.Names.find(',', At), O.Names.find(' ', At));
        const std::string Name = O.Names.substr(At, End == std::string::npos ? std::string::npos : End - At);
        if (Name.starts_with("--")) LongName = Name;
        // The scan goes on after a match so that "-s" still reaches the handler under its long
        // name, "--scenario".
        if (Name == Arg) Found = &O;
        if (End == std::string::npos) break;
        At = O.Names.find_first_not_of(", ", End);
      }
      if (Found) break;
    }
    std::string Why;
    if (Found) {
      if (Found->Names.find('<') != std::string::npos) {
        if (I + 1 >= argc) return UsageError(AProgram, Arg + " needs a value: " + Found->Names);
        Why = AHandle(LongName, argv[++I]);
      } else {
        Why = AHandle(LongName, "");
      }
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      // A lone "-" is not taken for an option; it goes to the handler as a plain argument.
      return UsageError(AProgram, "unknown option " + Arg);
    } else {
      Why = AHandle("", Arg);
    }
    if (!Why.empty()) return UsageError(AProgram, Why);
  }
  return std::nullopt;
}

std::optional<int> ParseOutDirCommandLine(const TProgram& AProgram, int argc, char** argv, std::string& ADir) {
  if (const std::optional<int> Exit =
          ParseCommandLine(AProgram, argc, argv, [&](const std::string& Name, const std::string& Value) {
            if (Name != "--out-dir") return "unexpected argument '" + Value + "'";
            ADir = Value;
            return std::string();
          }))
    return Exit;
  // The incoming ADir serves as the default and is checked too when --out-dir is not given.
  if (!std::filesystem::is_directory(ADir)) return UsageError(AProgram, "there is no folder '" + ADir + "'");
  return std::nullopt;
}

std::optional<uint64_t> ParseWholeNumber(const std::string& AText) {
  // strtoull would accept a sign and wrap "-1" to the largest value, so anything but digits is
  // refused first.
  if (AText.empty() || !std::all_of(AText.begin(), AText.end(), [](char C) { return C >= '0' && C <= '9'; }))
    return std::nullopt;
  // strtoull sets errno only on failure, so an old ERANGE must be cleared before the call.
  errno = 0;
  const unsigned long long Value = std::strtoull(AText.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return static_cast<uint64_t>(Value);
}

std::optional<double> ParseNumber(const std::string& AText) {
  if (AText.empty() || std::isspace(static_cast<unsigned char>(AText[0]))) return std::nullopt;
  char* End = nullptr;
  errno = 0;
  const double Value = std::strtod(AText.c_str(), &End);
  // The whole text must be used up: "1.5x" stops before the "x" and is refused. strtod also reads
  // "inf" and "nan", which isfinite turns away.
  if (End != AText.c_str() + AText.size() || errno == ERANGE || !std::isfinite(Value)) return std::nullopt;
  return Value;
}

std::string TakeMinutes(const std::string& AValue, double& AMinutes) {
  const std::optional<double> Minutes = ParseNumber(AValue);
  // On refusal AMinutes keeps its earlier value, whereas TakeSeed empties ASeed.
  if (!Minutes || !(*Minutes > 0) || *Minutes > 1e6) return "--minutes needs a number of minutes above 0, not '" + AValue + "'";
  AMinutes = *Minutes;
  return {};
}

std::string TakeSeed(const std::string& AValue, std::optional<uint64_t>& ASeed) {
  ASeed = ParseWholeNumber(AValue);
  if (!ASeed) return "--seed needs a whole number from 0 to 18446744073709551615, not '" + AValue + "'";
  return {};
}

std::string UnreadableFileReason(const std::string& AFile, const std::string& AWhat) {
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::status(AFile, Error);
  if (Error || !std::filesystem::exists(Status)) return "there is no " + AWhat + " '" + AFile + "'";
  // This test comes before the access check because a folder can be readable too.
  if (std::filesystem::is_directory(Status)) return "'" + AFile + "' is a folder, not a " + AWhat;
  if (::access(AFile.c_str(), R_OK) != 0) return "cannot read the " + AWhat + " '" + AFile + "': " + std::strerror(errno);
  return {};
}

}  // namespace ovapp
