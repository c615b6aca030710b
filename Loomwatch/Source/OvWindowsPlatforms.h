#pragma once
// The heading font of the debugger's pages: the system message font 3 points larger in dark blue
// (on older systems: bold, 1 point larger). Made by the unit's initialization, freed by its
// finalization.
#include "vcl/Graphics.h"

namespace loomwatch {

// Nil outside the unit's lifetime.
vcl::TFont* HeadingFont();
void InitializeOvWindowsPlatforms();
void FinalizeOvWindowsPlatforms();

}  // namespace loomwatch
