#pragma once
// TControl: a visual object with size, position, local transformation, opacity, visibility, hit
// testing, mouse events, painting through the scene's canvas, alignment of its children and the size
// hook DoSetSize. A control finds its canvas and its repaints through the IScene of its root (a form).
#include <string>
#include <vector>

#include "fmx/Graphics.h"
#include "fmx/Types.h"
#include "rtl/Interface.h"
#include "rtl/Value.h"

namespace fmx {

class TControl;
class TPopupMenu;

// What a form offers its controls.
struct IScene : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{7B1F0E52-3C4D-4A8E-9F21-6D5B8C0A1E93}");
  virtual TCanvas* GetCanvas() = 0;
  // A control asks for its area (in scene coordinates) to be painted again.
  virtual void AddUpdateRect(const TRectF& R) = 0;
};

class TControlSize : public rtl::TPersistent {
  OV_CLASS(TControlSize, rtl::TPersistent)
public:
  explicit TControlSize(const TSizeF& ASize = TSizeF()) : FSize(ASize) {}
  void Assign(rtl::TPersistent* Source) override;

  float GetWidth() const { return FSize.cx; }
  float GetHeight() const { return FSize.cy; }
  void SetWidth(float V);
  void SetHeight(float V);
  bool GetPlatformDefault() const { return FPlatformDefault; }
  void SetPlatformDefault(bool V);
  TSizeF Size() const { return FSize; }
  void SetSize(const TSizeF& V);
  // Changes the values without telling the control (used by the control itself).
  void SetSizeWithoutNotification(const TSizeF& V) { FSize = V; }

  rtl::TNotifyEvent OnChange;

private:
  void Changed();
  TSizeF FSize;
  bool FPlatformDefault = false;
};

using TMouseEvent = rtl::TMethod<void(rtl::TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TMouseMoveEvent = rtl::TMethod<void(rtl::TObject* Sender, TShiftState Shift, float X, float Y)>;
using TMouseWheelEvent = rtl::TMethod<void(rtl::TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled)>;
using TOnPaintEvent = rtl::TMethod<void(rtl::TObject* Sender, TCanvas* Canvas, const TRectF& ARect)>;

// What is dragged: its source control or component, files, or a value.
struct TDragObject {
  rtl::TObject* Source = nullptr;
  std::vector<std::string> Files;
  rtl::TValue Data;
};
enum class TDragOperation { None, Move, Copy, Link };
using TDragEnterEvent = rtl::TMethod<void(rtl::TObject* Sender, const TDragObject& Data, const TPointF& Point)>;
using TDragOverEvent = rtl::TMethod<void(rtl::TObject* Sender, const TDragObject& Data, const TPointF& Point,
                                         TDragOperation& Operation)>;
using TDragDropEvent = TDragEnterEvent;

class TControl : public TFmxObject {
  OV_CLASS(TControl, TFmxObject)
public:
  explicit TControl(rtl::TComponent* AOwner = nullptr);
  ~TControl() override;
  // Takes the default size from the most derived class (a constructor cannot).
  void AfterConstruction() override;

  // --- geometry ---
  float Width() const { return FSize->GetWidth(); }
  float Height() const { return FSize->GetHeight(); }
  void SetWidth(float V) { SetSize(V, Height()); }
  void SetHeight(float V) { SetSize(Width(), V); }
  void SetSize(float AWidth, float AHeight, bool APlatformDefault = false);
  void SetSize(const TSizeF& S) { SetSize(S.cx, S.cy); }
  TControlSize* GetSize() const { return FSize; }
  void SetSizeProp(TControlSize* V) { SetSize(V->GetWidth(), V->GetHeight(), V->GetPlatformDefault()); }
  TPosition* GetPosition() const { return FPosition; }
  void SetPosition(TPosition* V) { FPosition->Assign(V); }
  void SetBounds(float X, float Y, float AWidth, float AHeight);
  TRectF LocalRect() const { return {0, 0, Width(), Height()}; }
  TRectF BoundsRect() const;  // in the parent's coordinates (untransformed)
  virtual TSizeF GetDefaultSize() const { return {100, 100}; }
  virtual bool IsSizeStored() const;

  float GetRotationAngle() const { return FRotationAngle; }
  void SetRotationAngle(float V);
  bool IsRotationAngleStored() const { return FRotationAngle != 0; }
  TPosition* GetRotationCenter() const { return FRotationCenter; }
  void SetRotationCenter(TPosition* V) { FRotationCenter->Assign(V); }
  TPosition* GetScale() const { return FScale; }
  void SetScale(TPosition* V) { FScale->Assign(V); }
  TBounds* GetMargins() const { return FMargins; }
  void SetMargins(TBounds* V) { FMargins->Assign(V); }
  TBounds* GetPadding() const { return FPadding; }
  void SetPadding(TBounds* V) { FPadding->Assign(V); }

  // Local to parent: scale and rotation about the rotation centre, then the position.
  rtl::TMatrix LocalMatrix() const;
  rtl::TMatrix AbsoluteMatrix() const;
  TPointF AbsoluteToLocal(const TPointF& P) const;
  TPointF LocalToAbsolute(const TPointF& P) const;

  // --- appearance ---
  float GetOpacity() const { return FOpacity; }
  void SetOpacity(float V);  // limited to 0..1
  bool IsOpacityStored() const { return FOpacity != 1; }
  float AbsoluteOpacity() const;
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool V);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool V);
  bool GetHitTest() const { return FHitTest; }
  void SetHitTest(bool V) { FHitTest = V; }
  bool GetLocked() const { return FLocked; }
  void SetLocked(bool V) { FLocked = V; }
  bool GetClipChildren() const { return FClipChildren; }
  void SetClipChildren(bool V);
  bool GetClipParent() const { return FClipParent; }
  void SetClipParent(bool V) { FClipParent = V; }
  TAlignLayout GetAlign() const { return FAlign; }
  void SetAlign(TAlignLayout V);
  TAnchors GetAnchors() const { return FAnchors; }
  void SetAnchors(TAnchors V) { FAnchors = V; }
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor V) { FCursor = V; }
  TDragMode GetDragMode() const { return FDragMode; }
  void SetDragMode(TDragMode V) { FDragMode = V; }
  bool GetEnableDragHighlight() const { return FEnableDragHighlight; }
  void SetEnableDragHighlight(bool V) { FEnableDragHighlight = V; }
  // The menu a right click on the control pops up (or on a child without a menu of its own).
  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* V);

  // --- scene, painting ---
  IScene* Scene() const;
  // The canvas being painted on, or the scene's; nullptr when the control is on no scene.
  TCanvas* Canvas() const;
  TControl* ParentControl() const;
  // Asks the scene to paint this control again.
  virtual void Repaint();
  // Asks the scene to paint the part ARect (local coordinates) of this control again.
  virtual void InvalidateRect(const TRectF& ARect);
  // Paints the control and its children onto ACanvas with its local rectangle placed at ARect.
  void PaintTo(TCanvas* ACanvas, const TRectF& ARect);
  // Paints this control and its children on ACanvas under the current canvas matrix (used by the scene).
  void PaintInternal(TCanvas* ACanvas);

  // --- hit testing and input (coordinates local unless said otherwise) ---
  virtual bool PointInObjectLocal(float X, float Y);
  bool PointInObject(float AbsX, float AbsY);  // absolute (scene) coordinates
  // The topmost visible, enabled, hit-testing control under the absolute point (this one or a child).
  TControl* ObjectAtPoint(const TPointF& AbsPoint);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  virtual void MouseMove(TShiftState Shift, float X, float Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  virtual void MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled);
  virtual void Click();
  virtual void DblClick();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  // Pops up the popup menu of this control, or else of the nearest parent control that has one, at
  // the form point; answers whether a menu was shown.
  virtual bool ShowContextMenu(const TPointF& FormPoint);
  bool IsMouseOver() const { return FIsMouseOver; }
  bool Pressed() const { return FPressed; }

  void Loaded() override;

  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  rtl::TNotifyEvent OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnResize;
  TOnPaintEvent OnPainting, OnPaint;
  // Published for form files; the headless forms have no drag and drop that would raise them.
  TDragEnterEvent OnDragEnter;
  rtl::TNotifyEvent OnDragLeave, OnDragEnd;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

protected:
  // The size hook: ASize is the control's size object, the new values are ANewWidth and ANewHeight,
  // ALastWidth and ALastHeight return the size before the change. Answers whether the size changed; an
  // override may adjust ASize after calling the inherited one.
  virtual bool DoSetSize(TControlSize* ASize, bool ANewPlatformDefault, float ANewWidth, float ANewHeight,
                         float& ALastWidth, float& ALastHeight);
  virtual void Resize();
  virtual void Painting();
  virtual void Paint() {}
  virtual void AfterPaint() {}
  virtual void DoRealign();
  void Realign();
  void ParentChanged() override;
  void ChildrenChanged() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  // Repaints that the update bracket held back.
  void DoEndUpdate() override { Repaint(); }

private:
  void SizeChanged(rtl::TObject* Sender);
  void PositionChanged(rtl::TObject* Sender);
  void MatrixChanged(rtl::TObject* Sender);
  void BoundsChanged(rtl::TObject* Sender);
  void HandleSizeChanged();
  void SetSizeFromProperty(rtl::TObject* Sender);

  TPosition* FPosition;
  TControlSize* FSize;
  TPosition* FScale;
  TPosition* FRotationCenter;
  TBounds* FMargins;
  TBounds* FPadding;
  float FRotationAngle = 0;
  float FOpacity = 1;
  bool FVisible = true;
  bool FEnabled = true;
  bool FHitTest = true;
  bool FLocked = false;
  bool FClipChildren = false;
  bool FClipParent = false;
  TAlignLayout FAlign = TAlignLayout::None;
  TAnchors FAnchors = AnchorAlign;
  TCursor FCursor = crDefault;
  TDragMode FDragMode = TDragMode::dmManual;
  bool FEnableDragHighlight = true;
  bool FIsMouseOver = false;
  bool FPressed = false;
  bool FInSetSize = false;
  TSizeF FAckSize;  // the size the control last acted on
  bool FRealigning = false;
  TCanvas* FTempCanvas = nullptr;
  TPopupMenu* FPopupMenu = nullptr;
};

}  // namespace fmx

OV_ENUM_INFO(fmx::TDragOperation, "TDragOperation", "None", "Move", "Copy", "Link")
