// The paint state and the rectangle shapes and segment; the control-point shapes are in
// System.Beacon.Wardling.Scene.Shapes.ControlPoints.cpp.
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <typeindex>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace wardling {

namespace {
// Implements the paint state, rectangle, ellipse and line segment, and registers the scene's shape
// classes. Shape setters forward to the brush, which stores the value and asks the node to
// repaint. Painting runs the other way: DoPaint hands a drawing lambda to PaintShape, which loads
// the brush into the canvas, sets the matrix, draws and then paints the children. Hit tests work
// in the same local coordinates as the drawing. The corner polygons are shared by all shapes and
// last from first use until the final finalization, so initialization and finalization calls must
// be paired.
constexpr const char* ShapesUnit = "System.Beacon.Wardling.Scene.Shapes";
constexpr float RepaintInflate = 5.0f;

// The shared corner polygons, one per kind of canvas (by the canvas object's class).
std::map<std::type_index, rtl::IPtr<IPolygon>>*& CornerPolygons() {
  // Held by pointer so that finalization can free the map at a chosen moment; a null pointer means
  // not built yet, and GetRectPolygon then builds it.
  static std::map<std::type_index, rtl::IPtr<IPolygon>>* Polygons = nullptr;
  return Polygons;
}
}  // namespace

// --- TBrush ------------------------------------------------------------------------------------------

void TBrush::SetFillColor(TAlphaColor AColor, TSceneNode* ANode) {
  FFillColor = AColor;
  ANode->Repaint();
}

void TBrush::SetStrokeColor(TAlphaColor AColor, TSceneNode* ANode) {
  FStrokeColor = AColor;
  ANode->Repaint();
}

void TBrush::SetEnableFill(bool AValue, TSceneNode* ANode) {
  if (AValue == FEnableFill) return;
  FEnableFill = AValue;
  ANode->Repaint();
}

void TBrush::SetStrokeThickness(float AValue, TSceneNode* ANode) {
  FStrokeThickness = AValue;
  if (const rtl::IPtr<IInvalidateRegion> Inv = ANode->GetInvalidateRegion())
    Inv->InvalidateRect(ANode->GetRepaintRect(false, RepaintInflate));
}

void TBrush::SetBitmap(const rtl::IPtr<IBitmap>& ABitmap, TSceneNode* ANode) {
  FBitmap = ABitmap;
  if (const rtl::IPtr<IInvalidateRegion> Inv = ANode->GetInvalidateRegion())
    Inv->InvalidateRect(ANode->GetRepaintRect(false, 0));
}

void TBrush::SetBitmapPath(const std::string& APath, TSceneNode* ANode) {
  if (APath == FBitmapPath) return;
  const std::string OldPath = FBitmapPath;
  // The path is kept even when no bitmap is found below. The null bitmap then replaces the old
  // one, and SettedScene can try the same path again when the node joins a scene.
  FBitmapPath = APath;
  rtl::IPtr<IBitmap> Bitmap;
  if (!APath.empty() && rtl::FileExists(APath))
    if (TScene* S = ANode->GetSceneObject())
      if (const rtl::IPtr<IBundle> Bundle = S->GetBundle()) Bitmap = Bundle->GetImageForPath(APath);
  SetBitmap(Bitmap, ANode);
  if (const rtl::IPtr<INode> Node = rtl::Supports<INode>(static_cast<INode*>(ANode)))
    ANode->EmitPropertyChange(Node, "BitmapPath", rtl::TValue(OldPath), rtl::TValue(APath));
}

void TBrush::SettedScene(TScene* AScene, TSceneNode* ANode) {
  // A bitmap already held is kept, so moving to another scene does not fetch it again. The fetch
  // bypasses SetBitmapPath, which would return early on the unchanged path, and so raises no
  // property change.
  if (!AScene || FBitmapPath.empty() || FBitmap) return;
  if (const rtl::IPtr<IBundle> Bundle = AScene->GetBundle()) SetBitmap(Bundle->GetImageForPath(FBitmapPath), ANode);
}

void TBrush::SetupBrushes(const rtl::IPtr<ICanvas>& ACanvas, TSceneNode* ANode) {
  const float Opacity = ANode->GetOpacity();
  ACanvas->SetStrokeColor(FStrokeColor, Opacity);
  ACanvas->SetStrokePattern(TStrokePattern::Solid);
  ACanvas->SetStrokeWidth(FStrokeThickness, true);
  // A bitmap takes the place of the fill colour. The fill flag plays no part here; each DoPaint
  // reads it to choose between its draw and stroke calls.
  if (FBitmap)
    ACanvas->SetFillBitmap(FBitmap, Opacity);
  else
    ACanvas->SetFillColor(FFillColor, Opacity);
}

// --- TShapeBase --------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TShapeBase, ShapesUnit) {
  B.Property("FillColor", &TShapeBase::GetFillColor, &TShapeBase::SetFillColor).TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("StrokeColor", &TShapeBase::GetStrokeColor, &TShapeBase::SetStrokeColor)
      .TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("StrokeThickness", &TShapeBase::GetStrokeThickness, &TShapeBase::SetStrokeThickness);
  B.Property("BitmapPath", &TShapeBase::GetBitmapPath, &TShapeBase::SetBitmapPath);
  B.Property("Rect", &TShapeBase::GetRect, &TShapeBase::SetRect);
  B.Property("EnableFill", &TShapeBase::GetEnableFill, &TShapeBase::SetEnableFill);
}

void TShapeBase::SetScene(TScene* AScene) {
  TLocationNode::SetScene(AScene);
  FBrush.SettedScene(AScene, this);
}

bool TShapeBase::InvalidatePropertyValue(const std::string& APropertyValue) {
  if (!rtl::SameText(APropertyValue, FBrush.GetBitmapPath())) return TLocationNode::InvalidatePropertyValue(APropertyValue);
  // A copy is needed because the next call empties the brush's own string.
  const std::string Path = FBrush.GetBitmapPath();
  // SetBitmapPath ignores an equal path, so the path is cleared first to force a new lookup.
  // Listeners therefore see two changes: path to empty, then empty to path. With an empty path
  // both calls do nothing and only the repaint remains.
  SetBitmapPath("");
  SetBitmapPath(Path);
  Repaint();
  return true;
}

rtl::IPtr<IPolygon> TShapeBase::GetRectPolygon(const rtl::IPtr<ICanvas>& ACanvas) {
  if (!ACanvas) return nullptr;
  auto*& Polygons = CornerPolygons();
  if (!Polygons) Polygons = new std::map<std::type_index, rtl::IPtr<IPolygon>>();
  // typeid needs the dereferenced object to yield its run-time class; applied to the interface
  // pointer it would give the same key for every canvas.
  const rtl::TObject& Canvas = *rtl::GetObjectOf(ACanvas);
  const std::type_index Kind(typeid(Canvas));
  // The lookup inserts an empty entry for a new kind. If CreatePolygon answers null, the entry
  // stays empty and the next call tries again.
  rtl::IPtr<IPolygon>& P = (*Polygons)[Kind];
  if (!P) {
    P = ACanvas->CreatePolygon();
    if (P) P->SetPointCount(5);
  }
  return P;
}

// The result is the shared polygon itself, so the next call for the same kind of canvas overwrites
// its points. Use it before asking again.
rtl::IPtr<IPolygon> TShapeBase::GetPolygonForCorners(const rtl::IPtr<ICanvas>& ACanvas, const TCorners& ACorners) {
  rtl::IPtr<IPolygon> P = GetRectPolygon(ACanvas);
  if (!P) return P;
  for (int32_t I = 0; I < 4; ++I) P->SetPointAt(I, ACorners.Points[static_cast<size_t>(I)]);
  P->SetPointAt(4, ACorners.Points[0]);
  return P;
}

template <class F>
void TShapeBase::PaintShape(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AMatrix, F ADraw) {
  const rtl::TMatrix NodeMatrix = AMatrix * GetLocalMatrix();
  FBrush.SetupBrushes(ACanvas, this);
  TScene* S = GetSceneObject();
  ACanvas->SetMatrix(S ? NodeMatrix * S->FViewProjectionViewportMatrix : NodeMatrix);
  ADraw();
  // Children get the node matrix without the scene's matrix, because each shape painted here
  // multiplies that in for itself; passing the combined matrix would apply it twice.
  PaintChildren(ACanvas, NodeMatrix);
}

// --- TShape, TRectangle, TEllipse -------------------------------------------------------------------

OV_DEFINE_CLASS(TShape, ShapesUnit) {}

void TShape::SetRect(const rtl::TRectF& ARect) {
  // Must be measured before FRect changes, or the area the shape leaves would not be repainted.
  const rtl::TRectF OldRepaint = GetRepaintRect(false, RepaintInflate);
  const rtl::TRectF OldRect = FRect;
  FRect = ARect;
  SceneGeometryChanged();
  EmitRectChange(AsSceneNode(), OldRect, ARect);
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion()) {
    rtl::TRectF R = rtl::TRectF::Union(OldRepaint, GetRepaintRect(false, RepaintInflate));
    // Widens the union by a further 5 on each side: (0, 0, 10, 10) becomes (-5, -5, 15, 15).
    R.Inflate(RepaintInflate, RepaintInflate);
    Inv->InvalidateRect(R);
  }
}

bool TShape::ContainsLocalPoint(const rtl::TPointF& ALocalPoint) { return FRect.Contains(ALocalPoint); }

// The rectangle is exactly what ContainsLocalPoint tests. TEllipse, whose test is narrower,
// overrides this to answer false.
bool TShape::StableHitRect(rtl::TRectF& ARect) {
  ARect = FRect;
  return true;
}

OV_DEFINE_CLASS(TRectangle, ShapesUnit) {}

void TRectangle::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  PaintShape(ACanvas, AParentMatrix, [&] {
    if (FBrush.GetEnableFill())
      ACanvas->DrawRectangle(FRect);
    else
      ACanvas->StrokeRectangle(FRect);
  });
}

OV_DEFINE_CLASS(TEllipse, ShapesUnit) {
  B.Property("PerfectCircle", &TEllipse::GetFitIntoRect, &TEllipse::SetFitIntoRect);
}

void TEllipse::SetFitIntoRect(bool AValue) {
  if (AValue == FFitIntoRect) return;
  FFitIntoRect = AValue;
  Repaint();
}

void TEllipse::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  PaintShape(ACanvas, AParentMatrix, [&] {
    // The rectangle is made positive before fitting. In circle mode a 40 by 20 rectangle gives a
    // circle of diameter 20 at its centre.
    rtl::TRectF R = ConverToPositiveRect(FRect);
    if (FFitIntoRect) R = FitInto(rtl::TRectF(-1, -1, 1, 1), R);
    if (FBrush.GetEnableFill())
      ACanvas->DrawEllipse(R);
    else
      ACanvas->StrokeEllipse(R);
  });
}

namespace {
// D scaled along the ellipse's shorter axis so that the ellipse becomes a circle of radius R.
struct TCircleSpace {
  float Rx, Ry;
  bool FitIntoRect;
  // With half-axes 20 and 10 the radius is 10 in circle mode and 20 otherwise, since To stretches
  // the shorter axis up to the longer one.
  float Radius() const { return FitIntoRect ? std::min(Rx, Ry) : std::max(Rx, Ry); }
  // For half-axes 20 and 10, the outline point (0, 10) becomes (0, 20), which lies on the circle
  // of radius 20. In circle mode offsets are already in circle space. From is the inverse.
  rtl::TPointF To(rtl::TPointF D) const {
    if (FitIntoRect) return D;
    if (Ry < Rx) D.Y = D.Y * Rx / Ry;
    else D.X = D.X * Ry / Rx;
    return D;
  }
  rtl::TPointF From(rtl::TPointF D) const {
    if (FitIntoRect) return D;
    if (Ry < Rx) D.Y = D.Y * Ry / Rx;
    else D.X = D.X * Rx / Ry;
    return D;
  }
};
}  // namespace

bool TEllipse::ContainsLocalPoint(const rtl::TPointF& ALocalPoint) {
  if (!FRect.Contains(ALocalPoint)) return false;
  const TCircleSpace C{FRect.Width() / 2, FRect.Height() / 2, FFitIntoRect};
  const rtl::TPointF D = C.To(ALocalPoint - FRect.CenterPoint());
  // NaN arises for a flat ellipse: with width 40 and height 0, a point on the line has D.Y = 0 *
  // 20 / 0. Rewriting this as Length() < Radius() would turn such points into misses.
  return !(D.Length() >= C.Radius());  // a NaN comparison counts as inside
}

rtl::TPointF TEllipse::GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) {
  const rtl::TPointF L = AGlobalPoint * GetInverseGlobalMatrix();
  const TCircleSpace C{FRect.Width() / 2, FRect.Height() / 2, FFitIntoRect};
  rtl::TPointF D = C.To(L - FRect.CenterPoint());
  const float R = C.Radius();
  // Clamps along the ray from the centre. With half-axes 20 and 10, offset (0, 30) becomes (0,
  // 60), is cut to (0, 20), and From returns (0, 10).
  if (D.Length() > R) D = D.Normalize() * R;
  const rtl::TPointF Result = FRect.CenterPoint() + C.From(D);
  return ResultInGlobalSpace ? Result * GetGlobalMatrix() : Result;
}

// --- TSegment ------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSegment, ShapesUnit) {}

rtl::TPointF TSegment::GetControlPointAt(int32_t AnIndex) {
  return AnIndex == 0 || AnIndex == 1 ? FPoints[static_cast<size_t>(AnIndex)] : rtl::TPointF();
}

void TSegment::SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) {
  if (AnIndex != 0 && AnIndex != 1) return;
  const bool InScene = GetSceneObject() != nullptr;
  // Taken before the point is stored so that the union below covers the line's old place too.
  // Outside a scene no area is measured, but the geometry change is still reported.
  const rtl::TRectF Old = InScene ? GetRepaintRect(true, RepaintInflate) : rtl::TRectF();
  FPoints[static_cast<size_t>(AnIndex)] = APoint;
  SceneGeometryChanged();
  if (!InScene) return;
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(rtl::TRectF::Union(Old, GetRepaintRect(true, RepaintInflate)));
}

rtl::TRectF TSegment::GetRect() { return rtl::TRectF(FPoints[0], FPoints[1], true); }

// The segment ends up on the falling diagonal whatever its direction was: ends (10, 0) and (0, 5)
// have the bounds (0, 0, 10, 5), and setting those bounds back gives (0, 0) and (10, 5).
void TSegment::SetRect(const rtl::TRectF& ARect) {
  FPoints[0] = ARect.TopLeft();
  FPoints[1] = ARect.BottomRight();
  SceneGeometryChanged();
}

bool TSegment::ContainsLocalPoint(const rtl::TPointF& ALocalPoint) { return GetRect().Contains(ALocalPoint); }

bool TSegment::StableHitRect(rtl::TRectF& ARect) {
  ARect = GetRect();
  return true;
}

void TSegment::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  PaintShape(ACanvas, AParentMatrix, [&] { ACanvas->DrawLine(FPoints[0], FPoints[1]); });
}

// --- unit initialization ---------------------------------------------------------------------------------

namespace {
int GShapesInitCount = 0;

// One list serves registration and removal, so the two stay matched. TShapeBase and TShape are
// left out because AsShape is still abstract in them.
std::vector<rtl::TClass> ShapeClasses() {
  return {TRectangle::StaticClass(),          TEllipse::StaticClass(),      TSegment::StaticClass(),
          TControlPointsShape::StaticClass(), TPolygonShape::StaticClass(), TConnectedControlPointsShape::StaticClass()};
}
}  // namespace

void InitializeSystemBeaconWardlingSceneShapes() {
  // Only the first call registers; later ones just raise the count.
  if (GShapesInitCount++ > 0) return;
  TRectangle::Dummy();
  TEllipse::Dummy();
  TSegment::Dummy();
  TControlPointsShape::Dummy();
  TPolygonShape::Dummy();
  TConnectedControlPointsShape::Dummy();
  for (rtl::TClass C : ShapeClasses()) rtl::RegisterClass(C);
}

void FinalizeSystemBeaconWardlingSceneShapes() {
  // A call without a matching initialization is ignored and cannot drive the count below zero.
  // After two initializations, the first finalization lowers the count to 1 and returns; the
  // second reaches 0 and cleans up.
  if (GShapesInitCount == 0 || --GShapesInitCount > 0) return;
  for (rtl::TClass C : ShapeClasses()) rtl::UnRegisterClass(C);
  delete CornerPolygons();
  // Reset so that a later GetRectPolygon builds a new map instead of using the freed one.
  CornerPolygons() = nullptr;
}

}  // namespace wardling
