#pragma once
// The plug-in's popup menu for a breakpoint in the editor gutter, shown in place of the host's own
// when the setting ReplaceBreakpointMenu is on: it toggles the breakpoint, opens the host's
// breakpoint properties dialog and sets the breakpoint's thread affinity (its thread condition: a
// thread name or a decimal thread id) from the threads of the current process or typed in.
//
// One instance, made on first use and rebuilt for every show. Its menu (component name
// "mnuOrvaneDebuggerBreakpointMenu") and image list are owned by the application's main form but
// freed with the instance at the unit's finalization, so no handler of an unloaded plug-in stays
// behind and a later load can take the name again.
//
// Check marks follow the thread-condition rule of OvBreakpoint.h: "All" for an empty condition, a
// name item when the condition names that thread (case ignored), an id item when it is that id; a
// condition that names no thread of the process gets an item of its own, checked, before "Custom...".
#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/HostDebugger.h"
#include "rtl/Classes.h"
#include "rtl/Geometry.h"
#include "vcl/Graphics.h"

namespace vcl {
class TControl;
class TImageList;
class TMenuItem;
class TPopupMenu;
}  // namespace vcl

namespace loomwatch {

inline constexpr char BreakpointMenuName[] = "mnuOrvaneDebuggerBreakpointMenu";
inline constexpr char AffinityInputTitle[] = "Thread Affinity";
inline constexpr char AffinityInputPrompt[] = "Please enter a thread name or a thread ID:";

class TBreakpointPropertiesMenu : public rtl::TComponent {
  OV_CLASS(TBreakpointPropertiesMenu, rtl::TComponent)
public:
  TBreakpointPropertiesMenu();
  ~TBreakpointPropertiesMenu() override;

  // Makes the instance when missing, rebuilds the menu for Breakpoint (assertion failure for nil) and
  // pops it up at Location, in Control's client coordinates.
  static void ShowBreakpointPropertiesMenu(hostapi::IHSABreakpoint* Breakpoint, vcl::TControl* Control,
                                           const rtl::TPoint& Location);
  void Build(hostapi::IHSABreakpoint* Breakpoint);

  vcl::TPopupMenu* GetMenu() const { return FMenu; }
  vcl::TImageList* GetImageList() const { return FImageList; }
  const std::vector<std::string>& GetThreadNames() const { return FThreadNames; }
  hostapi::IHSABreakpoint* GetBreakpoint() const { return FBreakpoint.Get(); }

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  void BuildAffinityMenu(vcl::TMenuItem* Parent, const std::string& Condition);
  int AddGlyphImage(int State, vcl::TColor Color);
  int AddCircleImage(vcl::TColor Color);
  int AddQuestionImage();
  void EnabledClick(rtl::TObject* Sender);
  void PropertiesClick(rtl::TObject* Sender);
  void AffinityClick(rtl::TObject* Sender);
  void CustomClick(rtl::TObject* Sender);

  vcl::TPopupMenu* FMenu = nullptr;
  vcl::TImageList* FImageList = nullptr;
  std::vector<std::string> FThreadNames;
  rtl::IPtr<hostapi::IHSABreakpoint> FBreakpoint;
};

// The instance (nil until the first right click on a breakpoint, and after the finalization).
TBreakpointPropertiesMenu* BreakpointPropertiesMenu();
void InitializeOvDebugBreakpointMenu();
// Frees the instance with its menu and image list (errors swallowed).
void FinalizeOvDebugBreakpointMenu();

}  // namespace loomwatch
