#pragma once
// The host's forms: the IDE main form with its main menu and image list, and the edit window form with
// the code editor control, the editor's local (popup) menu and its actions.
//
// Main menu (component names, captions):
//   FileMenu "&File": FileSaveItem "&Save", FileCloseItem "&Close"
//   EditMenu "&Edit", SearchMenu "&Search"
//   ViewsMenu "&View": ViewDebugItem "&Debug Windows" (ViewBreakpointsItem "&Breakpoints",
//                      ViewCallStackItem "Call &Stack", ViewThreadsItem "&Threads")
//   ProjectMenu "&Project"
//   RunMenu "&Run": RunRunItem "&Run", RunPauseItem "&Pause"
//   ToolsMenu "&Tools": ToolsOptionsItem "&Options..."
//   HelpMenu "&Help"
// The gutter's breakpoints and the editor's breakpoint menu: host/EditorBreakpoints.h.
// Editor local menu EditorLocalMenu: DebugAction "&Debug" with ecSetNextStatement "Set &Next Statement"
// (bound to the action actSetNextStatement). Opening the menu (its OnPopup) enables DebugAction while
// a view is in front; the action is enabled while a view is in front and the debugged process is
// stopped, and executing it sets the next statement to the cursor line of the view in front.
#include "host/Editor.h"
#include "hostapi/HostKernel.h"
#include "rtl/Classes.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace host {

class THost;
class TEditorBreakpointMenu;

// The code editor control ("TEditControl", as plug-ins recognise it): shows the view in front.
//
// Its geometry is fixed (see Editor.h): the gutter takes the first EditorGutterWidth pixels of the
// client area, then each column is EditorCellWidth pixels wide; the view's top row is at the top of the
// client area and each row below it is EditorCellHeight pixels high. A row shows one line that is not
// hidden in a fold; a folded line's row stands for it and the lines it hides.
//
// It edits as the IDE's editor does (EditControlInput.cpp): a left press puts the cursor on the cell
// under it (in the gutter: the start of the line), the arrow keys, Home, End, Page Up and Page Down
// move the cursor (Up and Down over folded lines, Left stops at column 1, Right may go past the end
// of a line) and scroll the view to it, typed characters go in at the cursor, Return breaks the
// line, Backspace deletes the character before the cursor (at column 1 it joins the line to the one
// above) and Delete the one after it. Edits change the buffer as typing does (TEditView::InsertText,
// DeleteText), so the host reports them to its notifiers. A message an application-events handler
// marked handled never reaches the control.
class TEditControl : public vcl::TCustomControl {
  OV_CLASS(TEditControl, vcl::TCustomControl)
public:
  explicit TEditControl(rtl::TComponent* AOwner = nullptr);

  TEditView* GetEditView() const { return FView.Get(); }
  // Binds a view (nil: none). While the host runs this goes through SetEditViewSlot, which holds the
  // core package's set-edit-view routine (or what intercepts it); without the core package the
  // control binds by itself.
  void SetEditView(TEditView* View);
  // The host's own binding, what the set-edit-view routine does: the view is shown and repainted.
  void BindEditView(TEditView* View);

  // Whether line LineNum of the bound view is hidden in a fold; false without a view.
  bool LineIsElided(int32_t LineNum) const;
  // The client point of an editor position (see hostapi/HostKernel.h): the lower-left corner of the
  // position's cell. Without a view, as for a view at row 1 and column 1 with no folds.
  rtl::TPoint PointFromEdPos(const hostapi::THSAEditPos& Pos) const;

protected:
  // The view's lines, painted for its notifiers.
  void Paint() override;
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
  // A right click on a breakpoint cell opens the breakpoint menu instead of the local menu.
  void DoContextPopup(rtl::TPoint MousePos, bool& Handled) override;
  void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;

private:
  rtl::IPtr<TEditView> FView;
  char16_t FHighSurrogate = 0;  // the first half of a character typed in two UTF-16 units
};

// The slot every code editor binds views through. It is empty until the host has loaded its core
// package; then it holds the package's set-edit-view routine and is registered with the interceptor
// under that routine's exported address, until the host stops.
hostapi::TSetEditViewRoutine& SetEditViewSlot();

// The code editor's window; its class name is "TEditWindow", as the IDE's.
class TEditWindowForm : public vcl::TForm {
  OV_CLASS(TEditWindowForm, vcl::TForm)
public:
  TEditWindowForm(rtl::TComponent* AOwner, THost* AHost);

  TEditControl* GetEditControl() const { return FEditControl; }
  vcl::TPopupMenu* GetLocalMenu() const { return FLocalMenu; }
  TEditorBreakpointMenu* GetBreakpointMenu() const { return FBreakpointMenu; }
  vcl::TActionList* GetActionList() const { return FActionList; }
  vcl::TAction* GetSetNextStatementAction() const { return FSetNextStatement; }
  // The host is gone: the handlers do nothing from now on.
  void Detach();
  // (Re)starts the wait of EditorIdleDelay ms after which the host's editor is idle.
  void RestartIdleTimer();
  vcl::TTimer* GetIdleTimer() const { return FIdleTimer; }

private:
  void LocalMenuPopup(rtl::TObject* Sender);
  void IdleTimerTick(rtl::TObject* Sender);
  void SetNextStatementUpdate(rtl::TObject* Sender);
  void SetNextStatementExecute(rtl::TObject* Sender);

  THost* FHost;
  TEditControl* FEditControl;
  vcl::TPopupMenu* FLocalMenu;
  TEditorBreakpointMenu* FBreakpointMenu;
  vcl::TMenuItem* FDebugItem;
  vcl::TActionList* FActionList;
  vcl::TAction* FSetNextStatement;
  vcl::TTimer* FIdleTimer;
};

class TIDEMainForm : public vcl::TForm {
  OV_CLASS(TIDEMainForm, vcl::TForm)
public:
  TIDEMainForm(rtl::TComponent* AOwner, THost* AHost);

  vcl::TMainMenu* GetMainMenu() const { return FMainMenu; }
  vcl::TImageList* GetImages() const { return FImages; }
  void Detach() { FHost = nullptr; }

private:
  void FileSaveClick(rtl::TObject* Sender);
  void FileCloseClick(rtl::TObject* Sender);
  void ToolsOptionsClick(rtl::TObject* Sender);

  THost* FHost;
  vcl::TMainMenu* FMainMenu;
  vcl::TImageList* FImages;
};

}  // namespace host
