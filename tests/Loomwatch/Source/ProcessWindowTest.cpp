/*
 * Drives the process window's frame through its own actions against a simulated debuggee, and
 * checks the captions, the enabled actions and the CPU graph after each change of state. An action
 * goes to the host, the host process changes state, and the frame is expected to follow. The first
 * test is one long session whose steps build on each other, so their order matters; the second
 * launches a new process for each platform.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Shared/OvHSAPIUtils.h"
#include "tests/Loomwatch/Source/support/WindowsFixture.h"

namespace {

using namespace loomwatch;
using hostapi::THSAProcessState;
using ProcessWindowTest = loomwatch::support::WindowsTest;

// Both routines loop, so neither thread ends by itself and the process lives until it is
// terminated. The relative exe path is resolved against the folder of the program file.
const char* const Program = R"(program Shown
exe bin/Shown.exe
routine Main /src/Main.pas loop
  10
  11
routine Work /src/Work.pas loop
  20
  21
thread - Main cpu 20
thread Worker Work cpu 50 10
)";

}  // namespace

// Without a process the frame says so and offers only "Run Process", which starts the IDE's active
// project through the top edit view's commands. Running, it shows the executable, its id and the
// platform, charts the process and offers pause and terminate; halted, it lists the threads on the
// thread button, whose choice makes a thread current; ended, it is back to no process.
TEST_F(ProcessWindowTest, TheFrameFollowsTheProcessFromTheRunCommandToItsEnd) {
  TOvProcessFrame* F = Process->GetProcessFrame();
  EXPECT_EQ(F->GetProcessName(), "(no process)");
  EXPECT_EQ(F->GetProcessType(), "Type: (no process)");
  EXPECT_FALSE(F->GetCPUGraph()->GetVisible());
  EXPECT_TRUE(Enabled(F->actRunProcess));
  for (vcl::TAction* A : {F->actPauseProcess, F->actTerminateProcess, F->actStepInto, F->actStepOver, F->actRunUntilReturn})
    EXPECT_FALSE(Enabled(A)) << A->GetName();
  EXPECT_EQ(F->spThreadList->GetCaption(), "(no threads)");
  EXPECT_FALSE(F->spThreadList->GetEnabled());

  const std::filesystem::path Dir = std::filesystem::path(::testing::TempDir()) / "process-window";
  std::filesystem::create_directories(Dir);
  // The run command starts the project from its path, so the program has to exist on disk. The
  // temporary stream closes at the end of this statement, which flushes the text before anything
  // reads it.
  std::ofstream(Dir / "shown.prog") << Program;
  F->actRunProcess->Execute();
  EXPECT_EQ(Host->GetDebugger()->ProcessCount(), 0) << "no edit view, no active project: nothing starts";
  ASSERT_TRUE(Host->NewModule((Dir / "Unit1.pas").string(), "unit Unit1;\n"));
  Host->SetActiveProject((Dir / "shown.prog").string(), host::PascalPersonality);
  F->actRunProcess->Execute();
  ASSERT_EQ(Host->GetDebugger()->ProcessCount(), 1);
  // The process was started by the action and not by the fixture's Launch, so the fixture's HP and
  // P are filled in here.
  HP = Host->GetDebugger()->CurrentProcess();
  P = ProcessList()->Find(HP);
  ASSERT_TRUE(rtl::SameObject(Process->CurrentProcess(), P.Get()));
  EXPECT_EQ(F->GetProcessName(), "Shown.exe (" + std::to_string(HP->GetOSProcessID()) + ")");
  EXPECT_EQ(F->paintProcessName->GetHint(), (Dir / "bin/Shown.exe").string());
  EXPECT_EQ(F->GetProcessType(), "Windows 32bit");

  Wait(50);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psRunning);
  EXPECT_TRUE(F->GetListeningToCPU());
  EXPECT_TRUE(F->GetCPUGraph()->GetVisible());
  EXPECT_TRUE(Enabled(F->actPauseProcess));
  EXPECT_TRUE(Enabled(F->actTerminateProcess));
  EXPECT_FALSE(Enabled(F->actRunProcess));
  EXPECT_FALSE(F->spThreadList->GetEnabled());

  F->actPauseProcess->Execute();
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psPaused);
  rtl::IPtr<IOvThread> Current = P->GetCurrentThread();
  ASSERT_TRUE(F->spThreadList->GetEnabled());
  EXPECT_EQ(F->spThreadList->GetCaption(), Current->GetUIDisplayName());
  EXPECT_GE(F->spThreadList->GetImageIndex(), 0);
  vcl::TMenuItem* Items = F->popupThreadList->GetItems();
  // One item for each of the two threads in Program.
  ASSERT_EQ(Items->Count(), 2);
  for (vcl::TAction* A : {F->actRunProcess, F->actStepInto, F->actStepOver, F->actRunUntilReturn})
    EXPECT_TRUE(Enabled(A)) << A->GetName();
  rtl::IPtr<IOvThread> Worker = P->GetThreadByName("Worker");
  // The item is found by its caption, so the test does not depend on the order of the menu.
  for (int K = 0; K < Items->Count(); ++K)
    if (Items->Items(K)->GetCaption() == Worker->GetUIDisplayName()) Items->Items(K)->Click();
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), Worker.Get()));
  EXPECT_EQ(F->spThreadList->GetCaption(), Worker->GetUIDisplayName());

  F->actStepOver->Execute();
  // The step merely sets the process going; the state is read before any time passes, so it is
  // still running.
  EXPECT_EQ(HP->GetProcessState(), THSAProcessState::psRunning);
  Wait(100);
  F->actTerminateProcess->Execute();
  // No Wait comes first: the frame must have let the process go by the time the terminate action
  // returns.
  EXPECT_EQ(Process->CurrentProcess(), nullptr);
  EXPECT_EQ(F->GetProcessName(), "(no process)");
  EXPECT_FALSE(F->GetCPUGraph()->GetVisible());
  EXPECT_FALSE(F->GetListeningToCPU());
}

// The platform as the host reports it, with " (Wow64)" for a 32-bit process the system runs
// emulated.
TEST_F(ProcessWindowTest, ThePlatformNamesAnEmulatedProcess) {
  struct TCase {
    const char* Platform;
    bool Wow64;
    const char* Shown;
  };
  // The third case answers true for a 64-bit process and still expects no suffix, so the platform
  // decides before the query does.
  for (const TCase& C : {TCase{"0", false, "Windows 32bit"}, TCase{"0", true, "Windows 32bit (Wow64)"},
                         TCase{"2", true, "Windows 64bit"}}) {
    // Installed before Launch, so the answer is ready when the frame first describes the process.
    // The lambda refers to the loop's own case, so it must not outlive the loop; the empty query
    // set at the end drops it.
    penmark::SetWow64Query([&C](win::HANDLE) { return C.Wow64; });
    std::string Text = Program;
    // The first "routine" follows the exe line, so the platform joins the header: for "2" the text
    // reads "platform 2" and then "routine Main".
    Text.insert(Text.find("routine"), std::string("platform ") + C.Platform + "\n");
    Launch(Text.c_str());
    EXPECT_EQ(Process->GetProcessFrame()->GetProcessType(), C.Shown);
    HP->Terminate();
  }
  penmark::SetWow64Query({});
}
