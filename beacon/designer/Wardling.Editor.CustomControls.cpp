// The panel base, the edit-box panels (text, whole and single numbers, GUID, file path, points), the
// filling flag and the shared dialogs. The combo, check-box, colour and key/value panels are in
// Wardling.Editor.CustomControls.Choices.cpp, the property list in .PropertyList.cpp.
#include "beacon/designer/Wardling.Editor.CustomControls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "beacon/designer/Wardling.Editor.CustomControls.Internal.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "win/Windows.h"

namespace wardling::editor {

namespace {

// One flag for all panels, changed only by TFillingScope. While it is set, GetOnChange answers an
// empty handler and no panel reports a change.
bool GFilling = false;
// Both dialogs are made on first use and then shared, so what one panel sets on them is still
// there when the next one opens them.
vcl::TOpenDialog* GFileOpenDialog = nullptr;
vcl::TColorDialog* GColorDialog = nullptr;

}  // namespace

OV_DEFINE_CLASS(TPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TEditPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TStringPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TIntegerPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TSinglePropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TGUIDPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TFilePathPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TEditsPropertyControl, CustomControlsUnit) {}
OV_DEFINE_CLASS(TPoint2DPropertyControl, CustomControlsUnit) {}

// --- unit state ---------------------------------------------------------------------------------------

bool IsFillingProperties() { return GFilling; }

// Saves the earlier state instead of assuming false, so that scopes can nest. Filling the pane
// holds one scope while a check box opens another in SetValue; if the inner one ended by clearing
// the flag, the rest of the filling would be reported as edits.
TFillingScope::TFillingScope() : FSaved(GFilling) { GFilling = true; }
TFillingScope::~TFillingScope() { GFilling = FSaved; }

vcl::TOpenDialog* SharedFileOpenDialog() {
  // Created without an owner, so it lives until FinalizeWardlingEditorCustomControls frees it.
  if (!GFileOpenDialog) GFileOpenDialog = rtl::Create<vcl::TOpenDialog>(nullptr);
  return GFileOpenDialog;
}

vcl::TColorDialog* SharedColorDialog() {
  if (!GColorDialog) GColorDialog = rtl::Create<vcl::TColorDialog>(nullptr);
  return GColorDialog;
}

// The pointers are reset after freeing, so a second call does nothing and a later request makes a
// new dialog instead of using a freed one.
void FinalizeWardlingEditorCustomControls() {
  if (GFileOpenDialog) GFileOpenDialog->Free();
  GFileOpenDialog = nullptr;
  if (GColorDialog) GColorDialog->Free();
  GColorDialog = nullptr;
}

// --- shared helpers -----------------------------------------------------------------------------------

bool ShowingConversionErrors(const std::function<void()>& AConversion) {
  // Only conversion errors are turned into a message; any other exception passes through. The
  // conversions in the filters assign their result last, so a failed one leaves the text as it was
  // typed.
  try {
    AConversion();
    return true;
  } catch (const rtl::EConvertError& E) {
    vcl::ShowMessage(E.Message());
    return false;
  }
}

// The second finiteness test is for numbers that fit a double but not a float: 1e39 passes the
// first and fails the second, as a float ends near 3.4e38. The error has the type that
// ShowingConversionErrors catches, so the user sees it like any other bad number.
double ReadNumber(const std::string& AText) {
  const double V = rtl::StrToFloat(AText);
  // Not a length, a scale or an opacity anyone can mean, and it would spread through the scene.
  if (!std::isfinite(V) || !std::isfinite(static_cast<float>(V)))
    throw rtl::EConvertError("'" + AText + "' is not a valid floating point value");
  return V;
}

std::string FixedText(double AValue, int32_t ADecimals) {
  // Negative zero compares equal to 0 and is replaced by plain zero, which prints without a sign.
  const double Shown = AValue == 0 ? 0.0 : AValue;  // no "-0.00"
  // A negative digit count is treated as 0. With two digits, 1.5 becomes 1.50.
  return rtl::Format("%.*f", ADecimals < 0 ? 0 : ADecimals, Shown);
}

bool CommitEditText(vcl::TEdit* AnEdit, std::string& AnOldValue, const std::function<bool(std::string&)>& AFilter) {
  // Stops the same edit from being committed twice, as when Enter is pressed and the box is left
  // afterwards.
  if (AnEdit->GetText() == AnOldValue) return false;
  std::string S = AnEdit->GetText();
  const bool OK = AFilter(S);
  // The filtered text is compared again, since cleaning it up may lead back to the old value. If
  // the box held 10 and the user types 010, the whole-number filter gives 10: the box is rewritten
  // but nothing is reported.
  const bool Report = OK && S != AnOldValue;
  // A refused text becomes the reference too, so leaving the box without touching it again does
  // not bring up the same message once more.
  AnOldValue = S;
  AnEdit->SetText(S);
  return Report;
}

vcl::TEdit* MakeEdit(vcl::TWinControl* AParent, vcl::TAlign AnAlign) {
  // The parent is also the owner, so the edit box is freed along with it.
  auto* E = rtl::Create<vcl::TEdit>(AParent);
  E->SetAlignWithMargins(true);
  E->SetParent(AParent);
  E->SetAlign(AnAlign);
  E->SetTabStop(true);
  return E;
}

// --- TPropertyControl ---------------------------------------------------------------------------------

TPropertyControl::TPropertyControl(rtl::TComponent* AOwner) : vcl::TPanel(AOwner) {
  SetBevelOuter(vcl::TBevelCut::bvNone);
  SetBevelInner(vcl::TBevelCut::bvNone);
  SetCaption("");
  SetShowCaption(false);
  FLabel = rtl::Create<vcl::TLabel>(this);
  FLabel->SetParent(this);
  FLabel->SetAlign(vcl::TAlign::alTop);
  FLabel->SetAlignWithMargins(true);
  FLabel->GetFont()->SetStyle({vcl::TFontStyle::fsBold});
  // The starting height, which is also the least that FitChildren will leave.
  SetHeight(42);
}

// The caption doubles as the property's name: IsOwnProperty compares against it, so changing it
// changes which values the panel accepts.
std::string TPropertyControl::GetLabelString() const { return FLabel->GetCaption(); }
void TPropertyControl::SetLabelString(const std::string& AValue) { FLabel->SetCaption(AValue); }

// Answers an empty handler while the panels are being filled, which is what keeps DoChange silent
// during that time.
TPropertyControl::TChangeEvent TPropertyControl::GetOnChange() const {
  return GFilling ? TChangeEvent() : FOnChange;
}

// Does nothing by default, so the property list can offer a value to all its panels, including
// those that have no use for it.
void TPropertyControl::SetPropertyValue(const std::string&, const rtl::TValue&) {}
void TPropertyControl::SetAvalilableValueList(const std::string&, const std::vector<rtl::TValue>&) {}

bool TPropertyControl::IsOwnProperty(const std::string& APropertyName) const {
  return rtl::SameText(APropertyName, GetLabelString());
}

void TPropertyControl::DoChange() {
  // The handler is fetched once, so the one tested is the one called.
  if (const TChangeEvent E = GetOnChange()) E(this);
}

// Adds up the children as if stacked, with the vertical margins of those that use them, and never
// makes the panel lower than it is. A label of 13 and an edit box of 21, each with margins of 3
// above and below, need 46, so a panel of 42 grows to 46.
void TPropertyControl::FitChildren() {
  int H = 0;
  for (int I = 0; I < ControlCount(); ++I) {
    const vcl::TControl* C = Controls(I);
    H += C->GetHeight();
    if (C->GetAlignWithMargins()) H += C->GetMargins()->GetTop() + C->GetMargins()->GetBottom();
  }
  SetHeight(std::max(GetHeight(), H));
}

// Sets the height outright, so unlike FitChildren it can also shrink the panel. It allows 5 pixels
// for each child whatever its margins, and 3 more at the end: children of 13 and 21 give 18 + 26 +
// 3 = 47.
void TPropertyControl::AdjustToChildren() {
  float H = 0;
  for (int I = 0; I < ControlCount(); ++I) H += static_cast<float>(Controls(I)->GetHeight() + 5);
  SetHeight(static_cast<int>(std::lround(H)) + 3);
}

// --- TEditPropertyControl -----------------------------------------------------------------------------

TEditPropertyControl::TEditPropertyControl(rtl::TComponent* AOwner) : TPropertyControl(AOwner) {
  FEdit = MakeEdit(this, vcl::TAlign::alTop);
  FEdit->OnEnter = rtl::MakeMethod(this, &TEditPropertyControl::EditEnter);
  FEdit->OnExit = rtl::MakeMethod(this, &TEditPropertyControl::EditExit);
  FEdit->OnKeyDown = rtl::MakeMethod(this, &TEditPropertyControl::EditKeyDown);
  FitChildren();
}

std::string TEditPropertyControl::GetText() const { return FEdit->GetText(); }

void TEditPropertyControl::SetText(const std::string& AValue) {
  FEdit->SetText(AValue);
  // The reference moves along with the text, so a value set from code is not taken for an edit
  // when the user leaves the box.
  FOldValue = AValue;
}

bool TEditPropertyControl::Filter(std::string&) { return true; }

// Whatever the box holds on entry is the text an edit is measured against.
void TEditPropertyControl::EditEnter(rtl::TObject*) { FOldValue = FEdit->GetText(); }
void TEditPropertyControl::EditExit(rtl::TObject*) { Commit(); }

void TEditPropertyControl::EditKeyDown(rtl::TObject*, uint16_t& Key, vcl::TShiftState) {
  // Enter commits while the focus stays in the box. The commit brings the reference up to date, so
  // leaving afterwards finds nothing new.
  if (Key == win::VK_RETURN) Commit();
}

void TEditPropertyControl::Commit() {
  // The filter has already put the cleaned text into the box by the time DoChange runs, so a
  // handler reading the panel gets the accepted value.
  if (CommitEditText(FEdit, FOldValue, [this](std::string& S) { return Filter(S); })) DoChange();
}

void TStringPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && IsStringValue(AValue)) SetText(AValue.AsString());
}

// --- numbers ------------------------------------------------------------------------------------------

int32_t TIntegerPropertyControl::GetValue() const {
  // An empty box counts as 0. Other text that is not a whole number raises a conversion error;
  // such text can be there, since a refused edit stays in the box.
  const std::string S = GetText();
  return S.empty() ? 0 : rtl::StrToInt(S);
}

void TIntegerPropertyControl::SetValue(int32_t AValue) { SetText(rtl::IntToStr(AValue)); }

void TIntegerPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && AValue.IsType<int32_t>()) SetValue(AValue.AsInteger());
}

bool TIntegerPropertyControl::Filter(std::string& AText) {
  // Converting there and back gives the number one spelling, so 007 becomes 7.
  return ShowingConversionErrors([&] { AText = rtl::IntToStr(rtl::StrToInt(AText)); });
}

float TSinglePropertyControl::GetValue() const {
  const std::string S = GetText();
  // Undoes the scaling of SetValue: with a scale of 100, the text 50 is read as 0.5. The scale
  // must not be 0.
  return S.empty() ? 0.0f : static_cast<float>(ReadNumber(S) / FScale);
}

void TSinglePropertyControl::SetValue(float AValue) {
  SetText(FixedText(static_cast<double>(AValue) * FScale, FDecimals));
}

void TSinglePropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && AValue.Kind() == rtl::TTypeKind::tkFloat)
    SetValue(static_cast<float>(AValue.AsExtended()));
}

// The limits apply to the stored value, not to the number shown. With a scale of 100 and a maximum
// of 1, typing 150 is read as 1.5, cut to 1 and written back as 100, with the panel's number of
// decimals.
bool TSinglePropertyControl::Filter(std::string& AText) {
  return ShowingConversionErrors([&] {
    float V = static_cast<float>(ReadNumber(AText) / FScale);
    // The test is needed because std::max with NaN as its first argument returns the NaN, so a
    // missing limit would replace the value. The same goes for std::min below.
    if (!std::isnan(FMinValue)) V = std::max(FMinValue, V);
    if (!std::isnan(FMaxValue)) V = std::min(FMaxValue, V);
    AText = FixedText(static_cast<double>(V) * FScale, FDecimals);
  });
}

// --- GUID and file path -------------------------------------------------------------------------------

TGUIDPropertyControl::TGUIDPropertyControl(rtl::TComponent* AOwner) : TEditPropertyControl(AOwner) {
  SetText(rtl::TGUID::Empty().ToString());
}

// The GUID is kept beside its text, and both must be set together.
void TGUIDPropertyControl::SetValue(const rtl::TGUID& AValue) {
  FGUID = AValue;
  SetText(AValue.ToString());
}

void TGUIDPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && AValue.IsType<rtl::TGUID>()) SetValue(AValue.AsType<rtl::TGUID>());
}

bool TGUIDPropertyControl::Filter(std::string& AText) {
  // FGUID changes only if the text parses, so after a refused edit it still holds the last good
  // value while the box shows what was typed.
  return ShowingConversionErrors([&] { FGUID = rtl::TGUID::FromString(AText); });
}

TFilePathPropertyControl::TFilePathPropertyControl(rtl::TComponent* AOwner) : TEditPropertyControl(AOwner) {
  FPanel = rtl::Create<vcl::TPanel>(this);
  FPanel->SetParent(this);
  FPanel->SetBevelOuter(vcl::TBevelCut::bvNone);
  FPanel->SetCaption("");
  FPanel->SetHeight(25);
  // The buttons belong to the panel but sit in the button row, so they align against each other
  // there.
  auto Button = [this](const char* ACaption, const char* AHint, vcl::TAlign AnAlign,
                       void (TFilePathPropertyControl::*AHandler)(rtl::TObject*)) {
    auto* B = rtl::Create<vcl::TButton>(this);
    B->SetAlignWithMargins(true);
    B->SetParent(FPanel);
    B->SetCaption(ACaption);
    B->SetHint(AHint);
    B->SetShowHint(true);
    B->SetAlign(AnAlign);
    B->OnClick = rtl::MakeMethod(this, AHandler);
    return B;
  };
  FLoadButton = Button("Load from file", "Load a png or jpeg from a file", vcl::TAlign::alLeft,
                       &TFilePathPropertyControl::LoadPath);
  // Fills whatever width the left and right buttons leave between them.
  FClearButton = Button("Clear", "Clear the path, so the bitmap", vcl::TAlign::alClient,
                        &TFilePathPropertyControl::ClearPath);
  FReloadButton = Button("Refresh", "Refresh the bitmap from file", vcl::TAlign::alRight,
                         &TFilePathPropertyControl::RefreshPath);
  // Sized for the row's own height first; aligned to the client it would take what is left now.
  AdjustToChildren();
  FPanel->SetAlign(vcl::TAlign::alClient);
}

// Builds one entry whose masks are joined by semicolons, for example "Image
// files|*.png;*.jpg;*.jpeg". It is stored in the shared dialog, not in this panel, so the last
// call holds for every path panel.
void TFilePathPropertyControl::SetFilters(const std::string& ADescription, const std::vector<std::string>& AFilterList) {
  std::string Masks;
  for (const std::string& Ext : AFilterList) Masks += (Masks.empty() ? "*." : ";*.") + Ext;
  SharedFileOpenDialog()->SetFilter(ADescription + "|" + Masks);
}

void TFilePathPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  if (IsOwnProperty(APropertyName) && IsStringValue(AValue)) SetText(AValue.AsString());
}

void TFilePathPropertyControl::LoadPath(rtl::TObject*) {
  vcl::TOpenDialog* D = SharedFileOpenDialog();
  // A cancelled dialog or a name with no file behind it leaves the path alone and reports nothing.
  if (!D->Execute() || !rtl::FileExists(D->GetFileName())) return;
  SetText(D->GetFileName());
  // Reported by hand, because SetText also moves the reference and so no later commit would see a
  // difference.
  DoChange();
}

void TFilePathPropertyControl::ClearPath(rtl::TObject*) {
  SetText("");
  DoChange();
}

void TFilePathPropertyControl::RefreshPath(rtl::TObject*) {
  // The path itself is unchanged, so this flag is what sets a refresh apart from an ordinary
  // change while the handler runs. The guard lowers it again even if the handler throws.
  FForceRefresh = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } Reset{FForceRefresh};
  DoChange();
}

// --- edit rows and points -----------------------------------------------------------------------------

void TEditsPropertyControl::AfterConstruction() {
  // The rows are built here and not in a constructor, because a call from a base constructor would
  // not reach the row titles a derived class supplies.
  inherited::AfterConstruction();
  // A negative count is treated as no rows. The four lists have the same length, so one index
  // finds a row's panel, title, edit box and reference text.
  const size_t N = static_cast<size_t>(std::max(0, GetEditCount()));
  FLabels.resize(N);
  FEdits.resize(N);
  FPanels.resize(N);
  FOldValue.resize(N);
  // Keeps the running bottom edge, with 6 pixels for the margins above and below. A label of 13
  // gives 19, and each row of 20 adds 26, so two rows end at 71, which becomes the panel's height.
  int H = FLabel->GetHeight() + 6;
  for (size_t I = 0; I < N; ++I) {
    auto* Row = rtl::Create<vcl::TPanel>(this);
    Row->SetBevelOuter(vcl::TBevelCut::bvNone);
    Row->SetCaption("");
    Row->SetHeight(20);
    Row->SetAlignWithMargins(true);
    Row->SetParent(this);
    Row->SetTop(H);  // below the rows made before it
    Row->SetAlign(vcl::TAlign::alTop);
    auto* Title = rtl::Create<vcl::TLabel>(this);
    Title->SetParent(Row);
    Title->SetAlign(vcl::TAlign::alLeft);
    Title->SetCaption(GetTitleForEdit(static_cast<int32_t>(I)));
    Title->GetMargins()->SetTop(0);
    Title->GetMargins()->SetBottom(0);
    Title->SetAlignWithMargins(true);
    Title->GetFont()->SetStyle({vcl::TFontStyle::fsBold});
    vcl::TEdit* E = MakeEdit(Row, vcl::TAlign::alClient);
    // MakeEdit turns margins on; inside a row only 20 pixels high they would squeeze the box, so
    // they are turned off again.
    E->SetAlignWithMargins(false);
    E->OnEnter = rtl::MakeMethod(this, &TEditsPropertyControl::MultiEditEnter);
    E->OnExit = rtl::MakeMethod(this, &TEditsPropertyControl::MultiEditExit);
    E->OnKeyDown = rtl::MakeMethod(this, &TEditsPropertyControl::MultiEditKeyDown);
    FPanels[I] = Row;
    FLabels[I] = Title;
    FEdits[I] = E;
    H += Row->GetHeight() + 6;
  }
  SetHeight(H);
}

// Sets a row from code along with its reference text, so it does not count as an edit later. The
// index must be that of an existing row.
void TEditsPropertyControl::SetEditText(int32_t AnIndex, const std::string& AText) {
  GetEdit(AnIndex)->SetText(AText);
  FOldValue[static_cast<size_t>(AnIndex)] = AText;
}

bool TEditsPropertyControl::Filter(std::string&, int32_t) { return true; }
std::string TEditsPropertyControl::GetTitleForEdit(int32_t AnIndex) const { return rtl::IntToStr(AnIndex); }
bool TEditsPropertyControl::CanReport(int32_t) { return true; }

// All rows share the same three handlers, and this finds the row an event came from. The handlers
// ignore an event when the answer is -1.
int32_t TEditsPropertyControl::IndexOfEdit(rtl::TObject* Sender) const {
  for (size_t I = 0; I < FEdits.size(); ++I)
    if (FEdits[I] == Sender) return static_cast<int32_t>(I);
  return -1;
}

void TEditsPropertyControl::MultiEditEnter(rtl::TObject* Sender) {
  if (const int32_t I = IndexOfEdit(Sender); I >= 0) FOldValue[static_cast<size_t>(I)] = FEdits[static_cast<size_t>(I)]->GetText();
}

void TEditsPropertyControl::MultiEditExit(rtl::TObject* Sender) {
  if (const int32_t I = IndexOfEdit(Sender); I >= 0) Commit(I);
}

void TEditsPropertyControl::MultiEditKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState) {
  if (Key != win::VK_RETURN) return;
  if (const int32_t I = IndexOfEdit(Sender); I >= 0) Commit(I);
}

// CanReport is asked only when this row has really changed. The new text is already the row's
// reference by then, so a change held back here goes out with the next report from another row.
void TEditsPropertyControl::Commit(int32_t AnIndex) {
  const size_t I = static_cast<size_t>(AnIndex);
  if (CommitEditText(FEdits[I], FOldValue[I], [&](std::string& S) { return Filter(S, AnIndex); }) &&
      CanReport(AnIndex))
    DoChange();
}

std::string TPoint2DPropertyControl::GetTitleForEdit(int32_t AnIndex) const { return AnIndex == 0 ? "X" : "Y"; }

// Raises a conversion error if either row holds text that is not a number; TryGetValue is the
// variant for callers that cannot rule this out.
rtl::TPointF TPoint2DPropertyControl::GetValue() const {
  return rtl::TPointF(static_cast<float>(ReadNumber(FEdits[0]->GetText()) / FScale),
                      static_cast<float>(ReadNumber(FEdits[1]->GetText()) / FScale));
}

bool TPoint2DPropertyControl::TryGetValue(rtl::TPointF& APoint) const {
  try {
    // The assignment happens only once both coordinates have been read, so APoint is untouched
    // when the answer is false.
    APoint = GetValue();
    return true;
  } catch (const rtl::EConvertError&) {
    return false;
  }
}

void TPoint2DPropertyControl::SetValue(const rtl::TPointF& AValue) {
  // Both coordinates are multiplied by the same scale that GetValue divides by.
  SetEditText(0, FixedText(static_cast<double>(AValue.X) * FScale, FDecimals));
  SetEditText(1, FixedText(static_cast<double>(AValue.Y) * FScale, FDecimals));
}

void TPoint2DPropertyControl::SetPropertyValue(const std::string& APropertyName, const rtl::TValue& AValue) {
  rtl::TPointF P;
  if (IsOwnProperty(APropertyName) && AValue.TryAsType(P)) SetValue(P);
}

bool TPoint2DPropertyControl::Filter(std::string& AText, int32_t) {
  // Checks and respells the number as shown, without scaling or limits. It is not cut to the
  // panel's number of decimals, so a typed 1.2345 keeps all its digits.
  return ShowingConversionErrors([&] { AText = rtl::FloatToStr(ReadNumber(AText)); });
}

bool TPoint2DPropertyControl::CanReport(int32_t AnIndex) {
  // A point is only reported whole: a row the user left with bad text is named instead.
  for (size_t I = 0; I < FEdits.size(); ++I) {
    // The row being committed has just passed the filter. If Y holds bad text when X is set to 5,
    // the message names Y's text and nothing is reported; correcting Y to 3 then reports the point
    // (5, 3).
    if (static_cast<int32_t>(I) == AnIndex) continue;
    if (!ShowingConversionErrors([&] { ReadNumber(FEdits[I]->GetText()); })) return false;
  }
  return true;
}

}  // namespace wardling::editor
