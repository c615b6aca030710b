/*
 * Checks how the debugger settings are loaded, clamped, saved and compared, with an in-memory
 * registry in place of the real one. The first test follows the global instance from
 * InitializeOvThreadDebugSettings to FinalizeOvThreadDebugSettings; the others use local
 * TDebuggerSettings objects, which share nothing but the registry. GetChanges turns the difference
 * between two objects into a set of bits that says what has to be redone.
 */
#include "Loomwatch/Source/OvThreadDebugSettings.h"

#include <gtest/gtest.h>

#include "win/Registry.h"

namespace {

using namespace loomwatch;
using C = TSettingsChange;

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override { win::UseMemoryRegistry(); }
  // Finalizing saves the settings, so it has to come before the registry is reset. It also runs
  // after tests that never initialized, and must then do nothing harmful.
  void TearDown() override {
    FinalizeOvThreadDebugSettings();
    win::ResetRegistryForTesting();
  }
  // Takes an unsigned value so that a case can give the raw stored bits; 0xFFFFFFFF is written as
  // -1.
  static void Write(const std::string& Name, win::DWORD Value) {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
    Reg.WriteInteger(Name, static_cast<int32_t>(Value));
  }
  static std::vector<std::string> StoredNames() {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    std::vector<std::string> Names;
    // Opened without creating, so looking leaves no key behind; a missing key gives an empty list.
    if (Reg.OpenKey(SettingsKey, false)) Reg.GetValueNames(Names);
    return Names;
  }
};

TEST_F(SettingsTest, AnEmptyRegistryGivesTheDefaultsAndTheFirstSaveWritesAllTen) {
  InitializeOvThreadDebugSettings();
  TDebuggerSettings* S = DebuggerSettings();
  ASSERT_NE(S, nullptr);
  EXPECT_TRUE(S->GetModernPaintBreakpoints() && S->GetBreakpointsMouseIntegration() && S->GetCallStackTagsInEditor() &&
              S->GetHighlightExecutionPointLine() && S->GetReplaceBreakpointMenu() &&
              S->GetCallStackNavigateToTopSourceEntry());
  EXPECT_FALSE(S->GetCallStackMergeEntriesWithoutSource());
  EXPECT_EQ(S->GetThreadColorFirst(), 57);
  EXPECT_EQ(S->GetThreadColorIncrement(), 27);
  EXPECT_EQ(S->GetFeatureLevel(), TOvDebuggerFeatureLevel::flAllCallStacks);
  // Loading defaults writes nothing back; the names appear with the first save.
  EXPECT_TRUE(StoredNames().empty());
  EXPECT_THROW(InitializeOvThreadDebugSettings(), rtl::EAssertionFailed);

  // Unloading saves, whether anything changed or not.
  FinalizeOvThreadDebugSettings();
  EXPECT_EQ(DebuggerSettings(), nullptr);
  // The comparison includes the order, so it also fixes the sequence in which the values are
  // written.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{
                               "ModernPaintBreakpoints", "BreakpointsMouseIntegration", "ReplaceBreakpointMenu",
                               "CallStackTagsInEditor", "HighlightExecutionPointLine", "ThreadColorFirst",
                               "ThreadColorIncrement", "CallStackNavigateToTopSourceEntry",
                               "CallStackMergeEntriesWithoutSource", "FeatureLevel"}));
}

TEST_F(SettingsTest, ValuesRoundTripAndOutOfRangeValuesAreClampedOnLoad) {
  TDebuggerSettings A;
  A.SetCallStackMergeEntriesWithoutSource(true);
  A.SetHighlightExecutionPointLine(false);
  A.SetThreadColorFirst(12);
  A.SetFeatureLevel(TOvDebuggerFeatureLevel::flCPUOnly);
  A.SaveToRegistry();
  TDebuggerSettings B;
  B.LoadFromRegistry();
  EXPECT_TRUE(B.GetChanges(A).IsEmpty());
  EXPECT_EQ(B.GetThreadColorFirst(), 12);

  // Hues outside 0 .. 100 would make every thread's colour assert; a level that names none would
  // make every call stack fail. A value of another type keeps the default, the others still load.
  struct TCase {
    const char* Name;
    win::DWORD Stored;
    int32_t Loaded;
  } Cases[] = {
      {"ThreadColorFirst", 250, 100},         {"ThreadColorFirst", 0xFFFFFFFF, 0},
      {"ThreadColorIncrement", 101, 100},     {"ThreadColorIncrement", 0x80000000, 0},
      {"ThreadColorIncrement", 100, 100},     {"FeatureLevel", 3, 2},
      {"FeatureLevel", 0xFFFFFFFF, 2},        {"FeatureLevel", 1, 1},
  };
  for (const TCase& T : Cases) {
    // Values from earlier rows stay in the registry, which does no harm because a row checks just
    // the name it wrote.
    Write(T.Name, T.Stored);
    TDebuggerSettings S;
    S.LoadFromRegistry();
    // The names are wrapped in std::string because comparing two char pointers would compare
    // addresses, not text.
    const int32_t Got = std::string(T.Name) == "FeatureLevel" ? static_cast<int32_t>(S.GetFeatureLevel())
                        : std::string(T.Name) == "ThreadColorFirst" ? S.GetThreadColorFirst()
                                                                     : S.GetThreadColorIncrement();
    EXPECT_EQ(Got, T.Loaded) << T.Name << " stored as " << T.Stored;
  }
  {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, false));
    // The string replaces the -1 left by the table, so reading 57 shows that the default was kept
    // and not the clamped 0.
    Reg.WriteString("ThreadColorFirst", "green");
    Reg.WriteInteger("CallStackMergeEntriesWithoutSource", 7);
  }
  TDebuggerSettings S;
  S.LoadFromRegistry();
  EXPECT_EQ(S.GetThreadColorFirst(), 57);
  EXPECT_TRUE(S.GetCallStackMergeEntriesWithoutSource());
}

TEST_F(SettingsTest, ChangesNameWhatMustBeRedone) {
  struct TCase {
    const char* What;
    void (*Change)(TDebuggerSettings&);
    // Expected bits for one change against the defaults. 31 is 1 + 2 + 4 + 8 + 16: the feature
    // level sets the bits of all the other rows and 16 besides. 0 marks a setting whose change
    // needs nothing redone.
    uint32_t Bits;
  } Cases[] = {
      {"feature level", [](TDebuggerSettings& S) { S.SetFeatureLevel(TOvDebuggerFeatureLevel::flCPUOnly); }, 31},
      {"colour increment", [](TDebuggerSettings& S) { S.SetThreadColorIncrement(10); }, 4 | 8},
      {"first colour", [](TDebuggerSettings& S) { S.SetThreadColorFirst(3); }, 4 | 8},
      {"highlight", [](TDebuggerSettings& S) { S.SetHighlightExecutionPointLine(false); }, 1 | 2},
      {"tags", [](TDebuggerSettings& S) { S.SetCallStackTagsInEditor(false); }, 2},
      {"breakpoints", [](TDebuggerSettings& S) { S.SetModernPaintBreakpoints(false); }, 2},
      {"mouse", [](TDebuggerSettings& S) { S.SetBreakpointsMouseIntegration(false); }, 2},
      {"merge", [](TDebuggerSettings& S) { S.SetCallStackMergeEntriesWithoutSource(true); }, 0},
      {"menu", [](TDebuggerSettings& S) { S.SetReplaceBreakpointMenu(false); }, 0},
      {"navigate", [](TDebuggerSettings& S) { S.SetCallStackNavigateToTopSourceEntry(false); }, 0},
  };
  for (const TCase& T : Cases) {
    // Both start from the defaults, so the row's change is their sole difference, and Assign must
    // make it vanish.
    TDebuggerSettings Old, New;
    T.Change(New);
    EXPECT_EQ(Old.GetChanges(New).Bits(), T.Bits) << T.What;
    Old.Assign(New);
    EXPECT_TRUE(Old.GetChanges(New).IsEmpty()) << T.What;
  }
  // Highlight off -> on, from the other side.
  TDebuggerSettings Off, On;
  Off.SetHighlightExecutionPointLine(false);
  // 3 is 1 | 2, the same as in the highlight row, so the direction of the change makes no
  // difference.
  EXPECT_EQ(Off.GetChanges(On).Bits(), 3u);

  EXPECT_EQ(TDebuggerSettings::FeatureLevelDisplayName(TOvDebuggerFeatureLevel::flSelectedCallStacks),
            "Selected Call Stacks");
  // A value outside the enumeration asserts instead of giving some fallback text.
  EXPECT_THROW(TDebuggerSettings::FeatureLevelDisplayName(static_cast<TOvDebuggerFeatureLevel>(5)),
               rtl::EAssertionFailed);
}

}  // namespace
