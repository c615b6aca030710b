// The host's core package: its code-editor routines found by their exported names, and the binding of
// views to the code editor through the interceptable set-edit-view slot.
#include <gtest/gtest.h>

#include <filesystem>

#include "detours/Detours.h"
#include "host/Host.h"
#include "host/IDEForms.h"
#include "hostapi/HostKernel.h"
#include "platform/host/HostTestSupport.h"
#include "win/Modules.h"

namespace {

using namespace hostapi;
using hosttest::HostTest;
using hosttest::TLog;

template <class F>
F Export(win::HMODULE Module, const char* Name) {
  return reinterpret_cast<F>(win::GetProcAddress(Module, Name));
}

bool InSnapshot(win::HMODULE Module, std::string* Name) {
  win::HANDLE Snapshot = win::CreateToolhelp32SnapshotWithRetry(win::TH32CS_SNAPMODULE, 0);
  if (Snapshot == win::INVALID_HANDLE_VALUE) return false;
  win::MODULEENTRY32W Entry;
  Entry.dwSize = sizeof(Entry);
  bool Found = false;
  for (bool More = win::Module32FirstW(Snapshot, &Entry); More && !Found; More = win::Module32NextW(Snapshot, &Entry))
    if (Entry.hModule == Module) {
      Found = true;
      *Name = Entry.szModule;
    }
  win::CloseHandle(Snapshot);
  return Found;
}

TEST_F(HostTest, TheCorePackageIsLoadedAndAnswersItsCodeEditorRoutinesByName) {
  win::HMODULE Kernel = Host->GetKernelModule();
  ASSERT_NE(Kernel, nullptr);
  std::string Name;
  ASSERT_TRUE(InSnapshot(Kernel, &Name));
  EXPECT_EQ(Name, host::HostKernelFileName);
  EXPECT_EQ(Name.rfind(HostKernelModulePrefix, 0), 0u);

  // Each name is answered from the package's own code, not from the host library.
  for (const char* Export : {GetHSAEditViewExportName, LineIsElidedExportName, SetEditViewExportName,
                             PointFromEdPosExportName}) {
    SCOPED_TRACE(Export);
    void* Address = win::GetProcAddress(Kernel, Export);
    ASSERT_NE(Address, nullptr);
    win::HMODULE Owner = nullptr;
    ASSERT_TRUE(win::GetModuleHandleExFromAddressW(win::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, Address, &Owner));
    EXPECT_EQ(Owner, Kernel);
  }
  EXPECT_EQ(win::GetProcAddress(Kernel, "@Editorcontrol@TCustomEditControl@Nothing$qqrv"), nullptr);

  // The routines work on the host's own objects and answer nothing for others.
  Open("k.pas", "a\nb\nc\nd\n");
  host::TEditControl* Control = Host->GetEditWindowForm()->GetEditControl();
  host::TEditView* View = Host->GetTopView();
  auto GetView = Export<TGetHSAEditViewRoutine>(Kernel, GetHSAEditViewExportName);
  auto Elided = Export<TLineIsElidedRoutine>(Kernel, LineIsElidedExportName);
  auto Point = Export<TPointFromEdPosRoutine>(Kernel, PointFromEdPosExportName);
  auto SetView = Export<TSetEditViewRoutine>(Kernel, SetEditViewExportName);
  EXPECT_EQ(GetView(View).Get(), static_cast<IHSAEditView*>(View));
  EXPECT_FALSE(GetView(Control));
  EXPECT_FALSE(GetView(nullptr));
  ASSERT_TRUE(View->Fold(2, 3));
  EXPECT_FALSE(Elided(Control, 2));
  EXPECT_TRUE(Elided(Control, 3));
  EXPECT_FALSE(Elided(View, 3));  // a view is no edit control
  EXPECT_EQ(Point(Control, {3, 4}, true, true), rtl::TPoint(host::EditorGutterWidth + 16, 3 * 16));
  EXPECT_EQ(Point(View, {3, 4}, true, true), rtl::TPoint());
  SetView(Control, nullptr);
  EXPECT_EQ(Control->GetEditView(), nullptr);
  EXPECT_FALSE(Elided(Control, 3));
  SetView(Control, View);
  EXPECT_EQ(Control->GetEditView(), View);
  SetView(Control, Control);  // not an edit view: nothing is bound
  EXPECT_EQ(Control->GetEditView(), View);

  // The package goes with the host.
  host::StopHost();
  EXPECT_EQ(win::GetModuleHandleW(host::HostKernelFileName), nullptr);
  EXPECT_EQ(host::SetEditViewSlot(), nullptr);
}

// An interception of the set-edit-view routine, as plug-ins install it: by the routine's exported
// address. It logs what the control shows after the trampoline ran, which is the host's own binding.
TSetEditViewRoutine GSetViewTrampoline = nullptr;
TLog* GBindings = nullptr;
void InterceptSetEditView(rtl::TObject* Sender, rtl::TObject* EditView) {
  GSetViewTrampoline(Sender, EditView);
  auto* Control = dynamic_cast<host::TEditControl*>(Sender);
  std::string Entry = Sender->ClassName() + " ";
  auto* View = dynamic_cast<host::TEditView*>(EditView);
  Entry += View ? std::filesystem::path(View->Buffer()->GetFileName()).filename().string() : "(none)";
  if (!Control || Control->GetEditView() != View) Entry += " (not bound yet)";
  GBindings->push_back(Entry);
}

TEST_F(HostTest, AnInterceptionOfSetEditViewSeesEveryBindingAfterTheHostsOwnRoutine) {
  auto Target = Export<TSetEditViewRoutine>(Host->GetKernelModule(), SetEditViewExportName);
  ASSERT_NE(Target, nullptr);
  EXPECT_EQ(host::SetEditViewSlot(), Target);  // the host's own routine is the package's
  GBindings = &Log;
  GSetViewTrampoline = detours::InterceptCreate(Target, &InterceptSetEditView);
  ASSERT_NE(GSetViewTrampoline, nullptr);

  host::TModule* A = Open("a.pas", "a\n");
  host::TModule* B = Open("b.pas", "b\n");
  Host->ShowModule(A);
  Host->OpenModule(B->GetFileName());  // open already: it comes to front
  ASSERT_TRUE(Host->CloseModule(B));   // a comes to front again
  ASSERT_TRUE(Host->CloseModule(A));   // nothing is left to show
  EXPECT_EQ(Log, (TLog{"TEditControl a.pas", "TEditControl b.pas", "TEditControl a.pas", "TEditControl b.pas",
                       "TEditControl a.pas", "TEditControl (none)"}));

  // Removed, the interception sees nothing more, and the host still binds.
  ASSERT_TRUE(detours::InterceptRemove(GSetViewTrampoline));
  Log.clear();
  Open("c.pas", "c\n");
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Host->GetEditWindowForm()->GetEditControl()->GetEditView(), Host->GetTopView());

  // An interception still active when the host stops ends with it.
  GSetViewTrampoline = detours::InterceptCreate(Target, &InterceptSetEditView);
  ASSERT_NE(GSetViewTrampoline, nullptr);
  host::StopHost();
  EXPECT_EQ(Log, (TLog{"TEditControl (none)"}));  // closing c.pas still passed through it
  EXPECT_FALSE(detours::InterceptRemove(GSetViewTrampoline));
}

}  // namespace
