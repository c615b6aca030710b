// The host's core package: the code editor's routines, exported by the mangled names plug-ins bind
// them by (hostapi/HostKernel.h). An ELF symbol cannot carry those names, so the package lists them in
// its export table from its load routine, where GetProcAddress finds them, and removes the table when
// it unloads.
//
// Each routine takes the host's own object as Self (the code editor control, or the internal edit-view
// object) and answers nothing for any other object.
#include "host/Editor.h"
#include "host/IDEForms.h"
#include "hostapi/HostKernel.h"
#include "win/Modules.h"

namespace {

using hostapi::IHSAEditView;
using hostapi::THSAEditPos;

host::TEditControl* EditControlOf(rtl::TObject* Self) { return dynamic_cast<host::TEditControl*>(Self); }

rtl::IPtr<IHSAEditView> GetHSAEditView(rtl::TObject* Self) {
  auto* View = dynamic_cast<host::TEditView*>(Self);
  return rtl::IPtr<IHSAEditView>(static_cast<IHSAEditView*>(View));
}

bool LineIsElided(rtl::TObject* Self, int32_t LineNum) {
  host::TEditControl* Control = EditControlOf(Self);
  return Control && Control->LineIsElided(LineNum);
}

// Binds EditView (nil: none) to the control. Something that is not an internal edit-view object binds
// nothing: the control keeps what it shows.
void SetEditView(rtl::TObject* Self, rtl::TObject* EditView) {
  host::TEditControl* Control = EditControlOf(Self);
  if (!Control) return;
  auto* View = dynamic_cast<host::TEditView*>(EditView);
  if (EditView && !View) return;
  Control->BindEditView(View);
}

rtl::TPoint PointFromEdPos(rtl::TObject* Self, const THSAEditPos& EdPos, bool, bool) {
  host::TEditControl* Control = EditControlOf(Self);
  return Control ? Control->PointFromEdPos(EdPos) : rtl::TPoint();
}

// Type checks: each routine has exactly the type plug-ins call it with.
constexpr hostapi::TGetHSAEditViewRoutine GetHSAEditViewRoutine = &GetHSAEditView;
constexpr hostapi::TLineIsElidedRoutine LineIsElidedRoutine = &LineIsElided;
constexpr hostapi::TSetEditViewRoutine SetEditViewRoutine = &SetEditView;
constexpr hostapi::TPointFromEdPosRoutine PointFromEdPosRoutine = &PointFromEdPos;

win::HMODULE Self() {
  win::HMODULE Module = nullptr;
  win::GetModuleHandleExFromAddressW(win::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     reinterpret_cast<const void*>(&SetEditView), &Module);
  return Module;
}

__attribute__((constructor)) void LoadPackage() {
  win::RegisterExportTable(Self(), {
                                       {hostapi::GetHSAEditViewExportName, reinterpret_cast<void*>(GetHSAEditViewRoutine)},
                                       {hostapi::LineIsElidedExportName, reinterpret_cast<void*>(LineIsElidedRoutine)},
                                       {hostapi::SetEditViewExportName, reinterpret_cast<void*>(SetEditViewRoutine)},
                                       {hostapi::PointFromEdPosExportName, reinterpret_cast<void*>(PointFromEdPosRoutine)},
                                   });
}

__attribute__((destructor)) void UnloadPackage() { win::UnregisterExportTable(Self()); }

}  // namespace
