#pragma once
// TOvSplitter: a graphic control between two aligned controls that the user drags. It resizes
// nothing itself: while the user drags it shows a translucent overlay where the splitter would land,
// lets its owner limit the movement (OnCanResize), and on release reports the movement
// (OnResizeDone), and the owner resizes its controls.
//
// On this windowing layer:
// - the mouse counts as over the splitter from the first mouse message it gets (the layer sends no
//   mouse-enter message by itself; CM_MOUSEENTER and CM_MOUSELEAVE are honoured when they come);
// - while dragging, the parent's window holds the mouse capture and hands its mouse messages to the
//   splitter, as the class library does for a capturing graphic control;
// - the overlay is a borderless form that never takes the focus, filled with OverlayColor and carrying
//   its blend value (OverlayAlpha); the layer does not compose windows, so the blend is recorded;
// - controls have no margins here, so AdjacentControl uses their bounds; there are no VCL styles.
#include <cstdint>

#include "rtl/Method.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

namespace penmark {

enum class TOvSplitterDirection { sdLeftRight, sdUpDown };
enum class TOvSplitterMouseoverState { moNone, moMouseOver, moDrag };

class TOvSplitter;

using TOvSplitterCanResizeEvent = rtl::TMethod<void(TOvSplitter* Sender, int32_t& Movement)>;
using TOvSplitterResizeDoneEvent = rtl::TMethod<void(TOvSplitter* Sender, int32_t Movement)>;
using TOvSplitterPaintEvent =
    rtl::TMethod<void(TOvSplitter* Sender, vcl::TCanvas* Canvas, const rtl::TRect& ARect,
                      TOvSplitterDirection Direction, TOvSplitterMouseoverState MouseState)>;
using TOvSplitterOverlayPaintEvent = rtl::TMethod<void(TOvSplitter* Sender, vcl::TCanvas* Canvas,
                                                       const rtl::TRect& ARect, TOvSplitterDirection Direction)>;

// The drag overlay: borderless, never active, placed in screen coordinates.
class TOvSplitterOverlay : public vcl::TForm {
  OV_CLASS(TOvSplitterOverlay, vcl::TForm)
public:
  explicit TOvSplitterOverlay(TOvSplitter* Splitter);
  bool GetAlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool Value) { FAlphaBlend = Value; }
  uint8_t GetAlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t Value) { FAlphaBlendValue = Value; }
  bool CanFocus() const override { return false; }

private:
  void OverlayPaint(rtl::TObject* Sender);

  TOvSplitter* FSplitter;
  bool FAlphaBlend = false;
  uint8_t FAlphaBlendValue = 255;
};

class TOvSplitter : public vcl::TGraphicControl {
  OV_CLASS(TOvSplitter, vcl::TGraphicControl)
public:
  static constexpr int32_t DefaultSize = 6;
  static constexpr uint8_t DefaultOverlayAlpha = 128;

  explicit TOvSplitter(rtl::TComponent* AOwner = nullptr);
  // A drag still running is ended without a report (its overlay freed, the capture released): an
  // assertion here would end the process when the splitter's owner frees it.
  void BeforeDestruction() override;

  // Only alTop, alBottom, alLeft and alRight: anything else raises "Alignment cannot be client, none,
  // or custom" and changes nothing. A change of direction keeps the size along the new direction.
  vcl::TAlign GetAlign() const;
  void SetAlign(vcl::TAlign Value);
  TOvSplitterDirection GetDirection() const;
  // The width (sdLeftRight) or the height (sdUpDown).
  int32_t GetSize() const;
  void SetSize(int32_t Value);

  uint8_t GetOverlayAlpha() const { return FOverlayAlpha; }
  void SetOverlayAlpha(uint8_t Value) { FOverlayAlpha = Value; }
  vcl::TColor GetOverlayColor() const { return FOverlayColor; }
  void SetOverlayColor(vcl::TColor Value) { FOverlayColor = Value; }

  // The enabled, visible control aligned on the same axis just beyond the splitter's alignment edge;
  // nil when there is none.
  vcl::TControl* GetAdjacentControl() const;

  TOvSplitterMouseoverState GetMouseState() const { return FMouseState; }
  // The drag overlay, nil unless dragging.
  TOvSplitterOverlay* GetOverlay() const { return FOverlay; }

  TOvSplitterCanResizeEvent OnCanResize;
  TOvSplitterResizeDoneEvent OnResizeDone;
  TOvSplitterPaintEvent OnPaint;
  TOvSplitterOverlayPaintEvent OnOverlayPaint;

  void WndProc(win::TMessage& Message) override;

protected:
  void Paint() override;
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  void MouseMove(vcl::TShiftState Shift, int X, int Y) override;
  void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

private:
  friend class TOvSplitterOverlay;

  void SetMouseState(TOvSplitterMouseoverState Value);
  int32_t MovementAt(int X, int Y);
  // The splitter's bounds moved by Movement along its direction, in screen coordinates.
  rtl::TRect OverlayRect(int32_t Movement) const;
  void PlaceOverlay(const rtl::TRect& ScreenRect);
  // Gives the capture and the parent's window procedure back.
  void ReleaseMouse();
  // ReleaseMouse, frees the overlay and forgets the drag point.
  void EndDrag();
  // The parent's window procedure while dragging: its mouse messages go to the splitter.
  void ParentWndProc(win::TMessage& Message);

  TOvSplitterMouseoverState FMouseState = TOvSplitterMouseoverState::moNone;
  rtl::TPoint FMouseDownPos{-1, -1};
  TOvSplitterOverlay* FOverlay = nullptr;
  vcl::TColor FOverlayColor = vcl::cl3DDkShadow;
  uint8_t FOverlayAlpha = DefaultOverlayAlpha;
  vcl::TWinControl* FCaptureParent = nullptr;
  vcl::TWndMethod FParentWndProc;
};

}  // namespace penmark
