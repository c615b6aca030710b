/*
 * Draws shapes, paths, text and bitmap fills through GDI+ into whatever device context the current
 * layer supplies. BeginScene takes the handle from the layer and makes or reuses the graphics
 * object, the drawing calls use it, and EndScene lets the layer go. Without a graphics object the
 * drawing calls do nothing, though a path can still be collected. The matrix, solid brush, pen and
 * working path belong to the canvas and carry over from one scene to the next, while the fill
 * bitmap is dropped at each successful BeginScene. An off-screen layer must be given a size before
 * it has a handle to draw into, and CopyToView then moves its pixels to the screen.
 */
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/Math.h"
#include "rtl/StreamAdapter.h"
#include "win/Modules.h"

namespace wardling {

using namespace gdiplus;

OV_DEFINE_CLASS(TGDIPCanvasObject, "System.Beacon.Wardling.Canvas.GDIP") {}
OV_DEFINE_CLASS(TGDIPViewLayer, "System.Beacon.Wardling.Canvas.GDIP") {}
OV_DEFINE_CLASS(TGDIPBitmapLayer, "System.Beacon.Wardling.Canvas.GDIP") {}
OV_DEFINE_CLASS(TGDIPPolygon, "System.Beacon.Wardling.Canvas.GDIP") {}
OV_DEFINE_CLASS(TGDIPBitmap, "System.Beacon.Wardling.Canvas.GDIP") {}
OV_DEFINE_CLASS(TGDIPCanvas, "System.Beacon.Wardling.Canvas.GDIP") {}

namespace {
[[noreturn]] void RaiseLastOSError() {
  throw rtl::EOSError("System Error.  Code: " + std::to_string(win::GetLastError()) + ".");
}
}  // namespace

// --- off-screen layer ------------------------------------------------------------------------------

TGDIPBitmapLayer::~TGDIPBitmapLayer() { FreeBuffer(); }

// The comparison uses the requested size, not the one raised to 1, so asking for 0 x 0 twice keeps
// the same 1 x 1 buffer. A matching size also keeps the pixels already drawn. After a failed
// creation the handle is null, so the same size is tried again.
void TGDIPBitmapLayer::Resize(int32_t AWidth, int32_t AHeight) {
  if (FBufferHandle && FBufferSize.cx == AWidth && FBufferSize.cy == AHeight) return;
  FreeBuffer();
  CreateBuffer(AWidth, AHeight);
}

// Expects the earlier buffer to be freed already. The new handles stay in locals until every
// system call has succeeded, so a failure part way leaves the members null as FreeBuffer set them.
void TGDIPBitmapLayer::CreateBuffer(int32_t AWidth, int32_t AHeight) {
  // One counter serves all layers, and it is raised before use, so the first buffer gets 1. The
  // value 0 is left for a layer without a buffer and for view layers.
  static std::atomic<uint64_t> Generations{0};
  FBufferSize = {AWidth, AHeight};
  FBitmapInfo = win::BITMAPINFO();
  FBitmapInfo.bmiHeader.biSize = 40;
  FBitmapInfo.bmiHeader.biPlanes = 1;
  FBitmapInfo.bmiHeader.biBitCount = 32;
  FBitmapInfo.bmiHeader.biCompression = win::BI_RGB;
  // A bitmap needs at least one pixel each way, so a request of 0 x 20 gives a width of 1 and a
  // stored height of -20, while FBufferSize keeps 0 x 20.
  FBitmapInfo.bmiHeader.biWidth = AWidth <= 0 ? 1 : AWidth;
  FBitmapInfo.bmiHeader.biHeight = AHeight <= 0 ? -1 : -AHeight;  // rows top down
  void* Bits = nullptr;
  win::HBITMAP Bitmap = win::CreateDIBSection(nullptr, &FBitmapInfo, win::DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (!Bitmap || !Bits) RaiseLastOSError();
  win::HDC DC = win::CreateCompatibleDC(nullptr);
  if (!DC) {
    win::DeleteObject(Bitmap);
    RaiseLastOSError();
  }
  win::SetLastError(0);  // the first selection answers no earlier bitmap
  if (!win::SelectObject(DC, Bitmap) && win::GetLastError() != 0) {
    win::DeleteDC(DC);
    win::DeleteObject(Bitmap);
    RaiseLastOSError();
  }
  FBufferBitmap = Bitmap;
  FBufferBits = Bits;
  FBufferHandle = DC;
  FBufferGeneration = ++Generations;
}

// The device context goes first because GDI does not delete a bitmap that is still selected into
// one. Clearing the members lets the destructor or another Resize call this again without freeing
// twice.
void TGDIPBitmapLayer::FreeBuffer() {
  if (FBufferHandle) win::DeleteDC(FBufferHandle);
  if (FBufferBitmap) win::DeleteObject(FBufferBitmap);
  FBufferHandle = nullptr;
  FBufferBitmap = nullptr;
  FBufferBits = nullptr;
}

// The height is stored negative for top-down rows, so -480 is turned back into 480 here. Source
// and destination have the same size, so nothing is scaled.
void TGDIPBitmapLayer::CopyToView(uintptr_t AViewHandle) {
  if (!FBufferHandle || !AViewHandle) return;
  const int32_t W = FBitmapInfo.bmiHeader.biWidth, H = -FBitmapInfo.bmiHeader.biHeight;
  win::StretchBlt(reinterpret_cast<win::HDC>(AViewHandle), 0, 0, W, H, FBufferHandle, 0, 0, W, H, win::SRCCOPY);
}

// --- bitmap ----------------------------------------------------------------------------------------

TGDIPBitmap::TGDIPBitmap() : FBitmap(std::make_unique<TGPBitmap>()) {}

TGDIPBitmap::~TGDIPBitmap() = default;

// The brush is dropped before the bitmap it was built on. An empty bitmap takes the old one's
// place at once, so FBitmap is never null for GetWidth and GetHeight, even when loading stops
// early.
bool TGDIPBitmap::LoadFromStream(rtl::TStream* AStream, const std::string&) {
  FBrush.reset();
  FBitmap = std::make_unique<TGPBitmap>();
  if (!AStream) return false;
  // The adapter does not own the stream.
  const rtl::IPtr<rtl::IStream> Adapter =
      rtl::NewAs<rtl::IStream, rtl::TStreamAdapter>(AStream, rtl::TStreamOwnership::soReference);
  // Decoding goes into a local object, and the empty bitmap is replaced only once the status is
  // Ok. A non-null brush therefore means that an image is loaded, which is what the canvas tests
  // for.
  auto Loaded = std::make_unique<TGPBitmap>(Adapter.Get());
  if (Loaded->GetLastStatus() != Ok) return false;
  FBitmap = std::move(Loaded);
  FBrush = std::make_unique<TGPTextureBrush>(FBitmap.get(), WrapModeClamp);
  return true;
}

rtl::TRectF TGDIPBitmap::GetLocalRect() {
  return {0, 0, std::max(1.0f, static_cast<float>(FBitmap->GetWidth())), static_cast<float>(FBitmap->GetHeight())};
}

// --- canvas ----------------------------------------------------------------------------------------

TGDIPCanvas::TGDIPCanvas()
    : FGDISolidBrush(std::make_unique<TGPSolidBrush>(0xFFFF0000)),
      FGDISolidPen(std::make_unique<TGPPen>(0xFF0000FF, 1.0f)), FGDIMatrix(std::make_unique<TGPMatrix>()),
      FGDIBrushMatrix(std::make_unique<TGPMatrix>()),
      FGDIWorkingPath(std::make_unique<TGPGraphicsPath>(FillModeAlternate)),
      FFontCollection(std::make_unique<TGPFontCollection>()),
      FFontFamily(std::make_unique<TGPFontFamily>("Arial", nullptr)),
      FGDIFont(std::make_unique<TGPFont>("Arial", 12.0f, FontStyleRegular, UnitPoint)) {}

TGDIPCanvas::~TGDIPCanvas() = default;

rtl::IPtr<ICanvas> CreateGDIPCanvas() { return rtl::NewAs<ICanvas, TGDIPCanvas>(); }

// SetElements overwrites whatever Out held, so callers can reuse one matrix object. Prepending
// makes the shear act on a point before the other elements do.
void TGDIPCanvas::ToGPMatrix(const rtl::TMatrix& M, TGPMatrix& Out) {
  Out.SetElements(M.m11, M.m12, M.m21, M.m22, M.m31, M.m32);
  if (M.m13 != 0 || M.m23 != 0) Out.Shear(M.m13, M.m23, MatrixOrderPrepend);
}

// A refused layer returns before any member changes. The layer is held by reference until
// EndScene, which needs it to decide whether the graphics object may stay.
void TGDIPCanvas::BeginScene(const rtl::IPtr<ILayer>& ALayer) {
  if (!ALayer) return;
  const int32_t Kind = ALayer->GetCanvasType();
  if (Kind != TGDIPViewLayer::GetClassCanvasType() && Kind != TGDIPBitmapLayer::GetClassCanvasType()) return;
  FLayer = ALayer;
  FViewHandle = 0;
  FFillBitmap = nullptr;
  const uintptr_t Handle = ALayer->GetHandle();
  // The handle alone does not tell a rebuilt buffer: after two resizes the system may hand the
  // freed handle value out again, and the graphics object would go on drawing into the freed pixels.
  const auto* Off = dynamic_cast<TGDIPBitmapLayer*>(ALayer->GetObject());
  const uint64_t Generation = Off ? Off->BufferGeneration() : 0;
  if (Handle != FCanvasHandle || Generation != FCanvasGeneration || !FGDIGraphics) {
    FCanvasHandle = Handle;
    FCanvasGeneration = Generation;
    // A new graphics object starts with GDI+ defaults, so the drawing modes below have to be set
    // again each time one is made.
    FGDIGraphics = std::make_unique<TGPGraphics>(reinterpret_cast<win::HDC>(Handle));
    FGDIGraphics->SetPixelOffsetMode(PixelOffsetModeHalf);
    FGDIGraphics->SetSmoothingMode(SmoothingModeHighSpeed);
    FGDIGraphics->SetInterpolationMode(InterpolationModeHighQuality);
    FGDIGraphics->SetTextContrast(4);
    FGDIGraphics->SetTextRenderingHint(TextRenderingHintSystemDefault);
  }
}

// A view layer's device context is only lent for one paint, so its graphics object must not
// outlive the scene. Zeroing the handle goes with that; an off-screen layer keeps both for reuse
// by the next BeginScene.
void TGDIPCanvas::EndScene() {
  if (FLayer && !FLayer->IsPersistent()) {
    FGDIGraphics.reset();
    FCanvasHandle = 0;
  }
  FLayer = nullptr;
}

rtl::IPtr<IPolygon> TGDIPCanvas::CreatePolygon() { return rtl::NewAs<IPolygon, TGDIPPolygon>(); }

// An empty file name gives a blank bitmap to be filled later with LoadFromStream. Any other name
// answers null, because LoadFromFile of this bitmap class always answers false.
rtl::IPtr<IBitmap> TGDIPCanvas::CreateBitmap(const std::string& AFileName, const std::string& AnImageName) {
  rtl::IPtr<IBitmap> B = rtl::NewAs<IBitmap, TGDIPBitmap>();
  if (AFileName.empty()) return B;
  return B->LoadFromFile(AFileName, AnImageName) ? B : nullptr;
}

namespace {
// Scales only the alpha byte: 0x80FF0000 at opacity 0.5 gives 128 * 0.5 = 64, so 0x40FF0000.
// Opacities above 254/255 return the colour unchanged, and so does NaN, because the test is
// written as a negated comparison. A negative opacity is clamped to alpha 0.
ARGB WithOpacity(TAlphaColor C, float O) {
  if (!(O <= 254.0f / 255.0f)) return C;
  const int64_t A = std::clamp<int64_t>(rtl::Round(static_cast<double>(C >> 24) * O), 0, 255);
  return (static_cast<uint32_t>(A) << 24) | (C & 0x00FFFFFF);
}

// Answers null for a null bitmap or one of another canvas type. The pointer is borrowed, so the
// caller's interface reference has to outlive its use.
TGDIPBitmap* OwnBitmap(const rtl::IPtr<IBitmap>& ABitmap) {
  if (!ABitmap || ABitmap->GetCanvasType() != TGDIPBitmap::GetClassCanvasType()) return nullptr;
  return dynamic_cast<TGDIPBitmap*>(ABitmap->GetObject());
}
}  // namespace

// Dropping the fill bitmap is what makes CurrentBrush return to the solid brush.
void TGDIPCanvas::SetFillColor(TAlphaColor AColor, float AnOpacity) {
  FFillBitmap = nullptr;
  FGDISolidBrush->SetColor(WithOpacity(AColor, AnOpacity));
}

void TGDIPCanvas::SetStrokeColor(TAlphaColor AColor, float AnOpacity) {
  FGDISolidPen->SetColor(WithOpacity(AColor, AnOpacity));
}

void TGDIPCanvas::SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float) {
  TGDIPBitmap* B = OwnBitmap(ABitmap);
  if (B && B->Brush()) FFillBitmap = ABitmap;
}

const TGPBrush* TGDIPCanvas::CurrentBrush() const {
  // Resolved at each use: the bitmap is held, and one that lost its image since falls back to the
  // solid brush rather than to a freed texture brush.
  if (TGDIPBitmap* B = OwnBitmap(FFillBitmap); B && B->Brush()) return B->Brush();
  return FGDISolidBrush.get();
}

// Strokes are made in screen units (points go through the matrix before they reach the pen; only
// DrawPolygon's outline is drawn under it), so the flag asks for nothing more.
void TGDIPCanvas::SetStrokeWidth(float AWidth, bool) {
  FStrokeWidth = AWidth;
  FGDISolidPen->SetWidth(AWidth);
}

void TGDIPCanvas::SetStrokePattern(TStrokePattern APattern) {
  switch (APattern) {
    case TStrokePattern::Solid: FGDISolidPen->SetDashStyle(DashStyleSolid); break;
    case TStrokePattern::Dots: FGDISolidPen->SetDashStyle(DashStyleDot); break;
    case TStrokePattern::Dash: FGDISolidPen->SetDashStyle(DashStyleDash); break;
  }
}

// For points that Device or EllipsePoints has already transformed; drawing them under the matrix
// would apply it twice. The caller must have checked that a graphics object exists, here and in
// MatrixDrawing.
void TGDIPCanvas::IdentityDrawing() {
  FGDIMatrix->Reset();
  FGDIGraphics->SetTransform(FGDIMatrix.get());
}

void TGDIPCanvas::MatrixDrawing() {
  ToGPMatrix(FMatrix, *FGDIMatrix);
  FGDIGraphics->SetTransform(FGDIMatrix.get());
}

// The point is a row vector multiplied from the left, so with a translation by (5, 5) the point
// (10, 20) becomes (15, 25).
TGPPointF TGDIPCanvas::Device(const rtl::TPointF& P) const {
  const rtl::TPointF Q = P * FMatrix;
  return {Q.X, Q.Y};
}

// EndPath draws under whatever transform is in force, so the identity set here has to last until
// then. A call such as FillRect or DrawText in between would put the matrix back.
void TGDIPCanvas::BeginPath(bool AStroke, bool AFill) {
  if (FGDIGraphics) IdentityDrawing();
  FGDIWorkingPath->Reset();
  FOpenedFigure = false;
  FHasLastPoint = false;
  FStrokePath = AStroke;
  FFillPath = AFill;
}

// Only remembers the point and adds nothing to the path, so several moves in a row leave no empty
// figures. The matrix is applied now, and a later SetMatrix does not affect points already given.
void TGDIPCanvas::MoveTo(const rtl::TPointF& APoint) {
  FLastPoint = APoint * FMatrix;
  FHasLastPoint = true;
  // The next segment starts a figure of its own instead of joining the one before.
  FOpenedFigure = false;
}

void TGDIPCanvas::LineTo(const rtl::TPointF& APoint) {
  if (!FHasLastPoint) {
    MoveTo(APoint);
    return;
  }
  if (!FOpenedFigure) {
    FGDIWorkingPath->StartFigure();
    FOpenedFigure = true;
  }
  const rtl::TPointF Q = APoint * FMatrix;
  FGDIWorkingPath->AddLine(FLastPoint.X, FLastPoint.Y, Q.X, Q.Y);
  FLastPoint = Q;
}

void TGDIPCanvas::CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2,
                                const rtl::TPointF& AnEnd) {
  // The first control point then also serves as the start of the curve.
  if (!FHasLastPoint) MoveTo(AControl1);  // as the FMX canvas does
  if (!FOpenedFigure) {
    FGDIWorkingPath->StartFigure();
    FOpenedFigure = true;
  }
  // FLastPoint is already in device units and goes in as it is, while the three new points still
  // need the matrix.
  const TGPPointF P[4] = {{FLastPoint.X, FLastPoint.Y}, Device(AControl1), Device(AControl2), Device(AnEnd)};
  FGDIWorkingPath->AddBeziers(P, 4);
  FLastPoint = {P[3].X, P[3].Y};
}

// FLastPoint stays at the last point drawn, not at the figure's start. After lines (0, 0), (10,
// 0), (10, 10) and a close, a LineTo without a MoveTo begins a new figure at (10, 10).
void TGDIPCanvas::CloseContour() {
  FGDIWorkingPath->CloseFigure();
  FOpenedFigure = false;
}

// The fill comes first so that the outline lies on top of it. The path is kept until the next
// BeginPath or DrawEllipse resets it.
void TGDIPCanvas::EndPath() {
  if (FGDIGraphics) {
    if (FFillPath) FGDIGraphics->FillPath(CurrentBrush(), FGDIWorkingPath.get());
    if (FStrokePath) FGDIGraphics->DrawPath(FGDISolidPen.get(), FGDIWorkingPath.get());
  }
  FOpenedFigure = false;
}

void TGDIPCanvas::Clear(TAlphaColor AColor) {
  if (FGDIGraphics) FGDIGraphics->Clear(AColor);
}

void TGDIPCanvas::DrawText(const std::string& AText, const rtl::TPointF& APosition) {
  if (!FGDIGraphics) return;
  MatrixDrawing();
  FGDIGraphics->DrawString(AText, FGDIFont.get(), {APosition.X, APosition.Y}, CurrentBrush());
}

// The box is measured from the origin, so a caller adds its own drawing position. Without a
// graphics object the answer is a default rectangle.
rtl::TRectF TGDIPCanvas::MeasureString(const std::string& AText) {
  if (!FGDIGraphics) return {};
  TGPRectF Box;
  FGDIGraphics->MeasureString(AText, FGDIFont.get(), {0, 0}, &Box);
  return {Box.X, Box.Y, Box.X + Box.Width, Box.Y + Box.Height};
}

void TGDIPCanvas::DrawLine(const rtl::TPointF& AFirst, const rtl::TPointF& ASecond) {
  if (!FGDIGraphics) return;
  IdentityDrawing();
  const TGPPointF A = Device(AFirst), B = Device(ASecond);
  FGDIGraphics->DrawLine(FGDISolidPen.get(), A.X, A.Y, B.X, B.Y);
}

// The first corner is repeated at the end because DrawLines does not close its outline. Each
// corner is transformed on its own, so a rotated or skewed rectangle keeps its true shape.
std::array<TGPPointF, 5> TGDIPCanvas::RectanglePoints(const rtl::TRectF& R) const {
  return {Device({R.Left, R.Top}), Device({R.Left, R.Bottom}), Device({R.Right, R.Bottom}), Device({R.Right, R.Top}),
          Device({R.Left, R.Top})};
}

// Thirteen points make four joined Bezier curves: one start point and three more for each curve.
// They come back with the matrix already applied.
std::array<TGPPointF, 13> TGDIPCanvas::EllipsePoints(const rtl::TRectF& ARect) const {
  std::array<rtl::TPointF, 13> P;
  GenerateCircleWithBeziers(ARect, FMatrix, P);
  std::array<TGPPointF, 13> Out;
  for (size_t I = 0; I < 13; ++I) Out[I] = {P[I].X, P[I].Y};
  return Out;
}

void TGDIPCanvas::DrawRectangle(const rtl::TRectF& ARect) {
  if (!FGDIGraphics) return;
  IdentityDrawing();
  if (TGDIPBitmap* B = OwnBitmap(FFillBitmap); B && B->Brush()) {
    // The bitmap stretches over the rectangle: scaling, then the rectangle's place, then the matrix.
    rtl::TMatrix M = rtl::TMatrix::CreateScaling(ARect.Width() / static_cast<float>(B->GetWidth()),
                                                 ARect.Height() / static_cast<float>(B->GetHeight()));
    // A 64 x 32 image over a 128 x 32 rectangle at (10, 20) is scaled by (2, 1) and then moved, so
    // its corner (64, 32) lands on (138, 52), the rectangle's own corner, before FMatrix applies.
    // Moving before scaling would scale the offset as well.
    M = M * rtl::TMatrix::CreateTranslation(ARect.Left, ARect.Top) * FMatrix;
    ToGPMatrix(M, *FGDIBrushMatrix);
    // The transform stays on the bitmap's brush after this call, since the brush belongs to the
    // bitmap and not to the canvas.
    B->Brush()->SetTransform(FGDIBrushMatrix.get());
  }
  const std::array<TGPPointF, 5> P = RectanglePoints(ARect);
  FGDIGraphics->FillPolygon(CurrentBrush(), P.data(), 5);
  FGDIGraphics->DrawLines(FGDISolidPen.get(), P.data(), 5);
}

void TGDIPCanvas::StrokeRectangle(const rtl::TRectF& ARect) {
  if (!FGDIGraphics) return;
  IdentityDrawing();
  const std::array<TGPPointF, 5> P = RectanglePoints(ARect);
  FGDIGraphics->DrawLines(FGDISolidPen.get(), P.data(), 5);
}

// Borrows the working path, so calling it between BeginPath and EndPath discards the figures
// collected so far. StrokeEllipse draws its curves directly and leaves the path alone.
void TGDIPCanvas::DrawEllipse(const rtl::TRectF& ARect) {
  if (!FGDIGraphics) return;
  IdentityDrawing();
  const std::array<TGPPointF, 13> P = EllipsePoints(ARect);
  FGDIWorkingPath->Reset();
  FGDIWorkingPath->StartFigure();
  FGDIWorkingPath->AddBeziers(P.data(), 13);
  FGDIWorkingPath->CloseFigure();
  FOpenedFigure = false;
  FGDIGraphics->FillPath(CurrentBrush(), FGDIWorkingPath.get());
  FGDIGraphics->DrawPath(FGDISolidPen.get(), FGDIWorkingPath.get());
}

void TGDIPCanvas::StrokeEllipse(const rtl::TRectF& ARect) {
  if (!FGDIGraphics) return;
  IdentityDrawing();
  const std::array<TGPPointF, 13> P = EllipsePoints(ARect);
  FGDIGraphics->DrawBeziers(FGDISolidPen.get(), P.data(), 13);
}

// The raw rectangle is passed and GDI+ applies the matrix, so the points must not go through
// Device first. FillRect works the same way.
void TGDIPCanvas::FillEllipse(const rtl::TRectF& ARect) {
  if (!FGDIGraphics) return;
  MatrixDrawing();
  FGDIGraphics->FillEllipse(CurrentBrush(), ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

void TGDIPCanvas::FillRect(const rtl::TRectF& ARect) {
  if (!FGDIGraphics) return;
  MatrixDrawing();
  FGDIGraphics->FillRectangle(CurrentBrush(), ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

// The outline is drawn under the matrix, so a pen of width 1 at scale 2 comes out 2 wide.
// FillPolygon joins the last point to the first by itself, but DrawLines does not, so the outline
// is closed only when the polygon repeats its first point.
void TGDIPCanvas::DrawPolygon(const rtl::IPtr<IPolygon>& APolygon) {
  if (!FGDIGraphics || !APolygon || APolygon->GetCanvasType() != TGDIPPolygon::GetClassCanvasType()) return;
  MatrixDrawing();
  std::vector<TGPPointF> P(static_cast<size_t>(APolygon->GetPointCount()));
  for (size_t I = 0; I < P.size(); ++I) {
    const rtl::TPointF Q = APolygon->GetPointAt(static_cast<int32_t>(I));
    P[I] = {Q.X, Q.Y};
  }
  if (P.empty()) return;
  FGDIGraphics->FillPolygon(CurrentBrush(), P.data(), static_cast<int>(P.size()));
  FGDIGraphics->DrawLines(FGDISolidPen.get(), P.data(), static_cast<int>(P.size()));
}

}  // namespace wardling
