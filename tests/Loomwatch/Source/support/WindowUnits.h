#pragma once
// What the debugger's windows stand on besides the frames' units: the editor library linked into the
// test program, bound as the plug-in binds OrvanePenmark.dll (the windows subscribe to its IDE-loaded
// event). Unbinding finalizes the library's units as a module unload does.
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvEditorPainterPaintContext.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "Penmark/OvPenmarkExports.h"

namespace loomwatch::support {

inline void BindLinkedEditorLibrary() {
  loomwatch::GetEditorNotifier = &::GetEditorNotifier;
  loomwatch::GetEditorPainter = &::GetEditorPainter;
}

inline void UnbindLinkedEditorLibrary() {
  penmark::FinalizeOvEditorPainter();
  penmark::FinalizeOvEditorNotifier();
  penmark::FinalizeOvIDEMethodHooks();
  penmark::FinalizeOvEditorPainterPaintContext();
  penmark::FinalizeOvIDEThemesWrapper();
  loomwatch::GetEditorNotifier = nullptr;
  loomwatch::GetEditorPainter = nullptr;
}

}  // namespace loomwatch::support
