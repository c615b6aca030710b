/*
 * Checks version lookup against files on disk: one stamped module with known numbers, and a set of
 * files that must yield none. The calls build on one another: the size call sets the buffer
 * length, the data call fills the buffer, and the query hands back a pointer and length for a
 * block in it. Where the reason for a failure matters, GetLastError is read straight after the
 * failing call, before another call can change it.
 */
#include "win/VersionInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/fixtures/ModuleFixtures.h"

namespace {

using namespace win;

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

TEST(VersionInfo, TheRootBlockOfAStampedModuleGivesItsFourNumbers) {
  std::string File = ovtest::TestModulePath();
  // Starts non-zero, so the check for 0 below proves that the call wrote to it.
  DWORD Handle = 77;
  DWORD Size = GetFileVersionInfoSizeW(File, &Handle);
  ASSERT_GT(Size, 0u);
  EXPECT_EQ(Handle, 0u);
  std::vector<uint8_t> Data(Size);
  // A buffer one byte short is refused outright, not filled with a truncated record.
  EXPECT_FALSE(GetFileVersionInfoW(File, Handle, Size - 1, Data.data()));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_TRUE(GetFileVersionInfoW(File, Handle, Size, Data.data()));

  void* Value = nullptr;
  UINT Len = 0;
  ASSERT_TRUE(VerQueryValueW(Data.data(), "\\", &Value, &Len));
  ASSERT_EQ(Len, sizeof(VS_FIXEDFILEINFO));
  const auto& Info = *static_cast<const VS_FIXEDFILEINFO*>(Value);
  EXPECT_EQ(Info.dwSignature, VS_FFI_SIGNATURE);
  // The high word comes before the low word: 0x00030002 is 3.2 and 0x00010028 is 1.40, so the
  // version reads 3.2.1.40.
  EXPECT_EQ(Info.dwFileVersionMS, 0x00030002u);
  EXPECT_EQ(Info.dwFileVersionLS, 0x00010028u);
  EXPECT_EQ(Info.dwProductVersionMS, 0x00030002u);
  EXPECT_EQ(Info.dwProductVersionLS, 0x00010028u);
  EXPECT_EQ(Info.dwFileType, VFT_DLL);

  // There are no string tables.
  EXPECT_FALSE(VerQueryValueW(Data.data(), "\\StringFileInfo\\040904b0\\FileVersion", &Value, &Len));
  std::vector<uint8_t> NotABlock(Size, 0);
  EXPECT_FALSE(VerQueryValueW(NotABlock.data(), "\\", &Value, &Len));
}

TEST(VersionInfo, FilesWithoutAReadableVersionRecordHaveNone) {
  ovtest::TTempDir Dir;
  std::string Stamped = ReadAll(ovtest::TestModulePath());
  size_t Record = Stamped.find("OVVI");
  ASSERT_NE(Record, std::string::npos);
  std::string Damaged = Stamped;
  // Record + 4 is the byte right after the four-character tag, so the tag is still found.
  Damaged[Record + 4] = 2;  // a record format this reader does not know
  struct TCase {
    const char* Name;
    std::string File;
    DWORD Error;
  } Cases[] = {
      {"text file", Dir.Write("notes.txt", "not a module\n"), ERROR_BAD_FORMAT},
      {"ELF module without the section", ovtest::PlainModulePath(), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"ELF header whose section headers lie past the end", Dir.Write("cut.dll", Stamped.substr(0, 64)),
       ERROR_BAD_FORMAT},
      {"damaged record", Dir.Write("damaged.dll", Damaged), ERROR_RESOURCE_DATA_NOT_FOUND},
      {"missing file", (Dir.Path() / "missing.dll").string(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)},
      {"folder", Dir.Path().string(), ERROR_BAD_FORMAT},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    DWORD Handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(C.File, &Handle), 0u);
    EXPECT_EQ(GetLastError(), C.Error);
    std::vector<uint8_t> Data(256);
    // The data call must refuse these files by itself, even with room to spare.
    EXPECT_FALSE(GetFileVersionInfoW(C.File, 0, static_cast<DWORD>(Data.size()), Data.data()));
  }
}

}  // namespace
