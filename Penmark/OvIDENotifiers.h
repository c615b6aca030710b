#pragma once
// Adapters between the IDE host's notifiers and the editor library:
// - TIDEFileOpenCloseNotifier turns the host's file notifications into file-opened and file-closed
//   callbacks;
// - TIDEFileRenamedNotifier watches one host module and reports its renames and its going away;
// - TIDEEditorPaintNotifier is attached to each host edit view and learns about the painting of each
//   of its lines.
//
// Every adapter is a counted host notifier; the host holds it while it is registered. Each keeps the
// index (or id) the host returned, -1 when none, is removed by it while the host object is still held,
// and ignores every event once the host called its Destroyed.
//
// The unit keeps two registries for the paint notifiers: which view carries one (and under which id),
// and the canvas a view is painted with during a paint pass. FinalizeOvIDENotifiers removes every paint
// notifier still registered from its view, so no view of the host calls into the library after it is
// unloaded. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "Penmark/OvPluginAPIPrivate.h"
#include "hostapi/HostAPI.h"
#include "rtl/InterfacedObject.h"

namespace vcl {
class TCanvas;
class TWinControl;
}  // namespace vcl

namespace penmark {

// What a rename watcher reports (implemented by the editor event hub).
struct IOvFileRenamedNotifierCallback : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{05BB6450-5CEC-4707-A06E-6B6892ACE61D}");
  virtual void FileRenamed(const std::string& OldFilename, const std::string& NewFilename) = 0;
  // The watched module went away; Filename is the module's latest name.
  virtual void ModuleRemoved(const std::string& Filename) = 0;
};

// Called after the host painted a line: LineNum is the editor (screen) line, -1 when unknown;
// LogicalLineNum the 1-based line of the file.
using TPaintLineCallback =
    std::function<void(vcl::TWinControl* Editor, int32_t LineNum, int32_t LogicalLineNum)>;

// The editor control that shows a view (the editor event hub's view map), nil when none does.
using TEditorForViewLookup = std::function<vcl::TWinControl*(hostapi::IHSAEditView* View)>;

// ------------------------------------------------------------------------------------------------

// Registered with the host's general services. Notify codes fnFileOpening and fnFileOpened of an
// existing file (not a directory) call FileOpened, so one opening may be reported twice; fnFileClosing
// calls FileClosed for any name that is not a directory, also for a file that was never saved to
// disk. Other codes and the compile notifications do nothing.
class TIDEFileOpenCloseNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSAIDENotifier> {
  OV_CLASS(TIDEFileOpenCloseNotifier, hostapi::TNotifierObject)
public:
  // The callback is held without counting and reads as nil once its object dies.
  explicit TIDEFileOpenCloseNotifier(IOvOpenCloseNotifierCallback* Callback);

  // Registers Notif with the host's general services: the host's index, -1 when the host offers no
  // general services.
  static int32_t AddNotifier(hostapi::IHSAIDENotifier* Notif);
  // Unregisters it; nothing for -1 or when the host offers no general services.
  static void RemoveNotifier(int32_t NotifIndex);

  void FileNotification(hostapi::THSAFileNotification NotifyCode, const std::string& FileName,
                        bool& Cancel) override;
  void BeforeCompile(hostapi::IHSAProject* Project, bool& Cancel) override {}
  void AfterCompile(bool Succeeded) override {}
  // Drops the callback: nothing is reported afterwards.
  void Destroyed() override;

private:
  rtl::TWeak<IOvOpenCloseNotifierCallback> FCallback;
};

// ------------------------------------------------------------------------------------------------

// Watches the host module of one file: reports each rename with the old and the new name and keeps
// following the file under its new name; reports the module's going away with its latest name.
class TIDEFileRenamedNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSAModuleNotifier2> {
  OV_CLASS(TIDEFileRenamedNotifier, hostapi::TNotifierObject)
  OV_INTERFACES(hostapi::TNotifierObjectFor<hostapi::IHSAModuleNotifier2>, hostapi::IHSAModuleNotifier)
public:
  // Not registered yet; the callback is counted.
  TIDEFileRenamedNotifier(const std::string& Filename, IOvFileRenamedNotifierCallback* Callback);
  ~TIDEFileRenamedNotifier() override;

  // A watcher for Filename registered with the file's host module (the module services are asked,
  // the file is not opened); nil when the host has no module for it.
  static rtl::IPtr<hostapi::IHSAModuleNotifier> AddNotifier(const std::string& Filename,
                                                            IOvFileRenamedNotifierCallback* Callback);
  // RemoveFromIDE on Notifier when it is a rename watcher; nothing for any other notifier or nil.
  static void Unregister(hostapi::IHSAModuleNotifier* Notifier);

  // Removes the watcher from its module by its index (not when the host services are gone), lets go of
  // the module and of the callback. Afterwards nothing is reported. Safe to call more than once.
  void RemoveFromIDE();

  // The file's current name (it follows renames).
  const std::string& GetFilename() const { return FFilename; }
  // The module's index of the watcher, -1 when not registered.
  int32_t GetNotifierIndex() const { return FNotifierIndex; }

  // IHSAModuleNotifier
  bool CheckOverwrite() override { return true; }
  void ModuleRenamed(const std::string& NewName) override;
  // IHSAModuleNotifier2
  bool AllowSave() override { return true; }
  int32_t GetOverwriteFileNameCount() override { return 0; }
  std::string GetOverwriteFileName(int32_t Index) override { return {}; }
  void SetSaveFileName(const std::string& FileName) override {}
  void BeforeRename(const std::string& OldFileName, const std::string& NewFileName) override {}
  // Reports the rename unless ModuleRenamed already did (the old name must be the watched one).
  void AfterRename(const std::string& OldFileName, const std::string& NewFileName) override;
  // ModuleRemoved with the current name, then RemoveFromIDE.
  void Destroyed() override;

private:
  void Renamed(const std::string& NewName);

  rtl::IPtr<IOvFileRenamedNotifierCallback> FCallback;
  std::string FFilename;
  int32_t FNotifierIndex = -1;
  rtl::IPtr<hostapi::IHSAModule> FModule;
};

// ------------------------------------------------------------------------------------------------

// Attached to a host edit view. After each line the host paints, the callback is called for the
// editor that shows the view (found through the installed editor lookup) with (Editor, -1, line).
class TIDEEditorPaintNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSNEditViewNotifier> {
  OV_CLASS(TIDEEditorPaintNotifier, hostapi::TNotifierObject)
public:
  explicit TIDEEditorPaintNotifier(TPaintLineCallback Callback);

  // Attaches a paint notifier with Callback to ForView unless the view carries one already; nothing
  // for nil or after FinalizeOvIDENotifiers.
  static void EnsureHasNotifier(hostapi::IHSAEditView* ForView, TPaintLineCallback Callback);
  // Removes the notifier with ID from ForView and forgets the view.
  static void RemoveNotifier(hostapi::IHSAEditView* ForView, int32_t ID);
  // Whether the view carries a paint notifier of the library.
  static bool HasNotifier(hostapi::IHSAEditView* View);
  // The canvas the host paints the view with, between its first painted line and the end of that
  // paint pass; nil otherwise.
  static vcl::TCanvas* CanvasForView(hostapi::IHSAEditView* View);
  // The number of the view's paint pass now running (passes are numbered from 1 across all views and
  // never reused); 0 outside a pass. While it stays the same, the view has not scrolled or changed.
  static uint64_t PaintPassOf(hostapi::IHSAEditView* View);
  // How a painted view's editor is found: the editor event hub installs its view map when it starts
  // and an empty lookup when it goes. Without one no line reaches the callback. Answers the lookup
  // installed before.
  static TEditorForViewLookup SetEditorForViewLookup(TEditorForViewLookup Lookup);

  void EditorIdle(hostapi::IHSAEditView* View) override {}
  void BeginPaint(hostapi::IHSAEditView* View, bool& FullRepaint) override {}
  void PaintLine(hostapi::IHSAEditView* View, int32_t LineNumber, const std::string& LineText,
                 vcl::TCanvas* Canvas, const rtl::TRect& TextRect, const rtl::TRect& LineRect,
                 const rtl::TSize& CellSize) override;
  void EndPaint(hostapi::IHSAEditView* View) override;
  // The view goes away: the notifier leaves it and both registries.
  void Destroyed() override;

  int32_t GetAddedID() const { return FAddedID; }

private:
  friend void FinalizeOvIDENotifiers();
  // Ignores everything from now on and lets go of the callback and the view.
  void MakeInert();

  TPaintLineCallback FCallback;
  rtl::IPtr<hostapi::IHSAEditView> FAddedForView;
  int32_t FAddedID = -1;
  bool FDestroyed = false;
};

// Unit initialization: makes the paint registries (they are also made on first use before any
// finalization). Finalization: removes every paint notifier from its view and frees the registries.
void InitializeOvIDENotifiers();
void FinalizeOvIDENotifiers();

}  // namespace penmark
