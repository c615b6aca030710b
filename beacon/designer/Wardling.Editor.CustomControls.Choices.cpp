// The panels the user picks a value in: combo boxes (list and enumeration, GUIDs), the check box, the
// colour swatch and the key/value list edited in the information editor.
#include <algorithm>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/BeaconWardlingInformationEditor.h"
#include "beacon/designer/Wardling.Editor.CustomControls.Internal.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "win/Windows.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TComboPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TEnumeratedPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TGUIDSPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TBooleanPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TColorPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TDescriptionListPropertyControl, CustomControlsUnit) {}

// --- combo boxes --------------------------------------------------------------------------------------

void TComboPropertyControl::AfterConstruction() {
  // The base part must be finished first: the combo is added under the label made there, and
  // AdjustToChildren at the end counts both.
  inherited::AfterConstruction();
  FCombo = rtl::Create<vcl::TComboBox>(this);
  FCombo->SetParent(this);
  FCombo->SetAlign(vcl::TAlign::alClient);
  FCombo->SetAlignWithMargins(true);
  FCombo->SetTabStop(true);
  FCombo->SetAutoComplete(true);
  FCombo->OnChange = rtl::MakeMethod(this, &TComboPropertyControl::Changed);
  FCombo->OnKeyDown = rtl::MakeMethod(this, &TComboPropertyControl::ComboKeyDown);
  FCombo->OnEnter = rtl::MakeMethod(this, &TComboPropertyControl::ComboEnter);
  FCombo->OnExit = rtl::MakeMethod(this, &TComboPropertyControl::ComboExit);
  // A read-only combo offers its list but takes no typed text. Changed relies on this: it skips
  // the filter for such a combo and hands the focus back after a choice.
  if (IsReadOnly()) FCombo->SetStyle(vcl::TComboBoxStyle::csDropDownList);
  AdjustToChildren();
}

std::string TComboPropertyControl::GetText() const { return FCombo->GetText(); }
void TComboPropertyControl::SetText(const std::string& AValue) { FCombo->SetText(AValue); }
int32_t TComboPropertyControl::GetValue() const { return FCombo->GetItemIndex(); }

void TComboPropertyControl::SetValue(int32_t AValue) {
  // A combo without a window keeps no items on the platform.
  if (HasParent()) FCombo->SetItemIndex(AValue);
}

void TComboPropertyControl::AddStrign(const std::string& AValue) { FCombo->GetItems()->Add(AValue); }
void TComboPropertyControl::Clear() { FCombo->GetItems()->Clear(); }

// A string is looked up among the items without regard to case, while an ordinal is taken as an
// item index. With the items Red and Green, "green" and 1 both select the second item. Values of
// other kinds leave the combo as it is.
void TComboPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (!IsOwnProperty(APropertyName)) return;
  if (IsStringValue(AValue)) {
    const std::string S = AValue.AsString();
    rtl::TStrings* Items = FCombo->GetItems();
    for (int I = 0; I < Items->GetCount(); ++I)
      if (rtl::SameText(Items->Get(I), S)) {
        FCombo->SetItemIndex(I);
        return;
      }
    // Text that is not in the list is shown as typed text.
    FCombo->SetText(S);
  } else if (AValue.IsOrdinal()) {
    SetValue(static_cast<int32_t>(AValue.AsOrdinal()));
  }
}

// The new values replace the old items. Values that are not strings are listed by their text form,
// so a string passed to SetPropertyValue later can match them.
void TComboPropertyControl::SetAvalilableValueList(const std::string& APropertyName,
                                                   const std::vector<rtl::TValue>& AValueList) {
  if (!IsOwnProperty(APropertyName)) return;
  Clear();
  for (const rtl::TValue& V : AValueList) AddStrign(IsStringValue(V) ? V.AsString() : V.ToString());
}

// Runs for a pick from the list and, through ComboExit, for typed text. FEditing tells the two
// apart: it is still set while the user types, and ComboExit clears it before calling here.
void TComboPropertyControl::Changed(rtl::TObject*) {
  if (FEditing) return;  // typing: the commit comes with Enter or leaving
  if (!IsReadOnly()) {
    if (!FilterComboText()) {
      // A refused text is replaced by the last accepted one, and the owner hears nothing of it.
      FCombo->SetText(FLastValue);
      return;
    }
    // A later refusal goes back to what was accepted, which the object now holds.
    FLastValue = FCombo->GetText();
  }
  DoChange();
  // A choice from the list ends the interaction.
  if (FCombo->GetStyle() == vcl::TComboBoxStyle::csDropDownList)
    if (vcl::TWinControl* P = GetParent(); P && P->CanFocus()) P->SetFocus();
}

// Any key marks the combo as being edited, not just those that alter the text. Enter commits at
// once by taking the same path as leaving the combo; since that clears the flag, leaving
// afterwards without another key does not commit again.
void TComboPropertyControl::ComboKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState) {
  FEditing = true;
  if (Key == win::VK_RETURN) ComboExit(Sender);
}

void TComboPropertyControl::ComboEnter(rtl::TObject*) {
  // The text on entry is what a refused edit falls back to. A read-only combo needs none, as its
  // choices are not filtered.
  if (!IsReadOnly()) FLastValue = FCombo->GetText();
}

void TComboPropertyControl::ComboExit(rtl::TObject* Sender) {
  if (!FEditing) return;
  // Must come before the call, because Changed returns at once while the flag is set.
  FEditing = false;
  Changed(Sender);
}

// Adds the names in ordinal order from 0, so an item's index equals the value's ordinal and
// SetValue can select by ordinal: the value with ordinal 2 is the third item. This holds only for
// enumerations that start at 0 and have no gaps. Without a parent or a type, the present items
// stay.
void TEnumeratedPropertyControl::SetProperties(const rtl::TTypeInfo* ATypeInfo) {
  if (!HasParent() || !ATypeInfo) return;
  const size_t N = GetEnumeratedValues(ATypeInfo).size();
  Clear();
  for (size_t I = 0; I < N; ++I) AddStrign(ATypeInfo->GetEnumName(static_cast<int64_t>(I)));
}

// Narrower than the inherited version: strings are ignored and only an ordinal selects an item.
void TEnumeratedPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && AValue.IsOrdinal()) SetValue(static_cast<int32_t>(AValue.AsOrdinal()));
}

// A GUID is shown by its text; other values go the inherited way, so a string can still select an
// item of the list.
void TGUIDSPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && AValue.IsType<rtl::TGUID>())
    SetText(AValue.AsType<rtl::TGUID>().ToString());
  else
    TComboPropertyControl::SetPropertyValue(APropertyName, AValue);
}

// Only whether the text parses matters here. The parsed GUID is dropped and the text stays as the
// user wrote it; on failure the user sees the message and Changed restores the earlier text.
bool TGUIDSPropertyControl::FilterComboText() {
  return ShowingConversionErrors([this] { rtl::TGUID::FromString(GetText()); });
}

// --- check box ----------------------------------------------------------------------------------------

TBooleanPropertyControl::TBooleanPropertyControl(rtl::TComponent* AOwner) : TPropertyControl(AOwner) {
  FCheck = rtl::Create<vcl::TCheckBox>(this);
  FCheck->SetAlignWithMargins(true);
  FCheck->SetParent(this);
  FCheck->SetAlign(vcl::TAlign::alClient);
  FCheck->SetCaption("Enabled");
  FCheck->SetTabStop(true);
  FCheck->OnClick = rtl::MakeMethod(this, &TBooleanPropertyControl::CheckClick);
  // Measured once the label and the check box are both in place; the panel grows if they need more
  // room but does not shrink.
  FitChildren();
}

bool TBooleanPropertyControl::GetValue() const { return FCheck->GetChecked(); }

void TBooleanPropertyControl::SetValue(bool AValue) {
  // The check box runs its click event for a change made in code too.
  const TFillingScope Filling;
  // While the scope lives, GetOnChange answers an empty handler, so the click event reaches
  // DoChange but goes no further.
  FCheck->SetChecked(AValue);
}

void TBooleanPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && AValue.IsType<bool>()) SetValue(AValue.AsBoolean());
}

void TBooleanPropertyControl::CheckClick(rtl::TObject*) { DoChange(); }

// --- colour -------------------------------------------------------------------------------------------

TColorPropertyControl::TColorPropertyControl(rtl::TComponent* AOwner) : TPropertyControl(AOwner) {
  // The swatch is two nested panels: the outer one stays black, and the inner one carries the
  // colour and takes the clicks.
  FOuterPanel = rtl::Create<vcl::TPanel>(this);
  FOuterPanel->SetParent(this);
  FOuterPanel->SetAlignWithMargins(true);
  FOuterPanel->SetCaption("");
  FOuterPanel->SetAlign(vcl::TAlign::alClient);
  FOuterPanel->SetBevelOuter(vcl::TBevelCut::bvNone);
  // A panel that takes its parent's background may not paint its own colour, so this is turned off
  // for both panels.
  FOuterPanel->SetParentBackground(false);
  FOuterPanel->SetColor(vcl::clBlack);
  FInnerPanel = rtl::Create<vcl::TPanel>(this);
  FInnerPanel->SetParent(FOuterPanel);
  FInnerPanel->SetCaption("");
  FInnerPanel->SetBevelOuter(vcl::TBevelCut::bvNone);
  // These 2-pixel margins leave the black outer panel visible as a frame around the colour.
  FInnerPanel->GetMargins()->SetBounds(2, 2, 2, 2);
  FInnerPanel->SetAlignWithMargins(true);
  FInnerPanel->SetAlign(vcl::TAlign::alClient);
  FInnerPanel->SetParentBackground(false);
  FInnerPanel->SetColor(vcl::clBlack);
  FInnerPanel->OnClick = rtl::MakeMethod(this, &TColorPropertyControl::ChangeColor);
  // Room for a swatch the height of an edit box under the caption.
  FOuterPanel->SetAlign(vcl::TAlign::alNone);
  // The height holds only while the panel is not aligned, since a client-aligned panel gets its
  // size from its parent. FitChildren therefore measures between the two alignment changes.
  FOuterPanel->SetHeight(22);
  FitChildren();
  FOuterPanel->SetAlign(vcl::TAlign::alClient);
}

// Turns the platform's blue-green-red order into alpha-red-green-blue. With an alpha of 0x80, a
// pure red swatch, 0x0000FF, comes back as 0x80FF0000.
uint32_t TColorPropertyControl::GetColor() const {
  const uint32_t C = static_cast<uint32_t>(FInnerPanel->GetColor());
  const uint32_t R = C & 0xFF, G = (C >> 8) & 0xFF, B = (C >> 16) & 0xFF;
  return (static_cast<uint32_t>(FAlpha) << 24) | (R << 16) | (G << 8) | B;
}

void TColorPropertyControl::SetColor(uint32_t AValue) {
  // The swatch shows the colour; the alpha is kept beside it, so a translucent colour comes back whole.
  FAlpha = static_cast<uint8_t>(AValue >> 24);
  // The reverse swap of GetColor: 0x80102030 leaves 0x80 in FAlpha and gives the swatch 0x302010.
  const uint32_t R = (AValue >> 16) & 0xFF, G = (AValue >> 8) & 0xFF, B = AValue & 0xFF;
  FInnerPanel->SetColor(static_cast<vcl::TColor>(R | (G << 8) | (B << 16)));
}

void TColorPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (!IsOwnProperty(APropertyName)) return;
  if (AValue.Kind() == rtl::TTypeKind::tkInteger || AValue.Kind() == rtl::TTypeKind::tkInt64)
    SetColor(static_cast<uint32_t>(AValue.AsOrdinal()));
}

void TColorPropertyControl::ChangeColor(rtl::TObject*) {
  vcl::TColorDialog* D = SharedColorDialog();
  // The dialog is shared by the colour panels, so it must be set to this panel's colour before
  // each opening or it would start from an earlier choice.
  D->SetColor(FInnerPanel->GetColor());
  if (!D->Execute()) return;
  // Only the swatch changes and FAlpha stays, so a half-transparent colour keeps its opacity when
  // the user picks another hue.
  FInnerPanel->SetColor(D->GetColor());
  DoChange();
}

// --- key/value list -----------------------------------------------------------------------------------

TDescriptionListPropertyControl::TDescriptionListPropertyControl(rtl::TComponent* AOwner) : TPropertyControl(AOwner) {
  FButton = rtl::Create<vcl::TButton>(this);
  FButton->SetParent(this);
  FButton->SetAlign(vcl::TAlign::alTop);
  FButton->SetAlignWithMargins(true);
  FButton->SetCaption("Set description values");
  FButton->SetHint("Use description values to store a list of key-value strings");
  FButton->SetShowHint(true);
  FButton->SetTabStop(true);
  FButton->OnClick = rtl::MakeMethod(this, &TDescriptionListPropertyControl::LoadInformation);
  AdjustToChildren();
}

// Accepts the list either as pairs or as one string holding the whole list. A value of another
// type leaves the present list alone.
void TDescriptionListPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (!IsOwnProperty(APropertyName)) return;
  if (AValue.IsType<std::vector<TStringPair>>()) {
    FDescriptionList.clear();
    for (const TStringPair& P : AValue.AsType<std::vector<TStringPair>>()) FDescriptionList.emplace_back(P.Key, P.Value);
  } else if (IsStringValue(AValue)) {
    FDescriptionList = StringToDescriptionList(AValue.AsString());
  }
}

void TDescriptionListPropertyControl::LoadInformation(rtl::TObject*) {
  // The dialog has no owner, so the guard below is what frees it, whether the method ends by
  // cancel, by an unchanged list, by a change or by an exception.
  auto* Dialog = rtl::Create<TFrInformationEditor>(nullptr);
  struct TFree {
    TFrInformationEditor* D;
    ~TFree() { D->Free(); }
  } Free{Dialog};
  Dialog->SetPropertyList(FDescriptionList);
  if (Dialog->ShowModal() != vcl::mrOk) return;
  // Taken into a list of its own while the dialog still exists, and compared before anything is
  // stored, so confirming without an edit reports no change.
  std::vector<TDescriptionPair> Edited = Dialog->GetPropertyList();
  if (Edited == FDescriptionList) return;
  // Stored before the report, so a handler that asks this panel for its list gets the edited one.
  FDescriptionList = std::move(Edited);
  DoChange();
}

}  // namespace wardling::editor
