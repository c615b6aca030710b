#pragma once
// The GDI calls of device contexts and bitmaps the system makes: memory device contexts, 32-bit DIB
// sections with their pixel memory, selection and stretching copies. A device context draws into a
// raster image of gfx: a memory context into the DIB selected into it, and the context a host makes
// for pixels it owns (a window's picture) with CreateImageDC.
#include <cstdint>

#include "rtl/Geometry.h"
#include "win/Types.h"

namespace gfx {
class TImage;
}

namespace win {

struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HGDIOBJ;
using WORD = uint16_t;

struct BITMAPINFOHEADER {
  DWORD biSize = 0;
  LONG biWidth = 0;
  LONG biHeight = 0;  // negative: rows run top down
  WORD biPlanes = 0;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  DWORD bmiColors[1] = {0};
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;

// A 32-bit uncompressed DIB section (other formats are refused with ERROR_INVALID_PARAMETER); *Bits
// receives its pixel memory, premultiplied B, G, R, A bytes, rows top down, 4 x width bytes a row
// (bottom-up DIBs are stored top down too). Sizes past the raster core's limits fail with
// ERROR_NOT_ENOUGH_MEMORY. The section handle and offset are not used.
HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, UINT Usage, void** Bits, void* Section, DWORD Offset);
// A memory device context (compatible with the screen for nullptr); it draws into nothing until a
// bitmap is selected into it.
HDC CreateCompatibleDC(HDC DC);
BOOL DeleteDC(HDC DC);
// Selects a bitmap into a memory device context; answers the one selected before (nullptr the first
// time, and on failure with ERROR_INVALID_HANDLE).
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object);
// Refuses (FALSE) a bitmap that is selected into a device context.
BOOL DeleteObject(HGDIOBJ Object);
// Copies and stretches the source rectangle to the destination rectangle (nearest pixel; parts of
// the source outside its image are left out). Only SRCCOPY is supported.
BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, int SWidth,
                int SHeight, DWORD Rop);

// The stand-in's own: a device context on pixels that its caller owns and keeps alive while the
// context is used (the picture of a window that a host paints); freed with DeleteDC.
HDC CreateImageDC(gfx::TImage* Image);
// Where a device context draws: its viewport origin (the image point that logical point (0, 0) maps
// to) and its clip box (in logical coordinates, empty: the whole image). Copies into the context
// (StretchBlt) take both into account. The canvas of the class library sets them on the context it
// hands out, so a control's paint lands in its place in its window's picture.
BOOL SetViewportOrgEx(HDC DC, int X, int Y, rtl::TPoint* Old);
BOOL GetViewportOrgEx(HDC DC, rtl::TPoint* Point);
// Limits drawing to the part of the clip box inside the rectangle (logical coordinates); answers
// NULLREGION when nothing is left, SIMPLEREGION otherwise, ERROR for an unknown context.
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
// Drops the clip (hRgn nullptr only; regions are not kept here).
int SelectClipRgn(HDC DC, void* Region);
// The clip box in logical coordinates (the image's bounds without a clip); the same answers as
// IntersectClipRect.
int GetClipBox(HDC DC, rtl::TRect* Rect);
inline constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2;

// The image a device context draws into: the selected DIB of a memory context, the caller's image of
// an image context; nullptr for none and for an unknown handle.
gfx::TImage* GetDCImage(HDC DC);

}  // namespace win
