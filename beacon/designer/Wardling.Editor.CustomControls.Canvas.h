#pragma once
// The drawing surface of a map and the small pieces the map editor and the connect-maps dialog build
// on: the canvas control (paints through a callback and tells clicks from drags), the modifier-key
// state handed to the tools, and the scene tree's node, which remembers the id of its scene object.
#include <cstdint>

#include "beacon/designer/Wardling.Editor.h"
#include "rtl/Guid.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Method.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"

namespace wardling::editor {

// Paint callback: the control and the canvas to draw on.
using TOnPaintEvent = rtl::TMethod<void(vcl::TWinControl* AControl, vcl::TCanvas* ACanvas)>;
// A short press and release: the released button, the shift state at the release, the press point.
using TOnClickEvent =
    rtl::TMethod<void(rtl::TObject* AControl, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y)>;

// Mouse input arrives in three kinds: a press is held back until the pointer leaves a 5-pixel circle
// around it or 300 ms pass (then OnMouseDown reports it, with the press point); a press released
// sooner is one OnClick instead of press and release; moves and releases come as usual. Times are
// read from the 32-bit millisecond counter, so a press across its wrap-around is timed alike.
class TCanvasControl : public vcl::TCustomControl {
  OV_CLASS(TCanvasControl, vcl::TCustomControl)
public:
  static constexpr uint32_t ClickTimeMs = 300;
  static constexpr float DragDistance = 5.0f;

  explicit TCanvasControl(rtl::TComponent* AOwner = nullptr);

  TOnPaintEvent GetOnPaint() const { return FOnPaintEvent; }
  void SetOnPaint(const TOnPaintEvent& Value) { FOnPaintEvent = Value; }
  // Takes the place of the inherited click event: a click is reported here, with its button, shift
  // state and press point, and the inherited one is left unset.
  TOnClickEvent OnClick;

  // Whether a press is held back, waiting to be reported as a press or a click.
  bool PressPending() const { return FPressPending; }

protected:
  void Paint() override;
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

private:
  uint32_t Elapsed() const;
  // Reports the held-back press with the shift state current now, and forgets it.
  void ReportPress(vcl::TShiftState Shift);

  TOnPaintEvent FOnPaintEvent;
  uint32_t FBeginLeftTime = 0;
  rtl::TPoint FInitialPoint;
  vcl::TMouseButton FDownButton = vcl::TMouseButton::mbLeft;
  bool FPressPending = false;
};

// The Shift and Control keys at the last mouse event of an editor window, read by its tools.
class TInputState : public rtl::TInterfacedObject, public IEditionInputState {
  OV_CLASS(TInputState, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IEditionInputState)
public:
  void SetControlEnabled(bool AValue) override { FControlEnabled = AValue; }
  bool GetControlEnabled() override { return FControlEnabled; }
  void SetShiftEnabled(bool AValue) override { FShiftEnabled = AValue; }
  bool GetShiftEnabled() override { return FShiftEnabled; }

private:
  bool FControlEnabled = false;
  bool FShiftEnabled = false;
};

// A node of the scene tree view; Id is the id of the scene object it shows (all zero at first).
class TSceneTreeNode : public vcl::TTreeNode {
  OV_CLASS(TSceneTreeNode, vcl::TTreeNode)
public:
  explicit TSceneTreeNode(vcl::TTreeNodes* AOwner) : vcl::TTreeNode(AOwner) {}
  const rtl::TGUID& GetId() const { return FId; }
  void SetId(const rtl::TGUID& Value) { FId = Value; }
  // Another scene tree node's id comes along with what every tree node copies.
  void Assign(rtl::TPersistent* Source) override;

private:
  rtl::TGUID FId{};
};

}  // namespace wardling::editor
