// The editor library's project file: its load and unload routines. The exports live in
// OvPenmarkExports.cpp.
//
// At unload the units are finalized in the reverse order of their initialization: the editor
// notifier first (it still uses the method hooks and the notifier adapters while it goes), then the
// IDE method hooks, the painter, the paint context's font, the adapters' registries and last the
// editor options. Plug-ins release their references and listeners before the library is unloaded.
#include <exception>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvEditorPainterPaintContext.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvIDENotifiers.h"
#include "Penmark/OvIDEThemesWrapper.h"

namespace {

template <class F>
void Guarded(F&& Step) {
  try {
    Step();
  } catch (const std::exception&) {
    // An unload routine must not raise; one unit's failure does not keep the others alive.
  }
}

__attribute__((constructor)) void LoadOrvanePenmark() {
  Guarded(penmark::InitializeOvIDENotifiers);
  Guarded(penmark::InitializeOvEditorPainterPaintContext);
}

__attribute__((destructor)) void UnloadOrvanePenmark() {
  Guarded(penmark::FinalizeOvEditorNotifier);
  Guarded(penmark::FinalizeOvIDEMethodHooks);
  Guarded(penmark::FinalizeOvEditorPainter);
  Guarded(penmark::FinalizeOvEditorPainterPaintContext);
  Guarded(penmark::FinalizeOvIDENotifiers);
  Guarded(penmark::FinalizeOvIDEThemesWrapper);
}

}  // namespace
