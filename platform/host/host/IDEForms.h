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
// Editor local menu EditorLocalMenu: DebugAction "&Debug" with ecSetNextStatement "Set &Next Statement"
// (bound to the action actSetNextStatement). Opening the menu (its OnPopup) enables DebugAction while
// a view is in front; the action is enabled while a view is in front and the debugged process is
// stopped, and executing it sets the next statement to the cursor line of the view in front.
#include "host/Editor.h"
#include "rtl/Classes.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace host {

class THost;

// The code editor control ("TEditControl", as plug-ins recognise it): shows the view in front.
class TEditControl : public vcl::TCustomControl {
  OV_CLASS(TEditControl, vcl::TCustomControl)
public:
  explicit TEditControl(rtl::TComponent* AOwner = nullptr);

  TEditView* GetEditView() const { return FView.Get(); }
  // Binds a view (nil: none) and repaints.
  void SetEditView(TEditView* View);

protected:
  // The view's lines, painted for its notifiers.
  void Paint() override;

private:
  rtl::IPtr<TEditView> FView;
};

class TEditWindowForm : public vcl::TForm {
  OV_CLASS(TEditWindowForm, vcl::TForm)
public:
  TEditWindowForm(rtl::TComponent* AOwner, THost* AHost);

  TEditControl* GetEditControl() const { return FEditControl; }
  vcl::TPopupMenu* GetLocalMenu() const { return FLocalMenu; }
  vcl::TActionList* GetActionList() const { return FActionList; }
  vcl::TAction* GetSetNextStatementAction() const { return FSetNextStatement; }
  // The host is gone: the handlers do nothing from now on.
  void Detach() { FHost = nullptr; }

private:
  void LocalMenuPopup(rtl::TObject* Sender);
  void SetNextStatementUpdate(rtl::TObject* Sender);
  void SetNextStatementExecute(rtl::TObject* Sender);

  THost* FHost;
  TEditControl* FEditControl;
  vcl::TPopupMenu* FLocalMenu;
  vcl::TMenuItem* FDebugItem;
  vcl::TActionList* FActionList;
  vcl::TAction* FSetNextStatement;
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
