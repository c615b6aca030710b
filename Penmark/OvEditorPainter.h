#pragma once
// The editor painter: the object behind GetEditorPainter. Plug-ins subscribe to its line-paint list to
// paint inside the lines of the IDE's code editors, and ask it to repaint editors, rectangles of them
// or single lines. After the host paints a line, the edit-view paint notifier attached to the view
// reports it and the painter hands every listener a paint context for that line.
//
// One instance, created by the first GetEditorPainter or the first painted line and freed by the
// library's unit finalization. Main thread only.
#include <cstdint>
#include <string>

#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/OvMulticastInterfaceList.h"
#include "Shared/OvRefcountedObjects.h"

namespace penmark {

class TEditorPainter : public TNonRefcountedObject, public IOvEditorPainter {
  OV_CLASS(TEditorPainter, TNonRefcountedObject)
  OV_INTERFACES(TNonRefcountedObject, IOvEditorPainter)
public:
  // A second instance is the assertion failure "Creating second instance of singleton TEditorPainter".
  // Makes sure the IDE method hooks exist.
  TEditorPainter();
  ~TEditorPainter() override;

  // The whole editor (nothing for none).
  void RepaintEditor(vcl::TWinControl* Editor) override;
  // Invalidates ARect of the editor's window without erasing (nothing without a window).
  void RepaintEditorRect(vcl::TWinControl* Editor, rtl::TRect ARect) override;
  // The whole row of a logical line; nothing when it is not on screen.
  void RepaintEditorLogicalLine(vcl::TWinControl* Editor, int32_t Line) override;
  // The same for every editor of the file.
  void RepaintEditor(const std::string& Filename) override;
  void RepaintEditorRect(const std::string& Filename, rtl::TRect ARect) override;
  void RepaintEditorLogicalLine(const std::string& Filename, int32_t Line) override;
  // The same for the editor of the host's top view.
  void RepaintTopEditor() override;
  void RepaintTopEditorRect(rtl::TRect ARect) override;
  void RepaintTopEditorLogicalLine(int32_t Line) override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorPaintEvents>> GetOnPaintLine() override;

  // Calls AfterPaintLine (BeforePaintLine) of every listener in order, each in its own guard. Nothing
  // in the library calls DoOnBeforePaintLine: listeners get AfterPaintLine only.
  void DoOnAfterPaintLine(IOvEditPaintContext* Context);
  void DoOnBeforePaintLine(IOvEditPaintContext* Context);

private:
  vcl::TWinControl* TopEditor();

  rtl::IPtr<TMulticastInterfaceList<IOvEditorPaintEvents>> FOnPaintLineEvents;
  bool FCounted = false;
};

// The painter, created on the first call ("Error creating painter" when that yields none).
TEditorPainter* EditorPainter();
TEditorPainter* EditorPainterNoCreate();
// Unit finalization: frees the painter (exceptions while it goes are swallowed).
void FinalizeOvEditorPainter();

}  // namespace penmark
