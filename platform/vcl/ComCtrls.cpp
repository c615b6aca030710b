/*
 * Implements a track bar, a tool bar with its buttons, a page control with its sheets, and a strip
 * of tabs. Setters store a value, then repaint or lay out again; mouse and key handlers go through
 * the same setters, so limits and events apply to them too. Tool buttons find their bar through
 * their parent and ask it to rearrange when their width may change. A sheet and its page control
 * point at each other, and TTabSheet::SetPageControl keeps both sides in step. Tab rectangles are
 * computed on demand and shared by painting and hit testing.
 */
#include "vcl/ComCtrls.h"

#include <algorithm>
#include <cstdlib>

#include "ComponentRef.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TextFormat.h"

namespace vcl {

OV_DEFINE_CLASS(TTrackBar, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TToolButton, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TToolBar, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TTabSheet, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TPageControl, "Vcl.ComCtrls") {}
OV_DEFINE_CLASS(TTabSet, "Vcl.Tabs") {}

namespace {
constexpr uint16_t VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
constexpr int ThumbSize = 10;  // track bar thumb, pixels along the track
constexpr int TrackMargin = 8;  // space before the first and after the last position
constexpr int SeparatorWidth = 6;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// TTrackBar

TTrackBar::TTrackBar(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 150, 45);
  SetTabStop(true);
  SetParentBackground(true);
}

// Moves the other end along when the range would turn inside out, because std::clamp in
// SetPosition needs FMin <= FMax. From 0..10, a minimum of 20 gives 20..20 and pulls the position
// to 20.
void TTrackBar::SetMin(int Value) {
  FMin = Value;
  if (FMax < FMin) FMax = FMin;
  SetPosition(FPosition);
  Invalidate();
}

void TTrackBar::SetMax(int Value) {
  FMax = Value;
  if (FMin > FMax) FMin = FMax;
  SetPosition(FPosition);
  Invalidate();
}

// Values outside the range are clamped, so callers may pass FPosition plus or minus a step
// unchecked. OnChange fires only when the clamped value differs, which includes a move forced by
// SetMin or SetMax.
void TTrackBar::SetPosition(int Value) {
  Value = std::clamp(Value, FMin, FMax);
  if (Value == FPosition) return;
  FPosition = Value;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
  FTickStyle = Value;
  Invalidate();
}

// Stores the tick without checking it against the range; Paint filters, so a tick outside the
// range shows up once the range grows to include it.
void TTrackBar::SetTick(int Value) {
  FTicks.push_back(Value);
  Invalidate();
}

void TTrackBar::ClearTicks() {
  FTicks.clear();
  Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  // The early return matters: the width and height are swapped below, so setting the same
  // orientation again would turn the control.
  if (Value == FOrientation) return;
  FOrientation = Value;
  SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
}

// Converts a point to the nearest position, limited to the ends of the track. At width 150 the
// track is 150 - 2 * 8 = 134 long; X = 82 gives 74 / 134 = 0.55, which on a range of 0..10 rounds
// to 6. A track with no length or a range of one value gives FMin.
int TTrackBar::PositionAt(int X, int Y) const {
  const bool H = FOrientation == TTrackBarOrientation::trHorizontal;
  const int Length = (H ? GetWidth() : GetHeight()) - 2 * TrackMargin;
  const int At = (H ? X : Y) - TrackMargin;
  if (Length <= 0 || FMax == FMin) return FMin;
  const double Fraction = std::clamp(static_cast<double>(At) / Length, 0.0, 1.0);
  return FMin + static_cast<int>(Fraction * (FMax - FMin) + 0.5);
}

// The reverse of PositionAt: the pixel of the thumb's centre along the track. The product is taken
// in 64 bits so a wide range does not overflow int. Position 3 of 0..10 on a track of 134 gives 8
// + 40 = 48.
int TTrackBar::ThumbAt() const {
  const bool H = FOrientation == TTrackBarOrientation::trHorizontal;
  const int Length = (H ? GetWidth() : GetHeight()) - 2 * TrackMargin;
  return TrackMargin + (FMax == FMin ? 0 : static_cast<int>(static_cast<int64_t>(FPosition - FMin) * Length / (FMax - FMin)));
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  // On the thumb the drag starts; elsewhere on the channel the thumb steps a page towards the point.
  const int At = FOrientation == TTrackBarOrientation::trHorizontal ? X : Y, Thumb = ThumbAt();
  if (std::abs(At - Thumb) <= ThumbSize / 2) {
    FTracking = true;
    return;
  }
  const int Target = PositionAt(X, Y);
  // The step is cut short at the clicked position, so the thumb does not jump past the pointer.
  // With position 8 and page size 2, a click at 3 moves to 6, while a click at 7 moves to 7.
  SetPosition(At < Thumb ? std::max(Target, FPosition - FPageSize) : std::min(Target, FPosition + FPageSize));
}

void TTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  inherited::MouseMove(Shift, X, Y);
  // A move without the left button held ends the drag, even if the button was released where this
  // control did not see it.
  if (FTracking && Shift.Contains(TShiftStateItem::ssLeft))
    SetPosition(PositionAt(X, Y));
  else
    FTracking = false;
}

// Reads Key after the inherited handler, so a key that handler has replaced is judged by its new
// value. Arrow keys work the same in both orientations, and SetPosition does the clamping. Handled
// keys are set to 0 to mark them as used, even if the position was already at its end.
void TTrackBar::KeyDown(uint16_t& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  int To = FPosition;
  switch (Key) {
    case VK_LEFT: case VK_UP: To = FPosition - 1; break;
    case VK_RIGHT: case VK_DOWN: To = FPosition + 1; break;
    case VK_PRIOR: To = FPosition - FPageSize; break;
    case VK_NEXT: To = FPosition + FPageSize; break;
    case VK_HOME: To = FMin; break;
    case VK_END: To = FMax; break;
    default: return;
  }
  SetPosition(To);
  Key = 0;
}

void TTrackBar::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  C->GetBrush()->SetColor(BackgroundColor());
  C->FillRect(R);
  const bool H = FOrientation == TTrackBarOrientation::trHorizontal;
  const int Length = (H ? R.Width() : R.Height()) - 2 * TrackMargin;
  // The track lies at a third of the thickness, which leaves room for ticks beyond it: at height
  // 45 the centre is 15 and ticks run from 25 to 29.
  const int Mid = (H ? R.Height() : R.Width()) / 3;
  // Uses the same formula as ThumbAt, so the thumb is drawn where MouseDown looks for it; a change
  // to one must be made to the other.
  auto Along = [&](int Pos) {
    return TrackMargin + (FMax == FMin ? 0 : static_cast<int>(static_cast<int64_t>(Pos - FMin) * Length / (FMax - FMin)));
  };
  C->GetBrush()->SetColor(clWindow);
  C->GetPen()->SetColor(clBtnShadow);
  if (H)
    C->Rectangle(TrackMargin, Mid - 2, TrackMargin + Length, Mid + 2);
  else
    C->Rectangle(Mid - 2, TrackMargin, Mid + 2, TrackMargin + Length);
  C->GetPen()->SetColor(clBtnText);
  // Ticks: every Frequency positions (tsAuto), the ends and the ones set (tsManual), none (tsNone).
  std::vector<int> Ticks;
  if (FTickStyle == TTickStyle::tsAuto)
    for (int P = FMin; P <= FMax && Ticks.size() <= 1000; P += FFrequency) Ticks.push_back(P);
  else if (FTickStyle == TTickStyle::tsManual) {
    Ticks = {FMin, FMax};
    for (int P : FTicks)
      if (P > FMin && P < FMax) Ticks.push_back(P);
  }
  for (int P : Ticks) {
    const int A = Along(P);
    if (H) {
      C->MoveTo(A, Mid + 10);
      C->LineTo(A, Mid + 14);
    } else {
      C->MoveTo(Mid + 10, A);
      C->LineTo(Mid + 14, A);
    }
  }
  const int T = Along(FPosition);
  C->GetBrush()->SetColor(clHighlight);
  C->GetPen()->SetColor(clHighlight);
  if (H)
    C->Rectangle(T - ThumbSize / 2, Mid - 8, T + ThumbSize / 2, Mid + 8);
  else
    C->Rectangle(Mid - 8, T - ThumbSize / 2, Mid + 8, T + ThumbSize / 2);
}

// ---------------------------------------------------------------------------------------------------
// TToolButton

TToolButton::TToolButton(rtl::TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

TToolButton::~TToolButton() { SetDropdownMenu(nullptr); }

TToolBar* TToolButton::GetToolBar() const { return dynamic_cast<TToolBar*>(GetParent()); }

// The style decides the width: a drop-down needs room for its arrow and a separator keeps its own
// width, hence the new arrangement.
void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  if (TToolBar* B = GetToolBar()) B->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  // With captions the image is part of the width a button needs.
  if (TToolBar* B = GetToolBar(); B && B->GetShowCaptions()) B->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetDown(bool Value) {
  if (Value == FDown) return;
  FDown = Value;
  // One button of a group is down at a time: its neighbours in the same run of grouped buttons rise.
  if (FDown && FGrouped)
    if (TToolBar* B = GetToolBar()) {
      const int N = B->ButtonCount();
      int Self = -1;
      for (int I = 0; I < N; ++I)
        if (B->Buttons(I) == this) Self = I;
      for (int Step : {-1, 1})
        for (int I = Self + Step; I >= 0 && I < N; I += Step) {
          TToolButton* O = B->Buttons(I);
          // The walk stops at the first button that is not a grouped check button, so a separator
          // splits groups. In A, B, separator, C, pressing B raises A and leaves C as it is. FDown
          // is written directly, so the neighbours do not start walks of their own.
          if (!O->FGrouped || O->FStyle != TToolButtonStyle::tbsCheck) break;
          O->FDown = false;
          O->Invalidate();
        }
    }
  Invalidate();
}

void TToolButton::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (TToolBar* B = GetToolBar()) B->ArrangeButtons();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
  ReplaceReference(this, FDropdownMenu, Value);
}

// Clears the pointer when the menu is removed, so CheckMenuDropdown finds null and opens nothing.
void TToolButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

void TToolButton::TextChanged() {
  if (TToolBar* B = GetToolBar(); B && B->GetShowCaptions()) B->ArrangeButtons();
  Invalidate();
}

void TToolButton::ActionChange(TBasicAction* Sender) {
  inherited::ActionChange(Sender);
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
    SetImageIndex(A->GetImageIndex());
    // Down follows Checked whatever the style: a plain button of a grouped auto-check action rises
    // when another action of the group is checked.
    SetDown(A->GetChecked());
  }
}

// Opens the menu at the button's lower left corner, in screen coordinates. The popup component is
// set first so that it is in place while the menu is open. Returns false when there is no menu.
bool TToolButton::CheckMenuDropdown() {
  if (!FDropdownMenu) return false;
  const rtl::TPoint P = ClientToScreen(rtl::TPoint{0, GetHeight()});
  FDropdownMenu->SetPopupComponent(this);
  FDropdownMenu->Popup(P.X, P.Y);
  return true;
}

void TToolButton::Click() {
  // A grouped check button stays down when clicked again; it rises only when another of its group
  // goes down or SetDown(false) is called. An ungrouped one toggles.
  if (FStyle == TToolButtonStyle::tbsCheck) SetDown(FGrouped ? true : !FDown);
  // Read before the inherited click, so a handler that changes OnClick or the action does not
  // affect this click. The menu opens only for a drop-down button that has neither.
  const bool HasHandler = OnClick || GetAction();
  inherited::Click();
  if (FStyle == TToolButtonStyle::tbsDropDown && !HasHandler) CheckMenuDropdown();
}

// Gives the width ArrangeButtons uses. The bar's CaptionedWidth already includes the 12 pixels for
// a drop-down arrow and is returned as it is; the shared width and the plain button width do not,
// so they are added here. Auto-sizing has an effect only while captions are shown.
int TToolButton::LayoutWidth() const {
  if (FStyle == TToolButtonStyle::tbsSeparator || FStyle == TToolButtonStyle::tbsDivider) return GetWidth();
  TToolBar* B = GetToolBar();
  if (!B) return GetWidth();
  if (FAutoSize && B->GetShowCaptions()) return B->CaptionedWidth(this);
  // With captions the buttons that do not size themselves share the width of the widest caption, so
  // no caption is cut.
  int W = B->GetShowCaptions() ? B->CommonButtonWidth() : B->GetButtonWidth();
  if (FStyle == TToolButtonStyle::tbsDropDown) W += 12;
  return W;
}

void TToolButton::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  TToolBar* B = GetToolBar();
  if (FStyle == TToolButtonStyle::tbsSeparator || FStyle == TToolButtonStyle::tbsDivider) {
    C->GetPen()->SetColor(clBtnShadow);
    C->MoveTo(R.Width() / 2, R.Top + 2);
    C->LineTo(R.Width() / 2, R.Bottom - 2);
    return;
  }
  if (FDown) {
    C->GetBrush()->SetColor(clBtnHighlight);
    C->FillRect(R);
    C->GetBrush()->SetColor(clBtnShadow);
    C->FrameRect(R);
  }
  TCustomImageList* Images = B ? B->GetImages() : nullptr;
  // Without an image the caption starts at these defaults. An image moves the text to its right in
  // list mode, or below it otherwise.
  int TextLeft = R.Left + 2, TextTop = R.Top;
  if (Images && FImageIndex >= 0) {
    const bool List = B->GetList();
    const int X = List || !B->GetShowCaptions() ? R.Left + 3 : (R.Width() - Images->GetWidth()) / 2;
    const int Y = List || !B->GetShowCaptions() ? (R.Height() - Images->GetHeight()) / 2 : R.Top + 2;
    DrawListImage(C, Images, FImageIndex, X, Y, IsEnabledChain());
    if (List)
      TextLeft = X + Images->GetWidth() + 4;
    else
      TextTop = Y + Images->GetHeight();
  }
  if (B && B->GetShowCaptions() && !GetCaption().empty()) {
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    C->SetFont(GetFont());
    if (!IsEnabledChain()) C->GetFont()->SetColor(clGrayText);
    rtl::TRect T(TextLeft, TextTop, R.Right - 2, R.Bottom);
    DrawText(C, GetCaption(), T, DT_SINGLELINE | DT_VCENTER | (B->GetList() ? DT_LEFT : DT_CENTER));
  }
  if (FStyle == TToolButtonStyle::tbsDropDown) {
    // The arrow is centred 6 pixels from the right edge, the middle of the 12 pixels added for a
    // drop-down.
    const int MX = R.Right - 6, MY = R.Height() / 2;
    C->GetBrush()->SetColor(clBtnText);
    C->GetPen()->SetColor(clBtnText);
    C->Polygon({{MX - 3, MY - 1}, {MX + 3, MY - 1}, {MX, MY + 2}});
  }
}

// ---------------------------------------------------------------------------------------------------
// TToolBar

TToolBar::TToolBar(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 150, 29);
  SetAlign(TAlign::alTop);
}

TToolBar::~TToolBar() { SetImages(nullptr); }

int TToolBar::ButtonCount() const {
  int N = 0;
  for (int I = 0; I < ControlCount(); ++I)
    if (dynamic_cast<TToolButton*>(Controls(I))) ++N;
  return N;
}

// Index counts only the tool buttons among the bar's controls, in control order, so it can differ
// from the index in Controls. Out of range gives null. Each call scans from the start.
TToolButton* TToolBar::Buttons(int Index) const {
  int N = 0;
  for (int I = 0; I < ControlCount(); ++I)
    if (auto* B = dynamic_cast<TToolButton*>(Controls(I))) {
      if (N == Index) return B;
      ++N;
    }
  return nullptr;
}

void TToolBar::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(this, FImages, Value)) return;
  ArrangeButtons();
}

void TToolBar::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FImages) FImages = nullptr;
}

void TToolBar::SetShowCaptions(bool Value) {
  if (Value == FShowCaptions) return;
  FShowCaptions = Value;
  ArrangeButtons();
}

void TToolBar::SetList(bool Value) {
  FList = Value;
  ArrangeButtons();
}

void TToolBar::SetButtonWidth(int Value) {
  FButtonWidth = std::max(1, Value);
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(int Value) {
  FButtonHeight = std::max(1, Value);
  ArrangeButtons();
}

void TToolBar::SetIndent(int Value) {
  FIndent = std::max(0, Value);
  ArrangeButtons();
}

void TToolBar::SetBorderWidth(int Value) {
  FBorderWidth = std::max(0, Value);
  ArrangeButtons();
}

void TToolBar::SetAutoSize(bool Value) {
  FAutoSize = Value;
  ArrangeButtons();
}

// Measures one button with its own font, without the hotkey mark. An image of 16 and a text of 30
// make 22 and 38: side by side in list mode that is 60, stacked it is the larger, 38. A drop-down
// adds 12, and the result is at least 8.
int TToolBar::CaptionedWidth(const TToolButton* Button) {
  TCanvas* C = GetCanvas();
  C->SetFont(Button->GetFont());
  const int Text = Button->GetCaption().empty() ? 0 : C->TextWidth(StripHotkey(Button->GetCaption())) + 8;
  const int Image = FImages && Button->GetImageIndex() >= 0 ? FImages->GetWidth() + 6 : 0;
  int W = FList ? Image + Text : std::max(Image, Text);
  if (Button->GetStyle() == TToolButtonStyle::tbsDropDown) W += 12;
  return std::max(W, 8);
}

// The width shared by visible buttons that do not size themselves, at least FButtonWidth. The 12
// arrow pixels are taken off because LayoutWidth adds them back for drop-downs: captioned widths
// of 38 and 50 with an arrow both count as 38.
int TToolBar::CommonButtonWidth() {
  int W = FButtonWidth;
  for (int I = 0; I < ButtonCount(); ++I) {
    TToolButton* B = Buttons(I);
    const bool Sep = B->GetStyle() == TToolButtonStyle::tbsSeparator || B->GetStyle() == TToolButtonStyle::tbsDivider;
    if (!Sep && B->GetVisible() && !B->GetAutoSize())
      W = std::max(W, CaptionedWidth(B) - (B->GetStyle() == TToolButtonStyle::tbsDropDown ? 12 : 0));
  }
  return W;
}

void TToolBar::AlignControls(rtl::TRect& Rect) {
  inherited::AlignControls(Rect);
  ArrangeButtons();
}

// Places the visible buttons in one row from left to right, without wrapping; hidden ones take no
// space and keep their old bounds.
void TToolBar::ArrangeButtons() {
  // Changing bounds below can lead back here through AlignControls; the flag turns such nested
  // calls into no-ops.
  if (FArranging) return;
  FArranging = true;
  try {
    int X = FBorderWidth + FIndent, Height = FButtonHeight;
    // Stacked captions need room below the image: a 16-pixel image asks for a height of at least
    // 36.
    if (FShowCaptions && !FList && FImages) Height = std::max(Height, FImages->GetHeight() + 20);
    for (int I = 0; I < ButtonCount(); ++I) {
      TToolButton* B = Buttons(I);
      if (!B->GetVisible()) continue;
      const bool Sep = B->GetStyle() == TToolButtonStyle::tbsSeparator || B->GetStyle() == TToolButtonStyle::tbsDivider;
      const int W = Sep ? (B->GetWidth() > 0 ? B->GetWidth() : SeparatorWidth) : B->LayoutWidth();
      B->SetBounds(X, FBorderWidth, W, Height);
      X += W;
    }
    if (FAutoSize) {
      // An aligned bar changes only its thickness, since its length follows from the alignment.
      // Other alignments take the length from the buttons, where X is now the right end of the
      // last one.
      if (GetAlign() == TAlign::alLeft || GetAlign() == TAlign::alRight)
        SetBounds(GetLeft(), GetTop(), Height + 2 * FBorderWidth, GetHeight());
      else if (GetAlign() == TAlign::alTop || GetAlign() == TAlign::alBottom)
        SetBounds(GetLeft(), GetTop(), GetWidth(), Height + 2 * FBorderWidth);
      else
        SetBounds(GetLeft(), GetTop(), X + FBorderWidth, Height + 2 * FBorderWidth);
    }
  } catch (...) {
    // Without this reset, one exception would leave the flag set and the bar would ignore later
    // requests to arrange.
    FArranging = false;
    throw;
  }
  FArranging = false;
  Invalidate();
}

void TToolBar::Paint() {
  if (FTransparent && GetParent()) return;
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(GetClientRect());
}

// ---------------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(rtl::TComponent* AOwner) : TCustomControl(AOwner) { SetAlign(TAlign::alClient); }

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

// The order matters. RemovePage runs while FPageControl still names the old control, because the
// search for the next page asks this sheet for its index there. The parent is set before
// InsertPage, which shows or hides the sheet and realigns.
void TTabSheet::SetPageControl(TPageControl* Value) {
  if (Value == FPageControl) return;
  if (FPageControl) FPageControl->RemovePage(this);
  FPageControl = Value;
  SetParent(Value);
  if (FPageControl) FPageControl->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool Value) {
  if (Value == FTabVisible) return;
  FTabVisible = Value;
  if (FPageControl) FPageControl->Invalidate();
}

// Gives -1 without a page control. A sheet missing from the list would give the page count, which
// FindNextPage treats like no page.
int TTabSheet::GetPageIndex() const {
  if (!FPageControl) return -1;
  const auto& P = FPageControl->FPages;
  return static_cast<int>(std::find(P.begin(), P.end(), this) - P.begin());
}

// ---------------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  SetImages(nullptr);
  // Cuts the link from each sheet, so that a sheet destroyed or moved later does not call
  // RemovePage on a control that is gone.
  for (TTabSheet* P : std::vector<TTabSheet*>(FPages)) P->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FPages[static_cast<size_t>(Index)];
}

// Appends the sheet. The first one becomes active without OnChanging or OnChange; those events
// belong to SetActivePage.
void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  // The first sheet becomes the active page; later ones start hidden behind it.
  if (!FActivePage) {
    FActivePage = Page;
    Page->SetVisible(true);
  } else {
    Page->SetVisible(false);
  }
  Realign();
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  const bool WasActive = Page == FActivePage;
  // Looked up before the erase, while the sheet still has an index. Of A, B, C, removing B
  // activates C and removing C wraps round to A. A lone sheet finds itself, which becomes null
  // below. Sheets with hidden tabs count as well.
  TTabSheet* Next = WasActive ? FindNextPage(Page, true, false) : nullptr;
  std::erase(FPages, Page);
  if (WasActive) {
    FActivePage = Next == Page ? nullptr : Next;
    if (FActivePage) FActivePage->SetVisible(true);
  }
  Invalidate();
}

void TPageControl::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FImages) FImages = nullptr;
}

void TPageControl::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(this, FImages, Value)) return;
  Invalidate();
}

void TPageControl::SetTabHeight(int Value) {
  FTabHeight = std::max(0, Value);
  Realign();
  Invalidate();
}

// Ignores a sheet of another control; null is accepted and leaves no page active. OnChanging may
// refuse before anything has changed. The new sheet is shown before the old one is hidden, and
// OnChange comes last, when the switch is complete.
void TPageControl::SetActivePage(TTabSheet* Value) {
  if (Value && Value->FPageControl != this) return;
  if (Value == FActivePage) return;
  bool Allow = true;
  if (OnChanging) OnChanging(this, Allow);
  if (!Allow) return;
  TTabSheet* Old = FActivePage;
  FActivePage = Value;
  if (Value) {
    Value->SetVisible(true);
    Value->BringToFront();
  }
  if (Old) Old->SetVisible(false);
  Invalidate();
  if (OnChange) OnChange(this);
}

int TPageControl::GetActivePageIndex() const { return FActivePage ? FActivePage->GetPageIndex() : -1; }

// An index out of range selects no page, whereas Pages throws for one.
void TPageControl::SetActivePageIndex(int Value) {
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
  if (FPages.empty()) return nullptr;
  const int N = PageCount();
  int Start = CurPage ? CurPage->GetPageIndex() : -1;
  // With no usable start, the first step lands on page 0 going forward, or on the last page going
  // back.
  if (Start < 0 || Start >= N) Start = GoForward ? N - 1 : 0;
  int I = Start;
  // Takes N steps, so the starting page itself is tried last and is returned if no other
  // qualifies. With three pages, going forward from 2 tries 0, 1, 2.
  for (int Step = 0; Step < N; ++Step) {
    I = GoForward ? (I + 1) % N : (I + N - 1) % N;
    TTabSheet* P = FPages[static_cast<size_t>(I)];
    if (!CheckTabVisible || P->FTabVisible) return P;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  if (TTabSheet* P = FindNextPage(FActivePage, GoForward, CheckTabVisible)) SetActivePage(P);
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> R;
  for (TTabSheet* P : FPages)
    if (P->FTabVisible) R.push_back(P);
  return R;
}

// Index counts visible tabs, not pages: with pages A, B, C and B's tab hidden, index 1 is C. Texts
// 30 and 40 wide without images give widths 42 and 52, so the second tab spans 44 to 96. The loop
// needs no end test because Index has been checked.
rtl::TRect TPageControl::TabRect(int Index) {
  const std::vector<TTabSheet*> Tabs = VisibleTabs();
  if (Index < 0 || Index >= static_cast<int>(Tabs.size())) return {};
  TCanvas* C = GetCanvas();
  C->SetFont(GetFont());
  const int H = FTabHeight > 0 ? FTabHeight : C->TextHeight("Wg") + 6;
  int X = 2;
  for (int I = 0;; ++I) {
    int W = C->TextWidth(StripHotkey(Tabs[static_cast<size_t>(I)]->GetCaption())) + 12;
    if (FImages && Tabs[static_cast<size_t>(I)]->GetImageIndex() >= 0) W += FImages->GetWidth() + 4;
    if (I == Index) return rtl::TRect(X, 0, X + W, H);
    X += W;
  }
}

// The area for the sheets, below the tab row and inset by 2 on the other sides. The default 289 x
// 193 with a visible tab and no tab height set gives 2, 22, 287, 191. The min and max calls keep
// the rectangle from turning inside out on a tiny control.
rtl::TRect TPageControl::DisplayRect() const {
  rtl::TRect R(0, 0, GetWidth(), GetHeight());
  if (!VisibleTabs().empty()) {
    // The tab row's height: the tab height, else the font's line plus padding (a fixed estimate
    // keeps this callable without a canvas).
    const int H = FTabHeight > 0 ? FTabHeight : 22;
    R.Top = std::min(R.Bottom, H);
  }
  R.Left = std::min(R.Right, R.Left + 2);
  R.Right = std::max(R.Left, R.Right - 2);
  R.Bottom = std::max(R.Top, R.Bottom - 2);
  return R;
}

// Hidden sheets are sized too, so they already fit when SetActivePage shows them.
void TPageControl::AlignControls(rtl::TRect& Rect) {
  // Sheets fill the display area whatever their own alignment says.
  Rect = DisplayRect();
  for (TTabSheet* P : FPages) P->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  // Mouse coordinates are of the whole control; tabs sit above the client area.
  const std::vector<TTabSheet*> Tabs = VisibleTabs();
  for (int I = 0; I < static_cast<int>(Tabs.size()); ++I)
    if (TabRect(I).Contains(rtl::TPoint{X, Y})) {
      SetActivePage(Tabs[static_cast<size_t>(I)]);
      return;
    }
}

void TPageControl::Paint() {
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(rtl::TRect(0, 0, GetWidth(), GetHeight()));
  const rtl::TRect Client = DisplayRect();
  C->GetBrush()->SetColor(clBtnShadow);
  // Drawn before the tabs, which then cover the part of its top edge that they overlap.
  C->FrameRect(rtl::TRect(Client.Left - 1, Client.Top - 1, Client.Right + 1, Client.Bottom + 1));
  const std::vector<TTabSheet*> Tabs = VisibleTabs();
  for (int I = 0; I < static_cast<int>(Tabs.size()); ++I) {
    rtl::TRect R = TabRect(I);
    const bool Active = Tabs[static_cast<size_t>(I)] == FActivePage;
    C->GetBrush()->SetColor(Active ? clWindow : clBtnFace);
    C->GetPen()->SetColor(clBtnShadow);
    // The active tab starts 2 pixels higher and ends 1 pixel lower than the others, so it stands
    // out from the row.
    C->Rectangle(R.Left, R.Top + (Active ? 0 : 2), R.Right, R.Bottom + (Active ? 1 : 0));
    int TL = R.Left + 6;
    if (FImages && Tabs[static_cast<size_t>(I)]->GetImageIndex() >= 0) {
      DrawListImage(C, FImages, Tabs[static_cast<size_t>(I)]->GetImageIndex(), TL, (R.Height() - FImages->GetHeight()) / 2);
      TL += FImages->GetWidth() + 4;
    }
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    C->SetFont(GetFont());
    rtl::TRect T(TL, R.Top, R.Right, R.Bottom);
    DrawText(C, Tabs[static_cast<size_t>(I)]->GetCaption(), T, DT_SINGLELINE | DT_VCENTER);
  }
}

// ---------------------------------------------------------------------------------------------------
// TTabSet

TTabSet::TTabSet(rtl::TComponent* AOwner) : TCustomControl(AOwner), FTabs(rtl::Create<rtl::TStringList>()) {
  SetBounds(0, 0, 185, 21);
  // Edits made directly to the string list reach the control through this handler, which corrects
  // the index and repaints.
  FTabs->SetOnChange(rtl::MakeMethod(this, &TTabSet::TabsChanged));
}

TTabSet::~TTabSet() { FTabs->Free(); }

// Keeps FTabIndex inside the list: with index 3 and two strings left it becomes 1, and an empty
// list gives -1. OnChange is not fired for these corrections.
void TTabSet::TabsChanged(rtl::TObject*) {
  if (FTabIndex >= FTabs->GetCount()) FTabIndex = FTabs->GetCount() - 1;
  // A strip that gains its first tab selects it.
  if (FTabIndex < 0 && FTabs->GetCount() > 0) FTabIndex = 0;
  Invalidate();
}

// Accepts -1 for no selection and ignores other values outside the list. OnChange runs before the
// change and may refuse it, so a handler that reads the index still finds the old one.
void TTabSet::SetTabIndex(int Value) {
  if (Value < -1 || Value >= FTabs->GetCount() || Value == FTabIndex) return;
  bool Allow = true;
  if (OnChange) OnChange(this, Value, Allow);
  if (!Allow) return;
  FTabIndex = Value;
  Invalidate();
}

void TTabSet::SetStyle(TTabStyle Value) {
  FStyle = Value;
  Invalidate();
}

void TTabSet::SetBackgroundColor(TColor Value) {
  FBackgroundColor = Value;
  Invalidate();
}

void TTabSet::SetSelectedColor(TColor Value) {
  FSelectedColor = Value;
  Invalidate();
}

void TTabSet::SetStartMargin(int Value) {
  FStartMargin = std::max(0, Value);
  Invalidate();
}

void TTabSet::SetTabHeight(int Value) {
  FTabHeight = std::max(1, Value);
  Invalidate();
}

// Adds up the widths of the tabs before Index. With a start margin of 5 and texts 24 and 34 wide,
// the tabs are 40 and 50 wide and the second spans 45 to 95. The text is measured with any
// ampersand, matching DT_NOPREFIX in Paint.
rtl::TRect TTabSet::ItemRect(int Index) {
  if (Index < 0 || Index >= FTabs->GetCount()) return {};
  TCanvas* C = GetCanvas();
  C->SetFont(GetFont());
  int X = FStartMargin;
  for (int I = 0;; ++I) {
    const int W = C->TextWidth(FTabs->Get(I)) + 16;
    if (I == Index) return rtl::TRect(X, 0, X + W, std::min(GetHeight(), FTabHeight));
    X += W;
  }
}

// Returns -1 for a point outside the tabs, which MouseDown must filter out, because SetTabIndex
// would take it as a request to deselect.
int TTabSet::ItemAtPos(const rtl::TPoint& Pos) {
  for (int I = 0; I < FTabs->GetCount(); ++I)
    if (ItemRect(I).Contains(Pos)) return I;
  return -1;
}

void TTabSet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  const int I = ItemAtPos(rtl::TPoint{X, Y});
  if (I >= 0) SetTabIndex(I);
}

void TTabSet::Paint() {
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetColor(FBackgroundColor);
  C->FillRect(GetClientRect());
  for (int I = 0; I < FTabs->GetCount(); ++I) {
    const rtl::TRect R = ItemRect(I);
    const bool Sel = I == FTabIndex;
    C->GetBrush()->SetColor(Sel ? FSelectedColor : FBackgroundColor);
    C->GetPen()->SetColor(clBtnShadow);
    C->Rectangle(R);
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    C->SetFont(GetFont());
    // ItemRect measures with the plain font, so selecting a tab does not shift the others; the
    // wider bold text uses some of the 16 pixels of padding.
    if (Sel) C->GetFont()->SetStyle(TFontStyles{TFontStyle::fsBold});
    rtl::TRect T = R;
    DrawText(C, FTabs->Get(I), T, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  }
}

}  // namespace vcl
