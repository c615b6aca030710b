// The control-point shapes: the point list with bounds tracking, polygons with self-crossing tracking
// and connected point sets.
#include <algorithm>
#include <cmath>
#include <limits>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling {

namespace {
constexpr const char* ShapesUnit = "System.Beacon.Wardling.Scene.Shapes";
// The margin added around the shape's bounds for each repaint request.
constexpr float RepaintInflate = 5.0f;
// Both hit distances are compared in the shape's own space, so a scaled parent scales the reach on
// screen as well.
constexpr float ControlPointHitDistance = 5.0f;
constexpr float ConnectionHitDistance = 0.01f;

// Does not check: a negative index would turn into a huge one, so callers test the range first.
size_t At(int32_t I) { return static_cast<size_t>(I); }
}  // namespace

// --- TControlPointsShape ---------------------------------------------------------------------------------

OV_DEFINE_CLASS(TControlPointsShape, ShapesUnit) {
  B.Property("ControlPoints", &TControlPointsShape::GetControlPoints, &TControlPointsShape::SetControlPoints);
  B.Property("FillColor", &TControlPointsShape::GetFillColor, &TControlPointsShape::SetFillColor)
      .TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("StrokeColor", &TControlPointsShape::GetStrokeColor, &TControlPointsShape::SetStrokeColor)
      .TypeAs(rtl::TypeInfoAlphaColor());
  B.Property("StrokeThickness", &TControlPointsShape::GetStrokeThickness, &TControlPointsShape::SetStrokeThickness);
}

rtl::IPtr<IControlPointsShape> TControlPointsShape::AsControlPointShape() {
  return rtl::IPtr<IControlPointsShape>(static_cast<IControlPointsShape*>(this));
}

// Resized tells handlers that the number of points changed: adding and removing pass true, moving
// and stretching pass false.
void TControlPointsShape::EmitControlPointsChange(bool Resized) {
  TEventCallOf<TControlPointsChangeEvent>::Call(FEvents, ControlPointsChangeEventMask, ControlPointsChangeEventId,
                                                AsControlPointShape(), Resized);
}

void TControlPointsShape::ConnectControlPointsChange(const TControlPointsChangeEvent& AnEvent) {
  FEvents.AddEvent(ControlPointsChangeEventMask, ControlPointsChangeEventId, AnEvent);
}
void TControlPointsShape::DisconnectControlPointsChange(const TControlPointsChangeEvent& AnEvent) {
  FEvents.RemoveEvent(ControlPointsChangeEventMask, ControlPointsChangeEventId, AnEvent);
}
void TControlPointsShape::DisconnectControlPointsChangeObject(rtl::TObject* AnObject) {
  FEvents.RemoveEvent(ControlPointsChangeEventId, AnObject);
}

// Must be taken before the points change, so that InvalidateUnion can later cover the place the
// shape has left. Outside a scene there is nothing to repaint and the result is empty.
rtl::TRectF TControlPointsShape::RepaintRectInScene() {
  return GetSceneObject() ? GetRepaintRect(true, RepaintInflate) : rtl::TRectF();
}

// Expects the points and limit indexes to be updated already, since the second half of the union
// is computed from them here.
void TControlPointsShape::InvalidateUnion(const rtl::TRectF& AnOld) {
  if (!GetSceneObject()) return;
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(rtl::TRectF::Union(AnOld, GetRepaintRect(true, RepaintInflate)));
}

rtl::TRectF TControlPointsShape::ComputeRect() {
  if (FControlPoints.empty()) return {};
  // Holds the indexes of the points with the smallest X, largest X, smallest Y and largest Y, in
  // that order. For (0, 0), (4, 1), (2, 5) they become 0, 1, 0, 2 and the rectangle is (0, 0, 4,
  // 5). The strict comparisons keep the lowest index on a tie.
  FLimitPoints = {0, 0, 0, 0};
  for (int32_t I = 1; I < GetControlPointCount(); ++I) {
    const rtl::TPointF& P = FControlPoints[At(I)];
    if (P.X < FControlPoints[At(FLimitPoints[0])].X) FLimitPoints[0] = I;
    if (P.X > FControlPoints[At(FLimitPoints[1])].X) FLimitPoints[1] = I;
    if (P.Y < FControlPoints[At(FLimitPoints[2])].Y) FLimitPoints[2] = I;
    if (P.Y > FControlPoints[At(FLimitPoints[3])].Y) FLimitPoints[3] = I;
  }
  return GetRect();
}

// Reads the bounds through the cached limit indexes without a search, so it is right just as long
// as the indexes follow each change of the list.
rtl::TRectF TControlPointsShape::GetRect() {
  // Without points the limit indexes name nothing.
  if (FControlPoints.empty()) return {};
  return {FControlPoints[At(FLimitPoints[0])].X, FControlPoints[At(FLimitPoints[2])].Y,
          FControlPoints[At(FLimitPoints[1])].X, FControlPoints[At(FLimitPoints[3])].Y};
}

bool TControlPointsShape::IsLimitPoint(int32_t AnIndex) const {
  return std::find(FLimitPoints.begin(), FLimitPoints.end(), AnIndex) != FLimitPoints.end();
}

// The three insertion hooks are called by AddControlPointAtIndex in this order: once before the
// list grows, once for each point that moves back, and once when the bounds are current again.
// Returning false here refuses the insertion with nothing changed, as happens while children are
// loading.
bool TControlPointsShape::BeginControlPointInsertion(int32_t) { return !FLoadingChildren; }
void TControlPointsShape::MovedControlPointOnePositionBack(int32_t, int32_t) {}
void TControlPointsShape::EndControlPointInsertion(int32_t) {}

bool TControlPointsShape::AddControlPoint(const rtl::TPointF& APoint) {
  // The flag is needed because the rectangle of an empty list could itself contain the first
  // point, and the limits would then not be computed for it.
  const bool HadPoints = !FControlPoints.empty();
  const rtl::TRectF Old = GetRect();
  FControlPoints.push_back(APoint);
  // A point inside the old bounds, put at the end of the list, moves no existing index and no
  // limit, so the search and the rectangle event are skipped.
  if (HadPoints && Old.Contains(APoint)) {
    EmitControlPointsChange(true);
  } else {
    // Computed before the events go out, so that handlers reading GetRect see the new bounds.
    const rtl::TRectF New = ComputeRect();
    EmitControlPointsChange(true);
    EmitRectChange(AsSceneNode(), Old, New);
  }
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(GetRepaintRect(true, RepaintInflate));
  return true;
}

bool TControlPointsShape::AddControlPointAtIndex(int32_t AnIndex, const rtl::TPointF& APoint) {
  // An index equal to the count is accepted and appends.
  if (AnIndex < 0 || AnIndex > GetControlPointCount()) return false;
  if (!BeginControlPointInsertion(AnIndex)) return false;
  FControlPoints.emplace_back();
  // Goes from the back so that each point is copied before it is overwritten. Inserting at 1 into
  // three points moves 2 to 3 first and then 1 to 2; the hook hears of the moves in that order.
  for (int32_t I = GetControlPointCount() - 1; I > AnIndex; --I) {
    FControlPoints[At(I)] = FControlPoints[At(I - 1)];
    MovedControlPointOnePositionBack(I - 1, I);
  }
  FControlPoints[At(AnIndex)] = APoint;
  // The limit indexes named the points before they moved back.
  ComputeRect();
  EndControlPointInsertion(AnIndex);
  return true;
}

bool TControlPointsShape::RemoveControlPoint(int32_t AnIndex) {
  if (AnIndex < 0 || AnIndex >= GetControlPointCount()) return false;
  // Read before the erase, while the limit indexes still match the list.
  const rtl::TRectF Old = GetRect();
  FControlPoints.erase(FControlPoints.begin() + AnIndex);
  // Without a limit point the bounds may shrink, so they are searched again. Any other removal
  // keeps them, and just the limit indexes behind the gap step down by one.
  if (IsLimitPoint(AnIndex)) {
    const rtl::TRectF New = ComputeRect();
    EmitControlPointsChange(true);
    EmitRectChange(AsSceneNode(), Old, New);
  } else {
    for (int32_t& L : FLimitPoints)
      if (L >= AnIndex) --L;
    EmitControlPointsChange(true);
  }
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(GetRepaintRect(true, RepaintInflate));
  return true;
}

void TControlPointsShape::SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) {
  if (AnIndex < 0 || AnIndex >= GetControlPointCount()) return;
  const bool Limit = IsLimitPoint(AnIndex);
  const rtl::TRectF Old = GetRect();
  const rtl::TRectF OldRepaint = RepaintRectInScene();
  FControlPoints[At(AnIndex)] = APoint;
  bool BoundsChanged = false;
  rtl::TRectF New;
  // A limit point is searched again even when it moves inward, since another point may then be the
  // outermost. With (0, 0), (10, 0), (10, 10), (5, 5), moving the last to (6, 4) changes no limit,
  // while moving the third to (9, 9) does.
  if (Limit || !Old.Contains(APoint)) {
    New = ComputeRect();
    BoundsChanged = true;
  }
  EmitControlPointsChange(false);
  if (BoundsChanged) EmitRectChange(AsSceneNode(), Old, New);
  if (!GetSceneObject()) return;
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion()) {
    // With unchanged bounds the current repaint area still covers the old position, so no union is
    // needed.
    const rtl::TRectF Now = GetRepaintRect(true, RepaintInflate);
    Inv->InvalidateRect(BoundsChanged ? rtl::TRectF::Union(OldRepaint, Now) : Now);
  }
}

void TControlPointsShape::SetControlPoints(const std::vector<rtl::TPointF>& APoints) {
  const rtl::TRectF OldRepaint = RepaintRectInScene();
  const rtl::TRectF Old = GetRect();
  // Compared before the assignment, which replaces the old count.
  const bool CountChanged = APoints.size() != FControlPoints.size();
  FControlPoints = APoints;
  const rtl::TRectF New = ComputeRect();
  EmitControlPointsChange(CountChanged);
  if (Old != New) EmitRectChange(AsSceneNode(), Old, New);
  InvalidateUnion(OldRepaint);
}

rtl::TPointF TControlPointsShape::GetControlPointAt(int32_t AnIndex) {
  // An index out of range gives a default point, which the caller cannot tell from a real point
  // with the same coordinates.
  return AnIndex >= 0 && AnIndex < GetControlPointCount() ? FControlPoints[At(AnIndex)] : rtl::TPointF();
}

rtl::TPointF TControlPointsShape::GetLastControlPoint() {
  return FControlPoints.empty() ? rtl::TPointF() : FControlPoints.back();
}

rtl::TPointF TControlPointsShape::GetFirstControlPoint() {
  return FControlPoints.empty() ? rtl::TPointF() : FControlPoints.front();
}

int32_t TControlPointsShape::GetClosestControlPointIndex(const rtl::TPointF& APoint) {
  int32_t Best = -1;
  float BestDistance = 0;
  for (int32_t I = 0; I < GetControlPointCount(); ++I) {
    const rtl::TPointF D = FControlPoints[At(I)] - APoint;
    // The squared distance orders points just as the distance does and saves the root. The first
    // of equally near points wins, and -1 means there are no points.
    const float Distance = D.DotProduct(D);
    if (Best < 0 || Distance < BestDistance) {
      Best = I;
      BestDistance = Distance;
    }
  }
  return Best;
}

void TControlPointsShape::SetDisplacement(const rtl::TPointF& ADisplacement) {
  const rtl::TRectF OldRepaint = RepaintRectInScene();
  const rtl::IPtr<ISceneNode> Me = AsSceneNode();
  EmitWillMove(Me);
  // The displacement is added to the points themselves, so a second call with the same value moves
  // them again. All points shift alike, so the limit indexes stay valid without a new search.
  for (rtl::TPointF& P : FControlPoints) P += ADisplacement;
  EmitControlPointsChange(false);
  EmitDidMove(Me);
  InvalidateUnion(OldRepaint);
}

void TControlPointsShape::SetRect(const rtl::TRectF& ARect) {
  if (FControlPoints.empty()) return;
  const bool InScene = GetSceneObject() != nullptr;
  const rtl::TRectF OldRepaint = GetRepaintRect(false, RepaintInflate);
  auto InvalidateBoth = [&] {
    if (!InScene) return;
    if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
      Inv->InvalidateRect(rtl::TRectF::Union(OldRepaint, GetRepaintRect(false, RepaintInflate)));
  };
  // One point has no extent to stretch, so it goes to the centre of the new rectangle.
  if (FControlPoints.size() == 1) {
    FControlPoints[0] = ARect.CenterPoint();
    InvalidateBoth();
    return;
  }
  const rtl::TRectF Old = GetRect();
  if (ARect == Old) return;
  // Along an axis without extent there is nothing to stretch: the points move with the edge instead
  // of being divided by zero.
  const float SX = Old.Width() != 0 ? ARect.Width() / Old.Width() : 1;
  const float SY = Old.Height() != 0 ? ARect.Height() / Old.Height() : 1;
  // Maps the old bounds onto the new ones: from (0, 0, 10, 10) to (20, 0, 40, 10) SX is 2, and x =
  // 5 lands on 30. The limit indexes are not searched again, which holds as long as ARect is not
  // reversed, because the order of the points along each axis is then kept.
  for (rtl::TPointF& P : FControlPoints)
    P = rtl::TPointF((P.X - Old.Left) * SX + ARect.Left, (P.Y - Old.Top) * SY + ARect.Top);
  // On an axis without extent the points end up on one edge of ARect, so the event has to carry
  // the real bounds instead of the requested ones.
  const bool Degenerate = Old.Width() == 0 || Old.Height() == 0;
  EmitControlPointsChange(false);
  EmitRectChange(AsSceneNode(), Old, Degenerate ? GetRect() : ARect);
  InvalidateBoth();
}

// The points are in the shape's own space: a global point is mapped there first, so a shape under a
// moved or scaled parent is hit where it is drawn.
bool TControlPointsShape::IsUnderGlobalPoint(const rtl::TPointF& APoint) { return IsNearControlPoint(GlobalToLocal(APoint)); }

bool TControlPointsShape::IsNearControlPoint(const rtl::TPointF& ALocalPoint) const {
  return std::any_of(FControlPoints.begin(), FControlPoints.end(),
                     [&](const rtl::TPointF& P) { return P.Distance(ALocalPoint) < ControlPointHitDistance; });
}

// Tests the bounding rectangle alone; TPolygonShape narrows it down to the outline.
bool TControlPointsShape::ContainsLocalPoint(const rtl::TPointF& ALocalPoint) { return GetRect().Contains(ALocalPoint); }

// Extends a node matrix to the viewport when the shape is in a scene; without one the node matrix
// is used as it is.
rtl::TMatrix TControlPointsShape::PaintMatrix(const rtl::TMatrix& AMatrix) {
  TScene* S = GetSceneObject();
  return S ? AMatrix * S->FViewProjectionViewportMatrix : AMatrix;
}

void TControlPointsShape::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  const rtl::TMatrix NodeMatrix = AParentMatrix * GetLocalMatrix();
  if (!FControlPoints.empty() && FDrawPolylines) {
    const rtl::TMatrix VP = PaintMatrix(NodeMatrix);
    const float Opacity = GetOpacity();
    // The points below are multiplied by the full matrix before they reach the canvas, so the
    // canvas itself stays at identity; otherwise the transformation would be applied twice.
    ACanvas->SetMatrix(rtl::TMatrix::Identity());
    ACanvas->SetStrokeColor(0xFF000000, Opacity);
    ACanvas->SetStrokePattern(TStrokePattern::Dash);
    ACanvas->SetFillColor(0xFFFFFFFF, Opacity);
    ACanvas->SetStrokeWidth(1, true);
    ACanvas->BeginPath(true, false);
    ACanvas->MoveTo(FControlPoints[0] * VP);
    for (size_t I = 1; I < FControlPoints.size(); ++I) ACanvas->LineTo(FControlPoints[I] * VP);
    ACanvas->EndPath();
  }
  PaintChildren(ACanvas, NodeMatrix);
}

// --- TPolygonShape ----------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TPolygonShape, ShapesUnit) {
  B.Property("EnableFill", &TPolygonShape::GetEnableFill, &TPolygonShape::SetEnableFill);
  B.Property("Commands", &TPolygonShape::GetCommands, &TPolygonShape::SetCommands);
}

rtl::IPtr<IControlPointsShape> TPolygonShape::AsControlPointShape() {
  return rtl::IPtr<IControlPointsShape>(static_cast<IControlPointsShape*>(this));
}

namespace {
// A and B are indexes into the control points, not coordinates.
struct TEdge {
  int32_t A, B;
};

// The edges the commands draw: each LineTo from the previous point to its own; then the closing edge
// from the last point drawn back to point 0.
std::vector<TEdge> DrawnEdges(const std::vector<uint8_t>& ACommands, int32_t ACount, bool AClosingEdge) {
  std::vector<TEdge> Edges;
  // K counts the points used up so far. A move or a line takes one, any other command takes none,
  // and commands beyond the last point are ignored. Move, line, line, line over four points gives
  // 0-1, 1-2, 2-3 and, with the closing edge, 3-0. A line command with no point before it draws no
  // edge.
  int32_t K = 0;
  for (uint8_t C : ACommands) {
    if (K >= ACount) break;
    if (C == static_cast<uint8_t>(TPolygonShape::TCommand::MoveTo)) {
      ++K;
    } else if (C == static_cast<uint8_t>(TPolygonShape::TCommand::LineTo)) {
      if (K > 0) Edges.push_back({K - 1, K});
      ++K;
    }
  }
  if (AClosingEdge && K > 1) Edges.push_back({K - 1, 0});
  return Edges;
}

// Edges with a common point touch there by construction, which must not count as a crossing.
bool ShareIndex(const TEdge& E, const TEdge& F) { return E.A == F.A || E.A == F.B || E.B == F.A || E.B == F.B; }
}  // namespace

bool TPolygonShape::CrossesAt(int32_t AnIndex) {
  const int32_t N = GetControlPointCount();
  // Two edges without a common point need four points, so a smaller outline cannot cross itself.
  if (N < 4) return false;
  const std::vector<TEdge> Edges = DrawnEdges(FCommand, N, true);
  // Tests just the one or two edges that end at the point, plus the closing edge where it ends
  // there, against the others. The answer covers the whole outline when the rest is known not to
  // cross.
  for (const TEdge& E : Edges) {
    if (E.A != AnIndex && E.B != AnIndex) continue;
    for (const TEdge& F : Edges)
      if (!ShareIndex(E, F) && SegmentIntersect(FControlPoints[At(E.A)], FControlPoints[At(E.B)],
                                                FControlPoints[At(F.A)], FControlPoints[At(F.B)]))
        return true;
  }
  return false;
}

bool TPolygonShape::ComputeIsCrossed() {
  // Both flags are set before the early return, so small outlines count as checked too. The
  // outline (0, 0), (10, 10), (10, 0), (0, 10) is crossed: edges 0-1 and 2-3 share no point and
  // meet at (5, 5).
  FCrossingsKnown = true;
  FCrossed = false;
  const int32_t N = GetControlPointCount();
  if (N < 4) return false;
  const std::vector<TEdge> Edges = DrawnEdges(FCommand, N, true);
  // A sweep over the edges' boxes, sorted by their left side: only edges whose boxes meet can cross,
  // so each edge is tested only against the edges whose x range it overlaps. The boxes are grown by a
  // hair so that a crossing found by the rounding of SegmentIntersect at a box edge is not missed.
  struct TBox {
    float L, R, T, B;
    int32_t Edge;
  };
  std::vector<TBox> Boxes;
  Boxes.reserve(Edges.size());
  float Extent = 0;
  for (const rtl::TPointF& P : FControlPoints) Extent = std::max({Extent, std::fabs(P.X), std::fabs(P.Y)});
  // Rounding error grows with the size of the coordinates, so the margin does too: with a largest
  // coordinate of 999 it is 0.01.
  const float Hair = 1e-5f * (1 + Extent);
  for (int32_t I = 0; I < static_cast<int32_t>(Edges.size()); ++I) {
    const rtl::TPointF& P = FControlPoints[At(Edges[At(I)].A)];
    const rtl::TPointF& Q = FControlPoints[At(Edges[At(I)].B)];
    Boxes.push_back({std::min(P.X, Q.X) - Hair, std::max(P.X, Q.X) + Hair, std::min(P.Y, Q.Y) - Hair,
                     std::max(P.Y, Q.Y) + Hair, I});
  }
  std::sort(Boxes.begin(), Boxes.end(), [](const TBox& X, const TBox& Y) { return X.L < Y.L; });
  std::vector<const TBox*> Active;
  for (const TBox& Box : Boxes) {
    // Boxes come in order of their left side, so one that ends before this box starts cannot meet
    // a later box either and is dropped for good.
    std::erase_if(Active, [&](const TBox* A) { return A->R < Box.L; });
    const TEdge& E = Edges[At(Box.Edge)];
    for (const TBox* A : Active) {
      if (A->B < Box.T || Box.B < A->T) continue;
      const TEdge& F = Edges[At(A->Edge)];
      if (ShareIndex(E, F)) continue;
      if (SegmentIntersect(FControlPoints[At(E.A)], FControlPoints[At(E.B)], FControlPoints[At(F.A)],
                           FControlPoints[At(F.B)]))
        return FCrossed = true;
    }
    // Active points into Boxes, which therefore must not grow or be sorted again during the sweep.
    Active.push_back(&Box);
  }
  return false;
}

bool TPolygonShape::AddControlPoint(const rtl::TPointF& APoint) {
  const int32_t N = GetControlPointCount();
  // Checks just the edge about to be added, and stops checking once the polygon is complex. After
  // (0, 0), (10, 0), (10, 10) the point (5, -5) crosses edge 0-1. The closing edge is left out,
  // since it moves with each further point.
  if (N >= 2 && !FIsComplex) {
    std::vector<TEdge> Edges = DrawnEdges(FCommand, N, false);
    if (!Edges.empty()) Edges.pop_back();  // the new edge starts where the last one ends
    // Refers into the point list, so it has to be used before the base class appends, which may
    // move the list in memory.
    const rtl::TPointF& Last = FControlPoints.back();
    for (const TEdge& E : Edges)
      if (SegmentIntersect(Last, APoint, FControlPoints[At(E.A)], FControlPoints[At(E.B)])) {
        FIsComplex = true;
        break;
      }
  }
  if (!TControlPointsShape::AddControlPoint(APoint)) return false;
  // The test above did not cover the closing edge, so the next SetControlPointAt has to run a full
  // check.
  FCrossingsKnown = false;
  FCommand.push_back(static_cast<uint8_t>(GetControlPointCount() == 1 ? TCommand::MoveTo : TCommand::LineTo));
  return true;
}

bool TPolygonShape::AddControlPointAtIndex(int32_t AnIndex, const rtl::TPointF& APoint) {
  if (!TControlPointsShape::AddControlPointAtIndex(AnIndex, APoint)) return false;
  // The commands run parallel to the points: the new point is joined to the outline, and a point
  // inserted before the first starts the figure in its place.
  const size_t I = std::min(At(AnIndex), FCommand.size());
  FCommand.insert(FCommand.begin() + static_cast<std::ptrdiff_t>(I), static_cast<uint8_t>(TCommand::LineTo));
  // Inserting before the first point turns move, line, line into line, move, line, line, and these
  // two steps make it move, line, line, line: still one figure.
  if (I == 0) {
    FCommand[0] = static_cast<uint8_t>(TCommand::MoveTo);
    if (FCommand.size() > 1 && FCommand[1] == static_cast<uint8_t>(TCommand::MoveTo))
      FCommand[1] = static_cast<uint8_t>(TCommand::LineTo);
  }
  FIsComplex = ComputeIsCrossed();
  return true;
}

bool TPolygonShape::RemoveControlPoint(int32_t AnIndex) {
  if (!TControlPointsShape::RemoveControlPoint(AnIndex)) return false;
  if (At(AnIndex) < FCommand.size()) {
    // A figure keeps its start: the point after a removed move starts the figure in its place, so
    // the outline is not drawn from wherever the canvas stood before (the first point, above all).
    const bool StartedFigure = FCommand[At(AnIndex)] == static_cast<uint8_t>(TCommand::MoveTo);
    // Removing the first of move, line, line leaves line, line, which the next step turns into
    // move, line.
    FCommand.erase(FCommand.begin() + AnIndex);
    if (StartedFigure && At(AnIndex) < FCommand.size() && FCommand[At(AnIndex)] == static_cast<uint8_t>(TCommand::LineTo))
      FCommand[At(AnIndex)] = static_cast<uint8_t>(TCommand::MoveTo);
  }
  // The edge that now joins the neighbours may cross the outline, or the removed one may have.
  FIsComplex = ComputeIsCrossed();
  return true;
}

void TPolygonShape::SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) {
  // The point has to be in place first, because both checks below read the stored coordinates.
  TControlPointsShape::SetControlPointAt(AnIndex, APoint);
  // Every pair of edges without the moved point is as the last full check saw it; when none of them
  // crossed, only the edges at the point can (a drag of a large zone stays well inside a frame).
  if (FCrossingsKnown && !FCrossed && AnIndex >= 0 && AnIndex < GetControlPointCount())
    FIsComplex = FCrossed = CrossesAt(AnIndex);
  else
    FIsComplex = ComputeIsCrossed();
}

void TPolygonShape::SetDisplacement(const rtl::TPointF& ADisplacement) {
  TControlPointsShape::SetDisplacement(ADisplacement);
  // FIsComplex is kept, since moving all points alike does not change which edges cross. The
  // coordinates are rounded anew, though, so the next point move starts from a full check.
  FCrossingsKnown = false;
}

void TPolygonShape::SetRect(const rtl::TRectF& ARect) {
  TControlPointsShape::SetRect(ARect);
  // Stretching is treated like moving: FIsComplex stays, and the next single point move checks all
  // edges again.
  FCrossingsKnown = false;
}

void TPolygonShape::SetControlPoints(const std::vector<rtl::TPointF>& APoints) {
  TControlPointsShape::SetControlPoints(APoints);
  // A polygon read from a stored project gets its points here: its complexity is its own.
  FIsComplex = ComputeIsCrossed();
}

void TPolygonShape::SetCommands(const std::vector<uint8_t>& ACommands) {
  // Points and commands may be set in either order, because both setters end with a check over the
  // current pair.
  FCommand = ACommands;
  FIsComplex = ComputeIsCrossed();
  Repaint();
}

void TPolygonShape::SetCloseContour(bool AValue) {
  // The check counts the closing edge whatever FCloseContour says, so it need not wait for the new
  // value. A polygon already marked complex is not checked again here.
  if (!FIsComplex) FIsComplex = ComputeIsCrossed();
  FCloseContour = AValue;
  Repaint();
}

void TPolygonShape::SetScene(TScene* AScene) {
  TControlPointsShape::SetScene(AScene);
  // The brush is told of the scene as well, after the base class has taken it over.
  FBrush.SettedScene(AScene, this);
}

bool TPolygonShape::ContainsLocalPoint(const rtl::TPointF& ALocalPoint) {
  // The bounding rectangle rejects far points before the outline has to be walked.
  if (!GetRect().Contains(ALocalPoint)) return false;
  // The even-odd rule holds for concave and self-crossing outlines alike; the nearest-edge side test
  // is exact only for convex ones.
  return IsPointInComplexPolygon(FControlPoints.data(), GetControlPointCount(), ALocalPoint);
}

bool TPolygonShape::IsUnderGlobalPoint(const rtl::TPointF& APoint) { return ContainsLocalPoint(GlobalToLocal(APoint)); }

rtl::TPointF TPolygonShape::GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) {
  const rtl::TPointF L = GlobalToLocal(AGlobalPoint);
  // Inside (even-odd) answers itself, outside the nearest point of the outline: right for concave
  // outlines too, where the nearest-edge side test pulls inner points onto an edge.
  const rtl::TPointF R = GetClosestPointToClosestPolygon(FControlPoints.data(), GetControlPointCount(), L);
  // The search runs in the shape's own space, so the result is mapped back when the caller wants
  // it global.
  return ResultInGlobalSpace ? R * GetGlobalMatrix() : R;
}

void TPolygonShape::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  const rtl::TMatrix NodeMatrix = AParentMatrix * GetLocalMatrix();
  if (!FControlPoints.empty()) {
    const rtl::TMatrix VP = PaintMatrix(NodeMatrix);
    ACanvas->SetMatrix(rtl::TMatrix::Identity());
    FBrush.SetupBrushes(ACanvas, this);
    ACanvas->BeginPath(true, FBrush.GetEnableFill());
    // K advances by the same rule as in DrawnEdges, so the edges checked for crossings are the
    // ones painted here. Points left without a command are not drawn.
    size_t K = 0;
    for (uint8_t C : FCommand) {
      if (K >= FControlPoints.size()) break;
      if (C == static_cast<uint8_t>(TCommand::MoveTo))
        ACanvas->MoveTo(FControlPoints[K++] * VP);
      else if (C == static_cast<uint8_t>(TCommand::LineTo))
        ACanvas->LineTo(FControlPoints[K++] * VP);
    }
    if (FCloseContour) ACanvas->CloseContour();
    ACanvas->EndPath();
  }
  PaintChildren(ACanvas, NodeMatrix);
}

// --- TConnectedControlPointsShape -------------------------------------------------------------------------

OV_DEFINE_CLASS(TConnectedControlPointsShape, ShapesUnit) {
  B.Property("Connections", &TConnectedControlPointsShape::GetConnections,
             &TConnectedControlPointsShape::SetConnections);
}

rtl::IPtr<IControlPointsShape> TConnectedControlPointsShape::AsControlPointShape() {
  return rtl::IPtr<IControlPointsShape>(static_cast<IControlPointsShape*>(this));
}

bool TConnectedControlPointsShape::IsDrawable(const TIntegerPair& AConnection) const {
  // Connections are stored without a range check, so the code that looks up their points asks this
  // first.
  const auto N = static_cast<int32_t>(FControlPoints.size());
  return AConnection.Key >= 0 && AConnection.Key < N && AConnection.Value >= 0 && AConnection.Value < N;
}

void TConnectedControlPointsShape::SetConnections(const std::vector<TIntegerPair>& AConnections) {
  const rtl::TRectF OldRepaint = RepaintRectInScene();
  FConnections = AConnections;
  InvalidateUnion(OldRepaint);
}

// Called after the connection lines and before the children, so what a descendant draws here lies
// between the two.
void TConnectedControlPointsShape::DoPaintBeforeChildren(const rtl::IPtr<ICanvas>&, const rtl::TMatrix&) {}

// This class knows no nodes behind its points: the lookup by index finds none and
// GetControlPointNodeIndex answers -1.
rtl::IPtr<IPathNode> TConnectedControlPointsShape::GetControlPointNode(int32_t) { return nullptr; }

rtl::IPtr<IPathNode> TConnectedControlPointsShape::GetControlPointNode(const std::string& AName) {
  for (int32_t I = 0; I < GetChildCount(); ++I) {
    const rtl::IPtr<INode> C = GetChildAt(I);
    // Looks at direct children alone and takes the first path node whose name matches regardless
    // of case.
    if (rtl::IPtr<IPathNode> P = rtl::Supports<IPathNode>(C))
      if (rtl::SameText(C->GetName(), AName)) return P;
  }
  return nullptr;
}

int32_t TConnectedControlPointsShape::GetControlPointNodeIndex(const rtl::IPtr<INode>&) { return -1; }

void TConnectedControlPointsShape::AddNodeConnections(const std::vector<TStringPair>&) {
  // This method and the next three have no behaviour at this level: they raise until a descendant
  // overrides them.
  throw rtl::EAbstractError("Abstract Error");
}
std::vector<TStringPair> TConnectedControlPointsShape::GetNodeConnections() {
  throw rtl::EAbstractError("Abstract Error");
}
std::vector<rtl::IPtr<INode>> TConnectedControlPointsShape::GetControlPointNodes() {
  throw rtl::EAbstractError("Abstract Error");
}
void TConnectedControlPointsShape::AdjustNodes() { throw rtl::EAbstractError("Abstract Error"); }

void TConnectedControlPointsShape::AddControlPointConnections(const std::vector<TIntegerPair>& AConnections) {
  // Appends as given: duplicates and indexes without a point are kept, and no repaint is
  // requested.
  FConnections.insert(FConnections.end(), AConnections.begin(), AConnections.end());
}

std::vector<TIntegerPair> TConnectedControlPointsShape::GetControlPointConnections(int32_t AnIndex) {
  std::vector<TIntegerPair> Result;
  for (const TIntegerPair& C : FConnections)
    if (C.Key == AnIndex || C.Value == AnIndex) Result.push_back(C);
  return Result;
}

namespace {
bool Matches(const TIntegerPair& C, int32_t AFirst, int32_t ASecond, bool Directed) {
  // The stored pair (2, 5) matches a query for 5 and 2 when Directed is false, but not when it is
  // true.
  return (C.Key == AFirst && C.Value == ASecond) || (!Directed && C.Key == ASecond && C.Value == AFirst);
}
}  // namespace

bool TConnectedControlPointsShape::ContainsConnection(int32_t AFirst, int32_t ASecond, bool Directed) {
  return std::any_of(FConnections.begin(), FConnections.end(),
                     [&](const TIntegerPair& C) { return Matches(C, AFirst, ASecond, Directed); });
}

bool TConnectedControlPointsShape::RemoveControlPointsConnection(int32_t AFirst, int32_t ASecond, bool Directed) {
  // Duplicates of the connection go as well, and in undirected mode so do pairs stored the other
  // way round.
  const size_t Removed =
      std::erase_if(FConnections, [&](const TIntegerPair& C) { return Matches(C, AFirst, ASecond, Directed); });
  Repaint();
  return Removed > 0;
}

void TConnectedControlPointsShape::ConnectControlPoints(int32_t AFirst, int32_t ASecond) {
  FConnections.push_back({AFirst, ASecond});
  Repaint();
}

bool TConnectedControlPointsShape::RemoveControlPoint(int32_t AnIndex) {
  if (!TControlPointsShape::RemoveControlPoint(AnIndex)) return false;
  // Pairs that end at the removed point go first; the rest are then renumbered to follow their
  // points. Removing point 2 drops (1, 2), turns (3, 4) into (2, 3) and leaves (0, 1).
  std::erase_if(FConnections, [&](const TIntegerPair& C) { return C.Key == AnIndex || C.Value == AnIndex; });
  for (TIntegerPair& C : FConnections) {
    if (C.Key > AnIndex) --C.Key;
    if (C.Value > AnIndex) --C.Value;
  }
  return true;
}

void TConnectedControlPointsShape::MovedControlPointOnePositionBack(int32_t AnOldIndex, int32_t ANewIndex) {
  TControlPointsShape::MovedControlPointOnePositionBack(AnOldIndex, ANewIndex);
  // Depends on being called from the highest index down. Inserting at 1 turns (1, 2) into (1, 3)
  // and then (2, 3); in rising order both ends would be pushed along together and become (3, 3).
  for (TIntegerPair& C : FConnections) {
    if (C.Key == AnOldIndex) C.Key = ANewIndex;
    if (C.Value == AnOldIndex) C.Value = ANewIndex;
  }
}

bool TConnectedControlPointsShape::IsUnderGlobalPoint(const rtl::TPointF& APoint) {
  const rtl::TPointF L = GlobalToLocal(APoint);
  // Points have a wide reach and lines a very narrow one, so a line is hit practically just on
  // itself.
  if (IsNearControlPoint(L)) return true;
  return std::any_of(FConnections.begin(), FConnections.end(), [&](const TIntegerPair& C) {
    return IsDrawable(C) && GetDistanceFromSegmentToPoint(FControlPoints[At(C.Key)], FControlPoints[At(C.Value)],
                                                          L) <= ConnectionHitDistance;
  });
}

rtl::TPointF TConnectedControlPointsShape::GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint,
                                                                        bool ResultInGlobalSpace) {
  const rtl::TPointF L = GlobalToLocal(AGlobalPoint);
  // NaN stands for no result yet, and it is also what the caller gets when there is no drawable
  // connection.
  rtl::TPointF Result = NaNPoint();
  for (const TIntegerPair& C : FConnections) {
    if (!IsDrawable(C)) continue;
    const rtl::TPointF P = GetSegmentClosest(FControlPoints[At(C.Key)], FControlPoints[At(C.Value)], L);
    const rtl::TPointF DP = L - P, DR = L - Result;
    // The NaN test comes first because the distance to a NaN point compares false, and the first
    // candidate would never be taken.
    if (IsNaNPoint(Result) || DP.DotProduct(DP) < DR.DotProduct(DR)) Result = P;
  }
  return ResultInGlobalSpace && !IsNaNPoint(Result) ? Result * GetGlobalMatrix() : Result;
}

void TConnectedControlPointsShape::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  const rtl::TMatrix NodeMatrix = AParentMatrix * GetLocalMatrix();
  const float Opacity = GetOpacity();
  ACanvas->SetStrokeColor(0xFF000000, Opacity);
  ACanvas->SetStrokePattern(TStrokePattern::Solid);
  ACanvas->SetStrokeWidth(FConnectionsThickness, true);
  ACanvas->SetFillColor(0xFFFFFFFF, Opacity);
  // Here the canvas carries the full matrix and the points are passed untransformed, the reverse
  // of the other two DoPaint methods.
  ACanvas->SetMatrix(PaintMatrix(NodeMatrix));
  for (const TIntegerPair& C : FConnections)
    if (IsDrawable(C)) ACanvas->DrawLine(FControlPoints[At(C.Key)], FControlPoints[At(C.Value)]);
  // The hook receives the parent's matrix, so an override has to apply the local matrix itself,
  // while the children get the combined one.
  DoPaintBeforeChildren(ACanvas, AParentMatrix);
  PaintChildren(ACanvas, NodeMatrix);
}

}  // namespace wardling
