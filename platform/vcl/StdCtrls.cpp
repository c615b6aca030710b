/*
 * Implements labels, buttons, edits, check boxes and combo boxes that paint themselves on their
 * own canvas. Property setters store a value and ask for a repaint, and Paint later derives the
 * picture from the fields. Typed characters reach the edit and the combo box through
 * ApplyTypedKey, which works on UTF-8 text, and then go through SetText. A combo box keeps its
 * text, item index and selected part in step, and separates choices by the user, which run
 * OnSelect and OnChange, from changes made by code. PressDialogButton lets a form's Enter and
 * Escape keys end in a button's Click.
 */
#include "vcl/StdCtrls.h"

#include <algorithm>

#include "ComponentRef.h"
#include "TypedText.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/TextFormat.h"

namespace vcl {

OV_DEFINE_CLASS(TCustomLabel, "Vcl.StdCtrls") {}
OV_DEFINE_CLASS(TLabel, "Vcl.StdCtrls") {}
OV_DEFINE_CLASS(TButton, "Vcl.StdCtrls") {}
OV_DEFINE_CLASS(TCustomEdit, "Vcl.StdCtrls") {}
OV_DEFINE_CLASS(TEdit, "Vcl.StdCtrls") {}
OV_DEFINE_CLASS(TCheckBox, "Vcl.StdCtrls") {}
OV_DEFINE_CLASS(TComboBox, "Vcl.StdCtrls") {}

void DrawListImage(TCanvas* Canvas, TCustomImageList* Images, int Index, int X, int Y, bool Enabled) {
  if (Images) Images->Draw(Canvas, X, Y, Index, Enabled);
}

namespace {
void Frame3D(TCanvas* C, rtl::TRect R, TColor TopLeft, TColor BottomRight) { vcl::Frame3D(C, R, TopLeft, BottomRight, 1); }
}  // namespace

// ---------------------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(rtl::TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

// Turns the label's properties into DrawText flags, shared by Paint and AdjustBounds so that
// measuring and drawing agree.
uint32_t TCustomLabel::TextFlags() const {
  uint32_t F = 0;
  if (FAlignment == TAlignment::taCenter) F |= DT_CENTER;
  if (FAlignment == TAlignment::taRightJustify) F |= DT_RIGHT;
  if (FWordWrap)
    F |= DT_WORDBREAK;
  else
    F |= DT_SINGLELINE;
  if (FLayout == TTextLayout::tlCenter) F |= DT_VCENTER;
  if (FLayout == TTextLayout::tlBottom) F |= DT_BOTTOM;
  if (FEllipsisPosition != TEllipsisPosition::epNone) F |= DT_END_ELLIPSIS;
  return F;
}

std::string TCustomLabel::GetDrawnText() {
  // The canvas must carry the label's font before the text is measured, or the cut would fall in
  // the wrong place.
  GetCanvas()->SetFont(GetFont());
  if (FEllipsisPosition == TEllipsisPosition::epNone) return GetCaption();
  return EllipsizeEnd(GetCanvas(), GetCaption(), GetWidth());
}

// Measures the caption with DT_CALCRECT and takes over the resulting size. The ellipsis flag is
// removed because the label should fit the full text, not a shortened one.
void TCustomLabel::AdjustBounds() {
  GetCanvas()->SetFont(GetFont());
  rtl::TRect R(0, 0, FWordWrap ? GetWidth() : 0, 0);
  // An empty caption is measured as a space, so the label keeps the height of one line.
  DrawText(GetCanvas(), GetCaption().empty() ? std::string(" ") : GetCaption(), R,
           (TextFlags() & ~DT_END_ELLIPSIS) | DT_CALCRECT);
  // Word-wrapped labels keep their width; right-aligned ones keep their right edge.
  const int W = FWordWrap ? GetWidth() : R.Width();
  int L = GetLeft();
  // A right-aligned label at left 100 and width 50 that shrinks to 30 moves to 120, so its right
  // edge stays at 150.
  if (!FWordWrap && FAlignment == TAlignment::taRightJustify) L = GetLeft() + GetWidth() - W;
  SetBounds(L, GetTop(), W, R.Height());
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  if (FAutoSize) AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
  FEllipsisPosition = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  if (FAutoSize) AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TCustomLabel::TextChanged() {
  // An aligned label keeps the size its parent gives it.
  if (FAutoSize && GetAlign() == TAlign::alNone) AdjustBounds();
  Invalidate();
}

void TCustomLabel::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  if (!FTransparent) {
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(R);
  }
  // The cleared brush keeps the text from painting a background box behind itself.
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  C->SetFont(GetFont());
  if (!IsEnabledChain()) C->GetFont()->SetColor(clGrayText);
  rtl::TRect T = R;
  DrawText(C, GetCaption(), T, TextFlags());
}

// ---------------------------------------------------------------------------------------------------
// TButton

TButton::TButton(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

TButton::~TButton() { SetImages(nullptr); }

void TButton::SetImages(TCustomImageList* Value) {
  // A false result from ReplaceReference skips the repaint.
  if (!ReplaceReference(this, FImages, Value)) return;
  Invalidate();
}

void TButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  Invalidate();
}

void TButton::SetImageAlignment(TImageAlignment Value) {
  FImageAlignment = Value;
  Invalidate();
}

void TButton::SetImageMargins(const TImageMargins& Value) {
  FImageMargins = Value;
  Invalidate();
}

void TButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FImages) FImages = nullptr;
}

void TButton::ActionChange(TBasicAction* Sender) {
  inherited::ActionChange(Sender);
  // The image index is taken over here only for a TCustomAction; other actions leave it alone.
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) SetImageIndex(A->GetImageIndex());
}

void TButton::Click() {
  // The modal result goes to the form before the handlers run, so a handler may still change it.
  if (FModalResult != 0)
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  inherited::Click();
}

namespace {
// Searches depth first in the parent's control order. A hidden or disabled container is skipped
// together with everything inside it. Cancel selects which of the two button roles is wanted.
TButton* FindDialogButton(TWinControl* Parent, bool Cancel) {
  for (int I = 0; I < Parent->ControlCount(); ++I) {
    auto* W = dynamic_cast<TWinControl*>(Parent->Controls(I));
    if (!W || !W->GetVisible() || !W->GetEnabled()) continue;
    if (auto* B = dynamic_cast<TButton*>(W); B && (Cancel ? B->GetCancel() : B->GetDefault())) return B;
    if (TButton* B = FindDialogButton(W, Cancel)) return B;
  }
  return nullptr;
}
}  // namespace

bool PressDialogButton(TCustomForm* Form, uint16_t Key) {
  if (!Form || (Key != win::VK_RETURN && Key != win::VK_ESCAPE)) return false;
  TButton* B = nullptr;
  // With Enter, a focused button goes before the default one. Escape ignores the focus and looks
  // only for a cancel button.
  if (Key == win::VK_RETURN) B = dynamic_cast<TButton*>(Form->GetActiveControl());
  if (!B) B = FindDialogButton(Form, Key == win::VK_ESCAPE);
  // The search checks controls one at a time below the form; this also asks about the button's
  // whole chain, and covers a focused button that was never searched for. False leaves the key to
  // the caller.
  if (!B || !B->IsShowing() || !B->IsEnabledChain()) return false;
  B->Click();
  return true;
}

// Gives the image's top left corner. CX and CY centre it in the space the margins leave: with a
// width of 75, a left margin of 5 and a 16-pixel image, CX is 5 + (75 - 5 - 16) / 2 = 32. The
// alignment then replaces one of the two.
rtl::TPoint TButton::ImagePosition() const {
  const int IW = FImages ? FImages->GetWidth() : 0, IH = FImages ? FImages->GetHeight() : 0;
  const rtl::TRect R = GetClientRect();
  const int CX = FImageMargins.Left + (R.Width() - FImageMargins.Left - FImageMargins.Right - IW) / 2;
  const int CY = FImageMargins.Top + (R.Height() - FImageMargins.Top - FImageMargins.Bottom - IH) / 2;
  switch (FImageAlignment) {
    case TImageAlignment::iaTop:
      return {CX, R.Top + FImageMargins.Top};
    case TImageAlignment::iaBottom:
      return {CX, R.Bottom - FImageMargins.Bottom - IH};
    case TImageAlignment::iaRight:
      return {R.Right - FImageMargins.Right - IW, CY};
    case TImageAlignment::iaCenter:
      return {CX, CY};
    case TImageAlignment::iaLeft:
    default:
      // The left position adds 4 pixels beyond the margin to keep the image off the frame.
      return {R.Left + FImageMargins.Left + 4, CY};
  }
}

// Also prepares the canvas for the caption: it leaves a clear brush, the button's font and the
// text colour, which Paint relies on when it draws the text.
void TButton::PaintFace(TCanvas* C, const rtl::TRect& R) {
  C->GetBrush()->SetColor(clBtnFace);
  C->FillRect(R);
  Frame3D(C, R, clBtnHighlight, cl3DDkShadow);
  if (FDefault || Focused()) {
    C->GetBrush()->SetColor(clWindowFrame);
    C->FrameRect(rtl::TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1));
  }
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  C->SetFont(GetFont());
  C->GetFont()->SetColor(IsEnabledChain() ? clBtnText : clGrayText);
}

void TButton::Paint() {
  TCanvas* C = GetCanvas();
  rtl::TRect R = GetClientRect();
  PaintFace(C, R);
  rtl::TRect Text = R;
  // An index outside the list counts as no image, so the caption gets the whole button.
  const bool HasImage = FImages && FImageIndex >= 0 && FImageIndex < FImages->Count();
  if (HasImage) {
    const rtl::TPoint P = ImagePosition();
    DrawListImage(C, FImages, FImageIndex, P.X, P.Y, IsEnabledChain());
    // Cuts the image's side off the caption's rectangle. With iaLeft, no margins and a 16-pixel
    // image, the image starts at 4 and the text area at 20. A centred image leaves the rectangle
    // whole, so the caption is drawn over it.
    switch (FImageAlignment) {
      case TImageAlignment::iaTop: Text.Top = P.Y + FImages->GetHeight() + FImageMargins.Bottom; break;
      case TImageAlignment::iaBottom: Text.Bottom = P.Y - FImageMargins.Top; break;
      case TImageAlignment::iaLeft: Text.Left = P.X + FImages->GetWidth() + FImageMargins.Right; break;
      case TImageAlignment::iaRight: Text.Right = P.X - FImageMargins.Left; break;
      case TImageAlignment::iaCenter: break;
    }
  }
  DrawText(C, GetCaption(), Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// ---------------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 121, 23);
  SetColor(clWindow);
  SetTabStop(true);
}

void TCustomEdit::TextChanged() {
  inherited::TextChanged();
  Invalidate();
  if (OnChange) OnChange(this);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", two bytes long,
// counts as one.
size_t CodePointCount(const std::string& Text) {
  return static_cast<size_t>(
      std::count_if(Text.begin(), Text.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

void DropLastCodePoint(std::string& Text) {
  // Continuation bytes first, then the lead byte.
  while (!Text.empty() && (static_cast<unsigned char>(Text.back()) & 0xC0) == 0x80) Text.pop_back();
  if (!Text.empty()) Text.pop_back();
}

// Edits Text at its end and returns whether the key was accepted. Backspace is accepted even on an
// empty text; other control keys, and characters beyond MaxLength, are refused. MaxLength counts
// code points, and 0 or less means no limit.
bool ApplyTypedKey(std::string& Text, char16_t Key, int MaxLength) {
  if (Key == 8) {
    DropLastCodePoint(Text);
    return true;
  }
  if (Key < 32) return false;
  if (MaxLength > 0 && CodePointCount(Text) >= static_cast<size_t>(MaxLength)) return false;
  const char32_t K = Key;
  if (K < 0x80) {
    Text += static_cast<char>(K);
  } else if (K < 0x800) {
    // Two-byte form: "é" (0xE9) becomes 0xC3 0xA9.
    Text += static_cast<char>(0xC0 | (K >> 6));
    Text += static_cast<char>(0x80 | (K & 0x3F));
  } else {
    // Three-byte form: "€" (0x20AC) becomes 0xE2 0x82 0xAC.
    Text += static_cast<char>(0xE0 | (K >> 12));
    Text += static_cast<char>(0x80 | ((K >> 6) & 0x3F));
    Text += static_cast<char>(0x80 | (K & 0x3F));
  }
  return true;
}

void TCustomEdit::KeyPress(char16_t& Key) {
  inherited::KeyPress(Key);
  // The inherited call comes first, so a handler can change the key or swallow it by setting it to
  // 0.
  if (Key == 0 || FReadOnly) return;
  std::string T = GetText();
  if (ApplyTypedKey(T, Key, FMaxLength)) SetText(T);
}

void TCustomEdit::Paint() {
  TCanvas* C = GetCanvas();
  rtl::TRect R = GetClientRect();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(R);
  Frame3D(C, R, clBtnShadow, clBtnHighlight);
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  C->SetFont(GetFont());
  rtl::TRect T = TextArea();
  // DT_NOPREFIX shows an ampersand in the user's text as typed instead of treating it as a hotkey
  // mark.
  DrawText(C, GetText(), T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

rtl::TRect TCustomEdit::TextArea() const {
  const rtl::TRect R = GetClientRect();
  return rtl::TRect(R.Left + 3, R.Top, R.Right - 3, R.Bottom);
}

// ---------------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  SetParentBackground(true);
  // The box toggles itself on a release inside; its Click is the state change.
  FControlStyle.Exclude(TControlStyleItem::csClickEvents);
}

// A real change from code runs Click just as the user's does. Setting the same state again does
// nothing, which also stops a handler that repeats the value from looping.
void TCheckBox::SetState(TCheckBoxState Value) {
  if (Value == FState) return;
  FState = Value;
  Invalidate();
  Click();
}

// With grey allowed the order is unchecked, grey, checked, unchecked. Without it, a box that code
// has set to grey still moves on to checked.
void TCheckBox::Toggle() {
  switch (FState) {
    case TCheckBoxState::cbUnchecked:
      SetState(FAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbGrayed:
      SetState(TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbChecked:
      SetState(TCheckBoxState::cbUnchecked);
      break;
  }
}

void TCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  // Releasing outside the box's area leaves the state alone, so a press can be taken back by
  // moving away.
  if (Button == TMouseButton::mbLeft && GetClientRect().Contains(rtl::TPoint{X, Y})) Toggle();
}

void TCheckBox::KeyPress(char16_t& Key) {
  inherited::KeyPress(Key);
  if (Key == u' ') Toggle();
}

void TCheckBox::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  C->GetBrush()->SetColor(BackgroundColor());
  C->FillRect(R);
  // Centres the 13-pixel box: at the default height of 17 its top is 2.
  const int Side = 13, Top = (R.Height() - Side) / 2;
  const rtl::TRect Box(1, Top, 1 + Side, Top + Side);
  C->GetBrush()->SetColor(FState == TCheckBoxState::cbGrayed ? clBtnFace : clWindow);
  C->GetPen()->SetColor(clBtnShadow);
  C->Rectangle(Box);
  if (FState != TCheckBoxState::cbUnchecked) {
    C->GetPen()->SetColor(FState == TCheckBoxState::cbGrayed ? clGrayText : clWindowText);
    C->GetPen()->SetWidth(2);
    C->MoveTo(Box.Left + 3, Box.Top + 6);
    C->LineTo(Box.Left + 5, Box.Top + 9);
    C->LineTo(Box.Left + 10, Box.Top + 3);
    // Back to one pixel, so the tick's thick pen does not carry over to later drawing.
    C->GetPen()->SetWidth(1);
  }
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  C->SetFont(GetFont());
  rtl::TRect T(Box.Right + 4, R.Top, R.Right, R.Bottom);
  DrawText(C, GetCaption(), T, DT_SINGLELINE | DT_VCENTER);
}

// ---------------------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(rtl::TComponent* AOwner) : TCustomControl(AOwner), FItems(rtl::Create<rtl::TStringList>()) {
  SetBounds(0, 0, 145, 23);
  SetColor(clWindow);
  SetTabStop(true);
  // Changes made directly to the list reach the box this way, so the index and the picture follow
  // them.
  FItems->SetOnChange(rtl::MakeMethod(this, &TComboBox::ItemsChanged));
}

TComboBox::~TComboBox() { FItems->Free(); }

// The contents are taken over into the box's own list, which stays the same object and keeps its
// change handler.
void TComboBox::SetItems(rtl::TStrings* Value) { FItems->Assign(Value); }

void TComboBox::ItemsChanged(rtl::TObject*) {
  // A list that became too short for the selection loses it; the text is left as it was.
  if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
  Invalidate();
}

void TComboBox::SetItemIndex(int Value) {
  // An index outside the list means no selection, stored as -1.
  if (Value < 0 || Value >= FItems->GetCount()) Value = -1;
  FItemIndex = Value;
  // Text follows the selection without telling anybody: only the user's choice runs OnChange.
  if (Value >= 0 || FStyle == TComboBoxStyle::csDropDownList) {
    // Clearing the selection empties the text only in a drop-down list. An editable box keeps what
    // was typed.
    SetText(Value >= 0 ? FItems->Get(Value) : std::string());
  }
  Invalidate();
}

// The route for choices made by the user: the index and text are set first, then OnSelect runs,
// then OnChange.
void TComboBox::SelectItem(int Index) {
  SetItemIndex(Index);
  if (OnSelect) OnSelect(this);
  if (OnChange) OnChange(this);
}

void TComboBox::SetDroppedDown(bool Value) {
  if (Value == FDroppedDown) return;
  // Stored before the handlers run, so they read the new state, and one that sets the same value
  // again returns at once.
  FDroppedDown = Value;
  if (Value && OnDropDown) OnDropDown(this);
  if (!Value && OnCloseUp) OnCloseUp(this);
}

bool TComboBox::IsEditable() const { return FStyle == TComboBoxStyle::csDropDown || FStyle == TComboBoxStyle::csSimple; }

void TComboBox::KeyPress(char16_t& Key) {
  inherited::KeyPress(Key);
  if (Key == 0) return;
  if (!IsEditable()) {
    // A list: a letter chooses the next item that starts with it, from the one after the current.
    if (Key < 32) return;
    std::string Typed;
    ApplyTypedKey(Typed, Key);
    const int N = FItems->GetCount();
    for (int Step = 1; Step <= N; ++Step) {
      // Wraps round the list, and adding N keeps the sum from going negative. With 3 items, index
      // 2 leads to 0, and -1 (no selection) starts at 0. The last step comes back to the current
      // item.
      const int I = (FItemIndex + Step + N) % N;
      if (rtl::StartsText(Typed, FItems->Get(I))) {
        // If only the current item matches, nothing has changed and no event runs.
        if (I != FItemIndex) SelectItem(I);
        break;
      }
    }
    Key = 0;
    return;
  }
  // The selected part (an auto-completion) is what a key replaces; backspace takes the selection
  // alone when there is one.
  std::string T = GetText().substr(0, static_cast<size_t>(FSelStart));
  const bool Backspace = Key == 8;
  if (Backspace && FSelLength > 0) {
    // only the completion goes
  } else if (!ApplyTypedKey(T, Key)) {
    return;
  }
  Key = 0;
  FSelStart = static_cast<int>(T.size());
  FSelLength = 0;
  // Typing ends the link to a chosen item; completion below may set a new one.
  FItemIndex = -1;
  if (FAutoDropDown && !FDroppedDown) SetDroppedDown(true);
  // Backspace skips completion, or the part just deleted would come straight back.
  if (FAutoComplete && !T.empty() && !Backspace) {
    for (int I = 0; I < FItems->GetCount(); ++I) {
      const std::string& Item = FItems->Get(I);
      if (rtl::StartsText(T, Item)) {
        // The typed part keeps the user's letters; the rest is the item's, selected.
        FSelLength = static_cast<int>(Item.size() - T.size());
        T += Item.substr(T.size());
        FItemIndex = I;
        break;
      }
    }
  }
  // TextChanged leaves the selection alone when its end matches the text's length, so both fields
  // must be set before this call. Typing "ap" with "Apple" in the list gives start 2, length 3 and
  // the text "apple", five bytes long.
  SetText(T);
  Invalidate();
  if (OnChange) OnChange(this);
}

std::string TComboBox::GetSelText() const {
  const std::string& T = GetText();
  // The start is held within the text because substr throws for a position past the end; a length
  // that is too long is simply cut.
  const size_t Start = std::min(static_cast<size_t>(FSelStart), T.size());
  return T.substr(Start, static_cast<size_t>(FSelLength));
}

void TComboBox::TextChanged() {
  inherited::TextChanged();
  // A text from code puts the caret at its end.
  if (FSelStart + FSelLength != static_cast<int>(GetText().size())) {
    // Positions are counted in bytes, like the sizes KeyPress stores.
    FSelStart = static_cast<int>(GetText().size());
    FSelLength = 0;
  }
}

// With nothing selected, Down chooses the first item and Up does nothing. At either end of the
// list the key is left as it is, so it does not count as used.
void TComboBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  // Up and down arrows choose the neighbouring item, as the user's choice.
  if (Key == 0x26 && FItemIndex > 0) {
    SelectItem(FItemIndex - 1);
    Key = 0;
  } else if (Key == 0x28 && FItemIndex + 1 < FItems->GetCount()) {
    SelectItem(FItemIndex + 1);
    Key = 0;
  }
}

void TComboBox::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(R);
  Frame3D(C, R, clBtnShadow, clBtnHighlight);
  const rtl::TRect Button(R.Right - 18, R.Top + 1, R.Right - 1, R.Bottom - 1);
  C->GetBrush()->SetColor(clBtnFace);
  C->FillRect(Button);
  const int MX = (Button.Left + Button.Right) / 2, MY = (Button.Top + Button.Bottom) / 2;
  C->GetBrush()->SetColor(clBtnText);
  C->GetPen()->SetColor(clBtnText);
  C->Polygon({{MX - 4, MY - 2}, {MX + 4, MY - 2}, {MX, MY + 2}});
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  C->SetFont(GetFont());
  rtl::TRect T(R.Left + 3, R.Top, Button.Left - 2, R.Bottom);
  // The selected part of the text (an auto-completion) shows highlighted while the box has the focus.
  if (Focused() && FSelLength > 0 && IsEditable()) {
    const std::string Text = GetText();
    // The highlight begins where the unselected text before it ends, so that part is measured in
    // the font just set. Its right edge is held short of the drop-down button.
    const int From = T.Left + C->TextWidth(Text.substr(0, static_cast<size_t>(FSelStart)));
    const int To = std::min(T.Right, From + C->TextWidth(GetSelText()));
    C->GetBrush()->SetColor(clHighlight);
    C->FillRect(rtl::TRect(From, T.Top + 3, To, T.Bottom - 3));
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    // The text is drawn in two parts: the typed part in the normal colour, then the selection from
    // its measured start in the highlight colour.
    DrawText(C, Text.substr(0, static_cast<size_t>(FSelStart)), T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    C->GetFont()->SetColor(clHighlightText);
    rtl::TRect Selected(From, T.Top, T.Right, T.Bottom);
    DrawText(C, GetSelText(), Selected, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    return;
  }
  DrawText(C, GetText(), T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace vcl
