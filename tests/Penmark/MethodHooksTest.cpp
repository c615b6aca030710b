// The IDE method hooks on the host substitute: its core package found among the loaded modules, its
// code-editor routines bound by their exported names, and the set-edit-view routine and the views'
// MoveViewToCursor detoured through the host's patchable slots.
#include "Penmark/OvIDEMethodHooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Penmark/OvEditorNotifier.h"
#include "host/Host.h"
#include "host/IDEForms.h"
#include "hostapi/HostKernel.h"
#include "platform/host/HostTestSupport.h"
#include "win/Modules.h"

namespace penmark {
namespace {

using namespace hostapi;
using hosttest::TLog;

// The text "no exception" stands for a call that returned normally, so a prefix check on the
// result also fails when nothing was thrown. Anything not derived from std::exception passes
// through to the test framework.
std::string MessageOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "no exception";
}

// The comparison is clipped to the length of S, so an S shorter than Prefix gives false. Messages
// are matched by their beginning because more text may follow it.
bool StartsWith(const std::string& S, const std::string& Prefix) { return S.compare(0, Prefix.size(), Prefix) == 0; }

std::string Base(const std::string& F) { return std::filesystem::path(F).filename().string(); }

// Logs each binding the hub is told of, with what the editor shows at that moment.
class TBindingLog : public rtl::TInterfacedObject, public IOvEditorEditViewEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorEditViewEvents)
public:
  // ALog is borrowed and must outlive the listener; the fixture passes its own log.
  explicit TBindingLog(TLog* ALog) : Log(ALog) {}
  void SetEditView(vcl::TWinControl* Editor, IHSAEditView* View) override {
    // An Editor of another control type gives null here, which makes Shown false below and marks
    // the entry.
    auto* Control = dynamic_cast<host::TEditControl*>(Editor);
    std::string Entry = "hub: " + (View ? Base(View->GetBuffer()->GetFileName()) : std::string("(none)"));
    // With a view, the control must already show that same object; without one, it must show none.
    // A call that came before the host's own routine would fail this test and get the suffix, so a
    // plain entry also proves the order.
    const bool Shown = Control && (View ? rtl::SameObject(static_cast<IHSAEditView*>(Control->GetEditView()), View)
                                        : Control->GetEditView() == nullptr);
    Log->push_back(Entry + (Shown ? "" : " (before the host bound it)"));
  }
  void EditorResized(vcl::TWinControl*) override {}
  TLog* Log;
};

TEST(IDEMethodHooks, WithoutTheHostsCorePackageNothingIsHooked) {
  // No host runs: no module named hostkernel* is loaded.
  EXPECT_TRUE(StartsWith(MessageOf([] { IDEMethodHooks(); }), "Could not find hostkernel*.bpl"));
  // A failed creation must not leave a half-made singleton behind.
  EXPECT_EQ(IDEMethodHooksNoCreate(), nullptr);
}

class MethodHooks : public hosttest::HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    Kernel = Host->GetKernelModule();
    ASSERT_NE(Kernel, nullptr);
    // The full export table is copied here so that a test can register a reduced one and TearDown
    // can put the complete one back.
    for (const char* Name : {GetHSAEditViewExportName, LineIsElidedExportName, SetEditViewExportName,
                             PointFromEdPosExportName})
      FullTable.emplace_back(Name, win::GetProcAddress(Kernel, Name));
    // Read before a test makes the hooks, so this is the host's own routine, the value the slot
    // must return to.
    HostRoutine = host::SetEditViewSlot();
  }
  void TearDown() override {
    // Before the host: its slots must get their routines back from the hooks, not lose them.
    FinalizeOvEditorNotifier();
    FinalizeOvIDEMethodHooks();
    // The missing-routine test ends with an empty table registered for the module; without this
    // line a later lookup would find nothing.
    win::RegisterExportTable(Kernel, FullTable);
    HostTest::TearDown();
  }

  win::HMODULE Kernel = nullptr;
  win::TExportTable FullTable;
  // The tests compare the slot with this to tell whether the detour is in place.
  TSetEditViewRoutine HostRoutine = nullptr;
};

TEST_F(MethodHooks, EachMissingCodeEditorRoutineIsNamedAndNothingIsHooked) {
  const struct {
    const char* Without;
    const char* Message;
  } Cases[] = {
      {GetHSAEditViewExportName, "Could not find code editor GetHSAEditView method"},
      {LineIsElidedExportName, "Could not find code editor LineIsElided method"},
      {SetEditViewExportName, "Could not find code editor SetEditView method"},
      {PointFromEdPosExportName, "Could not find code editor PointFromEdPos method"},
  };
  for (const auto& C : Cases) {
    win::TExportTable Table = FullTable;
    // One name is dropped and the other three still resolve, so the message can be about no other
    // routine.
    std::erase_if(Table, [&](const auto& E) { return E.first == C.Without; });
    ASSERT_TRUE(win::RegisterExportTable(Kernel, Table));
    const std::string Message = MessageOf([] { IDEMethodHooks(); });
    EXPECT_TRUE(StartsWith(Message, C.Message)) << Message;
    // No instance may survive the failure: the next round calls IDEMethodHooks() again and must
    // start a new lookup instead of getting a leftover object.
    EXPECT_EQ(IDEMethodHooksNoCreate(), nullptr);
    EXPECT_EQ(host::SetEditViewSlot(), HostRoutine);
  }
  // They are looked up in the order above: with none at all, the first is named.
  ASSERT_TRUE(win::RegisterExportTable(Kernel, {}));
  EXPECT_TRUE(StartsWith(MessageOf([] { IDEMethodHooks(); }), "Could not find code editor GetHSAEditView method"));
}

TEST_F(MethodHooks, BindsTheCorePackagesRoutinesAndDetoursSetEditViewUntilFreed) {
  TIDEMethodHooks* Hooks = IDEMethodHooks();
  EXPECT_EQ(IDEMethodHooks(), Hooks);
  EXPECT_EQ(reinterpret_cast<void*>(Hooks->GetGetHSAEditView()), win::GetProcAddress(Kernel, GetHSAEditViewExportName));
  EXPECT_TRUE(Hooks->GetSetEditViewHook()->GetInstalled());
  EXPECT_NE(host::SetEditViewSlot(), HostRoutine);
  // Creating the class directly, past the accessor, must throw while an instance exists. The line
  // after the message checks that the failed second object did not clear the pointer to the first.
  EXPECT_TRUE(StartsWith(MessageOf([] { rtl::Create<TIDEMethodHooks>(); }),
                         "Creating multiple instances of singleton TEditorMethodHooks"));
  EXPECT_EQ(IDEMethodHooksNoCreate(), Hooks);

  // The geometry routines work on the host's code editor.
  host::TModule* M = Open("a.pas", "a\nb\nc\nd\n");
  host::TEditControl* Control = Host->GetEditWindowForm()->GetEditControl();
  ASSERT_TRUE(M->GetSourceEditor()->Views(0)->Fold(2, 3));
  EXPECT_TRUE(Hooks->GetLineIsElided()(Control, 3));
  EXPECT_FALSE(Hooks->GetLineIsElided()(Control, 2));
  EXPECT_EQ(Hooks->GetPointFromEditorPos()(Control, THSAEditPos{1, 1}, true, true),
            rtl::TPoint(host::EditorGutterWidth, host::EditorCellHeight));

  // TearDown finalizes the hooks once more after this, so a repeated call has to do nothing.
  FinalizeOvIDEMethodHooks();
  EXPECT_EQ(IDEMethodHooksNoCreate(), nullptr);
  EXPECT_EQ(host::SetEditViewSlot(), HostRoutine);
}

TEST_F(MethodHooks, EveryBindingReachesTheHubAfterTheHostsOwnRoutine) {
  auto Listener = rtl::New<TBindingLog>(&Log);
  EditorNotifier()->GetOnEditView()->Add(Listener);
  ASSERT_NE(IDEMethodHooksNoCreate(), nullptr) << "the hub makes the hooks";

  host::TModule* A = Open("a.pas", "a\n");
  host::TModule* B = Open("b.pas", "b\n");
  Host->ShowModule(A);
  // B is not in front when it closes, so the editor keeps showing A and no binding is logged.
  // Closing A leaves no view, which gives the last entry, "(none)".
  ASSERT_TRUE(Host->CloseModule(B));
  ASSERT_TRUE(Host->CloseModule(A));
  EXPECT_EQ(Log, (TLog{"hub: a.pas", "hub: b.pas", "hub: a.pas", "hub: (none)"}));
}

TEST_F(MethodHooks, TheFirstBindingMakesTheHubWhenNobodyAskedForItYet) {
  IDEMethodHooks();
  ASSERT_EQ(EditorNotifierNoCreate(), nullptr);
  host::TModule* A = Open("a.pas", "a\n");
  ASSERT_NE(EditorNotifierNoCreate(), nullptr);
  // The hub made during the binding must already know that view, or the very binding that created
  // it would be lost.
  EXPECT_EQ(EditorNotifierNoCreate()->GetEditorForView(A->GetSourceEditor()->Views(0)),
            Host->GetEditWindowForm()->GetEditControl());
}

TEST_F(MethodHooks, MoveViewToCursorIsDetouredOnceAtTheFirstBindingThatFindsATopView) {
  // Taken before the hooks exist, to compare the slot with after they are gone.
  const host::TMoveViewToCursorRoutine HostMove = host::MoveViewToCursorSlot();
  TIDEMethodHooks* Hooks = IDEMethodHooks();
  // Making the hooks is not enough: no view has been bound yet from which the routine could be
  // reached.
  EXPECT_FALSE(Hooks->GetMoveViewToCursorHooked());

  host::TModule* A = Open("a.pas", "1\n2\n3\n4\n5\n6\n");  // the binding finds the new view in front
  EXPECT_TRUE(Hooks->GetMoveViewToCursorHooked());
  EXPECT_NE(host::MoveViewToCursorSlot(), HostMove);
  // Two more bindings that find a top view; neither may lay a second detour over the first.
  Open("b.pas", "b\n");
  Host->ShowModule(A);

  // The host's own move still happens for every view.
  host::TEditView* View = A->GetSourceEditor()->Views(0);
  View->SetVisibleSize(2, 10);
  View->SetCursorPos(THSAEditPos{1, 5});
  View->MoveViewToCursor();
  EXPECT_EQ(View->GetTopRow(), 4);

  // One detour only: removing it gives the host its own routine back.
  FinalizeOvEditorNotifier();
  FinalizeOvIDEMethodHooks();
  EXPECT_EQ(host::MoveViewToCursorSlot(), HostMove);
}

// The detour takes a plain function pointer, which cannot capture, so the replacement reaches the
// test's log through this global. It must be set before the replacement can run.
TLog* GReplacementLog = nullptr;
struct TReplacement {
  static void SetEditView(rtl::TObject*, rtl::TObject*) { GReplacementLog->push_back("replacement"); }
  // Serves as an address that is in none of the host's slots.
  static void Unknown(rtl::TObject*, rtl::TObject*) {}
};

TEST_F(MethodHooks, TheSetEditViewDetourCanBeDisabledAndEnabledAgain) {
  GReplacementLog = &Log;
  EXPECT_TRUE(StartsWith(MessageOf([] { rtl::Create<TEditViewProcDetour>(nullptr, &TReplacement::SetEditView); }),
                         "Target or replacement methods are not assigned"));
  EXPECT_TRUE(StartsWith(MessageOf([&] { rtl::Create<TEditViewProcDetour>(HostRoutine, nullptr); }),
                         "Target or replacement methods are not assigned"));
  EXPECT_NE(MessageOf([] { rtl::Create<TEditViewProcDetour>(&TReplacement::Unknown, &TReplacement::SetEditView); }),
            "no exception")
      << "a routine the host calls through no slot cannot be detoured";

  // Creation installs the detour at once, as the next check shows; no Enable is needed first.
  std::unique_ptr<TEditViewProcDetour, rtl::TObjectFree> Detour(
      rtl::Create<TEditViewProcDetour>(HostRoutine, &TReplacement::SetEditView));
  EXPECT_EQ(host::SetEditViewSlot(), &TReplacement::SetEditView);
  Detour->Disable();
  EXPECT_FALSE(Detour->GetInstalled());
  EXPECT_EQ(host::SetEditViewSlot(), HostRoutine);
  // The trampoline exists just while the detour is installed, so asking for it after Disable
  // throws instead of returning null.
  EXPECT_TRUE(StartsWith(MessageOf([&] { Detour->GetTrampoline(); }), "Detour is not installed; trampoline pointer is nil"));
  Detour->Enable();
  Open("a.pas", "a\n");
  // The replacement does not call on to the host's routine, so its own entry is the whole log.
  EXPECT_EQ(Log, (TLog{"replacement"}));
  // Destroyed while enabled, the detour has to put the host's routine back itself.
  Detour.reset();
  EXPECT_EQ(host::SetEditViewSlot(), HostRoutine);
}

}  // namespace
}  // namespace penmark
