// The map editor form: canvas input (press, move, release, click, wheel) turned into tool steps and
// scene mouse events, painting and sizing, the coordinates and name labels, the engine's object
// events (tabs, tree, subscriptions), the shape-handle tools and the connect-maps dialog.
#include <cmath>

#include "beacon/designer/BeaconWardlingEditor.Internal.h"
#include "beacon/designer/BeaconWardlingEditor.h"
#include "beacon/designer/BeaconWardlingLinkPathEditor.h"
#include "beacon/designer/Wardling.Editor.Actions.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.Scene.VCL.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

namespace wardling::editor {

namespace {

// Windows uses the upper-case character code as the virtual key code of a letter, and 'M' is 77.
constexpr int VK_M = 77;

rtl::TPointF PointOf(int X, int Y) { return {static_cast<float>(X), static_cast<float>(Y)}; }

}  // namespace

// The form keeps one input state object and refreshes it here. BeginAction is handed that object,
// so a mouse handler has to call this before it begins a tool, or the tool sees the keys of an
// earlier event.
void TFrBeaconWardlingMap::CopyInputState(vcl::TShiftState Shift) {
  FInputState->SetControlEnabled(Shift.Contains(vcl::TShiftStateItem::ssCtrl));
  FInputState->SetShiftEnabled(Shift.Contains(vcl::TShiftStateItem::ssShift));
}

// Builds the move tool for a press on the canvas. It works on the selection and the stack of the
// given record, so pass the record of the tab that was pressed. The click handler builds the same
// class with true and without the TMap entry; the two sets of arguments are not interchangeable.
rtl::IPtr<IEditionAction> TFrBeaconWardlingMap::MakeMoveTool(TMapObjects& ARecord) {
  return rtl::IPtr<IEditionAction>(rtl::New<TMoveOrSelectObjectAction>(false, FDesigner, ARecord.FSelection, FScene,
                                                                       ARecord.FStack,
                                                                       std::vector<rtl::TClass>{TMap::StaticClass()},
                                                                       std::vector<rtl::TClass>{})
                                       .Get());
}

// --- mouse --------------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::MouseDownTheCanvas(rtl::TObject*, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                                              int Y) {
  // A right press starts nothing. The right button acts in MouseClickTheCanvas, where it finishes
  // the current tool.
  if (Button == vcl::TMouseButton::mbRight) return;
  CopyInputState(Shift);
  const rtl::TPointF P = PointOf(X, Y);
  // The scene hears the press before the current tool is looked up. A shape handler that runs
  // meanwhile can push its own tool, and the lookup below then finds that tool and begins it with
  // this same press.
  if (FScene) FScene->MouseDown(P);
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  // The camera tool is only pushed here, not begun. The lookup that follows takes it as the
  // current action and begins it with this press, above whatever tool was in use.
  if (Button == vcl::TMouseButton::mbMiddle)
    FActionStack->PushAction(rtl::IPtr<IEditionAction>(
        rtl::New<TMoveCameraAction>(rtl::IPtr<IEditionEngine>(FDesigner.Get()), FScene, R->FStack, FCurrentCamera).Get()));
  rtl::IPtr<IEditionAction> New;
  // A press with a current tool ends in one of three ways. With M held, a move tool takes over;
  // otherwise the current tool accepts the press and the handler is done, or it refuses, is
  // popped, and the same press goes on to choose a new tool.
  if (const rtl::IPtr<IEditionAction> Current = FActionStack->GetCurrentAction()) {
    // GetKeyState returns a negative value while the key is down, because the high bit of its
    // 16-bit result is set.
    if (win::GetKeyState(VK_M) < 0) {
      // A move is an edit from outside the current tool: a drawing's transaction must not take it.
      FinishDrawingBeforeEdit(FActionStack);
      New = MakeMoveTool(*R);
    } else {
      // True means the tool has taken the press, so no second tool may be started for it.
      if (Current->BeginAction(P, FInputState)) return;
      FActionStack->PopAction();
    }
  }
  if (!New) {
    const bool Left = Button == vcl::TMouseButton::mbLeft;
    // Both zone shapes share one tool. Its first argument is true for a region and false for a
    // circular zone, so testing the region action alone is enough once either of the two is known
    // to be checked.
    if (Left && (CreateRegionAction->GetChecked() || CreateCircularZoneAction->GetChecked()))
      New = rtl::IPtr<IEditionAction>(rtl::New<TCreateZoneAction>(CreateRegionAction->GetChecked(),
                                                                   rtl::IPtr<IEditionEngine>(FDesigner.Get()), FScene,
                                                                   R->FStack, FCurrentCamera,
                                                                   GetParentNameForNewObject(true, false, false),
                                                                   R->FSelection)
                                          .Get());
    else
      New = MakeMoveTool(*R);
  }
  // The new tool is pushed only after it has accepted the press, so a refusal leaves the stack as
  // it is. The click handler does it the other way round and therefore has to pop on refusal.
  if (New->BeginAction(P, FInputState)) FActionStack->PushAction(New);
}

void TFrBeaconWardlingMap::MouseOverTheCanvas(rtl::TObject*, vcl::TShiftState Shift, int X, int Y) {
  CopyInputState(Shift);
  if (!FScene) return;
  const rtl::TPointF P = PointOf(X, Y);
  // Any of the three buttons counts as a drag. The scene and the tool get the same flag, so they
  // agree on whether this move is a hover or a drag.
  const bool Dragged = Shift.Contains(vcl::TShiftStateItem::ssLeft) || Shift.Contains(vcl::TShiftStateItem::ssRight) ||
                       Shift.Contains(vcl::TShiftStateItem::ssMiddle);
  FScene->MouseMove(P, Dragged);
  if (const rtl::IPtr<IEditionAction> Tool = FActionStack->GetCurrentAction()) Tool->UpdateAction(P, Dragged);
}

void TFrBeaconWardlingMap::MouseUpTheCanvas(rtl::TObject*, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                                            int Y) {
  if (Button == vcl::TMouseButton::mbRight) return;
  CopyInputState(Shift);
  const rtl::TPointF P = PointOf(X, Y);
  if (FScene) FScene->MouseUp(P);
  // EndAction decides how long a tool lives: false pops it, true leaves it current so that it
  // receives the next press or click too.
  if (const rtl::IPtr<IEditionAction> Tool = FActionStack->GetCurrentAction())
    if (!Tool->EndAction(P)) FActionStack->PopAction();
}

// Treats a click as a whole gesture: it finds or creates a tool, then begins, updates and ends it
// at the same point. Tools that work by single clicks are created here, while the zone tools that
// start with a press are created in MouseDownTheCanvas.
void TFrBeaconWardlingMap::MouseClickTheCanvas(rtl::TObject*, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                                               int Y) {
  if (Button == vcl::TMouseButton::mbRight) {
    // This is how the user leaves a tool that stays current after each click. The right click
    // never creates a tool and never reaches BeginAction.
    FActionStack->TryFinishCurrentAction();
    return;
  }
  CopyInputState(Shift);
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  const bool Left = Button == vcl::TMouseButton::mbLeft;
  const rtl::IPtr<IEditionEngine> Editor(FDesigner.Get());
  rtl::IPtr<IEditionAction> Tool = FActionStack->GetCurrentAction();
  // The checked actions are consulted only when no tool is current; a tool that is still current
  // gets the click whatever is checked. The order of the tests settles which action wins if more
  // than one is checked.
  if (!Tool) {
    // The two distance tools do not test the button, so a middle click starts them as well. The
    // branches after them need the left button.
    if (SetMapDistanceAction->GetChecked()) {
      Tool = rtl::IPtr<IEditionAction>(rtl::New<TSetDistanceInMapAction>(FCurrentCamera, R->FMap, Editor, FScene,
                                                                         R->FStack, GetScaleByCurrentTab(),
                                                                         GetCurrentMapNode())
                                           .Get());
    } else if (SetBeaconsDistanceAction->GetChecked()) {
      Tool = rtl::IPtr<IEditionAction>(
          rtl::New<TSetBeaconsDistanceActionAction>(Editor, FScene, R->FStack, GetScaleByCurrentTab()).Get());
    } else if (CreatePathAction->GetChecked() && Left) {
      Tool = rtl::IPtr<IEditionAction>(rtl::New<TAddControlPointToPathAction>(Editor, FScene, R->FStack, R->FSelection,
                                                                              rtl::IPtr<IControlPointsShape>(), 0,
                                                                              GetParentNameForNewObject(false, false, true))
                                           .Get());
    } else if (CreatePathZoneAction->GetChecked() && Left) {
      Tool = rtl::IPtr<IEditionAction>(rtl::New<TCreatePathZoneAction>(Editor, FScene, R->FStack, FCurrentCamera,
                                                                        GetParentNameForNewObject(true, false, false),
                                                                        R->FSelection)
                                           .Get());
    } else if (Left) {
      // The fallback when no creating action is checked: a left click selects. It passes true and
      // two empty class lists, unlike MakeMoveTool.
      Tool = rtl::IPtr<IEditionAction>(rtl::New<TMoveOrSelectObjectAction>(true, FDesigner, R->FSelection, FScene,
                                                                           R->FStack, std::vector<rtl::TClass>{},
                                                                           std::vector<rtl::TClass>{})
                                           .Get());
    }
    // The tool is on the stack before it begins, so each exit below has to pop it when it is done.
    if (Tool) FActionStack->PushAction(Tool);
  }
  // Reached without a tool when, for example, the middle button is clicked and neither distance
  // action is checked.
  if (!Tool) return;
  const rtl::TPointF P = PointOf(X, Y);
  // A tool that refuses the click is done with it: it gets no update or end, and only it is popped.
  if (!Tool->BeginAction(P, FInputState)) {
    // BeginAction may itself change the stack. Comparing with the current action makes sure that a
    // tool pushed in the meantime is not popped in place of this one.
    if (FActionStack->GetCurrentAction().Get() == Tool.Get()) FActionStack->PopAction();
    return;
  }
  // The flag is false because a click is not a drag.
  Tool->UpdateAction(P, false);
  // A tool that needs several clicks returns true and stays current, so the next click skips the
  // choice above and continues it. The identity test guards the pop as it does after a refusal.
  if (!Tool->EndAction(P) && FActionStack->GetCurrentAction().Get() == Tool.Get()) FActionStack->PopAction();
}

void TFrBeaconWardlingMap::FormMouseWheel(rtl::TObject*, vcl::TShiftState, int WheelDelta, rtl::TPoint, bool&) {
  TCanvasControl* Control = GetRenderControlByCurrentTab();
  if (!Control) return;
  // Windows sends wheel messages to the focused window, so the canvas takes the focus when it can.
  if (Control->CanFocus()) Control->SetFocus();
  // One wheel notch is 120 units, so a notch forward gives -120 * 0.001 = -0.12 and two notches
  // back give 0.24. Finer wheels send smaller deltas and get proportionally smaller steps.
  TMoveCameraAction::Zoom(FCurrentCamera, FScene, -static_cast<float>(WheelDelta) * 0.001f);
}

// Pushes the beacon tool without beginning it. It waits as the current action until a press or
// click on the canvas calls its BeginAction. Tools in progress are finished first, so none of them
// is left open underneath it.
void TFrBeaconWardlingMap::CreateBeaconActionExecute(rtl::TObject*) {
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  FActionStack->FinishActions();
  FActionStack->PushAction(rtl::IPtr<IEditionAction>(
      rtl::New<TCreateBeaconAction>(rtl::IPtr<IEditionEngine>(FDesigner.Get()), FCurrentCamera, FScene,
                                    GetParentNameForNewObject(false, true, false), CurrentTabCaption(), R->FStack,
                                    GetScaleByCurrentTab())
          .Get()));
}

// --- shape handles ------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::EditObjectShapeBeginRectUpdate(const rtl::IPtr<IDesigningObject>& AnObject) {
  // EditObjectCreated installs this handler on each design object. Like the beacon tool, the
  // rectangle tool is pushed but not begun; the canvas handlers drive it from then on.
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  FActionStack->FinishActions();
  // The tool is told whether the object is a map. The test looks at the edited object, not at the
  // design object that wraps it.
  const bool IsMap = dynamic_cast<TMap*>(AnObject->GetEditingObject()) != nullptr;
  FActionStack->PushAction(rtl::IPtr<IEditionAction>(
      rtl::New<TRectChangeAction>(true, IsMap, rtl::IPtr<IEditionEngine>(FDesigner.Get()), FScene, R->FStack, AnObject)
          .Get()));
}

void TFrBeaconWardlingMap::EditObjectShapeBeginControlPointUpdate(const rtl::IPtr<IDesigningObject>& AnObject,
                                                                  const std::vector<int32_t>& ASelection) {
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  // Earlier tools must be finished before the control-point tool goes on the stack, since it
  // becomes the one that receives the canvas events.
  FActionStack->FinishActions();
  FActionStack->PushAction(rtl::IPtr<IEditionAction>(
      rtl::New<TControlPointUpdateAction>(rtl::IPtr<IEditionEngine>(FDesigner.Get()), FScene, R->FStack, AnObject,
                                          ASelection)
          .Get()));
}

// Nothing is left to do at the end of a handle drag: the tool pushed at its beginning is ended,
// and popped if it is done, by MouseUpTheCanvas.
void TFrBeaconWardlingMap::EditObjectShapeEndRectUpdate(const rtl::IPtr<IDesigningObject>&, bool) {}

void TFrBeaconWardlingMap::EditObjectShapeEndControlPointUpdate(const rtl::IPtr<IDesigningObject>&,
                                                                const std::vector<int32_t>&, bool) {}

// --- painting and sizing ------------------------------------------------------------------------------

void TFrBeaconWardlingMap::PaintCanvas(vcl::TWinControl* AControl, vcl::TCanvas* ACanvas) {
  // Painting stops while the connect-maps dialog exists, because the dialog has been given the
  // same scene and camera. The pointer must therefore be null again once the dialog is gone, or
  // the canvas stays unpainted.
  if (!FCurrentCamera || !FLayer || !FScene || FConnectingEditor) return;
  // The camera is made current before every paint, since the scene is shared by all tabs and may
  // have been left with another one.
  FCurrentCamera->SetAsCurrentCamera(FScene);
  PaintSceneOnControl(FScene, FLayer, FCanvas, AControl, ACanvas, GetFont());
}

// Puts the camera back to a view of one unit per pixel, centred on the canvas. The control of the
// current tab takes precedence; AControl is used only when there is none, and then it must not be
// null.
void TFrBeaconWardlingMap::ResetCameraLocation(TCanvasControl* AControl, const rtl::IPtr<IDesigningObject>& ACamera) {
  TCanvasControl* Active = GetRenderControlByCurrentTab();
  const rtl::TRect Client = (Active ? Active : AControl)->GetClientRect();
  const float W = static_cast<float>(Client.Width());
  const float H = static_cast<float>(Client.Height());
  if (FScene) FScene->SetScreenSize(W, H);
  // The scene gets its screen size even when there is no camera to reset.
  if (!ACamera) return;
  // For a client area of 800 by 600 the displacement is (400, 300) and the frustum runs from
  // (-400, -300) to (400, 300).
  ACamera->SetDisplacement({W * 0.5f, H * 0.5f});
  ACamera->SetFrustum({-W * 0.5f, -H * 0.5f, W * 0.5f, H * 0.5f});
}

void TFrBeaconWardlingMap::ResizedCanvasControl(rtl::TObject* Sender) {
  // While a project loads, size changes are ignored.
  if (FLoadingProject || !IsEnabledSomeMap() || !FScene) return;
  auto* Control = dynamic_cast<TCanvasControl*>(Sender);
  auto* Sheet = Control ? dynamic_cast<vcl::TTabSheet*>(Control->GetParent()) : nullptr;
  if (!Sheet) return;
  // The camera is found through the caption of the tab sheet that holds the resized control, so
  // the right one is adjusted even if another tab is active. This relies on the captions matching
  // the camera names.
  const rtl::IPtr<IDesigningObject> Camera = GetCameraByName(Sheet->GetCaption());
  const rtl::TRect Client = Control->GetClientRect();
  FScene->SetScreenSize(static_cast<float>(Client.Width()), static_cast<float>(Client.Height()));
  if (!Camera) return;
  // The aspect ratio is read back from the scene, so the screen size has to be set before this.
  // After that the camera is fitted to the whole scene again, with FocusMargin around it.
  Camera->SetFrustumAspectRatio(FScene->GetScreenAspectRatio());
  Camera->FocusRect(FScene, FScene->GetRect(), FocusMargin);
}

// --- coordinates and names ----------------------------------------------------------------------------

void TFrBeaconWardlingMap::SceneMouseMove(const rtl::IPtr<ISceneNode>&, const rtl::TPointF& APoint, bool) {
  if (!IsEnabledSomeMap() || !FScene) return;
  const rtl::IPtr<IMap> Map = rtl::Supports<IMap>(GetCurrentMapNode());
  if (!Map) return;
  rtl::TPointF P = APoint;
  // Scene coordinates are in metres and only the label is converted. For X = 2 it shows 200.00 in
  // centimetres, 78.74 in inches (200 / 2.54) and 2.00 in metres.
  switch (Map->GetMeasureUnits()) {
    case TMeasureUnits::Centimeters: P = {P.X * 100.0f, P.Y * 100.0f}; break;
    case TMeasureUnits::Inches: P = {P.X * 100.0f / 2.54f, P.Y * 100.0f / 2.54f}; break;
    case TMeasureUnits::Meters: break;
  }
  CoordinatesLabel->SetCaption("(" + rtl::Format("%.2f", static_cast<double>(P.X)) + ", " +
                               rtl::Format("%.2f", static_cast<double>(P.Y)) + ")");
}

void TFrBeaconWardlingMap::SceneMouseEnter(const rtl::IPtr<ISceneNode>& ANode) {
  // A scene node that is not an INode has no name to show, so the label is emptied instead of
  // keeping the previous name.
  MouseOverMouseNameLabel->SetCaption(rtl::Supports<INode>(ANode) ? rtl::Supports<INode>(ANode)->GetName() : "");
}

void TFrBeaconWardlingMap::SceneMouseExit(const rtl::IPtr<ISceneNode>&) { MouseOverMouseNameLabel->SetCaption(""); }

// Returns the first selected object, in selection order, that has control points and whose
// rectangle contains the point, or null. The test uses the rectangle, not the path's line, and X
// and Y are compared without conversion, so they must be in the coordinates of GetRect.
rtl::IPtr<IDesigningObject> TFrBeaconWardlingMap::IsMouseUnderPathSelection(int X, int Y) {
  const auto Selection = GetSelectionByCurrentTab();
  if (!Selection) return nullptr;
  for (const auto& O : Selection->GetSelectionObjects()) {
    const rtl::IPtr<IDesigningObject> D = rtl::Supports<IDesigningObject>(O);
    if (D && rtl::Supports<IControlPointsShape>(D->GetEditingInterface()) && D->GetRect().Contains(PointOf(X, Y)))
      return D;
  }
  return nullptr;
}

// --- scene registry and engine events -----------------------------------------------------------------

void TFrBeaconWardlingMap::SceneObjectCreated(const rtl::IPtr<INode>& ANode) {
  const rtl::IPtr<IScene> Scene = rtl::Supports<IScene>(ANode);
  if (!Scene) return;
  Scene->ConnectMouseMove(TMouseMoveEvent(rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneMouseMove)));
  Scene->SetBundle(FBundle);
}

// Connects a new object to the form: its handle events, inspector and node, then the tab for a map
// and the tree entry. Each handler set here needs its counterpart in UnhookEditObject.
void TFrBeaconWardlingMap::EditObjectCreated(const rtl::IPtr<IEditionObject>& AnObject) {
  if (const rtl::IPtr<IDesigningObject> D = rtl::Supports<IDesigningObject>(AnObject)) {
    if (auto* Design = dynamic_cast<TDesignObject*>(rtl::GetObjectOf(D.Get()))) {
      Design->SetOnShapeBeginRectUpdate(rtl::MakeMethod(this, &TFrBeaconWardlingMap::EditObjectShapeBeginRectUpdate));
      Design->SetOnShapeEndRectUpdate(rtl::MakeMethod(this, &TFrBeaconWardlingMap::EditObjectShapeEndRectUpdate));
      Design->SetOnShapeBeginControlPointUpdate(
          rtl::MakeMethod(this, &TFrBeaconWardlingMap::EditObjectShapeBeginControlPointUpdate));
      Design->SetOnShapeEndControlPointUpdate(
          rtl::MakeMethod(this, &TFrBeaconWardlingMap::EditObjectShapeEndControlPointUpdate));
    }
    if (const rtl::IPtr<IObjectInspector> Inspector = D->GetObjectInspector())
      Inspector->SetOnPropertyChanged(rtl::MakeMethod(this, &TFrBeaconWardlingMap::EditObjectPropertyChanged));
    const rtl::IPtr<rtl::IInterface> Node = D->GetEditingInterface();
    // The form keeps the design object that wraps the scene, not the scene node.
    // EditObjectRemovedFromEditor drops it again.
    if (rtl::Supports<IScene>(Node)) FScene = D;
    if (const rtl::IPtr<INode> N = rtl::Supports<INode>(Node))
      N->ConnectParentChange(TParentChangeEvent(rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneObjectChangedParent)));
    if (const rtl::IPtr<ISceneNode> S = rtl::Supports<ISceneNode>(Node)) {
      // Mouse enter and exit are connected through the class TSceneNode, so a node that implements
      // ISceneNode in another class gets no name label.
      if (auto* SN = dynamic_cast<TSceneNode*>(rtl::GetObjectOf(S.Get()))) {
        SN->ConnectMouseEnter(TMouseEnterEvent(rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneMouseEnter)));
        SN->ConnectMouseExit(TMouseEnterEvent(rtl::MakeMethod(this, &TFrBeaconWardlingMap::SceneMouseExit)));
      }
    }
    if (dynamic_cast<TMap*>(D->GetEditingObject())) {
      const rtl::IPtr<INode> Scene = SceneNode();
      if (Scene) {
        // The link nodes are collected before the map joins the scene, because adding a child
        // changes the order of the siblings.
        const auto Links = TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Scene);
        Scene->AddChild(rtl::Supports<INode>(Node));
        if (!Links.empty()) {
          // The first link node is moved to the back of its parent once the new map is in place.
          // Its index is looked up only now, as the insertion may have shifted it.
          const rtl::IPtr<INode> First = rtl::Supports<INode>(Links.front());
          if (const rtl::IPtr<INode> Parent = First->GetParent()) Parent->MoveChildToBack(Parent->GetChildIndex(First));
        }
      }
      AddTab(D);
      // The first tab brings the scene's subtree into a shown tree; later maps join it node by node.
      if (!FLoadingProject && PgMaps->PageCount() == 1 && SceneTreeView->GetVisible()) FillTreeView();
    }
  }
  // While a project loads, nodes are not added to the tree one by one. An object without a parent
  // gets no entry here either.
  if (!FLoadingProject)
    if (const rtl::IPtr<IEditionObject> Parent = AnObject->GetParent())
      AddNodeToTreeView(rtl::Supports<INode>(AnObject->GetEditingInterface()), Parent->GetId());
}

// Takes back every handler of the form that EditObjectCreated gave the object, its inspector and its
// node: a command that keeps the object may outlive the form.
void TFrBeaconWardlingMap::UnhookEditObject(const rtl::IPtr<IEditionObject>& AnObject) {
  const rtl::IPtr<IDesigningObject> D = rtl::Supports<IDesigningObject>(AnObject);
  if (!D) return;
  if (auto* Design = dynamic_cast<TDesignObject*>(rtl::GetObjectOf(D.Get()))) {
    Design->SetOnShapeBeginRectUpdate({});
    Design->SetOnShapeEndRectUpdate({});
    Design->SetOnShapeBeginControlPointUpdate({});
    Design->SetOnShapeEndControlPointUpdate({});
  }
  if (const rtl::IPtr<IObjectInspector> Inspector = D->GetObjectInspector()) Inspector->SetOnPropertyChanged({});
  // One call drops all of the form's subscriptions on the node, the parent change and the mouse
  // events alike, because they are identified by the subscribing object.
  if (const rtl::IPtr<INode> N = rtl::Supports<INode>(D->GetEditingInterface())) N->DisconnectEventObject(this);
}

// Removes the traces of an object from the form. The handlers and cached pointers go first, then
// the tree entry, and last the tabs, whose canvases the scene may still refer to through its
// invalidator.
void TFrBeaconWardlingMap::EditObjectRemovedFromEditor(const rtl::IPtr<IEditionObject>& AnObject,
                                                       const rtl::IPtr<IEditionEngine>&) {
  const rtl::IPtr<INode> Node = rtl::Supports<INode>(AnObject->GetEditingInterface());
  // A command may keep the removed node past the form; its return hooks it again.
  UnhookEditObject(AnObject);
  if (Node) UpdateNodeFromConnections(Node, true, "", "");
  // With FScene cleared here, the map branch below no longer touches a scene that is itself being
  // removed.
  if (FScene && rtl::SameObject(FScene, AnObject)) FScene.Reset();
  if (FCurrentCamera && rtl::SameObject(FCurrentCamera, AnObject)) FCurrentCamera.Reset();
  if (vcl::TTreeNode* T = GetTreeViewNodeById(AnObject->GetId())) T->Delete();
  if (rtl::Supports<IScene>(Node)) {
    // The invalidator is built on a tab's canvas, and the tabs are about to be freed, so the scene
    // has to let go of it first.
    rtl::Supports<IScene>(Node)->SetInvalidator(nullptr);
    // The records go before their canvases: their histories and selections may still repaint.
    FMapsHistory.clear();
    while (PgMaps->PageCount() > 0) PgMaps->Pages(PgMaps->PageCount() - 1)->Free();
    FPropertyList->Clear();
  }
  if (dynamic_cast<TMap*>(AnObject->GetEditingObject())) {
    // The invalidator may belong to the page that is freed next. It is taken off for the removal
    // and replaced below by one for the canvas of the remaining active page.
    if (FScene) FScene->SetInvalidator(nullptr);
    const std::string Name = AnObject->GetName();
    if (vcl::TTabSheet* Page = GetPageByName(Name)) {
      // The record is erased while the page still exists, both because its caption is the key and
      // because the record may still repaint its canvas.
      FMapsHistory.erase(Page->GetCaption());
      Page->Free();
      // If the last map was removed there is no active page, and the scene stays without an
      // invalidator.
      if (PgMaps->GetActivePage() && FScene) {
        if (TCanvasControl* C = GetRenderControlByCurrentTab())
          FScene->SetInvalidator(rtl::IPtr<rtl::IInterface>(TVCLInvlaidator::Create(C).Get()));
        // Called directly so that the form switches its state to the page that became active.
        PgMapsChange(PgMaps);
      }
    }
  }
}

// --- connect maps -------------------------------------------------------------------------------------

void TFrBeaconWardlingMap::OpenPathConnectionsActionExecute(rtl::TObject*) {
  // Shows all maps together for the modal dialog that links them, then returns to the view of the
  // single active map. The current tab must have a record, otherwise nothing happens.
  TMapObjects* R = RecordByCurrentTab();
  if (!R) return;
  FActionStack->FinishActions();
  SelectObjectAction->SetChecked(true);
  const rtl::IPtr<INode> Scene = SceneNode();
  const auto Links = ConnectingNodes();
  const auto Maps = TNodeHelper::GetNodesWithSupport<IMap>(Scene);
  std::vector<rtl::IPtr<INode>> MapNodes;
  for (const auto& M : Maps) MapNodes.push_back(rtl::Supports<INode>(M));
  std::vector<rtl::IPtr<INode>> SelNodes;
  for (const auto& N : R->FSelection->GetSelectionNodes())
    if (const rtl::IPtr<INode> Node = rtl::Supports<INode>(N)) SelNodes.push_back(Node);
  const TModeSet Modes{TMode::Visible, TMode::Active};
  // The link node is switched on only if there is exactly one, and TRestore switches it off under
  // the same condition. Keep the two tests alike.
  if (Links.size() == 1) TNodeHelper::EnableModes({rtl::Supports<INode>(Links[0])}, Modes);
  TNodeHelper::EnableModes(MapNodes, Modes);
  // The current selection is hidden for the dialog. The list was copied beforehand, so TRestore
  // brings back these same nodes even if the selection has changed.
  TNodeHelper::DisableModes(SelNodes, Modes);
  // Whatever the dialog does, the form gets its view back: only the active map shown, no dialog.
  struct TRestore {
    TFrBeaconWardlingMap& Form;
    // References suffice because the lists are declared before Restore, and locals are destroyed
    // in reverse order.
    const std::vector<rtl::IPtr<IConnectingNodes>>& Links;
    const std::vector<rtl::IPtr<INode>>& MapNodes;
    const std::vector<rtl::IPtr<INode>>& SelNodes;
    TModeSet Modes;
    // Runs on normal return and also when creating, preparing or showing the dialog throws.
    ~TRestore() {
      if (Form.FConnectingEditor) Form.FConnectingEditor->Free();
      // Clearing the pointer is what lets PaintCanvas draw again.
      Form.FConnectingEditor = nullptr;
      if (Links.size() == 1) TNodeHelper::DisableModes({rtl::Supports<INode>(Links[0])}, Modes);
      // Every map is switched off first and the current tab's map is switched on last. In the
      // opposite order the active map would end up hidden.
      TNodeHelper::DisableModes(MapNodes, Modes);
      TNodeHelper::EnableModes(SelNodes, Modes);
      if (const rtl::IPtr<INode> Map = Form.MapNodeByName(Form.CurrentTabCaption()))
        TNodeHelper::EnableModes({Map}, Modes);
    }
  } Restore{*this, Links, MapNodes, SelNodes, Modes};
  // Created without an owner, so no other component frees it; TRestore does.
  FConnectingEditor = rtl::Create<TFrLinkPathEditor>(nullptr);
  FConnectingEditor->SetScene(FDesigner, FScene, FCurrentCamera);
  // Blocks until the dialog closes. Restore then goes out of scope, frees the dialog and resets
  // the modes.
  FConnectingEditor->ShowModal();
}

}  // namespace wardling::editor
