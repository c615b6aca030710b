#pragma once
// Edit tracking while debugging: the lines of a call stack refer to the source as it stood when the
// process began to be debugged, while the user may go on editing. Each debugged process owns a file
// diff watcher that records, per source file, every line difference the editor library reports
// (1-based lines), and maps a line of the file as it was when recording began to its present number,
// or to -1 when the line is gone.
//
// The shift after a compared window moves every line after the window's last line (OrigLine), as the
// editor library's line-attached items move: the window's last line is itself reported as moved, so
// the first line after it belongs to the shifted part.
//
// The editor library's listener lists hold their listeners counted: the watcher and its lists leave
// them when they stop watching (StopWatching, ResetFile, Reset), so nothing stays subscribed after
// its process has gone.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/GenericsDefaults.h"
#include "rtl/InterfacedObject.h"

namespace loomwatch {

enum TDiffItemKind : uint8_t {
  dkBeginDiff = 0,
  dkEndDiff = 1,
  dkLineAdded = 2,
  dkLineRemoved = 3,
  dkLineChanged = 4,
  dkLineMoved = 5,
  dkLinesAfterDiffMoved = 6
};

struct TDiffItem {
  uint8_t Kind;
  int32_t OldLine;  // -1 where the kind has none
  int32_t NewLine;
};

using TFileChangedEvent = std::function<void(const std::string& Filename, bool LinesDeletedAdded)>;

struct IFileDiffList : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{DBB335F9-422D-41C8-9821-38B70B069D97}");
  virtual int32_t NewLineNumberForOrigLine(int32_t OldLine) = 0;
};

struct IFileDiffWatcher : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{8DFE3E9C-BB0F-40C4-A615-B94F887328E8}");
  virtual void EnsureWatchingFile(const std::string& Filename) = 0;
  // The file's history ends; a file still shown in a view starts a fresh one.
  virtual void ResetFile(const std::string& Filename) = 0;
  // Every history ends; the top view's file starts a fresh one.
  virtual void Reset() = 0;
  virtual rtl::IPtr<IFileDiffList> DiffListForFile(const std::string& Filename) = 0;  // nil for none
  virtual TFileChangedEvent GetOnFileChanged() = 0;
  virtual void SetOnFileChanged(TFileChangedEvent Value) = 0;
  // Leaves the editor library's lists and drops every history (the owner is going).
  virtual void StopWatching() = 0;
};

rtl::IPtr<IFileDiffWatcher> CreateFileDiffWatcher();

// The history of one file.
class TFileDiffList : public rtl::TInterfacedObject, public penmark::IOvEditorFileDiffEvents, public IFileDiffList {
  OV_CLASS(TFileDiffList, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, penmark::IOvEditorFileDiffEvents, IFileDiffList)
public:
  explicit TFileDiffList(std::string AFilename) : FFilename(std::move(AFilename)) {}
  void AfterConstruction() override;  // subscribes to the library's file-diff events
  // Leaves the file-diff events (nothing when the library is no longer bound; errors swallowed).
  void Unsubscribe();

  void EditLineBeginDiff(const std::string& Filename) override;
  void EditLineEndDiff(const std::string& Filename) override;
  void EditLineAdded(const std::string& Filename, int32_t AtLine) override;
  void EditLineRemoved(const std::string& Filename, int32_t Line) override;
  void EditLineChanged(const std::string& Filename, int32_t Line) override;
  void EditLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) override;
  void EditLineAfterDiffChanges(const std::string& Filename, int32_t OrigLine, int32_t NewLine) override;
  bool MayContainItemInFileAtLine(const std::string&, int32_t) override { return true; }

  int32_t NewLineNumberForOrigLine(int32_t OldLine) override;

  void SetOnFileChanged(TFileChangedEvent Value) { FOnFileChanged = std::move(Value); }
  const std::vector<TDiffItem>& History() const { return FList; }

private:
  void Append(const std::string& Filename, uint8_t Kind, int32_t OldLine, int32_t NewLine);

  std::string FFilename;
  std::vector<TDiffItem> FList;  // the whole history, oldest first
  TFileChangedEvent FOnFileChanged;
  bool FLinesDeletedAddedDuringDiff = false;
  bool FSubscribed = false;
};

class TFileDiffWatcher : public rtl::TInterfacedObject, public penmark::IOvEditorEditViewEvents, public IFileDiffWatcher {
  OV_CLASS(TFileDiffWatcher, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, penmark::IOvEditorEditViewEvents, IFileDiffWatcher)
public:
  TFileDiffWatcher();
  ~TFileDiffWatcher() override;
  void AfterConstruction() override;  // subscribes to the edit-view events, watches the top view's file

  void EnsureWatchingFile(const std::string& Filename) override;
  void ResetFile(const std::string& Filename) override;
  void Reset() override;
  rtl::IPtr<IFileDiffList> DiffListForFile(const std::string& Filename) override;
  TFileChangedEvent GetOnFileChanged() override { return FOnFileChanged; }
  void SetOnFileChanged(TFileChangedEvent Value) override { FOnFileChanged = std::move(Value); }
  void StopWatching() override;

  void SetEditView(vcl::TWinControl* Editor, hostapi::IHSAEditView* View) override;
  void EditorResized(vcl::TWinControl*) override {}

private:
  using TDiffMap = std::unordered_map<std::string, rtl::IPtr<TFileDiffList>, rtl::TComparerHash<std::string>,
                                      rtl::TComparerEqual<std::string>>;
  void AddCurrentFile();
  void ForwardFileChanged(const std::string& Filename, bool LinesDeletedAdded);

  TDiffMap FFileDiffs;
  TFileChangedEvent FOnFileChanged;
  bool FSubscribed = false;
};

}  // namespace loomwatch
