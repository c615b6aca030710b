/*
 * Marks whole editors, rectangles or single file lines as needing repaint, and passes the events
 * before and after a line is painted on to subscribers. Calls that name a file or mean the top
 * editor first resolve to editor controls and then use the per-control methods. The painting
 * itself comes later, when Windows handles the invalidated area. One shared instance is created on
 * first use and released by FinalizeOvEditorPainter.
 */
#include "Penmark/OvEditorPainter.h"

#include <exception>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "vcl/Controls.h"
#include "win/Windows.h"

namespace penmark {

OV_DEFINE_CLASS(TEditorPainter, "OvEditorPainter") {}

namespace {

TEditorPainter* GPainter = nullptr;
// Counts constructed painters apart from GPainter, which is set only after construction and would
// miss an instance made directly.
int GInstanceCount = 0;

// A file open in several editors gets the action once for each listed control; with none open
// nothing happens.
void ForEachEditorOf(const std::string& Filename, const std::function<void(vcl::TWinControl*)>& Action) {
  rtl::IPtr<IOvAPIReadOnlyList<vcl::TWinControl>> Editors = EditorNotifier()->GetEditorsForFilename(Filename);
  for (int32_t K = 0; K < Editors->GetCount(); ++K) Action(Editors->GetItem(K));
}

}  // namespace

TEditorPainter::TEditorPainter() {
  OV_ASSERT(GInstanceCount == 0, "Creating second instance of singleton TEditorPainter");
  ++GInstanceCount;
  // Records that this instance has raised the count, so the destructor lowers it only in that
  // case.
  FCounted = true;
  FOnPaintLineEvents = rtl::New<TMulticastInterfaceList<IOvEditorPaintEvents>>();
  IDEMethodHooks();
}

TEditorPainter::~TEditorPainter() {
  FOnPaintLineEvents.Reset();
  if (FCounted) --GInstanceCount;
  if (GPainter == this) GPainter = nullptr;
}

void TEditorPainter::RepaintEditor(vcl::TWinControl* Editor) {
  if (Editor) Editor->Invalidate();
}

void TEditorPainter::RepaintEditorRect(vcl::TWinControl* Editor, rtl::TRect ARect) {
  // Testing for a handle first avoids creating a window just to invalidate it. The final 0 leaves
  // the background unerased, which reduces flicker.
  if (Editor && Editor->HandleAllocated()) win::InvalidateRect(Editor->GetHandle(), &ARect, 0);
}

void TEditorPainter::RepaintEditorLogicalLine(vcl::TWinControl* Editor, int32_t Line) {
  if (!Editor || !Editor->HandleAllocated()) return;
  rtl::IPtr<IOvEditorState> State = EditorNotifier()->GetEditorState(Editor);
  if (!State) return;
  // The line state is never null, so the chain needs no check. A line hidden in a fold has no row
  // of its own and also ends up with an empty rectangle.
  const rtl::TRect R = State->GetLogicalLineState(Line)->GetWholeRect();
  // A line that is not on screen has an empty rectangle: nothing to repaint.
  if (!R.IsEmpty()) win::InvalidateRect(Editor->GetHandle(), &R, 0);
}

void TEditorPainter::RepaintEditor(const std::string& Filename) {
  ForEachEditorOf(Filename, [this](vcl::TWinControl* E) { RepaintEditor(E); });
}

void TEditorPainter::RepaintEditorRect(const std::string& Filename, rtl::TRect ARect) {
  ForEachEditorOf(Filename, [&](vcl::TWinControl* E) { RepaintEditorRect(E, ARect); });
}

void TEditorPainter::RepaintEditorLogicalLine(const std::string& Filename, int32_t Line) {
  ForEachEditorOf(Filename, [&](vcl::TWinControl* E) { RepaintEditorLogicalLine(E, Line); });
}

vcl::TWinControl* TEditorPainter::TopEditor() {
  rtl::IPtr<hostapi::IHSAEditView> Top = GetTopEditView();
  // Null without a top view, which turns the three top-editor methods into no-ops.
  return Top ? EditorNotifier()->GetEditorForView(Top.Get()) : nullptr;
}

void TEditorPainter::RepaintTopEditor() {
  if (vcl::TWinControl* E = TopEditor()) RepaintEditor(E);
}

void TEditorPainter::RepaintTopEditorRect(rtl::TRect ARect) {
  if (vcl::TWinControl* E = TopEditor()) RepaintEditorRect(E, ARect);
}

void TEditorPainter::RepaintTopEditorLogicalLine(int32_t Line) {
  if (vcl::TWinControl* E = TopEditor()) RepaintEditorLogicalLine(E, Line);
}

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorPaintEvents>> TEditorPainter::GetOnPaintLine() {
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorPaintEvents>>(FOnPaintLineEvents.Get());
}

void TEditorPainter::DoOnAfterPaintLine(IOvEditPaintContext* Context) {
  ForEachListener(FOnPaintLineEvents, [&](const rtl::IPtr<IOvEditorPaintEvents>& L) { L->AfterPaintLine(Context); });
}

void TEditorPainter::DoOnBeforePaintLine(IOvEditPaintContext* Context) {
  ForEachListener(FOnPaintLineEvents, [&](const rtl::IPtr<IOvEditorPaintEvents>& L) { L->BeforePaintLine(Context); });
}

TEditorPainter* EditorPainter() {
  if (!GPainter) GPainter = rtl::Create<TEditorPainter>();
  OV_ASSERT(GPainter, "Error creating painter");
  return GPainter;
}

// For callers that must not bring the painter to life; null before first use and after
// finalization.
TEditorPainter* EditorPainterNoCreate() { return GPainter; }

void FinalizeOvEditorPainter() {
  // A local copy is used because the destructor itself clears GPainter.
  TEditorPainter* Painter = GPainter;
  if (!Painter) return;
  try {
    Painter->Free();
  } catch (const std::exception&) {
  }
  // Also covers a destructor that threw before clearing the pointer, so no caller is handed a
  // freed painter.
  GPainter = nullptr;
}

}  // namespace penmark
