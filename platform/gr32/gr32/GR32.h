#pragma once
// 32-bit bitmaps and what is drawn on them: ARGB colours (alpha 255 opaque) with their conversions to
// and from class-library colours and HSL, per-channel blending, antialiased polygons filled with the
// alternate (even-odd) or winding rule, polylines with joins, ends and a miter limit, and the outline
// generators for ellipses, pies and arcs. Everything rasterizes through gfx.
//
// Angles of the pie and arc outlines are in radians, counter-clockwise on screen from the positive x
// axis (y grows downwards, so a point at angle a lies at (cx + r cos a, cy - r sin a)).
#include <cstdint>
#include <vector>

#include "rtl/Geometry.h"
#include "vcl/Graphics.h"

namespace gfx {
class TImage;
}

namespace gr32 {

// $AARRGGBB, straight alpha.
using TColor32 = uint32_t;
inline constexpr TColor32 clBlack32 = 0xFF000000;
inline constexpr TColor32 clWhite32 = 0xFFFFFFFF;
inline constexpr TColor32 clTransparent32 = 0x00000000;

inline constexpr uint8_t AlphaComponent(TColor32 C) { return static_cast<uint8_t>(C >> 24); }
inline constexpr uint8_t RedComponent(TColor32 C) { return static_cast<uint8_t>(C >> 16); }
inline constexpr uint8_t GreenComponent(TColor32 C) { return static_cast<uint8_t>(C >> 8); }
inline constexpr uint8_t BlueComponent(TColor32 C) { return static_cast<uint8_t>(C); }
inline constexpr TColor32 Color32(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 255) {
  return (TColor32(A) << 24) | (TColor32(R) << 16) | (TColor32(G) << 8) | TColor32(B);
}
// A class-library colour (system colours resolved) as an opaque TColor32.
TColor32 Color32(vcl::TColor Color);
// The colour's RGB as a class-library colour (alpha dropped).
vcl::TColor WinColor(TColor32 Color32);

// Hue, saturation and lightness, each 0..1: L = (max + min) / 2; S = (max - min) / (max + min) for
// L <= 0.5, else (max - min) / (2 - max - min), 0 for greys; H the hue angle / 360 (0 for greys).
void RGBtoHSL(TColor32 RGB, float& H, float& S, float& L);
// The inverse, each channel rounded to 0..255, with alpha A.
TColor32 HSLtoRGB(float H, float S, float L, uint8_t A = 255);

// Each channel of X weighted W (0..255) over the same channel of Y weighted 255 - W:
// Y + (X - Y) * W / 255, rounded. W = 255 gives X, W = 0 gives Y (alpha included).
TColor32 CombineReg(TColor32 X, TColor32 Y, uint32_t W);

// A bitmap of 32-bit pixels, transparent black when made or resized.
class TBitmap32 {
public:
  TBitmap32();
  TBitmap32(int AWidth, int AHeight);
  TBitmap32(const TBitmap32& Other);
  TBitmap32& operator=(const TBitmap32& Other);
  ~TBitmap32();

  int Width() const;
  int Height() const;
  void SetSize(int AWidth, int AHeight);
  rtl::TRect BoundsRect() const { return rtl::TRect(0, 0, Width(), Height()); }
  void Clear(TColor32 Color = clTransparent32);
  // 0 outside the bitmap; writes outside are ignored.
  TColor32 GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor32 Color);

  // Copies the canvas's pixels under Source to the bitmap's top left.
  void CopyFromCanvas(vcl::TCanvas* Canvas, const rtl::TRect& Source);
  // Draws the bitmap on the canvas with its top left at (X, Y), blended by its alpha.
  void DrawTo(vcl::TCanvas* Canvas, int X, int Y) const;

  gfx::TImage& Image() { return *FImage; }
  const gfx::TImage& Image() const { return *FImage; }

private:
  gfx::TImage* FImage;
};

struct TFloatPoint {
  float X = 0, Y = 0;
  friend constexpr bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};
using TArrayOfFloatPoint = std::vector<TFloatPoint>;
struct TFloatRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// 16.16 fixed point.
using TFixed = int32_t;
inline constexpr TFixed FixedOne = 0x10000;
// Value x 65536 to the nearest integer.
TFixed Fixed(double Value);
inline constexpr double FixedToFloat(TFixed Value) { return Value / 65536.0; }
struct TFixedPoint {
  TFixed X = 0, Y = 0;
  friend constexpr bool operator==(const TFixedPoint&, const TFixedPoint&) = default;
};
using TArrayOfFixedPoint = std::vector<TFixedPoint>;
TFixedPoint FixedPoint(float X, float Y);
TFloatPoint FloatPoint(const TFixedPoint& P);

enum class TPolyFillMode { pfAlternate, pfWinding };
enum class TJoinStyle { jsMiter, jsBevel, jsRound };
enum class TEndStyle { esButt, esSquare, esRound };

// Fills the closed polygon, antialiased, with the rule given.
void PolygonFS(TBitmap32& Bitmap, const TArrayOfFloatPoint& Points, TColor32 Color,
               TPolyFillMode FillMode = TPolyFillMode::pfAlternate);
// Strokes the polyline (closed: back to its first point), antialiased.
void PolylineFS(TBitmap32& Bitmap, const TArrayOfFloatPoint& Points, TColor32 Color, bool Closed,
                float StrokeWidth = 1.0f, TJoinStyle JoinStyle = TJoinStyle::jsMiter,
                TEndStyle EndStyle = TEndStyle::esButt, float MiterLimit = 4.0f);
// The antialiased one-pixel polyline through fixed-point points.
void PolylineXS(TBitmap32& Bitmap, const TArrayOfFixedPoint& Points, TColor32 Color, bool Closed = false);

// Steps points (at least one) on the ellipse around (CX, CY), the first at angle 0, once round.
TArrayOfFloatPoint Ellipse(float CX, float CY, float RX, float RY, int Steps);

// The pie segment of the circle inscribed in Square between two angles: the centre, then the arc from
// StartAngle to EndAngle as fixed-point points (one every 2 degrees or closer, at least two).
TArrayOfFixedPoint PieOutline(const TFloatRect& Square, double StartAngle, double EndAngle);
// The arc alone.
TArrayOfFixedPoint ArcOutline(const TFloatRect& Square, double StartAngle, double EndAngle);

}  // namespace gr32
