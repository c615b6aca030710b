#pragma once
// FMX graphics: TPathData (figures, arcs, ellipses, SVG path text, tight bounds, fitting), brushes,
// fonts, TCanvas drawing through the gfx raster core, and TBitmap.
#include <memory>
#include <string>
#include <vector>

#include "fmx/Types.h"
#include "gfx/Painter.h"
#include "rtl/Geometry.h"

namespace rtl {
class TStream;
}

namespace fmx {

enum class TPathPointKind { MoveTo, LineTo, CurveTo, Close };

struct TPathPoint {
  TPathPointKind Kind;
  TPointF Point;
  friend bool operator==(const TPathPoint&, const TPathPoint&) = default;
};

// A path: figures of straight lines and cubic curves. A curve is stored as three CurveTo points (two
// control points and the end point). Filled with the even-odd rule by TCanvas::FillPath.
class TPathData : public rtl::TPersistent {
  OV_CLASS(TPathData, rtl::TPersistent)
public:
  TPathData() = default;
  void Assign(rtl::TPersistent* Source) override;

  int Count() const { return static_cast<int>(FPoints.size()); }
  const TPathPoint& Points(int Index) const { return FPoints.at(static_cast<size_t>(Index)); }
  const std::vector<TPathPoint>& PointList() const { return FPoints; }
  bool IsEmpty() const { return FPoints.empty(); }
  // The current point: the last point added, or after ClosePath the start of the closed figure.
  TPointF LastPoint() const;

  void Clear();
  void MoveTo(const TPointF& P);
  void MoveToRel(const TPointF& P);
  void LineTo(const TPointF& P);
  void LineToRel(const TPointF& P);
  void HLineTo(float X);
  void VLineTo(float Y);
  void CurveTo(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint);
  void CurveToRel(const TPointF& ControlPoint1, const TPointF& ControlPoint2, const TPointF& EndPoint);
  // The first control point mirrors the last curve's second one about the current point.
  void SmoothCurveTo(const TPointF& ControlPoint2, const TPointF& EndPoint);
  void QuadCurveTo(const TPointF& ControlPoint, const TPointF& EndPoint);
  // Closes the current figure; a second close in a row adds nothing.
  void ClosePath();

  // An elliptic arc around Center with radii Radius, from StartAngle sweeping SweepAngle degrees (0
  // along +x, 90 downward). On an empty path, or right after ClosePath, it starts a new figure at the
  // arc's first point; otherwise a straight line joins the current point to it.
  void AddArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle);
  // A new figure: the ellipse inscribed in ARect, clockwise from its rightmost point (not closed).
  void AddEllipse(const TRectF& ARect);
  // A new closed figure: the rectangle with the given corners shaped by ACornerType.
  void AddRectangle(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners,
                    TCornerType ACornerType = TCornerType::Round);

  // The smallest rectangle holding every figure, curve extrema included (not the control points);
  // an empty path gives (0, 0, 0, 0).
  TRectF GetBounds() const;
  void Translate(float DX, float DY);
  void Scale(float SX, float SY);
  void ApplyMatrix(const rtl::TMatrix& M);
  // Scales uniformly so the bounds fit ARect and centres the path in it.
  void FitToRect(const TRectF& ARect);

  // SVG path data ("M10 20 l5 0 c..., z"): every command of the SVG syntax, absolute and relative.
  // A malformed text raises rtl::EConvertError and leaves the path as it was.
  void SetPathString(const std::string& Value);
  // The path as SVG text with exact numbers ("M x,y L x,y C ... Z").
  std::string GetPathString() const;

  void ToGfx(gfx::TPath& Out) const;

  rtl::TNotifyEvent OnChanged;

private:
  void Changed();
  void AddPoint(TPathPointKind K, const TPointF& P) { FPoints.push_back({K, P}); }
  std::vector<TPathPoint> FPoints;
};

// Whether APoint lies inside APath by the even-odd rule, as TCanvas::FillPath paints it; the test of
// TCanvas::PtInPath, which needs no canvas.
bool PathContainsPoint(const TPathData& APath, const TPointF& APoint);

enum class TBrushKind { None, Solid, Gradient, Bitmap };
enum class TGradientStyle { Linear, Radial };

// A two-colour gradient; positions are fractions of the painted bounds.
class TGradient : public rtl::TPersistent {
  OV_CLASS(TGradient, rtl::TPersistent)
public:
  TGradient();
  ~TGradient() override;
  void Assign(rtl::TPersistent* Source) override;

  TGradientStyle GetStyle() const { return FStyle; }
  void SetStyle(TGradientStyle V);
  TAlphaColor GetColor() const { return FColor; }
  void SetColor(TAlphaColor V);
  TAlphaColor GetColor1() const { return FColor1; }
  void SetColor1(TAlphaColor V);
  TPosition* GetStartPosition() const { return FStartPosition; }
  void SetStartPosition(TPosition* V) { FStartPosition->Assign(V); }
  TPosition* GetStopPosition() const { return FStopPosition; }
  void SetStopPosition(TPosition* V) { FStopPosition->Assign(V); }

  rtl::TNotifyEvent OnChanged;

private:
  void Changed(rtl::TObject* Sender = nullptr);
  TGradientStyle FStyle = TGradientStyle::Linear;
  TAlphaColor FColor = TAlphaColors::White;
  TAlphaColor FColor1 = TAlphaColors::Black;
  TPosition* FStartPosition;
  TPosition* FStopPosition;
};

class TBitmap;

// How a bitmap brush covers the painted bounds: tiled from their top-left corner, once at its own
// size there, or stretched over them.
enum class TWrapMode { Tile, TileOriginal, TileStretch };

// The bitmap of a brush of kind Bitmap; it holds its own copy of the bitmap.
class TBrushBitmap : public rtl::TPersistent {
  OV_CLASS(TBrushBitmap, rtl::TPersistent)
public:
  TBrushBitmap();
  ~TBrushBitmap() override;
  void Assign(rtl::TPersistent* Source) override;

  TBitmap* GetBitmap() const { return FBitmap.get(); }
  // Copies the bitmap's picture (nil: an empty bitmap).
  void SetBitmap(const TBitmap* V);
  TWrapMode GetWrapMode() const { return FWrapMode; }
  void SetWrapMode(TWrapMode V);

  rtl::TNotifyEvent OnChanged;

private:
  void Changed();
  std::unique_ptr<TBitmap> FBitmap;
  TWrapMode FWrapMode = TWrapMode::Tile;
};

class TBrush : public rtl::TPersistent {
  OV_CLASS(TBrush, rtl::TPersistent)
public:
  TBrush() : TBrush(TBrushKind::Solid, TAlphaColors::White) {}
  TBrush(TBrushKind ADefaultKind, TAlphaColor ADefaultColor);
  ~TBrush() override;
  // Copies kind, colour and gradient (not the defaults) and notifies once.
  void Assign(rtl::TPersistent* Source) override;

  TBrushKind GetKind() const { return FKind; }
  void SetKind(TBrushKind V);
  TAlphaColor GetColor() const { return FColor; }
  void SetColor(TAlphaColor V);
  TGradient* GetGradient() const { return FGradient; }
  void SetGradient(TGradient* V) { FGradient->Assign(V); }
  TBrushBitmap* GetBitmap() const { return FBitmap.get(); }
  void SetBitmap(TBrushBitmap* V) { FBitmap->Assign(V); }
  TBrushKind DefaultKind() const { return FDefaultKind; }
  void SetDefaultKind(TBrushKind V) { FDefaultKind = V; }
  TAlphaColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TAlphaColor V) { FDefaultColor = V; }

  bool IsKindStored() const { return FKind != FDefaultKind; }
  bool IsColorStored() const { return FColor != FDefaultColor; }
  bool IsGradientStored() const { return FKind == TBrushKind::Gradient; }

  // The paint for a figure whose bounds are Bounds; nothing to paint for None and for a bitmap brush
  // without a picture. The paint of a bitmap brush refers to the brush's bitmap.
  bool ToPaint(const TRectF& Bounds, gfx::TPaint& Out) const;

  rtl::TNotifyEvent OnChanged;

protected:
  void Changed(rtl::TObject* Sender = nullptr);

private:
  TBrushKind FDefaultKind;
  TAlphaColor FDefaultColor;
  TBrushKind FKind;
  TAlphaColor FColor;
  TGradient* FGradient;
  std::unique_ptr<TBrushBitmap> FBitmap;
};

enum class TStrokeCap { Flat, Round };
enum class TStrokeJoin { Miter, Round, Bevel };
enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

class TStrokeBrush : public TBrush {
  OV_CLASS(TStrokeBrush, TBrush)
public:
  TStrokeBrush() : TStrokeBrush(TBrushKind::Solid, TAlphaColors::Black) {}
  TStrokeBrush(TBrushKind ADefaultKind, TAlphaColor ADefaultColor) : TBrush(ADefaultKind, ADefaultColor) {}
  void Assign(rtl::TPersistent* Source) override;

  float GetThickness() const { return FThickness; }
  void SetThickness(float V);  // a negative thickness becomes 0
  TStrokeCap GetCap() const { return FCap; }
  void SetCap(TStrokeCap V);
  TStrokeJoin GetJoin() const { return FJoin; }
  void SetJoin(TStrokeJoin V);
  TStrokeDash GetDash() const { return FDash; }
  void SetDash(TStrokeDash V);
  // Dash lengths in multiples of the thickness; switches Dash to Custom.
  void SetCustomDash(const std::vector<float>& Dash, float Offset);
  bool IsThicknessStored() const;

  gfx::TStrokeStyle ToStyle() const;

private:
  float FThickness = 1;
  TStrokeCap FCap = TStrokeCap::Flat;
  TStrokeJoin FJoin = TStrokeJoin::Miter;
  TStrokeDash FDash = TStrokeDash::Solid;
  std::vector<float> FCustomDash;
  float FCustomDashOffset = 0;
};

enum class TFontStyle { fsBold, fsItalic };
using TFontStyles = rtl::TSet<TFontStyle>;

class TFont : public rtl::TPersistent {
  OV_CLASS(TFont, rtl::TPersistent)
public:
  void Assign(rtl::TPersistent* Source) override;
  const std::string& GetFamily() const { return FFamily; }
  void SetFamily(const std::string& V);
  float GetSize() const { return FSize; }
  void SetSize(float V);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles V);
  bool IsFamilyStored() const { return FFamily != DefaultFamily; }
  bool IsSizeStored() const;
  gfx::TFont ToGfx() const;

  static constexpr const char* DefaultFamily = "DejaVu Sans";
  rtl::TNotifyEvent OnChanged;

private:
  void Changed();
  std::string FFamily = DefaultFamily;
  float FSize = 12;
  TFontStyles FStyle;
};

enum class TTextAlign { Center, Leading, Trailing };

// An FMX polygon: the points of an outline.
using TPolygon = std::vector<TPointF>;

// Draws through the gfx raster core onto an image. Coordinates go through the canvas matrix (rtl
// TMatrix, row vectors). Opacities multiply the brushes' alpha.
class TCanvas : public rtl::TObject {
  OV_CLASS(TCanvas, rtl::TObject)
public:
  explicit TCanvas(gfx::TImage& Target);
  ~TCanvas() override;

  int Width() const { return FTarget->Width(); }
  int Height() const { return FTarget->Height(); }

  // Scenes nest; the outermost BeginScene resets the matrix and the state stack.
  bool BeginScene();
  void EndScene();
  int BeginSceneCount() const { return FSceneCount; }

  TBrush* Fill() const { return FFill.get(); }
  TStrokeBrush* Stroke() const { return FStroke.get(); }
  TFont* Font() const { return FFont.get(); }

  const rtl::TMatrix& Matrix() const { return FMatrix; }
  void SetMatrix(const rtl::TMatrix& M);
  void MultiplyMatrix(const rtl::TMatrix& M);  // M applies before the current matrix
  // Saves matrix, clip, brushes and font; RestoreState returns to the last saved one.
  void SaveState();
  void RestoreState();
  void IntersectClipRect(const TRectF& ARect);

  void SetAntialias(bool On) { FPainter->SetAntialias(On); }
  bool Antialias() const { return FPainter->Antialias(); }

  void Clear(TAlphaColor Color);

  void FillPath(const TPathData& APath, float AOpacity, const TBrush* ABrush);
  void FillPath(const TPathData& APath, float AOpacity) { FillPath(APath, AOpacity, FFill.get()); }
  void DrawPath(const TPathData& APath, float AOpacity, const TStrokeBrush* AStroke);
  void DrawPath(const TPathData& APath, float AOpacity) { DrawPath(APath, AOpacity, FStroke.get()); }
  void DrawLine(const TPointF& P1, const TPointF& P2, float AOpacity, const TStrokeBrush* AStroke);
  void DrawLine(const TPointF& P1, const TPointF& P2, float AOpacity) { DrawLine(P1, P2, AOpacity, FStroke.get()); }
  // The outline through the points in their order with the stroke brush; it is not closed (a closed
  // outline repeats its first point).
  void DrawPolygon(const TPolygon& Points, float AOpacity);

  void FillRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity,
                const TBrush* ABrush, TCornerType ACornerType = TCornerType::Round);
  void FillRect(const TRectF& ARect, float AOpacity, const TBrush* ABrush) {
    FillRect(ARect, 0, 0, AllCorners, AOpacity, ABrush);
  }
  void DrawRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity,
                const TStrokeBrush* AStroke, TCornerType ACornerType = TCornerType::Round);
  void DrawRect(const TRectF& ARect, float AOpacity, const TStrokeBrush* AStroke) {
    DrawRect(ARect, 0, 0, AllCorners, AOpacity, AStroke);
  }
  // Only the sides in ASides; a corner is drawn (shaped by ACornerType) where both its sides are,
  // elsewhere a drawn side runs straight to the rectangle's corner.
  void DrawRectSides(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity,
                     TSides ASides, const TStrokeBrush* AStroke, TCornerType ACornerType = TCornerType::Round);
  void FillEllipse(const TRectF& ARect, float AOpacity, const TBrush* ABrush);
  void DrawEllipse(const TRectF& ARect, float AOpacity, const TStrokeBrush* AStroke);
  // A pie: the centre, the arc and back to the centre.
  void FillArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle, float AOpacity,
               const TBrush* ABrush);
  void DrawArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle, float AOpacity,
               const TStrokeBrush* AStroke);

  // The canvas's hit test of a point against a path in the path's own coordinates: the even-odd rule
  // as FillPath paints it.
  bool PtInPath(const TPointF& APoint, const TPathData& APath) const;

  // Text in ARect with the canvas font and fill brush, aligned horizontally and vertically.
  void FillText(const TRectF& ARect, const std::string& AText, bool WordWrap, float AOpacity,
                TTextAlign ATextAlign = TTextAlign::Center, TTextAlign AVTextAlign = TTextAlign::Center);
  float TextWidth(const std::string& AText);
  float TextHeight(const std::string& AText);

  void DrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, float AOpacity);

private:
  struct TState;
  void ApplyMatrix();
  void Fill(const gfx::TPath& P, const TRectF& Bounds, float AOpacity, const TBrush* ABrush);
  void Stroke(const gfx::TPath& P, const TRectF& Bounds, float AOpacity, const TStrokeBrush* AStroke);

  gfx::TImage* FTarget;
  std::unique_ptr<gfx::TPainter> FPainter;
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
  std::unique_ptr<TFont> FFont;
  rtl::TMatrix FMatrix = rtl::TMatrix::Identity();
  std::vector<std::unique_ptr<TState>> FStates;
  int FSceneCount = 0;
};

class TBitmap : public rtl::TPersistent {
  OV_CLASS(TBitmap, rtl::TPersistent)
public:
  TBitmap() : TBitmap(0, 0) {}
  TBitmap(int AWidth, int AHeight);
  ~TBitmap() override;
  void Assign(rtl::TPersistent* Source) override;

  int Width() const { return FImage.Width(); }
  int Height() const { return FImage.Height(); }
  bool IsEmpty() const { return FImage.IsEmpty(); }
  void SetSize(int AWidth, int AHeight);  // cleared to transparent
  void Clear(TAlphaColor Color);
  TAlphaColor Pixel(int X, int Y) const { return FImage.Pixel(X, Y); }

  TCanvas* Canvas();
  gfx::TImage& Image() { return FImage; }
  const gfx::TImage& Image() const { return FImage; }

  void SaveToFile(const std::string& FileName) const { FImage.SavePNG(FileName); }
  void LoadFromFile(const std::string& FileName);
  // Reads a PNG image from the stream's position to its end; raises rtl::EInOutError for data that
  // is no image (the bitmap keeps its picture then).
  void LoadFromStream(rtl::TStream* AStream);

private:
  gfx::TImage FImage;
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace fmx

OV_ENUM_INFO(fmx::TBrushKind, "TBrushKind", "None", "Solid", "Gradient", "Bitmap")
OV_ENUM_INFO(fmx::TWrapMode, "TWrapMode", "Tile", "TileOriginal", "TileStretch")
OV_ENUM_INFO(fmx::TGradientStyle, "TGradientStyle", "Linear", "Radial")
OV_ENUM_INFO(fmx::TStrokeCap, "TStrokeCap", "Flat", "Round")
OV_ENUM_INFO(fmx::TStrokeJoin, "TStrokeJoin", "Miter", "Round", "Bevel")
OV_ENUM_INFO(fmx::TStrokeDash, "TStrokeDash", "Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Custom")
OV_ENUM_INFO(fmx::TFontStyle, "TFontStyle", "fsBold", "fsItalic")
