// The creation tools: zones drawn by a drag, polygonal zones and paths drawn point by point, beacons
// placed by clicks.
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "beacon/designer/Wardling.Editor.Beacons.Actions.Internal.h"
#include "beacon/designer/Wardling.Editor.Commands.h"
#include "beacon/designer/Wardling.Editor.Scene.Selection.h"
#include "beacon/designer/Wardling.Editor.Scene.Visualizations.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "rtl/ClassBuilder.h"

namespace wardling::editor {

using namespace actions;

// The question goes through IEditionDrawingAction, so a tool without that interface, or one whose
// drawing is already closed, gives false and is left running. Only an open drawing leads to
// FinishActions, which ends the whole stack of tools and not just the current one.
bool FinishDrawingBeforeEdit(const rtl::IPtr<IActionStack>& AnActionStack) {
  if (!AnActionStack) return false;
  const auto Drawing = rtl::Supports<IEditionDrawingAction>(AnActionStack->GetCurrentAction());
  if (!Drawing || !Drawing->IsDrawing()) return false;
  AnActionStack->FinishActions();
  return true;
}

// --- zones ------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t PreviewFillColor = 0xFF110055;
constexpr float PreviewOpacity = 0.5f;
constexpr float MinimalZoneExtent = 0.1f;

}  // namespace

// The preview is made outside the command stack, so drawing it records nothing; the real zone is
// added by EndAction. If the preview cannot be made, FVirtualShape stays null and the mouse
// methods all return early.
TCreateZoneAction::TCreateZoneAction(bool ARectangular, const rtl::IPtr<IEditionEngine>& AnEditor,
                                     const rtl::IPtr<IDesigningObject>& AScene,
                                     const rtl::IPtr<ICommandStack>& ACommandStack,
                                     const rtl::IPtr<IDesigningObject>& ACamera, const std::string& AParent,
                                     const rtl::IPtr<IEditionObjectSelection>& ASelection)
    : TCreateObjectAction(AnEditor, AScene, ACommandStack, ACamera, AParent, ASelection),
      FSelection(ASelection),
      FRectangular(ARectangular) {
  FVirtualShape = rtl::Supports<IDesigningObject>(
      FEditor->CreateObjectIsolated(ARectangular ? QualifiedClassName<TRectangle>() : QualifiedClassName<TEllipse>()));
  if (!FVirtualShape) return;
  // Only the circular tool gets a frame. For a rectangle FShapeHelper stays null, which
  // DropVisuals has to allow for.
  if (!ARectangular) {
    if (const rtl::IPtr<IObjectInspector> Inspector = FVirtualShape->GetObjectInspector())
      Inspector->SetProperty("PerfectCircle", rtl::TValue::From(true));
    const rtl::IPtr<TSelection> Frame = rtl::New<TSelection>();
    Frame->SetParent(EditingAs<INode>(FScene));
    Frame->SetUseControlPoints(false);
    Frame->SetMargins(rtl::TRectF(0, 0, 0, 0));
    Frame->SetShape(EditingAs<IShape>(FVirtualShape));
    FShapeHelper = rtl::IPtr<ISelection>(static_cast<ISelection*>(Frame.Get()));
  }
  FVirtualShape->SetFillColor(PreviewFillColor);
  FVirtualShape->SetOpacity(PreviewOpacity);
  // Left and Top stay at 0 for the whole drag, because UpdateAction writes only Right and Bottom.
  // The start of the drag is therefore the local origin of the preview.
  FVirtualShape->SetRect(rtl::TRectF(0, 0, 0, 0));
  FVirtualShape->SetParent(rtl::IPtr<IEditionObject>(FScene.Get()));
}

TCreateZoneAction::~TCreateZoneAction() { DropVisuals(); }

void TCreateZoneAction::ForceCloseAction() {
  DropVisuals();
  ReleaseVirtualShape();
}

// The frame lets go of the preview before it leaves the scene, so it holds no reference to a shape
// that is about to be released. Clearing the pointer makes a second call do nothing, which matters
// because EndAction, ForceCloseAction and the destructor all come here.
void TCreateZoneAction::DropVisuals() {
  if (FShapeHelper) {
    FShapeHelper->SetShape(nullptr);
    FShapeHelper->Detach();
    FShapeHelper.Reset();
  }
}

bool TCreateZoneAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>&) {
  if (!FVirtualShape || !FScene) return false;
  // Square to the view: the camera's x axis, without its translation, gives the angle.
  float Angle = 0;
  if (FCamera) {
    // MultiplyNormal leaves the translation out, so the camera's position cannot disturb the
    // angle. If the matrix carries (1, 0) to (0, 1), atan2(1, 0) gives about 1.571 radians.
    // Without a camera the angle stays 0.
    const rtl::TPointF Axis = TMatrixHelper::MultiplyNormal(FCamera->GetGlobalMatrix(), rtl::TPointF(1, 0)).Normalize();
    Angle = std::atan2(Axis.Y, Axis.X);
  }
  FVirtualShape->SetDisplacement(FScene->ViewportSpaceToGlobalSpace(APoint));
  FVirtualShape->SetRotationAngle(TValueHelper::AlignValue(Angle, 1000));
  return true;
}

void TCreateZoneAction::UpdateAction(const rtl::TPointF& APoint, bool) {
  if (!FVirtualShape || !FScene) return;
  const auto Node = EditingAs<INode>(FVirtualShape);
  // A preview that has no parent is out of the scene, and moves are ignored for it.
  if (!Node || !Node->GetParent()) return;
  // The pointer is converted into the preview's own turned frame, so the rectangle grows along the
  // preview's axes and not the scene's. Nothing is sorted here: a drag up or to the left leaves
  // Right below Left or Bottom below Top, and EndAction deals with that.
  const rtl::TPointF Local = FVirtualShape->GlobalToLocal(FScene->ViewportSpaceToGlobalSpace(APoint));
  rtl::TRectF R = FVirtualShape->GetRect();
  R.Right = Local.X;
  R.Bottom = Local.Y;
  FVirtualShape->SetRect(R);
}

bool TCreateZoneAction::EndAction(const rtl::TPointF&) {
  if (!FVirtualShape || !FScene || !FDesigner) return false;
  // Example without rotation: a drag from (10, 10) to local (-4, 3) leaves the rectangle 0, 0, -4,
  // 3. Origin is then (-4, 0), the size 4 by 3, and the zone ends up at (6, 10) with bounds 0, 0,
  // 4, 3.
  const rtl::TRectF R = FVirtualShape->GetRect();
  const auto Preview = EditingAs<ISceneNode>(FVirtualShape);
  // The zone starts at the corner of the drag with the smallest local coordinates: that corner of the
  // preview, carried into its parent's frame (the preview may be turned with the view).
  const rtl::TPointF Origin(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom));
  // Origin is an offset in the turned frame while the displacement is in the parent's, so it has
  // to be rotated before the two can be added. This is read while the preview still hangs in the
  // scene.
  const rtl::TPointF Shift = Preview ? TMatrixHelper::MultiplyNormal(Preview->GetLocalMatrix(), Origin) : Origin;
  FVirtualShape->SetParent(nullptr);
  const float Width = std::fabs(R.Width()), Height = std::fabs(R.Height());
  if (Width > MinimalZoneExtent && Height > MinimalZoneExtent) {
    const std::string Name = GetAvailableName(FScene, "Zone");
    // The preview must be moved to the zone's corner before GetParentRelativeDisplacement is asked
    // for the position below.
    FVirtualShape->SetDisplacement(FVirtualShape->GetDisplacement() + Shift);
    // The block makes the addition, bounds, position and rotation one undo step. The object has to
    // be added first, because the commands after it find it by Name.
    FCommandStack->BeginBlock("Create " + Name);
    TEditorCommandStack::AddObject(FEditor, nullptr, FCommandStack, Name,
                                   FRectangular ? QualifiedClassName<TZone>() : QualifiedClassName<TCircularZone>(),
                                   FParent);
    // The bounds start at 0, 0 because the offset of the corner has already gone into the
    // displacement; keeping it here too would shift the zone twice.
    TDesignerCommandStack::SetObjectBounds(FDesigner, nullptr, FCommandStack, Name, rtl::TRectF(0, 0, Width, Height));
    TDesignerCommandStack::SetObjectDisplacement(FDesigner, nullptr, FCommandStack, Name,
                                                 GetParentRelativeDisplacement());
    TDesignerCommandStack::SetObjectRotation(FDesigner, nullptr, FCommandStack, Name, GetParentRelativeAngle());
    FCommandStack->Commit();
  } else {
    // A drag this small counts as a click on empty space. The deselection also goes through the
    // command stack.
    TEditorCommandStack::Unselect(FEditor, FSelection, FCommandStack);
  }
  DropVisuals();
  FVirtualShape.Reset();
  return false;
}

// --- paths and polygonal zones ------------------------------------------------------------------------

TCreatePathAction::TCreatePathAction(const rtl::IPtr<IEditionEngine>& AnEditor, const rtl::IPtr<IDesigningObject>& AScene,
                                     const rtl::IPtr<ICommandStack>& ACommandStack,
                                     const rtl::IPtr<IDesigningObject>& ACamera, const std::string& AParent,
                                     const rtl::IPtr<IEditionObjectSelection>& ASelection)
    : TCreateObjectAction(AnEditor, AScene, ACommandStack, ACamera, AParent, ASelection), FPassedParent(AParent) {}

std::string TCreatePathAction::GetPathName() { return GetAvailableName(FScene, "Path"); }

// The name and class come from virtual methods, one of them pure. A constructor of this class
// could not reach the overrides of the derived tools, so the object is created here.
void TCreatePathAction::AfterConstruction() {
  TCreateObjectAction::AfterConstruction();
  FObjectName = GetPathName();
  // This outer level stays open until ForceCloseAction. The "Create object" level inside it is
  // committed at once, and "Adding points" is then opened beside it for the clicks, so two levels
  // are open while drawing.
  FCommandStack->BeginTransaction("Create path " + FObjectName);
  FCommandStack->BeginTransaction("Create object " + FObjectName);
  TEditorCommandStack::AddObject(FEditor, nullptr, FCommandStack, FObjectName, GetShapeClassName(), FPassedParent);
  FCommandStack->Commit();
  FParent = FPassedParent;
  FCurrentControlPointIndex = -1;
  // Unlike the preview of the zone tool, this is the real object in the scene, already recorded by
  // AddObject. Null here also means that IsDrawing answers false.
  FVirtualShape = rtl::Supports<IDesigningObject>(FEditor->GetObject(FObjectName));
  if (!FVirtualShape) {
    // Nothing to draw into: the creation is taken back, and no level stays open.
    FCommandStack->Rollback();
    return;
  }
  FCommandStack->BeginTransaction("Adding points");
  // An unfinished outline is shown open and unfilled. Both settings are made directly, not as
  // commands, and ForceCloseAction turns them on again.
  FVirtualShape->SetEnableFill(false);
  FVirtualShape->SetCloseContour(false);
}

// Closing asks GetMinControlPointRequired, which is virtual. From a C++ destructor of this class
// the override of TCreatePathZoneAction would no longer be reached, and its minimum of 3 would be
// lost.
void TCreatePathAction::BeforeDestruction() {
  try {
    ForceCloseAction();
  } catch (...) {
    // A destructor cannot report; the drawing's levels are closed as far as the stack allowed.
  }
  // Still needed after ForceCloseAction: that method returns early when there is no object, and an
  // exception may stop it before it reaches the segment.
  if (FSegment) {
    FSegment->Detach();
    FSegment.Reset();
  }
  TCreateObjectAction::BeforeDestruction();
}

// FVirtualShape must be set and the index must exist; the callers check both, passing the last
// index only when there is at least one point.
rtl::TPointF TCreatePathAction::GlobalControlPoint(int32_t AnIndex) {
  return ToGlobal(EditingAs<ISceneNode>(FVirtualShape), FVirtualShape->GetControlPoint(AnIndex));
}

bool TCreatePathAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>& AStatus) {
  if (!FVirtualShape || !FScene || !FDesigner) return false;
  const rtl::TPointF Global = FScene->ViewportSpaceToGlobalSpace(APoint);
  const rtl::TPointF Local = FVirtualShape->GlobalToLocal(Global);
  const auto Connected = EditingAs<IConnectedControlPointsShape>(FVirtualShape);
  // Ctrl records no command, it only changes which point the next one will be joined to. On a
  // shape without connections Ctrl has no effect and the click adds a point as usual.
  if (AStatus && AStatus->GetControlEnabled() && Connected) {
    FCurrentControlPointIndex = Connected->GetClosestControlPointIndex(Local);
  } else if (EditingAs<IControlPointsShape>(FVirtualShape)) {
    FCommandStack->BeginTransaction("Adding point");
    if (TDesignerCommandStack::AddControlPoint(FDesigner, nullptr, FCommandStack, FObjectName, Local)) {
      // The new point is taken to be the last of the shape.
      const int32_t Last = FVirtualShape->GetControlPointCount() - 1;
      if (Connected) {
        // The first point has nothing to join, since the index is still -1. Example: with points 0
        // to 3, a Ctrl click near point 1 makes 1 current; the next click adds point 4, links 1
        // with 4 and makes 4 current.
        if (FCurrentControlPointIndex >= 0 && FCurrentControlPointIndex != Last)
          TDesignerCommandStack::ConnectControlPoints(FDesigner, nullptr, FCommandStack, FObjectName,
                                                      FCurrentControlPointIndex, Last);
        FCurrentControlPointIndex = Last;
      }
      // Called before the commit, so that commands issued by an override belong to the same
      // "Adding point" step.
      AddedControlPoint(Last);
      const rtl::TPointF Point = GlobalControlPoint(Last);
      // On the first click both ends of the rubber band lie on the new point. Later the start
      // takes over the old end, which UpdateAction had moved along with the pointer, and the next
      // move anchors it on the last control point.
      if (!FSegment) {
        const rtl::IPtr<TSegment> Segment = rtl::New<TSegment>();
        Segment->SetParent(EditingAs<INode>(FScene));
        FSegment = rtl::IPtr<ISegment>(static_cast<ISegment*>(Segment.Get()));
        FSegment->SetControlPointAt(0, Point);
      } else {
        FSegment->SetControlPointAt(0, FSegment->GetControlPointAt(1));
      }
      FSegment->SetControlPointAt(1, Point);
      FCommandStack->Commit();
    } else {
      // A refused point leaves no step behind (an empty one would undo nothing).
      FCommandStack->Rollback();
    }
  }
  FScene->Repaint();
  return true;
}

void TCreatePathAction::UpdateAction(const rtl::TPointF& APoint, bool) {
  if (!FVirtualShape || !FScene) return;
  // Stored even before there is a segment, because UndoRedoPerformed needs the last pointer
  // position when no mouse event supplies one.
  FLastPoint = FScene->ViewportSpaceToGlobalSpace(APoint);
  if (!FSegment) return;
  const int32_t Count = FVirtualShape->GetControlPointCount();
  if (Count > 0) {
    FSegment->SetControlPointAt(1, FLastPoint);
    // The start is read from the shape on every move and not remembered, so it is right again
    // after an undo has removed points.
    FSegment->SetControlPointAt(0, GlobalControlPoint(Count - 1));
  } else {
    // With every point undone there is nothing to start from, so both ends are put on the same
    // spot and the band has no length.
    FSegment->SetControlPointAt(0, rtl::TPointF());
    FSegment->SetControlPointAt(1, rtl::TPointF());
  }
}

bool TCreatePathAction::EndAction(const rtl::TPointF&) { return FVirtualShape != nullptr; }

void TCreatePathAction::ForceCloseAction() {
  // FClosing stops a second entry while the commands below run, and the null check stops one after
  // closing. Without them Commit would be called again on levels this tool no longer owns.
  if (!FVirtualShape || FClosing) return;
  FClosing = true;
  // The inner level is closed first, so the displacement below is recorded in "Create path" and
  // undone together with the drawing.
  FCommandStack->Commit();  // "Adding points"
  if (FDesigner)
    TDesignerCommandStack::SetObjectDisplacement(FDesigner, nullptr, FCommandStack, FObjectName,
                                                 GetParentRelativeDisplacement());
  FVirtualShape->SetEnableFill(true);
  FVirtualShape->SetCloseContour(true);
  // A polygonal zone needs 3 points: with 2 the rollback also takes back the creation of the
  // object, which was recorded in this same level. A minimum of -1 keeps the drawing whatever its
  // count, even with no points.
  const int32_t Minimum = GetMinControlPointRequired();
  if (Minimum < 0 || Minimum <= FVirtualShape->GetControlPointCount())
    FCommandStack->Commit();  // "Create path <name>"
  else
    FCommandStack->Rollback();
  // The drawn object is the tool's no more: nothing of the tool takes it out of the scene now.
  FVirtualShape.Reset();
  if (FSegment) {
    FSegment->Detach();
    FSegment.Reset();
  }
}

std::string TCreatePathZoneAction::GetShapeClassName() { return QualifiedClassName<TPathZone>(); }
std::string TCreatePathZoneAction::GetPathName() { return GetAvailableName(FScene, "Zone"); }

void TCreatePathZoneAction::AfterConstruction() {
  TCreatePathAction::AfterConstruction();
  // After a failed creation the base class has rolled its level back, so there is no "Adding
  // points" transaction to attach the handlers to.
  if (!FVirtualShape) return;
  // The handlers belong to the transaction "Adding points", open now, and go with it.
  FCommandStack->SetOnUndo(TOnUndoEvent::Make(this, &TCreatePathZoneAction::UndoRedoPerformed));
  FCommandStack->SetOnRedo(TOnUndoEvent::Make(this, &TCreatePathZoneAction::UndoRedoPerformed));
}

void TCreatePathZoneAction::UndoRedoPerformed(bool IsUndo) {
  // Each step of this tool adds one corner, so the current index moves by one with it: after three
  // clicks it is 2, and an undo makes it 1. This comes before the checks so that the index stays
  // in step even when there is no band to redraw.
  FCurrentControlPointIndex += IsUndo ? -1 : 1;
  if (!FVirtualShape || !FSegment || !EditingAs<IControlPointsShape>(FVirtualShape)) return;
  const int32_t Count = FVirtualShape->GetControlPointCount();
  if (Count <= 0) {
    FSegment->SetControlPointAt(0, FLastPoint);
    FSegment->SetControlPointAt(1, FLastPoint);
  } else {
    FSegment->SetControlPointAt(0, GlobalControlPoint(Count - 1));
    // While there were no points, UpdateAction may have put both ends on the default point. A redo
    // back to one corner therefore has to bring the far end to the pointer again; with more
    // corners it is left where it was.
    if (Count == 1) FSegment->SetControlPointAt(1, FLastPoint);
  }
  if (FScene) FScene->Repaint();
}

std::string TCreateMapPathAction::GetShapeClassName() { return QualifiedClassName<TMapPath>(); }

// Named through a command, inside the click's step: a redo of the drawing names the node again.
void TCreateMapPathAction::AddedControlPoint(int32_t AnIndex) {
  const auto Path = EditingAs<IConnectedControlPointsShape>(FVirtualShape);
  // A shape without connected points, or without a node at this index, gets no name, and the click
  // still counts.
  if (!Path || !Path->GetControlPointNode(AnIndex)) return;
  TDesignerCommandStack::SetControlPointName(FDesigner, nullptr, FCommandStack, FObjectName, AnIndex,
                                             GetAvailableName(FScene, "Node "));
}

// --- beacons ------------------------------------------------------------------------------------------

TCreateBeaconAction::TCreateBeaconAction(const rtl::IPtr<IEditionEngine>& AnEditor,
                                         const rtl::IPtr<IDesigningObject>& ACamera,
                                         const rtl::IPtr<IDesigningObject>& AScene, const std::string& AParent,
                                         const std::string& AMapName, const rtl::IPtr<ICommandStack>& ACommandStack,
                                         float ADisplayScale)
    : TCreateObjectAction(AnEditor, AScene, ACommandStack, ACamera, AParent, nullptr) {
  const auto Root = EditingAs<INode>(FScene);
  // Looked up once and kept, because the Z key takes the parent away from the overlay and later
  // has to give it back.
  FParentSceneNode = rtl::Supports<ISceneNode>(TNodeHelper::FindNodeWithName(Root, AMapName, true, false));
  FParent = AParent;
  const rtl::IPtr<TParentRelativeLocationVisualization> Overlay = rtl::New<TParentRelativeLocationVisualization>();
  FVisualization = rtl::IPtr<IParentRelativeLocationVisualization>(
      static_cast<IParentRelativeLocationVisualization*>(Overlay.Get()));
  FVisualization->SetDisplayScale(ADisplayScale);
  FVirtualShape = rtl::Supports<IDesigningObject>(FEditor->CreateObjectIsolated(QualifiedClassName<TBeacon>()));
  // The overlay is tied to the preview itself, so UpdateAction only has to move the preview. The
  // preview is never turned into a beacon: BeginAction adds a separate object for each click.
  FVisualization->SetChildSceneNode(EditingAs<ISceneNode>(FVirtualShape));
  FVisualization->SetParentSceneNode(FParentSceneNode);
  FVisualization->SetCamera(EditingAs<ICamera>(FCamera));
  if (FVirtualShape) FVirtualShape->SetParent(rtl::IPtr<IEditionObject>(FScene.Get()));
  FVisualization->SetParent(Root);
}

TCreateBeaconAction::~TCreateBeaconAction() { ForceCloseAction(); }

void TCreateBeaconAction::ForceCloseAction() {
  // The overlay drops its references to both nodes before it is detached. Resetting the pointer
  // lets the destructor call this again after an earlier close.
  if (FVisualization) {
    FVisualization->SetChildSceneNode(nullptr);
    FVisualization->SetParentSceneNode(nullptr);
    FVisualization->Detach();
    FVisualization.Reset();
  }
  ReleaseVirtualShape();
}

void TCreateBeaconAction::UpdateAction(const rtl::TPointF& APoint, bool) {
  if (FVirtualShape && FScene) FVirtualShape->SetDisplacement(FScene->ViewportSpaceToGlobalSpace(APoint));
}

bool TCreateBeaconAction::BeginAction(const rtl::TPointF& APoint, const rtl::IPtr<IEditionInputState>&) {
  if (!FVirtualShape || !FScene || !FDesigner) return false;
  // A click may come without a move before it: the beacon goes where the click is.
  UpdateAction(APoint, false);
  const std::string Name = GetAvailableName(FScene, "Beacon");
  // Each click is a block of its own, so beacons are undone one at a time. No level stays open
  // between clicks, which is why this tool does not implement IEditionDrawingAction.
  FCommandStack->BeginBlock("Create " + Name);
  TEditorCommandStack::AddObject(FEditor, nullptr, FCommandStack, Name, QualifiedClassName<TBeacon>(), FParent);
  TDesignerCommandStack::SetObjectDisplacement(FDesigner, nullptr, FCommandStack, Name, GetParentRelativeDisplacement());
  FCommandStack->Commit();
  return true;
}

rtl::IPtr<ISceneNode> TCreateBeaconAction::ParentMap() {
  const auto Start =
      rtl::Supports<ISceneNode>(TNodeHelper::FindNodeWithName(EditingAs<INode>(FScene), FParent, true, false));
  // The search starts with the parent node itself: if FParent names the map, that is the answer,
  // and if it names a node inside a map, the nearest map above it is. An unknown name or no map on
  // the way up gives null, and the keys then do nothing.
  for (rtl::IPtr<INode> N = Start; N; N = N->GetParent())
    if (rtl::Supports<IMap>(N)) return rtl::Supports<ISceneNode>(N);
  return nullptr;
}

void TCreateBeaconAction::UpdateActionFoKey(uint16_t AKey) {
  if ((AKey != VK_BeaconDistances && AKey != VK_BeaconZones) || !FScene || !FVisualization || !FVirtualShape) return;
  const rtl::IPtr<ISceneNode> Map = ParentMap();
  if (!Map) return;
  if (AKey == VK_BeaconDistances) {
    // The overlay's list is itself the state of the toggle. It is gathered at the key press, and
    // BeginAction does not add newly placed beacons to it.
    if (FVisualization->GetDistanceNodes().empty())
      FVisualization->SetDistanceNodes(TNodeHelper::GetNodesWithSupport2<IShape, IBeacon>(Map));
    else
      FVisualization->SetDistanceNodes({});
    return;
  }
  // The second press of Z empties the list and hands the map back as parent, undoing both changes
  // of the first.
  if (!FVisualization->GetInsideShapes().empty()) {
    FVisualization->SetInsideShapes({});
    FVisualization->SetParentSceneNode(FParentSceneNode);
    return;
  }
  const auto Scene = EditingAs<IScene>(FScene);
  const auto Preview = EditingAs<IShape>(FVirtualShape);
  if (!Scene || !Preview) return;
  std::vector<rtl::IPtr<ISceneNode>> Under;
  // The zones are those under the preview's centre at the moment of the key press; moving the
  // pointer afterwards does not search again. If none are found the list stays empty, so the next
  // Z searches anew.
  Scene->GetSceneNodeUnderGlobalPoint(Preview->GetCenterInGlobalSpace(), Under);
  std::vector<rtl::IPtr<IShape>> Zones;
  for (const rtl::IPtr<ISceneNode>& N : Under)
    if (rtl::Supports<IZone>(N))
      if (const auto Shape = rtl::Supports<IShape>(N)) Zones.push_back(Shape);
  FVisualization->SetInsideShapes(Zones);
  // With zones around, their borders stand in for the map's edges; with none the map's stay.
  FVisualization->SetParentSceneNode(Zones.empty() ? FParentSceneNode : nullptr);
}

OV_DEFINE_CLASS(TCreateZoneAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TCreatePathAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TCreatePathZoneAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TCreateMapPathAction, BeaconsActionsUnit) {}
OV_DEFINE_CLASS(TCreateBeaconAction, BeaconsActionsUnit) {}

}  // namespace wardling::editor
