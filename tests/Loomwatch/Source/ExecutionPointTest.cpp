#include <gtest/gtest.h>

#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Penmark/HubTestSupport.h"
#include "Penmark/OvPenmarkExports.h"
#include "host/Debugger.h"

namespace {

using namespace loomwatch;
using namespace hostapi;

// The plug-in's threads with the editor library of this program bound as the plug-in binds its own,
// over a host editor that shows the debugged source.
class ExecutionPointTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    Hub();  // the library learns editors only as views are bound to them
    loomwatch::GetEditorNotifier = &::GetEditorNotifier;
    Source = Open("Worker.pas", "unit Worker;\n\n\n\nbegin\n  A;\n  B;\n  C;\nend.\n");
    CreateProcessList();
    ResetThreadColors();
  }
  void TearDown() override {
    FreeProcessList();
    ClearPenmarkFunctions();
    HubTest::TearDown();
  }
  IOvThread* Launch() {
    const std::string File = Source->GetFileName();
    const std::string Text = "routine Worker.Execute " + File + " loop\n  6\n  7\n  8\nthread - Worker.Execute\n";
    auto Project = rtl::New<host::THostProject>("/src/Threads.dproj", host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Text, FDir.string(), "threads.prog"), Project.Get());
    Process = ProcessList()->Find(HP);
    return Process->GetThreads().at(0).Get();
  }

  host::TModule* Source = nullptr;
  host::THostProcess* HP = nullptr;
  rtl::IPtr<IOvProcess> Process;
};

TEST_F(ExecutionPointTest, TheExecutionPointMovesThroughTheHostsSetNextStatementWhileStopped) {
  Host->GetDebugger()->AddBreakpoint(Source->GetFileName(), 7);
  IOvThread* T = Launch();
  const std::string File = Source->GetFileName();
  host::TEditView* View = ViewOf(Source);

  // While the process runs the host offers no next statement; the cursor moves all the same.
  EXPECT_FALSE(T->CanSetCurrentExecutionPoint(MainEditor(), File, 8));
  EXPECT_EQ(View->GetCursorPos().Line, 8);
  EXPECT_EQ(View->GetCursorPos().Col, 1);

  // The stop shows the thread's top source entry, on its first character.
  HP->Advance(100);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  ASSERT_EQ(T->GetHSAThread()->GetCurrentLine(), 7);
  EXPECT_EQ(View->GetCursorPos().Line, 7);
  EXPECT_EQ(View->GetCursorPos().Col, 3);
  EXPECT_TRUE(T->CanSetCurrentExecutionPoint(MainEditor(), File, 6));
  EXPECT_EQ(View->GetCursorPos().Line, 6);
  EXPECT_EQ(T->GetHSAThread()->GetCurrentLine(), 7) << "asking moves nothing";
  EXPECT_TRUE(MainEditor()->Focused());

  // The stack read at the stop shows the new place on top; what was read stays below it.
  T->SetCurrentExecutionPoint(MainEditor(), File, 8);
  EXPECT_EQ(T->GetHSAThread()->GetCurrentLine(), 8);
  EXPECT_EQ(T->CallStack()->GetItem(0)->GetLine(), 8);
  EXPECT_EQ(T->CallStack()->TopSourceDebuggableEntry()->GetLine(), 7);

  // An editor the library knows no view of cannot take the execution point.
  std::unique_ptr<host::TEditControl, rtl::TObjectFree> Other(rtl::Create<host::TEditControl>(nullptr));
  EXPECT_FALSE(T->CanSetCurrentExecutionPoint(Other.get(), File, 6));
  T->SetCurrentExecutionPoint(Other.get(), File, 6);
  EXPECT_EQ(T->GetHSAThread()->GetCurrentLine(), 8);
  HP->Terminate();
}

}  // namespace
