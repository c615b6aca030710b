/*
 * Asks fontconfig for the family names of the installed fonts and returns them sorted, each name
 * once.
 */
#include "gfx/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace gfx {

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> R;
  FcPattern* Pattern = FcPatternCreate();
  FcObjectSet* Objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* Set = (Pattern && Objects) ? FcFontList(nullptr, Pattern, Objects) : nullptr;
  if (Set) {
    for (int I = 0; I < Set->nfont; ++I) {
      FcChar8* Family = nullptr;
      // Family points into the font set, so the name is copied before the set is destroyed.
      if (FcPatternGetString(Set->fonts[I], FC_FAMILY, 0, &Family) == FcResultMatch && Family)
        R.emplace_back(reinterpret_cast<const char*>(Family));
    }
    FcFontSetDestroy(Set);
  }
  if (Objects) FcObjectSetDestroy(Objects);
  if (Pattern) FcPatternDestroy(Pattern);
  // std::unique drops only neighbouring duplicates, hence the sort first.
  std::sort(R.begin(), R.end());
  R.erase(std::unique(R.begin(), R.end()), R.end());
  return R;
}

}  // namespace gfx
