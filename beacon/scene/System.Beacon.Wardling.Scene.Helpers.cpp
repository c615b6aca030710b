/*
 * Searches and filters a scene's node tree and does the plane geometry behind camera fitting,
 * quads and snapping. Visit is the full walk that GetSubnodes collects from, while
 * FindNodeWithName recurses by itself so that it can stop at its first match; the name-based
 * filters call it once per name. FocusRect ties the geometry together: it sends a rectangle
 * through TCornersHelper into camera space and builds the frustum from the bounds. Quads keep
 * their corners in the order GetCorners writes them, which Contains and Expand rely on. Null
 * nodes, scenes and cameras lead to an empty result or no change.
 */
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "rtl/Math.h"
#include "rtl/SysUtils.h"

namespace wardling {

using rtl::IPtr;
using rtl::TMatrix;
using rtl::TPointF;
using rtl::TRectF;

// --- TSceneHelper ------------------------------------------------------------------------------------

std::vector<std::string> TSceneHelper::FilterObjectsWithMode(const TModeSet& AModeSet, const IPtr<IScene>& AScene,
                                                             const std::vector<std::string>& Objects) {
  std::vector<std::string> Out;
  for (const std::string& Name : Objects) {
    // A null scene finds nothing, which leaves the result empty. One shared mode is enough to
    // pass, unlike in FilterNodesWithMode, which tests for the whole set.
    const IPtr<INode> N = TNodeHelper::FindNodeWithName(AScene, Name, true, false);
    if (N && N->GetMode().ContainsSomeMode(AModeSet)) Out.push_back(Name);
  }
  return Out;
}

// --- TCameraHelper -------------------------------------------------------------------------------------

void TCameraHelper::FocusRect(const IPtr<ICamera>& ACamera, const IPtr<IScene>& AScene, const TRectF& ARect,
                              float InflateValue) {
  if (!ACamera) return;
  const IPtr<IScene> Scene = AScene ? AScene : ACamera->GetScene();
  const IPtr<IViewport> Viewport = Scene ? Scene->GetViewport() : nullptr;
  if (!Viewport) return;
  const rtl::TSizeF Screen = Viewport->GetScreenSize();
  const float A = Screen.cx / Screen.cy;

  // The camera moves before its inverse matrix is read, so the rectangle is measured from the new
  // position. The frustum below is built symmetrically around zero along the axis it widens and
  // relies on that.
  ACamera->SetDisplacement(ARect.CenterPoint());
  TCorners C;
  TCornersHelper::MultiplyRect(ACamera->GetInverseGlobalMatrix(), ARect, C);
  const TRectF R = TCornersHelper::GetRect(C);  // the rectangle in camera space
  const float Ratio = R.Width() / R.Height();

  TRectF F;
  // The axis that would not fill the screen is widened to the screen's aspect. A 100 x 100
  // rectangle on a 200 x 100 screen has A = 2 and Ratio = 1, so the height stays 100 and the width
  // becomes 200; InflateValue 1.1 then gives 220 x 110. A NaN ratio, as from 0 / 0, compares false
  // and is therefore sent to this branch explicitly.
  if (A > Ratio || std::isnan(A) || std::isnan(Ratio))
    F = TRectF(-0.5f * R.Height() * A, R.Top, 0.5f * R.Height() * A, R.Bottom);
  else
    F = TRectF(R.Left, -0.5f * R.Width() / A, R.Right, 0.5f * R.Width() / A);
  const TPointF Centre = F.CenterPoint();
  const float HalfW = 0.5f * F.Width() * InflateValue, HalfH = 0.5f * F.Height() * InflateValue;
  ACamera->SetFrustum(TRectF(Centre.X - HalfW, Centre.Y - HalfH, Centre.X + HalfW, Centre.Y + HalfH));
}

void TCameraHelper::FocusNode(const IPtr<ICamera>& ACamera, const IPtr<IScene>& AScene, const IPtr<ISceneNode>& ANode,
                              float InflateValue) {
  if (ANode) FocusRect(ACamera, AScene, ANode->GetGlobalRect(), InflateValue);
}

// --- TNodeHelper -------------------------------------------------------------------------------------

void TNodeHelper::EnableModes(const std::vector<IPtr<INode>>& ANodeArray, const TModeSet& AMode) {
  for (const IPtr<INode>& N : ANodeArray) {
    if (!N) continue;
    // The modes are edited in a local copy, so nothing reaches the node until SetMode; bits
    // outside AMode are written back as they were read.
    TModeSet M = N->GetMode();
    M.Enable(AMode);
    N->SetMode(M);
  }
}

void TNodeHelper::DisableModes(const std::vector<IPtr<INode>>& ANodeArray, const TModeSet& AMode) {
  for (const IPtr<INode>& N : ANodeArray) {
    if (!N) continue;
    TModeSet M = N->GetMode();
    M.Disable(AMode);
    N->SetMode(M);
  }
}

std::vector<std::string> TNodeHelper::GetChildrenNames(const IPtr<INode>& ANode) {
  if (!ANode) return {};
  return GetNames(ANode->GetChildren());
}

std::vector<IPtr<INode>> TNodeHelper::GetSubnodes(const IPtr<INode>& ANode) {
  std::vector<IPtr<INode>> Out;
  // The list is complete before the caller sees it, so the caller may change the tree while going
  // through it, which the index loop in Visit does not allow for.
  Visit(ANode, [&Out](const IPtr<INode>& N) { Out.push_back(N); });
  return Out;
}

std::vector<std::string> TNodeHelper::GetNames(const std::vector<IPtr<INode>>& Nodes) {
  std::vector<std::string> Out;
  Out.reserve(Nodes.size());
  for (const IPtr<INode>& N : Nodes) Out.push_back(N ? N->GetName() : std::string());
  return Out;
}

std::vector<IPtr<INode>> TNodeHelper::FilterNodesWithMode(const std::vector<IPtr<INode>>& Nodes,
                                                          const TModeSet& AMode, bool Included) {
  // Null entries are dropped for either value of Included. A node that has just one of two modes
  // in AMode does not contain the set, so it is listed when Included is false.
  std::vector<IPtr<INode>> Out;
  for (const IPtr<INode>& N : Nodes)
    if (N && N->GetMode().Contains(AMode) == Included) Out.push_back(N);
  return Out;
}

IPtr<INode> TNodeHelper::FindNodeWithName(const IPtr<INode>& ANode, const std::string& AName, bool SearchInName,
                                          bool SearchInAlias) {
  if (!ANode) return nullptr;
  // The name is tried before the alias on each node, and the node before its children, so an alias
  // match on a parent wins over a name match below it. With both flags false the whole subtree is
  // walked and nothing is found.
  if (SearchInName && rtl::SameText(ANode->GetName(), AName)) return ANode;
  if (SearchInAlias && rtl::SameText(ANode->GetAlias(), AName)) return ANode;
  const int32_t Count = ANode->GetChildCount();
  for (int32_t I = 0; I < Count; ++I)
    if (IPtr<INode> Found = FindNodeWithName(ANode->GetChildAt(I), AName, SearchInName, SearchInAlias))
      return Found;
  return nullptr;
}

std::vector<IPtr<INode>> TNodeHelper::FindNodesWithNames(const IPtr<INode>& ANode,
                                                         const std::vector<std::string>& AName) {
  std::vector<IPtr<INode>> Out;
  // Each name starts a new search from ANode, so a repeated name gives a repeated node. Because
  // misses are skipped, positions in the result need not match those in AName.
  for (const std::string& Name : AName)
    if (IPtr<INode> Found = FindNodeWithName(ANode, Name, true, false)) Out.push_back(Found);
  return Out;
}

void TNodeHelper::Visit(const IPtr<INode>& ANode, const TVisitProc& AProc) {
  if (!AProc || !ANode) return;
  AProc(ANode);
  // By index rather than GetChildren, which leaves editing visuals out.
  const int32_t Count = ANode->GetChildCount();
  // Count is read after AProc has run on the node, so children it adds to that node are walked
  // too. It is not read again, so AProc must not add or remove siblings of the node it is given.
  for (int32_t I = 0; I < Count; ++I) Visit(ANode->GetChildAt(I), AProc);
}

// --- TMatrixHelper -----------------------------------------------------------------------------------

TPointF TMatrixHelper::MultiplyNormal(const TMatrix& AMatrix, const TPointF& ANormal) {
  return {ANormal.X * AMatrix.m11 + ANormal.Y * AMatrix.m21, ANormal.X * AMatrix.m12 + ANormal.Y * AMatrix.m22};
}

TPointF TMatrixHelper::GetScaling(const TMatrix& AMatrix) {
  // Lengths are never negative, so a mirrored axis comes out with a positive scale.
  return {MultiplyNormal(AMatrix, {1, 0}).Length(), MultiplyNormal(AMatrix, {0, 1}).Length()};
}

void TMatrixHelper::GetSRT(const TMatrix& AMatrix, TPointF& ADisplacement, float& ARotation, TPointF& AScaling) {
  AScaling = GetScaling(AMatrix);
  const TPointF X = MultiplyNormal(AMatrix, {1, 0});
  // The angle comes from the image of the X axis alone. With m11 = 0, m12 = 2, m21 = -3, m22 = 0
  // that image is (0, 2): the rotation is a quarter turn and the scaling is (2, 3).
  ARotation = rtl::ArcTan2(X.Y, X.X);
  ADisplacement = {AMatrix.m31, AMatrix.m32};
}

// --- TCornersHelper ----------------------------------------------------------------------------------

TCorners TCornersHelper::MultiplyCorners(const TMatrix& AMatrix, const TCorners& Corners) {
  TCorners Out;
  for (size_t I = 0; I < 4; ++I) Out.Points[I] = AMatrix.Transform(Corners.Points[I]);
  return Out;
}

void TCornersHelper::MultiplyRect(const TMatrix& AMatrix, const TRectF& ARect, TCorners& Corners) {
  TCorners Plain;
  GetCorners(ARect, Plain);
  Corners = MultiplyCorners(AMatrix, Plain);
}

TCorners TCornersHelper::CreateCorners(const TRectF& ARect, const TPointF& ACenter, const TPointF& Right,
                                       const TPointF& Up) {
  TCorners C;
  // The left and top distances are subtracted and the others added, so positive fields surround
  // the centre. Distances (1, 2, 3, 4) around (0, 0) with axes (1, 0) and (0, 1) give (-1, -2),
  // (3, -2), (3, 4), (-1, 4).
  C.Points[0] = ACenter - Right * ARect.Left - Up * ARect.Top;
  C.Points[1] = ACenter + Right * ARect.Right - Up * ARect.Top;
  C.Points[2] = ACenter + Right * ARect.Right + Up * ARect.Bottom;
  C.Points[3] = ACenter - Right * ARect.Left + Up * ARect.Bottom;
  return C;
}

TRectF TCornersHelper::GetRect(const TCorners& Corners) {
  // Starting from corner 0 rather than from zero keeps the origin out of the bounds of a quad that
  // lies away from it.
  TRectF R{Corners.Points[0].X, Corners.Points[0].Y, Corners.Points[0].X, Corners.Points[0].Y};
  for (size_t I = 1; I < 4; ++I) {
    const TPointF& P = Corners.Points[I];
    R.Left = std::min(R.Left, P.X);
    R.Top = std::min(R.Top, P.Y);
    R.Right = std::max(R.Right, P.X);
    R.Bottom = std::max(R.Bottom, P.Y);
  }
  return R;
}

void TCornersHelper::GetCorners(const TRectF& ARect, TCorners& Corners) {
  Corners.Points = {TPointF(ARect.Left, ARect.Top), TPointF(ARect.Right, ARect.Top),
                    TPointF(ARect.Right, ARect.Bottom), TPointF(ARect.Left, ARect.Bottom)};
}

bool TCornersHelper::Contains(const TCorners& Corners, const TPointF& APoint) {
  // Solves P = U * A + V * B by Cramer's rule; corner 2 is not read, its place follows from the
  // other three. For the rectangle (0, 0, 10, 4) and the point (5, 1), A = (0, 4), B = (10, 0) and
  // Det = -40, which gives U = 0.25 and V = 0.5: inside.
  const TPointF A = Corners.Points[3] - Corners.Points[0];
  const TPointF B = Corners.Points[1] - Corners.Points[0];
  const TPointF P = APoint - Corners.Points[0];
  const float Det = A.X * B.Y - A.Y * B.X;
  // A quad without area contains nothing; dividing by its zero determinant would give NaN or infinity.
  if (Det == 0 || !std::isfinite(Det)) return false;
  const float K = 1 / Det;
  const float U = (P.X * B.Y - P.Y * B.X) * K;
  const float V = (A.X * P.Y - A.Y * P.X) * K;
  return U >= 0 && U <= 1 && V >= 0 && V <= 1;
}

TCorners TCornersHelper::Expand(const TCorners& Corners, const TRectF& AValue) {
  const auto& C = Corners.Points;
  const float Values[4] = {AValue.Left, AValue.Top, AValue.Right, AValue.Bottom};
  // The directions a quad built by GetCorners has; used when neither neighbour gives one.
  const TPointF Axes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  TPointF Raw[4];
  for (size_t K = 0; K < 4; ++K) Raw[K] = C[(K + 1) % 4] - C[K];
  // A zero-length edge (a rectangle without width or height) has no normal of its own; it takes the
  // direction its neighbours imply, turned by a quarter, so the quad still grows instead of
  // collapsing into NaN corners.
  TPointF Dir[4];
  // For a rectangle of zero width from (5, 0) to (5, 10), edges 0 and 2 have no length and take
  // (10, 0) and (-10, 0) from the edges before them. Expanding by 1 on all sides then gives (4,
  // -1), (6, -1), (6, 11), (4, 11).
  for (size_t K = 0; K < 4; ++K) {
    const TPointF& Prev = Raw[(K + 3) % 4];
    const TPointF& Next = Raw[(K + 1) % 4];
    if (!Raw[K].IsZero())
      Dir[K] = Raw[K];
    else if (!Prev.IsZero())
      Dir[K] = {-Prev.Y, Prev.X};
    else if (!Next.IsZero())
      Dir[K] = {Next.Y, -Next.X};
    else
      Dir[K] = Axes[K];
  }
  TPointF Offset[4];
  // (Y, -X) points outward for the corner order of GetCorners. A quad wound the other way would
  // shrink for positive values.
  for (size_t K = 0; K < 4; ++K) Offset[K] = TPointF(Dir[K].Y, -Dir[K].X).Normalize() * Values[K];
  TCorners Out;
  // A new corner is where the shifted previous edge meets the shifted edge K, which keeps the
  // edges parallel to the old ones.
  for (size_t K = 0; K < 4; ++K) {
    const size_t Prev = (K + 3) % 4;
    const TPointF P1 = C[Prev] + Offset[Prev];
    const TPointF P2 = P1 + Dir[Prev];
    const TPointF Q1 = C[K] + Offset[K];
    const TPointF Q2 = Q1 + Dir[K];
    TPointF P = LinesIntersect(P1, P2, Q1, Q2);
    // Adjacent edges in one line meet nowhere: the corner moves by both offsets instead.
    if (IsNaNPoint(P)) P = C[K] + Offset[Prev] + Offset[K];
    Out.Points[K] = P;
  }
  return Out;
}

bool TCornersHelper::GetIntersection(const TPointF& APoint, const TPointF& ADirection, const TCorners& Corners,
                                     TPointF& AResult) {
  bool Found = false;
  float BestDistance = 0;
  for (size_t K = 0; K < 4; ++K) {
    const TPointF& A = Corners.Points[K];
    const TPointF& B = Corners.Points[(K + 1) % 4];
    float T = 0, U = 0;
    if (!LineIntersect(APoint, ADirection, A, B - A, T, U)) continue;
    // T runs along ADirection and U along the edge, so the length of ADirection limits the reach.
    // From (0, 0) with direction (20, 0), a quad spanning x 5 to 15 is hit at T = 0.25 and 0.75,
    // and the nearer point (5, 0) is kept. AResult stays untouched when nothing is hit.
    if (!(T >= 0 && T <= 1 && U >= 0 && U <= 1)) continue;
    const TPointF Candidate = APoint + ADirection * T;
    const float D = APoint.Distance(Candidate);
    if (!Found || D < BestDistance) {
      Found = true;
      BestDistance = D;
      AResult = Candidate;
    }
  }
  return Found;
}

// --- TValueHelper ------------------------------------------------------------------------------------

float TValueHelper::AlignValue(float AValue, float APrecision) {
  // Without a grid, or where every float is a whole grid step already (and for NaN and infinity,
  // which rounding would reject), the value stays as it is.
  if (APrecision == 0 || !std::isfinite(APrecision)) return AValue;
  // The product and the quotient are taken in double to keep rounding error low: 1.26 at precision
  // 10 becomes 12.6, rounds to 13 and returns 1.3.
  const double Scaled = static_cast<double>(AValue) * APrecision;
  // 8388608 is 2 to the power of 23, from where a float has no fractional bits left. The negated
  // comparison also lets NaN through to the return.
  if (!(std::fabs(Scaled) < 8388608.0)) return AValue;
  return static_cast<float>(static_cast<double>(rtl::Round(static_cast<float>(Scaled))) / APrecision);
}

TPointF TValueHelper::AlignValue(const TPointF& AValue, float APrecision) {
  return {AlignValue(AValue.X, APrecision), AlignValue(AValue.Y, APrecision)};
}

}  // namespace wardling
