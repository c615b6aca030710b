#pragma once
// Standard controls: labels, buttons, edits, check boxes and combo boxes.
//
// They keep the class library's event rules that callers rely on: setting a check box's Checked in
// code runs its OnClick (as a click would); setting a combo box's ItemIndex or Text in code does not run
// OnChange (only the user's choice does, see SelectItem). Each draws itself plainly through its canvas,
// so that a picture of a form shows what is there.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Method.h"
#include "rtl/StringList.h"
#include "vcl/Controls.h"

namespace vcl {

class TCustomImageList;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };

class TCustomLabel : public TGraphicControl {
  OV_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(rtl::TComponent* AOwner = nullptr);

  // On: the label takes the size of its caption whenever caption, font or word wrap change.
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout GetLayout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  TEllipsisPosition GetEllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition Value);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Off: the label's colour fills its rectangle before the text.
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // The caption as it is drawn now (cut with "..." when the ellipsis is on and it does not fit).
  std::string GetDrawnText();
  // Resizes to the caption now (what AutoSize does by itself).
  void AdjustBounds();
  // The DrawText flags the label paints with.
  uint32_t TextFlags() const;

protected:
  void Paint() override;
  void TextChanged() override;

private:
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FTransparent = true;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  TTextLayout FLayout = TTextLayout::tlTop;
  TEllipsisPosition FEllipsisPosition = TEllipsisPosition::epNone;
};

class TLabel : public TCustomLabel {
  OV_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(rtl::TComponent* AOwner = nullptr) : TCustomLabel(AOwner) {}
};

enum class TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };

// The image margins of a button (the space around its image), in pixels.
struct TImageMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TButton : public TCustomControl {
  OV_CLASS(TButton, TCustomControl)
public:
  explicit TButton(rtl::TComponent* AOwner = nullptr);
  ~TButton() override;

  // Clicking a button with a modal result other than mrNone sets its form's ModalResult.
  int GetModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool GetCancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TImageAlignment GetImageAlignment() const { return FImageAlignment; }
  void SetImageAlignment(TImageAlignment Value);
  TImageMargins GetImageMargins() const { return FImageMargins; }
  void SetImageMargins(const TImageMargins& Value);
  // The image's top-left corner in the button (where Paint draws it), for a button with an image.
  rtl::TPoint ImagePosition() const;

  void Click() override;

protected:
  void Paint() override;
  // The face, its edges and the default frame; leaves the canvas set for the caption.
  void PaintFace(TCanvas* Canvas, const rtl::TRect& R);
  void ActionChange(TBasicAction* Sender) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  int FModalResult = 0;
  bool FDefault = false;
  bool FCancel = false;
  TCustomImageList* FImages = nullptr;
  int FImageIndex = -1;
  TImageAlignment FImageAlignment = TImageAlignment::iaLeft;
  TImageMargins FImageMargins;
};

class TCustomEdit : public TCustomControl {
  OV_CLASS(TCustomEdit, TCustomControl)
public:
  explicit TCustomEdit(rtl::TComponent* AOwner = nullptr);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  int GetMaxLength() const { return FMaxLength; }
  // 0: no limit; in code points.
  void SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }
  void SelectAll() {}
  void Clear() { SetText(""); }
  // Text changes (from code and from typing) run OnChange.
  rtl::TNotifyEvent OnChange;

protected:
  void Paint() override;
  // Where the text is drawn (inside the frame; descendants keep room for buttons).
  virtual rtl::TRect TextArea() const;
  void TextChanged() override;
  // Typed characters go to the end of the text; backspace takes the last code point.
  void KeyPress(char16_t& Key) override;

private:
  bool FReadOnly = false;
  int FMaxLength = 0;
};

class TEdit : public TCustomEdit {
  OV_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(rtl::TComponent* AOwner = nullptr) : TCustomEdit(AOwner) {}
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TCustomControl {
  OV_CLASS(TCheckBox, TCustomControl)
public:
  explicit TCheckBox(rtl::TComponent* AOwner = nullptr);
  bool GetChecked() const { return FState == TCheckBoxState::cbChecked; }
  // A change runs OnClick, from code as from the user.
  void SetChecked(bool Value) { SetState(Value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  TCheckBoxState GetState() const { return FState; }
  void SetState(TCheckBoxState Value);
  bool GetAllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  // The user's click: the next state (grayed only with AllowGrayed).
  void Toggle();

protected:
  void Paint() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyPress(char16_t& Key) override;

private:
  TCheckBoxState FState = TCheckBoxState::cbUnchecked;
  bool FAllowGrayed = false;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TCustomControl {
  OV_CLASS(TComboBox, TCustomControl)
public:
  explicit TComboBox(rtl::TComponent* AOwner = nullptr);
  ~TComboBox() override;

  rtl::TStrings* GetItems() const { return FItems; }
  void SetItems(rtl::TStrings* Value);
  int GetItemIndex() const { return FItemIndex; }
  // -1 (or an index out of range) selects nothing; never runs OnChange.
  void SetItemIndex(int Value);
  TComboBoxStyle GetStyle() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value) { FStyle = Value; }
  // Selects Index as the user does: ItemIndex and Text change, then OnSelect and OnChange run.
  void SelectItem(int Index);
  // Typing (editable styles): each key changes the text and runs OnChange. With AutoComplete (on by
  // default) a typed text that begins an item, ignoring case, is completed with the rest of that item,
  // which is selected, so the next key replaces it and backspace takes it away; ItemIndex is that
  // item (-1 while nothing matches). AutoDropDown drops the list at the first key. A list style
  // chooses the next item that starts with the typed letter, as the user's choice.
  bool GetAutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  bool GetAutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  // The selection in the edit part, in bytes of Text.
  int GetSelStart() const { return FSelStart; }
  int GetSelLength() const { return FSelLength; }
  std::string GetSelText() const;
  bool GetDroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool Value);

  rtl::TNotifyEvent OnChange;
  rtl::TNotifyEvent OnSelect;
  rtl::TNotifyEvent OnDropDown;
  rtl::TNotifyEvent OnCloseUp;

protected:
  void Paint() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void TextChanged() override;

private:
  void ItemsChanged(rtl::TObject* Sender);
  bool IsEditable() const;
  rtl::TStringList* FItems;
  int FItemIndex = -1;
  int FSelStart = 0;
  int FSelLength = 0;
  bool FDroppedDown = false;
  bool FAutoComplete = true;
  bool FAutoDropDown = false;
  TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
};

// The dialog keys of a form: Enter clicks the focused button, else the form's showing, enabled
// default button; Escape its cancel button. Answers whether a button was clicked (the key is then
// used up).
bool PressDialogButton(TCustomForm* Form, uint16_t Key);

// Draws Index of Images at (X, Y) on Canvas, grey when not Enabled; nothing for no list or index.
void DrawListImage(TCanvas* Canvas, TCustomImageList* Images, int Index, int X, int Y, bool Enabled = true);

}  // namespace vcl
