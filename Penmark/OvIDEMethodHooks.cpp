/*
 * Puts detours on two host code-editor routines and supplies the callback that reports painted
 * lines. When the host binds a view to an editor, the intercept runs the host's routine through
 * the trampoline, tells the editor hub, then tries to install the MoveViewToCursor detour, which
 * needs a live view to find its method. That second intercept brackets the host's move between a
 * begin and an end call on the hub. Both intercepts are static functions and reach their
 * trampolines through GInstance, whereas the paint callback works without it, going to the hub and
 * then to the painter.
 */
#include "Penmark/OvIDEMethodHooks.h"

#include <exception>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvEditorPainterPaintContext.h"
#include "Shared/OvHSAPIUtils.h"
#include "detours/Detours.h"
#include "rtl/ClassBuilder.h"
#include "win/Modules.h"

namespace penmark {

OV_DEFINE_CLASS(TEditViewProcDetour, "OvIDEMethodHooks") {}
OV_DEFINE_CLASS(TIDEMethodHooks, "OvIDEMethodHooks") {}

namespace {

TIDEMethodHooks* GInstance = nullptr;

constexpr char MoveViewToCursorMethodName[] = "MoveViewToCursor";

}  // namespace

// --- TEditViewProcDetour -------------------------------------------------------------------------

TEditViewProcDetour::TEditViewProcDetour(TSetEditViewProc TargetProc, TSetEditViewProc InterceptProc)
    : FTargetProc(TargetProc), FInterceptProc(InterceptProc) {
  OV_ASSERT(FTargetProc && FInterceptProc, "Target or replacement methods are not assigned");
  Enable();
}

TEditViewProcDetour::~TEditViewProcDetour() { Disable(); }

void TEditViewProcDetour::Enable() {
  if (GetInstalled()) return;
  // The trampoline doubles as the installed flag, so a null result leaves GetInstalled false. When
  // the constructor made this call, the exception means no detour object comes into being.
  FTrampoline = detours::InterceptCreate(FTargetProc, FInterceptProc);
  if (!FTrampoline) throw rtl::Exception("The host offers no patchable slot for the routine to detour");
}

void TEditViewProcDetour::Disable() {
  if (!GetInstalled()) return;
  try {
    // Disable also runs from the destructor, where an escaping exception would end the process.
    // The trampoline is cleared even after a failed removal, so a second Disable does nothing.
    detours::InterceptRemove(FTrampoline);
  } catch (const std::exception&) {
  }
  FTrampoline = nullptr;
}

TSetEditViewProc TEditViewProcDetour::GetTrampoline() const {
  OV_ASSERT(FTrampoline, "Detour is not installed; trampoline pointer is nil");
  return FTrampoline;
}

// --- TIDEMethodHooks -----------------------------------------------------------------------------

TIDEMethodHooks::TIDEMethodHooks() {
  OV_ASSERT(!GInstance, "Creating multiple instances of singleton TEditorMethodHooks");
  const win::HMODULE CoreModule = FindModuleByNamePrefix(hostapi::HostKernelModulePrefix);
  OV_ASSERT(CoreModule, "Could not find hostkernel*.bpl");

  // Every export is looked up and asserted before the detour goes in, so a missing one throws
  // while the host's routines are still unpatched and GInstance is still null.
  FGetHSAEditView =
      reinterpret_cast<TGetHSAEditViewProc>(win::GetProcAddress(CoreModule, hostapi::GetHSAEditViewExportName));
  OV_ASSERT(FGetHSAEditView, "Could not find code editor GetHSAEditView method");
  FLineIsElided =
      reinterpret_cast<TLineIsElidedProc>(win::GetProcAddress(CoreModule, hostapi::LineIsElidedExportName));
  OV_ASSERT(FLineIsElided, "Could not find code editor LineIsElided method");
  auto SetEditView =
      reinterpret_cast<TSetEditViewProc>(win::GetProcAddress(CoreModule, hostapi::SetEditViewExportName));
  OV_ASSERT(SetEditView, "Could not find code editor SetEditView method");
  FPointFromEditorPos =
      reinterpret_cast<TPointFromEdPosProc>(win::GetProcAddress(CoreModule, hostapi::PointFromEdPosExportName));
  OV_ASSERT(FPointFromEditorPos, "Could not find code editor PointFromEdPos method");

  FSetEditViewHook = rtl::Create<TEditViewProcDetour>(SetEditView, &TIDEMethodHooks::HookedSetEditView);
  FTrampolineMoveViewToCursor = nullptr;
  // Only a complete instance is the instance: the intercepts reach it through here.
  GInstance = this;
}

TIDEMethodHooks::~TIDEMethodHooks() {
  // The host's routines are back in their slots before the intercepts lose the instance.
  rtl::FreeAndNil(FSetEditViewHook);
  if (FTrampolineMoveViewToCursor) {
    try {
      detours::InterceptRemove(FTrampolineMoveViewToCursor);
    } catch (const std::exception&) {
    }
    FTrampolineMoveViewToCursor = nullptr;
  }
  if (GInstance == this) GInstance = nullptr;
}

void TIDEMethodHooks::HookedSetEditView(rtl::TObject* Sender, rtl::TObject* EditView) {
  TIDEMethodHooks* Hooks = GInstance;
  // The host's routine runs first and outside the guards: its exceptions travel on to the host's
  // caller, and the hub sees the editor with the view already set.
  Hooks->FSetEditViewHook->GetTrampoline()(Sender, EditView);
  // The host's call has completed; nothing the library does afterwards may reach it.
  try {
    EditorNotifier()->InternalHookedSetEditView(Sender, EditView);
  } catch (const std::exception&) {
  }
  try {
    // GInstance is read again because the hub call above may have run code that freed the
    // instance. This step has its own guard, so a failing hub call does not prevent the
    // installation.
    if (GInstance) GInstance->InstallMoveViewToCursorHook();
  } catch (const std::exception&) {
  }
}

void TIDEMethodHooks::HookedMoveViewToCursor(hostapi::IHSAEditView* Self) {
  TEditorNotifier* Hub = EditorNotifierNoCreate();
  if (Hub) Hub->InternalBeginMoveViewToCursor();
  try {
    GInstance->FTrampolineMoveViewToCursor(Self);
  } catch (...) {
    // The end call goes only to the hub that got the begin call, since the host's code may have
    // freed or replaced it meanwhile. A null view closes the bracket without a move to report, and
    // the rethrow hands the host its own exception.
    if (Hub && EditorNotifierNoCreate() == Hub) Hub->InternalEndMoveViewToCursor(nullptr);
    throw;
  }
  // The host's call has completed; the hub reports the move (and nothing may reach the host).
  try {
    if (Hub && EditorNotifierNoCreate() == Hub) Hub->InternalEndMoveViewToCursor(Self);
  } catch (const std::exception&) {
  }
}

void TIDEMethodHooks::InstallMoveViewToCursorHook() {
  if (FTrampolineMoveViewToCursor) return;
  // The method is found through a view's interface; before the host has a top view the next bound
  // view tries again. The detour replaces the method for every view.
  rtl::IPtr<hostapi::IHSAEditView> TopView = GetTopEditView();
  if (!TopView) return;
  FTrampolineMoveViewToCursor =
      detours::InterceptCreate(TopView, MoveViewToCursorMethodName, &TIDEMethodHooks::HookedMoveViewToCursor);
}

// --- the paint-line callback ---------------------------------------------------------------------

TPaintLineCallback PaintLineCallback() {
  return [](vcl::TWinControl* Editor, int32_t, int32_t LogicalLineNum) {
    try {
      // The hub hears of the line before the listeners do. The pass number lets it tell passes
      // apart: if a pass is numbered 5, its lines all report 5 until EndPaint drops the entry, and
      // the next pass of any view gets 6. Without a hub or a view this step is skipped and the
      // listeners are still called.
      if (TEditorNotifier* Hub = EditorNotifierNoCreate())
        if (rtl::IPtr<hostapi::IHSAEditView> View = Hub->GetViewForEditor(Editor))
          Hub->InternalLinePainted(Editor, TIDEEditorPaintNotifier::PaintPassOf(View.Get()));
      rtl::IPtr<IOvEditPaintContext> Context = rtl::NewAs<IOvEditPaintContext, TEditPaintContext>(Editor, -1, LogicalLineNum);
      EditorPainter()->DoOnAfterPaintLine(Context.Get());
    } catch (const std::exception&) {
    }
  };
}

// --- the instance --------------------------------------------------------------------------------

TIDEMethodHooks* IDEMethodHooks() {
  // The result of Create is not needed because the constructor stores the object in GInstance as
  // its last step. If it throws, GInstance stays null and the next call tries again.
  if (!GInstance) rtl::Create<TIDEMethodHooks>();
  return GInstance;
}

TIDEMethodHooks* IDEMethodHooksNoCreate() { return GInstance; }

void FinalizeOvIDEMethodHooks() {
  TIDEMethodHooks* Hooks = GInstance;
  if (!Hooks) return;
  try {
    Hooks->Free();
  } catch (const std::exception&) {
  }
  // The destructor normally has cleared this already; the assignment covers a Free that threw
  // before getting that far.
  GInstance = nullptr;
}

}  // namespace penmark
