/*
 * Draws breakpoint glyphs in the editor gutter and turns mouse presses there into breakpoint
 * changes in the host. UpdateBreakpoints fills the table in which painting, clicks and the menu
 * look lines up. The mouse handlers begin with TakeEditor, which sets the current editor and
 * position; moves and presses then call UpdateMouseOverLine, which sets the hovered line and asks
 * for repaints that reach Paint through AfterPaintLine. A left click acts on that hovered line, so
 * Paint's preview must match what ApplyGutterClick does. Clicks change the host's breakpoints and
 * leave the table to the next UpdateBreakpoints.
 */
#include "Loomwatch/Source/OvDebugGutterHandler.h"

#include <exception>

#include "Loomwatch/Source/OvBreakpoint.h"
#include "Loomwatch/Source/OvDebugBreakpointMenu.h"
#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvLineTagList.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "rtl/ClassBuilder.h"
#include "win/Windows.h"

namespace loomwatch {

using rtl::IPtr;
using namespace hostapi;

OV_DEFINE_CLASS(TDebugGutterHandler, "OvDebugGutterHandler") {}

namespace {

// The breakpoint cell: the leftmost 17 pixels of the gutter, whatever the gutter's width.
constexpr int32_t BreakpointCellLastX = 16;

TDebugGutterHandler* GGutterHandler = nullptr;

// GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the value
// negative.
bool ControlDown() { return win::GetKeyState(win::VK_CONTROL) < 0; }

// Answers false while there are no settings, so the features asked for through it are then off.
bool Setting(bool (TDebuggerSettings::*Get)() const) { return DebuggerSettings() && (DebuggerSettings()->*Get)(); }

void RepaintLine(const std::string& FileName, int32_t Line) {
  if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintEditorLogicalLine(FileName, Line);
}

void RepaintLine(vcl::TWinControl* Editor, int32_t Line) {
  if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintEditorLogicalLine(Editor, Line);
}

}  // namespace

TDebugGutterHandler::TDebugGutterHandler() {
  // The cast picks the base that implements the interface. The destructor casts the same way, so
  // Remove is given the same pointer as Add.
  if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter())
    Painter->GetOnPaintLine()->Add(IPtr<penmark::IOvEditorPaintEvents>(static_cast<penmark::IOvEditorPaintEvents*>(this)));
  if (IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier())
    Notifier->GetOnEditorMouse()->Add(IPtr<penmark::IOvEditorMouseEvents>(static_cast<penmark::IOvEditorMouseEvents*>(this)));
}

TDebugGutterHandler::~TDebugGutterHandler() {
  // An exception may not escape a destructor, as that would end the program. The table is cleared
  // after the block, so this happens even when leaving the lists fails.
  try {
    if (IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter())
      Painter->GetOnPaintLine()->Remove(IPtr<penmark::IOvEditorPaintEvents>(static_cast<penmark::IOvEditorPaintEvents*>(this)));
    if (IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier())
      Notifier->GetOnEditorMouse()->Remove(IPtr<penmark::IOvEditorMouseEvents>(static_cast<penmark::IOvEditorMouseEvents*>(this)));
  } catch (const std::exception&) {
  }
  FBreakpointsForFile.clear();
}

// --- the table -----------------------------------------------------------------------------------

void TDebugGutterHandler::RepaintBreakpointLines() {
  for (const auto& [File, Entries] : FBreakpointsForFile)
    for (const TBreakpointStateAtLine& E : Entries) RepaintLine(File, E.FLine);
}

void TDebugGutterHandler::UpdateBreakpoints() {
  // The first round asks for the lines that held a breakpoint until now, the second for those that
  // hold one after the rebuild. Once the table is cleared the old line numbers are lost, so
  // without the first round a deleted breakpoint's line would get no repaint request. With no host
  // services the table stays empty.
  RepaintBreakpointLines();
  FBreakpointsForFile.clear();
  IPtr<IHSADebuggerServices> Services = HostDebuggerServices();
  if (!Services) return;
  for (int32_t K = 0; K < Services->GetSourceBkptCount(); ++K) {
    IPtr<IHSABreakpoint> B = Services->GetSourceBkpt(K);
    // Entries without a file or a positive line belong to no gutter line. Keeping them out also
    // means that a lookup with line -1 or an empty file name finds nothing, which
    // ShowBreakpointMenuAtMouse relies on.
    if (!B || B->GetFileName().empty() || B->GetLineNumber() <= 0) continue;
    FBreakpointsForFile[B->GetFileName()].push_back(TBreakpointStateAtLine::Create(B->GetLineNumber(), B.Get()));
  }
  RepaintBreakpointLines();
}

// Scans in the table's order, so of several breakpoints on one line the first is the one painted,
// clicked and offered in the menu.
IPtr<IHSABreakpoint> TDebugGutterHandler::FindBreakpointAtLine(const std::string& FileName, int32_t Line) const {
  auto It = FBreakpointsForFile.find(FileName);
  if (It == FBreakpointsForFile.end()) return nullptr;
  for (const TBreakpointStateAtLine& E : It->second)
    if (E.FLine == Line) return E.FBreakpoint;
  return nullptr;
}

uint8_t TDebugGutterHandler::BreakpointDisplayStateAtLine(const std::string& FileName, int32_t Line) const {
  IPtr<IHSABreakpoint> B = FindBreakpointAtLine(FileName, Line);
  return B ? BreakpointDisplayState(B.Get()) : BreakpointNone;
}

// --- painting ------------------------------------------------------------------------------------

void TDebugGutterHandler::AfterPaintLine(penmark::IOvEditPaintContext* Context) {
  if (!Context || !Setting(&TDebuggerSettings::GetModernPaintBreakpoints)) return;
  IPtr<penmark::IOvEditorLine> LineState = Context->GetLineState();
  if (!LineState) return;
  rtl::TRect R = LineState->GetGutterRect();
  R.Right = R.Left + ScaleValue(Context->GetEditControl(), R.Width());
  Paint(Context, R);
}

void TDebugGutterHandler::Paint(penmark::IOvEditPaintContext* Context, const rtl::TRect& GutterRect) {
  vcl::TCanvas* Canvas = Context->GetCanvas();
  if (!Canvas) return;
  vcl::TWinControl* Editor = Context->GetEditControl();
  const std::string File = Context->GetFileName();
  const int32_t Line = Context->GetLogicalLineNum();
  IPtr<IHSABreakpoint> B = FindBreakpointAtLine(File, Line);
  const uint8_t State = B ? BreakpointDisplayState(B.Get()) : BreakpointNone;
  const vcl::TColor Color = BreakpointThreadColor(B.Get());
  const bool Marker = MarkerList() && MarkerList()->TagExistsOnEditorLine(Editor, Line);
  if (State != BreakpointNone) PaintBreakpointGlyph(Canvas, GutterRect, State, Marker ? 1 : 0, Color, Editor);
  // The editor is compared too, because another editor can show the same line number. The preview
  // goes over the glyph just painted: on a breakpoint, kind 4 (toggle) with Ctrl and 3 (delete)
  // without; on an empty line kind 2, with a grey disc under Ctrl because the new breakpoint will
  // be disabled.
  if (Line != FMouseOverLine || Editor != FCurrentEditor) return;
  const bool Ctrl = ControlDown();
  if (State != BreakpointNone)
    PaintBreakpointGlyph(Canvas, GutterRect, State, Ctrl ? 4 : 3, Color, Editor);
  else
    PaintBreakpointGlyph(Canvas, GutterRect, Ctrl ? BreakpointDisabled : BreakpointEnabled, 2, NoThreadColor, Editor);
}

// --- the mouse -----------------------------------------------------------------------------------

penmark::TOvMouseEvents TDebugGutterHandler::GetDesiredMouseEvents() {
  using E = penmark::TOvMouseEvent;
  return {E::meMouseMove, E::meButtonsUpDown};
}

int32_t TDebugGutterHandler::GutterLineAtPoint(const rtl::TPoint& ClientPos) {
  OV_ASSERT(FCurrentEditor != nullptr);
  if (!FCurrentEditor || !Setting(&TDebuggerSettings::GetModernPaintBreakpoints)) return -1;
  // Another window, such as a popup, may cover the editor at this point, or the point may lie
  // outside it; then no line counts as hit.
  if (win::WindowFromPoint(FCurrentEditor->ClientToScreen(ClientPos)) != FCurrentEditor->GetHandle()) return -1;
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  IPtr<penmark::IOvEditorState> State = Notifier ? Notifier->GetEditorState(FCurrentEditor) : nullptr;
  if (!State || !State->GetEditorRect().Contains(ClientPos)) return -1;
  // Both limits apply: in a gutter 40 wide, X 16 hits and 17 misses; in one 12 wide, X 12 already
  // misses.
  if (ClientPos.X >= ScaleValue(FCurrentEditor, State->GetGutterWidth()) || ClientPos.X > BreakpointCellLastX) return -1;
  int32_t Column = 0, Line = -1;
  if (!State->PointToCharacterPos(ClientPos, Column, Line)) return -1;
  return Line;
}

void TDebugGutterHandler::UpdateMouseOverLine(const rtl::TPoint& ClientPos) {
  if (!FCurrentEditor) {
    FMouseOverLine = -1;
    return;
  }
  // With mouse integration off the line becomes -1, so there is no hover mark and a left press
  // starts no click.
  const int32_t Line =
      Setting(&TDebuggerSettings::GetBreakpointsMouseIntegration) ? GutterLineAtPoint(ClientPos) : -1;
  const bool Ctrl = ControlDown();
  // Paint reads the Ctrl key itself; FControlPressed serves to notice that the key changed while
  // the pointer stayed on its line, since the preview then differs. If neither changed, no repaint
  // is requested.
  if (Line == FMouseOverLine && Ctrl == FControlPressed) return;
  if (FMouseOverLine != -1) RepaintLine(FCurrentEditor, FMouseOverLine);
  FMouseOverLine = Line;
  FControlPressed = Ctrl;
  if (FMouseOverLine != -1) RepaintLine(FCurrentEditor, FMouseOverLine);
}

void TDebugGutterHandler::TakeEditor(vcl::TWinControl* Control, const rtl::TPoint& ClientPos) {
  // Stored before the early return, since the menu opens at this position even when the editor
  // stays the same.
  FMouseClientPos = ClientPos;
  if (Control == FCurrentEditor) return;
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (Notifier && Notifier->IsIDEEditor(Control)) {
    // The hover mark of the editor left behind goes with it.
    if (FCurrentEditor && FMouseOverLine != -1) RepaintLine(FCurrentEditor, FMouseOverLine);
    FCurrentEditor = Control;
    // The old number belongs to the editor left behind; kept, it would mark the line of the same
    // number here.
    FMouseOverLine = -1;
  }
}

// A missing notifier, editor, view or buffer gives an empty name, on which ApplyGutterClick stops.
std::string TDebugGutterHandler::CurrentEditorFileName() {
  IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  IPtr<IHSAEditView> View = Notifier && FCurrentEditor ? Notifier->GetViewForEditor(FCurrentEditor) : nullptr;
  IPtr<IHSAEditBuffer> Buffer = View ? View->GetBuffer() : nullptr;
  return Buffer ? Buffer->GetFileName() : std::string();
}

void TDebugGutterHandler::MouseMove(vcl::TWinControl* Control, const rtl::TPoint& ClientPos, penmark::TOvMouseButtons,
                                    vcl::TShiftState, bool&) {
  TakeEditor(Control, ClientPos);
  UpdateMouseOverLine(ClientPos);
}

void TDebugGutterHandler::MouseLeftButtonDown(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                              penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) {
  TakeEditor(Control, ClientPos);
  UpdateMouseOverLine(ClientPos);
  if (FMouseOverLine != -1) {
    Handled = true;
    FLeftMouseDown = true;
  }
}

void TDebugGutterHandler::MouseLeftButtonUp(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                            penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) {
  TakeEditor(Control, ClientPos);
  // Only a press in a breakpoint cell makes a click: a drag from elsewhere ends here unchanged.
  if (FLeftMouseDown) ApplyGutterClick();
  Handled = FLeftMouseDown;
  FLeftMouseDown = false;
}

void TDebugGutterHandler::MouseRightButtonDown(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                               penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) {
  TakeEditor(Control, ClientPos);
  UpdateMouseOverLine(ClientPos);
  // Asks GutterLineAtPoint because FMouseOverLine stays -1 while mouse integration is off, and the
  // menu does not depend on that setting.
  const bool Hit = FCurrentEditor && GutterLineAtPoint(ClientPos) != -1;
  FRightMouseDown = Hit;
  if (!Setting(&TDebuggerSettings::GetReplaceBreakpointMenu)) {
    Handled = false;
    return;
  }
  Handled = Hit;
  if (Hit) ShowBreakpointMenuAtMouse();
}

void TDebugGutterHandler::MouseRightButtonUp(vcl::TWinControl* Control, const rtl::TPoint& ClientPos,
                                             penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) {
  TakeEditor(Control, ClientPos);
  Handled = Setting(&TDebuggerSettings::GetReplaceBreakpointMenu) && FCurrentEditor &&
            GutterLineAtPoint(ClientPos) != -1;
  FRightMouseDown = false;
}

void TDebugGutterHandler::ApplyGutterClick() {
  IPtr<IHSADebuggerServices> Services = HostDebuggerServices();
  if (FMouseOverLine == -1 || !Services) return;
  const std::string File = CurrentEditorFileName();
  if (File.empty()) return;
  const bool Ctrl = ControlDown();
  IPtr<IHSABreakpoint> B = FindBreakpointAtLine(File, FMouseOverLine);
  if (B) {
    if (Ctrl)
      B->SetEnabled(!B->GetEnabled());
    else
      Services->RemoveBreakpoint(B.Get());
    return;
  }
  IPtr<IHSABreakpoint> Made = Services->NewSourceBreakpoint(File, FMouseOverLine, Services->GetCurrentProcess().Get());
  if (Made && Ctrl) Made->SetEnabled(false);
}

void TDebugGutterHandler::ShowBreakpointMenuAtMouse() {
  if (!FCurrentEditor) return;
  const int32_t Line = FMouseOverLine != -1 ? FMouseOverLine : GutterLineAtPoint(FMouseClientPos);
  const std::string File = CurrentEditorFileName();
  IPtr<IHSABreakpoint> B = FindBreakpointAtLine(File, Line);
  if (!B) return;
  // The hover is cleared before the repaint request, so that Paint draws this line without its
  // preview; Line keeps the number for the call.
  FMouseOverLine = -1;
  RepaintLine(File, Line);
  TBreakpointPropertiesMenu::ShowBreakpointPropertiesMenu(B.Get(), FCurrentEditor, FMouseClientPos);
}

// --- the unit ------------------------------------------------------------------------------------

TDebugGutterHandler* DebugGutterHandler() { return GGutterHandler; }

void InitializeOvDebugGutterHandler() {
  OV_ASSERT(!GGutterHandler);
  GGutterHandler = new TDebugGutterHandler;
}

void FinalizeOvDebugGutterHandler() {
  TDebugGutterHandler* H = GGutterHandler;
  // Cleared first, so that DebugGutterHandler answers null while the object is being destroyed.
  GGutterHandler = nullptr;
  try {
    delete H;
  } catch (const std::exception&) {
  }
}

}  // namespace loomwatch
