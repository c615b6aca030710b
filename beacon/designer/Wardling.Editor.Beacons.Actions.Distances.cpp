// The distance tools: two beacons set apart by a typed distance, and a map scaled by the typed distance
// between two of its points.
#include <cmath>
#include <string>

#include "beacon/designer/Wardling.Editor.Beacons.Actions.Internal.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/designer/Wardling.Editor.Scene.Visualizations.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"

namespace wardling::editor {

using namespace actions;

namespace {

// Two clicks nearer than this (scene units) name no direction and no length.
constexpr float MinimalMeasuredDistance = 1e-6f;

float CheckedScale(float AScale) {
  if (!(AScale > 0) || !std::isfinite(AScale))
    throw rtl::EArgumentOutOfRangeException("The display scale must be a number greater than zero");
  return AScale;
}

// The measured length as the user reads it: the shortest text of the single-precision value, in the
// user's number format.
std::string DistanceText(float AValue) {
  return rtl::FloatToStr(rtl::StrToFloatInvariant(rtl::FloatToStrExact(AValue)), rtl::FormatSettings());
}

// The typed distance in scene units. Text that is no number, or no number greater than zero, or one
// that leaves single precision, is refused: a zero or negative distance would fold the map or the
// beacons onto themselves, and an infinite one would be stored in the project.
float TypedDistance(const std::string& AText, float AScale) {
  const double Value = rtl::StrToFloat(AText, rtl::FormatSettings());
  const double Scene = Value / AScale;
  if (!(Value > 0) || !std::isfinite(Value) || !std::isfinite(static_cast<float>(Scene)) ||
      !(static_cast<float>(Scene) > 0))
    throw rtl::EConvertError("'" + AText + "' is not a distance: it must be a number greater than zero");
  return static_cast<float>(Scene);
}

}  // namespace

// --- the common part -----------------------------------------------------------------------------

TDistanceAction::TDistanceAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                                 const rtl::IPtr<ICommandStack>& ACommandStack, float AScale)
    : TBaseAction(AnEditor, AScene, ACommandStack), FScale(CheckedScale(AScale)) {
  const rtl::IPtr<TEditionPolylineVisualization> Line = rtl::New<TEditionPolylineVisualization>();
  Line->SetParent(EditingAs<INode>(AScene));
  FLine = rtl::IPtr<IEditionPolylineVisualization>(static_cast<IEditionPolylineVisualization*>(Line.Get()));
}

TDistanceAction::~TDistanceAction() { TDistanceAction::ForceCloseAction(); }

void TDistanceAction::ForceCloseAction() {
  if (FLine) FLine->Detach();
}

void TDistanceAction::UpdateAction(const rtl::TPointF& APoint, bool) {
  if (FLine && FScene && FLine->GetControlPointCount() > 1)
    FLine->SetControlPointAt(1, FScene->ViewportSpaceToGlobalSpace(APoint));
}

// --- beacons ----------------------------------------------------------------------------------------

void TSetBeaconsDistanceActionAction::ForceCloseAction() {
  FFirstBeacon.Reset();
  FSecondBeacon.Reset();
  TDistanceAction::ForceCloseAction();
}

void TSetBeaconsDistanceActionAction::Reset() {
  FFirstBeacon.Reset();
  FSecondBeacon.Reset();
  FLine->RemoveControlPoints();
}

bool TSetBeaconsDistanceActionAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>&) {
  const auto Scene = EditingAs<IScene>(FScene);
  if (!Scene || !FDesigner) return false;
  std::vector<rtl::IPtr<ISceneNode>> Under;
  Scene->GetSceneNodeUnderViewportPoint(Scene->GetViewport(), APoint, Under);
  rtl::IPtr<IBeacon> Beacon;
  for (const rtl::IPtr<ISceneNode>& N : Under)
    if ((Beacon = rtl::Supports<IBeacon>(N))) break;
  if (!Beacon) return true;
  if (!FFirstBeacon) {
    const rtl::TPointF Global = FScene->ViewportSpaceToGlobalSpace(APoint);
    FLine->AddControlPoint(Global);
    FLine->AddControlPoint(Global);
    FFirstBeacon = Beacon;
    return true;
  }
  const rtl::TPointF A = FFirstBeacon->GetCenterInGlobalSpace();
  const rtl::TPointF B = Beacon->GetCenterInGlobalSpace();
  const rtl::TPointF V = B - A;
  // The first beacon again, or one on the same spot, gives no line to set the second beacon on.
  if (V.Length() < MinimalMeasuredDistance) return true;
  FSecondBeacon = Beacon;
  const rtl::IPtr<IBeacon> First = FFirstBeacon, Second = FSecondBeacon;
  Reset();
  std::string Text = DistanceText(V.Length() * FScale);
  if (!vcl::InputQuery("Set the distance between " + First->GetName() + " and " + Second->GetName(), "Distance", Text))
    return false;
  const float Distance = TypedDistance(Text, FScale);
  // The centre moves along the line; the displacement moves by as much in the beacon's own frame,
  // wherever the beacon's rectangle has its centre.
  const rtl::TPointF Centre = A + V.Normalize() * Distance;
  const rtl::TPointF Displacement = Second->GetDisplacement() + Second->GetDisplacementToGetGlobalPosition(Centre) -
                                    Second->GetDisplacementToGetGlobalPosition(B);
  if (!std::isfinite(Displacement.X) || !std::isfinite(Displacement.Y))
    throw rtl::EConvertError("'" + Text + "' is too far for the map");
  FCommandStack->BeginBlock("Set Beacons Distance");
  TDesignerCommandStack::SetObjectDisplacement(FDesigner, nullptr, FCommandStack, Second->GetName(), Displacement);
  FCommandStack->Commit();
  return false;
}


// --- map scale ----------------------------------------------------------------------------------------

TSetDistanceInMapAction::TSetDistanceInMapAction(const rtl::IPtr<IDesigningObject>& ACamera,
                                                 const rtl::IPtr<IDesigningObject>& AnObjectToFocus,
                                                 const rtl::IPtr<IEditionEngine>& AnEditor,
                                                 const rtl::IPtr<IDesigningObject>& AScene,
                                                 const rtl::IPtr<ICommandStack>& ACommandStack, float AScale,
                                                 const rtl::IPtr<IShape>& AMapNode)
    : TDistanceAction(AnEditor, AScene, ACommandStack, AScale),
      FMapNode(AMapNode),
      FCamera(ACamera),
      FObjectToFocus(AnObjectToFocus) {}

bool TSetDistanceInMapAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>&) {
  if (!FScene || !FMapNode || !FDesigner) return false;
  const rtl::TPointF Global = FScene->ViewportSpaceToGlobalSpace(APoint);
  if (FLine->GetControlPointCount() == 0) {
    FLine->AddControlPoint(Global);
    FLine->AddControlPoint(Global);
    return true;
  }
  const float Measured = Global.Distance(FLine->GetControlPointAt(0));
  // A second click on the first point measures nothing: the line stays anchored.
  if (Measured < MinimalMeasuredDistance) return true;
  std::string Text = DistanceText(Measured * FScale);
  if (!vcl::InputQuery("Set the distance between the points", "Distance", Text)) return true;
  const float Factor = TypedDistance(Text, FScale) / Measured;
  rtl::TRectF R = FMapNode->GetRect();
  R.Right = R.Left + R.Width() * Factor;
  R.Bottom = R.Top + R.Height() * Factor;
  if (!std::isfinite(R.Right) || !std::isfinite(R.Bottom))
    throw rtl::EConvertError("'" + Text + "' makes the map too large");
  FCommandStack->BeginBlock("Scale Map");
  TDesignerCommandStack::SetObjectBounds(FDesigner, nullptr, FCommandStack, FMapNode->GetName(), R);
  FCommandStack->Commit();
  TMoveCameraAction::ZoomObject(FCamera, FScene, FObjectToFocus);
  return false;
}


OV_DEFINE_CLASS(TDistanceAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TSetBeaconsDistanceActionAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TSetDistanceInMapAction, BeaconsActionsUnit) {}

}  // namespace wardling::editor
