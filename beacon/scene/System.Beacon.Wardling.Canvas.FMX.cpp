/*
 * Implements the canvas contract on top of an FMX canvas, along with its layers, polygons, bitmaps
 * and repaint requests. A scene runs from BeginScene, which borrows the layer's target and notes
 * its matrix, to EndScene, which drops the target. In between, setters put colours and bitmaps on
 * the target's brushes and keep one opacity here, while drawing calls first choose which matrix
 * the target gets. Paths and stroked ellipses share a single working path, so one must be finished
 * before the other starts.
 */
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"

#include <exception>

#include "fmx/Controls.h"
#include "rtl/ClassBuilder.h"

namespace wardling {

OV_DEFINE_CLASS(TFMXCanvasObject, "System.Beacon.Wardling.Canvas.FMX") {}
OV_DEFINE_CLASS(TFMXLayer, "System.Beacon.Wardling.Canvas.FMX") {}
OV_DEFINE_CLASS(TFMXPolygon, "System.Beacon.Wardling.Canvas.FMX") {}
OV_DEFINE_CLASS(TFMXBitmap, "System.Beacon.Wardling.Canvas.FMX") {}
OV_DEFINE_CLASS(TFMXCanvas, "System.Beacon.Wardling.Canvas.FMX") {}
OV_DEFINE_CLASS(TInvalidateRegionFMX, "System.Beacon.Wardling.Canvas.FMX") {}

// --- layer and bitmap ------------------------------------------------------------------------------

void TFMXLayer::UpdateCanvasObject(rtl::TObject* AnObject) {
  if (auto* C = dynamic_cast<fmx::TCanvas*>(AnObject)) FCanvas = C;
}

TFMXBitmap::TFMXBitmap() : FBitmap(std::make_unique<fmx::TBitmap>()) {}

TFMXBitmap::~TFMXBitmap() = default;

// Failure is reported by the result, not by an exception: whatever derives from std::exception
// becomes false, and CreateBitmap turns that into nil.
bool TFMXBitmap::LoadFromFile(const std::string& AFileName, const std::string&) {
  FBitmap->SetSize(0, 0);
  try {
    FBitmap->LoadFromFile(AFileName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TFMXBitmap::LoadFromStream(rtl::TStream* AStream, const std::string&) {
  FBitmap->SetSize(0, 0);
  try {
    FBitmap->LoadFromStream(AStream);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Starts at the origin and spans the pixel size, so an emptied bitmap gives a rectangle of zero
// width and height.
rtl::TRectF TFMXBitmap::GetLocalRect() {
  return {0, 0, static_cast<float>(FBitmap->Width()), static_cast<float>(FBitmap->Height())};
}

// --- canvas ----------------------------------------------------------------------------------------

TFMXCanvas::TFMXCanvas() : FRectPolygon(5), FWorkingPath(std::make_unique<fmx::TPathData>()) {}

TFMXCanvas::~TFMXCanvas() = default;

rtl::IPtr<ICanvas> CreateFMXCanvas() { return rtl::NewAs<ICanvas, TFMXCanvas>(); }

void TFMXCanvas::BeginScene(const rtl::IPtr<ILayer>& ALayer) {
  if (ALayer && ALayer->GetCanvasType() == TFMXLayer::GetClassCanvasType())
    if (auto* L = dynamic_cast<TFMXLayer*>(ALayer->GetObject())) FCanvas = L->Canvas();
  // Must be read before any drawing call, since those overwrite the target's matrix and both
  // drawing modes build on this value.
  if (FCanvas) FBaseMatrix = FCanvas->Matrix();
}

void TFMXCanvas::EndScene() {
  if (!FCanvas) return;
  // The brushes belong to the target, so a bitmap or colour set during the scene would otherwise
  // carry over into whatever is painted on it next.
  FCanvas->Fill()->SetKind(fmx::TBrushKind::Solid);
  FCanvas->Fill()->SetColor(0xFFFFFFFF);
  FCanvas->Stroke()->SetKind(fmx::TBrushKind::Solid);
  FCanvas->Stroke()->SetColor(0xFF000000);
  // The target belongs to its control and may die before the next scene: nothing is drawn into it
  // once the scene is over.
  FCanvas = nullptr;
}

rtl::IPtr<IPolygon> TFMXCanvas::CreatePolygon() { return rtl::NewAs<IPolygon, TFMXPolygon>(); }

rtl::IPtr<IBitmap> TFMXCanvas::CreateBitmap(const std::string& AFileName, const std::string& AnImageName) {
  rtl::IPtr<IBitmap> B = rtl::NewAs<IBitmap, TFMXBitmap>();
  // An empty name is no failure: the caller gets an empty bitmap to fill later, for instance
  // through LoadFromStream.
  if (AFileName.empty()) return B;
  return B->LoadFromFile(AFileName, AnImageName) ? B : nullptr;
}

// The type code is compared before the cast, so nil and bitmaps of other canvases both end as nil
// and the setters keep the current brush.
fmx::TBitmap* TFMXCanvas::OwnBitmap(const rtl::IPtr<IBitmap>& ABitmap) {
  if (!ABitmap || ABitmap->GetCanvasType() != TFMXBitmap::GetClassCanvasType()) return nullptr;
  auto* B = dynamic_cast<TFMXBitmap*>(ABitmap->GetObject());
  return B ? B->Bitmap() : nullptr;
}

void TFMXCanvas::SetFillColor(TAlphaColor AColor, float AnOpacity) {
  if (FCanvas) {
    FCanvas->Fill()->SetKind(fmx::TBrushKind::Solid);
    FCanvas->Fill()->SetColor(AColor);
  }
  // Kept even without a target, and shared with the stroke: a fill set at 0.5 followed by a stroke
  // set at 1 makes both paint at 1.
  FOpacity = AnOpacity;
}

void TFMXCanvas::SetStrokeColor(TAlphaColor AColor, float AnOpacity) {
  if (FCanvas) {
    FCanvas->Stroke()->SetKind(fmx::TBrushKind::Solid);
    FCanvas->Stroke()->SetColor(AColor);
  }
  FOpacity = AnOpacity;
}

namespace {
// The bitmap stretched over the painted area.
void UseBitmap(fmx::TBrush* ABrush, fmx::TBitmap* ABitmap) {
  ABrush->SetKind(fmx::TBrushKind::Bitmap);
  ABrush->GetBitmap()->SetWrapMode(fmx::TWrapMode::TileStretch);
  ABrush->GetBitmap()->SetBitmap(ABitmap);
}
}  // namespace

void TFMXCanvas::SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) {
  if (fmx::TBitmap* B = OwnBitmap(ABitmap); B && FCanvas) UseBitmap(FCanvas->Fill(), B);
  FOpacity = AnOpacity;
}

void TFMXCanvas::SetStrokeBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) {
  if (fmx::TBitmap* B = OwnBitmap(ABitmap); B && FCanvas) UseBitmap(FCanvas->Stroke(), B);
  FOpacity = AnOpacity;
}

// Strokes are always made in screen units (device drawing keeps the thickness out of the matrix), so
// the flag asks for nothing more.
void TFMXCanvas::SetStrokeWidth(float AWidth, bool) {
  if (FCanvas) FCanvas->Stroke()->SetThickness(AWidth);
}

// For points already multiplied by FMatrix. Does not check FCanvas; callers must.
void TFMXCanvas::DeviceDrawing() { FCanvas->SetMatrix(FBaseMatrix); }

// For untransformed coordinates: FMatrix applies first, then the base. With a scale of 2 and a
// base shift of 10, x = 3 becomes 6, then 16. Device drawing reaches the same 16 by scaling the
// point itself, but a stroke of width 1 stays 1 instead of growing to 2. Callers must check
// FCanvas.
void TFMXCanvas::LocalDrawing() { FCanvas->SetMatrix(FMatrix * FBaseMatrix); }

void TFMXCanvas::BeginPath(bool AStroke, bool AFill) {
  if (FCanvas) DeviceDrawing();
  // Cleared even without a target, so points of an earlier path never join the new one.
  FWorkingPath->Clear();
  FNeedsStrokePath = AStroke;
  FNeedsFillPath = AFill;
}

// The matrix is applied as each point is added, so a later SetMatrix affects only the points that
// follow.
void TFMXCanvas::MoveTo(const rtl::TPointF& APoint) { FWorkingPath->MoveTo(APoint * FMatrix); }

void TFMXCanvas::LineTo(const rtl::TPointF& APoint) { FWorkingPath->LineTo(APoint * FMatrix); }

void TFMXCanvas::CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2,
                               const rtl::TPointF& AnEnd) {
  FWorkingPath->CurveTo(AControl1 * FMatrix, AControl2 * FMatrix, AnEnd * FMatrix);
}

void TFMXCanvas::CloseContour() { FWorkingPath->ClosePath(); }

void TFMXCanvas::EndPath() {
  if (!FCanvas) return;
  // Fill comes first so that the stroke lies on top of it.
  if (FNeedsFillPath) FCanvas->FillPath(*FWorkingPath, FOpacity);
  if (FNeedsStrokePath) FCanvas->DrawPath(*FWorkingPath, FOpacity);
}

void TFMXCanvas::Clear(TAlphaColor AColor) {
  if (FCanvas) FCanvas->Clear(AColor);
}

void TFMXCanvas::DrawLine(const rtl::TPointF& AFirst, const rtl::TPointF& ASecond) {
  if (!FCanvas) return;
  DeviceDrawing();
  FCanvas->DrawLine(AFirst * FMatrix, ASecond * FMatrix, FOpacity);
}

void TFMXCanvas::StrokeRectangleOutline(const rtl::TRectF& ARect) {
  DeviceDrawing();
  // The first corner is repeated to close the outline: a 4 by 2 rectangle at the origin gives
  // (0,0), (0,2), (4,2), (4,0), (0,0) before the matrix. Corners are transformed one by one, so a
  // rotated rectangle keeps its shape.
  FRectPolygon = {rtl::TPointF(ARect.Left, ARect.Top) * FMatrix, rtl::TPointF(ARect.Left, ARect.Bottom) * FMatrix,
                  rtl::TPointF(ARect.Right, ARect.Bottom) * FMatrix, rtl::TPointF(ARect.Right, ARect.Top) * FMatrix,
                  rtl::TPointF(ARect.Left, ARect.Top) * FMatrix};
  FCanvas->DrawPolygon(FRectPolygon, FOpacity);
}

void TFMXCanvas::DrawRectangle(const rtl::TRectF& ARect) {
  if (!FCanvas) return;
  // The fill has no line width to protect, so the plain rectangle goes under the combined matrix;
  // the outline helper then switches back to the base matrix.
  LocalDrawing();
  FCanvas->FillRect(ARect, 0, 0, fmx::TCorners(), FOpacity, FCanvas->Fill(), fmx::TCornerType::Round);
  StrokeRectangleOutline(ARect);
}

void TFMXCanvas::StrokeRectangle(const rtl::TRectF& ARect) {
  if (FCanvas) StrokeRectangleOutline(ARect);
}

// Replaces the working path, so an ellipse drawn between BeginPath and EndPath discards the points
// gathered so far.
void TFMXCanvas::EllipsePath(const rtl::TRectF& ARect) {
  std::array<rtl::TPointF, 13> P;
  GenerateCircleWithBeziers(ARect, FMatrix, P);
  FWorkingPath->Clear();
  FWorkingPath->MoveTo(P[0]);
  for (size_t I = 1; I < 13; I += 3) FWorkingPath->CurveTo(P[I], P[I + 1], P[I + 2]);
  FWorkingPath->ClosePath();
}

void TFMXCanvas::DrawEllipse(const rtl::TRectF& ARect) {
  if (!FCanvas) return;
  DeviceDrawing();
  EllipsePath(ARect);
  FCanvas->FillPath(*FWorkingPath, FOpacity);
  FCanvas->DrawPath(*FWorkingPath, FOpacity);
}

void TFMXCanvas::StrokeEllipse(const rtl::TRectF& ARect) {
  if (!FCanvas) return;
  DeviceDrawing();
  EllipsePath(ARect);
  FCanvas->DrawPath(*FWorkingPath, FOpacity);
}

void TFMXCanvas::FillEllipse(const rtl::TRectF& ARect) {
  if (!FCanvas) return;
  // Without a stroke the target can draw the ellipse itself under the combined matrix, leaving the
  // working path untouched.
  LocalDrawing();
  FCanvas->FillEllipse(ARect, FOpacity, FCanvas->Fill());
}

void TFMXCanvas::DrawPolygon(const rtl::IPtr<IPolygon>& APolygon) {
  if (!FCanvas || !APolygon || APolygon->GetCanvasType() != TFMXPolygon::GetClassCanvasType()) return;
  DeviceDrawing();
  // The transformed points go into a copy, so the polygon keeps its own coordinates and can be
  // drawn again under another matrix.
  fmx::TPolygon Points(static_cast<size_t>(APolygon->GetPointCount()));
  for (size_t I = 0; I < Points.size(); ++I) Points[I] = APolygon->GetPointAt(static_cast<int32_t>(I)) * FMatrix;
  FCanvas->DrawPolygon(Points, 1.0f);
}

// --- invalidation ----------------------------------------------------------------------------------

void TInvalidateRegionFMX::InvalidateRect(const rtl::TRectF& ARect) {
  // A nil control is accepted and makes the request do nothing.
  if (FControl) FControl->InvalidateRect(ARect);
}

void TInvalidateRegionFMX::Invalidate() {
  if (FControl) FControl->Repaint();
}

rtl::IPtr<IInvalidateRegion> TFMXInvlaidator::Create(fmx::TControl* AControl) {
  return rtl::NewAs<IInvalidateRegion, TInvalidateRegionFMX>(AControl);
}

}  // namespace wardling
