#pragma once
// The code-editor routines of the host's core package (the loaded module whose file name starts with
// "hostkernel"), which plug-ins bind by their exported names. Self is the host's own code-editor
// control or internal edit-view object, as the routine belongs to one or the other.
#include "hostapi/HostAPI.h"
#include "rtl/Geometry.h"
#include "rtl/Object.h"

namespace hostapi {

inline constexpr char HostKernelModulePrefix[] = "hostkernel";

// The internal edit-view object's public interface.
inline constexpr char GetHSAEditViewExportName[] = "@Editorbuffer@TEditView@GetHSAEditView$qqrv";
using TGetHSAEditViewRoutine = rtl::IPtr<IHSAEditView> (*)(rtl::TObject* Self);

// Whether line LineNum of the edit control is hidden inside a folded section.
inline constexpr char LineIsElidedExportName[] = "@Editorcontrol@TCustomEditControl@LineIsElided$qqri";
using TLineIsElidedRoutine = bool (*)(rtl::TObject* Self, int32_t LineNum);

// Binds an internal edit-view object (or none) to the edit control.
inline constexpr char SetEditViewExportName[] =
    "@Editorcontrol@TCustomEditControl@SetEditView$qqrp22Editorbuffer@TEditView";
using TSetEditViewRoutine = void (*)(rtl::TObject* Self, rtl::TObject* EditView);

// The client point of an editor position in the edit control.
inline constexpr char PointFromEdPosExportName[] =
    "@Editorcontrol@TCustomEditControl@PointFromEdPos$qqrrx9Ek@TEdPosoo";
using TPointFromEdPosRoutine = rtl::TPoint (*)(rtl::TObject* Self, const THSAEditPos& EdPos, bool B1,
                                               bool B2);

}  // namespace hostapi
