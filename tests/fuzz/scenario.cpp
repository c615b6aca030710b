// The runner's scenario parser, line by line as the runner splits a file. Lines are only taken apart,
// never run: a scenario can load libraries and write files. Oracle: arguments written back in the
// quoted form the format describes parse to the same arguments.
#include <sstream>

#include "host/Scenario.h"
#include "support/FuzzSupport.h"

namespace {

std::string Quoted(const std::string& Arg) {
  std::string Out = "\"";
  for (const char C : Arg) {
    if (C == '"' || C == '\\') Out += '\\';
    Out += C;
  }
  return Out + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::istringstream In(std::string(ovfuzz::Bytes(Data, Size)));
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    host::TScenarioLine Parsed;
    try {
      Parsed = host::ParseScenarioLine(Line);
    } catch (const host::EScenarioError&) {
      continue;
    }
    // The rest of the line as 'type', 'insert' and 'typekeys' take it: escapes or a clear error.
    try {
      (void)host::ScenarioUnescape(Parsed.Rest);
    } catch (const host::EScenarioError&) {
    }
    if (Parsed.Command.empty() || Parsed.Args.empty()) continue;
    std::string Again = Parsed.Command;
    for (const std::string& Arg : Parsed.Args) Again += " " + Quoted(Arg);
    const host::TScenarioLine Reparsed = host::ParseScenarioLine(Again);
    OV_FUZZ_CHECK(Reparsed.Command == Parsed.Command);
    OV_FUZZ_CHECK(Reparsed.Args == Parsed.Args);
  }
  return 0;
}
