#pragma once
// The code editor's own handling of source breakpoints, as the IDE's editor has it: the leftmost
// BreakpointCellWidth pixels of the gutter show a line's breakpoint (a red disc when enabled, a grey
// ring when disabled); a left click there sets a breakpoint on the line or removes the one there, and
// a right click on a breakpoint opens the breakpoint menu "EditorBreakpointMenu" ("&Enabled", checked
// while enabled; "Breakpoint &Properties...") instead of the editor's local menu.
//
// A plug-in that paints breakpoints itself paints over the glyph; one that takes the mouse in the
// gutter marks the messages handled, and the editor then neither toggles nor opens its menu.
#include <cstdint>
#include <string>

#include "hostapi/HostDebugger.h"
#include "rtl/Geometry.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

namespace host {

class THost;

inline constexpr int32_t BreakpointCellWidth = 16;
inline constexpr char BreakpointMenuName[] = "EditorBreakpointMenu";

// Paints the breakpoint glyph of FileName's Line into the gutter rectangle of its row (nothing
// without a breakpoint there).
void PaintEditorBreakpointGlyph(THost* Host, vcl::TCanvas* Canvas, const rtl::TRect& Gutter,
                                const std::string& FileName, int32_t Line);
// The editor's click on a line's breakpoint cell: a new breakpoint, or the one there removed.
void ToggleEditorBreakpoint(THost* Host, const std::string& FileName, int32_t Line);

// The editor's breakpoint menu (owned by the edit window).
class TEditorBreakpointMenu : public vcl::TPopupMenu {
  OV_CLASS(TEditorBreakpointMenu, vcl::TPopupMenu)
public:
  explicit TEditorBreakpointMenu(rtl::TComponent* AOwner = nullptr);
  // Opens the menu for Breakpoint at the screen point.
  void PopupFor(hostapi::IHSABreakpoint* Breakpoint, const rtl::TPoint& Screen);
  hostapi::IHSABreakpoint* GetBreakpoint() const { return FBreakpoint.Get(); }

private:
  void EnabledClick(rtl::TObject* Sender);
  void PropertiesClick(rtl::TObject* Sender);

  vcl::TMenuItem* FEnabled;
  rtl::IPtr<hostapi::IHSABreakpoint> FBreakpoint;
};

}  // namespace host
