#pragma once
// The base of the debugger's dockable windows: a dockable IDE form with a tool bar whose visibility
// ("Toolbar") and text labels ("TextLabels") are kept per window class (the ini section is the class
// name) in the IDE's desktop ini. Both are read when the form is made and written as soon as the
// user changes them, so the next window of that class starts as this one was left.
#include <exception>
#include <string>

#include "hostapi/HostPanels.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"

namespace loomwatch {

inline constexpr const char* ToolbarIniKey = "Toolbar";
inline constexpr const char* TextLabelsIniKey = "TextLabels";

class TDockableToolbarFormBase : public hostapi::TDockableForm {
  OV_CLASS(TDockableToolbarFormBase, hostapi::TDockableForm)
public:
  explicit TDockableToolbarFormBase(rtl::TComponent* AOwner = nullptr);

  // OnCreate: the host's part, then the tool bar's stored visibility and text labels.
  void FormCreate(rtl::TObject* Sender) override;
  bool GetTextLabelsOnButtons() const;
  // Applies the value and writes it to the desktop ini.
  void SetTextLabelsOnButtons(bool Value);
  // Captions on or off, the buttons laid out again for them; nothing when already so.
  virtual void ApplyTextLabels(bool Value);
  // Shows the form (focused) wherever it is docked.
  void ShowDockableForm();

  void ToolbarCmdExecute(rtl::TObject* Sender);
  void ToolbarCmdUpdate(rtl::TObject* Sender);
  void TextLabelsCmdExecute(rtl::TObject* Sender);
  void TextLabelsCmdUpdate(rtl::TObject* Sender);

  vcl::TSplitter* Splitter1;
  vcl::TToolBar* ToolBar1;
  vcl::TActionList* ToolActionList;
  vcl::TAction* ToolbarCmd;
  vcl::TAction* TextLabelsCmd;
  vcl::TPopupMenu* PopupMenu1;
  vcl::TPopupMenu* ToolbarPopupMenu;

protected:
  // The desktop ini section of this window class.
  std::string IniSection() const { return ClassName(); }
  // What the debugger's windows share: component name and caption, window colour, double buffering,
  // key preview, a smooth tracking horizontal scroll bar and no vertical one, the client size, the
  // inherited tool bar hidden with a 4-pixel top splitter, and the desktop keeping the window's place
  // under its component name.
  void SetUpDebuggerWindow(const char* Name, const char* Caption);
};

// The lifetime of one of the debugger's windows held in Global: made without owner unless it exists,
// its class registered with the IDE desktop under the class name with Name as the instance's name,
// and the global registered as the field that holds it.
template <class TForm>
TForm* CreateDesktopToolWindow(TForm*& Global, const char* Name) {
  if (!Global) {
    Global = rtl::Create<TForm>(nullptr);
    hostapi::RegisterDesktopFormClass(TForm::StaticClass(), TForm::StaticClass()->Name, Name);
    hostapi::RegisterFieldAddress(Name, &Global);
  }
  return Global;
}

// The window leaves the process it shows (ReleaseCurrentProcess), the global is cleared and the
// window freed; errors are swallowed.
template <class TForm>
void FreeDesktopToolWindow(TForm*& Global) {
  TForm* Form = Global;
  if (!Form) return;
  try {
    Form->ReleaseCurrentProcess();
  } catch (const std::exception&) {
  }
  Global = nullptr;
  try {
    Form->Free();
  } catch (const std::exception&) {
  }
}

}  // namespace loomwatch
