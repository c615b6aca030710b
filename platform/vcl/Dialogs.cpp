/*
 * Turns message boxes, input prompts, file dialogs and the colour dialog into TDialogRequest
 * records and lets one installed responder decide the outcome; no window is opened here. Each
 * routine or Execute fills a request, calls AskDialog and applies the answer's Result and Value,
 * changing the caller's data only on mrOk. TScriptedResponder answers from a queue of expected
 * steps, strictly in the order they were added, and throws EUnexpectedDialog when a request does
 * not fit the next step. A responder has to be installed before the first dialog, because
 * AskDialog throws without one.
 */
#include "vcl/Dialogs.h"

#include "rtl/ClassBuilder.h"

namespace vcl {

OV_DEFINE_CLASS(TCommonDialog, "Vcl.Dialogs") {}
OV_DEFINE_CLASS(TOpenDialog, "Vcl.Dialogs") {}
OV_DEFINE_CLASS(TSaveDialog, "Vcl.Dialogs") {}
OV_DEFINE_CLASS(TFileOpenDialog, "Vcl.Dialogs") {}
OV_DEFINE_CLASS(TColorDialog, "Vcl.Dialogs") {}

namespace {
// Not owned: nothing here deletes it, so whoever installs a responder keeps it alive until it is
// replaced.
TDialogResponder* CurrentResponder = nullptr;

const char* KindName(TDialogKind K) {
  switch (K) {
    case TDialogKind::dkMessage: return "message";
    case TDialogKind::dkInput: return "input";
    case TDialogKind::dkModalForm: return "modal form";
    case TDialogKind::dkOpenFile: return "open file";
    case TDialogKind::dkSaveFile: return "save file";
    case TDialogKind::dkColor: return "colour";
  }
  return "dialog";
}

// An empty pattern fits any request. Otherwise it is a case-sensitive substring of the caption,
// the text, or the form's name or class name: "Save" fits "Save changes?" but "save" does not.
bool Matches(const std::string& Match, const TDialogRequest& R) {
  if (Match.empty()) return true;
  auto Has = [&](const std::string& S) { return S.find(Match) != std::string::npos; };
  if (Has(R.Caption) || Has(R.Text)) return true;
  return R.Form && (Has(R.Form->GetName()) || Has(R.Form->ClassName()));
}

std::string DlgTypeCaption(TMsgDlgType T) {
  switch (T) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    // Custom messages have no heading of their own and take the application's title below, or an
    // empty caption while there is no Application.
    case TMsgDlgType::mtCustom: break;
  }
  return Application ? Application->GetTitle() : std::string();
}
}  // namespace

std::string TDialogRequest::Describe() const {
  std::string S = std::string(KindName(Kind)) + " \"" + Caption + "\"";
  if (!Text.empty()) S += ": " + Text;
  if (Form) S += " (form " + Form->GetName() + ", " + Form->ClassName() + ")";
  return S;
}

// Returns the previous responder so that a caller can put it back afterwards. Null uninstalls:
// AskDialog then throws, and TCustomForm::ShowModal waits for real input.
TDialogResponder* SetDialogResponder(TDialogResponder* Responder) {
  TDialogResponder* Old = CurrentResponder;
  CurrentResponder = Responder;
  return Old;
}

TDialogResponder* GetDialogResponder() { return CurrentResponder; }

TDialogAnswer AskDialog(const TDialogRequest& Request) {
  if (!CurrentResponder) throw EUnexpectedDialog("No responder for the " + Request.Describe());
  return CurrentResponder->Answer(Request);
}

// ---------------------------------------------------------------------------------------------------
// TScriptedResponder

TScriptedResponder& TScriptedResponder::ExpectMessage(const std::string& Match, TModalResult Result) {
  FScript.push_back({TDialogKind::dkMessage, Match, {Result, {}}, {}});
  return *this;
}

TScriptedResponder& TScriptedResponder::ExpectInput(const std::string& Match, const std::string& Value, bool Ok) {
  // The value is stored even when Ok is false, but InputQuery then leaves the caller's string
  // alone.
  FScript.push_back({TDialogKind::dkInput, Match, {Ok ? mrOk : mrCancel, Value}, {}});
  return *this;
}

TScriptedResponder& TScriptedResponder::ExpectFile(TDialogKind Kind, const std::string& Match, const std::string& FileName,
                                                   bool Ok) {
  // The name travels as the answer's Value. For TFileOpenDialog it may hold several names
  // separated by line feeds.
  FScript.push_back({Kind, Match, {Ok ? mrOk : mrCancel, FileName}, {}});
  return *this;
}

TScriptedResponder& TScriptedResponder::ExpectColor(const std::string& Match, TColor Color, bool Ok) {
  // An answer carries only text, so the colour goes as a decimal number that TColorDialog::Execute
  // parses back.
  FScript.push_back({TDialogKind::dkColor, Match, {Ok ? mrOk : mrCancel, std::to_string(Color)}, {}});
  return *this;
}

TScriptedResponder& TScriptedResponder::ExpectForm(const std::string& Match,
                                                   std::function<TModalResult(TCustomForm*)> Act) {
  // Act runs while the form is shown. If it returns mrNone, ShowModal uses the result the action
  // left on the form, or mrCancel if there is none.
  FScript.push_back({TDialogKind::dkModalForm, Match, {}, std::move(Act)});
  return *this;
}

TDialogAnswer TScriptedResponder::Answer(const TDialogRequest& Request) {
  // Both checks throw before FNext moves, so a refused request leaves the step pending.
  if (FNext >= FScript.size()) throw EUnexpectedDialog("Unexpected " + Request.Describe());
  const TStep& S = FScript[FNext];
  if (S.Kind != Request.Kind || !Matches(S.Match, Request))
    throw EUnexpectedDialog("Unexpected " + Request.Describe() + " (expected " + KindName(S.Kind) + " \"" + S.Match +
                            "\")");
  // The step is used up before its action runs: an action that opens another dialog re-enters
  // Answer and must meet the following step.
  ++FNext;
  FSeen.push_back(Request.Describe());
  TDialogAnswer A = S.Answer;
  if (S.Act) A.Result = S.Act(Request.Form);
  return A;
}

// Lists the steps not yet used, from FNext on; an empty list means the script was played to its
// end.
std::vector<std::string> TScriptedResponder::Pending() const {
  std::vector<std::string> R;
  for (size_t I = FNext; I < FScript.size(); ++I)
    R.push_back(std::string(KindName(FScript[I].Kind)) + " \"" + FScript[I].Match + "\"");
  return R;
}

// ---------------------------------------------------------------------------------------------------
// The dialog routines

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  TDialogRequest R;
  R.Kind = TDialogKind::dkMessage;
  R.Caption = DlgTypeCaption(DlgType);
  R.Text = Msg;
  R.DlgType = DlgType;
  R.Buttons = Buttons;
  return AskDialog(R).Result;
}

// The mtCustom type makes the application's title the caption.
void ShowMessage(const std::string& Msg) { MessageDlg(Msg, TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK}); }

// Value goes out as the initial text and is overwritten only on mrOk, so a cancelled prompt keeps
// what the caller had.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value) {
  TDialogRequest R;
  R.Kind = TDialogKind::dkInput;
  R.Caption = ACaption;
  R.Text = APrompt;
  R.Value = Value;
  const TDialogAnswer A = AskDialog(R);
  if (A.Result != mrOk) return false;
  Value = A.Value;
  return true;
}

std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& ADefault) {
  std::string V = ADefault;
  return InputQuery(ACaption, APrompt, V) ? V : ADefault;
}

int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
  TDialogRequest R;
  R.Kind = TDialogKind::dkMessage;
  R.Caption = Caption;
  R.Text = Text;
  // The low four bits choose the buttons and the next four the icon. MB_YESNO | MB_ICONQUESTION is
  // 0x24: 0x24 & 0xF gives 4, the Yes/No set, and 0x24 & 0xF0 gives 0x20, the question icon.
  // Higher bits are ignored.
  switch (Flags & 0xF) {
    case MB_OKCANCEL: R.Buttons = {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}; break;
    case MB_ABORTRETRYIGNORE: R.Buttons = {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}; break;
    case MB_YESNOCANCEL: R.Buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}; break;
    case MB_YESNO: R.Buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}; break;
    case MB_RETRYCANCEL: R.Buttons = {TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbCancel}; break;
    default: R.Buttons = {TMsgDlgBtn::mbOK}; break;
  }
  switch (Flags & 0xF0) {
    case MB_ICONERROR: R.DlgType = TMsgDlgType::mtError; break;
    case MB_ICONQUESTION: R.DlgType = TMsgDlgType::mtConfirmation; break;
    case MB_ICONWARNING: R.DlgType = TMsgDlgType::mtWarning; break;
    case MB_ICONINFORMATION: R.DlgType = TMsgDlgType::mtInformation; break;
    default: break;
  }
  // Modal results and the box's answers share their numbers.
  return AskDialog(R).Result;
}

namespace {
// A chosen name without an extension gets the default one (none when Ext is empty).
std::string WithDefaultExt(std::string Name, const std::string& Ext) {
  if (Ext.empty() || Name.empty()) return Name;
  const size_t Slash = Name.find_last_of('/');
  const size_t Dot = Name.find_last_of('.');
  // A dot counts only after the last slash. With "txt", "/a.d/name" has its dot at 2 and its slash
  // at 4 and becomes "/a.d/name.txt", while "notes.md" stays as it is.
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) Name += "." + Ext;
  return Name;
}
}  // namespace

bool TOpenDialog::Execute() {
  TDialogRequest R;
  R.Kind = Kind();
  R.Caption = FTitle;
  // The filter is sent as the request's text, so a script can match on it as well as on the title.
  R.Text = FFilter;
  R.Value = FFileName;
  const TDialogAnswer A = AskDialog(R);
  if (A.Result != mrOk) return false;
  FFileName = WithDefaultExt(A.Value, FDefaultExt);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// TFileOpenDialog

TFileOpenDialog::TFileOpenDialog(rtl::TComponent* AOwner) : TCommonDialog(AOwner), FFiles(rtl::Create<rtl::TStringList>()) {}

// The list was created without an owner, so it is freed here.
TFileOpenDialog::~TFileOpenDialog() { FFiles->Free(); }

void TFileOpenDialog::AddFileType(const std::string& DisplayName, const std::string& FileMask) {
  FFileTypes.push_back({DisplayName, FileMask});
}

// Joins names and masks into one filter string, such as "Text|*.txt|All|*.*" for two types.
std::string TFileOpenDialog::FilterText() const {
  std::string F;
  for (const TFileTypeItem& T : FFileTypes) {
    if (!F.empty()) F += "|";
    F += T.DisplayName + "|" + T.FileMask;
  }
  return F;
}

bool TFileOpenDialog::Execute() {
  TDialogRequest R;
  R.Kind = TDialogKind::dkOpenFile;
  R.Caption = FTitle;
  R.Text = FilterText();
  R.Value = FFileName;
  const TDialogAnswer A = AskDialog(R);
  if (A.Result != mrOk) return false;
  // The user's choice: one name a line; without multiple selection only the first counts.
  std::vector<std::string> Chosen;
  size_t Start = 0;
  // Start may equal the length after a trailing line feed; substr then yields an empty name, which
  // is skipped. "a\n\nb" gives the two names a and b.
  while (Start <= A.Value.size()) {
    const size_t End = A.Value.find('\n', Start);
    std::string Name = A.Value.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
    if (!Name.empty()) Chosen.push_back(WithDefaultExt(std::move(Name), FDefaultExtension));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  // An mrOk without a single name counts as cancelled, and the earlier FFiles and FFileName stay.
  if (Chosen.empty()) return false;
  if (!FOptions.Contains(TFileDialogOption::fdoAllowMultiSelect)) Chosen.resize(1);
  FFiles->Clear();
  for (const std::string& N : Chosen) FFiles->Add(N);
  FFileName = Chosen.front();
  return true;
}

bool TColorDialog::Execute() {
  TDialogRequest R;
  R.Kind = TDialogKind::dkColor;
  R.Caption = "Color";
  R.Value = std::to_string(FColor);
  const TDialogAnswer A = AskDialog(R);
  if (A.Result != mrOk) return false;
  FColor = static_cast<TColor>(std::stol(A.Value));
  return true;
}

}  // namespace vcl
