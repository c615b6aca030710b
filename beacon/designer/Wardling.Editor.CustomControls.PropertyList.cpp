// The property pane: one panel per property of the selected object, chosen by the value's type, taken
// from the panels' pools, filled under the filling flag and stacked in the pane's container.
#include <cmath>
#include <limits>

#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/Wardling.Editor.CustomControls.Internal.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "rtl/SysUtils.h"

namespace wardling::editor {

namespace {

// NaN stands for a missing limit, as no real bound can be mistaken for it. It has to be tested
// with isnan, since it compares unequal even to itself.
constexpr float NoLimit = std::numeric_limits<float>::quiet_NaN();

// Names are compared without regard to case, as they are in FindControl and in the panels
// themselves.
bool Contains(const std::vector<std::string>& ANames, const std::string& AName) {
  for (const std::string& N : ANames)
    if (rtl::SameText(N, AName)) return true;
  return false;
}

}  // namespace

TPropertyList::TPropertyList(vcl::TWinControl* AParent, vcl::TCustomEdit* AnEditFilter)
    : FEditFilter(AnEditFilter), FParent(AParent) {}

TPropertyList::~TPropertyList() = default;

// The pane's list holds plain pointers to panels handed out by the pools, so it is emptied
// together with them. A pool added for another kind of panel has to be cleared here too.
void TPropertyList::Clear() {
  FPropertyControlList.clear();
  FStringPropertyList.Clear();
  FGUIDPropertyList.Clear();
  FPathPropertyList.Clear();
  FColorPropertyList.Clear();
  FDescriptionListPropertyList.Clear();
  FSinglePropertyList.Clear();
  FIntegerPropertyList.Clear();
  FEnumeratedPropertyList.Clear();
  FBooleanPropertyList.Clear();
  FPoint2DPropertyList.Clear();
  FGUIDSPropertyList.Clear();
}

// Every panel enters the pane through here, before its value is set. The label written at the end
// is also the key by which the panel later recognises its property, in SetPropertyValue as well as
// in FindControl.
void TPropertyList::Place(TPropertyControl* APanel, const std::string& AName,
                          const TPropertyControl::TChangeEvent& OnChangeEvent) {
  FPropertyControlList.push_back(APanel);
  // A panel from the pool keeps the handler it was given when it first joined the pane.
  if (!APanel->HasParent()) APanel->SetOnChange(OnChangeEvent);
  APanel->SetAlign(vcl::TAlign::alNone);
  APanel->SetParent(FParent);
  APanel->SetLabelString(AName);
}

// Picks the panel by the first test that fits, so the order of the tests matters: exact types come
// first, and bool is asked before the enumeration kind so that it gets a check box whatever kind
// it reports. The value is set after Place in each case.
TPropertyControl* TPropertyList::AddPanel(const std::string& AName, const rtl::TValue& AValue,
                                          const TSingleProperty& ASingleValue,
                                          const TPropertyControl::TChangeEvent& OnChangeEvent) {
  const rtl::TTypeInfo* Type = AValue.TypeInfo();
  if (!Type) return nullptr;
  if (Type->SameType(rtl::TypeInfoSingle())) {
    // The defaults show the value as it is, without limits. The callback, if there is one, is
    // handed them before they reach the panel.
    float Scale = 1.0f, Value = AValue.AsType<float>(), Min = NoLimit, Max = NoLimit;
    if (ASingleValue) ASingleValue(AName, "", Scale, Value, Min, Max);
    auto* P = FSinglePropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    // The scale goes in before the value, because SetValue writes the text already scaled: with a
    // scale of 100, 0.5 is shown as 50. A panel that served another property could otherwise still
    // use its old scale.
    P->SetScale(Scale);
    P->SetValue(Value);
    P->SetMinValue(Min);
    P->SetMaxValue(Max);
    return P;
  }
  if (Type->SameType(rtl::TypeInfoOf<rtl::TPointF>())) {
    rtl::TPointF Point = AValue.AsType<rtl::TPointF>();
    // One scale serves both coordinates, as the panel has just one for its two rows.
    float Scale = 1.0f, Min = NoLimit, Max = NoLimit;
    if (ASingleValue) {
      ASingleValue(AName, "X", Scale, Point.X, Min, Max);
      ASingleValue(AName, "Y", Scale, Point.Y, Min, Max);
    }
    auto* P = FPoint2DPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    P->SetScale(Scale);
    P->SetValue(Point);
    return P;
  }
  if (Type->SameType(rtl::TypeInfoInteger())) {
    auto* P = FIntegerPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    P->SetValue(AValue.AsInteger());
    return P;
  }
  if (Type->SameType(rtl::TypeInfoAlphaColor())) {
    auto* P = FColorPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    P->SetColor(static_cast<uint32_t>(AValue.AsOrdinal()));
    return P;
  }
  if (AValue.IsType<std::vector<TStringPair>>()) {
    auto* P = FDescriptionListPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    // Works only after Place, because the panel ignores a name that differs from its label.
    P->SetPropertyValue(AName, AValue);
    return P;
  }
  if (IsStringValue(AValue)) {
    // The form shows the name in a box of its own.
    if (AName == "Name") return nullptr;
    const std::string Text = AValue.AsString();
    // For strings the name decides the panel, by a case-sensitive search anywhere in it.
    // "ImagePath" gets the file buttons, while "Imagepath" gets a plain edit box. A name
    // containing both words is treated as a description list.
    if (AName.find("DescriptionList") != std::string::npos) {
      auto* P = FDescriptionListPropertyList.Add(false);
      Place(P, AName, OnChangeEvent);
      P->SetDescriptionList(StringToDescriptionList(Text));
      return P;
    }
    if (AName.find("Path") != std::string::npos) {
      auto* P = FPathPropertyList.Add(false);
      Place(P, AName, OnChangeEvent);
      P->SetFilters("Image files", {"png", "jpg", "jpeg"});
      P->SetText(Text);
      return P;
    }
    auto* P = FStringPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    P->SetText(Text);
    return P;
  }
  if (AValue.IsType<bool>()) {
    auto* P = FBooleanPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    P->SetValue(AValue.AsBoolean());
    return P;
  }
  if (AValue.Kind() == rtl::TTypeKind::tkEnumeration) {
    // Place first: the combo fills its items only once it has a parent.
    auto* P = FEnumeratedPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    // The items must exist before SetValue, which selects one of them by index.
    P->SetProperties(Type);
    P->SetTypeInfo(Type);
    P->SetValue(static_cast<int32_t>(AValue.AsOrdinal()));
    return P;
  }
  if (AValue.IsType<rtl::TGUID>()) {
    auto* P = FGUIDSPropertyList.Add(false);
    Place(P, AName, OnChangeEvent);
    P->SetText(AValue.AsType<rtl::TGUID>().ToString());
    return P;
  }
  // No panel suits this type; the caller ignores the null and the property is simply not shown.
  return nullptr;
}

void TPropertyList::FillDynamicProperties(const std::vector<std::string>& AvoidProperties,
                                          const std::vector<std::string>& PriorityProperties,
                                          const std::vector<rtl::TObject*>& Objects,
                                          const TSingleProperty& ASingleValue,
                                          const TFilterProperty& AllowPropertyForObject,
                                          const TPropertyControl::TChangeEvent& OnChangeEvent) {
  // Held until the method returns, so the values written into the panels are not reported as edits
  // by the user.
  const TFillingScope Filling;
  Clear();
  // The pane describes exactly one object. With none, with several or with a null one it stays
  // empty, the old panels having been cleared already.
  if (Objects.size() != 1 || !Objects[0]) return;
  std::vector<rtl::IPtr<IProperty>> Properties = GetProperties(Objects[0]);
  TRttiUtils::Sort(PriorityProperties, Properties);
  // An empty filter box, or none at all, lets every property through.
  if (FEditFilter && !FEditFilter->GetText().empty()) Properties = TRttiUtils::Filter(Properties, FEditFilter->GetText());
  for (const rtl::IPtr<IProperty>& Property : Properties) {
    const std::string Name = Property->GetName();
    if (Contains(AvoidProperties, Name)) continue;
    // The 0 is the index of the only object. This callback is called without a test, unlike the
    // optional ASingleValue, so callers must supply one.
    if (!AllowPropertyForObject(0, Name)) continue;
    AddPanel(Name, Property->GetValue(), ASingleValue, OnChangeEvent);
  }
  LayOut();
}

void TPropertyList::LayOut() {
  // Shown all at once and aligned in one pass when the alignment is enabled again.
  FParent->DisableAlign();
  // Alignment is switched on again by the destructor, so the parent is not left frozen if a step
  // below throws.
  struct TEnable {
    vcl::TWinControl* P;
    ~TEnable() { P->EnableAlign(); }
  } Enable{FParent};
  for (TPropertyControl* P : FPropertyControlList) P->SetVisible(true);
  int Top = 0;
  for (size_t I = 0; I < FPropertyControlList.size(); ++I) {
    TPropertyControl* P = FPropertyControlList[I];
    // Released from its earlier alignment first, so that the position set below is not overruled
    // by it.
    P->SetAlign(vcl::TAlign::alNone);
    // Top-aligned controls stack in the parent's order of its children; pooled panels joined it in
    // another order, so each goes to the end in pane order.
    P->BringToFront();
    P->SetTabOrder(1000 + static_cast<int>(I));
    // Each panel starts where the one above ends: heights of 42, 60 and 42 give tops of 0, 42 and
    // 102.
    P->SetTop(Top);
    P->GetMargins()->SetBounds(0, 0, 3, 0);
    P->SetAlignWithMargins(true);
    P->SetAlign(vcl::TAlign::alTop);
    Top += P->GetHeight();
  }
}

// Offered to every panel in the pane; the panels themselves compare the name with their label, so
// a name without a panel changes nothing.
void TPropertyList::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  for (TPropertyControl* P : FPropertyControlList) P->SetPropertyValue(APropertyName, AValue);
}

void TPropertyList::SetAvalilableValueList(const std::string& APropertyName, const std::vector<rtl::TValue>& AValueList) {
  for (TPropertyControl* P : FPropertyControlList) P->SetAvalilableValueList(APropertyName, AValueList);
}

// Answers the first panel in pane order whose label matches, or null when the property is not
// shown.
TPropertyControl* TPropertyList::FindControl(const std::string& APropertyName) const {
  for (TPropertyControl* P : FPropertyControlList)
    if (rtl::SameText(P->GetLabelString(), APropertyName)) return P;
  return nullptr;
}

}  // namespace wardling::editor
