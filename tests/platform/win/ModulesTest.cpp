/*
 * Loads two small test modules by path or by name and checks how they show up in snapshots, handle
 * lookups, export lookups and file names. The loaded modules, the extra search folder and the
 * injected snapshot failures belong to the whole process, so each test must free what it loads as
 * often as it loaded it, and the fixture checks that nothing was left over and resets the rest.
 * Most checks come in pairs: the answer while a module is loaded, then the answer once its last
 * reference is gone.
 */
#include "win/Modules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/fixtures/ModuleFixtures.h"

namespace {

using namespace win;
using ovtest::PlainModuleName;
using ovtest::TestModuleName;

// Walks a fresh snapshot and copies out its entries in the order given, so callers can compare
// positions. If no snapshot can be taken the list is empty, which callers notice through their own
// checks. The handle is closed here, and a second close must fail.
std::vector<MODULEENTRY32W> TakeSnapshot() {
  std::vector<MODULEENTRY32W> Entries;
  HANDLE Snapshot = CreateToolhelp32SnapshotWithRetry(TH32CS_SNAPMODULE, 0);
  EXPECT_NE(Snapshot, INVALID_HANDLE_VALUE);
  if (Snapshot == INVALID_HANDLE_VALUE) {
    return Entries;
  }
  MODULEENTRY32W Entry;
  // The size has to be filled in before the first call: a smaller value makes Module32FirstW fail
  // with ERROR_BAD_LENGTH.
  Entry.dwSize = sizeof(Entry);
  for (bool More = Module32FirstW(Snapshot, &Entry); More; More = Module32NextW(Snapshot, &Entry)) {
    Entries.push_back(Entry);
  }
  // The loop ends on any failure, so this tells a finished walk from a broken one.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(CloseHandle(Snapshot));
  EXPECT_FALSE(CloseHandle(Snapshot));
  return Entries;
}

// Answers the position of the first entry with exactly this path, or -1 when there is none, which
// is how the tests show that a module is gone.
int IndexOfPath(const std::vector<MODULEENTRY32W>& Entries, const std::string& Path) {
  for (size_t I = 0; I < Entries.size(); ++I) {
    if (Entries[I].szExePath == Path) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

// A length equal to the buffer size means the path was cut, so the result is then empty rather
// than a shortened path that might compare wrongly. A failed call has length 0 and gives an empty
// string too.
std::string PathOf(HMODULE Module) {
  char Buffer[4096];
  DWORD Length = GetModuleFileNameW(Module, Buffer, sizeof Buffer);
  return std::string(Buffer, Length < sizeof Buffer ? Length : 0);
}

// Requires that neither test module is loaded at the start, because a reference leaked by an
// earlier test would change load order and reference counts in the next one.
class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetModuleHandleW(TestModuleName), nullptr) << "a test module is still loaded";
    ASSERT_EQ(GetModuleHandleW(PlainModuleName), nullptr) << "a test module is still loaded";
  }
  void TearDown() override {
    // The search folder and the failure count outlive a test, so both are put back even when an
    // assertion ended the test early.
    SetDllDirectoryW("");
    SetModuleSnapshotFailuresForTesting(0);
  }
};

TEST_F(ModulesTest, SnapshotListsTheProgramFirstAndModulesInLoadOrderWithPathAndHandle) {
  HMODULE Plain = LoadLibraryW(ovtest::PlainModulePath());
  ASSERT_NE(Plain, nullptr) << GetLastLoaderMessage();
  HMODULE Test = LoadLibraryW(ovtest::TestModulePath());
  ASSERT_NE(Test, nullptr) << GetLastLoaderMessage();

  std::vector<MODULEENTRY32W> Entries = TakeSnapshot();
  ASSERT_FALSE(Entries.empty());
  EXPECT_EQ(Entries[0].szExePath, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(Entries[0].hModule, GetModuleHandleW(""));

  int Win = IndexOfPath(Entries, (ovtest::ProgramDir() / "libwin.so").string());
  int PlainAt = IndexOfPath(Entries, ovtest::PlainModulePath());
  int TestAt = IndexOfPath(Entries, ovtest::TestModulePath());
  // Position 0 is the program itself, so a library can stand at 1 at the earliest. This also rules
  // out -1 before the comparisons below.
  ASSERT_GE(Win, 1);
  EXPECT_LT(Win, PlainAt);
  EXPECT_LT(PlainAt, TestAt);

  const MODULEENTRY32W& E = Entries[TestAt];
  EXPECT_EQ(E.szModule, TestModuleName);
  EXPECT_EQ(E.hModule, Test);
  EXPECT_EQ(E.th32ProcessID, static_cast<DWORD>(getpid()));
  auto* Export = static_cast<BYTE*>(GetProcAddress(Test, "OvTestModuleAnswer"));
  // An exported routine must lie in the half-open range from the base address up to base plus
  // size, which ties both fields to the module's real mapping.
  EXPECT_GE(Export, E.modBaseAddr);
  EXPECT_LT(Export, E.modBaseAddr + E.modBaseSize);
  EXPECT_EQ(Entries[PlainAt].hModule, Plain);

  EXPECT_TRUE(FreeLibrary(Test));
  EXPECT_TRUE(FreeLibrary(Plain));
  Entries = TakeSnapshot();
  EXPECT_EQ(IndexOfPath(Entries, ovtest::TestModulePath()), -1);
  EXPECT_EQ(IndexOfPath(Entries, ovtest::PlainModulePath()), -1);
}

TEST_F(ModulesTest, SnapshotMisuseFailsWithTheWindowsErrors) {
  EXPECT_EQ(CreateToolhelp32Snapshot(0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  ASSERT_NE(Snapshot, INVALID_HANDLE_VALUE);
  MODULEENTRY32W Entry;
  // One byte short is already refused.
  Entry.dwSize = sizeof(Entry) - 1;
  EXPECT_FALSE(Module32FirstW(Snapshot, &Entry));
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
  EXPECT_TRUE(CloseHandle(Snapshot));
  // The size is made right again, so the closed handle is the only reason left for the next
  // failure.
  Entry.dwSize = sizeof(Entry);
  EXPECT_FALSE(Module32FirstW(Snapshot, &Entry));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ModulesTest, SnapshotRetryOnAChangingModuleListIsBounded) {
  SetModuleSnapshotFailuresForTesting(3);
  HANDLE Snapshot = CreateToolhelp32SnapshotWithRetry(TH32CS_SNAPMODULE, 0);
  ASSERT_NE(Snapshot, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(Snapshot));
  // One call used up all three injected failures and then succeeded, so it made at least four
  // attempts.
  EXPECT_EQ(PendingModuleSnapshotFailuresForTesting(), 0);

  // A list that never settles: the caller gets the failure after the bound, not an endless loop.
  SetModuleSnapshotFailuresForTesting(1000);
  EXPECT_EQ(CreateToolhelp32SnapshotWithRetry(TH32CS_SNAPMODULE, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
  // Each attempt uses up one injected failure, so what remains of the 1000 shows exactly how many
  // attempts were made.
  EXPECT_EQ(PendingModuleSnapshotFailuresForTesting(), 1000 - ModuleSnapshotAttempts);
}

TEST_F(ModulesTest, BareNamesAreSearchedInTheGivenFolderThenTheProgramDirectoryNeverTheCurrentOne) {
  ovtest::TTempDir Given;
  ovtest::TTempDir Current;
  // The same file name now exists in the given folder, the current folder and the program
  // directory, so the path of the loaded module shows which place was searched first. The renamed
  // copy exists in the current folder only.
  std::string InGiven = Given.Copy(ovtest::TestModulePath(), TestModuleName);
  Current.Copy(ovtest::TestModulePath(), TestModuleName);
  Current.Copy(ovtest::PlainModulePath(), "OvWinOnlyInCurrentDir.dll");
  // Declared after both temporary folders and so destroyed before them: the working directory is
  // moved back before their destructors run, also when an assertion leaves the test early.
  struct TRestoreDir {
    std::filesystem::path Before = std::filesystem::current_path();
    ~TRestoreDir() { std::filesystem::current_path(Before); }
  } Restore;
  std::filesystem::current_path(Current.Path());

  EXPECT_FALSE(SetDllDirectoryW("relative/folder"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(SetDllDirectoryW(Given.Path().string()));
  EXPECT_EQ(SearchLibraryFile(TestModuleName), InGiven);
  HMODULE FromGiven = LoadLibraryW(TestModuleName);
  ASSERT_NE(FromGiven, nullptr) << GetLastLoaderMessage();
  EXPECT_EQ(PathOf(FromGiven), InGiven);

  // While it is loaded, the bare name is that module, wherever else a file of that name lies.
  ASSERT_TRUE(SetDllDirectoryW(""));
  EXPECT_EQ(LoadLibraryW(TestModuleName), FromGiven);
  EXPECT_TRUE(FreeLibrary(FromGiven));
  // Two loads answered the same handle, so two frees are needed before the module is gone.
  EXPECT_TRUE(FreeLibrary(FromGiven));
  EXPECT_EQ(GetModuleHandleW(TestModuleName), nullptr);

  EXPECT_EQ(SearchLibraryFile(TestModuleName), ovtest::TestModulePath());
  HMODULE FromProgramDir = LoadLibraryW(TestModuleName);
  ASSERT_NE(FromProgramDir, nullptr) << GetLastLoaderMessage();
  EXPECT_EQ(PathOf(FromProgramDir), ovtest::TestModulePath());
  EXPECT_TRUE(FreeLibrary(FromProgramDir));

  for (const char* OnlyInCurrent : {"OvWinOnlyInCurrentDir.dll", "./OvWinOnlyInCurrentDir.dll"}) {
    SCOPED_TRACE(OnlyInCurrent);
    EXPECT_EQ(SearchLibraryFile(OnlyInCurrent), "");
    EXPECT_EQ(LoadLibraryW(OnlyInCurrent), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
}

TEST_F(ModulesTest, GetModuleHandleExTakesAReferenceUnlessAskedNotTo) {
  struct TCase {
    const char* Name;
    std::string Lookup;
    DWORD Flags;
    // Whether the module is still there after one FreeLibrary. A counted lookup adds a second
    // reference that keeps it loaded; with the unchanged-refcount flag the load's own reference is
    // the only one.
    bool LoadedAfterOneFree;
  } Cases[] = {
      {"bare name, counted", TestModuleName, 0, true},
      {"full path, counted", ovtest::TestModulePath(), 0, true},
      {"bare name, not counted", TestModuleName, GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    HMODULE Loaded = LoadLibraryW(ovtest::TestModulePath());
    ASSERT_NE(Loaded, nullptr) << GetLastLoaderMessage();
    HMODULE Found = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(C.Flags, C.Lookup, &Found));
    EXPECT_EQ(Found, Loaded);

    EXPECT_TRUE(FreeLibrary(Loaded));
    EXPECT_EQ(GetModuleHandleW(TestModuleName) != nullptr, C.LoadedAfterOneFree);
    if (C.LoadedAfterOneFree) {
      // Found is usable here because the lookup's own reference holds the module, although the
      // handle from LoadLibraryW has been freed.
      auto* Answer = reinterpret_cast<int (*)()>(GetProcAddress(Found, "OvTestModuleAnswer"));
      ASSERT_NE(Answer, nullptr);
      EXPECT_EQ(Answer(), 42);
      EXPECT_TRUE(FreeLibrary(Found));
      EXPECT_EQ(GetModuleHandleW(TestModuleName), nullptr);
    }
  }

  // By an address inside the module, as a module's load routine finds itself.
  HMODULE Loaded = LoadLibraryW(ovtest::TestModulePath());
  ASSERT_NE(Loaded, nullptr);
  HMODULE ByAddress = nullptr;
  ASSERT_TRUE(GetModuleHandleExFromAddressW(0, GetProcAddress(Loaded, "OvTestModuleAnswer"), &ByAddress));
  EXPECT_EQ(ByAddress, Loaded);
  EXPECT_TRUE(FreeLibrary(Loaded));
  // Flags of 0 count a reference for a lookup by address as well, so the module outlives the first
  // free.
  EXPECT_NE(GetModuleHandleW(TestModuleName), nullptr);
  EXPECT_TRUE(FreeLibrary(ByAddress));
  EXPECT_EQ(GetModuleHandleW(TestModuleName), nullptr);

  // Starts as a non-null value, so the check below proves that a failed lookup writes null.
  HMODULE Found = reinterpret_cast<HMODULE>(1);
  EXPECT_FALSE(GetModuleHandleExW(0, TestModuleName, &Found));
  EXPECT_EQ(Found, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// Stands in for an export in the tables registered below; its address is what the lookups are
// compared with.
int ReplacementRoutine() { return 99; }

TEST_F(ModulesTest, GetProcAddressAnswersTheExportTableFirstThenTheModulesOwnSymbols) {
  HMODULE Test = LoadLibraryW(ovtest::TestModulePath());
  ASSERT_NE(Test, nullptr) << GetLastLoaderMessage();
  auto* Answer = reinterpret_cast<int (*)()>(GetProcAddress(Test, "OvTestModuleAnswer"));
  ASSERT_NE(Answer, nullptr);
  EXPECT_EQ(Answer(), 42);
  auto* FromTable = reinterpret_cast<int (*)()>(GetProcAddress(Test, "@Fixture@TableRoutine$qqrv"));
  ASSERT_NE(FromTable, nullptr);
  EXPECT_EQ(FromTable(), 7);
  // A symbol of a library the module depends on is not the module's export.
  for (const char* Missing : {"NoSuchExport", "malloc", "_ZN3win12GetLastErrorEv"}) {
    SCOPED_TRACE(Missing);
    EXPECT_EQ(GetProcAddress(Test, Missing), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }

  // The module's unload routine removed its table; a new load registers it again.
  EXPECT_TRUE(FreeLibrary(Test));
  EXPECT_EQ(GetProcAddress(Test, "OvTestModuleAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  Test = LoadLibraryW(ovtest::TestModulePath());
  ASSERT_NE(Test, nullptr);
  EXPECT_NE(GetProcAddress(Test, "@Fixture@TableRoutine$qqrv"), nullptr);
  EXPECT_TRUE(FreeLibrary(Test));

  // A table entry shadows the ELF export of the same name; a table left behind by a module that is
  // unloaded is dropped, so a later module at the same handle does not inherit it.
  HMODULE Plain = LoadLibraryW(ovtest::PlainModulePath());
  ASSERT_NE(Plain, nullptr);
  // Kept to show that the module's own symbol comes back once the table that shadows it is
  // removed.
  void* Own = GetProcAddress(Plain, "OvPlainModuleAnswer");
  ASSERT_NE(Own, nullptr);
  ASSERT_TRUE(RegisterExportTable(Plain, {{"OvPlainModuleAnswer", reinterpret_cast<void*>(&ReplacementRoutine)},
                                          {"@Extra", reinterpret_cast<void*>(&ReplacementRoutine)}}));
  EXPECT_EQ(GetProcAddress(Plain, "OvPlainModuleAnswer"), reinterpret_cast<void*>(&ReplacementRoutine));
  UnregisterExportTable(Plain);
  EXPECT_EQ(GetProcAddress(Plain, "OvPlainModuleAnswer"), Own);
  // Left registered on purpose when the module is freed; after the reload "@Extra" must not be
  // found.
  ASSERT_TRUE(RegisterExportTable(Plain, {{"@Extra", reinterpret_cast<void*>(&ReplacementRoutine)}}));
  EXPECT_TRUE(FreeLibrary(Plain));
  Plain = LoadLibraryW(ovtest::PlainModulePath());
  ASSERT_NE(Plain, nullptr);
  EXPECT_EQ(GetProcAddress(Plain, "@Extra"), nullptr);
  EXPECT_TRUE(FreeLibrary(Plain));

  // The address of a local variable is no module handle, so registering a table for it must fail.
  EXPECT_FALSE(RegisterExportTable(reinterpret_cast<HMODULE>(&Own), {}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ModulesTest, ModuleFileNameIsCutToTheBufferWithTheWindowsResult) {
  HMODULE Test = LoadLibraryW(ovtest::TestModulePath());
  ASSERT_NE(Test, nullptr);
  std::string Path = ovtest::TestModulePath();
  char Buffer[8];
  // The result equals the buffer size when the path was cut. With 8 bytes the buffer holds the
  // first 7 characters of the path and a terminating NUL.
  EXPECT_EQ(GetModuleFileNameW(Test, Buffer, sizeof Buffer), sizeof Buffer);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(Buffer), Path.substr(0, sizeof Buffer - 1));
  EXPECT_EQ(PathOf(nullptr), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_TRUE(FreeLibrary(Test));
  EXPECT_EQ(GetModuleFileNameW(Test, Buffer, sizeof Buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
