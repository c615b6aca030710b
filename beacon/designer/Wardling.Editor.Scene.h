#pragma once
// The editing visuals that live in the scene graph: the selection frame of a selected shape, its
// draggable handles, the polyline shown while a path or zone is drawn, and the overlay that shows
// where a node being placed lies relative to its parent. Their classes are built on the scene's node
// classes; the rest of the designer reaches them only through these interfaces.
#include <cstdint>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"

namespace wardling::editor {

// Raised by a selection frame around an interactive edit of its shape.
using TShapeBeginRectUpdateEvent = rtl::TMethod<void(const rtl::IPtr<IShape>& AShape)>;
using TShapeEndRectUpdateEvent = rtl::TMethod<void(const rtl::IPtr<IShape>& AShape, bool Changed)>;
using TShapeBeginControlPointUpdateEvent =
    rtl::TMethod<void(const rtl::IPtr<IControlPointsShape>& AShape, const std::vector<int32_t>& ASelection)>;
using TShapeEndControlPointUpdateEvent = rtl::TMethod<void(const rtl::IPtr<IControlPointsShape>& AShape,
                                                           const std::vector<int32_t>& ASelection, bool Changed)>;

// The selection frame of one selected shape (the shape itself through IShapeProxy).
struct ISelection : virtual IShapeProxy {
  static constexpr rtl::TGUID IID = OV_GUID("{7275063A-D5D5-4B30-90F2-ABFF0042C04B}");
  // At the first movement of a drag of a resize handle.
  virtual void SetSelectionOnBeginRectUpdate(const TShapeBeginRectUpdateEvent& AnEvent) = 0;
  virtual TShapeBeginRectUpdateEvent GetSelectionOnBeginRectUpdate() = 0;
  // At the mouse-up that ends such a drag.
  virtual void SetSelectionOnEndRectUpdate(const TShapeEndRectUpdateEvent& AnEvent) = 0;
  virtual TShapeEndRectUpdateEvent GetSelectionOnEndRectUpdate() = 0;
  // At the first movement of a drag of a control-point handle.
  virtual void SetSelectionOnBeginControlPointUpdate(const TShapeBeginControlPointUpdateEvent& AnEvent) = 0;
  virtual TShapeBeginControlPointUpdateEvent GetSelectionOnBeginControlPointUpdate() = 0;
  // At the mouse-up that ends such a drag.
  virtual void SetSelectionOnEndControlPointUpdate(const TShapeEndControlPointUpdateEvent& AnEvent) = 0;
  virtual TShapeEndControlPointUpdateEvent GetSelectionOnEndControlPointUpdate() = 0;
  virtual bool GetUseControlPoints() = 0;
  // Whether the frame makes resize handles when it gets its shape and reacts to handle drags.
  virtual void SetUseControlPoints(bool AValue) = 0;
  virtual rtl::TRectF GetMargins() = 0;
  // Gap in pixels between the shape's outline and the drawn frame, per side.
  virtual void SetMargins(const rtl::TRectF& AValue) = 0;
};

// One draggable handle.
struct IControlPoint : virtual ISceneNode {
  static constexpr rtl::TGUID IID = OV_GUID("{DE027CC6-B810-4277-91CB-46817D043833}");
  virtual bool GetAllowUpDownMovement() = 0;
  virtual void SetAllowUpDownMovement(bool AValue) = 0;
  virtual bool GetAllowLeftRightMovement() = 0;
  virtual void SetAllowLeftRightMovement(bool AValue) = 0;
  virtual void SetDisplacement(const rtl::TPointF& ADisplacement) = 0;
  virtual rtl::TPointF GetDisplacement() = 0;
  // The handle is being dragged.
  virtual bool IsSelected() = 0;
  // The movement applied at the last drag step, after the axis restrictions.
  virtual rtl::TPointF GetLastDisplacement() = 0;
};

// The polyline shown while a path or zone is being drawn.
struct IEditionPolylineVisualization : virtual IControlPointsShape {
  static constexpr rtl::TGUID IID = OV_GUID("{CA96A8B0-5DE1-41A9-B371-72958500EBE0}");
  // A flag kept for the caller; setting it repaints, no painting depends on it.
  virtual void SetShowDistances(bool AValue) = 0;
  virtual bool GetShowDistances() = 0;
};

// Shows where a node being placed lies relative to its parent.
struct IParentRelativeLocationVisualization : virtual ISceneNode {
  static constexpr rtl::TGUID IID = OV_GUID("{A9F5224A-D6C7-476E-8384-7CE3841DD885}");
  // Its visible area clips the guide lines.
  virtual void SetCamera(const rtl::IPtr<ICamera>& ACamera) = 0;
  virtual rtl::IPtr<ICamera> GetCamera() = 0;
  virtual void SetParentSceneNode(const rtl::IPtr<ISceneNode>& ASceneNode) = 0;
  virtual rtl::IPtr<ISceneNode> GetParentSceneNode() = 0;
  virtual void SetChildSceneNode(const rtl::IPtr<ISceneNode>& ASceneNode) = 0;
  virtual rtl::IPtr<ISceneNode> GetChildSceneNode() = 0;
  // Nodes whose distance to the child is shown when they are near it.
  virtual void SetDistanceNodes(const std::vector<rtl::IPtr<IShape>>& Nodes) = 0;
  virtual std::vector<rtl::IPtr<IShape>> GetDistanceNodes() = 0;
  // Shapes to whose borders distances are shown when the child's centre lies inside them.
  virtual void SetInsideShapes(const std::vector<rtl::IPtr<IShape>>& Nodes) = 0;
  virtual std::vector<rtl::IPtr<IShape>> GetInsideShapes() = 0;
  // Scene units to displayed distance units.
  virtual void SetDisplayScale(float AScale) = 0;
};

}  // namespace wardling::editor
