#pragma once
// A fixture for the debugger's windows: the frames' units, the editor library linked in and bound,
// both windows made as the wizard makes them, and a manual clock that drives the simulated debuggee
// and the timers.
#include <gtest/gtest.h>

#include <string>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvLoomwatchWizard.h"
#include "Loomwatch/Source/OvProcessForm.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "rtl/Clock.h"
#include "tests/Loomwatch/Source/support/FrameUnits.h"
#include "tests/Loomwatch/Source/support/WindowUnits.h"
#include "vcl/Forms.h"

namespace loomwatch::support {

class WindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &StartFrameUnits();
    CPUMeasure()->SetIntervalMs(0);
    BindLinkedEditorLibrary();
    InitializeOvThreadListForm();
    InitializeOvProcessForm();
    CreateDebuggerWindows();
    Window = ThreadListForm();
    Process = ProcessForm();
  }
  void TearDown() override {
    FreeDebuggerWindows();
    EXPECT_EQ(CallStackAccessHolder(), nullptr) << "the window leaves the call-stack grants";
    UnbindLinkedEditorLibrary();
    StopFrameUnits();
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
    vcl::Application->ClearShownExceptions();
  }
  host::THostProcess* Launch(const char* Text, const char* Name = "test.prog") {
    auto Project = rtl::New<host::THostProject>("/src/Test.dproj", host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Text, "/src", Name), Project.Get());
    P = ProcessList()->Find(HP);
    return HP;
  }
  // Runs the main loop for Ms of the manual clock (the debuggee and the timers move on).
  void Wait(uint64_t Ms) {
    Clock.Advance(Ms);
    vcl::Application->ProcessMessages();
  }
  static bool Enabled(vcl::TAction* A) {
    A->Update();
    return A->GetEnabled();
  }

  TDesktopFileScope Desktop;
  rtl::TManualClockScope Clock{1000};
  host::THost* Host = nullptr;
  TOrvaneThreadListForm* Window = nullptr;
  TOrvaneProcessForm* Process = nullptr;
  host::THostProcess* HP = nullptr;
  rtl::IPtr<IOvProcess> P;
};

}  // namespace loomwatch::support
