/*
 * Binds the Penmark library from folders of fixture copies and tells by the attribution text which
 * copy was taken. A test writes the search folder to an in-memory registry with Configure, calls
 * InitializeOvPenmarkLoader, looks at the module handle and the bound function pointers, then
 * finalizes. Handle and pointers are global, so a test that loads twice has to finalize in
 * between. TearDown finalizes once more, which means a repeated FinalizeOvPenmarkLoader has to be
 * harmless.
 */
#include "Loomwatch/Source/OvPenmarkLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "rtl/SysUtils.h"
#include "win/Registry.h"

namespace {

using namespace loomwatch;

// Built on the program's directory rather than the current one, so the path stays right when a
// test changes directory.
std::string Fixtures(const std::string& Folder) { return win::GetProgramDirectory() + "/loader/" + Folder; }

class PenmarkLoaderTest : public ::testing::Test {
protected:
  void SetUp() override { win::UseMemoryRegistry(); }
  void TearDown() override {
    FinalizeOvPenmarkLoader();
    win::ResetRegistryForTesting();
  }
  static void Configure(const std::string& Path) {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(PenmarkCoreKey, true));
    Reg.WriteString(PenmarkPathValue, Path);
  }
  // Needs a bound library: call it after InitializeOvPenmarkLoader has returned without throwing.
  static std::string Variant() {
    std::string Text;
    GetAttribution(Text);
    return Text;
  }
};

TEST_F(PenmarkLoaderTest, LoadsThePlatformFileFirstFromTheConfiguredFolder) {
  struct TCase {
    std::string Path;
    const char* Variant;
  } Cases[] = {
      {Fixtures("plain"), "plain"},
      {Fixtures("both") + "/", "both-platform"},
      {"loader/plain", "plain"},  // relative to the plug-in's own folder
  };
  // Each round unloads completely. A module left over from the first round would be shared by the
  // second, which would then still report "plain" instead of "both-platform".
  for (const TCase& C : Cases) {
    Configure(C.Path);
    InitializeOvPenmarkLoader();
    ASSERT_NE(PenmarkLibrary(), nullptr);
    EXPECT_EQ(Variant(), C.Variant) << C.Path;
    ASSERT_NE(GetEditorNotifier, nullptr);
    penmark::IOvEditorNotifier* Notifier = nullptr;
    GetEditorNotifier(&Notifier);
    EXPECT_EQ(Notifier, nullptr);
    FinalizeOvPenmarkLoader();
    EXPECT_EQ(PenmarkLibrary(), nullptr);
    EXPECT_EQ(GetEditorNotifier, nullptr);
    EXPECT_EQ(GetEditorPainterNoCreate, nullptr);
    EXPECT_EQ(FindLoadedModule(PenmarkBaseName), nullptr) << "unloaded again";
  }
}

TEST_F(PenmarkLoaderTest, NothingFoundOrAnExportMissingStopsTheLoad) {
  const std::string Empty = Fixtures("");  // holds only folders
  Configure(Empty);
  try {
    InitializeOvPenmarkLoader();
    ADD_FAILURE() << "loaded from a folder without the library";
  } catch (const EModuleLoadException& E) {
    // The folder is shown with exactly one trailing delimiter: Fixtures("") already ends in one,
    // and IncludeTrailingPathDelimiter adds no second.
    EXPECT_EQ(std::string(E.what()), "Could not load OrvanePenmark library for platform XBrevania.\rSearch path: " +
                                         rtl::IncludeTrailingPathDelimiter(Empty) + "\rDLL name: OrvanePenmark.dll");
  }

  Configure(Fixtures("incomplete"));
  try {
    InitializeOvPenmarkLoader();
    ADD_FAILURE() << "bound a library without GetEditorPainterNoCreate";
  } catch (const EModuleLoadException&) {
    // This handler stands before the general one so that a failed load is told apart from a
    // missing export, whose text is checked below.
    ADD_FAILURE() << "the wrong exception class";
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(std::string(E.what()), "Unable to load one or more methods from OrvanePenmark.dll");
  }
  EXPECT_NE(FindLoadedModule(PenmarkBaseName), nullptr) << "kept until the plug-in unloads";
  // The failed bind left the module loaded, so finalizing must release it even though initializing
  // threw.
  FinalizeOvPenmarkLoader();
  EXPECT_EQ(FindLoadedModule(PenmarkBaseName), nullptr);
}

TEST_F(PenmarkLoaderTest, ACopyPlantedInTheCurrentDirectoryIsNeverLoaded) {
  // No key, or a key whose value is empty: the plug-in's own folder is the only place looked at.
  const std::string Own = rtl::IncludeTrailingPathDelimiter(win::GetProgramDirectory());
  EXPECT_EQ(ReadLibraryFolder(), "");
  EXPECT_EQ(LibrarySearchFolder(), Own);
  Configure("");
  EXPECT_EQ(ReadLibraryFolder(), "");
  EXPECT_EQ(LibrarySearchFolder(), Own);

  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  const std::string Before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(Fixtures("planted").c_str()), 0);
  bool Loaded = false;
  try {
    InitializeOvPenmarkLoader();
    Loaded = true;
  } catch (const EModuleLoadException&) {
  }
  // Both outcomes are accepted, since a library may or may not lie in the plug-in's own folder;
  // what counts is that the planted copy was not the one bound.
  if (Loaded) {
    EXPECT_NE(Variant(), "planted");
  }
  FinalizeOvPenmarkLoader();
  ASSERT_EQ(chdir(Before.c_str()), 0);
}

TEST_F(PenmarkLoaderTest, AnAlreadyLoadedLibraryIsSharedNotLoadedAgain) {
  win::HMODULE Mine = win::LoadLibraryW(Fixtures("both") + "/OrvanePenmark.dll");
  ASSERT_NE(Mine, nullptr);
  // The configured folder differs from the one Mine came from: a fresh search would report
  // "plain", while sharing the loaded module reports "both-plain".
  Configure(Fixtures("plain"));
  InitializeOvPenmarkLoader();
  EXPECT_EQ(PenmarkLibrary(), Mine);
  EXPECT_EQ(Variant(), "both-plain");
  FinalizeOvPenmarkLoader();
  EXPECT_EQ(FindLoadedModule(PenmarkBaseName), Mine) << "the loader gave back only its own reference";
  win::FreeLibrary(Mine);

  // The name must start with the base name; case does not matter; the last match wins.
  auto* A = reinterpret_cast<win::HMODULE>(0x1000);
  // Made-up handles, compared as values and never used to reach a module.
  auto* B = reinterpret_cast<win::HMODULE>(0x2000);
  EXPECT_EQ(MatchLoadedModule({{"MyOrvanePenmark.dll", A}}, PenmarkBaseName), nullptr);
  EXPECT_EQ(MatchLoadedModule({{"ORVANEPENMARK.DLL", A}}, PenmarkBaseName), A);
  EXPECT_EQ(MatchLoadedModule({{"OrvanePenmark_XBrevania.dll", A}, {"libc.so.6", nullptr}, {"orvanepenmark.dll", B}},
                              PenmarkBaseName),
            B);
}

}  // namespace
