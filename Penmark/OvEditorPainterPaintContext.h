#pragma once
// What a paint listener learns about the editor line the host has just painted. The context is cheap
// to make (the view and its file name); the editor geometry is made only when a listener asks for it,
// once per editor and paint pass, and shared by every context of that pass. Main thread only.
#include <cstdint>
#include <string>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/InterfacedObject.h"

namespace penmark {

class TEditPaintContext : public rtl::TInterfacedObject, public IOvEditPaintContext {
  OV_CLASS(TEditPaintContext, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditPaintContext)
public:
  // The hub's view for the editor (none when it has none) and its buffer's file name.
  TEditPaintContext(vcl::TWinControl* AEditControl, int32_t AEditorLineNum, int32_t ALogicalLineNum);

  std::string GetFileName() override { return FFileName; }
  rtl::IPtr<hostapi::IHSAEditView> GetEditView() override { return FEditView; }
  vcl::TWinControl* GetEditControl() override { return FEditControl; }
  int32_t GetEditorLineNum() override { return FEditorLineNum; }
  int32_t GetLogicalLineNum() override { return FLogicalLineNum; }
  // The canvas the host paints the view with, its font reset to the editor font; none outside the
  // paint pass.
  vcl::TCanvas* GetCanvas() override;
  // The editor's geometry during this pass (an empty state without an editor or a view).
  rtl::IPtr<IOvEditorState> GetEditorState() override;
  // The painted logical line's row (an empty line when it is not on screen).
  rtl::IPtr<IOvEditorLine> GetLineState() override;

private:
  void MakeStates();

  rtl::IPtr<IOvEditorState> FEditorState;
  rtl::IPtr<IOvEditorLine> FLineState;
  std::string FFileName;
  rtl::IPtr<hostapi::IHSAEditView> FEditView;
  vcl::TWinControl* FEditControl;
  int32_t FEditorLineNum;
  int32_t FLogicalLineNum;
};

// The editor state that paint contexts of the view's current paint pass share: made on the first
// request of a pass, made afresh in every later pass; outside a pass a new state each time.
rtl::IPtr<IOvEditorState> PaintPassEditorState(vcl::TWinControl* Editor, hostapi::IHSAEditView* View);

// Unit initialization and finalization: the editor font, and the pass's shared state.
void InitializeOvEditorPainterPaintContext();
void FinalizeOvEditorPainterPaintContext();

}  // namespace penmark
