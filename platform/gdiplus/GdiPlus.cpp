/*
 * Provides GDI+ style drawing on the gfx raster core: matrices, brushes, pens, fonts and paths
 * hold settings, and a graphics object turns them into painter calls on the image behind a device
 * context. Shape calls build a gfx path and pass it to Fill or Stroke, which run Prepare first so
 * that the painter matches the current transform, offset and smoothing. Text takes the same route
 * through Prepare but then picks its own antialiasing. Bad arguments are answered with
 * InvalidParameter, while drawing calls otherwise return the status fixed when the graphics object
 * was constructed.
 */
#include "gdiplus/GdiPlus.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "gfx/Painter.h"
#include "rtl/StreamAdapter.h"

namespace gdiplus {

// --- TGPMatrix -------------------------------------------------------------------------------------

TGPMatrix::TGPMatrix(REAL M11, REAL M12, REAL M21, REAL M22, REAL DX, REAL DY) {
  SetElements(M11, M12, M21, M22, DX, DY);
}

Status TGPMatrix::SetElements(REAL M11, REAL M12, REAL M21, REAL M22, REAL DX, REAL DY) {
  FAffine = {M11, M12, M21, M22, DX, DY};
  return Ok;
}

Status TGPMatrix::GetElements(REAL* Elements) const {
  if (!Elements) return InvalidParameter;
  // The order matches SetElements, M11, M12, M21, M22, DX, DY, so elements read here can be passed
  // straight back. The caller's array needs room for six values.
  const double E[6] = {FAffine.XX, FAffine.YX, FAffine.XY, FAffine.YY, FAffine.X0, FAffine.Y0};
  for (int I = 0; I < 6; ++I) Elements[I] = static_cast<REAL>(E[I]);
  return Ok;
}

Status TGPMatrix::Reset() {
  FAffine = gfx::TAffine::Identity();
  return Ok;
}

// Prepend makes M act on points before the existing transform, append after it. With a matrix that
// translates by (10, 0), scaling by 2 takes point (1, 1) to (12, 2) when prepended and to (22, 2)
// when appended.
Status TGPMatrix::Combine(const gfx::TAffine& M, MatrixOrder Order) {
  FAffine = Order == MatrixOrderPrepend ? M.Then(FAffine) : FAffine.Then(M);
  return Ok;
}

Status TGPMatrix::Multiply(const TGPMatrix* Other, MatrixOrder Order) {
  if (!Other) return InvalidParameter;
  return Combine(Other->FAffine, Order);
}

Status TGPMatrix::Translate(REAL DX, REAL DY, MatrixOrder Order) {
  return Combine(gfx::TAffine::Translation(DX, DY), Order);
}

Status TGPMatrix::Scale(REAL SX, REAL SY, MatrixOrder Order) { return Combine(gfx::TAffine::Scaling(SX, SY), Order); }

Status TGPMatrix::Shear(REAL ShearX, REAL ShearY, MatrixOrder Order) {
  // ShearX sits in the M21 place and ShearY in M12, so x gains ShearX * y and y gains ShearY * x.
  return Combine(gfx::TAffine{1, ShearY, ShearX, 1, 0, 0}, Order);
}

TGPPointF TGPMatrix::TransformPoint(const TGPPointF& P) const {
  double X = P.X, Y = P.Y;
  FAffine.Apply(X, Y);
  return {static_cast<REAL>(X), static_cast<REAL>(Y)};
}

// --- images and brushes ----------------------------------------------------------------------------

TGPBitmap::TGPBitmap(rtl::IStream* Stream) {
  if (!Stream) {
    FStatus = InvalidParameter;
    return;
  }
  std::string Bytes;
  char Buffer[65536];
  for (;;) {
    // Cleared on each turn, so a failed read that leaves the count untouched appends nothing.
    uint32_t Got = 0;
    const rtl::HRESULT R = Stream->Read(Buffer, sizeof Buffer, &Got);
    Bytes.append(Buffer, Got);
    // S_FALSE marks a short read at the end of the stream, so the bytes that came with it are kept
    // and decoded. Any other result than S_OK gives up with GenericError before decoding.
    if (R != rtl::S_OK || Got == 0) {
      if (R != rtl::S_OK && R != rtl::S_FALSE) {
        FStatus = GenericError;
        return;
      }
      break;
    }
  }
  try {
    FImage = gfx::TImage::DecodePNG(Bytes);
    FStatus = FImage.IsEmpty() ? UnknownImageFormat : Ok;
  } catch (const std::exception&) {
    FImage = gfx::TImage();
    FStatus = UnknownImageFormat;
  }
}

gfx::TPaint TGPSolidBrush::ToPaint(bool) const { return gfx::TPaint::Solid(FColor); }

TGPTextureBrush::TGPTextureBrush(const TGPImage* Image, WrapMode Mode) : FWrapMode(Mode) {
  if (Image) FImage = Image->Image();
}

Status TGPTextureBrush::SetTransform(const TGPMatrix* M) {
  if (!M) return InvalidParameter;
  // The matrix is copied, so later changes to the caller's object do not reach the brush.
  FTransform = *M;
  return Ok;
}

Status TGPTextureBrush::GetTransform(TGPMatrix* M) const {
  if (!M) return InvalidParameter;
  *M = FTransform;
  return Ok;
}

Status TGPTextureBrush::ResetTransform() { return FTransform.Reset(); }

gfx::TPaint TGPTextureBrush::ToPaint(bool Nearest) const {
  gfx::TPaint P = gfx::TPaint::Image(FImage, FTransform.Affine(),
                                     FWrapMode == WrapModeClamp ? gfx::TExtend::None : gfx::TExtend::Repeat);
  // The interpolation mode alone picks the filter, whatever the smoothing mode does to edges.
  P.Nearest = Nearest;
  P.Smooth = !Nearest;
  return P;
}

Status TGPPen::SetDashStyle(DashStyle Style) {
  // Relies on the enumerators running in order from solid to dash-dot-dot; a custom style lies
  // outside that range. A rejected value leaves the previous style in place.
  if (Style < DashStyleSolid || Style > DashStyleDashDotDot) return InvalidParameter;
  FDashStyle = Style;
  return Ok;
}

// --- fonts -----------------------------------------------------------------------------------------

TGPFont::TGPFont(const TGPFontFamily* Family, REAL EmSize, int Style, Unit AUnit)
    : FFamily(Family ? Family->GetFamilyName() : std::string()), FSize(EmSize), FStyle(Style), FUnit(AUnit) {}

TGPFont::TGPFont(const std::string& FamilyName, REAL EmSize, int Style, Unit AUnit)
    : FFamily(FamilyName), FSize(EmSize), FStyle(Style), FUnit(AUnit) {}

double TGPFont::WorldSize() const {
  // Converts to pixels at 96 per inch: 12 points give 12 * 96 / 72 = 16, and 25.4 millimetres give
  // 96. Other units, pixel and world among them, pass through unchanged.
  switch (FUnit) {
    case UnitPoint: return FSize * 96.0 / 72.0;
    case UnitInch: return FSize * 96.0;
    case UnitDocument: return FSize * 96.0 / 300.0;
    case UnitMillimeter: return FSize * 96.0 / 25.4;
    default: return FSize;
  }
}

// --- TGPGraphicsPath -------------------------------------------------------------------------------

Status TGPGraphicsPath::Reset() {
  FPath.Clear();
  // Must be cleared along with the elements, otherwise the next segment would be joined to a point
  // that no longer exists.
  FFigureOpen = false;
  return Ok;
}

// Leaves the current figure unclosed and adds nothing yet; the next Join sees the flag and begins
// with a MoveTo.
Status TGPGraphicsPath::StartFigure() {
  FFigureOpen = false;
  return Ok;
}

Status TGPGraphicsPath::CloseFigure() {
  // Without an open figure there is nothing to close, so repeated calls add no further Close
  // elements.
  if (FFigureOpen) FPath.Close();
  FFigureOpen = false;
  return Ok;
}

// Brings the path to the start of a new segment. After a line from (0, 0) to (10, 0), a segment
// starting at (10, 0) adds nothing here, while one starting at (20, 0) first gets a connecting
// line. The comparison is exact, so even a tiny gap is bridged by a line.
void TGPGraphicsPath::Join(double X, double Y) {
  if (!FFigureOpen) {
    FPath.MoveTo(X, Y);
    FFigureOpen = true;
  } else if (X != FLastX || Y != FLastY) {
    FPath.LineTo(X, Y);
  }
  FLastX = X;
  FLastY = Y;
}

Status TGPGraphicsPath::AddLine(REAL X1, REAL Y1, REAL X2, REAL Y2) {
  Join(X1, Y1);
  FPath.LineTo(X2, Y2);
  // The end point has to be recorded after each segment, because the next Join compares against
  // it.
  FLastX = X2;
  FLastY = Y2;
  return Ok;
}

Status TGPGraphicsPath::AddBezier(const TGPPointF& P1, const TGPPointF& P2, const TGPPointF& P3, const TGPPointF& P4) {
  const TGPPointF Points[4] = {P1, P2, P3, P4};
  return AddBeziers(Points, 4);
}

Status TGPGraphicsPath::AddBeziers(const TGPPointF* Points, int Count) {
  // One start point plus three for each curve: 4, 7, 10 and so on. The check precedes Join, so a
  // rejected call leaves the path untouched.
  if (!Points || Count < 4 || (Count - 1) % 3 != 0) return InvalidParameter;
  Join(Points[0].X, Points[0].Y);
  for (int I = 1; I + 2 < Count; I += 3)
    FPath.CurveTo(Points[I].X, Points[I].Y, Points[I + 1].X, Points[I + 1].Y, Points[I + 2].X, Points[I + 2].Y);
  FLastX = Points[Count - 1].X;
  FLastY = Points[Count - 1].Y;
  return Ok;
}

int TGPGraphicsPath::GetPointCount() const {
  int N = 0;
  // A curve counts its two control points and its end point, a close counts none. One Bezier on
  // its own therefore gives 1 + 3 = 4 points.
  for (const gfx::TPath::TElement& E : FPath.Elements())
    N += E.Kind == gfx::TPath::TKind::CurveTo ? 3 : E.Kind == gfx::TPath::TKind::Close ? 0 : 1;
  return N;
}

// --- TGPGraphics -----------------------------------------------------------------------------------

TGPGraphics::TGPGraphics(win::HDC DC) : FDC(DC) {
  gfx::TImage* Target = win::GetDCImage(DC);
  if (!Target) FStatus = InvalidParameter;
  // The painter needs an image even when the context has none, so the scratch image stands in.
  // Later calls can then use FPainter without a null check and still report InvalidParameter
  // through FStatus.
  FPainter = std::make_unique<gfx::TPainter>(Target ? *Target : FScratch);
  if (!Target) return;
  // Both are logical coordinates of the context; the painter works in image pixels.
  win::GetViewportOrgEx(DC, &FOrigin);
  win::GetClipBox(DC, &FClip);
  // Needs FOrigin from the call above. With an origin of (10, 20), a logical clip of (0, 0)-(50,
  // 50) becomes pixels (10, 20)-(60, 70). Origin and clip are taken once, so later changes to the
  // context do not reach this object.
  FClip.Offset(FOrigin.X, FOrigin.Y);
  FPainter->ClipRect(FClip.Left, FClip.Top, FClip.Width(), FClip.Height());
}

TGPGraphics::~TGPGraphics() = default;

Status TGPGraphics::SetSmoothingMode(SmoothingMode Mode) {
  // The lower bound also turns away SmoothingModeInvalid, which is -1. The setters below check
  // their ranges the same way and keep the old value on failure.
  if (Mode < SmoothingModeDefault || Mode > SmoothingModeAntiAlias) return InvalidParameter;
  FSmoothing = Mode;
  return Ok;
}

Status TGPGraphics::SetPixelOffsetMode(PixelOffsetMode Mode) {
  if (Mode < PixelOffsetModeDefault || Mode > PixelOffsetModeHalf) return InvalidParameter;
  FPixelOffset = Mode;
  return Ok;
}

Status TGPGraphics::SetInterpolationMode(InterpolationMode Mode) {
  if (Mode < InterpolationModeDefault || Mode > InterpolationModeHighQualityBicubic) return InvalidParameter;
  FInterpolation = Mode;
  return Ok;
}

Status TGPGraphics::SetTextContrast(uint32_t Contrast) {
  if (Contrast > 12) return InvalidParameter;
  FTextContrast = Contrast;
  return Ok;
}

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint Hint) {
  if (Hint < TextRenderingHintSystemDefault || Hint > TextRenderingHintClearTypeGridFit) return InvalidParameter;
  FTextHint = Hint;
  return Ok;
}

Status TGPGraphics::SetTransform(const TGPMatrix* M) {
  if (!M) return InvalidParameter;
  FTransform = *M;
  return Ok;
}

Status TGPGraphics::ResetTransform() { return FTransform.Reset(); }

Status TGPGraphics::GetTransform(TGPMatrix* M) const {
  if (!M) return InvalidParameter;
  *M = FTransform;
  return Ok;
}

// Has to run before each painter call that depends on these settings, since the setters only store
// values and DrawString changes the antialiasing.
void TGPGraphics::Prepare() {
  // GDI+ puts pixel centres at whole coordinates unless the offset mode is half (or high quality);
  // the raster core has them at half coordinates, so the other modes shift by half a pixel.
  const bool Half = FPixelOffset == PixelOffsetModeHalf || FPixelOffset == PixelOffsetModeHighQuality;
  const double Shift = Half ? 0 : 0.5;
  // Origin and shift come after the world transform, so they stay in pixels and are not scaled.
  // With scale 2, origin (10, 20) and shift 0.5, point (3, 4) goes to (6, 8) and then to (16.5,
  // 28.5).
  FPainter->SetTransform(FTransform.Affine().Then(gfx::TAffine::Translation(FOrigin.X + Shift, FOrigin.Y + Shift)));
  FPainter->SetAntialias(FSmoothing == SmoothingModeHighQuality || FSmoothing == SmoothingModeAntiAlias);
}

TGPRectF TGPGraphics::GetClipBounds() const {
  // FClip is held in image pixels, so the origin is taken off again to give the context's logical
  // coordinates.
  return {static_cast<REAL>(FClip.Left - FOrigin.X), static_cast<REAL>(FClip.Top - FOrigin.Y),
          static_cast<REAL>(FClip.Width()), static_cast<REAL>(FClip.Height())};
}

Status TGPGraphics::Clear(ARGB Color) {
  // Every pixel of the clip takes the colour as it is, unblended.
  if (FStatus == Ok && FClip.Width() > 0 && FClip.Height() > 0) {
    const std::vector<gfx::TColor> Row(static_cast<size_t>(FClip.Width()), Color);
    // Writes to the target directly, which bypasses the painter's transform and blending; the one
    // prepared row serves every line of the clip.
    for (int Y = FClip.Top; Y < FClip.Bottom; ++Y) FPainter->Target().WritePixels(FClip.Left, Y, FClip.Width(), 1, Row.data());
  }
  return FStatus;
}

Status TGPGraphics::Fill(const gfx::TPath& P, const TGPBrush* Brush, FillMode Mode) {
  if (!Brush) return InvalidParameter;
  Prepare();
  FPainter->Fill(P, Brush->ToPaint(FInterpolation == InterpolationModeNearestNeighbor),
                 Mode == FillModeWinding ? gfx::TFillRule::NonZero : gfx::TFillRule::EvenOdd);
  return FStatus;
}

Status TGPGraphics::Stroke(const gfx::TPath& P, const TGPPen* Pen) {
  if (!Pen) return InvalidParameter;
  Prepare();
  gfx::TStrokeStyle Style;
  // A pen of width 0 still draws one device pixel.
  Style.Width = Pen->GetWidth() > 0 ? Pen->GetWidth() : 1;
  // Dash lengths are multiples of the width, taken after the zero-width fallback so that no
  // pattern collapses to zeros. A dash-dot pen of width 2 gives 6 on, 2 off, 2 on, 2 off.
  const double W = Style.Width;
  switch (Pen->GetDashStyle()) {
    case DashStyleSolid: break;
    case DashStyleDash: Style.Dashes = {3 * W, W}; break;
    case DashStyleDot: Style.Dashes = {W, W}; break;
    case DashStyleDashDot: Style.Dashes = {3 * W, W, W, W}; break;
    case DashStyleDashDotDot: Style.Dashes = {3 * W, W, W, W, W, W}; break;
  }
  FPainter->Stroke(P, Style, gfx::TPaint::Solid(Pen->GetColor()));
  return FStatus;
}

Status TGPGraphics::FillPath(const TGPBrush* Brush, const TGPGraphicsPath* Path) {
  if (!Path) return InvalidParameter;
  return Fill(Path->Path(), Brush, Path->GetFillMode());
}

Status TGPGraphics::DrawPath(const TGPPen* Pen, const TGPGraphicsPath* Path) {
  if (!Path) return InvalidParameter;
  return Stroke(Path->Path(), Pen);
}

namespace {
// Shared by filled polygons, which close the outline, and by open lines. A count of 0 yields an
// empty path with no Close.
gfx::TPath Polyline(const TGPPointF* Points, int Count, bool Close) {
  gfx::TPath P;
  for (int I = 0; I < Count; ++I) I == 0 ? P.MoveTo(Points[I].X, Points[I].Y) : P.LineTo(Points[I].X, Points[I].Y);
  if (Close && Count > 0) P.Close();
  return P;
}
}  // namespace

Status TGPGraphics::FillPolygon(const TGPBrush* Brush, const TGPPointF* Points, int Count, FillMode Mode) {
  if (!Points || Count < 0) return InvalidParameter;
  return Fill(Polyline(Points, Count, true), Brush, Mode);
}

Status TGPGraphics::DrawLines(const TGPPen* Pen, const TGPPointF* Points, int Count) {
  if (!Points || Count < 2) return InvalidParameter;
  return Stroke(Polyline(Points, Count, false), Pen);
}

Status TGPGraphics::DrawLine(const TGPPen* Pen, REAL X1, REAL Y1, REAL X2, REAL Y2) {
  const TGPPointF Points[2] = {{X1, Y1}, {X2, Y2}};
  return DrawLines(Pen, Points, 2);
}

Status TGPGraphics::DrawBeziers(const TGPPen* Pen, const TGPPointF* Points, int Count) {
  TGPGraphicsPath Path;
  // AddBeziers does the checking of points and count, so its error is returned before the pen is
  // looked at.
  if (const Status S = Path.AddBeziers(Points, Count); S != Ok) return S;
  return Stroke(Path.Path(), Pen);
}

Status TGPGraphics::FillEllipse(const TGPBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height) {
  gfx::TPath P;
  // The painter path wants centre and radii instead of a box. X = 10 with width 20 gives centre 20
  // and radius 10; X = 30 with width -20 describes the same ellipse, as the radius drops the sign.
  P.AddEllipse(X + Width / 2.0, Y + Height / 2.0, std::fabs(Width) / 2.0, std::fabs(Height) / 2.0);
  return Fill(P, Brush, FillModeAlternate);
}

Status TGPGraphics::FillRectangle(const TGPBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height) {
  gfx::TPath P;
  P.AddRect(X, Y, Width, Height);
  return Fill(P, Brush, FillModeAlternate);
}

namespace {
gfx::TFont GfxFont(const TGPFont& Font) {
  gfx::TFont F;
  // An empty name, as left by a font built from a null family, keeps the default family of
  // gfx::TFont.
  if (!Font.GetFamilyName().empty()) F.Family = Font.GetFamilyName();
  F.Size = Font.WorldSize();
  F.Bold = (Font.GetStyle() & FontStyleBold) != 0;
  F.Italic = (Font.GetStyle() & FontStyleItalic) != 0;
  return F;
}
}  // namespace

Status TGPGraphics::DrawString(const std::string& Text, const TGPFont* Font, const TGPPointF& Origin,
                               const TGPBrush* Brush) {
  if (!Font || !Brush) return InvalidParameter;
  Prepare();
  // Text keeps the system's default rendering: antialiased whatever the smoothing mode.
  FPainter->SetAntialias(FTextHint != TextRenderingHintSingleBitPerPixel &&
                         FTextHint != TextRenderingHintSingleBitPerPixelGridFit);
  const gfx::TFont F = GfxFont(*Font);
  const gfx::TTextExtents E = FPainter->MeasureText(Text, F);
  // Origin is the top left of the text while the painter draws from the baseline, hence the
  // ascent: Y = 100 with an ascent of 12 draws at 112.
  FPainter->DrawText(Origin.X, Origin.Y + E.Ascent, Text, F, Brush->ToPaint(false));
  return FStatus;
}

// Uses the same font conversion and painter measurement as DrawString, so the box starts at Origin
// and matches the extents that drawing is based on.
Status TGPGraphics::MeasureString(const std::string& Text, const TGPFont* Font, const TGPPointF& Origin,
                                  TGPRectF* Box) {
  if (!Font || !Box) return InvalidParameter;
  Prepare();
  const gfx::TTextExtents E = FPainter->MeasureText(Text, GfxFont(*Font));
  *Box = {Origin.X, Origin.Y, static_cast<REAL>(E.Width), static_cast<REAL>(E.Height())};
  return FStatus;
}

}  // namespace gdiplus
