// The plug-in's start-up and tear-down in the host substitute, read back from the start-stop
// journal: a load (the units' initializations, then the wizard the host registers) and an unload
// (the host releases the wizard, then the finalizations), also with a debug session alive, twice in
// one process, and with a wizard the host never releases. The editor library bound is the
// OrvanePenmark.dll beside the test program, as the plug-in binds it beside itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvDebugBreakpointMenu.h"
#include "Loomwatch/Source/OvDebugGutterHandler.h"
#include "Loomwatch/Source/OvDebuggerSettingsOptionsDialog.h"
#include "Loomwatch/Source/OvLineTagList.h"
#include "Loomwatch/Source/OvLoomwatchWizard.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessForm.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvStartStopOrder.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "host/OptionsDialog.h"
#include "platform/host/HostTestSupport.h"
#include "rtl/Clock.h"
#include "tests/Loomwatch/Source/support/WindowUnits.h"
#include "vcl/Forms.h"
#include "win/Registry.h"
#include "win/Threads.h"

namespace {

using namespace loomwatch;
using TLog = std::vector<std::string>;

// Register is handed over as a bare function pointer with no context argument, so this global
// tells it which fixture's Wizard to fill. It is valid only between SetUp and TearDown, and
// Register dereferences it without a null test.
rtl::IPtr<hostapi::IHSAWizard>* GRegistered = nullptr;

bool Register(hostapi::IHSAWizard* Wizard) {
  *GRegistered = rtl::IPtr<hostapi::IHSAWizard>(Wizard);
  return true;
}

// The expected finalizations are derived from this list, so a new unit is entered once, at its
// place in the start-up order.
const TLog Initializations = {
    "initialize OvPenmarkLoader",       "initialize OvDebugBreakpointMenu",
    "initialize OvCPUMeasure",          "initialize OvThreadImagesDM",
    "initialize OvWindowsPlatforms",    "initialize OvDebuggerSettingsOptionsDialog",
    "initialize OvThreadListForm",      "initialize OvThreadDebugSettings",
    "initialize OvLineTags",            "initialize OvLineTagList",
    "initialize OvDebugGutterHandler",  "initialize OvThread",
    "initialize OvProcessList",         "initialize OvProcessForm",
    "initialize OvLoomwatchWizard"};
const TLog Creation = {"create TProcessList",          "create TCallStackTagList and TMarkerList",
                       "create TOrvaneThreadListForm", "create TOrvaneProcessForm",
                       "create TOvDebuggerSettingsOptions", "create TOvCPUMeasure"};
// Not simply Creation backwards: TOvCPUMeasure is created last but freed fourth, after both forms.
// That is why this order is written out while the finalizations are computed.
const TLog Freeing = {"free TOvDebuggerSettingsOptions", "free TOrvaneProcessForm", "free TOrvaneThreadListForm",
                      "free TOvCPUMeasure", "free TCallStackTagList and TMarkerList", "free TProcessList"};

// Walks the initializations from last to first and swaps the leading word, so "initialize
// OvLoomwatchWizard", the last entry, becomes "finalize OvLoomwatchWizard", the first.
TLog Finalizations() {
  TLog R;
  for (auto It = Initializations.rbegin(); It != Initializations.rend(); ++It)
    R.push_back("finalize " + It->substr(std::string("initialize ").size()));
  return R;
}

// Appends the parts in the order given, so that one comparison covers the whole journal and an
// extra, missing or misplaced line fails it.
TLog Joined(std::initializer_list<TLog> Parts) {
  TLog R;
  for (const TLog& P : Parts) R.insert(R.end(), P.begin(), P.end());
  return R;
}

class StartStopOrderTest : public hosttest::HostTest {
protected:
  void SetUp() override {
    // Comes before the base set-up, so that the host and the plug-in start with the registry
    // substitute already in place.
    win::UseMemoryRegistry();
    HostTest::SetUp();
    Host->InstallEditorSettings();
    Desktop = std::make_unique<support::TDesktopFileScope>();
    GRegistered = &Wizard;
  }
  void TearDown() override {
    // A test that stopped early may still hold the wizard. It is let go here while the host still
    // exists, and before GRegistered is cleared.
    Wizard.Reset();
    GRegistered = nullptr;
    HostTest::TearDown();
    Desktop.reset();
    win::ResetRegistryForTesting();
    // An exception caught by the main loop would not fail a test by itself, so every test ends
    // with this check.
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
  }
  void Load() {
    RunUnitInitializations();
    hostapi::TWizardTerminateProc Terminate = nullptr;
    ASSERT_TRUE(LoomwatchWizardEntry(Host->GetServices(), &Register, &Terminate));
  }
  // The host's side of an unload: Destroyed, the last release, then the library's finalizations.
  void Unload() {
    Wizard->Destroyed();
    // Must precede the finalizations: the tests expect the "free" lines of the release before the
    // first "finalize" line.
    Wizard.Reset();
    RunUnitFinalizations();
  }
  // Advances one millisecond at a time and handles messages after each, so a timer due at 20 ms
  // runs at 20 ms and not after a single jump to the end.
  void Pump(uint32_t Ms) {
    for (uint32_t K = 0; K < Ms; ++K) {
      Clock.Advance(1);
      vcl::Application->ProcessMessages();
    }
  }
  // Gives -1 when the key or the value is missing. The key is opened without creating it, so
  // asking leaves the registry as it was.
  static int32_t StoredHue() {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    return Reg.OpenKey(SettingsKey, false) && Reg.ValueExists("ThreadColorFirst") ? Reg.ReadInteger("ThreadColorFirst")
                                                                                  : -1;
  }
  static void DropStoredSettings() {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    Reg.DeleteKey(SettingsKey);
  }
  // Nothing of the plug-in is left anywhere the host looks.
  void ExpectNothingLeft() {
    EXPECT_EQ(Host->GetDebugger()->Notifiers().Count(), 0);
    EXPECT_EQ(host::AddInOptionsCount(), 0);
    EXPECT_EQ(ProcessList(), nullptr);
    EXPECT_EQ(CPUMeasure(), nullptr);
    EXPECT_EQ(ThreadListForm(), nullptr);
    EXPECT_EQ(CallStackTagList(), nullptr);
    EXPECT_EQ(DebugGutterHandler(), nullptr);
    EXPECT_EQ(DebuggerSettings(), nullptr);
    EXPECT_EQ(PenmarkLibrary(), nullptr);
    EXPECT_EQ(vcl::Application->GetMainForm()->FindComponent(BreakpointMenuName), nullptr);
  }
  host::THostProcess* LaunchAndStop() {
    const std::string Pas = WriteFile("Work.pas", "unit Work;\n\nbegin\n  A;\n  B;\nend.\n");
    const std::string Prog = "routine Main.Run " + Pas + " loop\n  4\n  5\nthread - Main.Run\nthread Worker Main.Run\n";
    Host->GetDebugger()->AddBreakpoint(Pas, 5);
    auto Project = rtl::New<host::THostProject>("/src/Work.dproj", host::PascalPersonality);
    host::THostProcess* P =
        Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Prog, FDir.string(), "work.prog"), Project.Get());
    P->Advance(100);
    Pump(100);
    return P;
  }

  // Declared first and therefore destroyed last, after the desktop scope and the wizard.
  rtl::TManualClockScope Clock{50'000};
  std::unique_ptr<support::TDesktopFileScope> Desktop;
  rtl::IPtr<hostapi::IHSAWizard> Wizard;
};

TEST_F(StartStopOrderTest, ALoadAndAnUnloadFollowTheFixedOrderAndSaveTheSettingsOnceMore) {
  Load();
  EXPECT_EQ(StartStopJournal(), Joined({Initializations, Creation}));
  ASSERT_NE(PenmarkLibrary(), nullptr);
  EXPECT_EQ(Host->GetDebugger()->Notifiers().Count(), 1);
  EXPECT_EQ(host::AddInOptionsCount(), 1);
  EXPECT_NE(ThreadListForm(), nullptr);
  EXPECT_NE(DebugGutterHandler(), nullptr);
  // With the key gone, a value found after the unload can only have been written by the unload.
  DropStoredSettings();
  Unload();
  EXPECT_EQ(StartStopJournal(), Joined({Initializations, Creation, Freeing, Finalizations()}));
  EXPECT_EQ(StoredHue(), 57) << "saved at unload, though nothing changed";
  ExpectNothingLeft();
}

// The loader's "initialize" line is journalled although its initialization throws, and only that
// unit is finalized. Load is not used, since the wizard entry must not run after the failure.
TEST_F(StartStopOrderTest, ALoadThatFindsNoEditorLibraryStopsAfterTheLoaderAndGivesItBack) {
  {
    win::TRegistry Reg;
    Reg.SetRootKey(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(PenmarkCoreKey, true));
    Reg.WriteString(PenmarkPathValue, (FDir / "no-such-folder").string());
  }
  EXPECT_THROW(RunUnitInitializations(), EModuleLoadException);
  RunUnitFinalizations();
  EXPECT_EQ(StartStopJournal(), (TLog{"initialize OvPenmarkLoader", "finalize OvPenmarkLoader"}));
  ExpectNothingLeft();
}

// The second pass expects the lines of one load, not two, so the journal has to start afresh with
// each load.
TEST_F(StartStopOrderTest, AnUnloadDuringADebugSessionLeavesTheProcessAsItWas) {
  for (int Load = 0; Load < 2; ++Load) {
    SCOPED_TRACE("load " + std::to_string(Load));
    // The loop variable hides the method of the same name, hence the explicit this.
    this->Load();
    host::THostProcess* P = LaunchAndStop();
    ASSERT_EQ(P->GetProcessState(), hostapi::THSAProcessState::psStopped);
    rtl::IPtr<IOvThread> Worker = ProcessList()->GetCurrentProcess()->GetThreadByName("Worker");
    ASSERT_TRUE(Worker);
    Worker->SetFrozen(true);
    EXPECT_EQ(win::GetSimulatedThreadSuspendCount(Worker->GetThreadID()), 1u);
    ASSERT_FALSE(MarkerList()->Tags().empty()) << "the stop shows the marker";
    rtl::IPtr<hostapi::IHSABreakpoint> B = Host->GetDebugger()->FindBreakpoint(P->Threads(0)->GetCurrentFile(), 5);
    TBreakpointPropertiesMenu::ShowBreakpointPropertiesMenu(B.Get(), nullptr, {0, 0});
    // The id is copied because the suspend count is read after the unload, when the thread object
    // must no longer be held.
    const uint32_t WorkerId = Worker->GetThreadID();
    Worker.Reset();
    Unload();
    EXPECT_EQ(StartStopJournal(), Joined({Initializations, Creation, Freeing, Finalizations()}));
    ExpectNothingLeft();
    EXPECT_EQ(win::GetSimulatedThreadSuspendCount(WorkerId), 0u) << "the plug-in's suspend was given back";
    EXPECT_EQ(P->Notifiers().Count(), 0);
    for (int32_t K = 0; K < P->GetThreadCount(); ++K) EXPECT_EQ(P->Threads(K)->Notifiers().Count(), 0);
    // The debuggee must be able to run on and end without the plug-in; a notifier left behind
    // would be called here.
    P->Run(hostapi::THSARunMode::rmRun);
    Pump(50);
    P->Terminate();
    Pump(20);
  }
}

TEST_F(StartStopOrderTest, AWizardNeverReleasedIsFreedByTheFinalizations) {
  Load();
  host::THostProcess* P = LaunchAndStop();
  ASSERT_NE(CPUMeasure(), nullptr);
  RunUnitFinalizations();
  // Freeing is missing on purpose: without a release the finalizations clear everything away and
  // no "free" line is written.
  EXPECT_EQ(StartStopJournal(), Joined({Initializations, Creation, Finalizations()}));
  ExpectNothingLeft();
  EXPECT_EQ(P->Notifiers().Count(), 0);
  // Released late (here its code is still there): it finds nothing left to free.
  Wizard->Destroyed();
  Wizard.Reset();
  // The late release still journals its "free" lines, after the finalizations, even though the
  // objects are already gone.
  EXPECT_EQ(StartStopJournal().back(), "free TProcessList");
  P->Terminate();
  Pump(20);
}

}  // namespace
