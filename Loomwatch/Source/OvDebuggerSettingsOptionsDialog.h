#pragma once
// The plug-in's page "Orvane.Debugger" in the IDE's options dialog: the add-in options object the
// host asks for the page's frame (TOvDebugSettingsFrame) and tells when the dialog closes.
//
// The host makes the frame only when the page is first shown, so a dialog closed without showing the
// page has nothing to apply: DialogClosed and ValidateContents then do nothing (and answer true).
#include <string>

#include "Loomwatch/Source/OvDebuggerSettingsFrame.h"
#include "hostapi/HostOptions.h"
#include "rtl/InterfacedObject.h"

namespace loomwatch {

inline constexpr char DebuggerOptionsCaption[] = "Orvane.Debugger";

class TOvDebuggerSettingsOptions : public rtl::TInterfacedObject, public hostapi::IHSNAddInOptions {
  OV_CLASS(TOvDebuggerSettingsOptions, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSNAddInOptions)
public:
  std::string GetArea() override { return ""; }
  std::string GetCaption() override { return DebuggerOptionsCaption; }
  rtl::TClass GetFrameClass() override { return TOvDebugSettingsFrame::StaticClass(); }
  void FrameCreated(vcl::TCustomFrame* AFrame) override;
  void DialogClosed(bool Accepted) override;
  bool ValidateContents() override;
  int32_t GetHelpContext() override { return 0; }
  bool IncludeInIDEInsight() override { return true; }

  TOvDebugSettingsFrame* GetCurrentFrame() const { return FCurrentFrame; }

private:
  TOvDebugSettingsFrame* FCurrentFrame = nullptr;
};

// Made and registered with the host's options services once (the wizard's construction), unregistered
// and dropped by the wizard's destruction (or the unit's finalization).
void RegisterDebuggerOptionsPage();
void UnregisterDebuggerOptionsPage();
// The registered page object; nil while none.
TOvDebuggerSettingsOptions* RegisteredDebuggerOptions();
// Opens the IDE's options dialog at the page.
void ShowDebuggerOptions();
void InitializeOvDebuggerSettingsOptionsDialog();
void FinalizeOvDebuggerSettingsOptionsDialog();

}  // namespace loomwatch
