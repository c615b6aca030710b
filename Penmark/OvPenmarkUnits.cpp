/*
 * Runs the start-up and shutdown steps of the library's units in a fixed order, each through
 * Guarded, so a step that throws a std::exception does not stop the ones after it.
 */
#include "Penmark/OvPenmarkUnits.h"

#include <exception>

#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvEditorPainterPaintContext.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvIDENotifiers.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "Penmark/OvPasFileSectionParser.h"

namespace penmark {

namespace {

template <class F>
void Guarded(F&& Step) {
  try {
    Step();
  } catch (const std::exception&) {
    // One unit's failure does not keep the others alive.
  }
}

}  // namespace

void InitializePenmarkUnits() {
  Guarded(InitializeOvIDENotifiers);
  Guarded(InitializeOvEditorPainterPaintContext);
}

// Five of these seven steps have no counterpart in InitializePenmarkUnits; the paint context and
// IDE notifiers, initialized there, are finalized in reverse order.
void FinalizePenmarkUnits() {
  Guarded(FinalizeOvEditorNotifier);
  Guarded(FinalizeOvPasFileSectionParser);
  Guarded(FinalizeOvIDEMethodHooks);
  Guarded(FinalizeOvEditorPainter);
  Guarded(FinalizeOvEditorPainterPaintContext);
  Guarded(FinalizeOvIDENotifiers);
  Guarded(FinalizeOvIDEThemesWrapper);
}

}  // namespace penmark
