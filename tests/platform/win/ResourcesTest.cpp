/*
 * Looks resources up by name and type in two loaded test modules, in the running program and
 * through a bogus handle. Hits are read back as bytes and compared with known content; misses must
 * return null and leave the matching error code.
 */
#include "win/Resources.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/fixtures/ModuleFixtures.h"

namespace {

using namespace win;

// Res must be non-null, so callers assert the lookup first. The explicit size keeps embedded zero
// bytes and needs no terminator.
std::string Bytes(HMODULE Module, HRSRC Res) {
  return std::string(static_cast<const char*>(LockResource(LoadResource(Module, Res))), SizeofResource(Module, Res));
}

TEST(Resources, AModuleAnswersItsOwnResourcesByTypeAndNameIgnoringCase) {
  HMODULE Module = LoadLibraryW(ovtest::TestModuleName);
  ASSERT_NE(Module, nullptr);
  HRSRC Greeting = FindResourceW(Module, "greeting", "rcdata");
  ASSERT_NE(Greeting, nullptr);
  EXPECT_EQ(Bytes(Module, Greeting), "Hello from the module");
  HRSRC Picture = FindResourceW(Module, "PICTURE", RT_BITMAP);
  ASSERT_NE(Picture, nullptr);
  EXPECT_EQ(Bytes(Module, Picture), "\x89PNG not really");

  struct TMiss {
    HMODULE Module;
    const char* Name;
    // Streamed as text when a check fails, so it must point to a real string.
    const char* Type;
    DWORD Error;
  };
  HMODULE Plain = LoadLibraryW(ovtest::PlainModuleName);
  ASSERT_NE(Plain, nullptr);
  const TMiss Misses[] = {
      {Module, "GREETING", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},  // a type it has, another name
      {Module, "GREETING", "FONT", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {Plain, "GREETING", RT_RCDATA, ERROR_RESOURCE_TYPE_NOT_FOUND},   // a module without resources
      {nullptr, "GREETING", RT_RCDATA, ERROR_RESOURCE_TYPE_NOT_FOUND},  // the test program has none
  };
  for (const TMiss& M : Misses) {
    // Three successive rows expect the same code, so without this reset a stale error could pass
    // for a new one.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(M.Module, M.Name, M.Type), nullptr) << M.Name << " " << M.Type;
    EXPECT_EQ(GetLastError(), M.Error) << M.Name << " " << M.Type;
  }
  EXPECT_TRUE(FreeLibrary(Plain));
  EXPECT_TRUE(FreeLibrary(Module));
}

TEST(Resources, AHandleOfNoModuleIsRefused) {
  // Its address gives a non-null handle, since null would mean the program itself.
  int NotAModule = 0;
  EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&NotAModule), "GREETING", RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
