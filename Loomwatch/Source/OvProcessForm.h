#pragma once
// The dockable "Process" window: one process frame showing the current debugged process, with the
// process-wide commands. It follows the process list's current process; the frame follows the
// process itself. Exactly one window exists while the plug-in is loaded, made by CreateProcessForm
// and freed by FreeProcessForm (the wizard calls both).
#include <string>

#include "Loomwatch/Source/OvDockToolFormBase.h"
#include "Loomwatch/Source/OvEmbeddedProcessFrame.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "Penmark/OvPluginAPIPrivate.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImageCollection.h"
#include "vcl/Menus.h"

namespace loomwatch {

inline constexpr char ProcessFormName[] = "OrvaneProcessForm";
inline constexpr char ProcessCaption[] = "Process";
inline constexpr char ProcessViewMenuItemName[] = "mnuOrvaneShowProcessView";

class TOrvaneProcessForm : public TDockableToolbarFormBase,
                           public penmark::IOvIDEEvents,
                           public IProcessListener,
                           public IProcessListListener {
  OV_CLASS(TOrvaneProcessForm, TDockableToolbarFormBase)
  OV_INTERFACES(TDockableToolbarFormBase, penmark::IOvIDEEvents, IProcessListener, IProcessListListener)
public:
  // Raises "OvProcessForm: Unsupported interface from Penmark: IOvIDENotifier" when the bound editor
  // library answers no IDE notifier; nothing is registered then.
  explicit TOrvaneProcessForm(rtl::TComponent* AOwner = nullptr);
  ~TOrvaneProcessForm() override;
  void BeforeDestruction() override;

  IOvProcess* CurrentProcess() const { return FCurrentProcess.Get(); }
  TOvProcessFrame* GetProcessFrame() const { return FProcessFrame; }
  vcl::TMenuItem* GetShowHideMenuItem() const { return FShowHideMenuItem; }
  // What a change to no process does; the wizard calls it before freeing the window.
  void ReleaseCurrentProcess() { CurrentProcessChanged(nullptr); }

  void IDELoaded() override;
  void CurrentProcessChanged(IOvProcess* Process) override;
  // The frame listens to the process itself.
  void StateChanged(hostapi::THSAProcessState) override {}
  void ThreadCreated(IOvThread*) override {}
  void ThreadDestroyed(IOvThread*) override {}
  void CurrentThreadChanged(IOvThread*) override {}

  vcl::TPanel* pnlProcess;
  vcl::TVirtualImageList* ImageListForIDE;

private:
  void FormShow(rtl::TObject* Sender);
  void FormResize(rtl::TObject*) {}
  void ShowHideMenuItemClick(rtl::TObject*) { ShowDockableForm(); }
  void ThemeChanged(rtl::TObject* Sender);

  vcl::TMenuItem* FShowHideMenuItem = nullptr;
  rtl::IPtr<IOvProcess> FCurrentProcess;
  TOvProcessFrame* FProcessFrame = nullptr;
  int32_t FIDEThemeNotifierIndex = -1;
  rtl::IPtr<TIDEThemeNotifier> FThemeNotifier;
  rtl::IPtr<penmark::IOvAPIMulticastInterfaceList<penmark::IOvIDEEvents>> FIDELoadedList;
  bool FListeningToProcessList = false;
};

// The window (nil while there is none).
TOrvaneProcessForm* ProcessForm();
// Makes the window unless it exists, registered with the IDE desktop; answers it.
TOrvaneProcessForm* CreateProcessForm();
// Leaves the process shown, then frees the window and clears the global; errors are swallowed.
void FreeProcessForm();
void InitializeOvProcessForm();
void FinalizeOvProcessForm();

}  // namespace loomwatch
