/*
 * Runs the application: the life of forms, the screen's record of the active form and control, and
 * the message loop. ProcessMessage takes one message, offers it to the OnMessage handlers and
 * dispatches it; with the queue empty, Idle runs and the loop sleeps. Focus changes go from a
 * form's SetFocusedControl to the screen, which switches the active form and tells the old and the
 * new one. Event handlers may change focus or free objects in mid-call, so state is updated before
 * they run and checked again after. ReleaseForm puts off freeing a form until a posted message
 * arrives.
 */
#include "vcl/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "rtl/ClassBuilder.h"
#include "rtl/Threads.h"
#include "vcl/ActnList.h"
#include "vcl/AppEvnts.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/Mouse.h"

namespace vcl {

OV_DEFINE_CLASS(TCustomForm, "Vcl.Forms") {}
OV_DEFINE_CLASS(TForm, "Vcl.Forms") {}
OV_DEFINE_CLASS(TScreen, "Vcl.Forms") {}
OV_DEFINE_CLASS(TApplication, "Vcl.Forms") {}
OV_DEFINE_CLASS(TApplicationEvents, "Vcl.AppEvnts") {}

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Release asks the application window to free a form after the messages pending now.
constexpr win::UINT CM_RELEASE = CM_BASE + 33;

template <class V, class P>
bool Contains(const V& List, P* Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

template <class V, class P>
void Erase(V& List, P* Item) {
  List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

// The two globals live from the library's load to its unload.
struct TGlobals {
  TGlobals() {
    Screen = rtl::Create<TScreen>(nullptr);
    Application = rtl::Create<TApplication>(nullptr);
    Mouse = new TMouse;
  }
  ~TGlobals() {
    delete Mouse;
    Mouse = nullptr;
    try {
      // The application goes before the screen because the forms it owns take themselves off the
      // screen's lists as they die. An exception must not leave a destructor, so any is swallowed.
      if (Application) Application->Free();
      if (Screen) Screen->Free();
    } catch (...) {
    }
  }
} Globals;

}  // namespace

// One flag shared by the whole class: DispatchEvents clears it at the start and stops once a
// handler has set it.
bool TApplicationEvents::FCanceled = false;

// ---------------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(rtl::TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(rtl::Create<TControlScrollBar>(this, TScrollBarKind::sbHorizontal)),
      FVertScrollBar(rtl::Create<TControlScrollBar>(this, TScrollBarKind::sbVertical)),
      FCanvas(rtl::Create<TControlCanvas>()) {
  FCanvas->SetControl(this);
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  // Listed already in the constructor, so the form can be found through the screen by the time
  // OnCreate runs.
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  if (Application) {
    // A CM_RELEASE still in the queue then finds no entry for this form and does nothing.
    Erase(Application->FReleased, this);
    if (Application->FMainForm == this) Application->FMainForm = nullptr;
  }
  // Withdraws the free notification, so the menu does not later notify a form that is gone.
  SetMenu(nullptr);
  // Children and the window go before the canvas and the focus fields they may use, and before the
  // form leaves the screen: a dying focused child hands the focus back through the screen.
  DestroyControls();
  DestroyHandle();
  FActiveControl = nullptr;
  FFocusedControl = nullptr;
  if (Screen) Screen->RemoveForm(this);
  FCanvas->Free();
  FCanvas = nullptr;
  FHorzScrollBar->Free();
  FVertScrollBar->Free();
}

namespace {
// Depth first, each parent before its children, in the order of Controls. Containers are listed
// too.
void CollectTabOrder(TWinControl* Parent, std::vector<TWinControl*>& Out) {
  for (int I = 0; I < Parent->ControlCount(); ++I)
    if (auto* W = dynamic_cast<TWinControl*>(Parent->Controls(I))) {
      Out.push_back(W);
      CollectTabOrder(W, Out);
    }
}
}  // namespace

void TCustomForm::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  std::vector<TWinControl*> Order;
  CollectTabOrder(this, Order);
  const int N = static_cast<int>(Order.size());
  const int Cur = static_cast<int>(std::find(Order.begin(), Order.end(), CurControl) - Order.begin());
  for (int Step = 1; Step <= N; ++Step) {
    // Adding 2 * N keeps the sum from going negative before the remainder. With N = 4, forward
    // from 3 gives (3 + 1 + 8) % 4 = 0, and backward from 0 gives (0 - 1 + 8) % 4 = 3. A control
    // not in the list has Cur == N and starts outside: forward finds index 0 first, backward the
    // last.
    const int I = ((Cur == N ? (GoForward ? -1 : 0) : Cur) + (GoForward ? Step : -Step) + 2 * N) % N;
    TWinControl* W = Order[static_cast<size_t>(I)];
    // Back at the start: no other control qualifies, and the focus stays.
    if (W == CurControl) break;
    if ((!CheckTabStop || W->GetTabStop()) && W->CanFocus()) {
      W->SetFocus();
      return;
    }
  }
}

void TCustomForm::AfterConstruction() {
  inherited::AfterConstruction();
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  // OnDestroy runs first, while the form and its components are still whole.
  DoDestroy();
  inherited::BeforeDestruction();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(const rtl::TRect& Rect) {
  PaintOnCanvas(FCanvas, Rect, [this] { Paint(); });
}

void TCustomForm::Show() {
  // Must come first, since SetFocus throws on an invisible form.
  SetVisible(true);
  BringToFront();
  SetFocus();
}

TModalResult TCustomForm::ShowModal() {
  if (GetVisible() || FModal) throw rtl::EInvalidOperation("Cannot make a visible window modal");
  FModal = true;
  FModalResult = mrNone;
  ++Application->FModalLevel;
  // Restores the modal level and the flag on every way out, exceptions included.
  struct TLeave {
    TCustomForm* F;
    ~TLeave() {
      --Application->FModalLevel;
      F->FModal = false;
    }
  } Leave{this};
  Show();
  // With a dialog responder installed the scripted user acts on the form instead of the loop's input;
  // a close that OnCloseQuery or OnClose refuses asks it again.
  const bool Scripted = GetDialogResponder() != nullptr;
  auto AskResponder = [this] {
    // Waiting messages are handled first, so the responder acts on a form that has caught up with
    // being shown.
    Application->ProcessMessages();
    TDialogRequest R;
    R.Kind = TDialogKind::dkModalForm;
    R.Caption = GetCaption();
    R.Form = this;
    try {
      const TDialogAnswer A = AskDialog(R);
      if (A.Result != mrNone) FModalResult = A.Result;
    } catch (...) {
      // A failing responder must not leave the form on the screen once ShowModal has been left.
      Hide();
      throw;
    }
    // A responder that left the form without a result closes it as the user's Escape would.
    if (FModalResult == mrNone) FModalResult = mrCancel;
  };
  for (;;) {
    if (FModalResult == mrNone) {
      if (Scripted)
        AskResponder();
      else
        Application->HandleMessage();
    }
    if (Application->Terminated()) FModalResult = mrCancel;
    if (FModalResult == mrNone) continue;
    // Closing a modal form: OnCloseQuery and OnClose may keep it open.
    TCloseAction Action = TCloseAction::caNone;
    if (CloseQuery()) {
      Action = TCloseAction::caHide;
      DoClose(Action);
    }
    // A refusal by either handler ends up as caNone, and the loop goes on with the result cleared.
    // After Terminate the refusal no longer counts, or the program could not end.
    if (Action == TCloseAction::caNone && !Application->Terminated()) {
      FModalResult = mrNone;
      continue;
    }
    // Read before Hide, whose OnHide handler may change the field.
    TModalResult Result = FModalResult;
    Hide();
    // Only queues the release, so the form is still there when Leave resets its flag.
    if (Action == TCloseAction::caFree) ReleaseForm();
    return Result;
  }
}

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

void TCustomForm::Close() {
  if (FModal) {
    // Only the result is set; the loop in ShowModal then runs CloseQuery and DoClose, which would
    // otherwise run twice.
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = FFormStyle == TFormStyle::fsMDIChild ? TCloseAction::caMinimize : TCloseAction::caHide;
  DoClose(Action);
  if (Action == TCloseAction::caNone) return;
  // Closing the main form ends the program, whichever action other than caNone OnClose chose.
  if (Application && Application->GetMainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (Action) {
    case TCloseAction::caHide:
      Hide();
      break;
    case TCloseAction::caMinimize:
      FWindowState = TWindowState::wsMinimized;
      break;
    default:
      ReleaseForm();
      break;
  }
}

void TCustomForm::ReleaseForm() {
  // A form already waiting is not posted again, so repeated calls free it once.
  if (!Application || Contains(Application->FReleased, this)) return;
  Application->FReleased.push_back(this);
  // The message names its form: each release frees only its own, after what was posted before it.
  win::PostMessageW(Application->GetHandle(), CM_RELEASE, reinterpret_cast<win::WPARAM>(this), 0);
}

// The free notification lets Notification clear FMenu when the menu is destroyed before the form.
void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
}

void TCustomForm::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FMenu) FMenu = nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
  if (Value == FActiveControl) return;
  if (Value && (Value == this || GetParentForm(Value) != this)) 
    throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  // A form that is not showing accepts a control that cannot take the focus yet; SetFocus checks
  // again later.
  if (Value && IsShowing() && !Value->CanFocus())
    throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = Value;
  // Only the active form moves the window focus. Otherwise the choice is remembered until SetFocus
  // uses it.
  if (FActive) {
    win::HWND Target = FActiveControl ? FActiveControl->GetHandle() : GetHandle();
    win::SetFocus(Target);
  }
}

namespace {
// Searches owned components in depth and stops at the first action list that takes the key. Owned
// forms are skipped, so their shortcuts do not fire from here.
bool OwnedShortCut(rtl::TComponent* Owner, uint16_t Value) {
  for (int I = 0; I < Owner->ComponentCount(); ++I) {
    rtl::TComponent* C = Owner->Components(I);
    if (auto* L = dynamic_cast<TCustomActionList*>(C)) {
      if (L->IsShortCut(Value)) return true;
    } else if (!dynamic_cast<TCustomForm*>(C) && OwnedShortCut(C, Value)) {
      return true;
    }
  }
  return false;
}
}  // namespace

bool TCustomForm::IsShortCut(uint16_t Value) { return Value != 0 && OwnedShortCut(this, Value); }

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control && Control != this && GetParentForm(Control) != this) return false;
  if (Control == this) Control = nullptr;
  // FActiveControl is kept when the focus goes to the form itself, so a later SetFocus can return
  // to it.
  if (Control) FActiveControl = Control;
  // Comes before the early return, because the form may need activating even when its focused
  // control is unchanged.
  if (Screen) Screen->SetActiveControl(Control, this);
  if (FFocusedControl == Control) return true;
  TWinControl* Old = FFocusedControl;
  FFocusedControl = Control;
  if (Old) Old->DoExit();
  // The OnExit handler may have moved the focus on; then this control was never entered and is not
  // told.
  if (Control && FFocusedControl == Control) Control->DoEnter();
  return true;
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // Read first: an active form has its window focus moved by SetActiveControl, while an inactive
  // one still needs SetFocus.
  bool WasActive = FActive;
  SetActiveControl(Control);
  if (!WasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (!Control) return;
  auto Inside = [&](TWinControl* C) { return C && (C == Control || Control->ContainsControl(C)); };
  // Asked before the fields change, since it decides whether the window focus must move at the
  // end.
  bool HadFocus = Inside(FindFocusedControl());
  if (Inside(FActiveControl)) {
    // A control that stays hands over to its parent, unless that is the form; a removed one leaves
    // no active control.
    TWinControl* P = Removing ? nullptr : Control->GetParent();
    FActiveControl = (P && P != this) ? P : nullptr;
  }
  if (Inside(FFocusedControl)) {
    TWinControl* Old = FFocusedControl;
    FFocusedControl = nullptr;
    if (Screen && Screen->GetActiveControl() && Inside(Screen->GetActiveControl())) Screen->SetActiveControl(nullptr, this);
    // No exit event for a control on its way out.
    if (!Removing) Old->DoExit();
  }
  if (HadFocus && HandleAllocated()) {
    win::HWND Target = FActiveControl && FActiveControl->HandleAllocated() ? FActiveControl->GetHandle() : GetHandle();
    win::SetFocus(Target);
  }
}

void TCustomForm::SetFocus() {
  if (!GetVisible()) throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Screen) Screen->SetActiveCustomForm(this);
  win::HWND Target = FActiveControl && FActiveControl->CanFocus() ? FActiveControl->GetHandle() : GetHandle();
  win::SetFocus(Target);
  // With the window focus on the form itself, no child counts as focused.
  if (Target == GetHandle()) SetFocusedControl(nullptr);
}

bool TCustomForm::CanFocus() const { return GetVisible() && GetEnabled(); }

void TCustomForm::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value)
    Activate();
  else
    Deactivate();
}

void TCustomForm::VisibleChanged() {
  if (GetVisible()) {
    HandleNeeded();
    // OnShow runs with the handle created but the window not yet shown, so it can still arrange
    // the form.
    DoShow();
    win::ShowWindow(GetHandle(), win::SW_SHOW);
  } else {
    DoHide();
    if (HandleAllocated()) win::ShowWindow(GetHandle(), win::SW_HIDE);
    if (Screen) Screen->ActivateNextForm(this);
  }
}

// Without TopForm the nearest form is the answer, the control itself if it is one. With TopForm
// the climb goes to the outermost parent: for a button on form B placed in form A, the results are
// B and A. Null when the climb ends on something else.
TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
  if (!Control) return nullptr;
  while ((TopForm || !dynamic_cast<TCustomForm*>(Control)) && Control->GetParent()) Control = Control->GetParent();
  return dynamic_cast<TCustomForm*>(Control);
}

TCustomForm* ValidParentForm(TControl* Control, bool TopForm) {
  TCustomForm* F = GetParentForm(Control, TopForm);
  if (!F) throw rtl::EInvalidOperation("Control '" + (Control ? Control->GetName() : std::string()) +
                                       "' has no parent window");
  return F;
}

// ---------------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FMessageFont(rtl::Create<TFont>()), FCaptionFont(rtl::Create<TFont>()) {
  for (TFont* F : {FMessageFont, FCaptionFont}) {
    F->SetName("Segoe UI");
    F->SetSize(9);
  }
}

TScreen::~TScreen() {
  if (Screen == this) Screen = nullptr;
  if (FFonts) FFonts->Free();
  FMessageFont->Free();
  FCaptionFont->Free();
}

// The index counts TForm objects only: in a list of one other custom form and two TForms, index 0
// is the first TForm. A negative or too large index throws.
TForm* TScreen::Forms(int Index) const {
  int N = 0;
  for (TCustomForm* F : FCustomForms)
    if (auto* T = dynamic_cast<TForm*>(F)) {
      if (N == Index) return T;
      ++N;
    }
  throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TCustomForm* TScreen::CustomForms(int Index) const {
  if (Index < 0 || Index >= CustomFormCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FCustomForms[static_cast<size_t>(Index)];
}

int TScreen::FormCount() const {
  int N = 0;
  for (TCustomForm* F : FCustomForms)
    if (dynamic_cast<TForm*>(F)) ++N;
  return N;
}

TForm* TScreen::GetActiveForm() const { return dynamic_cast<TForm*>(FActiveCustomForm); }

int TScreen::GetWidth() const { return win::GetSystemMetrics(win::SM_CXSCREEN); }
int TScreen::GetHeight() const { return win::GetSystemMetrics(win::SM_CYSCREEN); }

void TScreen::AddForm(TCustomForm* Form) {
  if (!Contains(FCustomForms, Form)) FCustomForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  Erase(FCustomForms, Form);
  Erase(FActivationOrder, Form);
  if (FFocusedForm == Form) FFocusedForm = nullptr;
  if (FActiveCustomForm == Form) {
    // The pointers are cleared before the events, so handlers do not see the dying form as active.
    // The form itself gets no OnDeactivate.
    FActiveCustomForm = nullptr;
    if (FActiveControl) {
      FActiveControl = nullptr;
      if (OnActiveControlChange) OnActiveControlChange(this);
    }
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
}

void TScreen::SetActiveCustomForm(TCustomForm* Form) {
  if (Form && Form->IsDestroying()) return;  // a dying form never becomes active
  if (Form) {
    // Moves the form to the end, the most recent place, even if it is already active;
    // ActivateNextForm reads the list from there.
    Erase(FActivationOrder, Form);
    FActivationOrder.push_back(Form);
  }
  if (Form == FActiveCustomForm) return;
  TCustomForm* Old = FActiveCustomForm;
  FActiveCustomForm = Form;
  if (Old) Old->SetActive(false);
  TWinControl* Control = Form ? Form->FFocusedControl : nullptr;
  if (Control != FActiveControl) {
    FActiveControl = Control;
    if (OnActiveControlChange) OnActiveControlChange(this);
  }
  if (OnActiveFormChange) OnActiveFormChange(this);
  // A handler above may have activated another form, and then this one must not be told that it is
  // active.
  if (Form && FActiveCustomForm == Form) Form->SetActive(true);
}

void TScreen::SetActiveControl(TWinControl* Control, TCustomForm* Form) {
  if (Form && Form->IsDestroying()) {
    // The controls of a dying form let go of the focus; that makes the form neither focused nor active.
    if (FFocusedForm == Form) FFocusedForm = nullptr;
    if (FActiveCustomForm == Form && FActiveControl) {
      FActiveControl = nullptr;
      if (OnActiveControlChange) OnActiveControlChange(this);
    }
    return;
  }
  FFocusedForm = Form;
  // Activating the form may already have set FActiveControl and raised its event; the comparison
  // below avoids a second one.
  if (Form != FActiveCustomForm) SetActiveCustomForm(Form);
  if (Control == FActiveControl) return;
  FActiveControl = Control;
  if (OnActiveControlChange) OnActiveControlChange(this);
}

void TScreen::ActivateNextForm(TCustomForm* Leaving) {
  // Removed before the search, so the leaving form cannot be picked again.
  Erase(FActivationOrder, Leaving);
  if (FActiveCustomForm != Leaving) return;
  TCustomForm* Next = nullptr;
  for (auto It = FActivationOrder.rbegin(); It != FActivationOrder.rend(); ++It)
    if ((*It)->GetVisible()) {
      Next = *It;
      break;
    }
  if (Next) {
    Next->SetFocus();
  } else {
    SetActiveCustomForm(nullptr);
    win::HWND F = win::GetFocus();
    // With no form to follow, the window focus is dropped only if it lies within the leaving form.
    if (F && Leaving->HandleAllocated() && (F == Leaving->GetHandle() || win::IsChild(Leaving->GetHandle(), F)))
      win::SetFocus(nullptr);
  }
}

// ---------------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  // Calls queued for the main thread and clock changes are not window messages, so both must wake
  // the loop from WaitMessage.
  rtl::SetWakeMainThread([] { win::WakeMessageLoop(); });
  FClockListener = rtl::AddClockListener([] { win::WakeMessageLoop(); });
}

TApplication::~TApplication() {
  // The forms may still talk to the application while they die.
  DestroyComponents();
  rtl::RemoveClockListener(FClockListener);
  rtl::SetWakeMainThread(nullptr);
  if (FHandle) {
    win::HWND H = FHandle;
    FHandle = nullptr;
    win::DestroyWindow(H);
  }
  if (Application == this) Application = nullptr;
}

void TApplication::SetMainForm(TCustomForm* Value) { FMainForm = Value; }

win::HWND TApplication::GetHandle() {
  if (!FHandle) FHandle = win::CreateWindowToken([this](win::TMessage& M) { WndProc(M); });
  return FHandle;
}

void TApplication::WndProc(win::TMessage& Message) {
  if (Message.Msg == CM_RELEASE) FreeReleasedForm(reinterpret_cast<TCustomForm*>(Message.WParam));
}

void TApplication::FreeReleasedForm(TCustomForm* Form) {
  // A form freed otherwise meanwhile has left the list, and its message is stale.
  auto It = std::find(FReleased.begin(), FReleased.end(), Form);
  if (It == FReleased.end()) return;
  FReleased.erase(It);
  Form->Free();
}

template <class F>
void TApplication::DispatchEvents(F&& Tell, const bool* StopWhen) {
  TApplicationEvents::FCanceled = false;
  // Works on a copy, newest component first, because handlers may create or free components. The
  // check against FEvents skips those freed meanwhile; new ones wait for the next dispatch.
  const std::vector<TApplicationEvents*> Events = FEvents;
  for (auto It = Events.rbegin(); It != Events.rend(); ++It) {
    if (TApplicationEvents::FCanceled || (StopWhen && *StopWhen)) break;
    if (Contains(FEvents, *It)) Tell(*It);
  }
}

bool TApplication::IsPreprocessMessage(win::MSG& Msg) {
  bool Handled = false;
  if (OnMessage) OnMessage(Msg, Handled);
  DispatchEvents(
      [&](TApplicationEvents* E) {
        if (E->OnMessage) E->OnMessage(Msg, Handled);
      },
      &Handled);
  return Handled;
}

bool TApplication::ProcessMessage() {
  win::MSG Msg;
  // False means only that the queue was empty; WM_QUIT counts as a message and sets FTerminated.
  if (!win::PeekMessageW(&Msg, nullptr, 0, 0, win::PM_REMOVE)) return false;
  if (Msg.message == win::WM_QUIT) {
    FTerminated = true;
    return true;
  }
  try {
    if (!IsPreprocessMessage(Msg)) {
      win::TranslateMessage(&Msg);
      win::DispatchMessageW(&Msg);
    }
  } catch (...) {
    HandleException(this);
  }
  return true;
}

// Synchronized calls and messages can each bring about the other, so the rounds go on until one
// finds neither. A call that threw counts as work.
void TApplication::ProcessMessages() {
  for (;;) {
    bool Any = false;
    try {
      Any = rtl::CheckSynchronize(0);
    } catch (...) {
      Any = true;
      HandleException(this);
    }
    while (ProcessMessage()) Any = true;
    if (!Any) break;
  }
}

// True means the loop may sleep. One OnIdle handler clearing Done, or a synchronized call having
// run, keeps it going.
bool TApplication::Idle() {
  bool Done = true;
  try {
    if (OnIdle) OnIdle(this, Done);
    DispatchEvents([&](TApplicationEvents* E) {
      if (E->OnIdle) E->OnIdle(this, Done);
    });
    // The actions bound to the visible forms' main menus follow their state.
    if (Screen)
      for (int I = 0; I < Screen->CustomFormCount(); ++I) {
        TCustomForm* F = Screen->CustomForms(I);
        if (F->GetVisible() && F->GetEnabled() && F->GetMenu()) F->GetMenu()->GetItems()->InitiateActions();
      }
  } catch (...) {
    HandleException(this);
  }
  try {
    if (rtl::CheckSynchronize(0)) Done = false;
  } catch (...) {
    HandleException(this);
    Done = false;
  }
  return Done;
}

void TApplication::HandleMessage() {
  // At most one message a call, so Run and ShowModal can test their end conditions after each.
  if (!ProcessMessage())
    if (Idle()) win::WaitMessage(win::INFINITE);
}

void TApplication::Run() {
  if (!FMainForm) return;
  if (FShowMainForm && !FMainForm->GetVisible()) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

bool TApplication::RunUntil(const std::function<bool()>& Done, uint32_t TimeoutMs) {
  auto Start = std::chrono::steady_clock::now();
  auto Elapsed = [&] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count());
  };
  for (;;) {
    if (Done && Done()) return true;
    if (FTerminated) break;
    if (TimeoutMs != win::INFINITE && Elapsed() >= TimeoutMs) break;
    if (ProcessMessage()) continue;
    if (!Idle()) continue;
    // Idle may have fulfilled the condition, which saves a wait.
    if (Done && Done()) return true;
    // Done may turn on through work no message announces; look again at least every 50 ms.
    uint64_t Wait = 50;
    // With a timeout of 120 and 100 ms gone, the wait is min(50, 20) = 20. The inner min makes an
    // overrun give 0 instead of wrapping round.
    if (TimeoutMs != win::INFINITE) Wait = std::min<uint64_t>(Wait, TimeoutMs - std::min<uint64_t>(TimeoutMs, Elapsed()));
    win::WaitMessage(static_cast<win::DWORD>(Wait));
  }
  // A last look after a timeout or termination. Without a condition the call just runs the loop
  // for the given time and returns false.
  return Done ? Done() : false;
}

void TApplication::Terminate() {
  // The flag ends the loops at their next check; the quit message wakes one that is sleeping.
  FTerminated = true;
  win::PostQuitMessage(0);
}

void TApplication::ResetTerminated() {
  win::MSG Msg;
  // A quit message left behind would set FTerminated again in the next loop.
  while (win::PeekMessageW(&Msg, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE)) {
  }
  FTerminated = false;
}

void TApplication::HandleException(rtl::TObject* Sender) {
  try {
    // Rethrows the exception being handled to learn its type, so this overload may be called only
    // from within a catch block; elsewhere a bare throw ends the process.
    throw;
  } catch (const std::exception& E) {
    HandleException(Sender, E);
  } catch (...) {
    HandleException(Sender, rtl::Exception("Unknown exception"));
  }
}

void TApplication::HandleException(rtl::TObject* Sender, const std::exception& E) {
  // EAbort stays silent: no handler sees it and nothing is shown.
  if (dynamic_cast<const rtl::EAbort*>(&E)) return;
  if (OnException) {
    OnException(Sender, E);
    return;
  }
  bool Told = false;
  DispatchEvents([&](TApplicationEvents* Events) {
    if (!Events->OnException) return;
    Events->OnException(Sender, E);
    Told = true;
  });
  // Reached only without an OnException on the application; the text is shown if no component took
  // it either.
  if (!Told) ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
  std::string Text = E.what();
  FShownExceptions.push_back(Text);
  std::fprintf(stderr, "%s\n", Text.c_str());
}

bool TApplication::ExecuteAction(TBasicAction* Action) {
  bool Handled = false;
  if (OnActionExecute) OnActionExecute(Action, Handled);
  DispatchEvents(
      [&](TApplicationEvents* E) {
        if (E->OnActionExecute) E->OnActionExecute(Action, Handled);
      },
      &Handled);
  return Handled;
}

bool TApplication::UpdateAction(TBasicAction* Action) {
  bool Handled = false;
  if (OnActionUpdate) OnActionUpdate(Action, Handled);
  DispatchEvents(
      [&](TApplicationEvents* E) {
        if (E->OnActionUpdate) E->OnActionUpdate(Action, Handled);
      },
      &Handled);
  return Handled;
}

std::string TApplication::GetExeName() const {
  char Buf[4096];
  ssize_t N = ::readlink("/proc/self/exe", Buf, sizeof Buf - 1);
  // readlink adds no terminating zero, so the length comes from N; a failure gives an empty name.
  return N > 0 ? std::string(Buf, static_cast<size_t>(N)) : std::string();
}

// ---------------------------------------------------------------------------------------------------
// TApplicationEvents

TApplicationEvents::TApplicationEvents(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  if (Application) Application->FEvents.push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
  // Leaving the list is also how DispatchEvents notices a component freed in mid-dispatch.
  if (Application) Erase(Application->FEvents, this);
}

void TApplicationEvents::CancelDispatch() { FCanceled = true; }

}  // namespace vcl
