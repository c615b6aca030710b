/*
 * Gives visual controls their size, placement, painting, hit testing, mouse state and child
 * alignment. The small property objects a control owns report edits through handlers: placement
 * changes lead to a repaint, size changes pass through SetSize, and margins or padding lead to
 * Realign. Coordinates become absolute by multiplying local matrices up the chain of parent
 * controls. Repaint requests go up to the nearest object offering IScene, while painting comes
 * down through PaintInternal, which recurses into the children. Flags guard sizing and aligning,
 * as both can trigger themselves again.
 */
#include "fmx/Controls.h"

#include <algorithm>
#include <cmath>

#include "fmx/Menus.h"
#include "rtl/Math.h"

namespace fmx {

namespace {
// The test rtl::TMatrix::Inverse applies (a determinant, in double, that is 0 or not finite means no
// inverse), so a point is mapped back only when the mapping is real.
bool HasInverse(const rtl::TMatrix& M) {
  const double A11 = M.m11, A12 = M.m12, A13 = M.m13, A21 = M.m21, A22 = M.m22, A23 = M.m23, A31 = M.m31,
               A32 = M.m32, A33 = M.m33;
  const double Det = A11 * (A22 * A33 - A23 * A32) - A12 * (A21 * A33 - A23 * A31) + A13 * (A21 * A32 - A22 * A31);
  return Det != 0 && std::isfinite(Det);
}
}  // namespace

// --- TControlSize ----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TControlSize, "FMX.Controls") {
  B.Property("Width", &TControlSize::GetWidth, &TControlSize::SetWidth);
  B.Property("Height", &TControlSize::GetHeight, &TControlSize::SetHeight);
  B.Property("PlatformDefault", &TControlSize::GetPlatformDefault, &TControlSize::SetPlatformDefault).Default(0);
}

void TControlSize::Assign(rtl::TPersistent* Source) {
  auto* S = dynamic_cast<TControlSize*>(Source);
  if (!S) return rtl::TPersistent::Assign(Source);
  FSize = S->FSize;
  FPlatformDefault = S->FPlatformDefault;
  Changed();
}

void TControlSize::SetWidth(float V) {
  if (FSize.cx == V) return;
  FSize.cx = V;
  Changed();
}

void TControlSize::SetHeight(float V) {
  if (FSize.cy == V) return;
  FSize.cy = V;
  Changed();
}

void TControlSize::SetPlatformDefault(bool V) {
  if (FPlatformDefault == V) return;
  FPlatformDefault = V;
  Changed();
}

void TControlSize::SetSize(const TSizeF& V) {
  if (FSize == V) return;
  FSize = V;
  Changed();
}

void TControlSize::Changed() {
  if (OnChange) OnChange(this);
}

// --- TControl --------------------------------------------------------------------------------------

// Published by the descendants that show them; triggers read these by name.
OV_DEFINE_CLASS(TControl, "FMX.Controls") {
  B.ReadOnly("IsMouseOver", &TControl::IsMouseOver);
  B.ReadOnly("Pressed", &TControl::Pressed);
}

TControl::TControl(rtl::TComponent* AOwner)
    : TFmxObject(AOwner), FPosition(new TPosition), FSize(new TControlSize), FScale(new TPosition({1, 1})),
      FRotationCenter(new TPosition({0.5f, 0.5f})), FMargins(new TBounds), FPadding(new TBounds) {
  FPosition->OnChange = rtl::MakeMethod(this, &TControl::PositionChanged);
  FSize->OnChange = rtl::MakeMethod(this, &TControl::SetSizeFromProperty);
  FScale->OnChange = rtl::MakeMethod(this, &TControl::MatrixChanged);
  FRotationCenter->OnChange = rtl::MakeMethod(this, &TControl::MatrixChanged);
  FMargins->OnChange = rtl::MakeMethod(this, &TControl::BoundsChanged);
  FPadding->OnChange = rtl::MakeMethod(this, &TControl::BoundsChanged);
}

TControl::~TControl() {
  delete FPosition;
  delete FSize;
  delete FScale;
  delete FRotationCenter;
  delete FMargins;
  delete FPadding;
}

void TControl::AfterConstruction() {
  TFmxObject::AfterConstruction();
  // Set silently, so construction causes no resize or realign. FAckSize must match it, since
  // SetSizeFromProperty uses that field as the size before an edit.
  FSize->SetSizeWithoutNotification(GetDefaultSize());
  FAckSize = FSize->Size();
}

void TControl::SetSize(float AWidth, float AHeight, bool APlatformDefault) {
  if (!(AWidth > 0)) AWidth = 0;  // negative and NaN sizes count as empty
  if (!(AHeight > 0)) AHeight = 0;
  float LastW = Width(), LastH = Height();
  bool Changed;
  // Marks that the size object is being written from here, so its notification does not start a
  // second SetSize. The flag is cleared on the exception path too; if it stayed set, later edits
  // of the size properties would be ignored.
  FInSetSize = true;
  try {
    Changed = DoSetSize(FSize, APlatformDefault, AWidth, AHeight, LastW, LastH);
  } catch (...) {
    FInSetSize = false;
    throw;
  }
  FInSetSize = false;
  // Runs after the flag is cleared, so an OnResize handler may change the size again.
  if (Changed) HandleSizeChanged();
}

bool TControl::DoSetSize(TControlSize* ASize, bool ANewPlatformDefault, float ANewWidth, float ANewHeight,
                         float& ALastWidth, float& ALastHeight) {
  ALastWidth = ASize->GetWidth();
  ALastHeight = ASize->GetHeight();
  const bool Changed = ANewWidth != ALastWidth || ANewHeight != ALastHeight ||
                       ANewPlatformDefault != ASize->GetPlatformDefault();
  if (Changed) {
    ASize->SetSizeWithoutNotification({ANewWidth, ANewHeight});
    ASize->SetPlatformDefault(ANewPlatformDefault);  // FInSetSize keeps this from re-entering
  }
  return Changed;
}

void TControl::SetSizeFromProperty(rtl::TObject*) {
  if (FInSetSize) return;
  // The size object already holds the new values (set through its own properties); take them back and
  // pass them through the size hook like any other change.
  const TSizeF New = FSize->Size();
  // Without this step DoSetSize would compare the new size with itself and see no change. Going
  // from 100 to 150 wide, New holds 150, the object goes back to 100, and SetSize then finds the
  // difference.
  FSize->SetSizeWithoutNotification(FAckSize);
  SetSize(New.cx, New.cy, FSize->GetPlatformDefault());
}

void TControl::HandleSizeChanged() {
  FAckSize = FSize->Size();
  Resize();
  Realign();
  // An aligned control shares room with its siblings, so the parent lays them out again. When the
  // parent is itself placing this control, its FRealigning flag makes the call return at once.
  if (FAlign != TAlignLayout::None)
    if (TControl* P = ParentControl()) P->Realign();
  Repaint();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

bool TControl::IsSizeStored() const {
  const TSizeF D = GetDefaultSize();
  return Width() != D.cx || Height() != D.cy;
}

void TControl::SetBounds(float X, float Y, float AWidth, float AHeight) {
  FPosition->SetPoint({X, Y});
  SetSize(AWidth, AHeight);
}

TRectF TControl::BoundsRect() const {
  return {FPosition->GetX(), FPosition->GetY(), FPosition->GetX() + Width(), FPosition->GetY() + Height()};
}

void TControl::SetRotationAngle(float V) {
  if (FRotationAngle == V) return;
  FRotationAngle = V;
  MatrixChanged(this);
}

rtl::TMatrix TControl::LocalMatrix() const {
  const float SX = FScale->GetX(), SY = FScale->GetY();
  // The rotation centre is a fraction of the size, multiplied by the scale because rotation is
  // applied after scaling. At 100 by 50 with scale 2 and centre 0.5, C is (100, 50).
  const TPointF C{FRotationCenter->GetX() * Width() * SX, FRotationCenter->GetY() * Height() * SY};
  rtl::TMatrix M = rtl::TMatrix::CreateScaling(SX, SY);
  if (FRotationAngle != 0)
    M = M * rtl::TMatrix::CreateTranslation(-C.X, -C.Y) *
        rtl::TMatrix::CreateRotation(rtl::DegToRad(FRotationAngle)) * rtl::TMatrix::CreateTranslation(C.X, C.Y);
  return M * rtl::TMatrix::CreateTranslation(FPosition->GetX(), FPosition->GetY());
}

// The chain ends at a parent that is not a TControl, so absolute coordinates are those of whatever
// holds the topmost control.
rtl::TMatrix TControl::AbsoluteMatrix() const {
  const TControl* P = ParentControl();
  return P ? LocalMatrix() * P->AbsoluteMatrix() : LocalMatrix();
}

TPointF TControl::AbsoluteToLocal(const TPointF& P) const { return AbsoluteMatrix().Inverse().Transform(P); }
TPointF TControl::LocalToAbsolute(const TPointF& P) const { return AbsoluteMatrix().Transform(P); }

void TControl::SetOpacity(float V) {
  if (!(V >= 0)) V = 0;  // NaN too: it would pass a range check and make every paint undefined
  V = rtl::EnsureRange(V, 0.0f, 1.0f);
  if (FOpacity == V) return;
  FOpacity = V;
  Repaint();
}

// Opacities multiply down the tree: 0.5 inside 0.5 gives 0.25.
float TControl::AbsoluteOpacity() const {
  const TControl* P = ParentControl();
  return P ? FOpacity * P->AbsoluteOpacity() : FOpacity;
}

void TControl::SetVisible(bool V) {
  if (FVisible == V) return;
  FVisible = V;
  if (TControl* P = ParentControl(); P && FAlign != TAlignLayout::None) P->Realign();
  // Repaint would return at once for a control that was just hidden, so the area is handed to the
  // scene directly.
  if (IScene* S = Scene()) S->AddUpdateRect(TRectF(LocalToAbsolute({0, 0}), LocalToAbsolute({Width(), Height()}), true));
}

void TControl::SetEnabled(bool V) {
  if (FEnabled == V) return;
  FEnabled = V;
  Repaint();
}

void TControl::SetClipChildren(bool V) {
  if (FClipChildren == V) return;
  FClipChildren = V;
  Repaint();
}

void TControl::SetAlign(TAlignLayout V) {
  if (FAlign == V) return;
  FAlign = V;
  // Also runs when V is None, so siblings can take the room that becomes free.
  if (TControl* P = ParentControl()) P->Realign();
}

// The search begins with the object itself and gives null when nothing up the chain offers the
// interface, so callers must check. The cast is there because GetInterface is not callable on a
// const object.
IScene* TControl::Scene() const {
  for (const TFmxObject* P = this; P; P = P->Parent()) {
    void* Obj = nullptr;
    if (const_cast<TFmxObject*>(P)->GetInterface(IScene::IID, &Obj)) return static_cast<IScene*>(Obj);
  }
  return nullptr;
}

TCanvas* TControl::Canvas() const {
  // Set during PaintInternal. It wins over the scene's canvas, so that PaintTo can draw onto
  // another one.
  if (FTempCanvas) return FTempCanvas;
  IScene* S = Scene();
  return S ? S->GetCanvas() : nullptr;
}

TControl* TControl::ParentControl() const { return dynamic_cast<TControl*>(Parent()); }

void TControl::Repaint() {
  if (!FVisible || IsUpdating() || IsLoading() || IsDestroying()) return;
  IScene* S = Scene();
  if (!S) return;
  const rtl::TMatrix M = AbsoluteMatrix();
  TRectF R(M.Transform({0, 0}), M.Transform({Width(), Height()}), true);
  S->AddUpdateRect(R);
}

void TControl::InvalidateRect(const TRectF& ARect) {
  if (!FVisible || IsUpdating() || IsLoading() || IsDestroying()) return;
  IScene* S = Scene();
  if (!S) return;
  const rtl::TMatrix M = AbsoluteMatrix();
  // All four corners are mapped, since after a rotation any of them can be the outermost. The loop
  // then builds the upright box around them.
  const TPointF C[4] = {M.Transform(ARect.TopLeft()), M.Transform({ARect.Right, ARect.Top}),
                        M.Transform(ARect.BottomRight()), M.Transform({ARect.Left, ARect.Bottom})};
  TRectF R(C[0], C[0], true);
  for (const TPointF& P : C)
    R = TRectF(std::min(R.Left, P.X), std::min(R.Top, P.Y), std::max(R.Right, P.X), std::max(R.Bottom, P.Y));
  S->AddUpdateRect(R);
}

void TControl::PositionChanged(rtl::TObject*) { MatrixChanged(this); }

// The new placement is already in effect here, so the first call covers the new spot; the parent's
// repaint covers the one the control has left.
void TControl::MatrixChanged(rtl::TObject*) {
  Repaint();
  if (TControl* P = ParentControl()) P->Repaint();
}

// Serves margins and padding alike: padding moves this control's children, margins move the
// control within its parent, so both levels are aligned.
void TControl::BoundsChanged(rtl::TObject*) {
  Realign();
  if (TControl* P = ParentControl()) P->Realign();
}

void TControl::Painting() {}

void TControl::PaintInternal(TCanvas* ACanvas) {
  if (!FVisible || !ACanvas) return;
  ACanvas->SaveState();
  ACanvas->MultiplyMatrix(LocalMatrix());
  // The old value is kept because painting can nest, for instance when a paint handler calls
  // PaintTo on the same control.
  TCanvas* Saved = FTempCanvas;
  FTempCanvas = ACanvas;
  try {
    // Comes after the local matrix, because LocalRect is in local coordinates. It also limits the
    // control's own painting, not just that of its children.
    if (FClipChildren) ACanvas->IntersectClipRect(LocalRect());
    Painting();
    if (OnPainting) OnPainting(this, ACanvas, LocalRect());
    Paint();
    if (OnPaint) OnPaint(this, ACanvas, LocalRect());
    for (int I = 0; I < ChildrenCount(); ++I)
      if (auto* C = dynamic_cast<TControl*>(Children(I))) C->PaintInternal(ACanvas);
    AfterPaint();
  } catch (...) {
    FTempCanvas = Saved;
    ACanvas->RestoreState();
    throw;
  }
  FTempCanvas = Saved;
  ACanvas->RestoreState();
}

void TControl::PaintTo(TCanvas* ACanvas, const TRectF& ARect) {
  if (!ACanvas) return;
  // An outermost BeginScene resets the matrix, so it has to come before Matrix() is read below.
  ACanvas->BeginScene();
  ACanvas->SaveState();
  // A side of 0 keeps the factor 1 and avoids a division by zero. A 100 by 50 control drawn into
  // 200 by 100 gets 2 and 2.
  const float SX = Width() > 0 ? ARect.Width() / Width() : 1, SY = Height() > 0 ? ARect.Height() / Height() : 1;
  // Place the local rectangle at ARect: undo the control's own placement, then map onto ARect.
  ACanvas->SetMatrix(LocalMatrix().Inverse() * rtl::TMatrix::CreateScaling(SX, SY) *
                     rtl::TMatrix::CreateTranslation(ARect.Left, ARect.Top) * ACanvas->Matrix());
  try {
    // PaintInternal puts LocalMatrix in front of the matrix set above, where it cancels with the
    // inverse.
    PaintInternal(ACanvas);
  } catch (...) {
    ACanvas->RestoreState();
    ACanvas->EndScene();
    throw;
  }
  ACanvas->RestoreState();
  ACanvas->EndScene();
}

bool TControl::PointInObjectLocal(float X, float Y) { return LocalRect().Contains({X, Y}); }

bool TControl::PointInObject(float AbsX, float AbsY) {
  const rtl::TMatrix M = AbsoluteMatrix();
  // Without an inverse (a zero scale, a NaN angle) the control covers no area and paints nothing;
  // mapping the point back through the identity that Inverse falls back to would hit it anyway.
  if (!HasInverse(M)) return false;
  const TPointF L = M.Inverse().Transform({AbsX, AbsY});
  return PointInObjectLocal(L.X, L.Y);
}

// Children are asked first and in reverse painting order, so the topmost one wins. A hidden or
// disabled control takes its whole subtree out of the search; one without FHitTest just lets the
// point through itself, and its children can still be hit.
TControl* TControl::ObjectAtPoint(const TPointF& AbsPoint) {
  if (!FVisible || !FEnabled) return nullptr;
  for (int I = ChildrenCount() - 1; I >= 0; --I)
    if (auto* C = dynamic_cast<TControl*>(Children(I)))
      if (TControl* Hit = C->ObjectAtPoint(AbsPoint)) return Hit;
  return FHitTest && PointInObject(AbsPoint.X, AbsPoint.Y) ? this : nullptr;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  // Set before the handler here and cleared after the handler in MouseUp, so the handlers of both
  // events see Pressed as true for the left button.
  if (Button == TMouseButton::mbLeft) FPressed = true;
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, float X, float Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
  if (Button == TMouseButton::mbLeft) FPressed = false;
}

void TControl::MouseWheel(TShiftState Shift, int WheelDelta, bool& Handled) {
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, Handled);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::DoMouseEnter() {
  // Changed before the handler and the triggers run, so that they read the new value.
  FIsMouseOver = true;
  if (OnMouseEnter) OnMouseEnter(this);
  StartTriggerAnimation(this, "IsMouseOver");
  ApplyTriggerEffect(this, "IsMouseOver");
}

void TControl::DoMouseLeave() {
  FIsMouseOver = false;
  if (OnMouseLeave) OnMouseLeave(this);
  StartTriggerAnimation(this, "IsMouseOver");
  ApplyTriggerEffect(this, "IsMouseOver");
}

void TControl::SetPopupMenu(TPopupMenu* V) {
  if (V == FPopupMenu) return;
  // The control asks the menu to announce its destruction, and Notification then clears the
  // pointer so it cannot dangle. The registration with the old menu is withdrawn first.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = V;
  if (V) V->FreeNotification(this);
}

void TControl::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TFmxObject::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// Climbs to the nearest control with a menu. That control, not the one where the search began,
// becomes the popup component; false means no menu in the chain.
bool TControl::ShowContextMenu(const TPointF& FormPoint) {
  if (FPopupMenu) {
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(FormPoint.X, FormPoint.Y);
    return true;
  }
  TControl* P = ParentControl();
  return P && P->ShowContextMenu(FormPoint);
}

void TControl::Loaded() {
  // The base call comes first: Realign does nothing while IsLoading() holds, so alignment put off
  // during loading is made up here.
  TFmxObject::Loaded();
  Realign();
}

void TControl::ParentChanged() { Repaint(); }

void TControl::ChildrenChanged() { Realign(); }

void TControl::Realign() {
  // Placing a child goes through SetBounds, whose size change asks the parent to realign again.
  // The flag stops that recursion. It is cleared on an exception too, or later calls would be
  // ignored.
  if (FRealigning || IsLoading() || IsDestroying()) return;
  FRealigning = true;
  try {
    DoRealign();
  } catch (...) {
    FRealigning = false;
    throw;
  }
  FRealigning = false;
}

void TControl::DoRealign() {
  TRectF R = FPadding->PaddingRect(LocalRect());
  std::vector<TControl*> Items;
  for (int I = 0; I < ChildrenCount(); ++I)
    if (auto* C = dynamic_cast<TControl*>(Children(I)); C && C->FVisible && C->FAlign != TAlignLayout::None)
      Items.push_back(C);
  auto Place = [](TControl* C, float X, float Y, float W, float H) {
    // W and H describe the slot including margins. A slot 100 wide with margins 5 left and 10
    // right puts the child at X + 5 with width 85; a slot smaller than its margins gives 0, not a
    // negative size.
    const TRectF M = C->FMargins->Rect();
    C->SetBounds(X + M.Left, Y + M.Top, std::max(0.0f, W - M.Left - M.Right), std::max(0.0f, H - M.Top - M.Bottom));
  };
  // Edges first (top and bottom, then left and right), the remaining room for the others.
  for (TControl* C : Items) {
    // In a 200 by 100 control without padding or margins, a Top child 20 high takes the first 20
    // rows, a Left child 50 wide then gets 50 by 80 below it, and a Client child the remaining 150
    // by 80.
    const TRectF M = C->FMargins->Rect();
    const float H = C->Height() + M.Top + M.Bottom;
    if (C->FAlign == TAlignLayout::Top) {
      Place(C, R.Left, R.Top, R.Width(), H);
      R.Top += H;
    } else if (C->FAlign == TAlignLayout::Bottom) {
      Place(C, R.Left, R.Bottom - H, R.Width(), H);
      R.Bottom -= H;
    }
  }
  // This pass starts after the top and bottom strips are cut, so a Left child that precedes a Top
  // one in the list still sits below it.
  for (TControl* C : Items) {
    const TRectF M = C->FMargins->Rect();
    const float W = C->Width() + M.Left + M.Right;
    if (C->FAlign == TAlignLayout::Left) {
      Place(C, R.Left, R.Top, W, R.Height());
      R.Left += W;
    } else if (C->FAlign == TAlignLayout::Right) {
      Place(C, R.Right - W, R.Top, W, R.Height());
      R.Right -= W;
    }
  }
  for (TControl* C : Items) {
    const TRectF M = C->FMargins->Rect();
    const float W = C->Width() + M.Left + M.Right, H = C->Height() + M.Top + M.Bottom;
    switch (C->FAlign) {
      case TAlignLayout::Client: Place(C, R.Left, R.Top, R.Width(), R.Height()); break;
      // Uses the whole control, ignoring padding and the strips taken by edge children.
      case TAlignLayout::Contents: Place(C, 0, 0, Width(), Height()); break;
      case TAlignLayout::Center:
        // W and H include the margins, which Place takes off again, so the child keeps its own
        // size.
        Place(C, R.Left + (R.Width() - W) / 2, R.Top + (R.Height() - H) / 2, W, H);
        break;
      case TAlignLayout::HorzCenter: Place(C, R.Left + (R.Width() - W) / 2, R.Top, W, R.Height()); break;
      case TAlignLayout::VertCenter: Place(C, R.Left, R.Top + (R.Height() - H) / 2, R.Width(), H); break;
      default: break;
    }
  }
}

}  // namespace fmx
