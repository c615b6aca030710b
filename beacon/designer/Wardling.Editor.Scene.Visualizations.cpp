/*
 * Draws the feedback of the drawing tools, chiefly the guides from a node being placed to its
 * surroundings. A move of the followed child or parent node triggers a repaint. DoPaint then
 * gathers the shared values in a TPaintContext, and for each group of targets one method computes
 * the guides in global coordinates and PaintGuides maps them to pixels and draws lines and labels.
 * The canvas's stroke state carries over from one group to the next, so the order of the groups
 * matters.
 */
#include "beacon/designer/Wardling.Editor.Scene.Visualizations.h"

#include <array>

#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TEditionPolylineVisualization, "Wardling.Editor.Scene") {}
OV_DEFINE_CLASS(TParentRelativeLocationVisualization, "Wardling.Editor.Scene") {}

// --- TEditionPolylineVisualization ------------------------------------------------------------------

TEditionPolylineVisualization::TEditionPolylineVisualization() {
  EnableMode(TMode::Edit);
  SetDrawPolylines(true);
}

void TEditionPolylineVisualization::SetShowDistances(bool AValue) {
  FShowDistances = AValue;
  Repaint();
}

// --- TParentRelativeLocationVisualization -----------------------------------------------------------

namespace {
constexpr TAlphaColor GuideColor = 0xFF000000;
constexpr TAlphaColor LabelTextColor = 0xFFFFFFFF;
// Zone borders farther than this from the child's centre are not looked for.
constexpr float InsideShapeReach = 1000.0f;
// Labels sit this far right of and below the middle of the visible part of their guide.
constexpr float LabelOffset = 5.0f;
constexpr float LabelMargin = 2.0f;
}  // namespace

// Values fixed for one paint and shared by the guide and label methods. Centre and Visible stay in
// global coordinates, so distances are measured there and Screen is applied only when something is
// drawn.
struct TParentRelativeLocationVisualization::TPaintContext {
  rtl::IPtr<ICanvas> Canvas;
  rtl::TPointF Centre;
  rtl::TMatrix Screen;  // global to pixels
  float Opacity = 1;
  bool HasCamera = false;
  TCorners Visible;  // the camera's visible area, in global coordinates
};

// The nodes may outlive this overlay and hold a method bound to it; without the disconnect a later
// move would call a destroyed object.
TParentRelativeLocationVisualization::~TParentRelativeLocationVisualization() {
  if (FChildSceneNode) FChildSceneNode->DisconnectEventObject(this);
  if (FParentSceneNode) FParentSceneNode->DisconnectEventObject(this);
}

// AField is the child or parent field itself, taken by reference. The old node is disconnected
// before the field is overwritten, as afterwards it could no longer be reached from here. A null
// ANode just ends the following.
void TParentRelativeLocationVisualization::Follow(rtl::IPtr<ISceneNode>& AField, const rtl::IPtr<ISceneNode>& ANode) {
  if (AField) AField->DisconnectEventObject(this);
  AField = ANode;
  if (AField) AField->ConnectDidMove(rtl::MakeMethod(this, &TParentRelativeLocationVisualization::MovedObject));
}

void TParentRelativeLocationVisualization::SetChildSceneNode(const rtl::IPtr<ISceneNode>& ASceneNode) {
  Follow(FChildSceneNode, ASceneNode);
}

void TParentRelativeLocationVisualization::SetParentSceneNode(const rtl::IPtr<ISceneNode>& ASceneNode) {
  Follow(FParentSceneNode, ASceneNode);
}

void TParentRelativeLocationVisualization::MovedObject(const rtl::IPtr<ISceneNode>&) { Repaint(); }

rtl::TRectF TParentRelativeLocationVisualization::GetRect() {
  if (!FChildSceneNode) return {};
  rtl::TRectF R = FChildSceneNode->GetGlobalRect();
  if (FParentSceneNode) R.Union(FParentSceneNode->GetGlobalRect());
  return R;
}

void TParentRelativeLocationVisualization::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix&) {
  // The placing tool sets the child at creation; an overlay left without one has nothing to show.
  if (!FChildSceneNode) return;
  ACanvas->SetMatrix(rtl::TMatrix::Identity());
  TPaintContext C;
  C.Canvas = ACanvas;
  C.Centre = FChildSceneNode->GetGlobalRect().CenterPoint();
  // With a parent set, a centre outside its global rectangle hides the whole overlay, the zone and
  // beacon guides included. Without a parent those two groups are still drawn.
  if (FParentSceneNode && !FParentSceneNode->GetGlobalRect().Contains(C.Centre)) return;
  C.Screen = SceneScreenMatrix();
  C.Opacity = GetOpacity();
  ACanvas->SetStrokeColor(GuideColor, C.Opacity);
  ACanvas->SetStrokePattern(TStrokePattern::Dots);
  ACanvas->SetFillColor(LabelTextColor, C.Opacity);
  ACanvas->SetStrokeWidth(1.0f, true);
  if (FCamera) {
    C.HasCamera = true;
    C.Visible = FCamera->GetGlobalCorners();
  }
  // Each group's lines keep the stroke the group before left (solid after the map's labels).
  if (FParentSceneNode) PaintGuides(C, ParentGuides(C), true);
  if (!FInsideShapes.empty()) PaintGuides(C, InsideShapesGuides(C), false);
  if (!FDistanceNodes.empty()) PaintGuides(C, DistanceNodesGuides(C), false);
}

namespace {
rtl::TPointF ClipToVisible(const rtl::TPointF& ACentre, const rtl::TPointF& AnEnd, bool HasCamera,
                           const TCorners& AVisible) {
  rtl::TPointF Crossing;
  // The second argument is a vector from the centre, not an end point. With the centre at (0, 0),
  // the end at (10, 0) and a visible edge at X = 4, the result is (4, 0); when nothing is crossed
  // the end is kept.
  if (HasCamera && TCornersHelper::GetIntersection(ACentre, AnEnd - ACentre, AVisible, Crossing)) return Crossing;
  return AnEnd;
}
}  // namespace

std::vector<TParentRelativeLocationVisualization::TGuide> TParentRelativeLocationVisualization::ParentGuides(
    const TPaintContext& C) {
  const rtl::TRectF P = FParentSceneNode->GetGlobalRect();
  // DoPaint has already made sure that the centre lies in P, so min and max give P's edges. For a
  // centre (3, 4) in a P from (0, 0) to (10, 8) the ends are (3, 0), (3, 8), (0, 4) and (10, 4).
  const rtl::TPointF Ends[] = {{C.Centre.X, std::min(C.Centre.Y, P.Top)},
                               {C.Centre.X, std::max(C.Centre.Y, P.Bottom)},
                               {std::min(C.Centre.X, P.Left), C.Centre.Y},
                               {std::max(C.Centre.X, P.Right), C.Centre.Y}};
  std::vector<TGuide> Guides;
  for (const rtl::TPointF& E : Ends) Guides.push_back({E, ClipToVisible(C.Centre, E, C.HasCamera, C.Visible)});
  return Guides;
}

std::vector<TParentRelativeLocationVisualization::TGuide> TParentRelativeLocationVisualization::InsideShapesGuides(
    const TPaintContext& C) {
  static constexpr std::array<rtl::TPointF, 4> Directions = {{{0, 1}, {1, 0}, {-1, 0}, {0, -1}}};
  std::vector<TGuide> Guides;
  for (const rtl::IPtr<IShape>& Shape : FInsideShapes) {
    if (!Shape) continue;
    const TCorners Outline = Shape->GetGlobalCorners();
    // The test uses the shape's global corners, the same outline the borders are then searched on.
    // A shape that does not hold the centre gets no guides.
    if (!TCornersHelper::Contains(Outline, C.Centre)) continue;
    for (const rtl::TPointF& D : Directions) {
      rtl::TPointF E;
      // A direction that meets no border within reach adds no guide, so a shape may give fewer
      // than four.
      if (TCornersHelper::GetIntersection(C.Centre, D * InsideShapeReach, Outline, E))
        Guides.push_back({E, ClipToVisible(C.Centre, E, C.HasCamera, C.Visible)});
    }
  }
  return Guides;
}

std::vector<TParentRelativeLocationVisualization::TGuide> TParentRelativeLocationVisualization::DistanceNodesGuides(
    const TPaintContext& C) {
  std::vector<TGuide> Guides;
  for (const rtl::IPtr<IShape>& Node : FDistanceNodes) {
    if (!Node) continue;
    const rtl::TPointF E = Node->GetCenterInGlobalSpace();
    // Compared in global units; the display scale affects only the label text, not which nodes
    // count as near.
    if (E.Distance(C.Centre) < FMaxDistanceNodesDistance)
      Guides.push_back({E, ClipToVisible(C.Centre, E, C.HasCamera, C.Visible)});
  }
  return Guides;
}

void TParentRelativeLocationVisualization::PaintGuides(const TPaintContext& C, const std::vector<TGuide>& Guides,
                                                       bool SolidLabels) {
  if (Guides.empty()) return;
  // All lines of the group go into one path, and each MoveTo starts again at the centre.
  C.Canvas->BeginPath(true, false);
  for (const TGuide& G : Guides) {
    C.Canvas->MoveTo(C.Centre * C.Screen);
    C.Canvas->LineTo(G.Clipped * C.Screen);
  }
  C.Canvas->EndPath();
  // Changed only after EndPath, so this group's own lines stay dotted. The solid pattern then
  // remains on the canvas until the next DoPaint sets dots again.
  if (SolidLabels) {
    C.Canvas->SetStrokeColor(GuideColor, C.Opacity);
    C.Canvas->SetStrokePattern(TStrokePattern::Solid);
  }
  // Labels come after all the lines of the group, so a label's box covers any of these lines that
  // cross it.
  for (const TGuide& G : Guides) PaintLabel(C, G);
}

// With the centre at (0, 0), End at (10, 0), Clipped at (4, 0) and a display scale of 0.5, the
// label reads 5.0 and is placed from the global point (2, 0), the middle of the part that is
// drawn.
void TParentRelativeLocationVisualization::PaintLabel(const TPaintContext& C, const TGuide& AGuide) {
  // The full distance, also where the line is cut at the visible area; in the user's number format.
  const float Distance = AGuide.End.Distance(C.Centre) * FDisplayScale;
  const std::string Text = rtl::Format("%.1f", Distance);
  const rtl::TPointF Middle = ((C.Centre + AGuide.Clipped) * 0.5f) * C.Screen;
  rtl::TRectF Box = C.Canvas->MeasureString(Text);
  Box.Inflate(LabelMargin, LabelMargin);
  // The box is shifted by the same amount as the text below, which keeps the two together.
  Box.Offset(Middle.X + LabelOffset, Middle.Y + LabelOffset);
  C.Canvas->SetFillColor(GuideColor, C.Opacity);
  C.Canvas->FillRect(Box);
  // The box needed the dark fill; the text needs the light one back.
  C.Canvas->SetFillColor(LabelTextColor, C.Opacity);
  C.Canvas->DrawText(Text, Middle + rtl::TPointF(LabelOffset, LabelOffset));
}

}  // namespace wardling::editor
