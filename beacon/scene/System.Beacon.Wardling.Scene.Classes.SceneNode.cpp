// TSceneNode of unit System.Beacon.Wardling.Scene.Classes: matrices, rectangles and corners, painting,
// invalidation, hit testing, mouse events and the bookkeeping of scene children.
#include <algorithm>
#include <cmath>
#include <limits>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"

namespace wardling {

namespace {
constexpr const char* ClassesUnit = "System.Beacon.Wardling.Scene.Classes";
// The margin is added after a rectangle has been mapped to the screen, so it is in screen units
// whatever the scale of the node: a span of 10 to 30 is invalidated as 5 to 35.
constexpr float RepaintInflate = 5.0f;
}  // namespace

// The hit test and the paint pass compose one matrix per node; these two spell the arithmetic out
// for the affine matrices nodes have (third column 0, 0, 1) and leave every other matrix to rtl.
rtl::TMatrix MultiplySceneMatrices(const rtl::TMatrix& A, const rtl::TMatrix& B) {
  // The shortcut holds only while both third columns are exactly 0, 0, 1; a NaN there compares
  // unequal and takes the general product as well.
  if (A.m13 != 0 || A.m23 != 0 || A.m33 != 1 || B.m13 != 0 || B.m23 != 0 || B.m33 != 1) return A * B;
  // Points are row vectors, so A applies first and B second. With A shifting x by 10 (m31 = 10)
  // and B scaling x by 2 (m11 = 2), m31 becomes 10 * 2 + 0 = 20, and x = 0 goes to 20.
  return {A.m11 * B.m11 + A.m12 * B.m21,         A.m11 * B.m12 + A.m12 * B.m22,         0,
          A.m21 * B.m11 + A.m22 * B.m21,         A.m21 * B.m12 + A.m22 * B.m22,         0,
          A.m31 * B.m11 + A.m32 * B.m21 + B.m31, A.m31 * B.m12 + A.m32 * B.m22 + B.m32, 1};
}

// False for a matrix without an inverse: a node squeezed to nothing (scaled by 0) occupies no point.
bool InvertSceneMatrix(const rtl::TMatrix& M, rtl::TMatrix& AnInverse) {
  if (M.m13 != 0 || M.m23 != 0 || M.m33 != 1) {
    // Not affine: a determinant that has overflowed or is NaN counts as no inverse, just as zero
    // does. AnInverse keeps its old content whenever the answer is false.
    const float D = M.Determinant();
    if (D == 0 || !std::isfinite(D)) return false;
    AnInverse = M.Inverse();
    return true;
  }
  // In double, as rtl does, so nearly singular matrices keep their inverse.
  const double Det = static_cast<double>(M.m11) * M.m22 - static_cast<double>(M.m12) * M.m21;
  if (Det == 0 || !std::isfinite(Det)) return false;
  const double K = 1.0 / Det;
  // The inverse of the 2 by 2 part stays in double for the translation row and is narrowed at the
  // very end. Scaling both axes by 2 with m31 = 10 gives Det = 4, I11 = 2 / 4 = 0.5 and a
  // translation of -(10 * 0.5) = -5, so x = 3, mapped to 16, returns as 16 * 0.5 - 5 = 3.
  const double I11 = M.m22 * K, I12 = -M.m12 * K, I21 = -M.m21 * K, I22 = M.m11 * K;
  AnInverse = {static_cast<float>(I11), static_cast<float>(I12), 0, static_cast<float>(I21), static_cast<float>(I22), 0,
               static_cast<float>(-(M.m31 * I11 + M.m32 * I21)), static_cast<float>(-(M.m31 * I12 + M.m32 * I22)), 1};
  return true;
}

namespace {
bool Invert(const rtl::TMatrix& M, rtl::TMatrix& AnInverse) { return InvertSceneMatrix(M, AnInverse); }
rtl::TMatrix Multiply(const rtl::TMatrix& A, const rtl::TMatrix& B) { return MultiplySceneMatrices(A, B); }

rtl::TRectF CornersBounds(const TCorners& C) { return TCornersHelper::GetRect(C); }

// The corners are mapped first and the rectangle is taken from the result, so a rotation in M is
// taken into account, which mapping the edges of an upright rectangle would not do.
rtl::TRectF MappedBounds(const TCorners& C, const rtl::TMatrix& M) {
  return CornersBounds(TCornersHelper::MultiplyCorners(M, C));
}

TCorners RectCorners(const rtl::TRectF& R) {
  TCorners C;
  TCornersHelper::GetCorners(R, C);
  return C;
}

// The global bounds of a node and, down to ADepth levels (all for a negative depth), of its scene
// children; AMatrix is the global matrix of the node's scene parent.
rtl::TRectF BoundsWithChildren(ISceneNode* ANode, const rtl::TMatrix& AMatrix, int32_t ADepth, bool AClip) {
  // The node's local matrix is applied here, so AMatrix must not contain it yet; the product then
  // serves as AMatrix for the children.
  const rtl::TMatrix M = AMatrix * ANode->GetLocalMatrix();
  rtl::TRectF R = MappedBounds(ANode->GetLocalCorners(), M);
  // The depth counts down to 0, so 1 takes in the children but not the grandchildren, while a
  // negative depth moves away from 0 and has no limit. AClip matters for the first node alone: the
  // recursion passes false, so a descendant's own clipping does not shorten the union.
  if (ADepth != 0 && !AClip) {
    const int32_t Count = ANode->GetSceneChildCount();
    for (int32_t I = 0; I < Count; ++I)
      if (const rtl::IPtr<ISceneNode> C = ANode->GetSceneChildAt(I))
        R = rtl::TRectF::Union(R, BoundsWithChildren(C.Get(), M, ADepth - 1, false));
  }
  return R;
}
}  // namespace

OV_DEFINE_CLASS(TSceneNode, ClassesUnit) {
  B.Property("Opacity", &TSceneNode::GetOpacity, &TSceneNode::SetOpacity);
  B.Property("ClipChildren", &TSceneNode::GetClipChildren, &TSceneNode::SetClipChildren);
  // Width and Height have no field behind them: they are read from and written to the node's
  // rectangle.
  TPublicProperties<TSceneNode> P(std::string(ClassesUnit) + ".TSceneNode");
  P.Property("Width", &TSceneNode::GetWidth, &TSceneNode::SetWidth);
  P.Property("Height", &TSceneNode::GetHeight, &TSceneNode::SetHeight);
}

TSceneNode::TSceneNode() = default;

// --- relatives -----------------------------------------------------------------------------------------

ISceneNode* TSceneNode::SceneParent() {
  // Read from the parent link each time, so that it always names the live parent, also while the
  // node is being added (before SettedParent has run).
  INode* P = ParentNode();
  // A parent that is no scene node gives null, so its child counts as the root of a scene branch
  // and its global matrix is its local one. The pointer is returned without a counted reference
  // and is good only while the parent lives.
  void* Out = nullptr;
  return P && rtl::GetInterfaceUncounted(P->GetObject(), ISceneNode::IID, &Out) ? static_cast<ISceneNode*>(Out)
                                                                                 : nullptr;
}

rtl::IPtr<ISceneNode> TSceneNode::GetSceneParent() { return SceneParent(); }

int32_t TSceneNode::GetSceneChildCount() { return FSceneChildrenCount; }

rtl::IPtr<ISceneNode> TSceneNode::GetSceneChildAt(int32_t Index) {
  // Index counts scene children alone. A plain child sits in TNode's list but not in this one, so
  // the same node can have another index there.
  if (Index < 0 || Index >= FSceneChildrenCount) return nullptr;
  return FSceneChildren[static_cast<size_t>(Index)].Node;
}

int32_t TSceneNode::GetSceneChildIndex(const rtl::IPtr<INode>& ANode) {
  if (!ANode) return -1;
  // The implementing objects are compared, as ANode and the entry are pointers to different
  // interfaces of what may be one object.
  rtl::TObject* Obj = ANode->GetObject();
  // From the end, as the child list is searched: removals while freeing or emptying take the last.
  for (int32_t I = FSceneChildrenCount - 1; I >= 0; --I)
    if (FSceneChildren[I].Node->GetObject() == Obj) return I;
  return -1;
}

rtl::IPtr<IScene> TSceneNode::GetScene() {
  TScene* S = FScene.Get();
  return S ? rtl::IPtr<IScene>(static_cast<IScene*>(S)) : rtl::IPtr<IScene>();
}

// Takes the node and then its branch into AScene, or out of its scene for null. The scene is
// switched before the event goes out, so a handler reads the new one from this node, while the
// children still hold theirs until the loop reaches them.
void TSceneNode::SetScene(TScene* AScene) {
  if (AScene == FScene.Get()) return;
  // Repaint finds the region through FScene, so this call marks the place in the old scene and the
  // one at the end marks it in the new.
  if (AScene) Repaint();
  const rtl::IPtr<IScene> OldScene = GetScene();
  FScene = AScene ? AScene->SelfRef() : TSceneRef();
  EmitSceneChange(AsSceneNode(), OldScene, GetScene());
  // Only scene nodes of this class take a scene; another implementation of the interface has no
  // scene to set.
  for (int32_t I = 0; I < FSceneChildrenCount; ++I) {
    // The entry is copied, which holds the child while its SceneChange handlers run, and the count
    // is read anew on each pass in case they alter the list.
    const TSceneChild C = FSceneChildren[I];
    if (C.Own) C.Own->SetScene(AScene);
  }
  if (AScene) Repaint();
}

// --- properties ------------------------------------------------------------------------------------------

void TSceneNode::SetClipChildren(bool AValue) {
  if (AValue == FClipChildren) return;
  FClipChildren = AValue;
  // Clipping decides which children a hit test asks and whether they count in
  // GetGlobalRectWithChildren, so the geometry is reported as changed and not just the picture.
  SceneGeometryChanged();
  Repaint();
}

bool TSceneNode::GetClipChildren() { return FClipChildren; }

// The value is stored as given, without a limit to 0..1. SceneGeometryChanged is not called, as
// the hit tests here do not look at the opacity.
void TSceneNode::SetOpacity(float AValue) {
  if (AValue == FOpacity) return;  // NaN is never equal, so it is stored
  FOpacity = AValue;
  Repaint();
}

float TSceneNode::GetOpacity() { return FOpacity; }

float TSceneNode::GetWidth() { return GetRect().Width(); }
float TSceneNode::GetHeight() { return GetRect().Height(); }

void TSceneNode::SetWidth(float AValue) {
  rtl::TRectF R = GetRect();
  R.SetWidth(AValue);
  SetRect(R);
}

void TSceneNode::SetHeight(float AValue) {
  rtl::TRectF R = GetRect();
  R.SetHeight(AValue);
  SetRect(R);
}

// --- painting and invalidation ------------------------------------------------------------------------

void TSceneNode::Paint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  // A node that is not Visible hides its whole branch, because its children are painted through
  // DoPaint. The hit tests ask for Active instead, so an invisible node can still be hit.
  if (FMode.Contains(TMode::Visible)) DoPaint(ACanvas, AParentMatrix);
}

void TSceneNode::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  // The base node draws nothing of its own. An override has to call PaintChildren if the children
  // are to appear, with the node's global matrix and not the parent's.
  PaintChildren(ACanvas, Multiply(AParentMatrix, GetLocalMatrix()));
}

void TSceneNode::PaintChildren(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AMatrix) {
  // List order is paint order: index 0 is painted first and lies lowest, the last child lies on
  // top. The hit tests walk the same list backwards for this reason, so both must change together.
  for (int32_t I = 0; I < FSceneChildrenCount; ++I) {
    const rtl::IPtr<ISceneNode> C = FSceneChildren[I].Node;
    C->Paint(ACanvas, AMatrix);
  }
}

// Null without a scene, in which case the repaint methods below do nothing.
rtl::IPtr<IInvalidateRegion> TSceneNode::GetInvalidateRegion() {
  TScene* S = FScene.Get();
  return S ? S->GetInvalidateRegion() : rtl::IPtr<IInvalidateRegion>();
}

// Covers the node alone, not its children, and only where it is now; after a move the old place
// needs AfterMovementRepaint.
void TSceneNode::Repaint() {
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(GetRepaintRect(false, RepaintInflate));
}

// ARect is in local coordinates and is cut to the node's rectangle first. No margin is added,
// unlike in Repaint.
void TSceneNode::RepaintRect(const rtl::TRectF& ARect) {
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(GetScreenRect(rtl::TRectF::Intersect(ARect, GetRect())));
}

// APreviousRepaintRect has to be taken before the move, children included and in the same space as
// GetRepaintRect returns, or the old place keeps its old picture. One rectangle spans both places:
// a move from 0..20 to 100..120 invalidates 0..120.
void TSceneNode::AfterMovementRepaint(const rtl::TRectF& APreviousRepaintRect) {
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(rtl::TRectF::Union(APreviousRepaintRect, GetRepaintRect(true, RepaintInflate)));
}

rtl::TMatrix TSceneNode::SceneScreenMatrix() {
  TScene* S = FScene.Get();
  return S ? S->ComputeViewProjectionViewportMatrix(nullptr) : rtl::TMatrix::Identity();
}

rtl::TRectF TSceneNode::ScreenBounds(const TCorners& AGlobalCorners, TSceneNode* ANode) {
  // No scene means no screen mapping, so the global bounds are returned as they are.
  if (!ANode->FScene) return CornersBounds(AGlobalCorners);
  return MappedBounds(AGlobalCorners, ANode->SceneScreenMatrix());
}

rtl::TRectF TSceneNode::GetRepaintRect(bool WithChildren, float Inflate) {
  rtl::TRectF R = GetGlobalRectWithChildren(WithChildren ? -1 : 0);
  // The upright global rectangle is mapped, not the node's own corners, so under rotation the
  // result can be larger than what GetScreenRect gives; the cost is a larger repaint.
  if (FScene) R = MappedBounds(RectCorners(R), SceneScreenMatrix());
  R.Inflate(Inflate, Inflate);
  return R;
}

void TSceneNode::GetLocalRepaintCorners(TCorners& Corners) {
  // These are the corners of the rectangle to repaint: mapped to the screen when there is a scene,
  // and with the margin already added.
  Corners = RectCorners(GetRepaintRect(false, RepaintInflate));
}

// --- geometry --------------------------------------------------------------------------------------------

rtl::TMatrix TSceneNode::GetLocalMatrix() { return rtl::TMatrix::Identity(); }
// Returns whatever rtl gives for a matrix without an inverse; the hit tests use
// InverseLocalMatrix, which reports that case.
rtl::TMatrix TSceneNode::GetInverseLocalMatrix() { return GetLocalMatrix().Inverse(); }

// Nothing is cached: each call climbs to the root and multiplies on the way back. With a parent
// scaling by 2 and this node shifting by 10, local x = 1 becomes 2 and then 12, not 22.
rtl::TMatrix TSceneNode::GetGlobalMatrix() {
  ISceneNode* P = SceneParent();
  // The parent's matrix on the left: the root's local matrix applies first.
  return P ? P->GetGlobalMatrix() * GetLocalMatrix() : GetLocalMatrix();
}

rtl::TMatrix TSceneNode::GetInverseGlobalMatrix() { return GetGlobalMatrix().Inverse(); }

rtl::TPointF TSceneNode::GlobalToLocal(const rtl::TPointF& APoint) { return APoint * GetInverseGlobalMatrix(); }

TCorners TSceneNode::GetLocalCorners() { return RectCorners(GetRect()); }

TCorners TSceneNode::GetGlobalCorners() { return TCornersHelper::MultiplyCorners(GetGlobalMatrix(), GetLocalCorners()); }

rtl::TRectF TSceneNode::GetGlobalRect() { return CornersBounds(GetGlobalCorners()); }

rtl::TRectF TSceneNode::GetGlobalRectWithChildren(int32_t AChildrenDepth) {
  if (AChildrenDepth == 0) return GetGlobalRect();
  ISceneNode* P = SceneParent();
  // The parent's matrix is passed, as BoundsWithChildren multiplies this node's local matrix in
  // itself. For a clipping node the children are left out and its own bounds are the result.
  return BoundsWithChildren(static_cast<ISceneNode*>(this), P ? P->GetGlobalMatrix() : rtl::TMatrix::Identity(),
                            AChildrenDepth, FClipChildren);
}

TCorners TSceneNode::GetScreenCorners(const rtl::TRectF& ARect) {
  rtl::TMatrix M = GetGlobalMatrix();
  // Global first, then screen. Both steps form one matrix before the corners are mapped, so a
  // rotated node keeps its turned corners, and only GetScreenRect reduces them to an upright
  // rectangle.
  if (FScene) M = M * SceneScreenMatrix();
  return TCornersHelper::MultiplyCorners(M, RectCorners(ARect));
}

TCorners TSceneNode::GetScreenCorners() { return GetScreenCorners(GetRect()); }
rtl::TRectF TSceneNode::GetScreenRect(const rtl::TRectF& ARect) { return CornersBounds(GetScreenCorners(ARect)); }
rtl::TRectF TSceneNode::GetScreenRect() { return GetScreenRect(GetRect()); }

bool TSceneNode::GetAllowRectModification() { return true; }

// Closest is meant in local space; when x and y are scaled differently, another border point may
// be nearer in global distance.
rtl::TPointF TSceneNode::GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) {
  const rtl::TRectF R = GetRect();
  rtl::TPointF L = GlobalToLocal(AGlobalPoint);
  // The rectangle is upright in local space, so each axis is clamped on its own: against 0..100, x
  // = 130 becomes 100 and x = 40 stays. std::clamp needs the lower bound first, and min and max
  // ensure that for a rectangle whose Left is greater than its Right.
  L.X = std::clamp(L.X, std::min(R.Left, R.Right), std::max(R.Left, R.Right));
  L.Y = std::clamp(L.Y, std::min(R.Top, R.Bottom), std::max(R.Top, R.Bottom));
  return ResultInGlobalSpace ? L * GetGlobalMatrix() : L;
}

rtl::TPointF TSceneNode::GetCenterInGlobalSpace() {
  const rtl::TRectF R = GetRect();
  return ((R.TopLeft() + R.BottomRight()) * 0.5f) * GetGlobalMatrix();
}

rtl::TPointF TSceneNode::GetDisplacementToGetGlobalPosition(const rtl::TPointF& APosition) {
  // The local position of APosition is its offset from the node's local origin, which is added to
  // the displacement: an offset of 5 and a displacement of 10 give 15. GetRect is not read, so the
  // origin counts here, not the middle of the rectangle.
  return GlobalToLocal(APosition) + GetDisplacement();
}

void TSceneNode::SetCenterInGlobalSpace(const rtl::TPointF& APosition) {
  SetDisplacement(GetDisplacementToGetGlobalPosition(APosition));
}

bool TSceneNode::ContainsDisplacement() { return false; }
bool TSceneNode::ContainsRect() { return false; }
// The base node has no transformation of its own. Its setters drop the value they get, so a
// scaling set to 3 still reads back as 1; a descendant that supports one has to override setter
// and getter together.
void TSceneNode::SetScaling(const rtl::TPointF&) {}
rtl::TPointF TSceneNode::GetScaling() { return {1, 1}; }
void TSceneNode::SetRotation(float) {}
float TSceneNode::GetRotation() { return 0; }
void TSceneNode::SetEnableFill(bool) {}
bool TSceneNode::GetEnableFill() { return false; }

rtl::IPtr<ISceneNode> TSceneNode::AsSceneNode() { return rtl::IPtr<ISceneNode>(static_cast<ISceneNode*>(this)); }

// --- hit testing -----------------------------------------------------------------------------------------

bool TSceneNode::ContainsLocalPoint(const rtl::TPointF&) { return false; }

bool TSceneNode::IsUnderGlobalPoint(const rtl::TPointF& APoint) { return ContainsLocalPoint(GlobalToLocal(APoint)); }

rtl::IPtr<ISceneNode> TSceneNode::GetNodeUnderGlobalPoint(const rtl::TPointF& APoint) {
  // The search starts at this node, so the modes of its ancestors are not looked at.
  if (!FMode.Contains(TMode::Active)) return nullptr;
  ISceneNode* P = SceneParent();
  rtl::TPointF Scratch;
  return GetNodeUnderGlobalPoint(APoint, Scratch, P ? P->GetGlobalMatrix() : rtl::TMatrix::Identity());
}

// Asks the children only and never answers with this node itself. TM returns this node's global
// matrix, also when nothing is hit; ALocalPoint is in the space of the node that was hit, or in
// this node's when none was.
rtl::IPtr<ISceneNode> TSceneNode::GetChildNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint,
                                                               rtl::TPointF& ALocalPoint, const rtl::TMatrix& AMatrix,
                                                               rtl::TMatrix& TM) {
  TM = Multiply(AMatrix, GetLocalMatrix());
  rtl::TMatrix Inverse;
  if (!Invert(TM, Inverse)) {
    ALocalPoint = NaNPoint();
    return nullptr;
  }
  const rtl::TPointF L = AGlobalPoint * Inverse;
  // Without clipping a child may be hit outside this node, so its position alone decides; with
  // clipping, a point outside this node rules out the whole branch.
  if (!FClipChildren || ContainsLocalPoint(L)) {
    // The topmost child (painted last) first. The list holds the children; a hit test changes no
    // child list, so they are asked through the list's own references.
    for (int32_t I = FSceneChildrenCount - 1; I >= 0; --I) {
      if (I >= FSceneChildrenCount) continue;
      ISceneNode* C = FSceneChildren[I].Node.Get();
      if (rtl::IPtr<ISceneNode> R = C->GetNodeUnderGlobalPoint(AGlobalPoint, ALocalPoint, TM)) return R;
    }
  }
  // A child that was asked and missed may have written its own local point here, so it is set
  // again to this node's.
  ALocalPoint = L;
  return nullptr;
}

rtl::IPtr<ISceneNode> TSceneNode::GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                          const rtl::TMatrix& AMatrix) {
  if (!FMode.Contains(TMode::Active)) return nullptr;
  rtl::TMatrix ParentInverse;
  // From here down the tree is walked with inverses: the parent's is computed once and each level
  // multiplies its local inverse in, so nodes of this class need no further inversion of an
  // accumulated matrix.
  if (InvertSceneMatrix(AMatrix, ParentInverse)) return HitNode(AGlobalPoint, ALocalPoint, ParentInverse);
  // Nothing below a parent squeezed to nothing is asked; the node answers for the NaN point alone.
  ALocalPoint = NaNPoint();
  return ContainsLocalPoint(ALocalPoint) ? AsSceneNode() : nullptr;
}

TSceneNode::TSceneChild TSceneNode::SceneChild(rtl::IPtr<ISceneNode> ANode) {
  // The cast is done once, when the child is listed, and not on each hit test. It has to precede
  // the move of ANode. Own is an uncounted pointer that relies on Node in the same entry to keep
  // the object alive; null marks another implementation of the interface.
  TSceneNode* Own = dynamic_cast<TSceneNode*>(ANode->GetObject());
  return {std::move(ANode), Own};
}

bool TSceneNode::InverseLocalMatrix(rtl::TMatrix& AnInverse) { return InvertSceneMatrix(GetLocalMatrix(), AnInverse); }
bool TSceneNode::StableLocalMatrix() { return false; }
// The rectangle is left untouched, so a caller may read it only after a true answer.
bool TSceneNode::StableHitRect(rtl::TRectF&) { return false; }

namespace {
// The first bytes of a node object, where the fields a hit test reads lie.
void Prefetch(const TSceneNode* ANode) {
  if (!ANode) return;
  const char* P = reinterpret_cast<const char*>(ANode);
  // Sixteen lines of 64 bytes. A prefetch is only a hint and raises no fault on a bad address, so
  // the node may be smaller than 1024 bytes.
  for (size_t Line = 0; Line < 1024; Line += 64) __builtin_prefetch(P + Line);
}

// A child of another implementation of the interface is asked through it, with the accumulated
// matrix it expects.
rtl::IPtr<ISceneNode> HitForeign(ISceneNode* AChild, const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                 const rtl::TMatrix& AnInverse) {
  rtl::TMatrix M;
  // The walk carries the inverse, so it is turned back into a matrix here. If that fails, the
  // child is passed over and ALocalPoint stays as it was.
  if (!InvertSceneMatrix(AnInverse, M)) return nullptr;
  return AChild->GetNodeUnderGlobalPoint(AGlobalPoint, ALocalPoint, M);
}
}  // namespace

// Returns the topmost node of this branch under the point. Children are asked before the node
// itself, since they come above it, and the first hit ends the search, so the siblings below are
// not asked.
rtl::IPtr<ISceneNode> TSceneNode::HitNode(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                          const rtl::TMatrix& AParentInverse) {
  if (!FMode.Contains(TMode::Active)) return nullptr;
  rtl::TMatrix InverseLocal;
  if (!InverseLocalMatrix(InverseLocal)) {
    // A collapsed node has no local point, and its children are skipped. Comparisons with NaN
    // fail, so a rectangle test says no, yet a ContainsLocalPoint that accepts every point still
    // hits.
    ALocalPoint = NaNPoint();
    return ContainsLocalPoint(ALocalPoint) ? AsSceneNode() : nullptr;
  }
  // The point through the accumulated inverse, not through the two matrices one after the other:
  // the scene's hit index maps it so, and a point on an edge must get the same answer from both.
  const rtl::TMatrix Inverse = Multiply(InverseLocal, AParentInverse);
  // The global matrix is parent times local, so its inverse is the local inverse times the
  // parent's. A parent shifting x by 100 and a node shifting it by 10 map a global 115 to 115 -
  // 110 = 5.
  const rtl::TPointF L = AGlobalPoint * Inverse;
  // The count is checked first, so a node without children runs ContainsLocalPoint once, at the
  // end, and not twice.
  if (FSceneChildrenCount > 0 && (!FClipChildren || ContainsLocalPoint(L))) {
    // The topmost child (painted last) first, through the list's own references: a hit test changes
    // no child list.
    for (int32_t I = FSceneChildrenCount - 1; I >= 0; --I) {
      if (I >= FSceneChildrenCount) continue;
      // The nodes lie apart in memory: the next ones are fetched while this one is tested.
      if (I >= 2) Prefetch(FSceneChildren[static_cast<size_t>(I - 2)].Own);
      // A reference spares the counting that HitNodes pays for its copy, but it is valid only
      // while the list stands still, so overrides of ContainsLocalPoint must leave the children
      // alone.
      const TSceneChild& C = FSceneChildren[static_cast<size_t>(I)];
      rtl::IPtr<ISceneNode> R = C.Own ? C.Own->HitNode(AGlobalPoint, ALocalPoint, Inverse)
                                      : HitForeign(C.Node.Get(), AGlobalPoint, ALocalPoint, Inverse);
      if (R) return R;
    }
  }
  ALocalPoint = L;
  return ContainsLocalPoint(L) ? AsSceneNode() : nullptr;
}

// Like HitNode, but goes on after the first hit and appends the nodes it hits to AnArray, topmost
// first and children before their parent. For a node A with children B and C, painted in that
// order and all under the point, the array gets C, B, A and the result is C. AnArray is not
// cleared first.
rtl::IPtr<ISceneNode> TSceneNode::HitNodes(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                           const rtl::TMatrix& AParentInverse,
                                           std::vector<rtl::IPtr<ISceneNode>>& AnArray) {
  if (!FMode.Contains(TMode::Active)) return nullptr;
  rtl::TMatrix InverseLocal;
  // A matrix without an inverse does not end the call here: the children are skipped, and the node
  // is still tested below with a NaN point.
  const bool Invertible = InverseLocalMatrix(InverseLocal);
  // This node is tested with its own local point, not with the point of a child that was hit.
  // Mapped as HitNode maps it.
  const rtl::TMatrix Inverse = Invertible ? Multiply(InverseLocal, AParentInverse) : rtl::TMatrix();
  const rtl::TPointF Own = Invertible ? AGlobalPoint * Inverse : NaNPoint();
  rtl::IPtr<ISceneNode> Found;
  if (Invertible && FSceneChildrenCount > 0 && (!FClipChildren || ContainsLocalPoint(Own))) {
    for (int32_t I = FSceneChildrenCount - 1; I >= 0; --I) {
      if (I >= FSceneChildrenCount) continue;
      const TSceneChild C = FSceneChildren[static_cast<size_t>(I)];
      // Each child gets a point of its own, so the first hit keeps its local point while the others
      // are still collected.
      rtl::TPointF ChildPoint;
      // R stays null for a child of another implementation when Inverse cannot be turned back into
      // a matrix, and that child is passed over.
      rtl::IPtr<ISceneNode> R;
      if (C.Own) {
        R = C.Own->HitNodes(AGlobalPoint, ChildPoint, Inverse, AnArray);
      } else if (rtl::TMatrix M; InvertSceneMatrix(Inverse, M)) {
        R = C.Node->GetNodeUnderGlobalPoint(AGlobalPoint, ChildPoint, M, AnArray);
      }
      // Only the first, topmost hit becomes the result; later ones count through AnArray alone.
      if (R && !Found) {
        Found = std::move(R);
        ALocalPoint = ChildPoint;
      }
    }
  }
  if (!Found) ALocalPoint = Own;
  if (ContainsLocalPoint(Own)) {
    const rtl::IPtr<ISceneNode> Me = AsSceneNode();
    // The node is listed even when a child was hit, but it becomes the result only when none was.
    if (!Found) Found = Me;
    AnArray.push_back(Me);
  }
  return Found;
}

// Collects hits among the children alone; this node is not added, and its own test serves only for
// clipping. TM and ALocalPoint are filled as in the variant without an array.
rtl::IPtr<ISceneNode> TSceneNode::GetChildNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint,
                                                               rtl::TPointF& ALocalPoint, const rtl::TMatrix& AMatrix,
                                                               rtl::TMatrix& TM,
                                                               std::vector<rtl::IPtr<ISceneNode>>& AnArray) {
  TM = Multiply(AMatrix, GetLocalMatrix());
  rtl::TMatrix Inverse;
  if (!Invert(TM, Inverse)) {
    ALocalPoint = NaNPoint();
    return nullptr;
  }
  const rtl::TPointF L = AGlobalPoint * Inverse;
  rtl::IPtr<ISceneNode> Found;
  if (!FClipChildren || ContainsLocalPoint(L)) {
    for (int32_t I = FSceneChildrenCount - 1; I >= 0; --I) {
      if (I >= FSceneChildrenCount) continue;
      const rtl::IPtr<ISceneNode> C = FSceneChildren[I].Node;
      // Each child gets a point of its own, so the first hit keeps its local point while the others
      // are still collected.
      rtl::TPointF ChildPoint;
      rtl::IPtr<ISceneNode> R = C->GetNodeUnderGlobalPoint(AGlobalPoint, ChildPoint, TM, AnArray);
      if (R && !Found) {
        Found = std::move(R);
        ALocalPoint = ChildPoint;
      }
    }
  }
  if (!Found) ALocalPoint = L;
  return Found;
}

rtl::IPtr<ISceneNode> TSceneNode::GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                          const rtl::TMatrix& AMatrix,
                                                          std::vector<rtl::IPtr<ISceneNode>>& AnArray) {
  if (!FMode.Contains(TMode::Active)) return nullptr;
  rtl::TMatrix ParentInverse;
  if (InvertSceneMatrix(AMatrix, ParentInverse)) return HitNodes(AGlobalPoint, ALocalPoint, ParentInverse, AnArray);
  ALocalPoint = NaNPoint();
  if (!ContainsLocalPoint(ALocalPoint)) return nullptr;
  AnArray.push_back(AsSceneNode());
  return AnArray.back();
}

// --- mouse -----------------------------------------------------------------------------------------------

void TSceneNode::MouseEnter() { EmitMouseEnter(AsSceneNode()); }
void TSceneNode::MouseExit() { EmitMouseExit(AsSceneNode()); }
void TSceneNode::MouseMove(const rtl::IPtr<IViewport>&, const rtl::TPointF& APoint, bool Dragged) {
  EmitMouseMove(AsSceneNode(), APoint, Dragged);
}
void TSceneNode::MouseDown(const rtl::IPtr<IViewport>&, const rtl::TPointF& APoint) {
  EmitMouseDown(AsSceneNode(), APoint);
}
void TSceneNode::MouseUp(const rtl::IPtr<IViewport>&, const rtl::TPointF& APoint) {
  EmitMouseUp(AsSceneNode(), APoint);
}

// --- child bookkeeping ------------------------------------------------------------------------------------

void TSceneNode::InvalidateChild(const rtl::IPtr<ISceneNode>& AChild) {
  // This node's region is used, not the child's, and the child's descendants are covered too,
  // which Repaint leaves out.
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion())
    Inv->InvalidateRect(AChild->GetRepaintRect(true, RepaintInflate));
}

// Runs from TNode::AddChild once the parent link is set, so the child's SceneParent already names
// this node while the child still has its old scene. A child that is no scene node stays in
// TNode's list alone.
void TSceneNode::AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) {
  TNode::AddedChild(ANode, AddedInFront);
  const rtl::IPtr<ISceneNode> C = rtl::Supports<ISceneNode>(ANode);
  if (!C) return;
  C->Repaint();  // in its old scene, if any
  // In front means index 0, which is painted first and so lies beneath its siblings.
  if (AddedInFront)
    FSceneChildren.insert(FSceneChildren.begin(), SceneChild(C));
  else
    FSceneChildren.insert(FSceneChildren.begin() + FSceneChildrenCount, SceneChild(C));
  ++FSceneChildrenCount;
  SceneGeometryChanged();
  if (rtl::Supports<IShape>(C)) InvalidateChild(C);
  // Null is passed on too: a parent without a scene takes the child out of the one it was in.
  // SetScene carries the change through the child's own branch.
  if (auto* T = dynamic_cast<TSceneNode*>(C->GetObject())) T->SetScene(FScene.Get());
  // SetScene does nothing when the scene stays the same, so for a child moved within one scene
  // this call marks the new place.
  C->Repaint();
}

// By now TNode has dropped the child and cleared its parent link. This method does not reset the
// child's scene, which the Repaint at the end relies on to find a region.
void TSceneNode::RemovedChild(const rtl::IPtr<INode>& ANode) {
  TNode::RemovedChild(ANode);
  const rtl::IPtr<ISceneNode> C = rtl::Supports<ISceneNode>(ANode);
  if (!C) return;
  const int32_t I = GetSceneChildIndex(ANode);
  if (I >= 0) {
    FSceneChildren.erase(FSceneChildren.begin() + I);
    --FSceneChildrenCount;
    SceneGeometryChanged();
  }
  // A node that leaves the scene this way (not by Detach), or holds the pressed or hovered node,
  // keeps neither the mouse capture nor the hover.
  if (TScene* S = FScene.Get()) S->NotifyDetach(C);
  C->Repaint();
}

void TSceneNode::SettedParent(const rtl::IPtr<INode>& ANode) {
  TNode::SettedParent(ANode);
  Repaint();
}

void TSceneNode::MovedChildToFront(const rtl::IPtr<INode>& ANode) {
  TNode::MovedChildToFront(ANode);
  // The index is looked up in this list, as TNode's index also counts children that are no scene
  // nodes. TNode's own list has been rearranged already.
  const int32_t I = GetSceneChildIndex(ANode);
  if (I < 0) return;
  const rtl::IPtr<ISceneNode> C = FSceneChildren[I].Node;
  // The others keep their order: with A, B, C and I = 2 the list becomes C, A, B, and C is now
  // painted first, under the rest.
  if (I > 0) std::rotate(FSceneChildren.begin(), FSceneChildren.begin() + I, FSceneChildren.begin() + I + 1);
  SceneGeometryChanged();
  InvalidateChild(C);
}

void TSceneNode::MovedChildToBack(const rtl::IPtr<INode>& ANode) {
  TNode::MovedChildToBack(ANode);
  const int32_t I = GetSceneChildIndex(ANode);
  if (I < 0) return;
  const rtl::IPtr<ISceneNode> C = FSceneChildren[I].Node;
  // With A, B, C and I = 0 the list becomes B, C, A, and A now lies on top. A child that is last
  // already needs no turn.
  if (I < FSceneChildrenCount - 1)
    std::rotate(FSceneChildren.begin() + I, FSceneChildren.begin() + I + 1,
                FSceneChildren.begin() + FSceneChildrenCount);
  SceneGeometryChanged();
  InvalidateChild(C);
}

void TSceneNode::RebuildSceneChildren(const std::vector<rtl::IPtr<INode>>& AChildren, int32_t ACount) {
  std::vector<TSceneChild> Rebuilt;
  // The smaller of the two is taken, so a count larger than the vector reads nothing past its end.
  const int32_t N = std::min<int32_t>(ACount, static_cast<int32_t>(AChildren.size()));
  for (int32_t I = 0; I < N; ++I)
    if (rtl::IPtr<ISceneNode> C = rtl::Supports<ISceneNode>(AChildren[I])) Rebuilt.push_back(SceneChild(std::move(C)));
  // List and count are replaced together and match in size, unlike TNode's list, which may have
  // empty slots behind its count.
  FSceneChildren = std::move(Rebuilt);
  FSceneChildrenCount = static_cast<int32_t>(FSceneChildren.size());
  SceneGeometryChanged();
}

bool TSceneNode::SetChildIndex(const rtl::IPtr<INode>& AChild, int32_t AnIndex) {
  const bool Moved = TNode::SetChildIndex(AChild, AnIndex);
  // AnIndex counts all children, so the place among the scene children does not follow from it
  // directly; the list is rebuilt from TNode's new order instead.
  if (Moved) {
    std::vector<rtl::IPtr<INode>> Children;
    for (int32_t I = 0; I < GetChildCount(); ++I) Children.push_back(GetChildAt(I));
    RebuildSceneChildren(Children, GetChildCount());
  }
  return Moved;
}

void TSceneNode::ChangedChildrenOrder(const std::vector<rtl::IPtr<INode>>& ChildrenList) {
  TNode::ChangedChildrenOrder(ChildrenList);
  RebuildSceneChildren(ChildrenList, GetChildCount());
  // Several children may have changed place or left the list, so the whole region is invalidated
  // and not one rectangle.
  if (const rtl::IPtr<IInvalidateRegion> Inv = GetInvalidateRegion()) Inv->Invalidate();
}

void TSceneNode::SetMode(const TModeSet& AMode) {
  // TNode ignores an unchanged mode, but the repaint follows in either case.
  TNode::SetMode(AMode);
  Repaint();
}

void TSceneNode::Detach() {
  // The scene is told while the node still has its parent. TNode::Detach then leads to the
  // parent's RemovedChild, which tells the parent's scene once more.
  if (TScene* S = FScene.Get()) S->NotifyDetach(AsSceneNode());
  TNode::Detach();
}

// --- events ------------------------------------------------------------------------------------------------

#define OV_SCENE_NODE_EVENT(Kind, Type)                                                                     \
  void TSceneNode::Connect##Kind(const Type& AnEvent) { FEvents.AddEvent(Kind##EventMask, Kind##EventId, AnEvent); } \
  void TSceneNode::Disconnect##Kind(const Type& AnEvent) {                                                 \
    FEvents.RemoveEvent(Kind##EventMask, Kind##EventId, AnEvent);                                          \
  }                                                                                                        \
  void TSceneNode::Disconnect##Kind##Object(rtl::TObject* AnObject) { FEvents.RemoveEvent(Kind##EventId, AnObject); }

// Each line yields Connect, Disconnect by handler and Disconnect by object for one kind of event.
// It relies on constants named after the kind with EventMask and EventId behind it, and the Emit
// method below has to use the same pair.
OV_SCENE_NODE_EVENT(WillMove, TWillMoveEvent)
OV_SCENE_NODE_EVENT(DidMove, TDidMoveEvent)
OV_SCENE_NODE_EVENT(SceneChange, TSceneChangeEvent)
OV_SCENE_NODE_EVENT(MouseEnter, TMouseEnterEvent)
OV_SCENE_NODE_EVENT(MouseExit, TMouseExitEvent)
OV_SCENE_NODE_EVENT(MouseMove, TMouseMoveEvent)
OV_SCENE_NODE_EVENT(MouseDown, TMouseDownEvent)
OV_SCENE_NODE_EVENT(MouseUp, TMouseUpEvent)
OV_SCENE_NODE_EVENT(RectChange, TRectChangeEvent)
#undef OV_SCENE_NODE_EVENT

void TSceneNode::EmitWillMove(const rtl::IPtr<ISceneNode>& ANode) {
  // The handlers called are those in this node's FEvents, whichever node ANode names; the same
  // holds for the other Emit methods.
  TEventCallOf<TWillMoveEvent>::Call(FEvents, WillMoveEventMask, WillMoveEventId, ANode);
}
void TSceneNode::EmitDidMove(const rtl::IPtr<ISceneNode>& ANode) {
  TEventCallOf<TDidMoveEvent>::Call(FEvents, DidMoveEventMask, DidMoveEventId, ANode);
}
void TSceneNode::EmitSceneChange(const rtl::IPtr<ISceneNode>& ANode, const rtl::IPtr<IScene>& AnOldScene,
                                 const rtl::IPtr<IScene>& ANewScene) {
  // AnOldScene is null for a node that had no scene, and ANewScene is null for one that leaves
  // without entering another.
  TEventCallOf<TSceneChangeEvent>::Call(FEvents, SceneChangeEventMask, SceneChangeEventId, ANode, AnOldScene,
                                        ANewScene);
}
void TSceneNode::EmitMouseEnter(const rtl::IPtr<ISceneNode>& ANode) {
  TEventCallOf<TMouseEnterEvent>::Call(FEvents, MouseEnterEventMask, MouseEnterEventId, ANode);
}
void TSceneNode::EmitMouseExit(const rtl::IPtr<ISceneNode>& ANode) {
  TEventCallOf<TMouseExitEvent>::Call(FEvents, MouseExitEventMask, MouseExitEventId, ANode);
}
void TSceneNode::EmitMouseMove(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint, bool Dragged) {
  TEventCallOf<TMouseMoveEvent>::Call(FEvents, MouseMoveEventMask, MouseMoveEventId, ANode, APoint, Dragged);
}
void TSceneNode::EmitMouseDown(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint) {
  TEventCallOf<TMouseDownEvent>::Call(FEvents, MouseDownEventMask, MouseDownEventId, ANode, APoint);
}
void TSceneNode::EmitMouseUp(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint) {
  TEventCallOf<TMouseUpEvent>::Call(FEvents, MouseUpEventMask, MouseUpEventId, ANode, APoint);
}
void TSceneNode::EmitRectChange(const rtl::IPtr<ISceneNode>& ANode, const rtl::TRectF& AnOldRect,
                                const rtl::TRectF& ANewRect) {
  TEventCallOf<TRectChangeEvent>::Call(FEvents, RectChangeEventMask, RectChangeEventId, ANode, AnOldRect, ANewRect);
}

}  // namespace wardling
