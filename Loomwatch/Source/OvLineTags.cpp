/*
 * Shows a debugged thread's position in the code editor, with labels on lines where it has frames
 * and a draggable gutter badge that moves its execution point. TTagBase ties a tag to an editor
 * and line and runs its hint: MouseEnter starts a timer, the timer's tick opens the hint window,
 * and MouseLeave closes it. TTag adds cached widths and colours, and TCallStackTag supplies the
 * measuring and painting. TMarker keeps its drag state between MouseBeginDrag, MouseMove and
 * MouseEndDrag, which must come in that order. Editor services are fetched anew for each
 * operation, because the library behind them may be unbound at some point.
 */
#include "Loomwatch/Source/OvLineTags.h"

#include <algorithm>
#include <cmath>

#include "Loomwatch/Source/OvBreakpoint.h"
#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvWizardHelpers.h"
#include "Shared/OvColorUtils.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/Method.h"
#include "vcl/Forms.h"
#include "vcl/HintWindow.h"
#include "win/Cursors.h"
#include "win/Windows.h"

namespace loomwatch {

using penmark::IOvEditorLine;
using penmark::TEditorDisplayItem;

OV_DEFINE_CLASS(TTagBase, "OvLineTags") {}
OV_DEFINE_CLASS(TTag, "OvLineTags") {}
OV_DEFINE_CLASS(TCallStackTag, "OvLineTags") {}
OV_DEFINE_CLASS(TMarker, "OvLineTags") {}

// Must have run before CursorAtPos results are used, since that method returns only these two
// table indices. The images are loaded from the plug-in's own module, not from the host's
// executable.
void LoadTagCursors() {
  if (!vcl::Screen) return;
  vcl::Screen->SetCursors(crHandOpen, win::LoadCursorW(PluginModule(), "HANDOPEN"));
  vcl::Screen->SetCursors(crHandClosed, win::LoadCursorW(PluginModule(), "HANDCLOSED"));
}

namespace {

// ColorToRGB turns symbolic system colours into real RGB values, so that callers can mix the
// result. Default is returned as given when no options are bound.
vcl::TColor EditorColor(TEditorDisplayItem Item, vcl::TColor Default) {
  rtl::IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions();
  return Options ? vcl::ColorToRGB(Options->GetColor(Item)) : Default;
}

// Round half to even, as the tag sizes are specified.
int32_t RoundEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

}  // namespace

vcl::TColor EditorNormalTextColor() { return EditorColor(TEditorDisplayItem::ecNormalText, vcl::clBlack); }

// --- TTagBase ------------------------------------------------------------------------------------

TTagBase::TTagBase(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor) : FEditor(AEditor), FLine(ALine), FColor(AColor) {
  // Makes the new tag visible at once; the destructor repaints the same way to erase it.
  RepaintLine();
}

TTagBase::~TTagBase() {
  FHintWindow.reset();
  // The provider may have gone with the library: only a bound notifier is asked.
  if (FHintTimerId != -1 && BoundEditorNotifier()) {
    // The timer holds a method bound to this object, so it has to be removed before the object is
    // gone. GetTimerProvider can throw, and an exception leaving a destructor would end the
    // process, hence the catch.
    try {
      if (rtl::IPtr<penmark::IOvTimerProvider> Provider = GetTimerProvider()) Provider->RemoveTimer(FHintTimerId);
    } catch (const std::exception&) {
    }
  }
  if (BoundEditorPainter()) RepaintLine();
}

void TTagBase::RepaintLine() {
  if (rtl::IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintEditorLogicalLine(FEditor, FLine);
}

// Walks from editor control to view to buffer and gives an empty string as soon as one link is
// missing. The execution point methods of TMarker take the empty name as a refusal.
std::string TTagBase::GetFilename() {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  rtl::IPtr<hostapi::IHSAEditView> View = Notifier && FEditor ? Notifier->GetViewForEditor(FEditor) : nullptr;
  rtl::IPtr<hostapi::IHSAEditBuffer> Buffer = View ? View->GetBuffer() : nullptr;
  return Buffer ? Buffer->GetFileName() : std::string();
}

rtl::IPtr<penmark::IOvTimerProvider> TTagBase::GetTimerProvider() {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  rtl::IPtr<penmark::IOvTimerProvider> Provider = Notifier ? rtl::Supports<penmark::IOvTimerProvider>(Notifier.Get()) : nullptr;
  if (!Provider) throw rtl::Exception("TTagBase: unsupported interface in Penmark: IOvTimerProvider");
  return Provider;
}

// Tags without a hint leave before the provider is requested, so they neither create a timer nor
// meet its exception. The timer is created on the first entry only and re-enabled afterwards, so
// one tag never owns two.
void TTagBase::MouseEnter(const rtl::TPoint&) {
  FMouseOver = true;
  if (!ShouldShowHint()) return;
  rtl::IPtr<penmark::IOvTimerProvider> Provider = GetTimerProvider();
  if (FHintTimerId == -1)
    FHintTimerId = Provider->AddTimer(TagHintDelayMs, true, rtl::MakeMethod(this, &TTagBase::HintTimerTick));
  else
    Provider->EnableTimer(FHintTimerId, true);
}

void TTagBase::MouseLeave() {
  FMouseOver = false;
  HideHint();
}

// Serves two phases with one timer. While the mouse is over the tag and no window exists, a tick
// opens the hint. Once it is open, later ticks poll whether it may stay: it closes when the cursor
// is outside the editor's client area, its position can't be read, or the application is inactive.
// This also covers the case where no MouseLeave arrives.
void TTagBase::HintTimerTick(rtl::TObject*) {
  if (FMouseOver && !FHintWindow) {
    ShowHint();
    return;
  }
  if (!FHintWindow) return;
  bool InClient = false;
  rtl::TPoint Cursor;
  if (FEditor && win::GetCursorPos(&Cursor)) InClient = FEditor->GetClientRect().Contains(FEditor->ScreenToClient(Cursor));
  if (!FMouseOver || !InClient || !vcl::Application->GetActive()) HideHint();
}

void TTagBase::ShowHint() {
  const std::string Text = HintText();
  // With no text no window is created, so the next tick simply tries again.
  if (Text.empty()) return;
  OV_ASSERT(!FHintWindow);
  FHintWindow = std::make_unique<vcl::THintWindow>();
  vcl::TCustomForm* Main = vcl::Application->GetMainForm();
  // Long text wraps at half the main form's width, for example 600 pixels for a form 1200 wide;
  // without a main form the screen's width is used.
  const int MaxWidth = Main ? Main->GetWidth() / 2 : vcl::Screen->GetWidth() / 2;
  rtl::TRect R = FHintWindow->CalcHintRect(MaxWidth, Text);
  rtl::TPoint At;
  win::GetCursorPos(&At);
  // Moves the hint down by half the cursor's height, 16 pixels for a 32 pixel cursor, so that the
  // pointer covers less of it.
  At.Y += win::GetSystemMetrics(win::SM_CYCURSOR) / 2;
  R.Offset(At.X, At.Y);
  FHintWindow->ActivateHint(R, Text);
}

void TTagBase::HideHint() {
  FHintWindow.reset();
  // The timer is only disabled here and keeps its id for the next MouseEnter; the destructor
  // removes it.
  if (FHintTimerId == -1) return;
  try {
    GetTimerProvider()->EnableTimer(FHintTimerId, false);
  } catch (const std::exception&) {
    // No provider any more: there is no timer to stop either.
  }
}

// --- TTag ----------------------------------------------------------------------------------------

TTag::TTag(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor, std::string AText)
    : TTagBase(AEditor, ALine, AColor), FText(std::move(AText)) {}

void TTag::InitColors() {
  FBackgroundColor = GetBackgroundColor();
  FTextColor = GetTextColor();
}

vcl::TColor TTag::GetTextColor() {
  return IsIDEThemeDark() ? EditorNormalTextColor() : EditorBackgroundColor();
}

void TTag::SetCollapsed(bool Value) {
  if (Value == FCollapsed) return;
  FCollapsed = Value;
  // Only FWidth depends on the current collapse state. The other two widths are measured for a
  // fixed state and stay valid.
  FWidth = -1;
}

void TTag::SetAdjacent(bool Value) {
  if (Value == FAdjacent) return;
  FAdjacent = Value;
  FWidth = -1;
  FWidthUncollapsed = -1;
}

// Asks any editor that has the file open, not just FEditor. Only a height of at least 1 is cached,
// so a call made while the line has no layout is retried later.
int32_t TTag::GetLineHeight() {
  if (FLineHeight >= 1) return FLineHeight;
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (!Notifier) return FLineHeight;
  vcl::TWinControl* Editor = Notifier->GetAnyEditorForFilename(GetFilename());
  rtl::IPtr<penmark::IOvEditorState> State = Editor ? Notifier->GetEditorState(Editor) : nullptr;
  rtl::IPtr<IOvEditorLine> Line = State ? State->GetLogicalLineState(FLine) : nullptr;
  if (Line) {
    const int32_t H = Line->GetCodeRect().Height();
    if (H >= 1) FLineHeight = H;
  }
  return FLineHeight;
}

int32_t TTag::GetWidth() {
  if (FWidth < 0) FWidth = MeasureWidth(GetLineHeight(), FAdjacent, false, FCollapsed);
  return FWidth;
}

int32_t TTag::GetWidthCollapsed() {
  if (FWidthCollapsed <= 0) FWidthCollapsed = MeasureWidth(GetLineHeight(), FAdjacent, true, false);
  return FWidthCollapsed;
}

int32_t TTag::GetWidthUncollapsed() {
  if (FWidthUncollapsed < 0) FWidthUncollapsed = MeasureWidth(GetLineHeight(), FAdjacent, false, false);
  return FWidthUncollapsed;
}

void TTag::SetupFont(vcl::TFont* Font, int32_t LineHeight) {
  Font->Assign(vcl::Screen->GetMessageFont());
  // The factor 0.8 decides for lines below 20 pixels, the subtraction above that. A height of 16
  // gives max(13, 12) = 13, and 30 gives max(24, 26) = 26.
  Font->SetHeight(std::max(RoundEven(LineHeight * 0.8), LineHeight - 4));
  Font->SetColor(FTextColor);
}

// --- TCallStackTag -------------------------------------------------------------------------------

TCallStackTag::TCallStackTag(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor, std::string AText, bool ATopOfStack,
                             bool ACurrentThread, uint32_t AThreadID)
    : TTag(AEditor, ALine, AColor, std::move(AText)), FTopOfStack(ATopOfStack), FIsCurrentThread(ACurrentThread), FThreadID(AThreadID) {
  // Has to wait for this constructor's body: during TTag's constructor the virtual call would not
  // reach this class's overrides, and FTopOfStack would not be set yet.
  InitColors();
}

// In a light theme only the top frame's tag has a background mixed from the thread's colour, so
// only it takes the editor's background as text colour. The other tags have a background mixed
// from neutral editor colours and need the normal text colour.
vcl::TColor TCallStackTag::GetTextColor() {
  if (IsIDEThemeDark()) return EditorNormalTextColor();
  return FTopOfStack ? EditorBackgroundColor() : EditorNormalTextColor();
}

vcl::TColor TCallStackTag::GetBackgroundColor() {
  if (FTopOfStack) return penmark::MixColors(FColor, EditorBackgroundColor(), 0.7);
  return penmark::MixColors(EditorNormalTextColor(), EditorBackgroundColor(), 0.9);
}

void TCallStackTag::SetupFont(vcl::TFont* Font, int32_t LineHeight) {
  TTag::SetupFont(Font, LineHeight);
  if (FTopOfStack) Font->SetStyle(Font->GetStyle() + vcl::TFontStyle::fsBold);
  // Replaces the colour TTag::SetupFont took from the value stored at construction, so a theme
  // change since then is respected.
  Font->SetColor(GetTextColor());
}

// With a line height of 16 the base is 24. A collapsed tag is 24 - 4 + 1 = 21 wide, and an
// expanded one with 50 pixels of text is 74. Halves round to even, so a height of 15 gives a base
// of 22 and 17 gives 26.
int32_t TCallStackTag::MeasureWidth(int32_t LineHeight, bool, bool MeasureCollapsed, bool Collapsed) {
  const int32_t Base = RoundEven(LineHeight * 1.5);
  if (MeasureCollapsed || Collapsed) return Base - LineHeight / 4 + 1;
  // The bitmap is never shown; it only provides a canvas for measuring. The font must be the one
  // Paint uses, including bold for the top frame, or the text would not fit its tag.
  vcl::TBitmap Bitmap;
  Bitmap.SetSize(2, 2);
  SetupFont(Bitmap.GetCanvas()->GetFont(), LineHeight);
  return Base + Bitmap.GetCanvas()->TextWidth(FText);
}

void TCallStackTag::SetCollapsed(bool Value) { TTag::SetCollapsed(FIsCurrentThread ? false : Value); }

void TCallStackTag::Paint(vcl::TCanvas* Canvas, const rtl::TRect& LineRect, int32_t RightEdge, IOvEditorLine*) {
  rtl::TRect R = LineRect;
  R.Right = RightEdge + 1;
  // An adjacent tag reaches half its height further right. With RightEdge 500, width 74 and height
  // 16 it spans 426 to 509 instead of 426 to 501.
  if (FAdjacent) R.Right += R.Height() / 2;
  R.Left = RightEdge - GetWidth();
  if (FCollapsed) {
    PaintCallStackTag(Canvas, R, FColor, EditorBackgroundColor(), FAdjacent, FTopOfStack, nullptr, "");
    return;
  }
  vcl::TFont Font;
  SetupFont(&Font, LineRect.Height());
  PaintCallStackTag(Canvas, R, FColor, EditorBackgroundColor(), FAdjacent, FTopOfStack, &Font, FText);
}

void TCallStackTag::MouseLeftDoubleClick(const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState, bool& Handled) {
  Handled = true;
  // The thread is looked up by id at the time of the click, because it may have ended since the
  // tag was made. A thread that is found implies a process, so Process needs no check of its own
  // below.
  rtl::IPtr<IOvProcess> Process = ProcessList() ? rtl::IPtr<IOvProcess>(ProcessList()->GetCurrentProcess()) : nullptr;
  rtl::IPtr<IOvThread> Thread = Process ? Process->GetThreadById(FThreadID) : nullptr;
  if (Thread && Process->CanSetCurrentThread()) Process->SetCurrentThread(Thread.Get());
}

// --- TMarker -------------------------------------------------------------------------------------

TMarker::TMarker(vcl::TWinControl* AEditor, int32_t ALine, vcl::TColor AColor, uint32_t AThreadId)
    : TTagBase(AEditor, ALine, AColor), FThreadId(AThreadId) {
  UpdateBreakpoints();
}

void TMarker::UpdateBreakpoints() {
  TMarkerBreakpointState State = TMarkerBreakpointState::mbNone;
  if (rtl::IPtr<hostapi::IHSABreakpoint> B = FindSourceBreakpoint(GetFilename(), FLine))
    State = B->GetEnabled() ? TMarkerBreakpointState::mbEnabled : TMarkerBreakpointState::mbDisabled;
  // Repaints only on a real change, so this can be called often at little cost.
  if (State == FBreakpointState) return;
  FBreakpointState = State;
  RepaintLine();
}

void TMarker::Paint(vcl::TCanvas* Canvas, const rtl::TRect& MarkerRect, const rtl::TRect&, int32_t LineNum, IOvEditorLine*,
                    uint8_t Alpha) {
  vcl::TFont Font;
  if (rtl::IPtr<penmark::IOvEditorOptions> Options = BoundEditorOptions()) Options->GetEditorFont(&Font);
  Font.SetColor(IsIDEThemeDark() ? EditorNormalTextColor() : EditorBackgroundColor());
  Font.SetStyle(Font.GetStyle() + vcl::TFontStyle::fsBold);
  PaintMarkerBadge(Canvas, std::to_string(LineNum), MarkerRect, Alpha, &Font, FColor);
}

void TMarker::PaintAdditional(vcl::TCanvas* Canvas, const rtl::TRect& MarkerRect, const rtl::TRect& GutterRect, int32_t LineNum,
                              IOvEditorLine* Line) {
  // Previews the drop: a second badge at alpha 160 on the line under the mouse, shown only if the
  // execution point may move there.
  if (Dragging() && LineNum == FDragOverLine && FCanDragOverCurrentLine) Paint(Canvas, MarkerRect, GutterRect, LineNum, Line, 160);
}

vcl::TCursor TMarker::CursorAtPos(const rtl::TPoint&, const rtl::TPoint&) {
  // The badge fills the gutter's width: the open hand anywhere on it.
  return Dragging() ? crHandClosed : crHandOpen;
}

// Returns -1 when there is no editor state or no character position under the point. The drag
// fields use the same value for "no line".
int32_t TMarker::LineAtClientPos(const rtl::TPoint& ClientPos) {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  rtl::IPtr<penmark::IOvEditorState> State = Notifier ? Notifier->GetEditorState(FEditor) : nullptr;
  int32_t Column = 0, Line = 0;
  if (!State || !State->PointToCharacterPos(ClientPos, Column, Line)) return -1;
  return Line;
}

bool TMarker::MouseBeginDrag(const rtl::TPoint& ClientPos, const rtl::TPoint&, penmark::TOvMouseButtons, vcl::TShiftState) {
  // Setting this field is what makes Dragging() true; a failed hit test leaves it at -1, so no
  // drag starts.
  FDragStartLine = LineAtClientPos(ClientPos);
  if (FDragStartLine == -1) return false;
  // Clears what an earlier drag may have left. If no view is found, the drag still goes ahead and
  // RestoreCaret does nothing.
  FCaretSaved = false;
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (rtl::IPtr<hostapi::IHSAEditView> View = Notifier ? Notifier->GetViewForEditor(FEditor) : nullptr) {
    const hostapi::THSAEditPos Caret = View->GetCursorPos();
    FCaretCol = Caret.Col;
    FCaretLine = Caret.Line;
    FCaretSaved = true;
  }
  return true;
}

void TMarker::RestoreCaret() {
  if (!FCaretSaved) return;
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (rtl::IPtr<hostapi::IHSAEditView> View = Notifier ? Notifier->GetViewForEditor(FEditor) : nullptr)
    View->SetCursorPos(penmark::MakeEditPos(FCaretCol, FCaretLine));
}

void TMarker::MouseMove(const rtl::TPoint& ClientPos, const rtl::TPoint&) {
  if (!Dragging()) return;
  const int32_t Line = LineAtClientPos(ClientPos);
  // Asks the host once per line entered rather than on each mouse movement.
  if (Line == FDragOverLine) return;
  // The host answers by the caret: the check moves it, so it goes back to where the user left it.
  FCanDragOverCurrentLine = Line != -1 && CanMoveExecutionPointTo(Line);
  RestoreCaret();
  // Both lines need it: going from 12 to 15 draws the preview on 15 and erases it from 12.
  RepaintLogicalLine(Line);
  RepaintLogicalLine(FDragOverLine);
  FDragOverLine = Line;
}

void TMarker::MouseEndDrag(const rtl::TPoint&) {
  // The move may rebuild the thread's tags and drop this marker: it stays alive for this call.
  rtl::IPtr<IMarker> Self(static_cast<IMarker*>(this));
  // The target is the last line MouseMove saw, not the release position. The fields are reset
  // before the move, so painting triggered by it no longer sees a drag. A release without any
  // movement leaves Over at -1 and moves nothing.
  const int32_t Start = FDragStartLine, Over = FDragOverLine;
  FDragStartLine = -1;
  FDragOverLine = -1;
  const bool Moved = Over != -1 && MoveExecutionPointTo(Over);
  // After a successful move the caret is left where the move put it; only a refused or absent move
  // brings the user's position back.
  if (!Moved) RestoreCaret();
  FCaretSaved = false;
  RepaintLogicalLine(Start);
  RepaintLogicalLine(Over);
}

void TMarker::RepaintLogicalLine(int32_t Line) {
  // Lines count from 1, so this also filters the -1 of "no line" and callers can pass the drag
  // fields unchecked.
  if (Line < 1) return;
  if (rtl::IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintEditorLogicalLine(FEditor, Line);
}

namespace {

rtl::IPtr<IOvThread> ThreadOfCurrentProcess(uint32_t Id) {
  IOvProcess* Process = ProcessList() ? ProcessList()->GetCurrentProcess() : nullptr;
  return Process ? Process->GetThreadById(Id) : nullptr;
}

}  // namespace

// Callers must follow this with RestoreCaret, as the question itself can move the caret.
bool TMarker::CanMoveExecutionPointTo(int32_t Line) {
  const std::string File = GetFilename();
  rtl::IPtr<IOvThread> Thread = ThreadOfCurrentProcess(FThreadId);
  return !File.empty() && Thread && Thread->CanSetCurrentExecutionPoint(FEditor, File, Line);
}

// Checks again instead of relying on FCanDragOverCurrentLine, since the process or thread may have
// changed since the last mouse movement. False means nothing was moved.
bool TMarker::MoveExecutionPointTo(int32_t Line) {
  const std::string File = GetFilename();
  rtl::IPtr<IOvThread> Thread = ThreadOfCurrentProcess(FThreadId);
  if (File.empty() || !Thread || !Thread->CanSetCurrentExecutionPoint(FEditor, File, Line)) return false;
  // Held in a local so that the calls below don't read a member after the move has begun replacing
  // tags. The tags are updated after the move because they have to reflect the new position.
  vcl::TWinControl* Editor = FEditor;
  Thread->SetCurrentExecutionPoint(Editor, File, Line);
  Thread->UpdateTagsForEditor(Editor, true);
  return true;
}

// --- factories -----------------------------------------------------------------------------------

void CreateCallStackTag(vcl::TWinControl* Editor, int32_t Line, vcl::TColor Color, rtl::IPtr<ITagBase>& Tag, uint32_t ThreadID,
                        bool CurrentThread, bool TopOfStack, const std::string& Text) {
  rtl::IPtr<TCallStackTag> Made = rtl::New<TCallStackTag>(Editor, Line, Color, Text, TopOfStack, CurrentThread, ThreadID);
  // TCallStackTag contains ITagBase several times, through TTagBase, ITag and ICallStackTag, so a
  // direct conversion would be ambiguous. Going through ICallStackTag picks one of them.
  Tag = rtl::IPtr<ITagBase>(static_cast<ICallStackTag*>(Made.Get()));
}

void CreateMarker(vcl::TWinControl* Editor, int32_t Line, vcl::TColor Color, rtl::IPtr<IMarker>& Marker, uint32_t ThreadID) {
  rtl::IPtr<TMarker> Made = rtl::New<TMarker>(Editor, Line, Color, ThreadID);
  // IMarker occurs only once among TMarker's bases, so this conversion has a single possible
  // result.
  Marker = rtl::IPtr<IMarker>(static_cast<IMarker*>(Made.Get()));
}

}  // namespace loomwatch
