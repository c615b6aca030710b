#pragma once
// Drawing on a TImage: fills with either fill rule, strokes with width, joins, caps and dashes, solid
// and gradient paints, clipping, transformation, text through fontconfig, and image blits.
// Antialiasing is on by default; tests that compare pixels switch it off, per painter or for every
// painter made afterwards (SetDefaultAntialias).
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "gfx/Path.h"

namespace gfx {

enum class TLineCap { Butt, Round, Square };
enum class TLineJoin { Miter, Round, Bevel };

struct TStrokeStyle {
  double Width = 1;
  TLineCap Cap = TLineCap::Butt;
  TLineJoin Join = TLineJoin::Miter;
  double MiterLimit = 10;
  std::vector<double> Dashes;  // lengths in user units, on/off alternating; empty: solid
  double DashOffset = 0;
};

struct TGradientStop {
  double Offset;  // 0 to 1
  TColor Color;
};

// How an image paint covers the area outside the image: not at all, by repeating it, or by
// continuing its edge pixels.
enum class TExtend { None, Repeat, Pad };

// What a fill or stroke paints with: one colour, a gradient in user coordinates, or an image placed
// by a transformation from its pixel coordinates to user coordinates. The image is not copied: it
// must live while the paint is used.
struct TPaint {
  enum class TKind { Solid, Linear, Radial, Image };
  TKind Kind = TKind::Solid;
  TColor Color = 0xFF000000;
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // linear: from (X0, Y0) to (X1, Y1); radial: centre (X0, Y0)
  double Radius = 0;                      // radial only
  std::vector<TGradientStop> Stops;
  const TImage* Source = nullptr;  // image only
  TAffine ImageToUser;             // image only
  TExtend Extend = TExtend::None;  // image only
  // Image only: sample the nearest pixel instead of interpolating (also whenever antialiasing is off,
  // unless Smooth asks to interpolate all the same: a canvas whose image filter is set apart from
  // its edge smoothing).
  bool Nearest = false;
  bool Smooth = false;

  static TPaint Solid(TColor C) {
    TPaint P;
    P.Color = C;
    return P;
  }
  static TPaint Linear(double X0, double Y0, double X1, double Y1, std::vector<TGradientStop> Stops);
  static TPaint Radial(double CX, double CY, double Radius, std::vector<TGradientStop> Stops);
  static TPaint Image(const TImage& Source, const TAffine& ImageToUser, TExtend Extend);
};

struct TFont {
  std::string Family = "DejaVu Sans";
  double Size = 12;  // pixels (em size)
  bool Bold = false;
  bool Italic = false;
};

struct TTextExtents {
  double Width = 0;    // ink-independent advance of the whole text
  double Ascent = 0;   // of the font, above the baseline
  double Descent = 0;  // of the font, below the baseline
  double Height() const { return Ascent + Descent; }
};

void SetDefaultAntialias(bool On);
bool DefaultAntialias();

class TPainter {
public:
  explicit TPainter(TImage& Target);
  TPainter(const TPainter&) = delete;
  TPainter& operator=(const TPainter&) = delete;
  ~TPainter();

  TImage& Target() const { return *FTarget; }

  void SetAntialias(bool On);
  bool Antialias() const { return FAntialias; }

  // Saves and restores the transformation, the clip and the antialias setting.
  void Save();
  void Restore();

  void SetTransform(const TAffine& M);
  TAffine Transform() const;
  // Intersects the clip with a rectangle in user coordinates.
  void ClipRect(double X, double Y, double W, double H);
  void ResetClip();

  // Sets every pixel, ignoring the clip and blending.
  void Clear(TColor C);

  // Opacity multiplies the paint's alpha (0 to 1).
  void Fill(const TPath& Path, const TPaint& Paint, TFillRule Rule, double Opacity = 1);
  void Stroke(const TPath& Path, const TStrokeStyle& Style, const TPaint& Paint, double Opacity = 1);

  // Text with its baseline starting at (X, Y).
  void DrawText(double X, double Y, const std::string& Text, const TFont& Font, const TPaint& Paint,
                double Opacity = 1);
  TTextExtents MeasureText(const std::string& Text, const TFont& Font);

  // Draws Source with its top-left corner at (X, Y) in user coordinates.
  void DrawImage(const TImage& Source, double X, double Y, double Opacity = 1);

private:
  void ApplyPaint(const TPaint& Paint, double Opacity);
  void ApplyFont(const TFont& Font);

  TImage* FTarget;
  void* FContext;  // cairo_t*
  bool FAntialias;
  std::vector<bool> FSavedAntialias;
};

}  // namespace gfx
