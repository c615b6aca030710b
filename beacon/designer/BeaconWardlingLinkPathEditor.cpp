/*
 * Shows a borrowed scene in a view of its own and turns mouse and keys into tools that run on it.
 * FormCreate builds the canvas, the selection and the tool stack; SetScene then remembers the
 * scene's view objects and puts its own in their place, and FormDestroy reverses that. Presses,
 * moves and releases go to the scene first and then to the tool on top of FActionStack, while a
 * click runs a short-lived select tool that never enters the stack. Clicks fill FSelection, and
 * the key handler reads it to link or unlink nodes.
 */
#include "beacon/designer/BeaconWardlingLinkPathEditor.h"

#include "beacon/designer/Wardling.Editor.Actions.h"
#include "beacon/designer/Wardling.Editor.Beacons.Actions.h"
#include "beacon/designer/Wardling.Editor.Classes.h"
#include "beacon/designer/Wardling.Editor.CommandStack.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.Selection.h"
#include "beacon/designer/Wardling.Editor.Scene.Selection.h"
#include "beacon/designer/Wardling.Editor.Scene.VCL.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/ClassBuilder.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TFrLinkPathEditor, "BeaconWardlingLinkPathEditor") {}

std::vector<rtl::IPtr<IMap>> GetMaps(const rtl::IPtr<INode>& ANode) {
  return TNodeHelper::GetNodesWithSupport<IMap>(ANode);
}

TFrLinkPathEditor::TFrLinkPathEditor(rtl::TComponent* AOwner) : vcl::TForm(AOwner) {
  SetName("FrLinkPathEditor");
  SetCaption(Caption);
  SetClientWidth(860);
  SetClientHeight(640);
  SetPosition(vcl::TPosition::poMainFormCenter);
  SetBorderIcons({vcl::TBorderIcon::biSystemMenu, vcl::TBorderIcon::biMaximize});
  SetKeyPreview(true);
  GetFont()->SetName("Tahoma");
  GetFont()->SetHeight(-11);
  OnCreate = rtl::MakeMethod(this, &TFrLinkPathEditor::FormCreate);
  OnDestroy = rtl::MakeMethod(this, &TFrLinkPathEditor::FormDestroy);
  OnMouseWheel = rtl::MakeMethod(this, &TFrLinkPathEditor::FormMouseWheel);
  OnKeyDown = rtl::MakeMethod(this, &TFrLinkPathEditor::FormKeyDown);
}

// Has to run before SetScene, which needs the canvas control. The flag set first is static, so it
// reaches beyond this dialog until FormDestroy sets it to true again.
void TFrLinkPathEditor::FormCreate(rtl::TObject*) {
  // Objects selected here show their frames without resize handles.
  TSelection::FAllowBoundsModification = false;
  FInputState = rtl::NewAs<IEditionInputState, TInputState>();
  FLayer = rtl::NewAs<ILayer, TGDIPViewLayer>();
  FCanvas = CreateGDIPCanvas();
  FSelection = rtl::NewAs<IEditionObjectSelection, TDesignSelection>(nullptr);
  FActionStack = rtl::NewAs<IActionStack, TActionStack>();
  FCanvasControl = rtl::Create<TCanvasControl>(this);
  FCanvasControl->SetName("CanvasControl");
  FCanvasControl->SetParent(this);
  FCanvasControl->SetAlign(vcl::TAlign::alClient);
  // Painting and resizing may be asked for before a scene is bound; both handlers return early in
  // that case.
  FCanvasControl->SetOnPaint(rtl::MakeMethod(this, &TFrLinkPathEditor::PaintCanvas));
  FCanvasControl->OnMouseDown = rtl::MakeMethod(this, &TFrLinkPathEditor::MouseDownTheCanvas);
  FCanvasControl->OnMouseMove = rtl::MakeMethod(this, &TFrLinkPathEditor::MouseOverTheCanvas);
  FCanvasControl->OnMouseUp = rtl::MakeMethod(this, &TFrLinkPathEditor::MouseUpTheCanvas);
  FCanvasControl->OnClick = rtl::MakeMethod(this, &TFrLinkPathEditor::MouseClickTheCanvas);
  FCanvasControl->OnResize = rtl::MakeMethod(this, &TFrLinkPathEditor::ResizedCanvasControl);
}

void TFrLinkPathEditor::SetScene(const rtl::IPtr<IDesignEngine>& ADesigner, const rtl::IPtr<IDesigningObject>& AScene,
                                 const rtl::IPtr<IDesigningObject>& ACamera) {
  // The scene's own viewport and invalidator are read before anything is replaced, since
  // FormDestroy has no other source for them.
  FOldViewport = rtl::Supports<IViewport>(AScene->GetViewport());
  FOldCamera = ACamera;
  FOldInvalidator = rtl::Supports<IInvalidateRegion>(AScene->GetInvalidator());
  FScene = AScene;
  FDesigner = ADesigner;

  // If the created object does not support the interface, FCamera stays null: the scene keeps its
  // current camera, and painting and focusing are skipped here.
  FCamera = rtl::Supports<IDesigningObject>(FDesigner->CreateObject(CameraClassName));
  if (FCamera) FCamera->SetAsCurrentCamera(FScene);
  // From here on the scene's redraw requests go to this dialog's canvas.
  FScene->SetInvalidator(TVCLInvlaidator::Create(FCanvasControl));
  FViewport = rtl::NewAs<IViewport, TViewport>();
  FScene->SetViewport(FViewport);

  const rtl::IPtr<INode> Root = rtl::Supports<INode>(FScene->GetEditingInterface());
  const auto Connecting = TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Root);
  if (Connecting.size() == 1) FConnectingNodes = Connecting.front();
  // The maps leave the origin, where the map editor shows each on its own tab, for the places the
  // user last gave them here.
  FMaps = GetMaps(Root);
  for (const rtl::IPtr<IMap>& Map : FMaps) Map->SetDisplacement(Map->GetRepresentationDisplacement());
  // Called directly, because the control may already have its final size and send no further
  // resize. It comes after the maps have moved, so that the rectangle it focuses holds the new
  // arrangement.
  ResizedCanvasControl(FCanvasControl);
}

// Without a preceding SetScene the map list is empty and FScene is null, so only the static flag
// is changed.
void TFrLinkPathEditor::FormDestroy(rtl::TObject*) {
  for (const rtl::IPtr<IMap>& Map : FMaps) {
    // Saved before the displacement is cleared. A map opened at (300, 0) and dragged to (500, 40)
    // keeps (500, 40) as its representation displacement and returns to (0, 0).
    Map->SetRepresentationDisplacement(Map->GetDisplacement());
    Map->SetDisplacement({0, 0});
  }
  if (FScene) {
    FScene->SetInvalidator(FOldInvalidator);
    FScene->SetViewport(FOldViewport);
    // The old camera becomes current before the dialog's camera is removed, so the scene is not
    // left with a removed object as its camera.
    if (FOldCamera) FOldCamera->SetAsCurrentCamera(FScene);
  }
  // The dialog's camera would otherwise stay registered with the map editor's engine, one more for
  // every opening.
  if (FCamera && FDesigner) FDesigner->RemoveObject(rtl::IPtr<IEditionObject>(FCamera), true);
  FCamera.Reset();
  TSelection::FAllowBoundsModification = true;
}

void TFrLinkPathEditor::ResizedCanvasControl(rtl::TObject*) {
  if (!FScene || !FViewport || !FCanvasControl) return;
  const rtl::TRect Client = FCanvasControl->GetClientRect();
  const float W = static_cast<float>(Client.Width());
  const float H = static_cast<float>(Client.Height());
  FViewport->SetScreenSize(W, H);
  // The viewport starts at 0, 0 and covers the whole client area, so mouse positions can go to the
  // scene as client pixels without conversion.
  FViewport->SetViewport(rtl::TRectF(0, 0, W, H));
  if (!FCamera) return;
  FCamera->SetFrustumAspectRatio(FScene->GetScreenAspectRatio());
  // Runs on every resize and frames the whole scene again, which replaces any pan or zoom the user
  // had set.
  FCamera->FocusRect(FScene, FScene->GetRect(), 1.01f);
}

void TFrLinkPathEditor::PaintCanvas(vcl::TWinControl* AControl, vcl::TCanvas* ACanvas) {
  if (!FCamera || !FLayer || !FScene) return;
  PaintSceneOnControl(FScene, FLayer, FCanvas, AControl, ACanvas, GetFont());
}

// FInputState is one object handed to the tools, so the mouse handlers refresh it before they
// start or update one.
void TFrLinkPathEditor::SetInputState(vcl::TShiftState Shift) {
  FInputState->SetControlEnabled(Shift.Contains(vcl::TShiftStateItem::ssCtrl));
  FInputState->SetShiftEnabled(Shift.Contains(vcl::TShiftStateItem::ssShift));
}

namespace {
rtl::TPointF PointOf(int X, int Y) { return rtl::TPointF(static_cast<float>(X), static_cast<float>(Y)); }
}  // namespace

void TFrLinkPathEditor::MouseDownTheCanvas(rtl::TObject*, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                                           int Y) {
  SetInputState(Shift);
  const rtl::TPointF P = PointOf(X, Y);
  FScene->MouseDown(P);
  // The camera tool goes on top of the stack and is begun by the block below with this same press.
  // Its command stack is null, so panning is not recorded.
  if (Button == vcl::TMouseButton::mbMiddle)
    FActionStack->PushAction(rtl::NewAs<IEditionAction, TMoveCameraAction>(
        rtl::IPtr<IEditionEngine>(FDesigner), FScene, rtl::IPtr<ICommandStack>(), FCamera));
  if (const rtl::IPtr<IEditionAction> Tool = FActionStack->GetCurrentAction()) {
    // A tool that accepts the press takes it alone. One that refuses is removed, and a left press
    // then goes on to try a map move.
    if (Tool->BeginAction(P, FInputState)) return;
    FActionStack->PopAction();
  }
  if (Button != vcl::TMouseButton::mbLeft) return;
  // Only whole maps move here, on a command stack of the tool's own: no map's history sees it.
  const rtl::IPtr<IEditionAction> Move = rtl::NewAs<IEditionAction, TMoveOrSelectObjectAction>(
      false, FDesigner, FSelection, FScene, TCommandStack::Create(), std::vector<rtl::TClass>{},
      std::vector<rtl::TClass>{TMap::StaticClass()});
  // Pushed only once it has begun, so a press that hits nothing movable leaves no idle tool on the
  // stack. The click handler passes true where this tool gets false, which makes that one select
  // only.
  if (Move->BeginAction(P, FInputState)) FActionStack->PushAction(Move);
}

void TFrLinkPathEditor::MouseOverTheCanvas(rtl::TObject*, vcl::TShiftState Shift, int X, int Y) {
  SetInputState(Shift);
  if (!FScene) return;
  // A move event names no button, so dragging is derived from the buttons held in Shift. The
  // current tool is updated either way and is told which case it is.
  const bool Dragging = Shift.Contains(vcl::TShiftStateItem::ssLeft) || Shift.Contains(vcl::TShiftStateItem::ssMiddle) ||
                        Shift.Contains(vcl::TShiftStateItem::ssRight);
  const rtl::TPointF P = PointOf(X, Y);
  FScene->MouseMove(P, Dragging);
  if (const rtl::IPtr<IEditionAction> Tool = FActionStack->GetCurrentAction()) Tool->UpdateAction(P, Dragging);
}

void TFrLinkPathEditor::MouseUpTheCanvas(rtl::TObject*, vcl::TMouseButton, vcl::TShiftState Shift, int X, int Y) {
  SetInputState(Shift);
  const rtl::TPointF P = PointOf(X, Y);
  FScene->MouseUp(P);
  // The tool decides whether it stays: true from EndAction keeps it for the next press, false
  // removes it.
  if (const rtl::IPtr<IEditionAction> Tool = FActionStack->GetCurrentAction())
    if (!Tool->EndAction(P)) FActionStack->PopAction();
}

// Shift adds the clicked node to the selection: the select tool toggles it (as for Ctrl) and whatever
// the toggle took away is selected again, so several nodes of different maps can be gathered for C
// and D. A plain click selects that node alone; a click never moves anything.
void TFrLinkPathEditor::MouseClickTheCanvas(rtl::TObject*, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                                            int Y) {
  SetInputState(Shift);
  const bool Adding = Button == vcl::TMouseButton::mbLeft && Shift.Contains(vcl::TShiftStateItem::ssShift);
  // Copied before the tool runs, because the toggle may take objects out of the selection and
  // KeepSelected needs the earlier state.
  const std::vector<rtl::IPtr<IEditionObject>> Before = Adding ? FSelection->GetSelectionObjects()
                                                               : std::vector<rtl::IPtr<IEditionObject>>{};
  // Makes the select tool toggle instead of replacing the selection; the SetInputState call at the
  // end puts the real Ctrl state back.
  if (Adding) FInputState->SetControlEnabled(true);
  const rtl::TPointF P = PointOf(X, Y);
  const rtl::IPtr<IEditionAction> Select = rtl::NewAs<IEditionAction, TMoveOrSelectObjectAction>(
      true, FDesigner, FSelection, FScene, TCommandStack::Create(), std::vector<rtl::TClass>{},
      std::vector<rtl::TClass>{TMapPathNode::StaticClass()});
  // Begin, update and end run at one point with no dragging, so the tool goes through its whole
  // life within this call.
  Select->BeginAction(P, FInputState);
  Select->UpdateAction(P, false);
  Select->EndAction(P);
  if (Adding) KeepSelected(Before);
  SetInputState(Shift);
}

// The objects of ABefore selected again, ahead of what was added, in their old order.
void TFrLinkPathEditor::KeepSelected(const std::vector<rtl::IPtr<IEditionObject>>& ABefore) {
  // A copy, taken before Clear; it also holds references to the objects while the selection is
  // empty.
  const std::vector<rtl::IPtr<IEditionObject>> After = FSelection->GetSelectionObjects();
  bool Dropped = false;
  for (const rtl::IPtr<IEditionObject>& O : ABefore) Dropped = Dropped || !FSelection->Contains(O);
  // If nothing was lost the selection is left untouched. With A and B selected, a click on C gives
  // A, B, C and ends here; a click on B leaves A, so the list is rebuilt as A, B.
  if (!Dropped) return;
  FSelection->Clear();
  for (const rtl::IPtr<IEditionObject>& O : ABefore) FSelection->Add(O);
  for (const rtl::IPtr<IEditionObject>& O : After)
    if (!FSelection->Contains(O)) FSelection->Add(O);
}

void TFrLinkPathEditor::FormMouseWheel(rtl::TObject*, vcl::TShiftState, int WheelDelta, rtl::TPoint, bool&) {
  // One wheel notch is 120 on Windows, so a turn forward passes -0.12 and a turn back 0.12.
  TMoveCameraAction::Zoom(FCamera, FScene, -static_cast<float>(WheelDelta) * 0.001f);
}


// With key preview every key of the dialog comes here first; no modifier is looked at.
void TFrLinkPathEditor::FormKeyDown(rtl::TObject*, uint16_t& Key, vcl::TShiftState) {
  if (Key != ConnectKey && Key != DisconnectKey) return;
  // The check above lets just two keys through, so comparing with one of them is enough: true
  // connects, false disconnects.
  TConnectNodesAction::ConnectNodesFromDiffernetPaths(FScene, FSelection, Key == ConnectKey);
  FCanvasControl->Invalidate();
}

}  // namespace wardling::editor
