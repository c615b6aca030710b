#pragma once
// The dockable "Veloscope Threads" window: one thread frame per thread of the current debugged
// process, side by side in a horizontally scrolling strip, each followed by a splitter that sets the
// width all frames share. It owns the order of the frames (pinned threads first, by pin order, then
// the others by creation), the per-thread colour icons every thread menu draws, the grants of
// call-stack access, and the IDE's top-level "Threa&d" menu.
//
// Frames of threads that start together are made in one batch: a thread waits in a list until the
// 50 ms creation timer has been quiet for one interval (each new thread restarts it), or until it
// must be shown at once as the active thread. A batch lays the frames out and rebuilds the menus
// once. Frames of threads that end are freed at once, and the rest laid out once by the same timer,
// so a process that ends with many threads costs one layout, not one per thread.
//
// The highlight of the current thread follows a change of the host's current thread after the
// change's notification has finished: the window posts itself a message naming the thread, which the
// window's end drops with it, and which is looked up again in the process shown when it arrives.
//
// Thread icons are named by the thread's id and colour: the icons belong to the process shown (they
// go when it changes), and a thread that takes another colour gets a new icon in place of its old one.
//
// Exactly one window exists while the plug-in is loaded, made by CreateThreadListForm and freed by
// FreeThreadListForm (the wizard calls both); all other code reaches it through ThreadListForm().
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvDockToolFormBase.h"
#include "Loomwatch/Source/OvEmbeddedThreadFrame.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadFrameHost.h"
#include "Penmark/OvPluginAPIPrivate.h"
#include "Shared/Orvane.Splitter.h"
#include "hostapi/HostAPI.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Frames.h"
#include "vcl/ImageCollection.h"
#include "vcl/Menus.h"

namespace loomwatch {

using penmark::TOvSplitter;

inline constexpr char ThreadListFormName[] = "OrvaneThreadListForm";
inline constexpr char ThreadListCaption[] = "Veloscope Threads";
inline constexpr char ThreadsViewMenuItemName[] = "mnuOrvaneShowThreadsView";
inline constexpr char ThreadMainMenuCaption[] = "Threa&d";
inline constexpr int InitialThreadFrameWidth = 320;
inline constexpr int ThreadFrameSplitterWidth = 6;
inline constexpr int MinThreadFrameWidth = 50;
inline constexpr uint32_t CreateThreadsDelayMs = 50;

// One pin: the thread's name when it was pinned (may be empty) and its id (0: none, as after a change
// of process, until a thread of that name appears).
class TThreadNameOrId {
public:
  explicit TThreadNameOrId(IOvThread* Thread);
  explicit TThreadNameOrId(std::string AName) : FName(std::move(AName)) {}
  uint32_t GetId() const { return FId; }
  const std::string& GetName() const { return FName; }
  bool HasID() const { return FId != 0; }
  bool HasName() const { return !FName.empty(); }
  void ResetID() { FId = 0; }
  // Assertion failure for a pin that has an id already.
  void UpdateID(uint32_t NewThreadID);

private:
  std::string FName;
  uint32_t FId = 0;
};

// The pins in their order.
class TPinnedThreadList {
public:
  // -1 unpins every thread; otherwise the thread (which Process must hold: assertion failure) loses
  // its pins and is pinned leftmost (0) or right after the pin of that thread id (nothing when there
  // is none).
  void PinThread(IOvProcess* Process, uint32_t PinThreadID, int64_t ActionOrAdjacentThreadID);
  void UnPinThread(uint32_t PinThreadID);
  bool IsThreadPinned(uint32_t ThreadId) const;
  std::vector<uint32_t> GetPinnedThreadIds() const;
  // Pins with a name keep their place without an id; pins without a name go.
  void ClearPinnedThreadIdsOnly();
  void ClearPinnedThreads() { FPinnedThreads.clear(); }
  // The first pin with that name (ignoring case) and no id takes the id; nothing for an empty name.
  void UpdatePinnedThreadIDName(const std::string& ThreadName, uint32_t ThreadID);
  const std::vector<TThreadNameOrId>& Pins() const { return FPinnedThreads; }

private:
  std::vector<TThreadNameOrId> FPinnedThreads;
};

// A theming notifier that runs its owner's handler once the theme has changed.
class TIDEThemeNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSNThemingServicesNotifier> {
  OV_CLASS(TIDEThemeNotifier, hostapi::TNotifierObject)
public:
  explicit TIDEThemeNotifier(rtl::TNotifyEvent AOnChanged) : FOnChanged(AOnChanged) {}
  void ChangingTheme() override {}
  void ChangedTheme() override;
  void Destroyed() override { FOnChanged = {}; }
  // The owner goes: a late notification does nothing.
  void Detach() { FOnChanged = {}; }
  // -1 when the host offers no theming services.
  static int32_t AddNotifier(hostapi::IHSNThemingServicesNotifier* Notif);
  // Nothing for -1 or without theming services.
  static void RemoveNotifier(int32_t NotifIndex);

private:
  rtl::TNotifyEvent FOnChanged;
};

class TOrvaneThreadListForm : public TDockableToolbarFormBase,
                              public TThreadFrameHost,
                              public TCallStackAccessHolder,
                              public penmark::IOvIDEEvents,
                              public IProcessListener,
                              public IProcessListListener {
  OV_CLASS(TOrvaneThreadListForm, TDockableToolbarFormBase)
  OV_INTERFACES(TDockableToolbarFormBase, penmark::IOvIDEEvents, IProcessListener, IProcessListListener)
public:
  // Raises "OvThreadListForm: Unsupported interface from Penmark: IOvIDENotifier" when the bound
  // editor library answers no IDE notifier; nothing is registered then.
  explicit TOrvaneThreadListForm(rtl::TComponent* AOwner = nullptr);
  ~TOrvaneThreadListForm() override;
  void BeforeDestruction() override;

  IOvProcess* CurrentProcess() const { return FCurrentProcess.Get(); }
  void RepaintAll();
  void RegenerateCallStacks();
  // Frees every frame and leaves the process shown: what a change to no process does. The wizard
  // calls it before it frees the window while a debug session lives.
  void ReleaseCurrentProcess() { CurrentProcessChanged(nullptr); }

  // TThreadFrameHost
  void PinThread(uint32_t PinThreadID, int64_t ActionOrAdjacentThreadID) override;
  void UnPinThread(uint32_t PinThreadID) override;
  bool IsThreadPinned(uint32_t ThreadID) override { return FPinnedThreads.IsThreadPinned(ThreadID); }
  std::vector<uint32_t> GetPinnedThreadIds() override { return FPinnedThreads.GetPinnedThreadIds(); }
  void ChangeAllTabs(TTabVisible Tab) override;
  vcl::TVirtualImageList* ThreadImageList(bool MainWindow) override;
  vcl::TImageCollection* ThreadImageCollection() override { return imgcollThreadIcons; }
  int FindThreadImageIndexList(IOvThread* Thread, bool CreateIfRequired) override;
  int FindThreadImageIndexCollection(IOvThread* Thread, bool CreateIfRequired) override;
  std::string FindThreadImageName(IOvThread* Thread);

  // TCallStackAccessHolder
  bool AllowedCallStackAccess(uint32_t ThreadID) override;
  void SetAllowedCallStackAccess(uint32_t ThreadID, bool UpdateUI) override;
  void RemoveAllowedCallStackAccess(uint32_t ThreadID, bool UpdateUI) override;

  // IOvIDEEvents: the view item goes under View > Debug Windows.
  void IDELoaded() override;
  // IProcessListListener
  void CurrentProcessChanged(IOvProcess* Process) override;
  // IProcessListener
  void StateChanged(hostapi::THSAProcessState NewState) override;
  void ThreadCreated(IOvThread* Thread) override;
  void ThreadDestroyed(IOvThread* Thread) override;
  void CurrentThreadChanged(IOvThread* Current) override;

  // What tests and the wizard look at.
  TOvThreadFrame* FrameOf(uint32_t ThreadID) const;
  TOvSplitter* SplitterOf(uint32_t ThreadID) const;
  int FrameCount() const { return static_cast<int>(FThreadFrames.size()); }
  int PendingThreadCount() const { return static_cast<int>(FThreadsToCreate.size()); }
  vcl::TTimer* CreateThreadsTimer() const { return FCreateThreadsTimer; }
  int GetThreadFrameWidth() const { return FThreadFrameWidth; }
  void SetThreadFrameWidth(int Value);
  std::vector<uint32_t> SortedThreadsForUI();
  vcl::TMenuItem* GetShowHideMenuItem() const { return FShowHideMenuItem; }
  vcl::TMenuItem* GetMainMenuItem() const { return FMainMenuItem; }
  const TPinnedThreadList& GetPinnedThreads() const { return FPinnedThreads; }
  // The frame of the process's thread of interest, nil for none.
  TOvThreadFrame* ThreadOfInterestFrame();
  // Highlights the thread's frame (made at once if it waits), nil: none.
  void ShowActiveThread(IOvThread* Thread);
  // Makes the frames of the waiting threads now (the creation timer's handler).
  void CreatePendingThreadFrames(rtl::TObject* Sender);

  // Components.
  vcl::TPanel* pnlThreads;
  vcl::TScrollBox* scrollThreads;
  vcl::TVirtualImageList* ImageListForIDE;
  vcl::TActionList* actlstThreadControlMainMenu;
  vcl::TAction* actRunThreadOnly;
  vcl::TAction* actRunOtherThreads;
  vcl::TAction* actStepInto;
  vcl::TAction* actStepOver;
  vcl::TAction* actRunUntilReturn;
  vcl::TAction* actPauseProcessThisThread;
  vcl::TAction* actSettings;
  vcl::TImageCollection* imgcollThreadIcons;
  vcl::TVirtualImageList* imglstThreadIcons;
  vcl::TActionList* actlstThreadIconsMainMenu;
  vcl::TAction* actThreadOfInterestParentMenu;
  vcl::TAction* actFeatureLevelParentMenu;
  vcl::TAction* actFeatureLevelCPU;
  vcl::TAction* actFeatureLevelCallStacks;
  vcl::TAction* actFeatureLevelAll;

protected:
  void WndProc(win::TMessage& Message) override;

private:
  void CreateComponents();
  vcl::TAction* MakeAction(vcl::TActionList* List, const char* Name, const std::string& Caption);
  void FormCreateHandler(rtl::TObject* Sender);
  void FormShow(rtl::TObject* Sender);
  void FormResize(rtl::TObject* Sender);
  void ShowHideMenuItemClick(rtl::TObject* Sender);
  void UpdateThemeColors(rtl::TObject* Sender = nullptr);

  void CreateThreadFrame(IOvThread* Thread, bool Layout);
  void CreatePendingThreadFrameNow(IOvThread* Thread);
  void DestroyThreadFrame(IOvThread* Thread);
  void ClearThreadFrames();
  void LayoutThreadFrames();
  void BuildFixedThreadMenu();
  void RebuildThreadMenu();
  void FillThreadOfInterestMenu(const std::vector<uint32_t>& Sorted);
  void RestartCreateTimer();
  void SplitterCanResize(TOvSplitter* Sender, int32_t& Movement);
  void SplitterResizeDone(TOvSplitter* Sender, int32_t Movement);

  void EnsureThreadImage(IOvThread* Thread);
  void RemoveThreadImage(IOvThread* Thread);
  void ClearThreadImages();
  static std::string ThreadImageName(IOvThread* Thread);
  int ThreadImageIndex(const std::string& Name);

  // Command handlers.
  void ForwardToFrame(rtl::TObject* Sender, vcl::TAction* TOvThreadFrame::*Action, bool Execute);
  void actRunThreadOnlyExecute(rtl::TObject* Sender);
  void actRunThreadOnlyUpdate(rtl::TObject* Sender);
  void actRunOtherThreadsExecute(rtl::TObject* Sender);
  void actRunOtherThreadsUpdate(rtl::TObject* Sender);
  void actStepIntoExecute(rtl::TObject* Sender);
  void actStepOverExecute(rtl::TObject* Sender);
  void actRunUntilReturnExecute(rtl::TObject* Sender);
  void actPauseProcessThisThreadExecute(rtl::TObject* Sender);
  void actPauseProcessThisThreadUpdate(rtl::TObject* Sender);
  void actSettingsExecute(rtl::TObject* Sender);
  void actSettingsUpdate(rtl::TObject* Sender);
  void actThreadOfInterestParentMenuUpdate(rtl::TObject* Sender);
  void actSetThreadOfInterestExecute(rtl::TObject* Sender);
  void actSetThreadOfInterestUpdate(rtl::TObject* Sender);
  void actFeatureLevelParentMenuUpdate(rtl::TObject* Sender);
  void actFeatureLevelExecute(rtl::TObject* Sender);
  void actFeatureLevelUpdate(rtl::TObject* Sender);
  void actNothingExecute(rtl::TObject*) {}

  vcl::TMenuItem* FShowHideMenuItem = nullptr;
  rtl::IPtr<IOvProcess> FCurrentProcess;
  std::map<uint32_t, TOvThreadFrame*> FThreadFrames;
  std::map<uint32_t, TOvSplitter*> FThreadFrameSplitters;
  std::vector<rtl::IPtr<IOvThread>> FThreadsToCreate;
  vcl::TTimer* FCreateThreadsTimer = nullptr;
  int32_t FIDEThemeNotifierIndex = -1;
  rtl::IPtr<TIDEThemeNotifier> FThemeNotifier;
  int FThreadFrameWidth = InitialThreadFrameWidth;
  TPinnedThreadList FPinnedThreads;
  std::vector<uint32_t> FCallStackAllowedThreads;
  vcl::TMenuItem* FMainMenuItem = nullptr;
  // The part of the "Threa&d" menu made once (feature levels, thread of interest, commands).
  int FFixedThreadMenuCount = 0;
  vcl::TMenuItem* FThreadOfInterestItem = nullptr;
  rtl::TComponent* FThreadOfInterestHolder = nullptr;
  std::vector<std::pair<vcl::TAction*, vcl::TMenuItem*>> FThreadOfInterestEntries;
  vcl::TVirtualImageList* FMainWindowThreadImageList = nullptr;
  // The IDE-loaded list the window joined (left again when the window goes first).
  rtl::IPtr<penmark::IOvAPIMulticastInterfaceList<penmark::IOvIDEEvents>> FIDELoadedList;
  // Thread id -> the name of its icon now; icon name -> its index in the lists and the collection
  // (made again after an icon went).
  std::map<uint32_t, std::string> FThreadImageNames;
  std::unordered_map<std::string, int> FThreadImageIndex;
  bool FThreadImageIndexStale = false;
  // Counts the processes shown, so that a late highlight message of an earlier one is dropped.
  uintptr_t FProcessGeneration = 0;
  bool FListeningToProcessList = false;
  // Frames went since the last layout: the creation timer lays out the rest once.
  bool FLayoutPending = false;
};

// The window (nil while there is none).
TOrvaneThreadListForm* ThreadListForm();
// Makes the window unless it exists, registered with the IDE desktop; answers it.
TOrvaneThreadListForm* CreateThreadListForm();
// Leaves the process shown, then frees the window and clears the global; errors are swallowed.
void FreeThreadListForm();
// The unit's initialization clears the global, its finalization frees a window still there.
void InitializeOvThreadListForm();
void FinalizeOvThreadListForm();

// The main menu's "ViewDebugItem" below "ViewsMenu", where both windows put their view items; nil
// when the host's menu has no such item.
vcl::TMenuItem* FindViewDebugMenuItem();
// Subscribes Listener to the bound editor library's IDE-loaded event and answers the list it joined;
// raises "<Unit>: Unsupported interface from Penmark: IOvIDENotifier" when there is none.
rtl::IPtr<penmark::IOvAPIMulticastInterfaceList<penmark::IOvIDEEvents>> SubscribeIDELoaded(penmark::IOvIDEEvents* Listener,
                                                                                             const char* Unit);
// Leaves the list when the editor library is still bound, and clears the reference.
void UnsubscribeIDELoaded(rtl::IPtr<penmark::IOvAPIMulticastInterfaceList<penmark::IOvIDEEvents>>& List,
                          penmark::IOvIDEEvents* Listener);

}  // namespace loomwatch
