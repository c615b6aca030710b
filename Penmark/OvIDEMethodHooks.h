#pragma once
// Hooks on the IDE host's code-editor routines.
//
// The host tells nobody when one of its code-editor controls is given an edit view, nor when a view
// is moved to its cursor. The hooks close that gap: they find the host's core package among the
// modules of the process, bind four of its code-editor routines by their exported names, and detour
// the set-edit-view routine and the views' MoveViewToCursor method, so that the library runs right
// after the host's own code. The two bound routines that are not detoured serve the editor geometry.
//
// One instance, created on first use (the editor event hub creates it) and freed by the library's
// unit finalization. Main thread only: the host calls the detoured routines there.
#include <cstdint>

#include "hostapi/HostAPI.h"
#include "hostapi/HostKernel.h"
#include "Penmark/OvIDENotifiers.h"
#include "rtl/Object.h"

namespace penmark {

using TSetEditViewProc = hostapi::TSetEditViewRoutine;
using TGetHSAEditViewProc = hostapi::TGetHSAEditViewRoutine;
using TLineIsElidedProc = hostapi::TLineIsElidedRoutine;
using TPointFromEdPosProc = hostapi::TPointFromEdPosRoutine;
using TMoveViewToCursorProc = hostapi::TMoveViewToCursorRoutine;

// The detour of the host's set-edit-view routine: installed from construction until it is disabled or
// destroyed.
class TEditViewProcDetour : public rtl::TObject {
  OV_CLASS(TEditViewProcDetour, rtl::TObject)
public:
  // Both routines are required ("Target or replacement methods are not assigned"); installs the detour.
  TEditViewProcDetour(TSetEditViewProc TargetProc, TSetEditViewProc InterceptProc);
  ~TEditViewProcDetour() override;

  // Intercepts the target with the replacement unless installed; raises when the host has no
  // patchable slot for the target.
  void Enable();
  // Removes the interception when installed; a failing removal is swallowed.
  void Disable();
  bool GetInstalled() const { return FTrampoline != nullptr; }
  // Runs the host's own routine; assertion failure while the detour is not installed.
  TSetEditViewProc GetTrampoline() const;

private:
  TSetEditViewProc FTargetProc;
  TSetEditViewProc FInterceptProc;
  TSetEditViewProc FTrampoline = nullptr;
};

class TIDEMethodHooks : public rtl::TObject {
  OV_CLASS(TIDEMethodHooks, rtl::TObject)
public:
  // Binds the code-editor routines of the host's core package (the first loaded module whose file
  // name starts with "hostkernel" without regard to case) and installs the set-edit-view detour.
  // Becomes the one instance; assertion failures for a second instance ("Creating multiple instances
  // of singleton TEditorMethodHooks"), a missing package ("Could not find hostkernel*.bpl") and each
  // missing routine ("Could not find code editor <name> method", looked up in the order
  // GetHSAEditView, LineIsElided, SetEditView, PointFromEdPos).
  TIDEMethodHooks();
  // Removes both detours; no longer the instance.
  ~TIDEMethodHooks() override;

  TGetHSAEditViewProc GetGetHSAEditView() const { return FGetHSAEditView; }
  TLineIsElidedProc GetLineIsElided() const { return FLineIsElided; }
  TPointFromEdPosProc GetPointFromEditorPos() const { return FPointFromEditorPos; }

  TEditViewProcDetour* GetSetEditViewHook() const { return FSetEditViewHook; }
  // Whether the move-to-cursor detour is installed (at the first bound view that finds a top view).
  bool GetMoveViewToCursorHooked() const { return FTrampolineMoveViewToCursor != nullptr; }

private:
  static void HookedSetEditView(rtl::TObject* Sender, rtl::TObject* EditView);
  static void HookedMoveViewToCursor(hostapi::IHSAEditView* Self);
  void InstallMoveViewToCursorHook();

  TEditViewProcDetour* FSetEditViewHook = nullptr;
  TMoveViewToCursorProc FTrampolineMoveViewToCursor = nullptr;
  TGetHSAEditViewProc FGetHSAEditView = nullptr;
  TLineIsElidedProc FLineIsElided = nullptr;
  TPointFromEdPosProc FPointFromEditorPos = nullptr;
};

// The callback every edit-view paint notifier of the hub gets: after the host painted a line it makes a
// paint context for (Editor, -1, logical line) and hands it to the painter's listeners (creating the
// painter if needed); whatever goes wrong there is swallowed, so the host's painting never sees it.
TPaintLineCallback PaintLineCallback();

// The instance, created with the host's core package on the first call.
TIDEMethodHooks* IDEMethodHooks();
// The instance, or nil; never creates it.
TIDEMethodHooks* IDEMethodHooksNoCreate();

// Unit finalization: frees the instance (exceptions while it goes are swallowed).
void FinalizeOvIDEMethodHooks();

}  // namespace penmark
