// Location nodes, layers, the viewport, the camera and the scene of unit
// System.Beacon.Wardling.Scene.Classes, and the unit's registration of its concrete classes.
#include <cmath>
#include <limits>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace wardling {

namespace {
constexpr const char* ClassesUnit = "System.Beacon.Wardling.Scene.Classes";

rtl::TPointF MultiplyVector(const rtl::TMatrix& M, const rtl::TPointF& V) { return TMatrixHelper::MultiplyNormal(M, V); }

// dynamic_cast yields null for a null pointer as well as for an object of another class, so
// callers make one test for both cases.
TSceneNode* AsSceneNodeObject(rtl::TObject* AnObject) { return dynamic_cast<TSceneNode*>(AnObject); }
}  // namespace

// --- TLocationNode ---------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TLocationNode, ClassesUnit) {
  // The properties are bound to the setters, not to the fields, so a value written through one
  // also passes through Move with its events, matrices and repaint.
  B.Property("Scaling", &TLocationNode::GetScaling, &TLocationNode::SetScaling);
  B.Property("Displacement", &TLocationNode::GetDisplacement, &TLocationNode::SetDisplacement);
  B.Property("Rotation", &TLocationNode::GetRotation, &TLocationNode::SetRotation);
}

// Wraps a change of the placement fields in the steps every setter needs: announce, note the old
// area, change, renew the matrices, repaint, announce again. AChange should only write fields,
// because everything that depends on them is done here.
template <class F>
void TLocationNode::Move(F AChange) {
  const rtl::IPtr<ISceneNode> Me = AsSceneNode();
  EmitWillMove(Me);
  // Read before AChange runs: afterwards the fields describe the new placement and the area to be
  // cleared could no longer be computed.
  const rtl::TRectF Previous = GetRepaintRect(true, 5.0f);
  AChange();
  // Must come before the repaint and the did-move event, since both may read the matrices or run a
  // hit test and would otherwise meet the old geometry.
  PlacementChanged();
  AfterMovementRepaint(Previous);
  EmitDidMove(Me);
}

namespace {
// The matrix works on row vectors, with the displacement in its last row. With scaling (2, 3),
// displacement (10, 20) and no rotation, the point (1, 1) goes to (1*2 + 10, 1*3 + 20) = (12, 23).
rtl::TMatrix PlacementMatrix(const rtl::TPointF& ADisplacement, const rtl::TPointF& AScaling, float ARotation) {
  // Angles this close to zero take the plain form, which needs no sine or cosine. A NaN angle
  // fails the comparison and goes on to the full product.
  if (std::fabs(ARotation) <= 1e-5f)
    return {AScaling.X, 0, 0, 0, AScaling.Y, 0, ADisplacement.X, ADisplacement.Y, 1};
  // Scaled first, then rotated about the local origin, then moved.
  return rtl::TMatrix::CreateScaling(AScaling.X, AScaling.Y) * rtl::TMatrix::CreateRotation(ARotation) *
         rtl::TMatrix::CreateTranslation(ADisplacement.X, ADisplacement.Y);
}
}  // namespace

// Compares the placement the kept matrices were made from with the fields as they are now, so a
// field written without a call of PlacementChanged is noticed too and the stale matrices are not
// used.
bool TLocationNode::PlacementIsCurrent() const {
  // A NaN placement never compares equal, so its matrices are simply computed at each read.
  return FMatricesOf.Displacement == FDisplacement && FMatricesOf.Scaling == FScaling &&
         FMatricesOf.Rotation == FRotation;
}

// Renews everything derived from the placement fields. The inverse is made from FLocalMatrix, so
// the matrix has to be assigned first, and FMatricesOf must record the same values that went into
// it.
void TLocationNode::PlacementChanged() {
  // Moves the epoch on, so the next hit test finds its index out of date and makes it again.
  SceneGeometryChanged();
  FMatricesOf = {FDisplacement, FScaling, FRotation};
  FLocalMatrix = PlacementMatrix(FDisplacement, FScaling, FRotation);
  // The flag is kept beside the inverse because a placement may have none, for example with a
  // scaling of 0 on one axis; InverseLocalMatrix hands it to its callers.
  FLocalMatrixInvertible = InvertSceneMatrix(FLocalMatrix, FInverseLocalMatrix);
}

rtl::TPointF TLocationNode::GetDisplacement() { return FDisplacement; }

void TLocationNode::SetDisplacement(const rtl::TPointF& ADisplacement) {
  // An unchanged displacement causes no events, no repaint and no new geometry epoch. NaN never
  // equals itself, so a NaN coordinate always goes through Move.
  if (ADisplacement.X == FDisplacement.X && ADisplacement.Y == FDisplacement.Y) return;
  Move([&] { FDisplacement = ADisplacement; });
}

rtl::TPointF TLocationNode::GetScaling() { return FScaling; }

void TLocationNode::SetScaling(const rtl::TPointF& AScaling) {
  // There is no test for an equal value here or in SetRotation: setting the same value again still
  // emits both events and makes the hit index out of date.
  Move([&] { FScaling = AScaling; });
}

float TLocationNode::GetRotation() { return FRotation; }

void TLocationNode::SetRotation(float ARotation) {
  Move([&] { FRotation = ARotation; });
}

bool TLocationNode::ContainsDisplacement() { return true; }

// When the kept matrix is out of date, the result is computed but not stored, so reading a node
// changes neither its kept matrices nor the geometry epoch.
rtl::TMatrix TLocationNode::GetLocalMatrix() {
  // Made by the setters, so hit tests and paint passes do not take sine and cosine for every node.
  return PlacementIsCurrent() ? FLocalMatrix : PlacementMatrix(FDisplacement, FScaling, FRotation);
}

// The return value says whether AnInverse may be used. The hit index relies on it: descendants of
// a node without an inverse are not tested.
bool TLocationNode::InverseLocalMatrix(rtl::TMatrix& AnInverse) {
  if (!PlacementIsCurrent()) return InvertSceneMatrix(PlacementMatrix(FDisplacement, FScaling, FRotation), AnInverse);
  AnInverse = FInverseLocalMatrix;
  return FLocalMatrixInvertible;
}

// --- TLayer ----------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TLayer, ClassesUnit) {}

// Joins the global rectangles of the direct children that are shapes. Children at (0, 0, 10, 10)
// and (20, 5, 30, 15) give (0, 0, 30, 15); with no shape, or only empty ones, the result is the
// default rectangle.
rtl::TRectF TLayer::GetGlobalRect() {
  rtl::TRectF R;
  bool First = true;
  for (int32_t I = 0; I < GetSceneChildCount(); ++I) {
    const rtl::IPtr<ISceneNode> C = GetSceneChildAt(I);
    if (!rtl::Supports<IShape>(C)) continue;
    const rtl::TRectF G = C->GetGlobalRect();
    if (G.IsEmpty()) continue;
    // The first rectangle replaces R instead of being joined to it, so the default value of R
    // takes no part in the bounds.
    R = First ? G : rtl::TRectF::Union(R, G);
    First = false;
  }
  return R;
}

rtl::TRectF TLayer::GetRect() { return GetGlobalRect(); }
void TLayer::SetRect(const rtl::TRectF&) {}
rtl::TPointF TLayer::GetDisplacement() { return {}; }

// A layer keeps no displacement of its own and reports zero, so the argument acts as an offset
// added to every child shape. Setting (5, 0) twice moves the shapes by 10 in all. Each shape moves
// through its own setter.
void TLayer::SetDisplacement(const rtl::TPointF& ADisplacement) {
  for (int32_t I = 0; I < GetSceneChildCount(); ++I)
    if (const rtl::IPtr<IShape> S = rtl::Supports<IShape>(GetSceneChildAt(I)))
      S->SetDisplacement(S->GetDisplacement() + ADisplacement);
}

// The bounds are known in global space, so they are taken back through the inverse global matrix.
// The result is four corners because under a rotated parent it need not be an upright rectangle.
TCorners TLayer::GetLocalCorners() {
  TCorners C;
  TCornersHelper::MultiplyRect(GetInverseGlobalMatrix(), GetGlobalRect(), C);
  return C;
}

rtl::TRectF TLayer::GetScreenRect() { return ScreenBounds(GetGlobalCorners(), this); }

// --- TViewport -------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TViewport, ClassesUnit) {}

// Maps the range -1 to 1 on both axes, with Y pointing up, onto ARect with Y pointing down. For a
// rectangle of 800 by 600 at the origin, (-1, 1) goes to (0, 0), (0, 0) to (400, 300) and (1, -1)
// to (800, 600).
rtl::TMatrix TViewport::GetViewportMatrix(const rtl::TRectF& ARect) {
  const float W = ARect.Width(), H = ARect.Height();
  return {0.5f * W, 0, 0, 0, -0.5f * H, 0, 0.5f * W + ARect.Left, 0.5f * H + ARect.Top, 1};
}

void TViewport::SetViewport(const rtl::TRectF&) {}
rtl::TRectF TViewport::GetViewport() { return FViewport; }
// The width is kept and the height follows from it: a width of 800 and a ratio of 2 give a height
// of 400.
void TViewport::SetViewportAspectRatio(float AValue) { FViewport.SetHeight(FViewport.Width() / AValue); }
float TViewport::GetViewportAspectRatio() { return FViewport.Width() / FViewport.Height(); }
void TViewport::SetScreenAspectRatio(float) { throw rtl::Exception("Error Message"); }
float TViewport::GetScreenAspectRatio() { return FScreenSize.cx / FScreenSize.cy; }
void TViewport::SetScreenSize(float AWidth, float AHeight) { FScreenSize = {AWidth, AHeight}; }
rtl::TSizeF TViewport::GetScreenSize() { return FScreenSize; }
rtl::TRectF TViewport::GetScreenRect() { return {0, 0, FScreenSize.cx, FScreenSize.cy}; }

// --- TCamera ---------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TCamera, ClassesUnit) {}

float TCamera::GetFrustumAspectRatio() { return FFrustum.Width() / FFrustum.Height(); }

// Keeps the frustum's width and fits its height to the ratio, then repaints, because the
// projection depends on both.
void TCamera::SetFrustumAspectRatio(float AValue) {
  FFrustum.SetHeight(FFrustum.Width() / AValue);
  Repaint();
}

void TCamera::SetFrustum(const rtl::TRectF& ARect) {
  FFrustum = ARect;
  Repaint();
}

rtl::TRectF TCamera::GetFrustum() { return FFrustum; }
// The view is the inverse of the camera's own placement: a camera moved by (100, 0) shifts what it
// sees by (-100, 0).
rtl::TMatrix TCamera::GetViewMatrix() { return GetGlobalMatrix().Inverse(); }

// Maps the frustum onto the range -1 to 1 that GetViewportMatrix expects. Sides that are reversed
// or closer than 0.0001 give the identity, which keeps a zero width or height out of the divisions
// below.
rtl::TMatrix TCamera::GetProjectionMatrix() {
  const float L = FFrustum.Left, T = FFrustum.Top, R = FFrustum.Right, B = FFrustum.Bottom;
  // "Not below" is false for NaN too, so a NaN frustum also gives the identity.
  if (!(R - L >= 0.0001f) || !(B - T >= 0.0001f)) return rtl::TMatrix::Identity();
  // For a frustum (0, 0, 800, 600), X becomes x/400 - 1 and Y becomes 1 - y/300, so the top edge
  // lands on 1 and the bottom edge on -1. The viewport matrix turns Y over again.
  return {2 / (R - L), 0, 0, 0, 2 / (T - B), 0, (L + R) / (L - R), (T + B) / (B - T), 1};
}

bool TCamera::ContainsRect() { return true; }
rtl::TRectF TCamera::GetRect() { return FFrustum; }
void TCamera::SetRect(const rtl::TRectF& ARect) { FFrustum = ARect; }

// A change of the camera alters where everything appears, so no smaller area would do. Without an
// invalidator nothing happens.
void TCamera::InvalidateWholeScene() {
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion()) Inv->Invalidate();
}

void TCamera::Repaint() { InvalidateWholeScene(); }
// The previous rectangle is of no use here: a moved camera shifts the whole picture, not one area
// of it.
void TCamera::AfterMovementRepaint(const rtl::TRectF&) { InvalidateWholeScene(); }
rtl::TRectF TCamera::GetRepaintRect(bool, float) { return {}; }
rtl::TRectF TCamera::GetScreenRect() { return {}; }

// --- TScene ----------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TScene, ClassesUnit) {}

// The link must exist before SelfRef is called, as SelfRef copies it. The new hit index starts at
// epoch 0 while the global epoch starts at 1, so the first hit test always builds it.
TScene::TScene() : FSelfLink(std::make_shared<TSceneRef::TLink>()), FHitIndex(MakeHitIndex()) {
  FSelfLink->Scene = this;
  FScene = SelfRef();
  // NaN marks that no mouse move has arrived yet; MouseMove tests for it.
  FLastMouseMovePoint.X = std::numeric_limits<float>::quiet_NaN();
  FViewport = rtl::New<TViewport>();
}

// Every reference made here shares the one link, so clearing the link's Scene pointer once makes
// all of them see no scene.
TSceneRef TScene::SelfRef() const {
  TSceneRef R;
  R.FLink = FSelfLink;
  return R;
}

void TScene::AfterConstruction() {
  // Named before the node is announced, so handlers of the registry see the scene's own name.
  SetName("Scene");
  TLayer::AfterConstruction();
}

void TScene::BeforeDestruction() {
  // The camera is not in the child list, so the loop below would not reach it.
  if (FCamera)
    if (TSceneNode* C = AsSceneNodeObject(FCamera->GetObject())) C->SetScene(nullptr);
  for (int32_t I = 0; I < GetSceneChildCount(); ++I)
    if (TSceneNode* C = AsSceneNodeObject(GetSceneChildAt(I)->GetObject())) C->SetScene(nullptr);
  // The base class runs while the link still leads to this scene; the link is cleared only after
  // it.
  TLayer::BeforeDestruction();
  // Nodes that outlive the scene outside it (kept by an undo stack) see no scene from here on.
  FSelfLink->Scene = nullptr;
}

rtl::IPtr<IViewport> TScene::GetViewport() { return FViewport; }

void TScene::SetViewport(const rtl::IPtr<IViewport>& AViewport) {
  FViewport = AViewport;
  Repaint();
}

// Cameras are compared by their objects, not by interface pointers. The old camera is cut off from
// the scene before the new one is stored, and passing null just removes the current one.
void TScene::SetCamera(const rtl::IPtr<ICamera>& ACamera) {
  const rtl::TObject* Current = FCamera ? FCamera->GetObject() : nullptr;
  const rtl::TObject* New = ACamera ? ACamera->GetObject() : nullptr;
  if (Current == New) return;
  const rtl::IPtr<ICamera> Old = FCamera;
  if (Old)
    if (TSceneNode* C = AsSceneNodeObject(Old->GetObject())) C->SetScene(nullptr);
  FCamera = ACamera;
  // The camera is not a child; holding the scene lets its own repaints reach the invalidator.
  if (ACamera)
    if (TSceneNode* C = AsSceneNodeObject(ACamera->GetObject())) C->SetScene(this);
}

rtl::IPtr<ICamera> TScene::GetCamera() { return FCamera; }
void TScene::SetInvalidator(const rtl::IPtr<IInvalidateRegion>& AnInvalidator) { FInvalidateRegion = AnInvalidator; }
rtl::IPtr<IInvalidateRegion> TScene::GetInvalidateRegion() { return FInvalidateRegion; }
void TScene::SetBundle(const rtl::IPtr<IBundle>& ABundle) { FBundle = ABundle; }
rtl::IPtr<IBundle> TScene::GetBundle() { return FBundle; }

// A null argument stands for the scene's own viewport, which may be null as well; ScreenRectOf
// covers that case.
rtl::IPtr<IViewport> TScene::ViewportOrOwn(const rtl::IPtr<IViewport>& AViewport) {
  return AViewport ? AViewport : FViewport;
}

namespace {
// The screen rectangle of a viewport; a scene left without one shows nothing.
rtl::TRectF ScreenRectOf(const rtl::IPtr<IViewport>& AViewport) {
  return AViewport ? AViewport->GetScreenRect() : rtl::TRectF();
}
}  // namespace

// Row vectors pass through view, projection and viewport in this order. With an unmoved camera, a
// frustum (0, 0, 400, 300) and a screen of 800 by 600, the global point (100, 75) is projected to
// (-0.5, 0.5) and ends at (200, 150). Without a camera, global and viewport space coincide.
rtl::TMatrix TScene::ComputeViewProjectionViewportMatrix(const rtl::IPtr<IViewport>& AViewport) {
  if (!FCamera) return rtl::TMatrix::Identity();
  // Only the size is used, so the resulting points count from the viewport's own top left corner.
  const rtl::TSizeF S = ScreenRectOf(ViewportOrOwn(AViewport)).Size();
  return FCamera->GetViewMatrix() * FCamera->GetProjectionMatrix() *
         TViewport::GetViewportMatrix(rtl::TRectF(0, 0, S.cx, S.cy));
}

rtl::TPointF TScene::ViewportSpaceToGlobalSpace(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) {
  if (!FCamera) return APoint;
  return APoint * ComputeViewProjectionViewportMatrix(AViewport).Inverse();
}

rtl::TPointF TScene::GlobalSpaceToViewportSpace(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) {
  if (!FCamera) return APoint;
  return APoint * ComputeViewProjectionViewportMatrix(AViewport);
}

// Meant for the difference of two viewport points, as MouseMove passes it, and not for a position.
// Without a camera it comes back unchanged.
rtl::TPointF TScene::ViewportVectorToWorld(const rtl::IPtr<IViewport>&, const rtl::TPointF& APoint) {
  if (!FCamera) return APoint;
  return MultiplyVector(ComputeViewProjectionViewportMatrix(nullptr).Inverse(), APoint);
}

rtl::TPointF TScene::WorldVectorToViewport(const rtl::IPtr<IViewport>&, const rtl::TPointF& APoint) {
  if (!FCamera) return APoint;
  return MultiplyVector(ComputeViewProjectionViewportMatrix(nullptr), APoint);
}

// Tries the index first. It declines when another test holds it, when it can't represent the
// scene, when the scene isn't active or when the geometry changes during the test; it leaves
// ALocalPoint alone then, and the walk over the nodes answers.
rtl::IPtr<ISceneNode> TScene::HitTest(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint) {
  rtl::IPtr<ISceneNode> Result;
  if (IndexedHitTest(AGlobalPoint, ALocalPoint, nullptr, Result)) return Result;
  return TSceneNode::GetNodeUnderGlobalPoint(AGlobalPoint, ALocalPoint, rtl::TMatrix::Identity());
}

rtl::IPtr<ISceneNode> TScene::GetSceneNodeUnderGlobalPoint(const rtl::TPointF& APoint) {
  rtl::TPointF Scratch;
  return HitTest(APoint, Scratch);
}

rtl::IPtr<ISceneNode> TScene::GetSceneNodeUnderViewportPoint(const rtl::IPtr<IViewport>& AViewport,
                                                             const rtl::TPointF& APoint) {
  return GetSceneNodeUnderGlobalPoint(ViewportSpaceToGlobalSpace(AViewport, APoint));
}

// Appends all nodes under the point to AnArray, the topmost first, and returns the topmost.
rtl::IPtr<ISceneNode> TScene::GetSceneNodeUnderGlobalPoint(const rtl::TPointF& APoint,
                                                           std::vector<rtl::IPtr<ISceneNode>>& AnArray) {
  rtl::TPointF Scratch;
  // The array may already hold entries of the caller. The walk starts again from this length, so
  // no node can be listed by both the index and the walk.
  const size_t Before = AnArray.size();
  rtl::IPtr<ISceneNode> Result;
  if (IndexedHitTest(APoint, Scratch, &AnArray, Result)) return Result;
  AnArray.resize(Before);
  return TSceneNode::GetNodeUnderGlobalPoint(APoint, Scratch, rtl::TMatrix::Identity(), AnArray);
}

rtl::IPtr<ISceneNode> TScene::GetSceneNodeUnderViewportPoint(const rtl::IPtr<IViewport>& AViewport,
                                                             const rtl::TPointF& APoint,
                                                             std::vector<rtl::IPtr<ISceneNode>>& AnArray) {
  return GetSceneNodeUnderGlobalPoint(ViewportSpaceToGlobalSpace(AViewport, APoint), AnArray);
}

// --- mouse -----------------------------------------------------------------------------------------------

void TScene::MouseDown(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) {
  const rtl::IPtr<IViewport> Viewport = ViewportOrOwn(AViewport);
  const rtl::TPointF G = ViewportSpaceToGlobalSpace(Viewport, APoint);
  FMouseDelta = {};
  FMouseDownPoint = G;
  rtl::TPointF L;
  const rtl::IPtr<ISceneNode> N = HitTest(G, L);
  if (!N) return;
  // Stored before the node is called, so its handler can already read the point from the scene.
  FNodeMouseDownPoint = L;
  N->MouseDown(Viewport, L);
  FDraggingNode = N;
}

void TScene::MouseMove(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint, bool Dragged) {
  const rtl::IPtr<IViewport> Viewport = ViewportOrOwn(AViewport);
  const rtl::TPointF G = ViewportSpaceToGlobalSpace(Viewport, APoint);
  // Before the first move there is no earlier pointer position: the first delta is no movement.
  const bool First = std::isnan(FLastMouseMovePoint.X);
  // Replaces the NaN mark, so later moves compute a real delta.
  if (First) FLastMouseMovePoint = G;
  // The step is taken between two screen points and converted with the current matrix. A camera
  // moved between two mouse moves is therefore not counted as movement of the pointer.
  FMouseDelta = First ? rtl::TPointF() : ViewportVectorToWorld(Viewport, APoint - FLastMouseScreenPoint);
  // Listeners are told before any node, with FMouseDelta already set for this move.
  EmitMouseMove(AsSceneNode(), G, Dragged);
  // The delta above needs the previous screen point, so it may be replaced only now.
  FLastMouseScreenPoint = APoint;

  if (Dragged && FDraggingNode) {
    // The pressed node keeps the pointer: no hover while dragging.
    const rtl::IPtr<ISceneNode> D = FDraggingNode;
    // The pointer may have left the node during the drag, so its local point comes from
    // GlobalToLocal and not from a hit test, and can lie outside the node. D is a copy, so a
    // handler that leads to NotifyDetach can clear FDraggingNode during the call.
    D->MouseMove(Viewport, D->GlobalToLocal(G), Dragged);
    return;
  }
  rtl::TPointF L;
  const rtl::IPtr<ISceneNode> N = HitTest(G, L);
  const rtl::TObject* Hovered = FMouseNode ? FMouseNode->GetObject() : nullptr;
  // The old node is left before the new one is entered, and FMouseNode changes after both, so
  // handlers that look at the scene during these calls still find the old state. Either side may
  // be null, when the pointer comes from or goes to empty space.
  if ((N ? N->GetObject() : nullptr) != Hovered) {
    FNodeLastMouseMovePoint = L;
    if (const rtl::IPtr<ISceneNode> Old = FMouseNode) Old->MouseExit();
    if (N) N->MouseEnter();
    FMouseNode = N;
  }
  if (N) {
    N->MouseMove(Viewport, L, Dragged);
    FNodeLastMouseMovePoint = L;
  }
  // Reached when the move is no drag or no node was pressed. A move with Dragged false thus ends
  // the capture even if no MouseUp arrived.
  FDraggingNode = nullptr;
}

void TScene::MouseUp(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) {
  const rtl::IPtr<IViewport> Viewport = ViewportOrOwn(AViewport);
  const rtl::TPointF G = ViewportSpaceToGlobalSpace(Viewport, APoint);
  FMouseDelta = {};
  // The pressed node gets the release wherever the pointer is, so its MouseDown is matched by a
  // MouseUp. Only without such a node does the one under the pointer receive it.
  if (const rtl::IPtr<ISceneNode> D = FDraggingNode) {
    D->MouseUp(Viewport, D->GlobalToLocal(G));
  } else {
    rtl::TPointF L;
    if (const rtl::IPtr<ISceneNode> N = HitTest(G, L)) N->MouseUp(Viewport, L);
  }
  FDraggingNode = nullptr;
}

void TScene::ConnectMouseMove(const TMouseMoveEvent& AnEvent) { TSceneNode::ConnectMouseMove(AnEvent); }
void TScene::DisconnectMouseMove(const TMouseMoveEvent& AnEvent) { TSceneNode::DisconnectMouseMove(AnEvent); }
void TScene::DisconnectMouseMoveObject(rtl::TObject* AnObject) { TSceneNode::DisconnectMouseMoveObject(AnObject); }
rtl::TPointF TScene::GetMouseDownPoint() { return FMouseDownPoint; }
rtl::TPointF TScene::GetLastMouseMovePoint() { return FLastMouseMovePoint; }
rtl::TPointF TScene::GetNodeMouseDownPoint() { return FNodeMouseDownPoint; }
rtl::TPointF TScene::GetNodeLastMouseMovePoint() { return FNodeLastMouseMovePoint; }
rtl::TPointF TScene::GetMouseDelta() { return FMouseDelta; }

// Forgets the hovered and the pressed node when they leave with ASceneNode, without calling
// MouseExit or MouseUp on them. The parent links must still be in place at this time, since they
// are what the search follows.
void TScene::NotifyDetach(const rtl::IPtr<ISceneNode>& ASceneNode) {
  if (!ASceneNode) return;
  const rtl::TObject* Obj = ASceneNode->GetObject();
  // The node itself or one of its ancestors leaves.
  const auto Within = [Obj](const rtl::IPtr<ISceneNode>& ANode) {
    // Climbs from the remembered node to the root: if a group is detached while its grandchild is
    // hovered, the climb from the grandchild meets the group and the hover is dropped.
    for (rtl::IPtr<INode> N = ANode; N; N = N->GetParent())
      if (N->GetObject() == Obj) return true;
    return false;
  };
  if (FMouseNode && Within(FMouseNode)) FMouseNode = nullptr;
  if (FDraggingNode && Within(FDraggingNode)) FDraggingNode = nullptr;
}

// --- painting --------------------------------------------------------------------------------------------

void TScene::Repaint() { TLayer::Repaint(); }

void TScene::PaintScene(const rtl::IPtr<ILayer>& ALayer, const rtl::IPtr<ICanvas>& ACanvas) {
  // The destructor resets the flag on every way out, also when a child throws while painting.
  struct TDrawing {
    bool& Flag;
    explicit TDrawing(bool& F) : Flag(F) { Flag = true; }
    ~TDrawing() { Flag = false; }
  } Drawing(FDrawingScene);
  FLastCanvas = ACanvas;
  ACanvas->BeginScene(ALayer);
  // Declared after BeginScene, so EndScene is not called if BeginScene throws. It is destroyed
  // before Drawing, so EndScene still runs with FDrawingScene set.
  struct TEnd {
    ICanvas* Canvas;
    ~TEnd() { Canvas->EndScene(); }
  } End{ACanvas.Get()};
  // Brought up to date once per paint, before any child is painted.
  FViewProjectionViewportMatrix = ComputeViewProjectionViewportMatrix(nullptr);
  // Later children are painted over earlier ones, which is why a hit test prefers the last node in
  // this order.
  for (int32_t I = 0; I < GetSceneChildCount(); ++I)
    if (const rtl::IPtr<ISceneNode> C = GetSceneChildAt(I)) C->Paint(ACanvas, rtl::TMatrix::Identity());
}

// --- the scene as a layer ----------------------------------------------------------------------------------

rtl::TRectF TScene::GetRect() { return TLayer::GetRect(); }
bool TScene::GetAllowRectModification() { return false; }
rtl::TPointF TScene::GetDisplacement() { return {}; }
void TScene::SetDisplacement(const rtl::TPointF&) {}
void TScene::SetRect(const rtl::TRectF&) {}
// The scene's local space is global space, which is why hit tests and painting start from the
// identity.
rtl::TMatrix TScene::GetLocalMatrix() { return rtl::TMatrix::Identity(); }

void TScene::SetChildren(const std::vector<rtl::IPtr<INode>>& Nodes) {
  TLayer::SetChildren(Nodes);
  // The new list can uncover areas of nodes that are gone as well as cover new ones, so the whole
  // region is invalidated.
  if (FInvalidateRegion) FInvalidateRegion->Invalidate();
}

void TScene::AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) {
  // The base class goes first, since the proxy lookup below needs the node to be in the scene
  // already.
  TLayer::AddedChild(ANode, AddedInFront);
  if (!FInvalidateRegion) return;
  if (const rtl::IPtr<IShape> S = rtl::Supports<IShape>(ANode)) {
    FInvalidateRegion->InvalidateRect(S->GetRepaintRect(true, 5.0f));
  } else if (const rtl::IPtr<IShapeProxy> P = rtl::Supports<IShapeProxy>(ANode)) {
    // A proxy finds its shape by name once it is in the scene.
    if (!P->GetShape()) P->SetShapeName(P->GetShapeName());
    // The name may still match no shape, so the result is tested again before its area is
    // invalidated.
    if (const rtl::IPtr<IShape> Shape = P->GetShape()) FInvalidateRegion->InvalidateRect(Shape->GetRepaintRect(true, 5.0f));
  }
}

// A child built on TSceneNode is detached by taking its scene away; another implementation of
// ISceneNode has no such method here and is only asked to repaint.
void TScene::RemovedChild(const rtl::IPtr<INode>& ANode) {
  TLayer::RemovedChild(ANode);
  if (TSceneNode* C = ANode ? AsSceneNodeObject(ANode->GetObject()) : nullptr)
    C->SetScene(nullptr);
  else if (const rtl::IPtr<ISceneNode> N = rtl::Supports<ISceneNode>(ANode))
    N->Repaint();
}

// --- unit initialization -----------------------------------------------------------------------------------

namespace {
int GClassesInitCount = 0;
}  // namespace

void InitializeSystemBeaconWardlingSceneClasses() {
  // Only the first call registers the classes; later ones just raise the count that the finalizer
  // lowers.
  if (GClassesInitCount++ > 0) return;
  TLayer::Dummy();
  TScene::Dummy();
  TCamera::Dummy();
  TViewport::Dummy();
  rtl::RegisterClasses({TLayer::StaticClass(), TScene::StaticClass(), TCamera::StaticClass(),
                        TViewport::StaticClass()});
}

void FinalizeSystemBeaconWardlingSceneClasses() {
  // The test for zero comes first, so a call without a matching initialization can't take the
  // count below zero. After two initializations, the first call lowers 2 to 1 and returns, and the
  // second reaches 0 and unregisters.
  if (GClassesInitCount == 0 || --GClassesInitCount > 0) return;
  for (rtl::TClass C : {TLayer::StaticClass(), TScene::StaticClass(), TCamera::StaticClass(), TViewport::StaticClass()})
    rtl::UnRegisterClass(C);
}

}  // namespace wardling
