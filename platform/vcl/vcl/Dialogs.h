#pragma once
// Dialogs without a display: message boxes, input boxes, file and colour dialogs and modal forms ask
// the installed dialog responder what the user answers.
//
// A test or a scenario installs a scripted responder and says in advance, in order, which dialogs come
// and what the user does with each; a dialog that was not expected (or with none installed at all)
// raises EUnexpectedDialog carrying the dialog's caption and text, so it cannot pass unnoticed. A modal
// form asks the responder only while one is installed; otherwise ShowModal runs the main loop until
// something sets its ModalResult, as on the platform.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/Set.h"
#include "rtl/StringList.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

namespace vcl {

OV_EXCEPTION_CLASS(EUnexpectedDialog, rtl::Exception);

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
                        mbHelp, mbClose };
using TMsgDlgButtons = rtl::TSet<TMsgDlgBtn>;

inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

enum class TDialogKind { dkMessage, dkInput, dkModalForm, dkOpenFile, dkSaveFile, dkColor };

// What a dialog shows: its kind, caption and text (message, prompt), the buttons of a message, the
// form of a modal form, and the value it starts with (input text, file name, colour as text).
struct TDialogRequest {
  TDialogKind Kind = TDialogKind::dkMessage;
  std::string Caption;
  std::string Text;
  TMsgDlgType DlgType = TMsgDlgType::mtCustom;
  TMsgDlgButtons Buttons;
  TCustomForm* Form = nullptr;
  std::string Value;
  // "caption: text" (or the form's name), for messages about the dialog.
  std::string Describe() const;
};

// What the user did: the button (modal result), and the value entered or chosen.
struct TDialogAnswer {
  TModalResult Result = mrNone;
  std::string Value;
};

class TDialogResponder {
public:
  virtual ~TDialogResponder() = default;
  virtual TDialogAnswer Answer(const TDialogRequest& Request) = 0;
};

// Answers dialogs from a script of expectations, taken in order. Match is part of the dialog's
// caption or text (or, for a modal form, its name or class name); the empty text matches any dialog of
// the kind.
class TScriptedResponder : public TDialogResponder {
public:
  TScriptedResponder& ExpectMessage(const std::string& Match, TModalResult Result);
  TScriptedResponder& ExpectInput(const std::string& Match, const std::string& Value, bool Ok = true);
  TScriptedResponder& ExpectFile(TDialogKind Kind, const std::string& Match, const std::string& FileName, bool Ok = true);
  TScriptedResponder& ExpectColor(const std::string& Match, TColor Color, bool Ok = true);
  // Act runs with the shown form (it may fill controls, click buttons) and answers the modal result;
  // mrNone leaves the result to what Act did to the form.
  TScriptedResponder& ExpectForm(const std::string& Match, std::function<TModalResult(TCustomForm* Form)> Act);

  TDialogAnswer Answer(const TDialogRequest& Request) override;
  // Expectations not met yet, described.
  std::vector<std::string> Pending() const;
  bool AllAnswered() const { return FNext >= FScript.size(); }
  // The dialogs answered so far, described.
  const std::vector<std::string>& Seen() const { return FSeen; }

private:
  struct TStep {
    TDialogKind Kind;
    std::string Match;
    TDialogAnswer Answer;
    std::function<TModalResult(TCustomForm*)> Act;
  };
  std::vector<TStep> FScript;
  size_t FNext = 0;
  std::vector<std::string> FSeen;
};

// The responder dialogs ask now (nullptr: none; dialogs then fail); answers the previous one.
TDialogResponder* SetDialogResponder(TDialogResponder* Responder);
TDialogResponder* GetDialogResponder();

// Installs a responder for a scope and puts the previous one back.
class TDialogResponderScope {
public:
  explicit TDialogResponderScope(TDialogResponder* Responder) : FPrevious(SetDialogResponder(Responder)) {}
  ~TDialogResponderScope() { SetDialogResponder(FPrevious); }
  TDialogResponderScope(const TDialogResponderScope&) = delete;
  TDialogResponderScope& operator=(const TDialogResponderScope&) = delete;

private:
  TDialogResponder* FPrevious;
};

// Asks the responder; EUnexpectedDialog without one.
TDialogAnswer AskDialog(const TDialogRequest& Request);

// The message dialog; answers the button's modal result.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
void ShowMessage(const std::string& Msg);
// True with the entered text in Value for OK; Value is kept for Cancel.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value);
std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& ADefault);

// The platform's message box: MB_ flags choose the buttons; answers IDOK and the like.
inline constexpr uint32_t MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                          MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
                          MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
int MessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags);

class TCommonDialog : public rtl::TComponent {
  OV_CLASS(TCommonDialog, rtl::TComponent)
public:
  explicit TCommonDialog(rtl::TComponent* AOwner = nullptr) : rtl::TComponent(AOwner) {}
  virtual bool Execute() = 0;
};

class TOpenDialog : public TCommonDialog {
  OV_CLASS(TOpenDialog, TCommonDialog)
public:
  explicit TOpenDialog(rtl::TComponent* AOwner = nullptr) : TCommonDialog(AOwner) {}
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  const std::string& GetFilter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  const std::string& GetDefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  const std::string& GetInitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
  // True with FileName set for OK; a name without extension gets DefaultExt.
  bool Execute() override;

protected:
  virtual TDialogKind Kind() const { return TDialogKind::dkOpenFile; }

private:
  std::string FFileName, FFilter, FDefaultExt, FTitle, FInitialDir;
};

class TSaveDialog : public TOpenDialog {
  OV_CLASS(TSaveDialog, TOpenDialog)
public:
  explicit TSaveDialog(rtl::TComponent* AOwner = nullptr) : TOpenDialog(AOwner) {}

protected:
  TDialogKind Kind() const override { return TDialogKind::dkSaveFile; }
};

// The new-style file open dialog: file types as (display name, mask) pairs, a default extension
// without its dot, one or several chosen files. The responder sees the filter as
// "Name|mask|Name|mask" and answers the chosen names one a line.
struct TFileTypeItem {
  std::string DisplayName;
  std::string FileMask;
};
enum class TFileDialogOption { fdoOverwritePrompt, fdoStrictFileTypes, fdoNoChangeDir, fdoPickFolders,
                               fdoForceFileSystem, fdoAllNonStorageItems, fdoNoValidate, fdoAllowMultiSelect,
                               fdoPathMustExist, fdoFileMustExist, fdoCreatePrompt, fdoShareAware };
using TFileDialogOptions = rtl::TSet<TFileDialogOption>;

class TFileOpenDialog : public TCommonDialog {
  OV_CLASS(TFileOpenDialog, TCommonDialog)
public:
  explicit TFileOpenDialog(rtl::TComponent* AOwner = nullptr);
  ~TFileOpenDialog() override;
  const std::vector<TFileTypeItem>& GetFileTypes() const { return FFileTypes; }
  void AddFileType(const std::string& DisplayName, const std::string& FileMask);
  void ClearFileTypes() { FFileTypes.clear(); }
  // 1-based, as the platform counts it.
  int GetFileTypeIndex() const { return FFileTypeIndex; }
  void SetFileTypeIndex(int Value) { FFileTypeIndex = Value; }
  const std::string& GetDefaultExtension() const { return FDefaultExtension; }
  void SetDefaultExtension(const std::string& Value) { FDefaultExtension = Value; }
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  TFileDialogOptions GetOptions() const { return FOptions; }
  void SetOptions(TFileDialogOptions Value) { FOptions = Value; }
  // The chosen files (one unless fdoAllowMultiSelect), each with the default extension when it has
  // none; FileName is the first.
  rtl::TStrings* GetFiles() const { return FFiles; }
  // What the filter shows the user.
  std::string FilterText() const;
  // True for OK with at least one name.
  bool Execute() override;

private:
  std::vector<TFileTypeItem> FFileTypes;
  int FFileTypeIndex = 1;
  std::string FDefaultExtension, FFileName, FTitle;
  TFileDialogOptions FOptions{TFileDialogOption::fdoPathMustExist, TFileDialogOption::fdoFileMustExist};
  rtl::TStringList* FFiles;
};

class TColorDialog : public TCommonDialog {
  OV_CLASS(TColorDialog, TCommonDialog)
public:
  explicit TColorDialog(rtl::TComponent* AOwner = nullptr) : TCommonDialog(AOwner) {}
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  bool Execute() override;

private:
  TColor FColor = clBlack;
};

}  // namespace vcl
