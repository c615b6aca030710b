// The plug-in's page in the host's options dialog, driven as the user drives it: the stored settings
// (bad ones brought into range) shown in the controls, the dependent check boxes, OK writing the
// choices to the registry where a fresh read finds them, Cancel and a closing without the page's
// frame changing nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Loomwatch/Source/OvDebuggerSettingsOptionsDialog.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "host/Host.h"
#include "host/OptionsDialog.h"
#include "tests/Loomwatch/Source/support/WindowUnits.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "win/Registry.h"

namespace {

using namespace loomwatch;

// Every test gets an in-memory registry and a running host, both in place before any settings are
// loaded. Stored values must be written before Load, because the settings object takes them over
// there and not when the page opens.
class OptionsPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    win::UseMemoryRegistry();
    host::StartHost();
  }
  void TearDown() override {
    // The order is the reverse of the start: first the page, then the settings it shows, then the
    // host, and last the registry contents, so no value passes from one test to the next.
    FinalizeOvDebuggerSettingsOptionsDialog();
    FinalizeOvThreadDebugSettings();
    host::StopHost();
    win::ResetRegistryForTesting();
  }
  static void Write(const std::string& Name, int32_t Value) {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    // An ASSERT in a helper ends only the helper, and needs it to return void; the calling test
    // runs on, already marked as failed.
    ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
    Reg.WriteInteger(Name, Value);
  }
  static int32_t Stored(const std::string& Name) {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    // The key is opened without leave to create it, so looking never adds it. A missing key or
    // value gives -1000, which no test here stores, so it cannot be mistaken for a saved setting.
    if (!Reg.OpenKey(SettingsKey, false) || !Reg.ValueExists(Name)) return -1000;
    return Reg.ReadInteger(Name);
  }
  static void Load() {
    InitializeOvThreadDebugSettings();
    RegisterDebuggerOptionsPage();
  }
  // Runs the dialog at Page; Act gets the debugger page's frame (nil when it was not made).
  static bool Run(const std::string& Page, const std::function<vcl::TModalResult(TOvDebugSettingsFrame*)>& Act) {
    vcl::TScriptedResponder User;
    User.ExpectForm("EnvironmentOptionsDialog", [&](vcl::TCustomForm* Form) {
      auto* Dialog = static_cast<host::TEnvironmentOptionsDialog*>(Form);
      TOvDebugSettingsFrame* Frame = nullptr;
      // The cast gives nil both for a page without a frame and for a frame of another class, so
      // Frame stays nil unless the debugger page was really made.
      for (int K = 0; K < host::AddInOptionsCount(); ++K)
        if (auto* F = dynamic_cast<TOvDebugSettingsFrame*>(Dialog->PageFrame(K))) Frame = F;
      return Act(Frame);
    });
    // The responder has to be in force before the dialog runs, since the lambda above is called
    // from inside that run. What Act returns becomes the dialog's result: mrOk makes Run true,
    // mrCancel false.
    vcl::TDialogResponderScope Scope(&User);
    return host::ExecuteOptionsDialog(Page);
  }
};

TEST_F(OptionsPageTest, TheOptionsObjectAnswersTheHostAndRegistersOnce) {
  Load();
  // Load has already registered the page; the second call must leave the count at 1.
  RegisterDebuggerOptionsPage();
  EXPECT_EQ(host::AddInOptionsCount(), 1);
  TOvDebuggerSettingsOptions* O = RegisteredDebuggerOptions();
  ASSERT_NE(O, nullptr);
  EXPECT_EQ(O->GetCaption(), "Orvane.Debugger");
  EXPECT_EQ(O->GetArea(), "");
  EXPECT_EQ(O->GetFrameClass(), TOvDebugSettingsFrame::StaticClass());
  EXPECT_EQ(O->GetHelpContext(), 0);
  EXPECT_TRUE(O->IncludeInIDEInsight());
  // Without a frame (the page was never shown) closing applies nothing.
  DebuggerSettings()->SetThreadColorFirst(3);
  O->DialogClosed(true);
  EXPECT_TRUE(O->ValidateContents());
  // The 3 set above lives only in memory. Nothing was stored beforehand, so any write by
  // DialogClosed would show here as something other than -1000.
  EXPECT_EQ(Stored("ThreadColorFirst"), -1000);
  UnregisterDebuggerOptionsPage();
  EXPECT_EQ(host::AddInOptionsCount(), 0);
  EXPECT_EQ(RegisteredDebuggerOptions(), nullptr);
}

TEST_F(OptionsPageTest, StoredValuesRoundTripThroughThePageAndBadOnesComeBackInRange) {
  // Three of the four values are out of range, while the 0 for the menu is valid and must survive
  // as it is.
  Write("ThreadColorFirst", 250);
  Write("ThreadColorIncrement", -5);
  Write("FeatureLevel", 9);
  Write("ReplaceBreakpointMenu", 0);
  Load();
  ASSERT_TRUE(Run("Orvane.Debugger", [](TOvDebugSettingsFrame* F) {
    EXPECT_NE(F, nullptr);
    // ASSERT cannot be used in a lambda that returns a value. Cancelling avoids the nil frame and
    // also makes the ASSERT_TRUE around Run fail.
    if (!F) return vcl::mrCancel;
    EXPECT_TRUE(F->GetShown());
    EXPECT_EQ(F->cmbFeatureLevel->GetItems()->Count(), 3);
    EXPECT_EQ(F->cmbFeatureLevel->GetItems()->Strings(1), "Selected Call Stacks");
    EXPECT_EQ(F->cmbFeatureLevel->GetItemIndex(), 2) << "a level that names none is the default";
    // The setting and its control have different upper ends: 250 is brought down to 100 in the
    // settings, as the check before mrOk shows, and the track bar stops at 99.
    EXPECT_EQ(F->trackThreadStart->GetPosition(), 99);
    EXPECT_EQ(F->spinThreadColorInc->GetValue(), 1);
    EXPECT_FALSE(F->chkReplaceBreakpointMenu->GetChecked());

    // Modern painting off: the dependent boxes are disabled and keep their values.
    F->chkBreakpointsGutter->Toggle();
    EXPECT_FALSE(F->chkBreakpointMouseIntegration->GetEnabled());
    EXPECT_FALSE(F->chkReplaceBreakpointMenu->GetEnabled());
    EXPECT_TRUE(F->chkBreakpointMouseIntegration->GetChecked());
    F->chkBreakpointsGutter->Toggle();
    EXPECT_TRUE(F->chkReplaceBreakpointMenu->GetEnabled());
    // The box was loaded as 0, so this toggle makes it 1. It comes after modern painting is
    // switched on again, while the box is enabled.
    F->chkReplaceBreakpointMenu->Toggle();
    // Call stack entries off: the highlight box is disabled.
    F->chkCallStackInEditor->Toggle();
    EXPECT_FALSE(F->chkHighlightExecPoint->GetEnabled());
    F->trackThreadStart->SetPosition(10);
    F->spinThreadColorInc->SetValue(30);
    F->cmbFeatureLevel->SelectItem(0);
    F->chkCallStackMergeNonDebuggable->Toggle();
    EXPECT_EQ(F->Settings().GetThreadColorFirst(), 10);
    EXPECT_EQ(DebuggerSettings()->GetThreadColorFirst(), 100) << "only the page's copy changed";
    return vcl::mrOk;
  }));
  // Two toggles bring modern painting back to 1, one toggle turns the call stack tags from 1 to 0
  // and merging from 0 to 1, and list item 0 is stored as level 0.
  for (const auto& [Name, Value] : std::vector<std::pair<std::string, int32_t>>{{"ThreadColorFirst", 10},
                                                                               {"ThreadColorIncrement", 30},
                                                                               {"FeatureLevel", 0},
                                                                               {"ReplaceBreakpointMenu", 1},
                                                                               {"CallStackTagsInEditor", 0},
                                                                               {"CallStackMergeEntriesWithoutSource", 1},
                                                                               {"ModernPaintBreakpoints", 1}})
    EXPECT_EQ(Stored(Name), Value) << Name;
  // A second object reads the registry on its own, so an empty set of changes proves that saved
  // and live settings agree in every value that GetChanges compares, not just in the seven above.
  TDebuggerSettings Fresh;
  Fresh.LoadFromRegistry();
  EXPECT_EQ(Fresh.GetChanges(*DebuggerSettings()), TSettingsChanges()) << "what was saved is what applies";
  EXPECT_EQ(DebuggerSettings()->GetFeatureLevel(), TOvDebuggerFeatureLevel::flCPUOnly);
}

TEST_F(OptionsPageTest, CancelLeavesSettingsAndRegistryAlone) {
  Load();
  // Saving first puts the default 57 into the registry. The last check can then tell an untouched
  // value from one that was never written.
  DebuggerSettings()->SaveToRegistry();
  EXPECT_FALSE(Run("Orvane.Debugger", [](TOvDebugSettingsFrame* F) {
    F->trackThreadStart->SetPosition(5);
    F->chkBreakpointsGutter->Toggle();
    return vcl::mrCancel;
  }));
  EXPECT_EQ(DebuggerSettings()->GetThreadColorFirst(), 57);
  EXPECT_TRUE(DebuggerSettings()->GetModernPaintBreakpoints());
  EXPECT_EQ(Stored("ThreadColorFirst"), 57);

}

TEST_F(OptionsPageTest, ThePreviewMarkersStandAtTheHuesOfTheFirstTenThreads) {
  // The hue is (first + K * increment) modulo 100, in hundredths. With 57 and 27, K = 2 gives 111,
  // so 11, and K = 9 gives 300, so 0.
  const int Expected[] = {57, 84, 11, 38, 65, 92, 19, 46, 73, 0};
  for (int K = 0; K < 10; ++K) EXPECT_NEAR(PreviewThreadHue(57, 27, K), Expected[K] / 100.0, 1e-9) << K;
  // Both settings at 99 wrap more than once: 99 + 2 * 99 = 297, which leaves 97.
  EXPECT_NEAR(PreviewThreadHue(99, 99, 2), 0.97, 1e-9);
}

}  // namespace
