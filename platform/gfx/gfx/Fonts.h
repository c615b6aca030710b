#pragma once
// The font families installed on the system (fontconfig), for the class library's Screen->Fonts.
#include <string>
#include <vector>

namespace gfx {

// Family names, sorted and without duplicates; empty when fontconfig knows none.
std::vector<std::string> InstalledFontFamilies();

}  // namespace gfx
