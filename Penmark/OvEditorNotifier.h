#pragma once
// The editor event hub: the object behind GetEditorNotifier.
//
// It learns which code-editor control of the IDE host shows which host edit view, follows files being
// opened, renamed and closed, and passes the line differences found while the user types on to
// subscribers, with 1-based lines. The host offers no way to list its editor controls: the hub learns
// them from the host's own call that binds a view to a control, which the IDE method hooks detour and
// hand over after the host's code has run (InternalHookedSetEditView).
//
// Every event calls each listener in list order inside its own guard, so one listener that raises
// does not keep the others from being told. File names are compared exactly, case included, except
// where a comment says otherwise; the file-opened marks and rename watchers ignore case.
//
// The hub is a component whose interface references do not count; it is created on first use and
// freed by the library's unit finalization. Main thread only.
//
// Its second half (OvEditorNotifierInput.cpp) turns input in the code editors into events: keys and
// mouse buttons through the application's message loop while somebody listens, scrolling through two
// main-thread window hooks and the move-to-cursor detour, and one IDE-loaded event once the host's
// main form is up, checked on a logical timer.
//
// IOvPascalParserProvider is answered by a provider the hub owns (made on the first query); it keeps
// the Pascal parser.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Penmark/OvEditorLineChangeNotifier.h"
#include "Penmark/OvIDENotifiers.h"
#include "Penmark/OvPasFileSectionParser.h"
#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/OvMulticastInterfaceList.h"
#include "Shared/OvRefcountedObjects.h"
#include "rtl/GenericsDefaults.h"
#include "rtl/Method.h"
#include "win/Windows.h"

namespace vcl {
class TApplicationEvents;
class TWinControl;
}  // namespace vcl

namespace penmark {

class TEditorNotifier : public TNonRefcountedComponent,
                        public IOvEditorNotifier3,
                        public IOvOpenCloseNotifierCallback,
                        public IOvFileRenamedNotifierCallback,
                        public IOvLineChangedCallback,
                        public IOvFileModifiedCallback,
                        public IOvViewActivatedCallback,
                        public IOvIDENotifier,
                        public IMulticastInterfaceListCallback<IOvEditorMouseEvents>,
                        public IMulticastInterfaceListCallback<IOvEditorKeyboardEvents>,
                        public IMulticastInterfaceListCallback<IOvIDEEvents>,
                        public IMulticastInterfaceListCallback<IOvEditorScrollEvents> {
  OV_CLASS(TEditorNotifier, TNonRefcountedComponent)
public:
  // The class name by which a control counts as one of the IDE's code editors (case-sensitive).
  static constexpr char EditorClassName[] = "TEditControl";

  // A second instance is an assertion failure ("Creating multiple instances of singleton
  // TEditorNotifier"). The work is done in AfterConstruction, so a failure there frees what was made.
  explicit TEditorNotifier(rtl::TComponent* AOwner = nullptr);
  ~TEditorNotifier() override;
  // Registers the host notifiers, starts the line-change tracker and makes sure the IDE method hooks
  // exist.
  void AfterConstruction() override;

  // --- interfaces: the contract, the timer provider (made on the first query) and the callbacks ---
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  bool GetInterface(const rtl::TGUID& IID, void** Obj) override;

  // --- IOvEditorNotifier ---
  rtl::IPtr<hostapi::IHSAEditView> GetViewForEditor(vcl::TWinControl* Editor) override;
  // The first editor learnt that shows View (the same interface); nil when none.
  vcl::TWinControl* GetEditorForView(hostapi::IHSAEditView* View) override;
  rtl::IPtr<IOvAPIReadOnlyList<hostapi::IHSAEditView>> GetViewsForFilename(const std::string& Filename) override;
  rtl::IPtr<IOvAPIReadOnlyList<vcl::TWinControl>> GetEditorsForFilename(const std::string& Filename) override;
  rtl::IPtr<hostapi::IHSAEditView> GetAnyViewForFilename(const std::string& Filename) override;
  vcl::TWinControl* GetAnyEditorForFilename(const std::string& Filename) override;
  // The host's top view when it shows the file (name without regard to case), else the view of the
  // topmost editor, else any view of the file.
  rtl::IPtr<hostapi::IHSAEditView> GetTopmostViewForFilename(const std::string& Filename) override;
  // The editor of the host's top view when that shows the file (name without regard to case), else
  // the first editor of the file that can take the focus, else the first one.
  vcl::TWinControl* GetTopmostEditorForFilename(const std::string& Filename) override;
  // Answered from the line-change tracker's snapshot of the file; lines are 1-based.
  std::string GetCodeLine(const std::string& Filename, int32_t LogicalLine) override;
  bool GetFileContents(const std::string& Filename, rtl::TStrings* Strings) override;
  void FocusTopEditor() override;
  // Focuses the file's topmost editor, its form first when that is not the active form.
  void FocusEditor(const std::string& Filename) override;
  bool IsIDEEditor(vcl::TWinControl* Control) override;
  // The cached geometry while the editor's view, top and bottom rows, left and right columns, client
  // area and folds stay the same and no paint pass of the view began since it was built; a new state
  // otherwise; none for an editor without a view.
  rtl::IPtr<IOvEditorState> GetEditorState(vcl::TWinControl* Editor) override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorEditViewEvents>> GetOnEditView() override;
  rtl::IPtr<IOvFileDiffMulticastInterfaceList> GetOnFileDiff() override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorFileEvents>> GetOnFileOpenClose() override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorMouseEvents>> GetOnEditorMouse() override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorKeyboardEvents>> GetOnEditorKeyboard() override;
  // --- IOvEditorNotifier2 ---
  std::string GetFileContentsStr(const std::string& Filename) override;
  std::string GetFilenameForEditor(vcl::TWinControl* Editor) override;
  void InvalidateEditorState(vcl::TWinControl* Editor) override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvFileChangedEvents>> GetOnFileContentsChange() override;
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvEditorScrollEvents>> GetOnEditorScroll() override;
  // --- IOvEditorNotifier3 ---
  // The learnt editors in the order first learnt.
  rtl::IPtr<IOvAPIReadOnlyList<vcl::TWinControl>> GetKnownEditors() override;
  rtl::IPtr<IOvAPIReadOnlyList<hostapi::IHSAEditView>> GetKnownViews() override;

  // --- IOvIDENotifier ---
  // Made on the first call, with the readiness timer (50 ms); listeners get IDELoaded once the host's
  // main form is visible, each in its own guard, and then leave the list.
  rtl::IPtr<IOvAPIMulticastInterfaceList<IOvIDEEvents>> GetOnIDELoaded() override;

  // --- list change callbacks: the application events follow the mouse and keyboard listeners, a new
  // IDE-loaded listener (re)starts the readiness timer, the first scroll listener installs the
  // scroll hooks ---
  void ItemAdded(IOvMulticastInterfaceListInternal<IOvEditorMouseEvents>* List,
                 const TOvItem<IOvEditorMouseEvents>& Item) override;
  void ItemRemoved(IOvMulticastInterfaceListInternal<IOvEditorMouseEvents>* List,
                   const TOvItem<IOvEditorMouseEvents>& Item) override;
  void ItemAdded(IOvMulticastInterfaceListInternal<IOvEditorKeyboardEvents>* List,
                 const TOvItem<IOvEditorKeyboardEvents>& Item) override;
  void ItemRemoved(IOvMulticastInterfaceListInternal<IOvEditorKeyboardEvents>* List,
                   const TOvItem<IOvEditorKeyboardEvents>& Item) override;
  void ItemAdded(IOvMulticastInterfaceListInternal<IOvIDEEvents>* List, const TOvItem<IOvIDEEvents>& Item) override;
  void ItemRemoved(IOvMulticastInterfaceListInternal<IOvIDEEvents>* List, const TOvItem<IOvIDEEvents>& Item) override;
  void ItemAdded(IOvMulticastInterfaceListInternal<IOvEditorScrollEvents>* List,
                 const TOvItem<IOvEditorScrollEvents>& Item) override;
  void ItemRemoved(IOvMulticastInterfaceListInternal<IOvEditorScrollEvents>*,
                   const TOvItem<IOvEditorScrollEvents>&) override {}

  // --- what the IDE method hooks hand over ---
  // The host is about to move View to its cursor (Begin) or has done so (End). The scroll messages the
  // move sends in between are not reported on their own: at the end every scroll listener gets
  // EditorScrolled vertical and then horizontal for the view's editor, both in one guard.
  void InternalBeginMoveViewToCursor();
  void InternalEndMoveViewToCursor(hostapi::IHSAEditView* View);
  // The host has bound EditView (its internal view object, or nil) to the control Sender. Does
  // nothing unless Sender is an IDE editor; swallows every exception.
  void InternalHookedSetEditView(rtl::TObject* Sender, rtl::TObject* EditView);
  // The host paints a line of Editor's view in paint pass Pass: a state cached before the pass began
  // is dropped, since whatever the pass repaints (an edit, a fold) may have moved the lines.
  void InternalLinePainted(vcl::TWinControl* Editor, uint64_t Pass);

  // --- IOvOpenCloseNotifierCallback ---
  // FileOpened is raised once per file name (without regard to case) until the file is closed.
  void FileOpened(const std::string& Filename) override;
  void FileClosed(const std::string& Filename) override;
  // --- IOvFileRenamedNotifierCallback ---
  // The file's watcher and its opened mark move to the new name.
  void FileRenamed(const std::string& OldFilename, const std::string& NewFilename) override;
  void ModuleRemoved(const std::string& Filename) override;
  // --- IOvLineChangedCallback (0-based lines, raised 1-based) ---
  void FileLinesBeginDiff(const std::string& Filename) override;
  void FileLinesEndDiff(const std::string& Filename) override;
  void FileLineAdded(const std::string& Filename, int32_t Line) override;
  void FileLineRemoved(const std::string& Filename, int32_t Line) override;
  void FileLineChanged(const std::string& Filename, int32_t Line) override;
  void FileLineMoved(const std::string& Filename, int32_t OrigLine, int32_t NewLine) override;
  void FileLinesAfterDiffChanges(const std::string& Filename, int32_t OrigLine, int32_t NewLine) override;
  // --- IOvFileModifiedCallback ---
  void FileContentsChanged(const std::string& Filename, const std::string& OldContents,
                           const std::string& NewContents) override;
  // --- IOvViewActivatedCallback ---
  void ViewActivated(hostapi::IHSNEditWindow* EditWindow, hostapi::IHSAEditView* EditView) override;

  // --- for tests and diagnostics ---
  int32_t GetOpenCloseNotifierIndex() const { return FOpenCloseNotifierIndex; }
  IOvEditorLinesChangedNotifier* GetLineChangedNotifier() const { return FLineChangedNotifier.Get(); }
  // The rename watcher kept for a file (name without regard to case), nil when none.
  hostapi::IHSAModuleNotifier* GetFileRenamedNotifier(const std::string& Filename) const;
  // Whether FileOpened was raised for the file (name without regard to case) since it was last closed.
  bool GetFileOpenedEventFired(const std::string& Filename) const;
  // The application-events object (exists while mouse or keyboard listeners do) and the window hooks.
  vcl::TApplicationEvents* GetAppEvents() const { return FAppEvents; }
  bool GetScrollHooksInstalled() const { return FInstalledWndProcHook != nullptr; }
  TOvTimerId GetIDELoadTimer() const { return FIDELoadTimer; }
  // Runs the readiness check now (the timer's callback).
  void IDELoadCheck(rtl::TObject* Sender);

protected:
  // Forgets a known editor control that is being destroyed.
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  template <class V>
  using TFileNameMap = std::unordered_map<std::string, V, rtl::TComparerHash<std::string>,
                                          rtl::TComparerEqual<std::string>>;
  using TViewMap = std::vector<std::pair<vcl::TWinControl*, rtl::IPtr<hostapi::IHSAEditView>>>;

  void RegisterEditor(vcl::TWinControl* Editor, hostapi::IHSAEditView* View);
  void DropEditorState(vcl::TWinControl* Editor);
  // The hub's timer provider, made on the first need.
  IOvTimerProvider* TimerProvider();
  // --- input (OvEditorNotifierInput.cpp) ---
  void CheckAppEvents();
  void AppMessage(win::MSG& Msg, bool& Handled);
  void KeyboardDispatch(vcl::TWinControl* Control, win::MSG& Msg, bool& Handled);
  void MouseDispatch(vcl::TWinControl* Control, win::MSG& Msg, bool& Handled);
  void CheckScrollHooks();
  void RemoveScrollHooks();
  win::LRESULT CallWndProcHook(int Code, win::WPARAM WParam, win::LPARAM LParam);
  win::LRESULT KeyboardHook(int Code, win::WPARAM WParam, win::LPARAM LParam);
  void RaiseScrolled(vcl::TWinControl* Editor, bool Vertical);
  void ForgetEditor(vcl::TWinControl* Editor);
  void ChainResizeHandler(vcl::TWinControl* Editor);
  void EditorResize(rtl::TObject* Sender);
  rtl::IPtr<hostapi::IHSAEditView> MappedView(vcl::TWinControl* Editor) const;
  // Takes the watcher out of the dictionary and unregisters it from the host.
  void RemoveRenameWatcher(const std::string& Filename);
  void ReleaseRenameWatchers();

  TViewMap FEditorToViewMap;
  struct TCachedState {
    vcl::TWinControl* Editor;
    rtl::IPtr<IOvEditorState> State;
    uint64_t PaintPass;  // the view's paint pass when the state was built; 0 outside one
  };
  std::vector<TCachedState> FEditorToStateMap;
  std::map<vcl::TWinControl*, rtl::TNotifyEvent> FEditorOnResizeMap;
  int32_t FOpenCloseNotifierIndex = -1;
  rtl::IPtr<IOvEditorLinesChangedNotifier> FLineChangedNotifier;
  TFileNameMap<rtl::IPtr<hostapi::IHSAModuleNotifier>> FFileRenamedNotifiers;
  rtl::IPtr<TMulticastInterfaceList<IOvEditorEditViewEvents>> FOnEditView;
  rtl::IPtr<TOvFileDiffMulticastInterfaceList> FOnFileDiff;
  rtl::IPtr<TMulticastInterfaceList<IOvEditorFileEvents>> FOnFileOpenClose;
  TFileNameMap<bool> FFileOpenedEventFiredFor;
  rtl::IPtr<TMulticastInterfaceList<IOvFileChangedEvents>> FOnFileContents;
  rtl::IPtr<TMulticastInterfaceList<IOvEditorMouseEvents>> FOnEditorMouse;
  rtl::IPtr<TMulticastInterfaceList<IOvEditorKeyboardEvents>> FOnEditorKeyboard;
  vcl::TApplicationEvents* FAppEvents = nullptr;
  rtl::IPtr<TMulticastInterfaceList<IOvEditorScrollEvents>> FOnEditorScroll;
  win::HHOOK FInstalledWndProcHook = nullptr;
  win::HHOOK FInstalledKeyboardHook = nullptr;
  std::vector<vcl::TWinControl*> FKnownEditors;
  vcl::TWinControl* FLastMouseDownControl = nullptr;
  rtl::TPoint FLastMouseDownPos{-1, -1};
  rtl::IPtr<IOvTimerProvider> FTimerProvider;
  std::unique_ptr<TPascalParserProvider> FPascalParser;
  rtl::IPtr<TMulticastInterfaceList<IOvIDEEvents>> FOnIDELoaded;
  TOvTimerId FIDELoadTimer = 0;
  // While the host moves a view to its cursor: its scroll messages are reported by the move itself.
  int FMovingViewToCursor = 0;
  bool FCounted = false;
};

// The hub, created on the first call ("Error creating editor notifier" when that yields none).
TEditorNotifier* EditorNotifier();
// The hub, or nil; never creates it.
TEditorNotifier* EditorNotifierNoCreate();

// Unit finalization: frees the hub (exceptions while it goes are swallowed).
void FinalizeOvEditorNotifier();

}  // namespace penmark
