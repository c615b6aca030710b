#pragma once
// The base of the debugger's dockable windows: a dockable IDE form with a tool bar whose visibility
// ("Toolbar") and text labels ("TextLabels") are kept per window class (the ini section is the class
// name) in the IDE's desktop ini. Both are read when the form is made and written as soon as the
// user changes them, so the next window of that class starts as this one was left.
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
};

}  // namespace loomwatch
