/*
 * Builds the IDE's main form, the editor window and the edit control, and turns their menu, action
 * and timer events into calls on the host. The edit control shows one view at a time; views are
 * bound through a replaceable routine, and painting is left to the view. View activity restarts
 * the idle timer, whose tick goes to THost::EditorIdle. Both forms keep a plain pointer to the
 * host, so they must be detached before they are freed, and their handlers test that pointer
 * first.
 */
#include "host/IDEForms.h"

#include "host/EditorBreakpoints.h"
#include "host/Host.h"
#include "rtl/ClassBuilder.h"

namespace host {

OV_DEFINE_CLASS(TEditControl, "EditorControl") {}
// The edit window's class is named as the IDE's own (plug-ins find the window by that name); the
// C++ name differs only because host::TEditWindow is its IHSNEditWindow object.
rtl::TClass TEditWindowForm::StaticClass() {
  static const rtl::TClass M =
      rtl::DefineClass<TEditWindowForm>("TEditWindow", "EditorForm", [](rtl::TClassBuilder<TEditWindowForm>&) {});
  return M;
}
OV_DEFINE_CLASS(TIDEMainForm, "IDEMain") {}

namespace {

// Owner is the component that frees the item, while Parent is the menu item it appears under; the
// two usually differ. The item is returned so that callers can attach OnClick or add children.
vcl::TMenuItem* AddItem(rtl::TComponent* Owner, vcl::TMenuItem* Parent, const char* Name, const char* Caption) {
  auto* Item = rtl::Create<vcl::TMenuItem>(Owner);
  Item->SetName(Name);
  Item->SetCaption(Caption);
  Parent->Add(Item);
  return Item;
}

}  // namespace

// --- TEditControl --------------------------------------------------------------------------------

TEditControl::TEditControl(rtl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {
  SetTabStop(true);
  SetColor(vcl::clWindow);
}

// Holds the routine that SetEditView calls. It is null until THost::LoadKernel fills it and again
// after THost::Stop. A reference is returned because the slot itself is registered for detours and
// may be given another routine.
hostapi::TSetEditViewRoutine& SetEditViewSlot() {
  static hostapi::TSetEditViewRoutine Slot = nullptr;
  return Slot;
}

void TEditControl::SetEditView(TEditView* View) {
  // The routine in the slot takes over the whole job: BindEditView isn't called here after it. The
  // direct way is for an empty slot.
  if (hostapi::TSetEditViewRoutine Routine = SetEditViewSlot())
    Routine(this, View);
  else
    BindEditView(View);
}

void TEditControl::BindEditView(TEditView* View) {
  // Null unbinds: the control then paints nothing and reports no line as elided.
  FView = View;
  Invalidate();
}

bool TEditControl::LineIsElided(int32_t LineNum) const { return FView && FView->IsLineElided(LineNum); }

rtl::TPoint TEditControl::PointFromEdPos(const hostapi::THSAEditPos& Pos) const {
  const int32_t LeftColumn = FView ? FView->GetLeftColumn() : 1;
  const int32_t Row = FView ? FView->ScreenRowOf(Pos.Line) : Pos.Line - 1;
  return rtl::TPoint(EditorGutterWidth + (Pos.Col - LeftColumn) * EditorCellWidth, (Row + 1) * EditorCellHeight);
}

void TEditControl::Paint() {
  // Held for the pass: a notifier that closes the file unbinds the view from this control.
  const rtl::IPtr<TEditView> View = FView;
  if (View) View->PaintLines(GetCanvas(), GetClientRect());
}

// --- TEditWindowForm -----------------------------------------------------------------------------

TEditWindowForm::TEditWindowForm(rtl::TComponent* AOwner, THost* AHost) : vcl::TForm(AOwner), FHost(AHost) {
  SetName("EditWindow_0");
  SetCaption("Editor");
  // Starts at 120, below the main form, which takes the top 100 pixels at the same width.
  SetBounds(0, 120, EditorGutterWidth + DefaultViewColumns * EditorCellWidth, DefaultViewRows * EditorCellHeight);

  FEditControl = rtl::Create<TEditControl>(this);
  FEditControl->SetName("Editor");
  FEditControl->SetParent(this);
  FEditControl->SetAlign(vcl::TAlign::alClient);

  FActionList = rtl::Create<vcl::TActionList>(this);
  FActionList->SetName("EditorActionList");
  FSetNextStatement = rtl::Create<vcl::TAction>(this);
  FSetNextStatement->SetName("actSetNextStatement");
  FSetNextStatement->SetCaption("Set &Next Statement");
  FSetNextStatement->SetCategory("Debug");
  FSetNextStatement->SetActionList(FActionList);
  FSetNextStatement->OnUpdate = rtl::MakeMethod(this, &TEditWindowForm::SetNextStatementUpdate);
  FSetNextStatement->OnExecute = rtl::MakeMethod(this, &TEditWindowForm::SetNextStatementExecute);

  FLocalMenu = rtl::Create<vcl::TPopupMenu>(this);
  FLocalMenu->SetName("EditorLocalMenu");
  FLocalMenu->OnPopup = rtl::MakeMethod(this, &TEditWindowForm::LocalMenuPopup);
  FDebugItem = AddItem(this, FLocalMenu->Items(), "DebugAction", "&Debug");
  vcl::TMenuItem* SetNext = AddItem(this, FDebugItem, "ecSetNextStatement", "Set &Next Statement");
  // Linked to the action, which supplies the item's click and its enabled state, so no OnClick is
  // set here.
  SetNext->SetAction(FSetNextStatement);
  FEditControl->SetPopupMenu(FLocalMenu);
  FBreakpointMenu = rtl::Create<TEditorBreakpointMenu>(this);

  FIdleTimer = rtl::Create<vcl::TTimer>(this);
  FIdleTimer->SetName("EditorIdleTimer");
  // Stays off until RestartIdleTimer is called for the first activity in a view.
  FIdleTimer->SetEnabled(false);
  FIdleTimer->SetInterval(EditorIdleDelay);
  FIdleTimer->SetOnTimer(rtl::MakeMethod(this, &TEditWindowForm::IdleTimerTick));
}

// Called by THost::Stop before the form is freed. With FHost null the handlers do nothing, and the
// timer can't be started again.
void TEditWindowForm::Detach() {
  FHost = nullptr;
  FIdleTimer->SetEnabled(false);
}

void TEditWindowForm::RestartIdleTimer() {
  if (!FHost) return;
  // Switching off and on starts the delay anew. With a delay of D, activity at 0 and at D/2 gives
  // a single tick at 1.5 D.
  FIdleTimer->SetEnabled(false);
  FIdleTimer->SetEnabled(true);
}

void TEditWindowForm::IdleTimerTick(rtl::TObject*) {
  // Makes the timer fire once per quiet spell. It is stopped before EditorIdle, because activity
  // during that call may restart it and stopping afterwards would cancel that.
  FIdleTimer->SetEnabled(false);
  if (FHost) FHost->EditorIdle();
}

void TEditWindowForm::LocalMenuPopup(rtl::TObject*) {
  if (FHost) FDebugItem->SetEnabled(FHost->GetTopView() != nullptr);
}

void TEditWindowForm::SetNextStatementUpdate(rtl::TObject*) {
  // Enabled just while a view is on top and the debugged process is stopped; with no process
  // halted there is no statement to move.
  FSetNextStatement->SetEnabled(FHost && FHost->GetTopView() && FHost->GetProcessStopped());
}

void TEditWindowForm::SetNextStatementExecute(rtl::TObject*) {
  if (!FHost) return;
  TEditView* View = FHost->GetTopView();
  // Checked again because an action can be executed without a fresh update, and a view can lose
  // its buffer when its file closes.
  if (!View || !View->Buffer()) return;
  FHost->SetNextStatement({View->Buffer()->GetFileName(), View->GetCursorPos().Line});
}

// --- TIDEMainForm --------------------------------------------------------------------------------

TIDEMainForm::TIDEMainForm(rtl::TComponent* AOwner, THost* AHost) : vcl::TForm(AOwner), FHost(AHost) {
  SetName("IDEMainForm");
  SetCaption("IDE Host");
  SetBounds(0, 0, EditorGutterWidth + DefaultViewColumns * EditorCellWidth, 100);

  // Created before the menu, which takes its images from this list.
  FImages = rtl::Create<vcl::TImageList>(this);
  FImages->SetName("IDEImages");
  FMainMenu = rtl::Create<vcl::TMainMenu>(this);
  FMainMenu->SetName("MainMenu");
  FMainMenu->SetImages(FImages);
  SetMenu(FMainMenu);

  vcl::TMenuItem* Root = FMainMenu->Items();
  vcl::TMenuItem* File = AddItem(this, Root, "FileMenu", "&File");
  AddItem(this, File, "FileSaveItem", "&Save")->OnClick = rtl::MakeMethod(this, &TIDEMainForm::FileSaveClick);
  AddItem(this, File, "FileCloseItem", "&Close")->OnClick = rtl::MakeMethod(this, &TIDEMainForm::FileCloseClick);
  AddItem(this, Root, "EditMenu", "&Edit");
  AddItem(this, Root, "SearchMenu", "&Search");
  vcl::TMenuItem* Views = AddItem(this, Root, "ViewsMenu", "&View");
  vcl::TMenuItem* DebugWindows = AddItem(this, Views, "ViewDebugItem", "&Debug Windows");
  AddItem(this, DebugWindows, "ViewBreakpointsItem", "&Breakpoints");
  AddItem(this, DebugWindows, "ViewCallStackItem", "Call &Stack");
  AddItem(this, DebugWindows, "ViewThreadsItem", "&Threads");
  AddItem(this, Root, "ProjectMenu", "&Project");
  vcl::TMenuItem* Run = AddItem(this, Root, "RunMenu", "&Run");
  AddItem(this, Run, "RunRunItem", "&Run");
  AddItem(this, Run, "RunPauseItem", "&Pause");
  vcl::TMenuItem* Tools = AddItem(this, Root, "ToolsMenu", "&Tools");
  AddItem(this, Tools, "ToolsOptionsItem", "&Options...")->OnClick =
      rtl::MakeMethod(this, &TIDEMainForm::ToolsOptionsClick);
  AddItem(this, Root, "HelpMenu", "&Help");
}

void TIDEMainForm::FileSaveClick(rtl::TObject*) {
  if (!FHost || !FHost->GetTopModule()) return;
  std::string Error;
  // SaveModule reports failure by return value. Throwing turns its message into an exception that
  // leaves the click handler instead of being lost.
  if (!FHost->SaveModule(FHost->GetTopModule(), &Error)) throw EHostError(Error);
}

void TIDEMainForm::FileCloseClick(rtl::TObject*) {
  // The result is dropped on purpose of no further step here: if a notifier cancels, the module
  // simply stays open.
  if (FHost && FHost->GetTopModule()) FHost->CloseModule(FHost->GetTopModule());
}

void TIDEMainForm::ToolsOptionsClick(rtl::TObject*) {
  // The empty name asks for no particular page.
  if (FHost) FHost->ShowOptionsPage("");
}

}  // namespace host
