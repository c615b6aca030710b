// Load and unload routine of the fmx library.
#include "fmx/Ani.h"
#include "fmx/Effects.h"
#include "fmx/Forms.h"
#include "fmx/Menus.h"
#include "fmx/Types.h"

namespace fmx {

namespace {
int GInitCount = 0;
}

void InitializeFmx() {
  // Calls are counted and the classes are registered when the count was zero. Further calls only
  // raise the count, and FinalizeFmx lowers it again, stopping at zero.
  if (GInitCount++ > 0) return;
  rtl::RegisterClasses(
      {TForm::StaticClass(), TFloatAnimation::StaticClass(), TEffect::StaticClass(), TPopupMenu::StaticClass()});
}

void FinalizeFmx() {
  if (GInitCount > 0) --GInitCount;
}

namespace {
__attribute__((constructor)) void LoadFmx() { InitializeFmx(); }
__attribute__((destructor)) void UnloadFmx() { FinalizeFmx(); }
}  // namespace

}  // namespace fmx
