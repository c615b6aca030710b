#pragma once
// GDI+ as the class library's object wrapper offers it, as far as the system calls it: a graphics
// object on a device context with its rendering modes and world transform, pens with dash styles,
// solid and texture brushes, paths of lines and Bézier curves, matrices, fonts with their family and
// collection, text drawing and measuring, and bitmaps decoded from a stream. Everything draws through
// the gfx raster core into the image behind the device context (win/Gdi.h).
//
// Points are row vectors: a matrix (m11, m12, m21, m22, dx, dy) maps (x, y) to
// (x m11 + y m21 + dx, x m12 + y m22 + dy). Prepending a matrix applies it before this one.
// Pens are in world units (they scale with the transform). Images decode from PNG data only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Image.h"
#include "gfx/Path.h"
#include "win/Gdi.h"

namespace rtl {
struct IStream;
}
namespace gfx {
class TPainter;
struct TPaint;
}  // namespace gfx

namespace gdiplus {

using ARGB = uint32_t;
using REAL = float;

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  NotImplemented = 6,
  WrongState = 8,
  UnknownImageFormat = 13,
};

enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
                     SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };
enum PixelOffsetMode { PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1, PixelOffsetModeHighQuality = 2,
                       PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4 };
enum InterpolationMode { InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
                         InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3,
                         InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
                         InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7 };
enum TextRenderingHint { TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
                         TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3,
                         TextRenderingHintAntiAlias = 4, TextRenderingHintClearTypeGridFit = 5 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3,
                 DashStyleDashDotDot = 4 };
// The flipping tile modes tile without flipping.
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3,
                WrapModeClamp = 4 };
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3 };
// Font sizes: world units and pixels as they are, points at 96 dots per inch.
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5,
            UnitMillimeter = 6 };

struct TGPPointF {
  REAL X = 0, Y = 0;
};
struct TGPRectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
};

class TGPMatrix {
public:
  TGPMatrix() = default;  // the identity
  TGPMatrix(REAL M11, REAL M12, REAL M21, REAL M22, REAL DX, REAL DY);
  Status SetElements(REAL M11, REAL M12, REAL M21, REAL M22, REAL DX, REAL DY);
  // M11, M12, M21, M22, DX, DY.
  Status GetElements(REAL* Elements) const;
  Status Reset();
  Status Multiply(const TGPMatrix* Other, MatrixOrder Order = MatrixOrderPrepend);
  Status Translate(REAL DX, REAL DY, MatrixOrder Order = MatrixOrderPrepend);
  Status Scale(REAL SX, REAL SY, MatrixOrder Order = MatrixOrderPrepend);
  // (x, y) -> (x + ShearX y, ShearY x + y).
  Status Shear(REAL ShearX, REAL ShearY, MatrixOrder Order = MatrixOrderPrepend);
  bool IsIdentity() const { return FAffine == gfx::TAffine::Identity(); }
  TGPPointF TransformPoint(const TGPPointF& P) const;

  const gfx::TAffine& Affine() const { return FAffine; }

private:
  Status Combine(const gfx::TAffine& M, MatrixOrder Order);
  gfx::TAffine FAffine;
};

class TGPImage {
public:
  virtual ~TGPImage() = default;
  uint32_t GetWidth() const { return static_cast<uint32_t>(FImage.Width()); }
  uint32_t GetHeight() const { return static_cast<uint32_t>(FImage.Height()); }
  Status GetLastStatus() const { return FStatus; }
  const gfx::TImage& Image() const { return FImage; }

protected:
  gfx::TImage FImage;
  Status FStatus = Ok;
};

class TGPBitmap : public TGPImage {
public:
  TGPBitmap() = default;  // no image (0 x 0)
  // Decodes the stream from its current position to its end; a stream that holds no decodable image
  // leaves the bitmap empty with the status UnknownImageFormat (InvalidParameter for nil).
  explicit TGPBitmap(rtl::IStream* Stream);
};

class TGPBrush {
public:
  virtual ~TGPBrush() = default;
  // What this brush paints with in world coordinates.
  virtual gfx::TPaint ToPaint(bool Nearest) const = 0;
};

class TGPSolidBrush : public TGPBrush {
public:
  explicit TGPSolidBrush(ARGB Color) : FColor(Color) {}
  Status SetColor(ARGB Color) {
    FColor = Color;
    return Ok;
  }
  ARGB GetColor() const { return FColor; }
  gfx::TPaint ToPaint(bool Nearest) const override;

private:
  ARGB FColor;
};

// Paints an image placed by its transform (image pixels to world coordinates); it keeps a copy of the
// image, so it does not depend on the image object's life.
class TGPTextureBrush : public TGPBrush {
public:
  TGPTextureBrush(const TGPImage* Image, WrapMode Mode);
  Status SetTransform(const TGPMatrix* M);
  Status GetTransform(TGPMatrix* M) const;
  Status ResetTransform();
  WrapMode GetWrapMode() const { return FWrapMode; }
  const gfx::TImage& Image() const { return FImage; }
  gfx::TPaint ToPaint(bool Nearest) const override;

private:
  gfx::TImage FImage;
  WrapMode FWrapMode;
  TGPMatrix FTransform;
};

class TGPPen {
public:
  TGPPen(ARGB Color, REAL Width = 1) : FColor(Color), FWidth(Width) {}
  Status SetColor(ARGB Color) {
    FColor = Color;
    return Ok;
  }
  ARGB GetColor() const { return FColor; }
  Status SetWidth(REAL Width) {
    FWidth = Width;
    return Ok;
  }
  REAL GetWidth() const { return FWidth; }
  Status SetDashStyle(DashStyle Style);
  DashStyle GetDashStyle() const { return FDashStyle; }

private:
  ARGB FColor;
  REAL FWidth;
  DashStyle FDashStyle = DashStyleSolid;
};

class TGPFontCollection {
public:
  virtual ~TGPFontCollection() = default;
};

class TGPFontFamily {
public:
  TGPFontFamily() = default;
  // Installed fonts resolve the name (a missing family falls back to a similar installed one).
  explicit TGPFontFamily(const std::string& Name, const TGPFontCollection* Collection = nullptr) : FName(Name) {
    (void)Collection;
  }
  const std::string& GetFamilyName() const { return FName; }

private:
  std::string FName;
};

class TGPFont {
public:
  TGPFont(const TGPFontFamily* Family, REAL EmSize, int Style = FontStyleRegular, Unit AUnit = UnitPoint);
  TGPFont(const std::string& FamilyName, REAL EmSize, int Style = FontStyleRegular, Unit AUnit = UnitPoint);
  REAL GetSize() const { return FSize; }
  int GetStyle() const { return FStyle; }
  Unit GetUnit() const { return FUnit; }
  const std::string& GetFamilyName() const { return FFamily; }
  // The em size in world units.
  double WorldSize() const;

private:
  std::string FFamily;
  REAL FSize;
  int FStyle;
  Unit FUnit;
};

// Figures of lines and cubic Bézier curves. Segments added while a figure is open join it, each
// linked to the end of the one before; StartFigure and CloseFigure make the next one begin a figure.
class TGPGraphicsPath {
public:
  explicit TGPGraphicsPath(FillMode Mode = FillModeAlternate) : FFillMode(Mode) {}
  Status Reset();
  Status StartFigure();
  Status CloseFigure();
  Status AddLine(REAL X1, REAL Y1, REAL X2, REAL Y2);
  Status AddBezier(const TGPPointF& P1, const TGPPointF& P2, const TGPPointF& P3, const TGPPointF& P4);
  // 1 + 3n points: a start point and n curves.
  Status AddBeziers(const TGPPointF* Points, int Count);
  FillMode GetFillMode() const { return FFillMode; }
  Status SetFillMode(FillMode Mode) {
    FFillMode = Mode;
    return Ok;
  }
  int GetPointCount() const;
  const gfx::TPath& Path() const { return FPath; }

private:
  // Links P to the figure: a new figure starts there, or a line joins the last point to it.
  void Join(double X, double Y);
  gfx::TPath FPath;
  FillMode FFillMode;
  bool FFigureOpen = false;
  double FLastX = 0, FLastY = 0;
};

class TGPGraphics {
public:
  // On a device context; one that draws into nothing gives a graphics object with the status
  // InvalidParameter that draws nothing. The context's viewport origin and clip box, as they are
  // when the graphics object is made, place and limit everything it draws (Clear included), so a
  // graphics object on a control's canvas draws in the control's place in its window's picture.
  explicit TGPGraphics(win::HDC DC);
  ~TGPGraphics();
  TGPGraphics(const TGPGraphics&) = delete;
  TGPGraphics& operator=(const TGPGraphics&) = delete;

  Status GetLastStatus() const { return FStatus; }
  win::HDC GetHDC() const { return FDC; }

  // High speed, none and the default smoothing draw without antialiasing, as GDI+ does.
  Status SetSmoothingMode(SmoothingMode Mode);
  SmoothingMode GetSmoothingMode() const { return FSmoothing; }
  // Half and high quality put pixel centres at half coordinates; the others at whole ones.
  Status SetPixelOffsetMode(PixelOffsetMode Mode);
  PixelOffsetMode GetPixelOffsetMode() const { return FPixelOffset; }
  Status SetInterpolationMode(InterpolationMode Mode);
  InterpolationMode GetInterpolationMode() const { return FInterpolation; }
  Status SetTextContrast(uint32_t Contrast);
  uint32_t GetTextContrast() const { return FTextContrast; }
  Status SetTextRenderingHint(TextRenderingHint Hint);
  TextRenderingHint GetTextRenderingHint() const { return FTextHint; }
  // The clip box in world coordinates before the transform (the context's logical coordinates).
  TGPRectF GetClipBounds() const;

  Status SetTransform(const TGPMatrix* M);
  Status ResetTransform();
  Status GetTransform(TGPMatrix* M) const;

  Status Clear(ARGB Color);
  Status FillPath(const TGPBrush* Brush, const TGPGraphicsPath* Path);
  Status DrawPath(const TGPPen* Pen, const TGPGraphicsPath* Path);
  Status FillPolygon(const TGPBrush* Brush, const TGPPointF* Points, int Count, FillMode Mode = FillModeAlternate);
  Status DrawLines(const TGPPen* Pen, const TGPPointF* Points, int Count);
  Status DrawLine(const TGPPen* Pen, REAL X1, REAL Y1, REAL X2, REAL Y2);
  // 1 + 3n points.
  Status DrawBeziers(const TGPPen* Pen, const TGPPointF* Points, int Count);
  Status FillEllipse(const TGPBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height);
  Status FillRectangle(const TGPBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height);
  // The text's first line has its top at Origin (UTF-8 text).
  Status DrawString(const std::string& Text, const TGPFont* Font, const TGPPointF& Origin, const TGPBrush* Brush);
  // The box DrawString covers at Origin: the advance width and the font's line height.
  Status MeasureString(const std::string& Text, const TGPFont* Font, const TGPPointF& Origin, TGPRectF* Box);

private:
  void Prepare();
  Status Fill(const gfx::TPath& P, const TGPBrush* Brush, FillMode Mode);
  Status Stroke(const gfx::TPath& P, const TGPPen* Pen);

  win::HDC FDC;
  Status FStatus = Ok;
  rtl::TPoint FOrigin;  // the context's viewport origin, in image pixels
  rtl::TRect FClip;     // what may be drawn, in image pixels
  gfx::TImage FScratch;  // drawn into when the context has no image
  std::unique_ptr<gfx::TPainter> FPainter;
  TGPMatrix FTransform;
  SmoothingMode FSmoothing = SmoothingModeDefault;
  PixelOffsetMode FPixelOffset = PixelOffsetModeDefault;
  InterpolationMode FInterpolation = InterpolationModeDefault;
  uint32_t FTextContrast = 4;
  TextRenderingHint FTextHint = TextRenderingHintSystemDefault;
};

}  // namespace gdiplus
