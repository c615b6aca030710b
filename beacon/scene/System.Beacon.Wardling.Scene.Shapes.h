#pragma once
// The drawable leaves of the scene graph.
//
// Rectangle shapes (TRectangle, TEllipse) and the line segment (TSegment) are location nodes: they
// have a displacement, scaling and rotation of their own, and draw in their local coordinates with
// the node matrix x the scene's view-projection-viewport matrix. TSegment's two points therefore
// agree with its parent's coordinates only while its own matrix is the identity.
//
// Control-point shapes keep a list of points in the node's own coordinates (their local matrix is
// always the identity): TControlPointsShape tracks the points' bounds through the indexes of the four
// extreme points and raises control-points-change events (Resized true when points are added or
// removed, false when they only move); TPolygonShape draws them as a filled and stroked outline from
// per-point commands and tracks whether the outline crosses itself; TConnectedControlPointsShape
// joins them by connections (a graph), each drawn as a line.
//
// TBrush is the paint state every shape owns: colours, stroke thickness, fill flag and an optional
// fill bitmap taken from the scene's bundle by its path.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"

namespace wardling {

// Not counted; owned and freed by its shape. The node argument is the owning shape, used for
// repainting and events.
class TBrush {
public:
  TAlphaColor GetFillColor() const { return FFillColor; }
  TAlphaColor GetStrokeColor() const { return FStrokeColor; }
  float GetStrokeThickness() const { return FStrokeThickness; }
  bool GetEnableFill() const { return FEnableFill; }
  rtl::IPtr<IBitmap> GetBitmap() const { return FBitmap; }
  const std::string& GetBitmapPath() const { return FBitmapPath; }

  // Store and repaint, without comparing with the old value.
  void SetFillColor(TAlphaColor AColor, TSceneNode* ANode);
  void SetStrokeColor(TAlphaColor AColor, TSceneNode* ANode);
  void SetEnableFill(bool AValue, TSceneNode* ANode);
  void SetStrokeThickness(float AValue, TSceneNode* ANode);
  void SetBitmap(const rtl::IPtr<IBitmap>& ABitmap, TSceneNode* ANode);
  // Only for a path that differs (case-sensitive). The bitmap is taken from the scene's bundle when a
  // file of that name exists and the node is in a scene with a bundle; otherwise the shape has none.
  // Raises the property change "BitmapPath" (old path, new path).
  void SetBitmapPath(const std::string& APath, TSceneNode* ANode);
  // The node joined AScene: a shape read from a stored project gets its bitmap from the bundle, with
  // no file check.
  void SettedScene(TScene* AScene, TSceneNode* ANode);
  // Stroke colour, solid pattern, stroke width, then the fill bitmap or colour, all with the node's
  // opacity.
  void SetupBrushes(const rtl::IPtr<ICanvas>& ACanvas, TSceneNode* ANode);

private:
  TAlphaColor FFillColor = 0xFFFFFFFF;
  TAlphaColor FStrokeColor = 0xFF000000;
  rtl::IPtr<IBitmap> FBitmap;
  std::string FBitmapPath;
  float FStrokeThickness = 1;
  bool FEnableFill = true;
};

// --- rectangle shapes and the segment ----------------------------------------------------------------

class TShapeBase : public TLocationNode {
  OV_CLASS(TShapeBase, TLocationNode)
public:
  virtual rtl::IPtr<IShape> AsShape() = 0;

  TAlphaColor GetFillColor() { return FBrush.GetFillColor(); }
  void SetFillColor(TAlphaColor AValue) { FBrush.SetFillColor(AValue, this); }
  TAlphaColor GetStrokeColor() { return FBrush.GetStrokeColor(); }
  void SetStrokeColor(TAlphaColor AValue) { FBrush.SetStrokeColor(AValue, this); }
  float GetStrokeThickness() { return FBrush.GetStrokeThickness(); }
  void SetStrokeThickness(float AValue) { FBrush.SetStrokeThickness(AValue, this); }
  std::string GetBitmapPath() { return FBrush.GetBitmapPath(); }
  void SetBitmapPath(const std::string& AValue) { FBrush.SetBitmapPath(AValue, this); }
  bool GetEnableFill() override { return FBrush.GetEnableFill(); }
  void SetEnableFill(bool AValue) override { FBrush.SetEnableFill(AValue, this); }
  rtl::IPtr<IBitmap> GetBitmap() { return FBrush.GetBitmap(); }
  void SetBitmap(const rtl::IPtr<IBitmap>& ABitmap) { FBrush.SetBitmap(ABitmap, this); }
  const TBrush& GetBrush() const { return FBrush; }

  // The inherited scene change, then the brush fetches its bitmap from the new scene's bundle.
  void SetScene(TScene* AScene) override;
  // A value equal to the bitmap path (ignoring case) reloads the bitmap, repaints and answers true.
  bool InvalidatePropertyValue(const std::string& APropertyValue) override;

  // A five-point polygon of the canvas's kind, shared by all shapes; one per kind of canvas, since an
  // element may only be given to a canvas of the kind that made it.
  static rtl::IPtr<IPolygon> GetRectPolygon(const rtl::IPtr<ICanvas>& ACanvas);
  // That polygon through the four corners and back to the first, ready for DrawPolygon.
  static rtl::IPtr<IPolygon> GetPolygonForCorners(const rtl::IPtr<ICanvas>& ACanvas, const TCorners& ACorners);

protected:
  // The frame every shape paints in: brushes, the canvas matrix (node matrix x the scene's
  // view-projection-viewport matrix), the shape itself in local coordinates, then the children with
  // the node matrix.
  template <class F>
  void PaintShape(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AMatrix, F ADraw);

  TBrush FBrush;
};

class TShape : public TShapeBase {
  OV_CLASS(TShape, TShapeBase)
public:
  bool ContainsRect() override { return true; }
  rtl::TRectF GetRect() override { return FRect; }
  // Raises the rectangle change even for an equal rectangle, then repaints the old and new areas.
  void SetRect(const rtl::TRectF& ARect) override;
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override;
  bool StableHitRect(rtl::TRectF& ARect) override;

protected:
  // Written after construction only through SetRect, which tells the hit index.
  rtl::TRectF FRect;
};

class TRectangle : public TShape {
  OV_CLASS(TRectangle, TShape)
  OV_INTERFACES(TShape, INode, ISceneNode, IShape)
public:
  static void Dummy() {}
  rtl::IPtr<IShape> AsShape() override { return rtl::IPtr<IShape>(static_cast<IShape*>(this)); }

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;
};

class TEllipse : public TShape {
  OV_CLASS(TEllipse, TShape)
  OV_INTERFACES(TShape, INode, ISceneNode, IShape)
public:
  static void Dummy() {}
  rtl::IPtr<IShape> AsShape() override { return rtl::IPtr<IShape>(static_cast<IShape*>(this)); }

  // PerfectCircle: the largest circle centred in the rectangle instead of the inscribed ellipse.
  bool GetFitIntoRect() { return FFitIntoRect; }
  void SetFitIntoRect(bool AValue);

  // Inside the ellipse (or circle), strictly; a NaN comparison counts as inside.
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override;
  bool StableHitRect(rtl::TRectF&) override { return false; }
  // The point of the disc closest to P, by radial clamping; points inside answer themselves.
  rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) override;

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  bool FFitIntoRect = false;
};

// A line between two points, drawn in its local coordinates; the fill flag is not consulted.
class TSegment : public TShapeBase, public virtual ISegment {
  OV_CLASS(TSegment, TShapeBase)
  OV_INTERFACES(TShapeBase, INode, ISceneNode, ISegment, IShape)
public:
  static void Dummy() {}
  rtl::IPtr<IShape> AsShape() override { return rtl::IPtr<IShape>(static_cast<IShape*>(this)); }

  // Index 0 or 1; other indexes answer (0, 0) and change nothing.
  rtl::TPointF GetControlPointAt(int32_t AnIndex) override;
  // Stores the point and, in a scene, repaints the area it covered and covers now. No event.
  void SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) override;

  bool ContainsRect() override { return true; }
  // The smallest rectangle holding both points.
  rtl::TRectF GetRect() override;
  // Start := top-left, end := bottom-right; no event, no repaint.
  void SetRect(const rtl::TRectF& ARect) override;
  // The rectangle test against the points' bounds.
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override;
  bool StableHitRect(rtl::TRectF& ARect) override;

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  std::array<rtl::TPointF, 2> FPoints{};
};

// --- control-point shapes ----------------------------------------------------------------------------

class TControlPointsShape : public TSceneNode, public virtual IControlPointsShape {
  OV_CLASS(TControlPointsShape, TSceneNode)
  OV_INTERFACES(TSceneNode, INode, ISceneNode, IShape, IControlPointsShape)
public:
  static void Dummy() {}

  // The insertion protocol of AddControlPointAtIndex: Begin may refuse (the base refuses while the
  // children are being loaded); each point that moves one place back is reported; End closes it.
  virtual bool BeginControlPointInsertion(int32_t AnIndex);
  virtual void MovedControlPointOnePositionBack(int32_t AnOldIndex, int32_t ANewIndex);
  virtual void EndControlPointInsertion(int32_t AnIndex);

  // Points never leave the list unless a removal is asked for: every index outside 0..count-1 (and
  // 0..count for an insertion) is refused, answering false or changing nothing.
  bool RemoveControlPoint(int32_t AnIndex) override;
  bool AddControlPoint(const rtl::TPointF& APoint) override;
  // No change event, rectangle event or repaint is raised.
  bool AddControlPointAtIndex(int32_t AnIndex, const rtl::TPointF& APoint) override;
  void SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) override;
  void SetControlPoints(const std::vector<rtl::TPointF>& APoints) override;
  virtual rtl::IPtr<IControlPointsShape> AsControlPointShape();

  int32_t GetControlPointCount() override { return static_cast<int32_t>(FControlPoints.size()); }
  rtl::TPointF GetControlPointAt(int32_t AnIndex) override;
  rtl::TPointF GetLastControlPoint() override;
  rtl::TPointF GetFirstControlPoint() override;
  std::vector<rtl::TPointF> GetControlPoints() override { return FControlPoints; }
  // The nearest point by squared distance, the lowest index on ties; -1 when there is none.
  int32_t GetClosestControlPointIndex(const rtl::TPointF& APoint) override;
  void RemoveControlPoints() override { SetControlPoints({}); }
  void ConnectControlPointsChange(const TControlPointsChangeEvent& AnEvent) override;
  void DisconnectControlPointsChange(const TControlPointsChangeEvent& AnEvent) override;
  void DisconnectControlPointsChangeObject(rtl::TObject* AnObject) override;

  // Whether the base paint draws a dashed guide line through the points (no repaint).
  void SetDrawPolylines(bool AValue) { FDrawPolylines = AValue; }
  bool GetDrawPolylines() const { return FDrawPolylines; }
  // Whether the point at AnIndex defines one of the four edges of the bounds.
  bool IsLimitPoint(int32_t AnIndex) const;

  // The bounds of the points; (0, 0, 0, 0) without points.
  rtl::TRectF GetRect() override;
  // Maps the points from their bounds onto ARect. Along an axis on which the bounds have no extent
  // the points cannot be stretched: they keep their spread (none) and move with the rectangle's edge.
  void SetRect(const rtl::TRectF& ARect) override;
  // Always (0, 0): the points carry the position.
  rtl::TPointF GetDisplacement() override { return {}; }
  // A shift of every point, between will move and did move.
  void SetDisplacement(const rtl::TPointF& ADisplacement) override;
  rtl::TMatrix GetLocalMatrix() override { return rtl::TMatrix::Identity(); }
  bool StableLocalMatrix() override { return true; }
  // Closer than 5.0 to some control point, the point mapped into the shape's space first.
  bool IsUnderGlobalPoint(const rtl::TPointF& APoint) override;
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override;

  TAlphaColor GetFillColor() { return FBrush.GetFillColor(); }
  void SetFillColor(TAlphaColor AValue) { FBrush.SetFillColor(AValue, this); }
  TAlphaColor GetStrokeColor() { return FBrush.GetStrokeColor(); }
  void SetStrokeColor(TAlphaColor AValue) { FBrush.SetStrokeColor(AValue, this); }
  float GetStrokeThickness() { return FBrush.GetStrokeThickness(); }
  void SetStrokeThickness(float AValue) { FBrush.SetStrokeThickness(AValue, this); }

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

  // Re-establishes the four limit indexes with a walk over the points and answers the bounds.
  rtl::TRectF ComputeRect();
  // Closer than 5.0 to some control point; the point is in the shape's own space.
  bool IsNearControlPoint(const rtl::TPointF& ALocalPoint) const;
  void EmitControlPointsChange(bool Resized);
  // The matrix that maps the points to pixels when painting: AMatrix x the scene's
  // view-projection-viewport matrix.
  rtl::TMatrix PaintMatrix(const rtl::TMatrix& AMatrix);
  // The repaint rectangle with children when in a scene, else nothing.
  rtl::TRectF RepaintRectInScene();
  // Invalidates AnOld united with the current repaint rectangle (with children), when in a scene.
  void InvalidateUnion(const rtl::TRectF& AnOld);

  bool FDrawPolylines = false;
  TBrush FBrush;
  // Leftmost, rightmost, topmost, bottommost.
  std::array<int32_t, 4> FLimitPoints{};
  std::vector<rtl::TPointF> FControlPoints;
};

class TPolygonShape : public TControlPointsShape, public virtual IPolygonShape {
  OV_CLASS(TPolygonShape, TControlPointsShape)
  OV_INTERFACES(TControlPointsShape, INode, ISceneNode, IShape, IControlPointsShape, IPolygonShape)
public:
  // One per control point: MoveTo starts a figure at the next point, LineTo draws an edge to it;
  // other values consume no point and draw nothing.
  enum class TCommand : uint8_t { MoveTo, LineTo };

  static void Dummy() {}

  // Also keeps the commands parallel to the points and the complexity up to date.
  bool AddControlPoint(const rtl::TPointF& APoint) override;
  bool AddControlPointAtIndex(int32_t AnIndex, const rtl::TPointF& APoint) override;
  bool RemoveControlPoint(int32_t AnIndex) override;
  void SetControlPointAt(int32_t AnIndex, const rtl::TPointF& APoint) override;
  void SetControlPoints(const std::vector<rtl::TPointF>& APoints) override;
  rtl::IPtr<IControlPointsShape> AsControlPointShape() override;

  void SetCloseContour(bool AValue) override;
  bool GetCloseContour() override { return FCloseContour; }
  bool IsComplex() override { return FIsComplex; }
  // Stores a copy, recomputes the complexity and repaints.
  void SetCommands(const std::vector<uint8_t>& ACommands);
  std::vector<uint8_t> GetCommands() { return FCommand; }

  bool GetEnableFill() override { return FBrush.GetEnableFill(); }
  void SetEnableFill(bool AValue) override { FBrush.SetEnableFill(AValue, this); }
  void SetScene(TScene* AScene) override;

  // Whether two edges that share no control point cross or touch (the closing edge included).
  bool ComputeIsCrossed();
  // Move the points and forget what is known of their crossings.
  void SetDisplacement(const rtl::TPointF& ADisplacement) override;
  void SetRect(const rtl::TRectF& ARect) override;

  // Inside the outline by the even-odd rule, for any outline.
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override;
  bool IsUnderGlobalPoint(const rtl::TPointF& APoint) override;
  rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) override;

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  // Whether an edge at the point crosses another edge that shares no point with it.
  bool CrossesAt(int32_t AnIndex);

  std::vector<uint8_t> FCommand;
  bool FCloseContour = true;
  bool FIsComplex = false;
  // The result of the last full crossing check, while the points and commands are those it saw:
  // moving one point of an outline that did not cross only needs its own edges checked.
  bool FCrossingsKnown = false;
  bool FCrossed = false;
};

class TConnectedControlPointsShape : public TControlPointsShape, public virtual IConnectedControlPointsShape {
  OV_CLASS(TConnectedControlPointsShape, TControlPointsShape)
  OV_INTERFACES(TControlPointsShape, INode, ISceneNode, IShape, IControlPointsShape, IConnectedControlPointsShape)
public:
  static void Dummy() {}

  // Stores a copy; in a scene the old and new areas repaint. No event.
  virtual void SetConnections(const std::vector<TIntegerPair>& AConnections) override;
  std::vector<TIntegerPair> GetConnections() override { return FConnections; }
  // A hook between the connections and the children when painting; empty here.
  virtual void DoPaintBeforeChildren(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AMatrix);
  // None here; the map path keeps node objects for its points.
  rtl::IPtr<IPathNode> GetControlPointNode(int32_t AnIndex) override;
  // The first child that answers IPathNode and whose name equals AName ignoring case.
  rtl::IPtr<IPathNode> GetControlPointNode(const std::string& AName) override;
  int32_t GetControlPointNodeIndex(const rtl::IPtr<INode>& ANode) override;
  // Left to the classes that keep node objects (the map path); raise rtl::EAbstractError here.
  void AddNodeConnections(const std::vector<TStringPair>& AConnections) override;
  std::vector<TStringPair> GetNodeConnections() override;
  std::vector<rtl::IPtr<INode>> GetControlPointNodes() override;
  void AdjustNodes() override;

  // Appended unchanged, no repaint.
  void AddControlPointConnections(const std::vector<TIntegerPair>& AConnections) override;
  std::vector<TIntegerPair> GetControlPointConnections(int32_t AnIndex) override;
  bool ContainsConnection(int32_t AFirst, int32_t ASecond, bool Directed) override;
  bool RemoveControlPointsConnection(int32_t AFirst, int32_t ASecond, bool Directed) override;
  // Appends the pair (no duplicate test) and repaints.
  void ConnectControlPoints(int32_t AFirst, int32_t ASecond) override;
  int32_t GetConnectionCount() override { return static_cast<int32_t>(FConnections.size()); }

  // Also drops the connections of the removed point and renumbers the later ones.
  bool RemoveControlPoint(int32_t AnIndex) override;
  void MovedControlPointOnePositionBack(int32_t AnOldIndex, int32_t ANewIndex) override;
  rtl::IPtr<IControlPointsShape> AsControlPointShape() override;

  float GetConnectionsThickness() const { return FConnectionsThickness; }
  void SetConnectionsThickness(float AValue) { FConnectionsThickness = AValue; }

  // Near a control point, or within 0.01 of a connection.
  bool IsUnderGlobalPoint(const rtl::TPointF& APoint) override;
  // The closest point on the nearest connection; (NaN, NaN) without connections.
  rtl::TPointF GetClosestPointToGlobalPoint(const rtl::TPointF& AGlobalPoint, bool ResultInGlobalSpace) override;

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  // Both ends name existing points (stored connections may not).
  bool IsDrawable(const TIntegerPair& AConnection) const;

  std::vector<TIntegerPair> FConnections;
  float FConnectionsThickness = 1;
};

// Unit initialization: makes the concrete shape classes creatable by their unit-qualified names.
void InitializeSystemBeaconWardlingSceneShapes();
// Unit finalization: removes them again and releases the shared corner polygons.
void FinalizeSystemBeaconWardlingSceneShapes();

}  // namespace wardling
