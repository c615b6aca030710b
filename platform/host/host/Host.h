#pragma once
// The IDE host substitute, run in-process: StartHost loads the host's core package (HostKernelFileName,
// beside the program), creates the IDE's main form (with its main menu and image list), the edit window
// and the services object, and sets VantrellIDEServices; plug-ins are loaded the way the IDE loads
// them; StopHost takes everything down again.
//
// The core package exports the code editor's routines by their mangled names (hostapi/HostKernel.h).
// The code editor binds views through the package's set-edit-view routine, held in a patchable slot
// that is registered with the interceptor under the routine's exported address; a view's
// MoveViewToCursor goes through a slot registered as the method "MoveViewToCursor" of IHSAEditView.
// Both slots are registered while the host runs.
//
// The editor goes idle EditorIdleDelay milliseconds (of the rtl clock, from the main loop) after the
// last change of a view's text or cursor: the views changed since the last idle time get EditorIdle
// on their notifiers.
//
// Stopping, in order: every debugged process is terminated (host/Debugger.h); every module is closed (the IDE notifiers hear each file closing, the module and
// view notifiers get Destroyed); the wizards of every plug-in, the last loaded first, get Destroyed
// and are released; the notifiers still registered with the services (the debugger's too) get
// Destroyed; each plug-in's
// termination routine runs and its library is unloaded, the last loaded first; then the services go
// quiet, VantrellIDEServices is cleared, the forms are freed and the core package is unloaded. The
// services stay set while the libraries unload, so their finalizations can still unregister.
//
// Everything runs on the main thread. The host never lets an exception from a plug-in's notifier
// escape into its own work: it hands it to Application->HandleException and goes on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Editor.h"
#include "host/NotifierList.h"
#include "hostapi/HostAPI.h"
#include "rtl/Exceptions.h"
#include "win/Modules.h"

namespace vcl {
class TCustomImageList;
class TMainMenu;
}  // namespace vcl

namespace host {

class TDesignSession;
class TEditWindowForm;
class THostDebugger;
class TIDEResources;
class TIDEMainForm;
class TIDEServices;

OV_EXCEPTION_CLASS(EHostError, rtl::Exception);

// The file name of the host's core package; plug-ins find it by its prefix "hostkernel".
inline constexpr char HostKernelFileName[] = "hostkernel280.bpl";
// Where the host keeps its editor settings in the current user's registry.
inline constexpr char EditorSettingsKey[] = "Software\\Maravex\\KVS\\22.0\\Editor";
// How long after a view's last change the editor goes idle, in milliseconds.
inline constexpr uint32_t EditorIdleDelay = 100;
// A plug-in that could not be loaded; the message says which file and why.
OV_EXCEPTION_CLASS(EPluginLoadError, EHostError);

// A plug-in library the host loaded.
struct TPlugin {
  std::string FileName;  // as it was asked for
  std::string Path;      // the file that was loaded
  win::HMODULE Module = nullptr;
  // The routine the plug-in left in its termination slot, run before the library is unloaded.
  hostapi::TWizardTerminateProc Terminate = nullptr;
  // The wizards it registered, in registration order.
  std::vector<rtl::IPtr<hostapi::IHSAWizard>> Wizards;
};

// Where the debugged process is to go on (set through the editor's "Set Next Statement").
struct TNextStatement {
  std::string FileName;
  int32_t Line = 0;  // 0: never set
};

class THost {
public:
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  // --- services ---
  // The services object (what VantrellIDEServices answers while the host runs); not counted.
  rtl::IInterface* GetServices() const;
  TIDEServices* GetServicesObject() const { return FServices.Get(); }
  // Queries for the service IID answer nothing until it is restored (false: no such service).
  bool RemoveService(const rtl::TGUID& IID);
  bool RestoreService(const rtl::TGUID& IID);

  // --- forms ---
  TIDEMainForm* GetMainForm() const { return FMainForm; }
  vcl::TMainMenu* GetMainMenu() const;
  vcl::TCustomImageList* GetImageList() const;
  TEditWindowForm* GetEditWindowForm() const { return FEditWindowForm; }
  TEditWindow* GetEditWindow() const { return FEditWindow.Get(); }

  // --- editor options (one set per kind of file) ---
  int32_t EditOptionsCount() const { return static_cast<int32_t>(FEditOptions.size()); }
  TEditOptions* EditOptions(int32_t Index) const { return FEditOptions.at(static_cast<size_t>(Index)).Get(); }
  // The set that applies to a file: the first whose extensions name the file's, else the general one.
  TEditOptions* EditOptionsFor(const std::string& FileName) const;

  // --- modules ---
  int32_t ModuleCount() const { return static_cast<int32_t>(FModules.size()); }
  TModule* Modules(int32_t Index) const { return FModules.at(static_cast<size_t>(Index)).Get(); }
  // The open module of the file (its name made absolute first, then compared exactly); nil for none.
  TModule* FindModule(const std::string& FileName) const;
  // Opens the file from disk: the IDE notifiers hear fnFileOpening (any of them may cancel) and
  // fnFileOpened, and its view comes to front. An open file is brought to front instead. Nil when the
  // file is missing or unreadable or the opening was cancelled; Error then says why.
  TModule* OpenModule(const std::string& FileName, std::string* Error = nullptr);
  // A new file that is not on disk yet (as "New Unit" makes one), with Text: notified and shown as an
  // opened file. Nil when a module or a file of that name exists or the opening was cancelled.
  TModule* NewModule(const std::string& FileName, const std::string& Text, std::string* Error = nullptr);
  // Closes the module: the IDE notifiers hear fnFileClosing (any may cancel: false), then its views
  // leave the edit window and its view and module notifiers get Destroyed.
  bool CloseModule(TModule* Module);
  // Brings the module's first view to front.
  void ShowModule(TModule* Module);
  // Writes the buffer to the module's file. The module notifiers are asked first (CheckOverwrite, and
  // AllowSave of those that have it); any refusal cancels. BeforeSave and AfterSave go around the write.
  bool SaveModule(TModule* Module, std::string* Error = nullptr);
  // Renames the module (not the file on disk): BeforeRename, ModuleRenamed, AfterRename. False (with
  // the reason) for an empty name or the name of another open module, which a later save would
  // overwrite; nothing is renamed or notified then. Renaming a module to its own name succeeds.
  bool RenameModule(TModule* Module, const std::string& NewFileName, std::string* Error = nullptr);
  TEditView* GetTopView() const;
  TModule* GetTopModule() const;

  // --- what host objects report ---
  // A view's text changed: the buffer is modified, the module notifiers hear Modified and the
  // edit-services notifiers EditorViewModified.
  void ViewModified(TEditView* View);
  // A view came to front in the edit window: the edit-services notifiers hear EditorViewActivated.
  void ViewActivated(TEditView* View);
  // A view's text or position changed: the code editor repaints when it shows the view.
  void InvalidateView(TEditView* View);
  // A view's top row (Vertical) or left column moved to Position: when the code editor shows the view,
  // its window gets WM_VSCROLL or WM_HSCROLL with SB_THUMBPOSITION and the position (at most 0xFFFF, as
  // a scroll bar reports it) in the high word.
  void ViewScrolled(TEditView* View, bool Vertical, int32_t Position);
  // A view's text or cursor changed: the editor goes idle EditorIdleDelay ms after the last such change.
  void ViewActivity(TEditView* View);
  // The editor is idle: EditorIdle to the notifiers of each view changed since the last time.
  void EditorIdle();

  // --- the core package ---
  win::HMODULE GetKernelModule() const { return FKernel; }

  // --- notifier registries of the services ---
  TNotifierList<hostapi::IHSAIDENotifier>& IDENotifiers() { return FIDENotifiers; }
  TNotifierList<hostapi::IHSNEditServicesNotifier>& EditServicesNotifiers() { return FEditServicesNotifiers; }
  TNotifierList<hostapi::IHSNThemingServicesNotifier>& ThemingNotifiers() { return FThemingNotifiers; }

  // Writes the host's editor settings (font, gutter, right margin, highlight colours) below
  // HKCU EditorSettingsKey, as the IDE does at its first start; nothing when they exist already.
  // EHostError when the registry refuses them.
  void InstallEditorSettings();

  // The theme changes: the code editor takes the colours of the active theme (EditorColorsFor), then
  // ChangingTheme goes to every theming notifier, then ChangedTheme to every one.
  void ChangeTheme();
  // The current theme's name ("Light" at start); setting another one changes the theme as above.
  const std::string& GetActiveTheme() const { return FActiveTheme; }
  void SetActiveTheme(const std::string& Name);
  // Form classes the theming service themes, and the components it was asked to theme (by name,
  // each time), in order.
  void RegisterThemedFormClass(rtl::TClass FormClass);
  const std::vector<std::string>& ThemedFormClasses() const { return FThemedFormClasses; }
  void ApplyTheme(rtl::TComponent* Component);
  const std::vector<std::string>& ThemedComponents() const { return FThemedComponents; }
  // The options dialog opened at a page (there is no display: the host records the page names).
  void ShowOptionsPage(const std::string& PageName);
  const std::vector<std::string>& ShownOptionsPages() const { return FShownOptionsPages; }

  // --- the active project (ActiveProject.cpp) ---
  // The simulated program the IDE's Run command launches, from a project of that personality ("" for
  // none); an empty file name clears it.
  void SetActiveProject(const std::string& ProgramFile, const std::string& Personality);
  const std::string& GetActiveProjectProgram() const { return FActiveProgram; }
  // The Run command: launches the active project unless a debugged process exists already; false
  // when nothing was launched (no project, a process exists, the launch was cancelled).
  bool RunActiveProject();

  // --- debugging (host/Debugger.h) ---
  THostDebugger* GetDebugger() const { return FDebugger.get(); }
  // The about box, the splash screen and the data module of the gutter images (host/IDEResources.h).
  TIDEResources* GetResources() const { return FResources.get(); }
  // Whether the current debugged process is paused (the debugger keeps this up to date).
  bool GetProcessStopped() const { return FProcessStopped; }
  void SetProcessStopped(bool Value) { FProcessStopped = Value; }
  const TNextStatement& GetNextStatement() const { return FNextStatement; }
  // Recorded, and the current thread of a paused process moves there when it can.
  void SetNextStatement(const TNextStatement& Value);

  // --- plug-ins ---
  // Loads a wizard library as the IDE does: the library (win::LoadLibraryW), its entry
  // INITWIZARD0001, called with the services object, the registration callback and the termination
  // slot. The callback keeps each wizard for this plug-in (a nil wizard, one registered outside a
  // load, or one whose ID string is registered already is refused). An entry that answers false or
  // raises fails the load: the wizards it registered get Destroyed, its termination routine runs and
  // the library is unloaded. Raises EPluginLoadError.
  TPlugin& LoadPlugin(const std::string& FileName);
  int32_t PluginCount() const { return static_cast<int32_t>(FPlugins.size()); }
  const TPlugin& Plugins(int32_t Index) const { return *FPlugins.at(static_cast<size_t>(Index)); }
  // Every registered wizard, by plug-in in loading order.
  std::vector<hostapi::IHSAWizard*> Wizards() const;

  // --- the form designer and its design packages (host/DesignSession.h), made on first use ---
  TDesignSession& GetDesignSession();

private:
  friend THost& StartHost();
  friend void StopHost();
  THost();
  ~THost();
  void Start();
  void Stop();
  void UnloadPlugins();
  void ReleaseWizards(TPlugin& Plugin);
  static void UnloadLibrary(TPlugin& Plugin);
  static bool RegisterWizard(hostapi::IHSAWizard* Wizard);
  bool FileNotification(hostapi::THSAFileNotification Code, const std::string& FileName);
  void LoadKernel();
  TModule* AddModule(const std::string& Name, std::string Text, std::string* Error);

  rtl::IPtr<TIDEServices> FServices;
  std::unique_ptr<THostDebugger> FDebugger;
  std::unique_ptr<TIDEResources> FResources;
  std::unique_ptr<TDesignSession> FDesignSession;
  TIDEMainForm* FMainForm = nullptr;
  TEditWindowForm* FEditWindowForm = nullptr;
  rtl::IPtr<TEditWindow> FEditWindow;
  std::vector<rtl::IPtr<TEditOptions>> FEditOptions;
  std::vector<rtl::IPtr<TModule>> FModules;
  std::vector<std::unique_ptr<TPlugin>> FPlugins;
  TPlugin* FLoading = nullptr;  // the plug-in whose entry runs now
  TNotifierList<hostapi::IHSAIDENotifier> FIDENotifiers;
  TNotifierList<hostapi::IHSNEditServicesNotifier> FEditServicesNotifiers;
  TNotifierList<hostapi::IHSNThemingServicesNotifier> FThemingNotifiers;
  std::vector<std::string> FShownOptionsPages;
  std::vector<std::string> FThemedFormClasses;
  std::vector<std::string> FThemedComponents;
  std::string FActiveProgram;
  std::string FActivePersonality;
  std::string FActiveTheme = "Light";
  bool FProcessStopped = false;
  TNextStatement FNextStatement;
  win::HMODULE FKernel = nullptr;
  std::vector<rtl::IPtr<TEditView>> FIdlePending;
};

// Starts the host in this process and answers it; EHostError when it runs already.
THost& StartHost();
// Stops the running host (nothing when none runs).
void StopHost();
// The running host, or nil.
THost* GetHost();

}  // namespace host
