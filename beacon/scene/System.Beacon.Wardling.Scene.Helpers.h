#pragma once
// Stateless helpers over scene objects: tree walks and searches by name and mode, matrix
// decomposition, four-corner quads and grid snapping. None of them keeps state or raises.
#include <functional>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Geometry.h"

namespace wardling {

// Called once per node by TNodeHelper::Visit; may capture state.
using TVisitProc = std::function<void(const rtl::IPtr<INode>&)>;

// Array helpers used by the map designer; this library compiles none of its own.
struct TArrayHelper {
  TArrayHelper() = delete;
};

struct TNodeHelper {
  TNodeHelper() = delete;
  // For every node, its modes with the bits of AMode set (cleared) go through SetMode, so the node
  // is notified and repaints.
  static void EnableModes(const std::vector<rtl::IPtr<INode>>& ANodeArray, const TModeSet& AMode);
  static void DisableModes(const std::vector<rtl::IPtr<INode>>& ANodeArray, const TModeSet& AMode);
  // The names of the listed children (GetChildren, so editing visuals are left out).
  static std::vector<std::string> GetChildrenNames(const rtl::IPtr<INode>& ANode);
  // ANode followed by all its descendants, pre-order, editing visuals included.
  static std::vector<rtl::IPtr<INode>> GetSubnodes(const rtl::IPtr<INode>& ANode);
  static std::vector<std::string> GetNames(const std::vector<rtl::IPtr<INode>>& Nodes);
  // The nodes, in order, for which "its modes contain all of AMode" equals Included.
  static std::vector<rtl::IPtr<INode>> FilterNodesWithMode(const std::vector<rtl::IPtr<INode>>& Nodes,
                                                           const TModeSet& AMode, bool Included);
  // The first node, pre-order from ANode itself, whose name (SearchInName) or alias (SearchInAlias)
  // equals AName regardless of case; none when nothing matches.
  static rtl::IPtr<INode> FindNodeWithName(const rtl::IPtr<INode>& ANode, const std::string& AName,
                                           bool SearchInName, bool SearchInAlias);
  // FindNodeWithName by name for each entry in order; names without a match are skipped.
  static std::vector<rtl::IPtr<INode>> FindNodesWithNames(const rtl::IPtr<INode>& ANode,
                                                          const std::vector<std::string>& AName);
  // Pre-order depth-first walk over every node, editing visuals included.
  static void Visit(const rtl::IPtr<INode>& ANode, const TVisitProc& AProc);

  // The nodes of ANode's subtree (ANode included), in Visit order, that answer T, taken as T.
  template <class T>
  static std::vector<rtl::IPtr<T>> GetNodesWithSupport(const rtl::IPtr<INode>& ANode) {
    std::vector<rtl::IPtr<T>> Out;
    Visit(ANode, [&](const rtl::IPtr<INode>& N) {
      if (rtl::IPtr<T> I = rtl::Supports<T>(N)) Out.push_back(std::move(I));
    });
    return Out;
  }
  // Those that answer both T1 and T2, taken as T1.
  template <class T1, class T2>
  static std::vector<rtl::IPtr<T1>> GetNodesWithSupport2(const rtl::IPtr<INode>& ANode) {
    std::vector<rtl::IPtr<T1>> Out;
    Visit(ANode, [&](const rtl::IPtr<INode>& N) {
      if (rtl::IPtr<T1> I = rtl::Supports<T1>(N); I && rtl::Supports<T2>(N)) Out.push_back(std::move(I));
    });
    return Out;
  }
  // Those whose implementing object is of class T or a descendant.
  template <class T>
  static std::vector<rtl::IPtr<INode>> GetNodesThatAre(const rtl::IPtr<INode>& ANode) {
    std::vector<rtl::IPtr<INode>> Out;
    Visit(ANode, [&](const rtl::IPtr<INode>& N) {
      if (dynamic_cast<T*>(N->GetObject())) Out.push_back(N);
    });
    return Out;
  }
};

struct TSceneHelper {
  TSceneHelper() = delete;
  // The names, in order, whose node (searched by name from the scene) exists and has at least one
  // mode of AModeSet.
  static std::vector<std::string> FilterObjectsWithMode(const TModeSet& AModeSet, const rtl::IPtr<IScene>& AScene,
                                                        const std::vector<std::string>& Objects);
};

struct TCameraHelper {
  TCameraHelper() = delete;
  // Moves the camera to the rectangle's centre and sets its frustum so that the rectangle fills the
  // screen's shorter direction (InflateValue 1) or leaves a margin (above 1). The scene is AScene, or
  // the camera's own for none; without either there is no screen to fit and nothing changes.
  static void FocusRect(const rtl::IPtr<ICamera>& ACamera, const rtl::IPtr<IScene>& AScene, const rtl::TRectF& ARect,
                        float InflateValue);
  // FocusRect with the node's global rectangle.
  static void FocusNode(const rtl::IPtr<ICamera>& ACamera, const rtl::IPtr<IScene>& AScene,
                        const rtl::IPtr<ISceneNode>& ANode, float InflateValue);
};

// Row-vector matrices (p x M, translation in the third row).
struct TMatrixHelper {
  TMatrixHelper() = delete;
  // The direction transformed without translation.
  static rtl::TPointF MultiplyNormal(const rtl::TMatrix& AMatrix, const rtl::TPointF& ANormal);
  // The lengths of the images of the two unit axes.
  static rtl::TPointF GetScaling(const rtl::TMatrix& AMatrix);
  // Splits a matrix without shear into scaling, rotation (radians) and displacement.
  static void GetSRT(const rtl::TMatrix& AMatrix, rtl::TPointF& ADisplacement, float& ARotation,
                     rtl::TPointF& AScaling);
};

struct TCornersHelper {
  TCornersHelper() = delete;
  static TCorners MultiplyCorners(const rtl::TMatrix& AMatrix, const TCorners& Corners);
  static void MultiplyRect(const rtl::TMatrix& AMatrix, const rtl::TRectF& ARect, TCorners& Corners);
  // ARect's fields are distances from ACenter along the unit directions Right and Up.
  static TCorners CreateCorners(const rtl::TRectF& ARect, const rtl::TPointF& ACenter, const rtl::TPointF& Right,
                                const rtl::TPointF& Up);
  // The bounding rectangle.
  static rtl::TRectF GetRect(const TCorners& Corners);
  static void GetCorners(const rtl::TRectF& ARect, TCorners& Corners);
  // Inside the parallelogram spanned at corner 0 by corners 1 and 3 (edges included).
  static bool Contains(const TCorners& Corners, const rtl::TPointF& APoint);
  // Each edge moved outward by its value: edge 0 by Left, 1 by Top, 2 by Right, 3 by Bottom.
  static TCorners Expand(const TCorners& Corners, const rtl::TRectF& AValue);
  // The crossing of the segment APoint .. APoint + ADirection with the quad's outline nearest to
  // APoint; false when there is none.
  static bool GetIntersection(const rtl::TPointF& APoint, const rtl::TPointF& ADirection, const TCorners& Corners,
                              rtl::TPointF& AResult);
};

struct TValueHelper {
  TValueHelper() = delete;
  // Snaps to a grid of APrecision steps per unit (10 snaps to tenths), halves to even.
  static float AlignValue(float AValue, float APrecision);
  static rtl::TPointF AlignValue(const rtl::TPointF& AValue, float APrecision);
};

}  // namespace wardling
