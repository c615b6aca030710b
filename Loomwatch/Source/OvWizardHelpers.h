#pragma once
// Helpers of the plug-in's entry: whether the IDE shows its dark theme, and the splash-screen image.
#include <memory>

#include "vcl/Graphics.h"

namespace loomwatch {

// True when the host's theming service exists and its current theme is "Dark" (case ignored).
bool IsIDEThemeDark();
// The 24 x 24 splash-screen image: a light disc on the splash screen's background colour (the pixel
// at (4, height - height / 4) of the form captioned "SplashScreen"; black without one), with Glyph
// centred on it, its black pixels transparent. The caller owns the result.
std::unique_ptr<vcl::TBitmap> MakeSplashBitmap(vcl::TBitmap* Glyph);

}  // namespace loomwatch
