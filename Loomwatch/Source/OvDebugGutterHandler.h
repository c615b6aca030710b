#pragma once
// The plug-in's breakpoints in the code editor's gutter: it paints the host's source breakpoints with
// its own glyphs (enabled, disabled, invalid; coloured by the thread a breakpoint is bound to; marked
// on the execution point's line), lets the user add, remove, enable and disable them with the mouse in
// the breakpoint cell (the leftmost 17 pixels of the gutter) and opens the plug-in's breakpoint menu
// on a right press there.
//
// It keeps a table per file (names compared without regard to case) of the host's source breakpoints
// in the host's order, rebuilt whenever the host reports a breakpoint added, deleted or changed (the
// process list calls UpdateBreakpoints). It listens to the editor library's line painting (added at
// the end, after the tag lists) and editor mouse events.
//
// A left release changes a breakpoint only after a left press in a breakpoint cell, so a selection or
// a marker dragged into the gutter changes nothing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/SysUtils.h"
#include "Shared/OvRefcountedObjects.h"
#include "hostapi/HostDebugger.h"

namespace loomwatch {

// File names compare without regard to case.
struct TFileNameLess {
  bool operator()(const std::string& A, const std::string& B) const { return rtl::AnsiCompareText(A, B) < 0; }
};

struct TBreakpointStateAtLine {
  int32_t FLine = 0;
  rtl::IPtr<hostapi::IHSABreakpoint> FBreakpoint;
  static TBreakpointStateAtLine Create(int32_t ALine, hostapi::IHSABreakpoint* Breakpoint) {
    return {ALine, rtl::IPtr<hostapi::IHSABreakpoint>(Breakpoint)};
  }
};

class TDebugGutterHandler : public penmark::TNonRefcountedObject,
                            public penmark::IOvEditorPaintEvents,
                            public penmark::IOvEditorMouseEvents {
  OV_CLASS(TDebugGutterHandler, penmark::TNonRefcountedObject)
  OV_INTERFACES(penmark::TNonRefcountedObject, penmark::IOvEditorPaintEvents, penmark::IOvEditorMouseEvents)
public:
  // Subscribes to the library's painter (at the end) and notifier.
  TDebugGutterHandler();
  // Leaves both lists while the library is bound (errors swallowed).
  ~TDebugGutterHandler() override;

  void UpdateBreakpoints();
  rtl::IPtr<hostapi::IHSABreakpoint> FindBreakpointAtLine(const std::string& FileName, int32_t Line) const;
  uint8_t BreakpointDisplayStateAtLine(const std::string& FileName, int32_t Line) const;
  void Paint(penmark::IOvEditPaintContext* Context, const rtl::TRect& GutterRect);
  // The logical line whose breakpoint cell holds ClientPos in the current editor, -1 for none.
  int32_t GutterLineAtPoint(const rtl::TPoint& ClientPos);

  int32_t GetMouseOverLine() const { return FMouseOverLine; }
  vcl::TWinControl* GetCurrentEditor() const { return FCurrentEditor; }
  // The table: file name -> its breakpoints in the host's order.
  const std::map<std::string, std::vector<TBreakpointStateAtLine>, TFileNameLess>& Table() const {
    return FBreakpointsForFile;
  }

  // IOvEditorPaintEvents
  void BeforePaintLine(penmark::IOvEditPaintContext*) override {}
  void AfterPaintLine(penmark::IOvEditPaintContext* Context) override;

  // IOvEditorMouseEvents
  penmark::TOvMouseEvents GetDesiredMouseEvents() override;
  void MouseMove(vcl::TWinControl* Control, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                 vcl::TShiftState Shift, bool& Handled) override;
  void MouseLeftButtonDown(vcl::TWinControl* Control, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                           vcl::TShiftState Shift, bool& Handled) override;
  void MouseLeftButtonUp(vcl::TWinControl* Control, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                         vcl::TShiftState Shift, bool& Handled) override;
  void MouseRightButtonDown(vcl::TWinControl* Control, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                            vcl::TShiftState Shift, bool& Handled) override;
  void MouseRightButtonUp(vcl::TWinControl* Control, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons Buttons,
                          vcl::TShiftState Shift, bool& Handled) override;
  void MouseLeftClick(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                      bool&) override {}
  void MouseLeftDoubleClick(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                            bool&) override {}
  void MouseRightClick(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                       bool&) override {}
  void MouseRightDoubleClick(vcl::TWinControl*, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState,
                             bool&) override {}

private:
  void RepaintBreakpointLines();
  void UpdateMouseOverLine(const rtl::TPoint& ClientPos);
  void TakeEditor(vcl::TWinControl* Control, const rtl::TPoint& ClientPos);
  std::string CurrentEditorFileName();
  void ApplyGutterClick();
  void ShowBreakpointMenuAtMouse();

  vcl::TWinControl* FCurrentEditor = nullptr;
  int32_t FMouseOverLine = -1;
  bool FControlPressed = false;
  rtl::TPoint FMouseClientPos{0, 0};
  bool FLeftMouseDown = false;
  bool FRightMouseDown = false;
  std::map<std::string, std::vector<TBreakpointStateAtLine>, TFileNameLess> FBreakpointsForFile;
};

// The unit's gutter handler: made by its initialization (after the settings and tag lists), freed by
// its finalization (errors swallowed); nil outside.
TDebugGutterHandler* DebugGutterHandler();
void InitializeOvDebugGutterHandler();
void FinalizeOvDebugGutterHandler();

}  // namespace loomwatch
