#include "Penmark/OvEditorPainterPaintContext.h"

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorNotifierEditorState.h"
#include "Penmark/OvIDENotifiers.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "vcl/Graphics.h"

namespace penmark {

OV_DEFINE_CLASS(TEditPaintContext, "OvEditorPainterPaintContext") {}

namespace {

// The editor font as last read from the host's current edit options.
vcl::TFont* GEditorFont = nullptr;

vcl::TFont* EditorFont() {
  if (!GEditorFont) GEditorFont = rtl::Create<vcl::TFont>();
  return GEditorFont;
}

// The state shared by the contexts of one paint pass of one editor.
struct TPassState {
  vcl::TWinControl* Editor = nullptr;
  uint64_t Pass = 0;
  rtl::IPtr<IOvEditorState> State;
};
TPassState* GPassState = nullptr;

}  // namespace

rtl::IPtr<IOvEditorState> PaintPassEditorState(vcl::TWinControl* Editor, hostapi::IHSAEditView* View) {
  const uint64_t Pass = TIDEEditorPaintNotifier::PaintPassOf(View);
  if (Pass == 0) return rtl::NewAs<IOvEditorState, TEditorState>(Editor, View);
  if (!GPassState) GPassState = new TPassState;
  if (GPassState->Editor != Editor || GPassState->Pass != Pass || !GPassState->State) {
    // A pass paints a view that neither scrolls nor changes, so one state serves all its lines.
    GPassState->State = rtl::NewAs<IOvEditorState, TEditorState>(Editor, View);
    GPassState->Editor = Editor;
    GPassState->Pass = Pass;
  }
  return GPassState->State;
}

TEditPaintContext::TEditPaintContext(vcl::TWinControl* AEditControl, int32_t AEditorLineNum, int32_t ALogicalLineNum)
    : FEditControl(AEditControl), FEditorLineNum(AEditorLineNum), FLogicalLineNum(ALogicalLineNum) {
  if (TEditorNotifier* Hub = EditorNotifierNoCreate()) FEditView = Hub->GetViewForEditor(AEditControl);
  if (FEditView)
    if (rtl::IPtr<hostapi::IHSAEditBuffer> Buffer = FEditView->GetBuffer()) FFileName = Buffer->GetFileName();
}

void TEditPaintContext::MakeStates() {
  if (FEditorState) return;
  if (FEditControl && FEditView) {
    FEditorState = PaintPassEditorState(FEditControl, FEditView.Get());
    FLineState = FEditorState->GetLogicalLineState(FLogicalLineNum);
  } else {
    FEditorState = rtl::NewAs<IOvEditorState, TEditorState>(nullptr, nullptr);
    FLineState = rtl::NewAs<IOvEditorLine, TEditorLine>();
  }
}

rtl::IPtr<IOvEditorState> TEditPaintContext::GetEditorState() {
  MakeStates();
  return FEditorState;
}

rtl::IPtr<IOvEditorLine> TEditPaintContext::GetLineState() {
  MakeStates();
  return FLineState;
}

vcl::TCanvas* TEditPaintContext::GetCanvas() {
  vcl::TFont* Font = EditorFont();
  if (rtl::IPtr<hostapi::IHSAEditOptions> Options = GetCurrentEditOptions()) {
    const std::string Name = Options->GetFontName();
    const int32_t Size = Options->GetFontSize();
    if (Name != Font->GetName() || Size != Font->GetSize()) {
      Font->SetName(Name);
      Font->SetSize(Size);
    }
  }
  vcl::TCanvas* Canvas = TIDEEditorPaintNotifier::CanvasForView(FEditView.Get());
  // A listener may have changed the font on an earlier line: every line starts from the editor font.
  if (Canvas) Canvas->GetFont()->Assign(Font);
  return Canvas;
}

void InitializeOvEditorPainterPaintContext() { EditorFont(); }

void FinalizeOvEditorPainterPaintContext() {
  delete GPassState;
  GPassState = nullptr;
  if (GEditorFont) GEditorFont->Free();
  GEditorFont = nullptr;
}

}  // namespace penmark
