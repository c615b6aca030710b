#pragma once
// The connect-maps dialog: every map of the project side by side in one view of the map editor's
// scene, which it borrows while it is open (viewport, invalidator and current camera are its own in
// that time and given back when it goes). Maps are dragged apart, path nodes selected by clicks
// (Shift adds), C connects and D disconnects the selected nodes of different maps; the middle button
// pans and the wheel zooms. Nothing done here reaches a map's undo history: the tools it runs record
// on command stacks of their own, and the arrangement is written into the maps when it closes.
#include <cstdint>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.CustomControls.Canvas.h"
#include "beacon/designer/Wardling.Editor.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "vcl/Forms.h"

namespace wardling::editor {

// Every node of ANode's subtree (ANode first, then depth first in child order) that is a map.
std::vector<rtl::IPtr<IMap>> GetMaps(const rtl::IPtr<INode>& ANode);

class TFrLinkPathEditor : public vcl::TForm {
  OV_CLASS(TFrLinkPathEditor, vcl::TForm)
public:
  static constexpr const char* Caption = "Connect Paths Editor";
  // The scene graph's camera class, by the qualified name the engine creates objects from.
  static constexpr const char* CameraClassName = "System.Beacon.Wardling.Scene.Classes.TCamera";

  explicit TFrLinkPathEditor(rtl::TComponent* AOwner = nullptr);

  // Binds the map editor's engine and scene (the design object of the scene root) and the camera
  // current in the map editor. Called once, before the form is shown.
  void SetScene(const rtl::IPtr<IDesignEngine>& ADesigner, const rtl::IPtr<IDesigningObject>& AScene,
                const rtl::IPtr<IDesigningObject>& ACamera);

  void FormCreate(rtl::TObject* Sender);
  // Stores the arrangement in the maps, puts them back at the origin and gives the scene back.
  void FormDestroy(rtl::TObject* Sender);
  void PaintCanvas(vcl::TWinControl* AControl, vcl::TCanvas* ACanvas);
  void ResizedCanvasControl(rtl::TObject* Sender);
  void MouseDownTheCanvas(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void MouseOverTheCanvas(rtl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
  void MouseUpTheCanvas(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void MouseClickTheCanvas(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
  void FormMouseWheel(rtl::TObject* Sender, vcl::TShiftState Shift, int WheelDelta, rtl::TPoint MousePos,
                      bool& Handled);
  // C connects, D disconnects the selected path nodes across maps.
  void FormKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
  static constexpr uint16_t ConnectKey = 0x43;
  static constexpr uint16_t DisconnectKey = 0x44;

  TCanvasControl* GetCanvasControl() const { return FCanvasControl; }
  rtl::IPtr<IEditionObjectSelection> GetSelection() const { return FSelection; }
  rtl::IPtr<IDesigningObject> GetCamera() const { return FCamera; }
  const std::vector<rtl::IPtr<IMap>>& GetBoundMaps() const { return FMaps; }

private:
  void SetInputState(vcl::TShiftState Shift);
  void KeepSelected(const std::vector<rtl::IPtr<IEditionObject>>& ABefore);

  rtl::IPtr<IViewport> FOldViewport;
  rtl::IPtr<IDesigningObject> FOldCamera;
  rtl::IPtr<IInvalidateRegion> FOldInvalidator;
  rtl::IPtr<IEditionObjectSelection> FSelection;
  rtl::IPtr<IActionStack> FActionStack;
  rtl::IPtr<IDesignEngine> FDesigner;
  rtl::IPtr<IEditionInputState> FInputState;
  rtl::IPtr<IDesigningObject> FCamera;
  rtl::IPtr<ICanvas> FCanvas;
  rtl::IPtr<ILayer> FLayer;
  TCanvasControl* FCanvasControl = nullptr;
  rtl::IPtr<IDesigningObject> FScene;
  rtl::IPtr<IViewport> FViewport;
  std::vector<rtl::IPtr<IMap>> FMaps;
  rtl::IPtr<IConnectingNodes> FConnectingNodes;
};

}  // namespace wardling::editor
