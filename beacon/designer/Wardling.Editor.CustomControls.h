#pragma once
// The property pane's editing panels and the list that builds the pane from an object's properties.
//
// A panel shows one property's value under a caption (the property's name), lets the user edit it and
// raises OnChange when the user commits a new value; it knows nothing of scene objects. Edit boxes
// commit on leaving and on Enter; numbers are shown and read in the user's number format
// (rtl::FormatSettings); text that does not convert is reported in a message box and never reported
// as a change. Values set in code (SetPropertyValue, Value, Text) never report a change, so a value
// pushed into the pane by undo or redo records no new command.
//
// Panels are reused: TControlList<T> takes them from a TControlPool<T> and gives them back hidden, so
// selecting another object of the same kind creates no window. TPropertyList picks one panel per
// property by the value's type, fills it and stacks the panels in the pane's container.
//
// The canvas control, the input state and the scene tree node of the same unit are in
// Wardling.Editor.CustomControls.Canvas.h.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "rtl/Exceptions.h"
#include "rtl/Geometry.h"
#include "rtl/Guid.h"
#include "rtl/Method.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace vcl {
class TColorDialog;
class TOpenDialog;
}  // namespace vcl

namespace wardling::editor {

// The filling flag: while it is set no panel reports a change (OnChange reads as unassigned). The
// property list sets it while it rebuilds the pane, the panels while they show a value set in code.
bool IsFillingProperties();
// Sets the flag for its lifetime and puts back what it was (so scopes nest).
class TFillingScope {
public:
  TFillingScope();
  ~TFillingScope();
  TFillingScope(const TFillingScope&) = delete;
  TFillingScope& operator=(const TFillingScope&) = delete;

private:
  bool FSaved;
};

// The unit's shared dialogs (made on first use): one file-open dialog for every file-path panel and
// one colour dialog for every colour panel. Finalizing frees them.
vcl::TOpenDialog* SharedFileOpenDialog();
vcl::TColorDialog* SharedColorDialog();
void FinalizeWardlingEditorCustomControls();

class TPropertyControl : public vcl::TPanel {
  OV_CLASS(TPropertyControl, vcl::TPanel)
public:
  using TChangeEvent = rtl::TMethod<void(TPropertyControl* Sender)>;

  explicit TPropertyControl(rtl::TComponent* AOwner = nullptr);

  std::string GetLabelString() const;
  void SetLabelString(const std::string& AValue);
  vcl::TLabel* GetLabel() const { return FLabel; }
  // Unassigned while the filling flag is set.
  TChangeEvent GetOnChange() const;
  void SetOnChange(const TChangeEvent& AValue) { FOnChange = AValue; }

  // Shows AValue when APropertyName is this panel's caption (ignoring case) and the value is of the
  // kind the panel shows; nothing otherwise. Never reports a change.
  virtual void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue);
  // The same name rule; the combo panels replace their choices with the values' texts.
  virtual void SetAvalilableValueList(const std::string& APropertyName, const std::vector<rtl::TValue>& AValueList);

  // Height := the sum over the children of (height + 5), plus 3.
  void AdjustToChildren();

protected:
  bool IsOwnProperty(const std::string& APropertyName) const;
  // Grows the panel (from its 42 pixels) to what its children and their margins take, so that the
  // caption and an edit box of this font's metrics fit.
  void FitChildren();
  // Raises OnChange (through the getter, so not while filling).
  void DoChange();

  vcl::TLabel* FLabel;
  TChangeEvent FOnChange;
};

// --- edit boxes ---------------------------------------------------------------------------------------

class TEditPropertyControl : public TPropertyControl {
  OV_CLASS(TEditPropertyControl, TPropertyControl)
public:
  explicit TEditPropertyControl(rtl::TComponent* AOwner = nullptr);

  std::string GetText() const;
  // Also becomes the reference text, so leaving the box later reports nothing.
  void SetText(const std::string& AValue);
  vcl::TEdit* GetEdit() const { return FEdit; }

protected:
  // Checks and normalises a committed text; false refuses it (the typed text stays).
  virtual bool Filter(std::string& AText);

  std::string FOldValue;
  vcl::TEdit* FEdit;

private:
  void EditEnter(rtl::TObject* Sender);
  void EditExit(rtl::TObject* Sender);
  void EditKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
  void Commit();
};

class TStringPropertyControl : public TEditPropertyControl {
  OV_CLASS(TStringPropertyControl, TEditPropertyControl)
public:
  explicit TStringPropertyControl(rtl::TComponent* AOwner = nullptr) : TEditPropertyControl(AOwner) {}
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;
};

class TIntegerPropertyControl : public TEditPropertyControl {
  OV_CLASS(TIntegerPropertyControl, TEditPropertyControl)
public:
  explicit TIntegerPropertyControl(rtl::TComponent* AOwner = nullptr) : TEditPropertyControl(AOwner) {}
  // 0 for an empty text; EConvertError for text that is not a 32-bit integer.
  int32_t GetValue() const;
  void SetValue(int32_t AValue);
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

protected:
  bool Filter(std::string& AText) override;
};

class TSinglePropertyControl : public TEditPropertyControl {
  OV_CLASS(TSinglePropertyControl, TEditPropertyControl)
public:
  explicit TSinglePropertyControl(rtl::TComponent* AOwner = nullptr) : TEditPropertyControl(AOwner) {}
  // The shown text divided by the scale; 0 for an empty text.
  float GetValue() const;
  // Shows AValue x Scale with Decimals digits.
  void SetValue(float AValue);
  float GetScale() const { return FScale; }
  void SetScale(float AValue) { FScale = AValue; }
  int32_t GetDecimals() const { return FDecimals; }
  void SetDecimals(int32_t AValue) { FDecimals = AValue; }
  // In value units; NaN: no limit.
  float GetMinValue() const { return FMinValue; }
  void SetMinValue(float AValue) { FMinValue = AValue; }
  float GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(float AValue) { FMaxValue = AValue; }
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

protected:
  bool Filter(std::string& AText) override;

private:
  float FScale = 1.0f;
  int32_t FDecimals = 2;
  float FMinValue = std::numeric_limits<float>::quiet_NaN();
  float FMaxValue = std::numeric_limits<float>::quiet_NaN();
};

class TGUIDPropertyControl : public TEditPropertyControl {
  OV_CLASS(TGUIDPropertyControl, TEditPropertyControl)
public:
  explicit TGUIDPropertyControl(rtl::TComponent* AOwner = nullptr);
  rtl::TGUID GetValue() const { return FGUID; }
  void SetValue(const rtl::TGUID& AValue);
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

protected:
  bool Filter(std::string& AText) override;

private:
  rtl::TGUID FGUID;
};

class TFilePathPropertyControl : public TEditPropertyControl {
  OV_CLASS(TFilePathPropertyControl, TEditPropertyControl)
public:
  explicit TFilePathPropertyControl(rtl::TComponent* AOwner = nullptr);
  // The shared open dialog's filter: ADescription|*.ext1;*.ext2...
  void SetFilters(const std::string& ADescription, const std::vector<std::string>& AFilterList);
  // True only while a refresh is being reported: the handler reloads the file although the path is
  // the same.
  bool GetForceRefresh() const { return FForceRefresh; }
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

  vcl::TButton* GetLoadButton() const { return FLoadButton; }
  vcl::TButton* GetClearButton() const { return FClearButton; }
  vcl::TButton* GetReloadButton() const { return FReloadButton; }

private:
  void LoadPath(rtl::TObject* Sender);
  void ClearPath(rtl::TObject* Sender);
  void RefreshPath(rtl::TObject* Sender);

  vcl::TPanel* FPanel;
  vcl::TButton* FLoadButton;
  vcl::TButton* FClearButton;
  vcl::TButton* FReloadButton;
  bool FForceRefresh = false;
};

// One captioned edit row per component of a value; the rows are built after construction, from the
// edit count and titles a class gives.
class TEditsPropertyControl : public TPropertyControl {
  OV_CLASS(TEditsPropertyControl, TPropertyControl)
public:
  explicit TEditsPropertyControl(rtl::TComponent* AOwner = nullptr) : TPropertyControl(AOwner) {}
  void AfterConstruction() override;

  int32_t EditCount() const { return static_cast<int32_t>(FEdits.size()); }
  vcl::TEdit* GetEdit(int32_t AnIndex) const { return FEdits.at(static_cast<size_t>(AnIndex)); }
  // Sets a row's text; it becomes that row's reference text.
  void SetEditText(int32_t AnIndex, const std::string& AText);

protected:
  virtual bool Filter(std::string& AText, int32_t AnIndex);
  virtual int32_t GetEditCount() const { return 1; }
  virtual std::string GetTitleForEdit(int32_t AnIndex) const;
  // Whether the value as a whole may be reported after row AnIndex committed (the other rows may hold
  // text the value cannot be made of).
  virtual bool CanReport(int32_t AnIndex);

  std::vector<vcl::TLabel*> FLabels;
  std::vector<vcl::TEdit*> FEdits;
  std::vector<vcl::TPanel*> FPanels;
  std::vector<std::string> FOldValue;

private:
  int32_t IndexOfEdit(rtl::TObject* Sender) const;
  void MultiEditEnter(rtl::TObject* Sender);
  void MultiEditExit(rtl::TObject* Sender);
  void MultiEditKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
  void Commit(int32_t AnIndex);
};

class TPoint2DPropertyControl : public TEditsPropertyControl {
  OV_CLASS(TPoint2DPropertyControl, TEditsPropertyControl)
public:
  explicit TPoint2DPropertyControl(rtl::TComponent* AOwner = nullptr) : TEditsPropertyControl(AOwner) {}
  // (X text, Y text) divided by the scale; EConvertError when a row is empty or not a number.
  rtl::TPointF GetValue() const;
  // False, leaving APoint, when a row does not hold a number.
  bool TryGetValue(rtl::TPointF& APoint) const;
  void SetValue(const rtl::TPointF& AValue);
  float GetScale() const { return FScale; }
  void SetScale(float AValue) { FScale = AValue; }
  int32_t GetDecimals() const { return FDecimals; }
  void SetDecimals(int32_t AValue) { FDecimals = AValue; }
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

protected:
  bool Filter(std::string& AText, int32_t AnIndex) override;
  int32_t GetEditCount() const override { return 2; }
  std::string GetTitleForEdit(int32_t AnIndex) const override;
  bool CanReport(int32_t AnIndex) override;

private:
  float FScale = 1.0f;
  int32_t FDecimals = 2;
};

// --- combo boxes --------------------------------------------------------------------------------------

class TComboPropertyControl : public TPropertyControl {
  OV_CLASS(TComboPropertyControl, TPropertyControl)
public:
  explicit TComboPropertyControl(rtl::TComponent* AOwner = nullptr) : TPropertyControl(AOwner) {}
  void AfterConstruction() override;

  std::string GetText() const;
  void SetText(const std::string& AValue);
  // The item index (-1 for none); setting it does nothing while the panel has no parent.
  int32_t GetValue() const;
  void SetValue(int32_t AValue);
  void AddStrign(const std::string& AValue);
  void Clear();
  vcl::TComboBox* GetCombo() const { return FCombo; }

  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;
  void SetAvalilableValueList(const std::string& APropertyName, const std::vector<rtl::TValue>& AValueList) override;

protected:
  // Whether the typed text may be committed (editable combos); false puts back the text on entry.
  virtual bool FilterComboText() { return true; }
  // A drop-down list: the user only picks.
  virtual bool IsReadOnly() { return true; }

  vcl::TComboBox* FCombo = nullptr;
  bool FEditing = false;
  std::string FLastValue;

private:
  void Changed(rtl::TObject* Sender);
  void ComboKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
  void ComboEnter(rtl::TObject* Sender);
  void ComboExit(rtl::TObject* Sender);
};

class TEnumeratedPropertyControl : public TComboPropertyControl {
  OV_CLASS(TEnumeratedPropertyControl, TComboPropertyControl)
public:
  explicit TEnumeratedPropertyControl(rtl::TComponent* AOwner = nullptr) : TComboPropertyControl(AOwner) {}
  // The enumeration's names as the items (only while the panel has a parent).
  void SetProperties(const rtl::TTypeInfo* ATypeInfo);
  const rtl::TTypeInfo* GetTypeInfo() const { return FTypeInfo; }
  void SetTypeInfo(const rtl::TTypeInfo* AValue) { FTypeInfo = AValue; }
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

private:
  const rtl::TTypeInfo* FTypeInfo = nullptr;
};

class TGUIDSPropertyControl : public TComboPropertyControl {
  OV_CLASS(TGUIDSPropertyControl, TComboPropertyControl)
public:
  explicit TGUIDSPropertyControl(rtl::TComponent* AOwner = nullptr) : TComboPropertyControl(AOwner) {}
  // A GUID is shown in its registry form; other values as the combo panel takes them.
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

protected:
  bool FilterComboText() override;
  bool IsReadOnly() override { return false; }
};

// --- check box, colour, key/value list ----------------------------------------------------------------

class TBooleanPropertyControl : public TPropertyControl {
  OV_CLASS(TBooleanPropertyControl, TPropertyControl)
public:
  explicit TBooleanPropertyControl(rtl::TComponent* AOwner = nullptr);
  bool GetValue() const;
  // Reports nothing (the check box's click event runs under the filling flag).
  void SetValue(bool AValue);
  vcl::TCheckBox* GetCheck() const { return FCheck; }
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

private:
  void CheckClick(rtl::TObject* Sender);
  vcl::TCheckBox* FCheck;
};

class TColorPropertyControl : public TPropertyControl {
  OV_CLASS(TColorPropertyControl, TPropertyControl)
public:
  explicit TColorPropertyControl(rtl::TComponent* AOwner = nullptr);
  // $AARRGGBB; the alpha written is kept (the swatch shows red, green and blue).
  uint32_t GetColor() const;
  void SetColor(uint32_t AValue);
  vcl::TPanel* GetSwatch() const { return FInnerPanel; }
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

private:
  void ChangeColor(rtl::TObject* Sender);
  vcl::TPanel* FOuterPanel;
  vcl::TPanel* FInnerPanel;
  uint8_t FAlpha = 0xFF;
};

class TDescriptionListPropertyControl : public TPropertyControl {
  OV_CLASS(TDescriptionListPropertyControl, TPropertyControl)
public:
  explicit TDescriptionListPropertyControl(rtl::TComponent* AOwner = nullptr);
  const std::vector<TDescriptionPair>& GetValue() const { return FDescriptionList; }
  void SetDescriptionList(const std::vector<TDescriptionPair>& AValue) { FDescriptionList = AValue; }
  vcl::TButton* GetButton() const { return FButton; }
  // A pair list (TStringPair items) is stored as it is; a string is read as a stored description list.
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) override;

private:
  // Edits the list in the information editor; reports when the confirmed list differs.
  void LoadInformation(rtl::TObject* Sender);
  vcl::TButton* FButton;
  std::vector<TDescriptionPair> FDescriptionList;
};

// --- pools --------------------------------------------------------------------------------------------

// Idle panels of one class, owned by the pool: the last returned is handed out first.
template <class T>
class TControlPool {
public:
  TControlPool() = default;
  ~TControlPool() {
    for (T* C : FPool) C->Free();
  }
  TControlPool(const TControlPool&) = delete;
  TControlPool& operator=(const TControlPool&) = delete;

  T* GetFromPool() {
    if (FPool.empty()) return rtl::Create<T>(nullptr);
    T* C = FPool.back();
    FPool.pop_back();
    return C;
  }
  void ReturnToPool(T* AControl) { FPool.push_back(AControl); }
  int32_t Count() const { return static_cast<int32_t>(FPool.size()); }

private:
  std::vector<T*> FPool;
};

// The panels of one class in use, in order of Add, and the pool they come from and go back to. Panels
// in use belong to their parent; the pool (and so the list) must go while the idle panels' parent
// still exists.
template <class T>
class TControlList {
public:
  T* Add(bool IsVisible) {
    T* C = FPool.GetFromPool();
    FList.push_back(C);
    C->SetVisible(IsVisible);
    return C;
  }
  // Every panel in use goes back to the pool hidden and unaligned; the panels keep their parent.
  void Clear() {
    for (T* C : FList) {
      if (!C) continue;
      C->SetVisible(false);
      C->SetAlign(vcl::TAlign::alNone);
      FPool.ReturnToPool(C);
    }
    FList.clear();
  }
  T* GetControlAt(int32_t AnIndex) const {
    if (AnIndex < 0 || AnIndex >= GetCount())
      throw rtl::EArgumentOutOfRangeException("Specified argument was out of the range of valid values.");
    return FList[static_cast<size_t>(AnIndex)];
  }
  int32_t GetCount() const { return static_cast<int32_t>(FList.size()); }
  // New places are empty; dropped panels do not go back to the pool.
  void SetCount(int32_t AValue) { FList.resize(static_cast<size_t>(AValue < 0 ? 0 : AValue), nullptr); }
  const TControlPool<T>& GetPool() const { return FPool; }

private:
  TControlPool<T> FPool;
  std::vector<T*> FList;
};

// --- the property list --------------------------------------------------------------------------------

class TPropertyList {
public:
  // (property name, component name: "" for a number, "X" or "Y" for a point's, scale, value, minimum,
  // maximum); the callee may change the four numbers. NaN limits: none.
  using TSingleProperty = std::function<void(const std::string& APropertyName, const std::string& AComponentName,
                                             float& AScale, float& AValue, float& AMinValue, float& AMaxValue)>;
  // (index of the object, property name): whether the property may be shown.
  using TFilterProperty = std::function<bool(int32_t AnIndex, const std::string& APropertyName)>;

  // AnEditFilter may be nil (no filtering).
  TPropertyList(vcl::TWinControl* AParent, vcl::TCustomEdit* AnEditFilter);
  ~TPropertyList();
  TPropertyList(const TPropertyList&) = delete;
  TPropertyList& operator=(const TPropertyList&) = delete;

  void Clear();
  // Rebuilds the pane for exactly one object (empty for none or several), under the filling flag.
  void FillDynamicProperties(const std::vector<std::string>& AvoidProperties,
                             const std::vector<std::string>& PriorityProperties,
                             const std::vector<rtl::TObject*>& Objects, const TSingleProperty& ASingleValue,
                             const TFilterProperty& AllowPropertyForObject,
                             const TPropertyControl::TChangeEvent& OnChangeEvent);
  void SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue);
  void SetAvalilableValueList(const std::string& APropertyName, const std::vector<rtl::TValue>& AValueList);

  // The panels shown, in pane order.
  const std::vector<TPropertyControl*>& GetPropertyControls() const { return FPropertyControlList; }
  // The panel captioned APropertyName (ignoring case), or nil.
  TPropertyControl* FindControl(const std::string& APropertyName) const;

private:
  TPropertyControl* AddPanel(const std::string& AName, const rtl::TValue& AValue,
                             const TSingleProperty& ASingleValue, const TPropertyControl::TChangeEvent& OnChangeEvent);
  void Place(TPropertyControl* APanel, const std::string& AName, const TPropertyControl::TChangeEvent& OnChangeEvent);
  void LayOut();

  vcl::TCustomEdit* FEditFilter;
  vcl::TWinControl* FParent;
  std::vector<TPropertyControl*> FPropertyControlList;
  TControlList<TStringPropertyControl> FStringPropertyList;
  TControlList<TGUIDPropertyControl> FGUIDPropertyList;
  TControlList<TFilePathPropertyControl> FPathPropertyList;
  TControlList<TColorPropertyControl> FColorPropertyList;
  TControlList<TDescriptionListPropertyControl> FDescriptionListPropertyList;
  TControlList<TSinglePropertyControl> FSinglePropertyList;
  TControlList<TIntegerPropertyControl> FIntegerPropertyList;
  TControlList<TBooleanPropertyControl> FBooleanPropertyList;
  TControlList<TEnumeratedPropertyControl> FEnumeratedPropertyList;
  TControlList<TPoint2DPropertyControl> FPoint2DPropertyList;
  TControlList<TGUIDSPropertyControl> FGUIDSPropertyList;
};

}  // namespace wardling::editor
