/*
 * Plays both neighbours of the tracker, the host below it and the hub above it, without a real
 * editor. TFakeServices::Open builds the chain of module, source editor, view and buffer, and text
 * is read from the buffer through a reader. Edits reach the tracker through the notifiers kept in
 * EditNotifiers. What the tracker reports goes into the one log of TFakeHub, so a test can compare
 * the order of events across all callbacks. Views are owned by the modules, and the hub only
 * points to them.
 */
#pragma once
// Test doubles for the line-change tracker: a small host (editor services, module services, modules,
// source editors, views, buffers and readers) and the editor event hub as the tracker sees it, whose
// callbacks write into a log and which knows the views bound to its editors. Used by the tracker's
// tests and its benchmark.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Penmark/OvEditorLineChangeNotifier.h"
#include "Penmark/OvPluginAPICommon.h"
#include "hostapi/HostAPI.h"
#include "rtl/InterfacedObject.h"

namespace penmark::trackingfakes {

using namespace hostapi;
using TLog = std::vector<std::string>;

// Notifiers by index, where an index stays valid for as long as the list lives: removing one
// empties its slot and moves no other. After Add gives 0 and 1, Remove(0) leaves Count at 1, and
// the next Add gives 2, not 0.
template <class I>
class TNotifiers {
public:
  int32_t Add(I* N) {
    List.emplace_back(N);
    return static_cast<int32_t>(List.size() - 1);
  }
  void Remove(int32_t Index) {
    // The reference is moved into a local first, so the slot is already empty when the notifier is
    // released at the end of the statement. An index out of range, such as the -1 of a notifier
    // that was never added, is ignored.
    if (Index >= 0 && static_cast<size_t>(Index) < List.size()) rtl::IPtr<I> Gone = std::move(List[Index]);
  }
  int32_t Count() const {
    int32_t N = 0;
    for (const auto& E : List) N += E ? 1 : 0;
    return N;
  }
  template <class F>
  void ForEach(F&& Fn) {
    // Goes by index and reads the size anew each time, because a callback may add notifiers and
    // make the vector reallocate. N holds a reference, so a notifier that removes itself stays
    // alive until its call returns.
    for (size_t K = 0; K < List.size(); ++K)
      if (rtl::IPtr<I> N = List[K]) Fn(N.Get());
  }
  // The host object goes away: each notifier leaves the list, then hears Destroyed.
  void Close() {
    // The slot is emptied before the call, so a notifier that calls Remove from Destroyed finds
    // nothing left to release.
    for (auto& E : List)
      if (rtl::IPtr<I> N = std::move(E)) N->Destroyed();
  }
  std::vector<rtl::IPtr<I>> List;
};

// Reads straight from the buffer's string without a copy, so the buffer must outlive the reader,
// and a change of the text shows in the next read.
class TFakeReader : public rtl::TInterfacedObject, public IHSAEditReader {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditReader)
public:
  explicit TFakeReader(const std::string* AText) : Text(AText) {}
  // Position is a zero-based byte offset. With the text "abcdef", Position 4 and Count 10, N is
  // min(10, 2) = 2: "ef" is copied and 2 returned. Position 6 returns 0, which marks the end, as
  // does position 0 of an empty text. No terminating zero is written.
  int32_t GetText(int32_t Position, char* Buffer, int32_t Count) override {
    if (Position < 0 || static_cast<size_t>(Position) >= Text->size()) return 0;
    const size_t N = std::min(static_cast<size_t>(Count), Text->size() - Position);
    Text->copy(Buffer, N, Position);
    return static_cast<int32_t>(N);
  }
  const std::string* Text;
};

class TFakeBuffer : public rtl::TInterfacedObject, public IHSAEditBuffer {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditBuffer)
public:
  TFakeBuffer(std::string AName, std::string AText) : Name(std::move(AName)), Text(std::move(AText)) {}
  std::string GetFileName() override { return Name; }
  rtl::IPtr<IHSAEditOptions> GetEditOptions() override { return nullptr; }
  rtl::IPtr<IHSAEditReader> CreateReader() override { return rtl::NewAs<IHSAEditReader, TFakeReader>(&Text); }
  std::string Name;
  // Public so that a test can make an edit by assigning to it; readers point at this very string.
  std::string Text;
};

// A view with a fixed one-row, one-column window that ignores cursor moves. It keeps no notifiers
// and answers AddNotifier with -1, so edits are announced through the editor services alone.
class TFakeView : public rtl::TInterfacedObject, public IHSAEditView {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditView)
public:
  explicit TFakeView(rtl::IPtr<TFakeBuffer> ABuffer) : Buffer(std::move(ABuffer)) {}
  rtl::IPtr<IHSAEditBuffer> GetBuffer() override { return rtl::IPtr<IHSAEditBuffer>(Buffer.Get()); }
  int32_t GetTopRow() override { return 1; }
  int32_t GetBottomRow() override { return 1; }
  int32_t GetLeftColumn() override { return 1; }
  int32_t GetRightColumn() override { return 1; }
  THSAEditPos GetCursorPos() override { return {}; }
  void SetCursorPos(const THSAEditPos&) override {}
  void MoveViewToCursor() override {}
  int32_t AddNotifier(IHSNEditViewNotifier*) override { return -1; }
  void RemoveNotifier(int32_t) override {}
  rtl::IPtr<TFakeBuffer> Buffer;
};

class TFakeSourceEditor : public rtl::TInterfacedObject, public IHSASourceEditor {
  // Both interfaces are named because the module hands this object out as an IHSAEditor, while the
  // views are reached through IHSASourceEditor.
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditor, IHSASourceEditor)
public:
  // The name belongs to the first view's buffer, so an editor without views has an empty one.
  std::string GetFileName() override { return Views.empty() ? "" : Views[0]->Buffer->Name; }
  int32_t GetEditViewCount() override { return static_cast<int32_t>(Views.size()); }
  rtl::IPtr<IHSAEditView> GetEditView(int32_t Index) override { return rtl::IPtr<IHSAEditView>(Views.at(Index).Get()); }
  std::vector<rtl::IPtr<TFakeView>> Views;
};

// A module of exactly one file: the index given to GetModuleFileEditor is not looked at, and the
// module's own name is that of its editor.
class TFakeModule : public rtl::TInterfacedObject, public IHSAModule {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAModule)
public:
  std::string GetFileName() override { return Editor->GetFileName(); }
  int32_t GetModuleFileCount() override { return 1; }
  rtl::IPtr<IHSAEditor> GetModuleFileEditor(int32_t) override {
    return rtl::IPtr<IHSAEditor>(static_cast<IHSAEditor*>(Editor.Get()));
  }
  void ShowFilename(const std::string&) override {}
  int32_t AddNotifier(IHSAModuleNotifier*) override { return -1; }
  void RemoveNotifier(int32_t) override {}
  // Made together with the module, so the methods above can use it without a null check.
  rtl::IPtr<TFakeSourceEditor> Editor = rtl::New<TFakeSourceEditor>();
};

// One object answers for both services, since the host has a single global services pointer that
// is queried for either. Modules are found by count and index only; lookup by name gives null.
class TFakeServices : public rtl::TInterfacedObject, public IHSAEditorServices, public IHSAModuleServices {
  OV_INTERFACES(rtl::TInterfacedObject, IHSAEditorServices, IHSAModuleServices)
public:
  rtl::IPtr<IHSAEditView> GetTopView() override { return nullptr; }
  rtl::IPtr<IHSAEditBuffer> GetTopBuffer() override { return nullptr; }
  int32_t GetEditOptionsCount() override { return 0; }
  rtl::IPtr<IHSAEditOptions> GetEditOptions(int32_t) override { return nullptr; }
  int32_t AddNotifier(IHSNEditServicesNotifier* N) override { return EditNotifiers.Add(N); }
  void RemoveNotifier(int32_t Index) override { EditNotifiers.Remove(Index); }
  int32_t GetModuleCount() override { return static_cast<int32_t>(Modules.size()); }
  rtl::IPtr<IHSAModule> GetModule(int32_t Index) override { return rtl::IPtr<IHSAModule>(Modules.at(Index).Get()); }
  rtl::IPtr<IHSAModule> FindModule(const std::string&) override { return nullptr; }
  rtl::IPtr<IHSAModule> OpenModule(const std::string&) override { return nullptr; }

  // A module open in the host with one view of its file.
  TFakeView* Open(const std::string& Name, const std::string& Text) {
    // Each call adds a new module, even for a name that is already open. The returned pointer
    // carries no reference: the view belongs to its module, so it is gone once Modules is cleared,
    // unless someone else holds it.
    auto M = rtl::New<TFakeModule>();
    M->Editor->Views.push_back(rtl::New<TFakeView>(rtl::New<TFakeBuffer>(Name, Text)));
    Modules.push_back(M);
    return M->Editor->Views.back().Get();
  }

  TNotifiers<IHSNEditServicesNotifier> EditNotifiers;
  std::vector<rtl::IPtr<TFakeModule>> Modules;
};

// The editor event hub as the tracker sees it: its callbacks write into a log, and it knows the views
// bound to its editors.
class TFakeHub : public rtl::TInterfacedObject,
                 public IOvLineChangedCallback,
                 public IOvFileModifiedCallback,
                 public IOvViewActivatedCallback,
                 public IOvEditorNotifier {
  OV_INTERFACES(rtl::TInterfacedObject, IOvLineChangedCallback, IOvFileModifiedCallback, IOvViewActivatedCallback,
                IOvEditorNotifier)
public:
  // Entries carry the bare file name, so they don't depend on the directory. Line numbers are
  // logged just as they arrive, with no shift between zero-based and 1-based.
  void FileLinesBeginDiff(const std::string& F) override { Log.push_back("begin " + Base(F)); }
  void FileLinesEndDiff(const std::string&) override { Log.push_back("end"); }
  void FileLineAdded(const std::string&, int32_t L) override { Log.push_back("added " + std::to_string(L)); }
  void FileLineRemoved(const std::string&, int32_t L) override { Log.push_back("removed " + std::to_string(L)); }
  void FileLineChanged(const std::string&, int32_t L) override { Log.push_back("changed " + std::to_string(L)); }
  // The old line comes first, then the new one: "moved 3 4" is a line that went from 3 to 4.
  void FileLineMoved(const std::string&, int32_t O, int32_t N) override {
    Log.push_back("moved " + std::to_string(O) + " " + std::to_string(N));
  }
  void FileLinesAfterDiffChanges(const std::string&, int32_t O, int32_t N) override {
    Log.push_back("after " + std::to_string(O) + " " + std::to_string(N));
  }
  void FileContentsChanged(const std::string& F, const std::string& Old, const std::string& New) override {
    // Without KeepContents the texts are neither compared nor copied, and LastNewContents stays as
    // it was. With it, the entry ends in "same" or "changed".
    if (!KeepContents) {
      Log.push_back("contents " + Base(F));
      return;
    }
    Log.push_back("contents " + Base(F) + (Old == New ? " same" : " changed"));
    LastNewContents = New;
  }
  void ViewActivated(IHSNEditWindow*, IHSAEditView* V) override {
    // A missing view, or a view without a buffer, is logged as "activated -".
    Log.push_back("activated " + (V && V->GetBuffer() ? Base(V->GetBuffer()->GetFileName()) : std::string("-")));
  }

  rtl::IPtr<IHSAEditView> GetAnyViewForFilename(const std::string& F) override {
    // The name must match the key exactly, including case. An unknown file gives null, which tells
    // the tracker that no view shows it.
    auto It = Known.find(F);
    return It != Known.end() ? rtl::IPtr<IHSAEditView>(It->second) : nullptr;
  }
  // Nothing else of the hub is asked by the tracker.
  rtl::IPtr<IHSAEditView> GetViewForEditor(vcl::TWinControl*) override { return nullptr; }
  vcl::TWinControl* GetEditorForView(IHSAEditView*) override { return nullptr; }
  rtl::IPtr<IOvAPIReadOnlyList<IHSAEditView>> GetViewsForFilename(const std::string&) override { return nullptr; }
  rtl::IPtr<IOvAPIReadOnlyList<vcl::TWinControl>> GetEditorsForFilename(const std::string&) override { return nullptr; }
  vcl::TWinControl* GetAnyEditorForFilename(const std::string&) override { return nullptr; }
  rtl::IPtr<IHSAEditView> GetTopmostViewForFilename(const std::string&) override { return nullptr; }
  vcl::TWinControl* GetTopmostEditorForFilename(const std::string&) override { return nullptr; }
  std::string GetCodeLine(const std::string&, int32_t) override { return {}; }
  bool GetFileContents(const std::string&, rtl::TStrings*) override { return false; }
  void FocusTopEditor() override {}
  void FocusEditor(const std::string&) override {}
  bool IsIDEEditor(vcl::TWinControl*) override { return false; }
  rtl::IPtr<IOvEditorState> GetEditorState(vcl::TWinControl*) override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorEditViewEvents>> GetOnEditView() override { return nullptr; }
  rtl::IPtr<IOvFileDiffMulticastInterfaceList> GetOnFileDiff() override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorFileEvents>> GetOnFileOpenClose() override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorMouseEvents>> GetOnEditorMouse() override { return nullptr; }
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorKeyboardEvents>> GetOnEditorKeyboard() override { return nullptr; }

  static std::string Base(const std::string& F) { return std::filesystem::path(F).filename().string(); }

  TLog Log;
  // Plain pointers without a reference: whoever fills the map must keep the views alive, as an
  // entry in TFakeServices::Modules does.
  std::map<std::string, IHSAEditView*> Known;
  // Whether FileContentsChanged compares the texts and keeps the new one (a benchmark does without).
  bool KeepContents = true;
  std::string LastNewContents;
};

}  // namespace penmark::trackingfakes
