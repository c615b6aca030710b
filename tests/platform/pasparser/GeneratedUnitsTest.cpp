// The parser over generated files of every construct its grammar has (UnitGenerator): every file
// reads. A failure is reported grouped by its reason, with the seed of its first file, so that a run
// over many files (OV_PAS_GENERATED_FILES=100000) says what the parser does not read yet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <string>

#include "UnitGenerator.h"
#include "pasparser/SyntaxTreeBuilder.h"

namespace pasparser {
namespace {

struct TFailures {
  int Count = 0;
  uint64_t FirstSeed = 0;
};

TEST(PasParserGenerated, ReadsGeneratedFilesOfEveryConstruct) {
  const char* Env = std::getenv("OV_PAS_GENERATED_FILES");
  const int Files = Env ? std::atoi(Env) : 400;
  std::map<std::string, TFailures> Reasons;
  size_t Bytes = 0;
  int Read = 0;
  for (int I = 0; I < Files; ++I) {
    const uint64_t Seed = 1000 + static_cast<uint64_t>(I);
    const std::string Text = pasgen::GenerateFile(Seed);
    Bytes += Text.size();
    try {
      TPasSyntaxTreeBuilder Builder;
      for (const char* D : {"MSWINDOWS", "WIN32", "CPUX86", "UNICODE", "RTLVersion=35", "CompilerVersion=35"})
        Builder.AddDefine(D);
      if (Builder.Run(Text)->HasChildren()) ++Read;
    } catch (const std::exception& E) {
      // The reason without its position, and with generated names folded, groups alike failures.
      std::string Reason = std::regex_replace(E.what(), std::regex(" at line \\d+, column \\d+"), "");
      Reason = std::regex_replace(Reason, std::regex("'[A-Z][a-zA-Z]?\\d+'"), "'<name>'");
      TFailures& F = Reasons[Reason];
      if (F.Count++ == 0) F.FirstSeed = Seed;
    }
  }
  std::cout << "read " << Read << " of " << Files << " generated files (" << Bytes / 1024 << " KiB)\n";
  for (const auto& [Reason, F] : Reasons)
    std::cout << "  " << F.Count << " x " << Reason << " (first: seed " << F.FirstSeed << ")\n";
  EXPECT_EQ(Read, Files) << "see the reasons above";
}

// The generator covers what it claims: the constructs the parser once refused are all made.
TEST(PasParserGenerated, TheGeneratorMakesTheConstructsOnceRefused) {
  std::string All;
  for (uint64_t Seed = 1000; Seed < 1400; ++Seed) All += pasgen::GenerateFile(Seed);
  for (const char* Text : {"else if X = 200 then", "); stdcall = nil;", "{$ELSE} procedure(A: PAnsiChar) {$ENDIF}; stdcall",
                           "^M^J", "^\\", "{$IF GenUnknownLevel > 2}", "of object", "case Kind: Integer of", "class helper for",
                           "dispinterface", "reference to", "absolute", "threadvar", "exports", "requires", "asm"})
    EXPECT_NE(All.find(Text), std::string::npos) << Text;
}

}  // namespace
}  // namespace pasparser
