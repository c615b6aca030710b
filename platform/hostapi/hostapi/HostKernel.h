#pragma once
// The code-editor routines of the host's core package (the loaded module whose file name starts with
// "hostkernel"), which plug-ins bind by their exported names. Self is the host's own code-editor
// control or internal edit-view object, as the routine belongs to one or the other.
//
// The host calls its set-edit-view routine, and every view's MoveViewToCursor, through patchable
// slots (see detours/Detours.h): the first under the address GetProcAddress answers for its name, the
// second as the method "MoveViewToCursor" of IHSAEditView.
//
// Geometry of the code editor: fixed character cells of 8 x 16 pixels, a 40-pixel gutter at the left
// of the client area, the view's top row at the top of the client area.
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

// The client point of an editor position in the edit control: the lower-left corner of the
// position's character cell, that is x of the cell's left edge (the gutter width plus 8 pixels per
// column right of the view's left column) and y of the cell's bottom edge, which is the top of the row
// below (16 pixels per row shown from the view's top row on, so line L has the rectangle from the
// point of line L - 1 to the point of line L). A line hidden in a fold lies in the row of the fold's
// first line; lines above the top row, line 0 and lines past the text continue the rows outwards.
// The flags do not change the result in this host.
inline constexpr char PointFromEdPosExportName[] =
    "@Editorcontrol@TCustomEditControl@PointFromEdPos$qqrrx9Ek@TEdPosoo";
using TPointFromEdPosRoutine = rtl::TPoint (*)(rtl::TObject* Self, const THSAEditPos& EdPos, bool B1,
                                               bool B2);

// A view's MoveViewToCursor as the host calls it through its slot, Self being the view.
using TMoveViewToCursorRoutine = void (*)(IHSAEditView* Self);

}  // namespace hostapi
