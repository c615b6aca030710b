// The parser reads every unit of the corpus (real-world-style units written for it) without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pasparser/SyntaxTreeBuilder.h"

namespace pasparser {
namespace {

std::string ReadFile(const std::filesystem::path& Path) {
  // Binary mode keeps the line ends as they are on disk, so the parser meets CR LF where a file
  // has it. A file that cannot be opened gives an empty string.
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> Files;
  // Only the folder itself is listed, not its subfolders.
  for (const auto& Entry : std::filesystem::directory_iterator(OV_PAS_CORPUS_DIR))
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  // Directory order is unspecified; sorting makes runs report failures in the same order.
  std::sort(Files.begin(), Files.end());
  return Files;
}

TSyntaxTree Build(const std::string& Text) {
  TPasSyntaxTreeBuilder Builder;
  for (const char* D : {"MSWINDOWS", "WIN32", "CPUX86", "UNICODE", "RTLVersion=35", "CompilerVersion=35"})
    Builder.AddDefine(D);
  return Builder.Run(Text);
}

TEST(PasParserCorpus, ReadsEveryUnit) {
  auto Files = CorpusFiles();
  // Without this and the line count at the end, an empty or shortened corpus would pass.
  ASSERT_GE(Files.size(), 6u);
  size_t Lines = 0;
  for (const auto& File : Files) {
    std::string Text = ReadFile(File);
    Lines += static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n'));
    try {
      auto Root = Build(Text);
      ASSERT_TRUE(Root) << File;
      EXPECT_TRUE(Root->HasChildren()) << File;
    } catch (const std::exception& E) {
      // An exception is recorded against its file and the loop goes on to the next one.
      ADD_FAILURE() << File.filename() << ": " << E.what();
    }
  }
  EXPECT_GE(Lines, 2000u);
}

}  // namespace
}  // namespace pasparser
