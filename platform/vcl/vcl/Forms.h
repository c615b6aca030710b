#pragma once
// Forms, the screen and the application.
//
// A form is a top-level windowed control. It runs OnCreate after construction (AfterConstruction) and
// OnDestroy before destruction; Show makes it visible and active, Close asks OnCloseQuery and OnClose
// and then hides it (caHide), minimizes it (caMinimize), frees it later (caFree, through Release) or
// leaves it (caNone). Closing the application's main form terminates the application. The form keeps
// the control that has the focus among its controls (ActiveControl).
//
// `Screen` lists the forms (in creation order) and knows the active form and control. `Application`
// owns the forms made with CreateForm (the first is the main form) and runs the main loop on the main
// thread: ProcessMessages handles everything that is pending now: the calls queued or synchronized to
// the main thread (rtl::CheckSynchronize), posted messages and injected input, the paints of
// invalidated controls and due timers; HandleMessage handles one message or, with none, goes idle
// (OnIdle and action updates) and waits for the next; Run and RunUntil loop until Terminate (or a
// condition) ends them.
//
// Both objects exist from the library's load to its unload.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/Method.h"
#include "rtl/StringList.h"
#include "vcl/Controls.h"
#include "vcl/Frames.h"
#include "win/Cursors.h"
#include "win/Windows.h"

namespace vcl {

class TMainMenu;
class TApplicationEvents;
class TBasicAction;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                       poDesktopCenter, poMainFormCenter, poOwnerFormCenter };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;

enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = rtl::TSet<TBorderIcon>;

using TCloseEvent = rtl::TMethod<void(rtl::TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = rtl::TMethod<void(rtl::TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
  OV_CLASS(TCustomForm, TWinControl)
public:
  explicit TCustomForm(rtl::TComponent* AOwner = nullptr);
  ~TCustomForm() override;
  // Runs OnCreate.
  void AfterConstruction() override;
  // Runs OnDestroy.
  void BeforeDestruction() override;

  // Visible and active.
  void Show();
  // Shows the form and runs the main loop until ModalResult is set (Close sets mrCancel), then hides
  // it and answers ModalResult. EInvalidOperation "Cannot make a visible window modal" for a form that
  // is visible already.
  TModalResult ShowModal();
  bool IsModal() const { return FModal; }
  // OnCloseQuery, then OnClose with caHide (caMinimize for a child of the MDI kind; for a modal form
  // Close just sets mrCancel); the main form's close terminates the application.
  void Close();
  // Asks OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Frees the form from the main loop, after the messages now pending (the platform's Release; that
  // name is taken here by the interface reference counting every component answers).
  void ReleaseForm();

  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }

  TFormStyle GetFormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value) { FFormStyle = Value; }
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
  TWindowState GetWindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value) { FWindowState = Value; }
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  // The caption bar's buttons (there is no caption bar to draw them on; the value is kept).
  TBorderIcons GetBorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
  // The form's scroll bars: Range and Position scroll its freely placed controls.
  TControlScrollBar* GetHorzScrollBar() const { return FHorzScrollBar; }
  TControlScrollBar* GetVertScrollBar() const { return FVertScrollBar; }
  // Focuses the next (or previous) control of the form after CurControl in tab order (children in
  // their order, depth first), wrapping; with CheckTabStop only controls with TabStop. Nothing when
  // no other control can take the focus.
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  bool GetKeyPreview() const { return FKeyPreview; }
  // The form sees its controls' key messages first (OnKeyDown etc. of the form).
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }

  TMainMenu* GetMenu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);

  // Whether this is the active form.
  bool GetActive() const { return FActive; }
  // The control with the focus among the form's controls (the one that gets it when the form is
  // activated).
  TWinControl* GetActiveControl() const { return FActiveControl; }
  // EInvalidOperation "Cannot focus a disabled or invisible window" when the form is showing and
  // Value cannot take the focus.
  void SetActiveControl(TWinControl* Value);
  // Moves the form's focus to Control (runs DoExit / DoEnter); false when it was refused.
  virtual bool SetFocusedControl(TWinControl* Control);
  void FocusControl(TWinControl* Control);
  // Takes the focus away from Control and its children (hidden, disabled or removed): the form's
  // ActiveControl becomes nullptr (Removing) or Control's parent within the form.
  void DefocusControl(TWinControl* Control, bool Removing);
  // Makes the form active and gives the window focus to ActiveControl (or the form).
  void SetFocus() override;
  bool CanFocus() const override;

  TCanvas* GetCanvas() const { return FCanvas; }

  // Runs the enabled action whose shortcut is Value from the action lists the form owns (also
  // those of its frames and other owned components, depth first); answers whether one ran.
  bool IsShortCut(uint16_t Value);

  rtl::TNotifyEvent OnCreate;
  rtl::TNotifyEvent OnDestroy;
  rtl::TNotifyEvent OnShow;
  rtl::TNotifyEvent OnHide;
  rtl::TNotifyEvent OnActivate;
  rtl::TNotifyEvent OnDeactivate;
  rtl::TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void PaintWindow(const rtl::TRect& Rect) override;
  void VisibleChanged() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  friend class TScreen;
  friend class TApplication;
  void SetActive(bool Value);

  TFormStyle FFormStyle = TFormStyle::fsNormal;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TWindowState FWindowState = TWindowState::wsNormal;
  TPosition FPosition = TPosition::poDefaultPosOnly;
  bool FKeyPreview = false;
  TBorderIcons FBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
  TControlScrollBar* FHorzScrollBar;
  TControlScrollBar* FVertScrollBar;
  bool FActive = false;
  bool FModal = false;
  TModalResult FModalResult = mrNone;
  TMainMenu* FMenu = nullptr;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;  // the control DoEnter ran for last
  TControlCanvas* FCanvas;
};

class TForm : public TCustomForm {
  OV_CLASS(TForm, TCustomForm)
public:
  explicit TForm(rtl::TComponent* AOwner = nullptr) : TCustomForm(AOwner) {}
};

// The form whose controls include Control (the nearest form up its parent chain, TopForm: the
// outermost), or nullptr. A form is its own parent form.
TCustomForm* GetParentForm(TControl* Control, bool TopForm = true);
// GetParentForm that raises EInvalidOperation "Control '<name>' has no parent window" for none.
TCustomForm* ValidParentForm(TControl* Control, bool TopForm = true);

class TDataModule;

// A cursor's handle: the win layer's (win/Cursors.h).
using HCURSOR = win::HCURSOR;

class TScreen : public rtl::TComponent {
  OV_CLASS(TScreen, rtl::TComponent)
public:
  explicit TScreen(rtl::TComponent* AOwner = nullptr);
  ~TScreen() override;

  int FormCount() const;
  TForm* Forms(int Index) const;  // the forms of class TForm
  int CustomFormCount() const { return static_cast<int>(FCustomForms.size()); }
  TCustomForm* CustomForms(int Index) const;

  // The active form (TForm descendants only: ActiveForm), nullptr when none.
  TForm* GetActiveForm() const;
  TCustomForm* GetActiveCustomForm() const { return FActiveCustomForm; }
  // The focused control of the active form.
  TWinControl* GetActiveControl() const { return FActiveControl; }
  TCustomForm* GetFocusedForm() const { return FFocusedForm; }

  // The application-wide cursor (crDefault: each control's own). Setting it shows its cursor at once
  // (crDefault: the cursor of the control under the mouse).
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  int GetWidth() const;
  int GetHeight() const;
  // The screen's resolution: 96 pixels per inch (the 100 % scale the pictures are made at).
  int GetPixelsPerInch() const { return 96; }
  // The system's message-box and caption fonts ("Segoe UI", 9 points, at the screen's resolution);
  // callers copy them (Assign) and may change the copies.
  TFont* GetMessageFont() const { return FMessageFont; }
  TFont* GetCaptionFont() const { return FCaptionFont; }

  // The cursor table: a cursor number's handle. The stock numbers answer the system's stock cursors
  // (win/Cursors.h; crNone answers nullptr) until replaced; numbers nobody set answer crDefault's.
  // Plug-ins put theirs under numbers above 0 (LoadCursorW from their module's resources).
  HCURSOR GetCursors(TCursor Index) const;
  void SetCursors(TCursor Index, HCURSOR Value);
  // The installed font families, sorted (read once).
  rtl::TStrings* GetFonts();

  // The data modules that exist (vcl/DataModule.h), in creation order.
  int DataModuleCount() const { return static_cast<int>(FDataModules.size()); }
  TDataModule* DataModules(int Index) const;

  rtl::TNotifyEvent OnActiveControlChange;
  rtl::TNotifyEvent OnActiveFormChange;

private:
  friend class TCustomForm;
  friend class TDataModule;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void SetActiveCustomForm(TCustomForm* Form);
  void SetActiveControl(TWinControl* Control, TCustomForm* Form);
  // After a form went away or hid: activates the last shown form still visible.
  void ActivateNextForm(TCustomForm* Leaving);

  std::vector<TCustomForm*> FCustomForms;
  std::vector<TDataModule*> FDataModules;
  std::vector<TCustomForm*> FActivationOrder;  // most recently activated last
  TCustomForm* FActiveCustomForm = nullptr;
  TCustomForm* FFocusedForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCursor FCursor = crDefault;
  std::vector<std::pair<TCursor, HCURSOR>> FCursors;
  rtl::TStringList* FFonts = nullptr;
  TFont* FMessageFont = nullptr;
  TFont* FCaptionFont = nullptr;
};

using TIdleEvent = rtl::TMethod<void(rtl::TObject* Sender, bool& Done)>;
using TMessageEvent = rtl::TMethod<void(win::MSG& Msg, bool& Handled)>;
using TExceptionEvent = rtl::TMethod<void(rtl::TObject* Sender, const std::exception& E)>;
using TActionExecuteEvent = rtl::TMethod<void(TBasicAction* Action, bool& Handled)>;

class TApplication : public rtl::TComponent {
  OV_CLASS(TApplication, rtl::TComponent)
public:
  explicit TApplication(rtl::TComponent* AOwner = nullptr);
  ~TApplication() override;

  void Initialize() {}
  // Makes a T owned by the application into Reference; the first form made so becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = nullptr;
    T* Instance = rtl::Create<T>(static_cast<rtl::TComponent*>(this));
    Reference = Instance;
    if constexpr (std::is_base_of_v<TCustomForm, T>)
      if (!FMainForm) SetMainForm(Instance);
  }
  TCustomForm* GetMainForm() const { return FMainForm; }
  // Makes Value the main form (nullptr: none) without creating anything.
  void SetMainForm(TCustomForm* Value);
  bool GetShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }

  // Handles everything pending now (see the top of this file); answers at once when there is nothing.
  void ProcessMessages();
  // Handles one pending message; false when there was none.
  bool ProcessMessage();
  // Handles one message, or goes idle and waits (real time) for the next when there is none.
  void HandleMessage();
  // Shows the main form (when ShowMainForm) and handles messages until Terminate; returns at once
  // when there is no main form (use RunUntil to run without one).
  void Run();
  // Handles messages until Done answers true, Terminate is called or TimeoutMs of real time have
  // passed (INFINITE: no limit); answers Done() at the end.
  bool RunUntil(const std::function<bool()>& Done, uint32_t TimeoutMs = win::INFINITE);
  // Ends Run: posts WM_QUIT; Terminated is set when the loop takes it (at once when no loop runs
  // later, see Terminated).
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Lets Run start again after Terminate (the runner and tests use one application for several runs).
  void ResetTerminated();

  // Goes idle once: OnIdle, TApplicationEvents' OnIdle, the actions of the visible forms' action
  // lists and their menus' items; answers Done.
  bool Idle();

  // Hands an exception caught in the main loop to OnException (or, without a handler, ShowException).
  void HandleException(rtl::TObject* Sender);
  void HandleException(rtl::TObject* Sender, const std::exception& E);
  // Reports the exception on standard error (there is no message box).
  void ShowException(const std::exception& E);
  // Messages that HandleException reported without an OnException handler, oldest first; for the
  // runner and tests.
  const std::vector<std::string>& ShownExceptions() const { return FShownExceptions; }
  void ClearShownExceptions() { FShownExceptions.clear(); }

  // Application-wide action handling (OnActionExecute / OnActionUpdate); answer whether handled.
  bool ExecuteAction(TBasicAction* Action);
  bool UpdateAction(TBasicAction* Action);

  // The application's hidden window (Application->Handle).
  win::HWND GetHandle();
  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  std::string GetExeName() const;
  const std::string& GetHint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  bool GetActive() const { return true; }
  // How deep modal loops are nested now.
  int ModalLevel() const { return FModalLevel; }

  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TExceptionEvent OnException;
  TActionExecuteEvent OnActionExecute;
  TActionExecuteEvent OnActionUpdate;
  rtl::TNotifyEvent OnActivate;
  rtl::TNotifyEvent OnDeactivate;

private:
  friend class TCustomForm;
  friend class TApplicationEvents;
  // Frees Form when its ReleaseForm is still pending.
  void FreeReleasedForm(TCustomForm* Form);
  bool IsPreprocessMessage(win::MSG& Msg);
  // Calls Tell(TApplicationEvents*) for each TApplicationEvents, the newest first, until one calls
  // CancelDispatch or *StopWhen turns true; one freed meanwhile is skipped.
  template <class F>
  void DispatchEvents(F&& Tell, const bool* StopWhen = nullptr);
  void WndProc(win::TMessage& Message);

  TCustomForm* FMainForm = nullptr;
  bool FShowMainForm = true;
  bool FTerminated = false;
  bool FHandleCreated = false;
  int FModalLevel = 0;
  win::HWND FHandle = nullptr;
  std::string FTitle;
  std::string FHint;
  bool FShowHint = true;
  std::vector<TCustomForm*> FReleased;
  std::vector<TApplicationEvents*> FEvents;
  std::vector<std::string> FShownExceptions;
  rtl::TClockListenerID FClockListener = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

}  // namespace vcl
