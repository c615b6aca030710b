#pragma once
// The drawing tools' feedback nodes: the rubber-band polyline of the distance tools, and the guide
// overlay of the beacon-placing tool, which draws dotted lines with distance labels from the node
// being placed to its map's edges, to the borders of the zones around it and to nearby beacons.
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.Scene.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"

namespace wardling::editor {

// Made editable and drawing its dashed guide line through the points.
class TEditionPolylineVisualization : public TControlPointsShape, public virtual IEditionPolylineVisualization {
  OV_CLASS(TEditionPolylineVisualization, TControlPointsShape)
  OV_INTERFACES(TControlPointsShape, INode, ISceneNode, IShape, IControlPointsShape, IEditionPolylineVisualization)
public:
  TEditionPolylineVisualization();

  std::string GetAlias() override { return {}; }
  void SetShowDistances(bool AValue) override;
  bool GetShowDistances() override { return FShowDistances; }

private:
  bool FShowDistances = false;
};

// Painted in pixels: the canvas matrix is set to identity and points are mapped with the scene's
// view-projection-viewport matrix, so line widths and label offsets stay the same at every zoom.
// Without a child node it has no rectangle and draws nothing.
class TParentRelativeLocationVisualization : public TSceneNode, public virtual IParentRelativeLocationVisualization {
  OV_CLASS(TParentRelativeLocationVisualization, TSceneNode)
  OV_INTERFACES(TSceneNode, INode, ISceneNode, IShape, IParentRelativeLocationVisualization)
public:
  // Distance nodes at this distance from the child's centre or farther get no guide.
  static constexpr float DefaultMaxDistanceNodesDistance = 6.0f;

  ~TParentRelativeLocationVisualization() override;

  std::string GetAlias() override { return {}; }
  void SetCamera(const rtl::IPtr<ICamera>& ACamera) override { FCamera = ACamera; }
  rtl::IPtr<ICamera> GetCamera() override { return FCamera; }
  void SetParentSceneNode(const rtl::IPtr<ISceneNode>& ASceneNode) override;
  rtl::IPtr<ISceneNode> GetParentSceneNode() override { return FParentSceneNode; }
  void SetChildSceneNode(const rtl::IPtr<ISceneNode>& ASceneNode) override;
  rtl::IPtr<ISceneNode> GetChildSceneNode() override { return FChildSceneNode; }
  void SetDistanceNodes(const std::vector<rtl::IPtr<IShape>>& Nodes) override { FDistanceNodes = Nodes; }
  std::vector<rtl::IPtr<IShape>> GetDistanceNodes() override { return FDistanceNodes; }
  void SetInsideShapes(const std::vector<rtl::IPtr<IShape>>& Nodes) override { FInsideShapes = Nodes; }
  std::vector<rtl::IPtr<IShape>> GetInsideShapes() override { return FInsideShapes; }
  void SetDisplayScale(float AScale) override { FDisplayScale = AScale; }
  float GetDisplayScale() { return FDisplayScale; }

  rtl::TPointF GetDisplacement() override { return {}; }
  void SetDisplacement(const rtl::TPointF&) override {}
  // The child's global rectangle, with the parent's; empty without a child.
  rtl::TRectF GetRect() override;
  void SetRect(const rtl::TRectF&) override {}

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  // One guide: from the child's centre to End, drawn to Clipped (End cut at the camera's visible area).
  struct TGuide {
    rtl::TPointF End;
    rtl::TPointF Clipped;
  };
  struct TPaintContext;

  void MovedObject(const rtl::IPtr<ISceneNode>& ANode);
  void Follow(rtl::IPtr<ISceneNode>& AField, const rtl::IPtr<ISceneNode>& ANode);
  std::vector<TGuide> ParentGuides(const TPaintContext& C);
  std::vector<TGuide> InsideShapesGuides(const TPaintContext& C);
  std::vector<TGuide> DistanceNodesGuides(const TPaintContext& C);
  void PaintGuides(const TPaintContext& C, const std::vector<TGuide>& Guides, bool SolidLabels);
  void PaintLabel(const TPaintContext& C, const TGuide& AGuide);

  rtl::IPtr<ISceneNode> FChildSceneNode;
  rtl::IPtr<ISceneNode> FParentSceneNode;
  rtl::IPtr<ICamera> FCamera;
  std::vector<rtl::IPtr<IShape>> FDistanceNodes;
  std::vector<rtl::IPtr<IShape>> FInsideShapes;
  float FMaxDistanceNodesDistance = DefaultMaxDistanceNodesDistance;
  float FDisplayScale = 1.0f;
};

}  // namespace wardling::editor
