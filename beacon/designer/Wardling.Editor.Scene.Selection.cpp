/*
 * Keeps a selection frame in step with one shape, in both directions. SetShape subscribes to the
 * shape's events and creates handles as children of the frame; a drag then runs from the handle's
 * MouseMove through its displacement to BoundsControlRectMoved, which edits the shape's rectangle
 * or one control point. Changes made elsewhere arrive through the shape's events and reposition
 * the handles. FUseControlPoints separates the two directions, so neither answers its own echo,
 * and FControlPointMoved pairs the begin and end callbacks of a drag.
 */
#include "beacon/designer/Wardling.Editor.Scene.Selection.h"

#include <algorithm>

#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "rtl/ClassBuilder.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TControlPoint, "Wardling.Editor.Scene") {}
OV_DEFINE_CLASS(TSelection, "Wardling.Editor.Scene") {}

namespace {
// Anchors 0 to 3 are the corners, 4 and 5 the top and bottom middles, 6 and 7 the left and right
// middles. GetPositionForAnchor, the movement rules and MovedRect all depend on this numbering.
constexpr int32_t AnchorCount = 8;
// In pixels. GetRect in the header spells out the same half size as literals, so the two change
// together.
constexpr float HandleHalfSize = 4;
}  // namespace

// --- TControlPoint ----------------------------------------------------------------------------------

TControlPoint::TControlPoint() { EnableMode(TMode::Edit); }

rtl::IPtr<ISceneNode> TControlPoint::AsSceneNode() { return rtl::IPtr<ISceneNode>(static_cast<ISceneNode*>(this)); }

// The axes are mapped as directions and normalized, which keeps rotation but drops scale; only the
// centre feels the zoom. With a parent scale of 2, an identity scene matrix and APoint (10, 5),
// the centre is (20, 10) and the square spans 16 to 24 by 6 to 14.
TCorners TControlPoint::GetControlPointCorners(const rtl::TMatrix& AParentMatrix, const rtl::TMatrix& ASceneMatrix,
                                               const rtl::TPointF& APoint) {
  const rtl::TMatrix M = rtl::TMatrix::CreateTranslation(APoint.X, APoint.Y) * AParentMatrix * ASceneMatrix;
  const rtl::TPointF X = TMatrixHelper::MultiplyNormal(M, {1, 0}).Normalize();
  const rtl::TPointF Y = TMatrixHelper::MultiplyNormal(M, {0, 1}).Normalize();
  const rtl::TPointF Centre = rtl::TPointF{0, 0} * M;
  return TCornersHelper::CreateCorners({HandleHalfSize, HandleHalfSize, HandleHalfSize, HandleHalfSize}, Centre, X,
                                       Y);
}

void TControlPoint::PaintControlPoint(TScene* AScene, const rtl::IPtr<ICanvas>& ACanvas, const rtl::TPointF& APoint,
                                      const rtl::TMatrix& AParentMatrix, bool IsMouseOver) {
  const rtl::TMatrix S = AScene ? AScene->FViewProjectionViewportMatrix : rtl::TMatrix::Identity();
  const TCorners C = GetControlPointCorners(AParentMatrix, S, APoint);
  // The corners are already in pixels, so any other canvas matrix would transform them a second
  // time.
  ACanvas->SetMatrix(rtl::TMatrix::Identity());
  ACanvas->SetStrokeColor(0xFF000000, 1);
  ACanvas->SetStrokeWidth(1, true);
  ACanvas->SetStrokePattern(TStrokePattern::Solid);
  ACanvas->SetFillColor(IsMouseOver ? 0xFF00FF00 : 0xFFFFFFFF, 1);
  ACanvas->DrawPolygon(TShapeBase::GetPolygonForCorners(ACanvas, C));
}

void TControlPoint::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  PaintControlPoint(GetSceneObject(), ACanvas, GetDisplacement(), AParentMatrix, FIsMouseOver);
}

// A handle that is not in Active mode is invisible to the search. Otherwise the inherited search
// answers first, and the handle's own square is tested only when that finds nothing.
rtl::IPtr<ISceneNode> TControlPoint::GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint,
                                                             rtl::TPointF& ALocalPoint, const rtl::TMatrix& AMatrix) {
  if (!GetMode().Contains(TMode::Active)) return nullptr;
  if (rtl::IPtr<ISceneNode> Found = TLocationNode::GetNodeUnderGlobalPoint(AGlobalPoint, ALocalPoint, AMatrix))
    return Found;
  return ContainsGlobalPoint(AGlobalPoint) ? AsSceneNode() : nullptr;
}

bool TControlPoint::ContainsLocalPoint(const rtl::TPointF& ALocalPoint) {
  // Goes through global space so that both hit tests share the pixel-sized square; a test in local
  // units would grow and shrink with the zoom.
  return GetMode().Contains(TMode::Active) && ContainsGlobalPoint(ALocalPoint * GetGlobalMatrix());
}

bool TControlPoint::ContainsGlobalPoint(const rtl::TPointF& AGlobalPoint) {
  // Without a scene there is no screen matrix to measure pixels with, so nothing is hit.
  if (!GetSceneObject()) return false;
  const rtl::IPtr<ISceneNode> Parent = GetSceneParent();
  const rtl::TMatrix S = SceneScreenMatrix();
  const TCorners C = GetControlPointCorners(Parent ? Parent->GetGlobalMatrix() : rtl::TMatrix::Identity(), S,
                                            GetDisplacement());
  // Both the square and the point are taken to screen space before they are compared.
  return TCornersHelper::Contains(C, AGlobalPoint * S);
}

void TControlPoint::MouseEnter() {
  TLocationNode::MouseEnter();
  FIsMouseOver = true;
  Repaint();
}

void TControlPoint::MouseExit() {
  TLocationNode::MouseExit();
  FIsMouseOver = false;
  Repaint();
}

void TControlPoint::MouseDown(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) {
  TLocationNode::MouseDown(AViewport, APoint);
  // Marks this handle as the one being dragged. BoundsControlRectMoved ignores moves of handles
  // without this mark, so repositioning by code never edits the shape.
  FIsSelected = true;
  FSelectionOffset = APoint;
}

void TControlPoint::MouseUp(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) {
  TLocationNode::MouseUp(AViewport, APoint);
  FIsSelected = false;
}

void TControlPoint::MouseMove(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint, bool Dragged) {
  TLocationNode::MouseMove(AViewport, APoint, Dragged);
  if (!Dragged) return;
  // The point arrives in the handle's own frame, so the grab offset is taken away: the grabbed spot
  // stays under the pointer (adding it would move the handle by twice the offset).
  FLastDisplacement = APoint - FSelectionOffset;
  // A locked axis is cleared in the stored step as well as in the move, because the frame reads
  // GetLastDisplacement to resize the shape. Grabbed at (1, 2) and dragged to (6, 9), a handle
  // without vertical movement gets the step (5, 0).
  if (!FAllowUpDownMovement) FLastDisplacement.Y = 0;
  if (!FAllowLeftRightMovement) FLastDisplacement.X = 0;
  SetDisplacement(GetDisplacement() + FLastDisplacement);
}

// --- TSelection -------------------------------------------------------------------------------------

TSelection::TSelection() { EnableMode(TMode::Edit); }

// The shape holds methods bound to this frame and may outlive it, so they must be disconnected
// here.
TSelection::~TSelection() {
  if (FShape) FShape->DisconnectEventObject(this);
}

// Raises the flag to true, not to its former value, so callers enter only while it is true. A
// nested call would raise it before the outer step has ended.
template <class F>
void TSelection::Guarded(F AStep) {
  FUseControlPoints = false;
  try {
    AStep();
  } catch (...) {
    FUseControlPoints = true;
    throw;
  }
  FUseControlPoints = true;
}

// The attached shape's current name wins; the stored one answers only while there is no shape.
std::string TSelection::GetShapeName() { return FShape ? FShape->GetName() : FShapeName; }

// The name is kept even when there is no scene or no shape of that name. The lookup runs only in
// this call, so a shape added later is not picked up by itself.
void TSelection::SetShapeName(const std::string& AName) {
  FShapeName = AName;
  if (TScene* Scene = GetSceneObject())
    if (const rtl::IPtr<IShape> Shape = rtl::Supports<IShape>(Scene->GetChild(AName))) SetShape(Shape);
}

void TSelection::SetMargins(const rtl::TRectF& AValue) {
  FMargins = AValue;
  Repaint();
}

// The geometry calls from here on go to the shape; without one they answer with empty or identity
// values, and setting the rectangle does nothing.
rtl::TRectF TSelection::GetRect() { return FShape ? FShape->GetRect() : rtl::TRectF{}; }
void TSelection::SetRect(const rtl::TRectF& ARect) {
  if (FShape) FShape->SetRect(ARect);
}
rtl::TPointF TSelection::GetDisplacement() { return FShape ? FShape->GetDisplacement() : rtl::TPointF{}; }
rtl::TMatrix TSelection::GetGlobalMatrix() { return FShape ? FShape->GetGlobalMatrix() : rtl::TMatrix::Identity(); }
rtl::TMatrix TSelection::GetLocalMatrix() { return GetGlobalMatrix(); }
rtl::TPointF TSelection::GlobalToLocal(const rtl::TPointF& APoint) {
  return FShape ? FShape->GlobalToLocal(APoint) : rtl::TPointF{};
}
rtl::IPtr<ISceneNode> TSelection::AsSceneNode() { return rtl::IPtr<ISceneNode>(static_cast<ISceneNode*>(this)); }

// FShape->GetRepaintRect is widened by a further 16 on each side to cover what the frame draws
// outside the shape.
rtl::TRectF TSelection::GetInvalidateRect() {
  if (!FShape || !GetSceneObject()) return {};
  rtl::TRectF R = FShape->GetRepaintRect(false, 5);
  R.Inflate(16, 16);
  return R;
}

void TSelection::InvalidateArea(const rtl::TRectF& ARect) {
  if (const rtl::IPtr<IInvalidateRegion> Region = GetInvalidateRegion()) Region->InvalidateRect(ARect);
}

void TSelection::Repaint() {
  if (FShape && GetSceneObject()) InvalidateArea(GetInvalidateRect());
}

// The inherited step comes first, since Repaint does nothing until the frame can reach a scene.
void TSelection::SettedParent(const rtl::IPtr<INode>& AParent) {
  TSceneNode::SettedParent(AParent);
  Repaint();
}

// The shape is released while the frame can still reach its scene; after the inherited Detach the
// area it occupied could no longer be invalidated.
void TSelection::Detach() {
  SetShape(nullptr);
  TSceneNode::Detach();
}

// For the rectangle (0, 0, 100, 50), anchor 3 gives (100, 50) and anchor 4 gives (50, 0). An index
// outside 0 to 7 gives the centre.
rtl::TPointF TSelection::GetPositionForAnchor(const rtl::TRectF& R, int32_t AnAnchor) {
  const float MidX = (R.Left + R.Right) * 0.5f, MidY = (R.Top + R.Bottom) * 0.5f;
  switch (AnAnchor) {
    case 0: return {R.Left, R.Top};
    case 1: return {R.Right, R.Top};
    case 2: return {R.Left, R.Bottom};
    case 3: return {R.Right, R.Bottom};
    case 4: return {MidX, R.Top};
    case 5: return {MidX, R.Bottom};
    case 6: return {R.Left, MidY};
    case 7: return {R.Right, MidY};
    default: return {MidX, MidY};
  }
}

rtl::TPointF TSelection::GetPositionForAnchor(int32_t AnAnchor) {
  return FShape ? GetPositionForAnchor(FShape->GetRect(), AnAnchor) : rtl::TPointF{};
}

// The side middles, 6 and 7, move only horizontally and the top and bottom middles, 4 and 5, only
// vertically. Corners and out-of-range indexes are free on both axes.
bool TSelection::GetAllowUpDownMovementForAnchor(int32_t AnAnchor) { return AnAnchor < 6 || AnAnchor >= AnchorCount; }
bool TSelection::GetAllowRightLeftMovementForAnchor(int32_t AnAnchor) { return AnAnchor != 4 && AnAnchor != 5; }

namespace {
// Compares the underlying objects, because pointers to different interfaces of one object need not
// be equal. Gives -1 for nil or an unlisted node.
int32_t IndexOf(const std::vector<rtl::IPtr<IControlPoint>>& AList, const rtl::IPtr<ISceneNode>& ANode) {
  if (!ANode) return -1;
  for (size_t I = 0; I < AList.size(); ++I)
    if (AList[I]->GetObject() == ANode->GetObject()) return static_cast<int32_t>(I);
  return -1;
}

// The rectangle after anchor AnAnchor moved by D.
rtl::TRectF MovedRect(rtl::TRectF R, int32_t AnAnchor, const rtl::TPointF& D) {
  // Only the edges that meet at the anchor move. With (0, 0, 100, 50), anchor 3 and D (10, -5),
  // the result is (0, 0, 110, 45); anchor 4 with the same D moves only the top, to -5.
  switch (AnAnchor) {
    case 0: R.Left += D.X; R.Top += D.Y; break;
    case 1: R.Right += D.X; R.Top += D.Y; break;
    case 2: R.Left += D.X; R.Bottom += D.Y; break;
    case 3: R.Right += D.X; R.Bottom += D.Y; break;
    case 4: R.Top += D.Y; break;
    case 5: R.Bottom += D.Y; break;
    case 6: R.Left += D.X; break;
    case 7: R.Right += D.X; break;
    default: break;
  }
  return R;
}
}  // namespace

int32_t TSelection::GetBoundsControlPointIndex(const rtl::IPtr<ISceneNode>& ANode) {
  return IndexOf(FBoundsControlPoint, ANode);
}
int32_t TSelection::GetShapeControlPointIndex(const rtl::IPtr<ISceneNode>& ANode) {
  return IndexOf(FShapeControlPoints, ANode);
}

// Serves both kinds of handle, so BoundsControlRectMoved has to tell them apart by list. The move
// handler is connected last, which keeps the initial placement from reaching it.
rtl::IPtr<IControlPoint> TSelection::NewHandle(const rtl::TPointF& APosition) {
  const rtl::IPtr<TControlPoint> H = rtl::New<TControlPoint>();
  H->SetParent(Self());
  H->SetDisplacement(APosition);
  H->ConnectDidMove(rtl::MakeMethod(this, &TSelection::BoundsControlRectMoved));
  return rtl::IPtr<IControlPoint>(static_cast<IControlPoint*>(H.Get()));
}

void TSelection::GrowShapeControlPoints(const rtl::IPtr<IControlPointsShape>& AShape) {
  // A negative count means no points; cast directly to size_t it would become a huge loop limit.
  const size_t Count = static_cast<size_t>(std::max(0, AShape->GetControlPointCount()));
  // Starts at the present number of handles, so existing ones are kept: with 4 handles and 6
  // points, only handles 4 and 5 are made.
  for (size_t J = FShapeControlPoints.size(); J < Count; ++J) {
    const rtl::IPtr<IControlPoint> H = NewHandle(AShape->GetControlPointAt(static_cast<int32_t>(J)));
    H->ConnectMouseUp(rtl::MakeMethod(this, &TSelection::ShapeControlRectEndMove));
    FShapeControlPoints.push_back(H);
  }
}

void TSelection::SetShape(const rtl::IPtr<IShape>& AShape) {
  if (!FShape && !AShape) return;
  // Setting the same shape again must stop here, or its handles and connections would be redone
  // for nothing.
  if (FShape && AShape && FShape->GetObject() == AShape->GetObject()) return;
  if (FShape) FShape->DisconnectEventObject(this);
  // Measured while FShape is still the old shape. When the selection is cleared this is the area
  // to redraw, and it cannot be computed once FShape is nil.
  rtl::TRectF R = GetInvalidateRect();
  FShape = AShape;
  if (AShape) {
    R = GetInvalidateRect();
    AShape->ConnectWillMove(rtl::MakeMethod(this, &TSelection::ShapeWillMove));
    AShape->ConnectDidMove(rtl::MakeMethod(this, &TSelection::ShapeDidMove));
    AShape->ConnectRectChange(rtl::MakeMethod(this, &TSelection::ShapeChangedRect));
    // Resize handles are made only if none exist yet and the shape, the shared switch and this
    // frame's own flag all permit it. Lowering the switch later does not remove handles already
    // made.
    if (FBoundsControlPoint.empty() && AShape->GetAllowRectModification() && FAllowBoundsModification &&
        FUseControlPoints) {
      for (int32_t I = 0; I < AnchorCount; ++I) {
        const rtl::IPtr<IControlPoint> H = NewHandle(GetPositionForAnchor(I));
        H->SetAllowUpDownMovement(GetAllowUpDownMovementForAnchor(I));
        H->SetAllowLeftRightMovement(GetAllowRightLeftMovementForAnchor(I));
        H->ConnectMouseUp(rtl::MakeMethod(this, &TSelection::BoundsControlRectEndMove));
        FBoundsControlPoint.push_back(H);
      }
    }
    if (const rtl::IPtr<IControlPointsShape> CP = rtl::Supports<IControlPointsShape>(AShape)) {
      CP->ConnectControlPointsChange(rtl::MakeMethod(this, &TSelection::ShapeControlPointsChanged));
      GrowShapeControlPoints(CP);
    }
  } else {
    // Clearing the lists drops only the references held here; the parent link made in NewHandle
    // has to be undone as well.
    for (const auto& H : FBoundsControlPoint) H->SetParent(nullptr);
    for (const auto& H : FShapeControlPoints) H->SetParent(nullptr);
    FBoundsControlPoint.clear();
    FShapeControlPoints.clear();
  }
  R.Inflate(8, 8);
  if (GetSceneObject()) InvalidateArea(R);
}

void TSelection::RelocateBoundsControlPoints(int32_t AnExcept) {
  for (size_t K = 0; K < FBoundsControlPoint.size(); ++K)
    if (static_cast<int32_t>(K) != AnExcept)
      FBoundsControlPoint[K]->SetDisplacement(GetPositionForAnchor(static_cast<int32_t>(K)));
}

void TSelection::RelocateShapeControlPoints() {
  if (const rtl::IPtr<IControlPointsShape> CP = rtl::Supports<IControlPointsShape>(FShape))
    for (size_t J = 0; J < FShapeControlPoints.size(); ++J)
      FShapeControlPoints[J]->SetDisplacement(CP->GetControlPointAt(static_cast<int32_t>(J)));
}

void TSelection::RelocateControlPoints() {
  RelocateBoundsControlPoints(-1);
  RelocateShapeControlPoints();
}

// Invalidates the area the frame covers before the shape leaves it.
void TSelection::ShapeWillMove(const rtl::IPtr<ISceneNode>&) { Repaint(); }

void TSelection::FollowShape() {
  // Placing a handle may raise its own move event. With the flag lowered, BoundsControlRectMoved
  // returns at once instead of editing the shape again.
  if (FUseControlPoints) Guarded([this] { RelocateControlPoints(); });
}

void TSelection::ShapeDidMove(const rtl::IPtr<ISceneNode>&) { FollowShape(); }

void TSelection::ShapeChangedRect(const rtl::IPtr<ISceneNode>&, const rtl::TRectF&, const rtl::TRectF&) {
  FollowShape();
}

void TSelection::ShapeControlPointsChanged(const rtl::IPtr<IControlPointsShape>&, bool Resized) {
  const rtl::IPtr<IControlPointsShape> CP = rtl::Supports<IControlPointsShape>(FShape);
  // A lowered flag means the change may come from a handle drag of this frame, which repositions
  // the handles itself.
  if (!FUseControlPoints || !CP) return;
  if (!Resized) {
    FollowShape();
    return;
  }
  const size_t Count = static_cast<size_t>(std::max(0, CP->GetControlPointCount()));
  // Surplus handles leave the tree before the list is cut: going from 6 points to 4 unparents
  // handles 4 and 5. The call to GrowShapeControlPoints covers the opposite case.
  for (size_t J = Count; J < FShapeControlPoints.size(); ++J) FShapeControlPoints[J]->SetParent(nullptr);
  if (FShapeControlPoints.size() > Count) FShapeControlPoints.resize(Count);
  GrowShapeControlPoints(CP);
}

void TSelection::BoundsControlRectMoved(const rtl::IPtr<ISceneNode>& ANode) {
  const rtl::IPtr<IControlPoint> Handle = rtl::Supports<IControlPoint>(ANode);
  if (!Handle || !FShape || !FUseControlPoints) return;
  // The guard spans the whole edit, so shape events raised by it do not move the handle under the
  // pointer. A return inside the lambda leaves only the lambda, and the flag is still raised
  // again.
  Guarded([&] {
    if (!Handle->IsSelected()) return;
    const int32_t I = GetBoundsControlPointIndex(ANode);
    // Not a resize handle, so it is looked up among the point handles; a node in neither list is
    // ignored.
    if (I < 0) {
      const rtl::IPtr<IControlPointsShape> CP = rtl::Supports<IControlPointsShape>(FShape);
      const int32_t J = GetShapeControlPointIndex(ANode);
      if (!CP || J < 0) return;
      // The begin callback runs on the first real move, before the shape changes, so its receiver
      // still sees the old state. A press without a move reports nothing.
      if (!FControlPointMoved) {
        FControlPointMoved = true;
        if (FOnBeginControlPointUpdate) FOnBeginControlPointUpdate(CP, {J});
      }
      CP->SetControlPointAt(J, Handle->GetDisplacement());
      // Moving a point can change the shape's bounds, so every resize handle is placed anew; -1
      // excludes none.
      RelocateBoundsControlPoints(-1);
      return;
    }
    if (!FControlPointMoved) {
      FControlPointMoved = true;
      if (FOnBeginRectUpdate) FOnBeginRectUpdate(FShape);
    }
    // The old area is measured before the resize and joined with the new one, so that a shrinking
    // shape leaves no trace of its former frame.
    const rtl::TRectF Old = GetInvalidateRect();
    // Applies the last step, not the handle's position, so each move event adds to the rectangle
    // left by the one before.
    FShape->SetRect(MovedRect(FShape->GetRect(), I, Handle->GetLastDisplacement()));
    if (GetInvalidateRegion()) InvalidateArea(rtl::TRectF::Union(Old, GetInvalidateRect()));
    // The dragged handle stays where the pointer put it.
    RelocateBoundsControlPoints(I);
    // Resizing may carry the shape's control points along, so their handles follow.
    RelocateShapeControlPoints();
  });
}

void TSelection::BoundsControlRectEndMove(const rtl::IPtr<ISceneNode>&, const rtl::TPointF&) {
  // Without a preceding move no begin was reported, so there is no end to report. The flag is
  // cleared before the callback, leaving the frame ready for the next drag.
  if (!FControlPointMoved) return;
  FControlPointMoved = false;
  if (FOnEndRectUpdate && FShape) FOnEndRectUpdate(FShape, true);
}

// Counterpart for point handles; it passes the index of the released handle, matching the one
// given at the beginning.
void TSelection::ShapeControlRectEndMove(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF&) {
  const rtl::IPtr<IControlPointsShape> CP = rtl::Supports<IControlPointsShape>(FShape);
  if (!FControlPointMoved || !CP) return;
  FControlPointMoved = false;
  if (FOnEndControlPointUpdate) FOnEndControlPointUpdate(CP, {GetShapeControlPointIndex(ANode)}, true);
}

void TSelection::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix&) {
  if (!FShape) return;
  ACanvas->SetStrokeColor(0xFF000000, FOpacity);
  ACanvas->SetStrokePattern(TStrokePattern::Dash);
  ACanvas->SetStrokeWidth(1, true);
  ACanvas->SetFillColor(0xFFFFFFFF, FOpacity);
  ACanvas->SetMatrix(rtl::TMatrix::Identity());
  TScene* Scene = GetSceneObject();
  const rtl::TMatrix S = Scene ? Scene->FViewProjectionViewportMatrix : rtl::TMatrix::Identity();
  // The margins are applied after the corners are mapped to the screen, so they are pixels and do
  // not scale with the zoom.
  const TCorners C = TCornersHelper::Expand(TCornersHelper::MultiplyCorners(S, FShape->GetGlobalCorners()), FMargins);
  ACanvas->BeginPath(true, false);
  ACanvas->MoveTo(C.Points[0]);
  // Visits corners 1, 2, 3 and then 0 through the modulo, which closes the outline at its starting
  // point.
  for (int I = 1; I <= 4; ++I) ACanvas->LineTo(C.Points[static_cast<size_t>(I % 4)]);
  ACanvas->EndPath();
  // The handles' displacements are in the shape's frame, so they are painted with its global
  // matrix as their parent matrix.
  PaintChildren(ACanvas, FShape->GetGlobalMatrix());
  ACanvas->SetStrokePattern(TStrokePattern::Solid);
}

}  // namespace wardling::editor
