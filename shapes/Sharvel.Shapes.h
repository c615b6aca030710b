#pragma once
// Sharvel.Shapes: parametric vector shapes for FMX forms. The shape framework (the dimension value,
// the base shape with stroke scaling and the mouse trigger, the outline-based and SVG-based bases)
// and the shapes built on it. This is the unit's one header; the implementation is split by family into
// Sharvel.Shapes.cpp (framework, unit initialization) and Sharvel.Shapes.<Family>.cpp.
//
// Construction: shapes are made with rtl::Create<T>(Owner) (or by class name from a form file), so
// that AfterConstruction runs once the object is complete; that is where the default size is taken,
// the stroke-scaling reference is recorded and an outline is built, because only then do virtual calls
// reach the most derived class.
#include <string>

#include "fmx/Graphics.h"
#include "fmx/Objects.h"
#include "rtl/Classes.h"

namespace sharvel {

using fmx::TCorner;
using fmx::TCorners;
using fmx::TCornerType;
using fmx::TSide;
using fmx::TSides;
using rtl::TPointF;
using rtl::TRectF;
using rtl::TSizeF;

enum class TSharvelDimensionUnits { ScaleFactor, Pixels };
enum class TSharvelShapesAboutInfo { aiSharvelShapes };
enum class TSharvelDirection { Up, Right, Down, Left };

// True when max(A, B) - min(A, B) <= 0.0001; never for a NaN.
bool ValuesEqual(double A, double B);

// A length that is either a fraction of a reference length the shape chooses (ScaleFactor) or an
// absolute number of pixels.
class TSharvelDimension : public rtl::TPersistent {
  OV_CLASS(TSharvelDimension, rtl::TPersistent)
public:
  TSharvelDimension(TSharvelDimensionUnits ADefaultUnits, float ADefaultScaleFactor, float ADefaultPixels);

  // Copies the units and the value in force (Pixels or ScaleFactor); the other value and the
  // defaults stay this dimension's own. Notifies once, changed or not.
  void Assign(rtl::TPersistent* Source) override;

  TSharvelDimensionUnits GetUnits() const { return FUnits; }
  void SetUnits(TSharvelDimensionUnits Value);
  float GetPixels() const { return FPixels; }
  void SetPixels(float Value);       // negative values become 0
  float GetScaleFactor() const { return FScaleFactor; }
  void SetScaleFactor(float Value);  // limited to 0..0.99
  bool GetScaled() const { return FUnits == TSharvelDimensionUnits::ScaleFactor; }
  void SetScaled(bool Value);

  TSharvelDimensionUnits DefaultUnits() const { return FDefaultUnits; }
  void SetDefaultUnits(TSharvelDimensionUnits V) { FDefaultUnits = V; }
  float DefaultPixels() const { return FDefaultPixels; }
  void SetDefaultPixels(float V) { FDefaultPixels = V; }
  float DefaultScaleFactor() const { return FDefaultScaleFactor; }
  void SetDefaultScaleFactor(float V) { FDefaultScaleFactor = V; }

  bool StoreUnits() const;
  bool StorePixels() const;
  bool StoreScaleFactor() const;

  // The resolved size against a reference length: ScaleFactor x reference when scaled, else Pixels.
  float ResolvedSize(double ReferenceLength) const;

  rtl::TNotifyEvent OnChanged;

protected:
  void Changed();

private:
  TSharvelDimensionUnits FDefaultUnits;
  TSharvelDimensionUnits FUnits;
  float FDefaultPixels;
  float FPixels;
  float FDefaultScaleFactor;
  float FScaleFactor;
};

// The base of every shape: publishes the control properties, scales the stroke with the size when
// asked to, and raises the "IsMouseDown" trigger.
class TSharvelShape : public fmx::TShape {
  OV_CLASS(TSharvelShape, fmx::TShape)
public:
  explicit TSharvelShape(rtl::TComponent* AOwner = nullptr);
  void AfterConstruction() override;

  TSharvelShapesAboutInfo GetAbout() const { return FAboutInfo; }
  void SetAbout(TSharvelShapesAboutInfo V) { FAboutInfo = V; }
  bool GetScaleStrokeThickness() const { return FScaleStrokeThickness; }
  void SetScaleStrokeThickness(bool Value);
  bool IsMouseDown() const { return FIsMouseDown; }

  void Loaded() override;
  bool IsSizeStored() const override;
  void MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;
  void MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;

protected:
  void Painting() override;
  void Paint() override;
  void Resize() override;

  float FOriginalWidth = 0;
  float FOriginalHeight = 0;
  float FOriginalThickness = 0;

private:
  void ScaleStroke();
  TSharvelShapesAboutInfo FAboutInfo = TSharvelShapesAboutInfo::aiSharvelShapes;
  bool FIsMouseDown = false;
  float FLastW = 0;
  float FLastH = 0;
  bool FScaleStrokeThickness = false;
};

// The base of the shapes drawn from an outline kept in FPathData, rebuilt by DefinePath whenever
// something it depends on changes and only replayed by painting and hit testing.
class TSharvelPathShape : public TSharvelShape {
  OV_CLASS(TSharvelPathShape, TSharvelShape)
public:
  explicit TSharvelPathShape(rtl::TComponent* AOwner = nullptr);
  ~TSharvelPathShape() override;
  // Builds the first outline, for the initial size and the defaults every constructor has set.
  void AfterConstruction() override;

  void Loaded() override;
  bool PointInObjectLocal(float X, float Y) override;
  const fmx::TPathData& PathData() const { return *FPathData; }

protected:
  void Paint() override;
  void Resize() override;
  void StrokeChanged(rtl::TObject* Sender) override;
  void DoEndUpdate() override;
  // Rebuilds FPathData from scratch; the base leaves an empty outline.
  virtual void DefinePath();
  // Runs DefinePath unless the component is loading or reading its properties; does not repaint.
  void UpdatePath();
  // What a dimension's change handler does: rebuild and repaint now, or, inside an update bracket,
  // when the bracket closes.
  void DimensionChanged();

  fmx::TPathData* FPathData;

private:
  bool FPathPending = false;
};

// The base of shapes whose outline is an SVG path text fitted into the shape rectangle.
class TSharvelSvgPathShape : public TSharvelPathShape {
  OV_CLASS(TSharvelSvgPathShape, TSharvelPathShape)
public:
  explicit TSharvelSvgPathShape(rtl::TComponent* AOwner = nullptr);
  ~TSharvelSvgPathShape() override;
  // Parses the descendant's path text before the framework builds the first outline from it.
  void AfterConstruction() override;

  bool GetStretch() const { return FStretch; }
  void SetStretch(bool Value);

protected:
  // The SVG path text of the current style; the base has none.
  virtual std::string SvgPathString();
  // Parses SvgPathString into FSvgPath.
  void UpdateSvgPathData();

  fmx::TPathData* FSvgPath;

private:
  bool FStretch = false;
};

using TSharvelShapeClass = rtl::TClass;

// --- line and arc ---------------------------------------------------------------------------------

// Positive: bottom-left to top-right; Negative: top-left to bottom-right; Horizontal: left to right
// along the middle; Vertical: bottom to top along the middle.
enum class TSharvelLineSlope { Positive, Negative, Horizontal, Vertical };
enum class TSharvelShowArrows { NoArrows, Start, Finish, Both };
// The arrowhead's half-angle at its tip: 15, 22.5 or 30 degrees.
enum class TSharvelArrowWidth { Thin, Normal, Wide };

// A straight line across the control's full local rectangle with optional arrowheads; with arrows it
// never becomes narrower than its arrowheads.
class TSharvelLine : public TSharvelShape {
  OV_CLASS(TSharvelLine, TSharvelShape)
public:
  explicit TSharvelLine(rtl::TComponent* AOwner = nullptr);
  void AfterConstruction() override;

  float GetArrowLength() const { return FArrowLength; }
  void SetArrowLength(float Value);  // values of 3 or less are ignored
  TSharvelArrowWidth GetArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(TSharvelArrowWidth Value);
  TSharvelLineSlope GetLineSlope() const { return FLineSlope; }
  void SetLineSlope(TSharvelLineSlope Value);
  TSharvelShowArrows GetShowArrows() const { return FShowArrows; }
  void SetShowArrows(TSharvelShowArrows Value);
  bool StoreArrowLength() const;

  // The line's ends (the arrowheads' tips), pulled in so the stroke's mitred tips stay inside.
  TPointF StartPoint() const { return FStartPoint; }
  TPointF EndPoint() const { return FEndPoint; }
  float ArrowPointLength() const { return FArrowPointLength; }
  float FullArrowLength() const { return FFullArrowLength; }
  float FullArrowHalfWidth() const { return FFullArrowHalfWidth; }

  void Loaded() override;
  bool PointInObjectLocal(float X, float Y) override;

protected:
  bool DoSetSize(fmx::TControlSize* ASize, bool ANewPlatformDefault, float ANewWidth, float ANewHeight,
                 float& ALastWidth, float& ALastHeight) override;
  void Paint() override;
  void Resize() override;
  void StrokeChanged(rtl::TObject* Sender) override;

  void RecalcArrowDimensions();
  void SetEndPoints();

private:
  float FArrowLength = 15;
  float FArrowPointLength = 0;
  float FFullArrowLength = 0;
  float FFullArrowHalfWidth = 0;
  float FFullArrowSideLength = 0;
  TSharvelArrowWidth FArrowWidth = TSharvelArrowWidth::Normal;
  TSharvelLineSlope FLineSlope = TSharvelLineSlope::Positive;
  TSharvelShowArrows FShowArrows = TSharvelShowArrows::NoArrows;
  TPointF FStartPoint;
  TPointF FEndPoint;
  float FArrowRadians;
};

// An elliptical arc in the shape rectangle from StartAngle sweeping CentralAngle degrees (0 along +x,
// 90 downward). Bare stroke by default; a fill fills the pie slice, which is also the hit area.
class TSharvelArc : public TSharvelShape {
  OV_CLASS(TSharvelArc, TSharvelShape)
public:
  explicit TSharvelArc(rtl::TComponent* AOwner = nullptr);

  float GetCentralAngle() const { return FCentralAngle; }
  void SetCentralAngle(float Value);
  float GetStartAngle() const { return FStartAngle; }
  void SetStartAngle(float Value);
  bool StoreCentralAngle() const;
  bool StoreStartAngle() const;

  bool PointInObjectLocal(float X, float Y) override;

protected:
  void Paint() override;

private:
  float FCentralAngle = 90;
  float FStartAngle = 270;
};

// --- rectangle, square, capsule, ellipse and circle ------------------------------------------------

class TSharvelRectangle : public TSharvelShape {
  OV_CLASS(TSharvelRectangle, TSharvelShape)
public:
  explicit TSharvelRectangle(rtl::TComponent* AOwner = nullptr);

  TCorners GetCorners() const { return FCorners; }
  void SetCorners(TCorners Value);
  TCornerType GetCornerType() const { return FCornerType; }
  void SetCornerType(TCornerType Value);
  TSides GetSides() const { return FSides; }
  void SetSides(TSides Value);
  float GetXRadius() const { return FXRadius; }
  void SetXRadius(float Value);
  float GetYRadius() const { return FYRadius; }
  void SetYRadius(float Value);
  bool StoreCorners() const;
  bool StoreSides() const;
  bool StoreXRadius() const;
  bool StoreYRadius() const;

protected:
  void Paint() override;

private:
  TCorners FCorners;
  TCornerType FCornerType;
  TSides FSides;
  float FYRadius;
  float FXRadius;
};

class TSharvelSquare : public TSharvelShape {
  OV_CLASS(TSharvelSquare, TSharvelShape)
public:
  explicit TSharvelSquare(rtl::TComponent* AOwner = nullptr) : TSharvelShape(AOwner) {}
  void AfterConstruction() override;
  bool PointInObjectLocal(float X, float Y) override;
  TRectF SquareRect() const { return FSquareRect; }

protected:
  void Paint() override;
  void Resize() override;
  void StrokeChanged(rtl::TObject* Sender) override;
  virtual void UpdateSquareRect();

private:
  TRectF FSquareRect;
};

class TSharvelCapsule : public TSharvelShape {
  OV_CLASS(TSharvelCapsule, TSharvelShape)
public:
  explicit TSharvelCapsule(rtl::TComponent* AOwner = nullptr) : TSharvelShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {100, 50}; }

  TCorners GetCorners() const { return FCorners; }
  void SetCorners(TCorners Value);
  bool StoreCorners() const;

protected:
  void Paint() override;

private:
  TCorners FCorners = fmx::AllCorners;
};

class TSharvelEllipse : public TSharvelShape {
  OV_CLASS(TSharvelEllipse, TSharvelShape)
public:
  explicit TSharvelEllipse(rtl::TComponent* AOwner = nullptr) : TSharvelShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {100, 50}; }
  bool PointInObjectLocal(float X, float Y) override;

protected:
  void Paint() override;
};

class TSharvelCircle : public TSharvelShape {
  OV_CLASS(TSharvelCircle, TSharvelShape)
public:
  explicit TSharvelCircle(rtl::TComponent* AOwner = nullptr) : TSharvelShape(AOwner) {}
  void AfterConstruction() override;
  bool PointInObjectLocal(float X, float Y) override;
  TRectF CircleRect() const { return FCircleRect; }

protected:
  void Paint() override;
  void Resize() override;
  void StrokeChanged(rtl::TObject* Sender) override;
  virtual void UpdateCircleRect();

private:
  TRectF FCircleRect;
};

// --- frame, ring and sector shapes ------------------------------------------------------------------
// Outlines of an outer figure with inner figures as holes; FillPath's even-odd rule keeps the holes
// empty although inner and outer figures run the same way.

// A rectangular frame; FrameSize is resolved against the smaller side of the shape rectangle.
class TSharvelFrame : public TSharvelPathShape {
  OV_CLASS(TSharvelFrame, TSharvelPathShape)
public:
  explicit TSharvelFrame(rtl::TComponent* AOwner = nullptr);
  ~TSharvelFrame() override;
  TSizeF GetDefaultSize() const override { return {100, 50}; }

  TSharvelDimension* GetFrameSize() const { return FFrameSize; }
  void SetFrameSize(TSharvelDimension* Value) { FFrameSize->Assign(Value); }

protected:
  void DefinePath() override;

private:
  void FrameSizeChanged(rtl::TObject*) { DimensionChanged(); }
  TSharvelDimension* FFrameSize;
};

// A circular ring (elliptical when stretched); RingSize is resolved against the outer radius.
class TSharvelRing : public TSharvelPathShape {
  OV_CLASS(TSharvelRing, TSharvelPathShape)
public:
  explicit TSharvelRing(rtl::TComponent* AOwner = nullptr);
  ~TSharvelRing() override;

  TSharvelDimension* GetRingSize() const { return FRingSize; }
  void SetRingSize(TSharvelDimension* Value) { FRingSize->Assign(Value); }
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool Value);

protected:
  void DefinePath() override;

private:
  void RingSizeChanged(rtl::TObject*) { DimensionChanged(); }
  TSharvelDimension* FRingSize;
  bool FStretch = false;
};

// A pie slice from StartAngle sweeping CentralAngle degrees, or with UseRingSize a segment of a ring.
class TSharvelSector : public TSharvelPathShape {
  OV_CLASS(TSharvelSector, TSharvelPathShape)
public:
  explicit TSharvelSector(rtl::TComponent* AOwner = nullptr);
  ~TSharvelSector() override;

  float GetCentralAngle() const { return FCentralAngle; }
  void SetCentralAngle(float Value);
  float GetStartAngle() const { return FStartAngle; }
  void SetStartAngle(float Value);
  bool StoreCentralAngle() const;
  bool StoreStartAngle() const;
  TSharvelDimension* GetRingSize() const { return FRingSize; }
  void SetRingSize(TSharvelDimension* Value) { FRingSize->Assign(Value); }
  bool GetUseRingSize() const { return FUseRingSize; }
  void SetUseRingSize(bool Value);
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool Value);

protected:
  void DefinePath() override;

private:
  void RingSizeChanged(rtl::TObject*) { DimensionChanged(); }
  float FCentralAngle = 90;
  float FStartAngle = 270;
  TSharvelDimension* FRingSize;
  bool FUseRingSize = false;
  bool FStretch = false;
};

// A disc reduced to a rim of thickness RingSize over the angles from StartAngle sweeping CentralAngle.
class TSharvelSectorRing : public TSharvelPathShape {
  OV_CLASS(TSharvelSectorRing, TSharvelPathShape)
public:
  explicit TSharvelSectorRing(rtl::TComponent* AOwner = nullptr);
  ~TSharvelSectorRing() override;

  float GetCentralAngle() const { return FCentralAngle; }
  void SetCentralAngle(float Value);
  float GetStartAngle() const { return FStartAngle; }
  void SetStartAngle(float Value);
  bool StoreCentralAngle() const;
  bool StoreStartAngle() const;
  TSharvelDimension* GetRingSize() const { return FRingSize; }
  void SetRingSize(TSharvelDimension* Value) { FRingSize->Assign(Value); }

protected:
  void DefinePath() override;

private:
  void RingSizeChanged(rtl::TObject*) { DimensionChanged(); }
  float FCentralAngle = 120;
  float FStartAngle = 210;
  TSharvelDimension* FRingSize;
};

// The prohibition sign: a ring crossed from upper left to lower right by a bar as wide as the ring.
class TSharvelNoRing : public TSharvelPathShape {
  OV_CLASS(TSharvelNoRing, TSharvelPathShape)
public:
  explicit TSharvelNoRing(rtl::TComponent* AOwner = nullptr);
  ~TSharvelNoRing() override;

  TSharvelDimension* GetRingSize() const { return FRingSize; }
  void SetRingSize(TSharvelDimension* Value) { FRingSize->Assign(Value); }

protected:
  void DefinePath() override;

private:
  void RingSizeChanged(rtl::TObject*) { DimensionChanged(); }
  TSharvelDimension* FRingSize;
};

// --- triangles and quadrilaterals ------------------------------------------------------------------
// Straight-edged outlines whose acute vertices are pulled inward so the stroke's mitred corners stay
// inside the control.

enum class TSharvelTriangleType { Isosceles, RightAngle };

// An isosceles triangle pointing to Direction, or a right triangle with its right angle at
// RightAngleCorner (Direction then plays no part).
class TSharvelTriangle : public TSharvelPathShape {
  OV_CLASS(TSharvelTriangle, TSharvelPathShape)
public:
  explicit TSharvelTriangle(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}

  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  TCorner GetRightAngleCorner() const { return FRightAngleCorner; }
  void SetRightAngleCorner(TCorner Value);
  TSharvelTriangleType GetTriangleType() const { return FTriangleType; }
  void SetTriangleType(TSharvelTriangleType Value);

protected:
  void DefinePath() override;

private:
  TSharvelDirection FDirection = TSharvelDirection::Up;
  TCorner FRightAngleCorner = TCorner::BottomLeft;
  TSharvelTriangleType FTriangleType = TSharvelTriangleType::Isosceles;
};

// An equilateral warning triangle with corners rounded by Radius, pointing to Direction.
class TSharvelAlertTriangle : public TSharvelPathShape {
  OV_CLASS(TSharvelAlertTriangle, TSharvelPathShape)
public:
  explicit TSharvelAlertTriangle(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {60, 50}; }

  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  float GetRadius() const { return FRadius; }
  void SetRadius(float Value);
  bool StoreRadius() const;

protected:
  void DefinePath() override;

private:
  TSharvelDirection FDirection = TSharvelDirection::Up;
  float FRadius = 10;
};

// A rhombus through the middles of the shape rectangle's sides.
class TSharvelDiamond : public TSharvelPathShape {
  OV_CLASS(TSharvelDiamond, TSharvelPathShape)
public:
  explicit TSharvelDiamond(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}

protected:
  void DefinePath() override;
};

// A trapezoid standing on its long side, the bottom corners at AcuteAngle degrees.
class TSharvelTrapezoid : public TSharvelPathShape {
  OV_CLASS(TSharvelTrapezoid, TSharvelPathShape)
public:
  explicit TSharvelTrapezoid(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {80, 50}; }

  float GetAcuteAngle() const { return FAcuteAngle; }
  void SetAcuteAngle(float Value);
  bool StoreAcuteAngle() const;

protected:
  void DefinePath() override;

private:
  float FAcuteAngle = 60;
};

// A parallelogram whose acute corners have SlantAngle degrees, slanting toward SlantDirection.
class TSharvelParallelogram : public TSharvelPathShape {
  OV_CLASS(TSharvelParallelogram, TSharvelPathShape)
public:
  explicit TSharvelParallelogram(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {80, 50}; }

  float GetSlantAngle() const { return FSlantAngle; }
  void SetSlantAngle(float Value);
  bool StoreSlantAngle() const;
  TSharvelDirection GetSlantDirection() const { return FSlantDirection; }
  void SetSlantDirection(TSharvelDirection Value);

protected:
  void DefinePath() override;

private:
  TSharvelDirection FSlantDirection = TSharvelDirection::Right;
  float FSlantAngle = 60;
};

// --- regular polygons ------------------------------------------------------------------------------
// Centred in the shape rectangle and as large as fits; vertices that touch the rectangle are pulled in
// so the stroke's mitred corners stay inside the control.

// A regular pentagon, vertex up and flat bottom edge.
class TSharvelPentagon : public TSharvelPathShape {
  OV_CLASS(TSharvelPentagon, TSharvelPathShape)
public:
  explicit TSharvelPentagon(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {60, 50}; }

protected:
  void DefinePath() override;
};

// A regular hexagon with flat top and bottom edges and vertices at the left and right.
class TSharvelHexagon : public TSharvelPathShape {
  OV_CLASS(TSharvelHexagon, TSharvelPathShape)
public:
  explicit TSharvelHexagon(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {60, 50}; }

protected:
  void DefinePath() override;
};

// A regular octagon with flat edges against the four sides of the centred square.
class TSharvelOctagon : public TSharvelPathShape {
  OV_CLASS(TSharvelOctagon, TSharvelPathShape)
public:
  explicit TSharvelOctagon(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}

protected:
  void DefinePath() override;
};

// --- bar symbols -----------------------------------------------------------------------------------

// The base of the symbols drawn as solid bars BarSize thick; its own outline is empty.
class TSharvelBarSymbol : public TSharvelPathShape {
  OV_CLASS(TSharvelBarSymbol, TSharvelPathShape)
public:
  explicit TSharvelBarSymbol(rtl::TComponent* AOwner = nullptr);
  ~TSharvelBarSymbol() override;

  TSharvelDimension* GetBarSize() const { return FBarSize; }
  void SetBarSize(TSharvelDimension* Value) { FBarSize->Assign(Value); }

protected:
  TSharvelDimension* FBarSize;

private:
  void BarSizeChanged(rtl::TObject*) { DimensionChanged(); }
};

// A check mark of two bars at 45 degrees in a 5 : 4 box; BarSize is resolved against the box height.
class TSharvelCheck : public TSharvelBarSymbol {
  OV_CLASS(TSharvelCheck, TSharvelBarSymbol)
public:
  explicit TSharvelCheck(rtl::TComponent* AOwner = nullptr) : TSharvelBarSymbol(AOwner) {}

protected:
  void DefinePath() override;
};

// Two bars crossing at the centre along the diagonals of the centred square.
class TSharvelX : public TSharvelBarSymbol {
  OV_CLASS(TSharvelX, TSharvelBarSymbol)
public:
  explicit TSharvelX(rtl::TComponent* AOwner = nullptr) : TSharvelBarSymbol(AOwner) {}

protected:
  void DefinePath() override;
};

// A horizontal and a vertical bar crossing at the centre.
class TSharvelPlus : public TSharvelBarSymbol {
  OV_CLASS(TSharvelPlus, TSharvelBarSymbol)
public:
  explicit TSharvelPlus(rtl::TComponent* AOwner = nullptr) : TSharvelBarSymbol(AOwner) {}

protected:
  void DefinePath() override;
};

// One horizontal bar as long as the smaller side.
class TSharvelMinus : public TSharvelBarSymbol {
  OV_CLASS(TSharvelMinus, TSharvelBarSymbol)
public:
  explicit TSharvelMinus(rtl::TComponent* AOwner = nullptr) : TSharvelBarSymbol(AOwner) {}

protected:
  void DefinePath() override;
};

// --- arrow, pointer and chevrons ---------------------------------------------------------------------
// Direction shapes pointing toward one side of the shape rectangle; acute vertices are pulled in so
// the mitred stroke stays inside the control.

// A block arrow: a triangular head on a rectangular tail. TailLength is resolved against the axis
// extent, TailWidth against the cross extent.
class TSharvelArrow : public TSharvelPathShape {
  OV_CLASS(TSharvelArrow, TSharvelPathShape)
public:
  explicit TSharvelArrow(rtl::TComponent* AOwner = nullptr);
  ~TSharvelArrow() override;

  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  TSharvelDimension* GetTailLength() const { return FTailLength; }
  void SetTailLength(TSharvelDimension* Value) { FTailLength->Assign(Value); }
  TSharvelDimension* GetTailWidth() const { return FTailWidth; }
  void SetTailWidth(TSharvelDimension* Value) { FTailWidth->Assign(Value); }

protected:
  void DefinePath() override;

private:
  void TailLengthChanged(rtl::TObject*) { DimensionChanged(); }
  void TailWidthChanged(rtl::TObject*) { DimensionChanged(); }
  TSharvelDirection FDirection = TSharvelDirection::Up;
  TSharvelDimension* FTailLength;
  TSharvelDimension* FTailWidth;
};

// An arrowhead whose back edge is notched toward the tip by PointerInset of the axis extent.
class TSharvelPointer : public TSharvelPathShape {
  OV_CLASS(TSharvelPointer, TSharvelPathShape)
public:
  explicit TSharvelPointer(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}

  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  float GetPointerInset() const { return FPointerInset; }
  void SetPointerInset(float Value);
  bool StorePointerInset() const;

protected:
  void DefinePath() override;

private:
  TSharvelDirection FDirection = TSharvelDirection::Up;
  float FPointerInset = 0.3f;
};

// Two slanted arms meeting at a tip of Angle degrees (30 to 150).
class TSharvelChevron : public TSharvelPathShape {
  OV_CLASS(TSharvelChevron, TSharvelPathShape)
public:
  explicit TSharvelChevron(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {50, 30}; }

  float GetAngle() const { return FAngle; }
  void SetAngle(float Value);
  bool StoreAngle() const;
  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);

protected:
  void DefinePath() override;

private:
  float FAngle = 120;
  TSharvelDirection FDirection = TSharvelDirection::Up;
};

// A chevron whose arms carry a straight tail of their own thickness, TailWidth (0.1 to 0.9) of the
// cross extent.
class TSharvelChevronArrow : public TSharvelPathShape {
  OV_CLASS(TSharvelChevronArrow, TSharvelPathShape)
public:
  explicit TSharvelChevronArrow(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {50, 60}; }

  float GetAngle() const { return FAngle; }
  void SetAngle(float Value);
  bool StoreAngle() const;
  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  float GetTailWidth() const { return FTailWidth; }
  void SetTailWidth(float Value);
  bool StoreTailWidth() const;

protected:
  void DefinePath() override;

private:
  float FAngle = 100;
  TSharvelDirection FDirection = TSharvelDirection::Up;
  float FTailWidth = 0.2f;
};

// --- banner and star ---------------------------------------------------------------------------------

enum class TSharvelBannerEndStyle { Bookmark, Chevron };

// A ribbon filling the shape rectangle whose end toward Direction is a V notch (Bookmark) or a point
// (Chevron) of Angle degrees (30 to 150).
class TSharvelBanner : public TSharvelPathShape {
  OV_CLASS(TSharvelBanner, TSharvelPathShape)
public:
  explicit TSharvelBanner(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {50, 100}; }

  float GetAngle() const { return FAngle; }
  void SetAngle(float Value);
  bool StoreAngle() const;
  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  TSharvelBannerEndStyle GetEndStyle() const { return FEndStyle; }
  void SetEndStyle(TSharvelBannerEndStyle Value);

protected:
  void DefinePath() override;

private:
  float FAngle = 120;
  TSharvelDirection FDirection = TSharvelDirection::Down;
  TSharvelBannerEndStyle FEndStyle = TSharvelBannerEndStyle::Bookmark;
};

// A star polygon of Points outer points (5 to MaxPoints); the inner radius is that of the regular star
// scaled by InnerRadiusScaleFactor (at least 0.1), never beyond the chords between outer points.
class TSharvelStar : public TSharvelPathShape {
  OV_CLASS(TSharvelStar, TSharvelPathShape)
public:
  explicit TSharvelStar(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {60, 50}; }

  // At most MaxPoints: a stored count cannot ask for millions of points.
  static constexpr int MaxPoints = 1000;
  int GetPoints() const { return FPoints; }
  virtual void SetPoints(int Value);
  float GetInnerRadiusScaleFactor() const { return FInnerRadiusScaleFactor; }
  virtual void SetInnerRadiusScaleFactor(float Value);
  bool StoreInnerRadiusScaleFactor() const;

  // Derived geometry of the last outline build.
  float Radius() const { return FRadius; }
  float InnerRadius() const { return FInnerRadius; }
  TPointF Center() const { return FCenter; }

protected:
  void DefinePath() override;

private:
  void UpdateRadius();
  void RecalcInnerRadius();
  double DefaultInnerRadius() const;
  float FRadius = 0;
  float FInnerRadius = 0;
  float FAlpha = static_cast<float>(2 * 3.141592653589793 / 5);
  TPointF FCenter;
  int FPoints = 5;
  float FInnerRadiusScaleFactor = 1;
};

// --- marker and tag ----------------------------------------------------------------------------------

// A map pin pointing to Direction: a round head with a 60-degree tip, and an optional hole in the head.
class TSharvelMarker : public TSharvelPathShape {
  OV_CLASS(TSharvelMarker, TSharvelPathShape)
public:
  explicit TSharvelMarker(rtl::TComponent* AOwner = nullptr);
  ~TSharvelMarker() override;

  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  bool GetShowHole() const { return FShowHole; }
  void SetShowHole(bool Value);
  TSharvelDimension* GetHoleSize() const { return FHoleSize; }
  void SetHoleSize(TSharvelDimension* Value) { FHoleSize->Assign(Value); }
  // The radius of the head for a pin built in Rect.
  float CalculateRadius(const TRectF& Rect) const;

protected:
  void DefinePath() override;

private:
  void HoleSizeChanged(rtl::TObject*) { DimensionChanged(); }
  TSharvelDirection FDirection = TSharvelDirection::Down;
  bool FShowHole = true;
  TSharvelDimension* FHoleSize;
};

// A tag pointing to Direction, its two corners at the other end cut off, with an optional hole there.
class TSharvelTag : public TSharvelPathShape {
  OV_CLASS(TSharvelTag, TSharvelPathShape)
public:
  explicit TSharvelTag(rtl::TComponent* AOwner = nullptr);
  ~TSharvelTag() override;
  TSizeF GetDefaultSize() const override { return {50, 80}; }

  TSharvelDirection GetDirection() const { return FDirection; }
  void SetDirection(TSharvelDirection Value);
  bool GetShowHole() const { return FShowHole; }
  void SetShowHole(bool Value);
  TSharvelDimension* GetHoleSize() const { return FHoleSize; }
  void SetHoleSize(TSharvelDimension* Value) { FHoleSize->Assign(Value); }
  // The size of the cut corners for a tag built in Rect.
  float CalculateCutout(const TRectF& Rect) const;

protected:
  void DefinePath() override;

private:
  void HoleSizeChanged(rtl::TObject*) { DimensionChanged(); }
  TSharvelDirection FDirection = TSharvelDirection::Down;
  bool FShowHole = true;
  TSharvelDimension* FHoleSize;
};

// --- callout -----------------------------------------------------------------------------------------

enum class TSharvelCalloutAlignment { Leading, Center, Trailing };

// A speech balloon: a body whose corners are curved by CornerRadius and a triangular pointer that
// sticks CalloutSize out of CalloutSide; the body gives up that room, so both fill the shape rectangle.
class TSharvelCallout : public TSharvelPathShape {
  OV_CLASS(TSharvelCallout, TSharvelPathShape)
public:
  explicit TSharvelCallout(rtl::TComponent* AOwner = nullptr) : TSharvelPathShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {100, 100}; }

  TSharvelCalloutAlignment GetCalloutAlignment() const { return FCalloutAlignment; }
  void SetCalloutAlignment(TSharvelCalloutAlignment Value);
  float GetCalloutOffset() const { return FCalloutOffset; }
  void SetCalloutOffset(float Value);
  TSide GetCalloutSide() const { return FCalloutSide; }
  void SetCalloutSide(TSide Value);
  float GetCalloutSize() const { return FCalloutSize; }
  void SetCalloutSize(float Value);
  float GetCornerRadius() const { return FCornerRadius; }
  void SetCornerRadius(float Value);
  bool StoreCalloutOffset() const;
  bool StoreCalloutSize() const;
  bool StoreCornerRadius() const;

protected:
  void DefinePath() override;

private:
  TSharvelCalloutAlignment FCalloutAlignment = TSharvelCalloutAlignment::Leading;
  float FCalloutOffset = 10;
  TSide FCalloutSide = TSide::Bottom;
  float FCalloutSize = 20;
  float FCornerRadius = 10;
};

// --- gear and shield -------------------------------------------------------------------------------------

// A cog wheel of Cogs teeth (6 to MaxCogs) CogSize deep, centred and as large as fits, with an optional
// round hole.
class TSharvelGear : public TSharvelPathShape {
  OV_CLASS(TSharvelGear, TSharvelPathShape)
public:
  explicit TSharvelGear(rtl::TComponent* AOwner = nullptr);
  ~TSharvelGear() override;
  static constexpr int MaxCogs = 1000;

  int GetCogs() const { return FCogs; }
  void SetCogs(int Value);
  TSharvelDimension* GetCogSize() const { return FCogSize; }
  void SetCogSize(TSharvelDimension* Value) { FCogSize->Assign(Value); }
  TSharvelDimension* GetHoleSize() const { return FHoleSize; }
  void SetHoleSize(TSharvelDimension* Value) { FHoleSize->Assign(Value); }
  bool GetShowHole() const { return FShowHole; }
  void SetShowHole(bool Value);

protected:
  void DefinePath() override;

private:
  void CogSizeChanged(rtl::TObject*) { DimensionChanged(); }
  void HoleSizeChanged(rtl::TObject*) { DimensionChanged(); }
  float FAlpha;
  float FBeta;
  int FCogs = 9;
  TSharvelDimension* FCogSize;
  bool FShowHole = true;
  TSharvelDimension* FHoleSize;
};

enum class TSharvelShieldStyle { Traditional, Pointed, Concave, Curved, Angled, Medieval, Rounded, Badge, Interstate, Route };

// An escutcheon drawn from one of ten stored SVG outlines, fitted into the shape rectangle less the
// style's stroke allowances (proportions kept, or stretched to fill it).
class TSharvelShield : public TSharvelSvgPathShape {
  OV_CLASS(TSharvelShield, TSharvelSvgPathShape)
public:
  explicit TSharvelShield(rtl::TComponent* AOwner = nullptr) : TSharvelSvgPathShape(AOwner) {}

  TSharvelShieldStyle GetShieldStyle() const { return FShieldStyle; }
  void SetShieldStyle(TSharvelShieldStyle Value);
  // How far the last outline keeps off the top, the bottom and each side of the shape rectangle.
  float PointOffsetTop() const { return FPointOffsetTop; }
  float PointOffsetBottom() const { return FPointOffsetBottom; }
  float PointOffsetSides() const { return FPointOffsetSides; }

protected:
  void DefinePath() override;
  std::string SvgPathString() override;

private:
  void UpdatePointOffsets();
  TSharvelShieldStyle FShieldStyle = TSharvelShieldStyle::Traditional;
  float FPointOffsetTop = 0;
  float FPointOffsetBottom = 0;
  float FPointOffsetSides = 0;
};

// Unit initialization: registers the shape classes with FMX the first time it runs.
void InitializeSharvelShapes();
void FinalizeSharvelShapes();

}  // namespace sharvel

OV_ENUM_INFO(sharvel::TSharvelDimensionUnits, "TSharvelDimensionUnits", "ScaleFactor", "Pixels")
OV_ENUM_INFO(sharvel::TSharvelShapesAboutInfo, "TSharvelShapesAboutInfo", "aiSharvelShapes")
OV_ENUM_INFO(sharvel::TSharvelDirection, "TSharvelDirection", "Up", "Right", "Down", "Left")
OV_ENUM_INFO(sharvel::TSharvelLineSlope, "TSharvelLineSlope", "Positive", "Negative", "Horizontal", "Vertical")
OV_ENUM_INFO(sharvel::TSharvelShowArrows, "TSharvelShowArrows", "NoArrows", "Start", "Finish", "Both")
OV_ENUM_INFO(sharvel::TSharvelBannerEndStyle, "TSharvelBannerEndStyle", "Bookmark", "Chevron")
OV_ENUM_INFO(sharvel::TSharvelTriangleType, "TSharvelTriangleType", "Isosceles", "RightAngle")
OV_ENUM_INFO(sharvel::TSharvelArrowWidth, "TSharvelArrowWidth", "Thin", "Normal", "Wide")
OV_ENUM_INFO(sharvel::TSharvelCalloutAlignment, "TSharvelCalloutAlignment", "Leading", "Center", "Trailing")
OV_ENUM_INFO(sharvel::TSharvelShieldStyle, "TSharvelShieldStyle", "Traditional", "Pointed", "Concave", "Curved",
             "Angled", "Medieval", "Rounded", "Badge", "Interstate", "Route")
