#pragma once
// The selection frame drawn around a selected shape and its draggable handles. The frame lives at
// the scene root and takes the shape's global matrix as its own, so its handles sit in the shape's
// local frame; everything is drawn in pixels (canvas matrix identity), the same size at every zoom.
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.Scene.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling::editor {

// One square handle, 8 x 8 pixels around its displacement, turned with its parent.
class TControlPoint : public TLocationNode, public virtual IControlPoint {
  OV_CLASS(TControlPoint, TLocationNode)
  OV_INTERFACES(TLocationNode, INode, ISceneNode, IControlPoint)
public:
  TControlPoint();

  bool GetAllowUpDownMovement() override { return FAllowUpDownMovement; }
  void SetAllowUpDownMovement(bool AValue) override { FAllowUpDownMovement = AValue; }
  bool GetAllowLeftRightMovement() override { return FAllowLeftRightMovement; }
  void SetAllowLeftRightMovement(bool AValue) override { FAllowLeftRightMovement = AValue; }
  void SetDisplacement(const rtl::TPointF& ADisplacement) override { TLocationNode::SetDisplacement(ADisplacement); }
  rtl::TPointF GetDisplacement() override { return TLocationNode::GetDisplacement(); }
  bool IsSelected() override { return FIsSelected; }
  rtl::TPointF GetLastDisplacement() override { return FLastDisplacement; }

  rtl::TRectF GetRect() override { return {-4, -4, 4, 4}; }
  void SetRect(const rtl::TRectF&) override {}
  rtl::IPtr<ISceneNode> AsSceneNode() override;

  rtl::IPtr<ISceneNode> GetNodeUnderGlobalPoint(const rtl::TPointF& AGlobalPoint, rtl::TPointF& ALocalPoint,
                                                const rtl::TMatrix& AMatrix) override;
  using TLocationNode::GetNodeUnderGlobalPoint;
  // The scene's hit index asks this: the 8-pixel square, whatever the zoom.
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override;
  void MouseEnter() override;
  void MouseExit() override;
  void MouseMove(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint, bool Dragged) override;
  void MouseDown(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;
  void MouseUp(const rtl::IPtr<IViewport>& AViewport, const rtl::TPointF& APoint) override;

  // The handle's square in pixels: APoint in the parent's frame, mapped by AParentMatrix, then by
  // the scene's view-projection-viewport matrix.
  static TCorners GetControlPointCorners(const rtl::TMatrix& AParentMatrix, const rtl::TMatrix& ASceneMatrix,
                                         const rtl::TPointF& APoint);
  static void PaintControlPoint(TScene* AScene, const rtl::IPtr<ICanvas>& ACanvas, const rtl::TPointF& APoint,
                                const rtl::TMatrix& AParentMatrix, bool IsMouseOver);

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  bool ContainsGlobalPoint(const rtl::TPointF& AGlobalPoint);

  rtl::TPointF FSelectionOffset;
  bool FAllowUpDownMovement = true;
  bool FAllowLeftRightMovement = true;
  bool FIsMouseOver = false;
  rtl::TPointF FLastDisplacement;
  bool FIsSelected = false;
};

// The frame of one shape: a dashed outline pushed out by the margins, eight resize handles on the
// shape's rectangle (when the shape may be resized) and one handle per control point. Dragging a
// handle edits the shape at once and is reported as one begin and one end callback.
class TSelection : public TSceneNode, public virtual ISelection {
  OV_CLASS(TSelection, TSceneNode)
  OV_INTERFACES(TSceneNode, INode, ISceneNode, IShapeProxy, ISelection)
public:
  TSelection();
  ~TSelection() override;

  // While false, frames that get a shape make no resize handles (the connect-maps dialog lowers it).
  static inline bool FAllowBoundsModification = true;

  // --- IShapeProxy ---
  rtl::IPtr<IShape> GetShape() override { return FShape; }
  void SetShape(const rtl::IPtr<IShape>& AShape) override;
  std::string GetShapeName() override;
  void SetShapeName(const std::string& AName) override;

  // --- ISelection ---
  void SetSelectionOnBeginRectUpdate(const TShapeBeginRectUpdateEvent& AnEvent) override { FOnBeginRectUpdate = AnEvent; }
  TShapeBeginRectUpdateEvent GetSelectionOnBeginRectUpdate() override { return FOnBeginRectUpdate; }
  void SetSelectionOnEndRectUpdate(const TShapeEndRectUpdateEvent& AnEvent) override { FOnEndRectUpdate = AnEvent; }
  TShapeEndRectUpdateEvent GetSelectionOnEndRectUpdate() override { return FOnEndRectUpdate; }
  void SetSelectionOnBeginControlPointUpdate(const TShapeBeginControlPointUpdateEvent& AnEvent) override {
    FOnBeginControlPointUpdate = AnEvent;
  }
  TShapeBeginControlPointUpdateEvent GetSelectionOnBeginControlPointUpdate() override {
    return FOnBeginControlPointUpdate;
  }
  void SetSelectionOnEndControlPointUpdate(const TShapeEndControlPointUpdateEvent& AnEvent) override {
    FOnEndControlPointUpdate = AnEvent;
  }
  TShapeEndControlPointUpdateEvent GetSelectionOnEndControlPointUpdate() override { return FOnEndControlPointUpdate; }
  bool GetUseControlPoints() override { return FUseControlPoints; }
  void SetUseControlPoints(bool AValue) override { FUseControlPoints = AValue; }
  rtl::TRectF GetMargins() override { return FMargins; }
  void SetMargins(const rtl::TRectF& AValue) override;

  // --- the shape stands in for the frame's geometry ---
  void Detach() override;
  void Repaint() override;
  rtl::TPointF GetDisplacement() override;
  void SetDisplacement(const rtl::TPointF&) override {}
  rtl::TMatrix GetGlobalMatrix() override;
  rtl::TMatrix GetLocalMatrix() override;
  rtl::TPointF GlobalToLocal(const rtl::TPointF& APoint) override;
  rtl::IPtr<ISceneNode> AsSceneNode() override;
  rtl::TRectF GetRect() override;
  void SetRect(const rtl::TRectF& ARect) override;

  // The shape's repaint area grown by the frame's outline and handles; empty without shape or scene.
  rtl::TRectF GetInvalidateRect();
  void RelocateControlPoints();
  static rtl::TPointF GetPositionForAnchor(const rtl::TRectF& ARect, int32_t AnAnchor);
  rtl::TPointF GetPositionForAnchor(int32_t AnAnchor);
  static bool GetAllowUpDownMovementForAnchor(int32_t AnAnchor);
  static bool GetAllowRightLeftMovementForAnchor(int32_t AnAnchor);
  int32_t GetBoundsControlPointIndex(const rtl::IPtr<ISceneNode>& ANode);
  int32_t GetShapeControlPointIndex(const rtl::IPtr<ISceneNode>& ANode);

  // The handles, for inspection: the resize handles by anchor, then one per control point.
  const std::vector<rtl::IPtr<IControlPoint>>& BoundsControlPoints() const { return FBoundsControlPoint; }
  const std::vector<rtl::IPtr<IControlPoint>>& ShapeControlPoints() const { return FShapeControlPoints; }

protected:
  void SettedParent(const rtl::IPtr<INode>& AParent) override;
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  void ShapeWillMove(const rtl::IPtr<ISceneNode>& ANode);
  void ShapeDidMove(const rtl::IPtr<ISceneNode>& ANode);
  void ShapeChangedRect(const rtl::IPtr<ISceneNode>& ANode, const rtl::TRectF& AnOldRect, const rtl::TRectF& ANewRect);
  void ShapeControlPointsChanged(const rtl::IPtr<IControlPointsShape>& AShape, bool Resized);
  void BoundsControlRectMoved(const rtl::IPtr<ISceneNode>& ANode);
  void BoundsControlRectEndMove(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint);
  void ShapeControlRectEndMove(const rtl::IPtr<ISceneNode>& ANode, const rtl::TPointF& APoint);

  // The resize handles to their anchors, all but AnExcept; the point handles to the shape's points.
  void RelocateBoundsControlPoints(int32_t AnExcept);
  void RelocateShapeControlPoints();
  // Repositions the handles after a change of the shape, unless the frame itself caused it.
  void FollowShape();
  rtl::IPtr<IControlPoint> NewHandle(const rtl::TPointF& APosition);
  // Handles for the shape's control points from the current count up to the shape's.
  void GrowShapeControlPoints(const rtl::IPtr<IControlPointsShape>& AShape);
  // Runs AStep with the re-entry guard lowered, raising it again whatever happens.
  template <class F>
  void Guarded(F AStep);
  void InvalidateArea(const rtl::TRectF& ARect);

  bool FUseControlPoints = true;
  rtl::IPtr<IShape> FShape;
  std::string FShapeName;
  bool FControlPointMoved = false;
  std::vector<rtl::IPtr<IControlPoint>> FBoundsControlPoint;
  std::vector<rtl::IPtr<IControlPoint>> FShapeControlPoints;
  TShapeBeginRectUpdateEvent FOnBeginRectUpdate;
  TShapeEndRectUpdateEvent FOnEndRectUpdate;
  TShapeBeginControlPointUpdateEvent FOnBeginControlPointUpdate;
  TShapeEndControlPointUpdateEvent FOnEndControlPointUpdate;
  rtl::TRectF FMargins{2, 2, 2, 2};
};

}  // namespace wardling::editor
