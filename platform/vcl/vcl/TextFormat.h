#pragma once
// Formatted text in a rectangle: the platform's DrawText with its flags (the platform's numbers), for
// labels, tree rows and anything that lays text out in a box.
//
// Lines break at line feeds (a carriage return before one is dropped) unless DT_SINGLELINE; with
// DT_WORDBREAK a line also breaks at spaces to fit the width. DT_VCENTER and DT_BOTTOM act on a single
// line only, as on the platform. An ampersand marks the next character as a hotkey and is not drawn
// ("&&" draws one) unless DT_NOPREFIX. With DT_END_ELLIPSIS a line too wide for the rectangle loses
// characters at its end for "..."; DT_CALCRECT draws nothing and sets Rect's right and bottom edges to
// what the text needs. Drawing is clipped to Rect unless DT_NOCLIP.
#include <cstdint>
#include <string>

#include "rtl/Geometry.h"

namespace vcl {

class TCanvas;

inline constexpr uint32_t DT_TOP = 0x0;
inline constexpr uint32_t DT_LEFT = 0x0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_VCENTER = 0x4;
inline constexpr uint32_t DT_BOTTOM = 0x8;
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;
inline constexpr uint32_t DT_EXPANDTABS = 0x40;
inline constexpr uint32_t DT_NOCLIP = 0x100;
inline constexpr uint32_t DT_CALCRECT = 0x400;
inline constexpr uint32_t DT_NOPREFIX = 0x800;
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

// Draws Text in Rect on Canvas in its font (the brush fills behind each line unless bsClear) and
// answers the height of the text drawn. With DT_CALCRECT, Rect is the result.
int DrawText(TCanvas* Canvas, const std::string& Text, rtl::TRect& Rect, uint32_t Flags);

// Text cut at its end, with "..." added, to fit Width on Canvas; the text itself when it fits.
std::string EllipsizeEnd(TCanvas* Canvas, const std::string& Text, int Width);

}  // namespace vcl
