/*
 * Checks reading version numbers from a module file and getting the path of a loaded module. The
 * path test follows one handle through loading, a second lookup and release, and its last check
 * needs both releases done first.
 */
#include "Shared/OvModuleUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/fixtures/ModuleFixtures.h"

namespace {

using penmark::GetFileVersionNumbers;
using penmark::ModuleFileName;

TEST(ModuleUtils, FileVersionNumbersComeFromTheStampedModule) {
  int32_t Major = 0, Minor = 0, Release = 0, Build = 0;
  GetFileVersionNumbers(ovtest::TestModulePath(), Major, Minor, Release, Build);
  EXPECT_EQ(Major, 3);
  EXPECT_EQ(Minor, 2);
  EXPECT_EQ(Release, 1);
  EXPECT_EQ(Build, 40);
}

TEST(ModuleUtils, FilesWithoutVersionDataLeaveTheOutputsAsTheCallerSetThem) {
  ovtest::TTempDir Dir;
  for (const std::string& File : {Dir.Write("readme.txt", "plain text\n"), ovtest::PlainModulePath()}) {
    SCOPED_TRACE(File);
    // Four different non-zero values, so that outputs cleared or swapped on failure would show.
    int32_t Major = 9, Minor = 8, Release = 7, Build = 6;
    GetFileVersionNumbers(File, Major, Minor, Release, Build);
    EXPECT_EQ(Major, 9);
    EXPECT_EQ(Minor, 8);
    EXPECT_EQ(Release, 7);
    EXPECT_EQ(Build, 6);
  }
}

TEST(ModuleUtils, ModuleFileNameKeepsAPathLongerThanMaxPathWhole) {
  ovtest::TTempDir Dir;
  std::filesystem::path Deep;
  // Each level is 50 letters plus five bytes, so six levels give 330 bytes even before the
  // separators.
  for (int Level = 0; Level < 6; ++Level) {
    Deep /= std::string(50, static_cast<char>('a' + Level)) + "-f\xC3\xBCr";  // a non-ASCII name too
  }
  std::string Copy = Dir.Copy(ovtest::TestModulePath(), Deep / ovtest::TestModuleName);
  ASSERT_GT(Copy.size(), win::MAX_PATH);

  win::HMODULE Module = win::LoadLibraryW(Copy);
  ASSERT_NE(Module, nullptr) << win::GetLastLoaderMessage();
  std::string Name = ModuleFileName(Module);
  EXPECT_EQ(Name, Copy);
  // The loader finds a loaded library again by this name.
  win::HMODULE Again = nullptr;
  // With flags 0 the lookup adds a reference to the module, so it needs a FreeLibrary of its own
  // besides the one for LoadLibraryW.
  EXPECT_TRUE(win::GetModuleHandleExW(0, Name, &Again));
  EXPECT_EQ(Again, Module);
  EXPECT_TRUE(win::FreeLibrary(Again));
  EXPECT_TRUE(win::FreeLibrary(Module));

  EXPECT_EQ(ModuleFileName(nullptr), std::filesystem::read_symlink("/proc/self/exe").string());
  // Both references are gone, so the handle no longer names a module and the result is empty.
  EXPECT_EQ(ModuleFileName(Module), "");
}

}  // namespace
