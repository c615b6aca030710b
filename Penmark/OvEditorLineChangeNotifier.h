#pragma once
// Line-change tracking: a text snapshot of every file open in the IDE's editors. A change to a file
// marks it; 25 ms after the last change the file's current text is compared with its snapshot and the
// differences are reported line by line (0-based), then the text becomes the new snapshot. Each
// processed file's old and new text is reported too, and the host's view activations are passed on.
// The snapshots answer the editor event hub's line and contents queries.
//
// A view's text is read through the editor event hub's views: the tracker asks its line callback for
// IOvEditorNotifier (the hub answers it) and takes any view the hub knows for the file.
//
// Main thread only (host notifications and a VCL timer).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Penmark/OvLineDiff.h"
#include "Penmark/OvPluginAPICommon.h"
#include "Penmark/OvPluginAPIPrivate.h"
#include "hostapi/HostAPI.h"
#include "rtl/GenericsDefaults.h"
#include "rtl/InterfacedObject.h"

namespace rtl {
class TStrings;
}
namespace vcl {
class TTimer;
}

namespace penmark {

// The differences found in one file; all lines 0-based.
struct IOvLineChangedCallback : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{E6FD3D97-0C3A-4178-8924-B9C8D790F152}");
  virtual void FileLinesBeginDiff(const std::string& Filename) = 0;
  virtual void FileLinesEndDiff(const std::string& Filename) = 0;
  virtual void FileLineAdded(const std::string& Filename, int32_t Line) = 0;
  virtual void FileLineRemoved(const std::string& Filename, int32_t Line) = 0;
  virtual void FileLineChanged(const std::string& Filename, int32_t Line) = 0;
  virtual void FileLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) = 0;
  // The lines after the compared window moved from OrigLine on to NewLine on.
  virtual void FileLinesAfterDiffChanges(const std::string& Filename, int32_t OrigLine, int32_t NewLine) = 0;
};

struct IOvFileModifiedCallback : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{7AF688DE-B278-4CB3-BEFF-2E870E765468}");
  virtual void FileContentsChanged(const std::string& Filename, const std::string& OldContents,
                                   const std::string& NewContents) = 0;
};

struct IOvViewActivatedCallback : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{5E0CF65A-CB9B-4DD8-BDBB-3D77DFF8D7D7}");
  virtual void ViewActivated(hostapi::IHSNEditWindow* EditWindow, hostapi::IHSAEditView* EditView) = 0;
};

// The tracker as the editor event hub sees it.
struct IOvEditorLinesChangedNotifier : IReleaseReferences {
  static constexpr rtl::TGUID IID = OV_GUID("{5FB2B585-10B8-4024-873B-F501749CD1C5}");
  // Registers with the host's editor services and takes a snapshot of every open source view.
  virtual void RegisterWithIDE() = 0;
  // Unregisters, drops every snapshot and pending change and stops the timer.
  virtual void UnregisterWithIDE() = 0;
  // Takes a snapshot of the file unless it has one: the text of a view the hub knows for it (also when
  // that text is empty), else the file on disk when that has at least one line. Whether it has one.
  virtual bool EnsureHasFileContents(const std::string& Filename) = 0;
  // Reports the pending changes of every file first, then drops the file's snapshot.
  virtual void FileClosed(const std::string& Filename) = 0;
  // Line LogicalLine (1-based) of the snapshot; "" outside it or without one.
  virtual std::string GetCodeLine(const std::string& Filename, int32_t LogicalLine) = 0;
  // Assigns the snapshot to Strings; whether there is one.
  virtual bool GetFileContents(const std::string& Filename, rtl::TStrings* Strings) = 0;
  // The snapshot as one text (each line followed by a line break); "" without one.
  virtual std::string GetFileContentsStr(const std::string& Filename) = 0;
};

// A file's text as the tracker keeps it: one text, each line followed by a line break (what the lines
// joined give), and its lines as views into it. Comparing, answering a line and reporting the text need
// no list of strings; a list is made only for a caller that asks for one.
struct TTextSnapshot {
  std::string Text;
  std::vector<std::string_view> Lines;
  // The list the text was loaded into from disk, which also knows the file's encoding; none for the
  // text of an editor.
  TOwnedStringList FromDisk;

  // The snapshot of a text as a string list splits it (at CR, LF and CRLF); room for LinesHint lines
  // is made at once.
  static std::shared_ptr<TTextSnapshot> FromText(std::string Text, size_t LinesHint = 0);
  TTextSnapshot() = default;
  TTextSnapshot(const TTextSnapshot&) = delete;
  TTextSnapshot& operator=(const TTextSnapshot&) = delete;
};
using TSnapshotPtr = std::shared_ptr<const TTextSnapshot>;

class TEditorLinesChangedNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSNEditServicesNotifier>,
                                    public IOvEditorLinesChangedNotifier {
  OV_CLASS(TEditorLinesChangedNotifier, hostapi::TNotifierObject)
  OV_INTERFACES(hostapi::TNotifierObjectFor<hostapi::IHSNEditServicesNotifier>, IOvEditorLinesChangedNotifier,
                IReleaseReferences)
public:
  // How long after the last change a file is compared.
  static constexpr uint32_t UpdateDelayMs = 25;

  // Callback is required (assertion failure otherwise); the other two may be nil. All three are counted.
  TEditorLinesChangedNotifier(IOvLineChangedCallback* Callback, IOvFileModifiedCallback* ContentsCallback,
                              IOvViewActivatedCallback* ViewActivatedCallback);
  ~TEditorLinesChangedNotifier() override;

  // IReleaseReferences: lets go of the three callbacks.
  void ReleaseReferences() override;
  // IOvEditorLinesChangedNotifier
  void RegisterWithIDE() override;
  void UnregisterWithIDE() override;
  bool EnsureHasFileContents(const std::string& Filename) override;
  void FileClosed(const std::string& Filename) override;
  std::string GetCodeLine(const std::string& Filename, int32_t LogicalLine) override;
  bool GetFileContents(const std::string& Filename, rtl::TStrings* Strings) override;
  std::string GetFileContentsStr(const std::string& Filename) override;

  // IHSNEditServicesNotifier
  void WindowShow(hostapi::IHSNEditWindow* EditWindow, bool Show, bool LoadedFromDesktop) override {}
  void WindowNotification(hostapi::IHSNEditWindow* EditWindow, rtl::TOperation Operation) override {}
  void WindowActivated(hostapi::IHSNEditWindow* EditWindow) override {}
  void WindowCommand(hostapi::IHSNEditWindow* EditWindow, int32_t Command, int32_t Param,
                     bool& Handled) override {}
  void EditorViewActivated(hostapi::IHSNEditWindow* EditWindow, hostapi::IHSAEditView* EditView) override;
  // Marks the view's file changed and restarts the timer.
  void EditorViewModified(hostapi::IHSNEditWindow* EditWindow, hostapi::IHSAEditView* EditView) override;
  void DockFormVisibleChanged(hostapi::IHSNEditWindow* EditWindow, hostapi::TDockableForm* DockForm) override {}
  void DockFormUpdated(hostapi::IHSNEditWindow* EditWindow, hostapi::TDockableForm* DockForm) override {}
  void DockFormRefresh(hostapi::IHSNEditWindow* EditWindow, hostapi::TDockableForm* DockForm) override {}
  // Unregisters, drops the pending changes and lets go of the line and contents callbacks.
  void Destroyed() override;

  // Compares every changed file now (what the timer does 25 ms after the last change).
  void ProcessPendingChanges();

  // For tests and diagnostics.
  int32_t GetNotifierIndex() const { return FNotifierIndex; }
  vcl::TTimer* GetUpdateTimer() const { return FUpdateTimer; }
  bool HasSnapshot(const std::string& Filename) const;
  // The files changed since the last comparison, in the order they first changed.
  const std::vector<std::string>& GetInvalidatedFiles() const { return FInvalidatedFiles; }

private:
  using TSnapshotMap = std::unordered_map<std::string, TSnapshotPtr, rtl::TComparerHash<std::string>,
                                          rtl::TComparerEqual<std::string>>;

  void TimerTick(rtl::TObject* Sender);
  // A view of the file that the editor event hub knows, nil when none.
  rtl::IPtr<hostapi::IHSAEditView> FindViewForFile(const std::string& Filename);
  void SnapshotView(hostapi::IHSAEditView* View);
  void CompareFile(const std::string& Filename);
  void MarkChanged(const std::string& Filename);
  // Held by the caller, the snapshot stays whole while it is replaced.
  TSnapshotPtr Snapshot(const std::string& Filename) const;

  int32_t FNotifierIndex = -1;
  TSnapshotMap FFileContents;
  // Without regard to case, each file once.
  std::vector<std::string> FInvalidatedFiles;
  vcl::TTimer* FUpdateTimer = nullptr;
  rtl::IPtr<IOvLineChangedCallback> FCallback;
  rtl::IPtr<IOvFileModifiedCallback> FContentsCallback;
  rtl::IPtr<IOvViewActivatedCallback> FViewActivatedCallback;
  bool FDestroyed = false;
};

}  // namespace penmark
