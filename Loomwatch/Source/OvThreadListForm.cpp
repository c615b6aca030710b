/*
 * Fills the dockable thread window with one frame and one splitter per thread of the debugged
 * process. Notifications about the process and its threads drive it: new threads wait in a queue
 * until a timer makes their frames as a batch, and each layout then orders the strip and rebuilds
 * the main menu from the same sorted ids. Pins, call-stack grants and thread icons are kept here
 * and consulted by those steps. Menu commands act on the frame of the thread of interest. A
 * process change empties all per-process state before the next process is joined, and the window
 * may be destroyed only after the last process has left.
 */
#include "Loomwatch/Source/OvThreadListForm.h"

#include <algorithm>
#include <exception>

#include "Loomwatch/Source/OvDebuggerSettingsOptionsDialog.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvSharedGraphics.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "Loomwatch/Source/OvWizardHelpers.h"
#include "Shared/OvColorUtils.h"
#include "Shared/OvHSAPIUtils.h"
#include "gr32/GR32.h"
#include "hostapi/HostPanels.h"
#include "rtl/Exceptions.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace loomwatch {

using hostapi::THSAProcessState;

OV_DEFINE_CLASS(TOrvaneThreadListForm, "OvThreadListForm") {}
OV_DEFINE_CLASS(TIDEThemeNotifier, "OvThreadListForm") {}

namespace {

// The one window of this unit. The destructor clears the pointer when it names the window being
// destroyed, so it does not dangle whichever way the window is freed.
TOrvaneThreadListForm* GThreadListForm = nullptr;
// Frames made by any window of this load; only grows, so every frame gets a name of its own.
int GThreadFrameCount = 0;

// The message the window posts itself to highlight the current thread: WParam the thread id, LParam
// the process generation it was posted in.
constexpr win::UINT WM_SHOWACTIVETHREAD = win::WM_USER + 0x136;

// The images of ImageListForIDE, in their order.
const char* const IDEImages[] = {"main\\Threads",           "control\\pause",      "control\\run only thread",
                                 "control\\run other threads", "control\\run until return", "control\\run",
                                 "control\\step into",      "control\\step over",  "control\\terminate",
                                 "settings_white",          "settings_black"};

// Gives an image's position in IDEImages, which is also its index in ImageListForIDE because
// CreateComponents adds the names in this order. The match is exact and case-sensitive; an unknown
// name gives -1, so a mistyped name shows up as a missing picture and not as an error.
int IDEImage(const char* Name) {
  for (int I = 0; I < static_cast<int>(std::size(IDEImages)); ++I)
    if (std::string(IDEImages[I]) == Name) return I;
  return -1;
}

// Asks the host's service object for one interface. The answer is null both without a host and
// when the host does not offer the interface, so callers test the result and leave out that part
// of their work.
template <class I>
rtl::IPtr<I> Service() {
  return hostapi::VantrellIDEServices() ? rtl::Supports<I>(hostapi::VantrellIDEServices()) : nullptr;
}

// A fault or an exception counts as halted just as a stop or a pause does. StateChanged relies on
// this to choose between call stacks and graphs.
bool IsHalted(THSAProcessState S) {
  return S == THSAProcessState::psStopped || S == THSAProcessState::psPaused || S == THSAProcessState::psFault ||
         S == THSAProcessState::psException;
}

// A null process and a process without a host counterpart both read as psNoProcess, so callers can
// compare the result without checking either pointer first.
THSAProcessState HostState(IOvProcess* P) {
  rtl::IPtr<hostapi::IHSAProcess> HP = P ? P->GetHSAProcess() : nullptr;
  return HP ? HP->GetProcessState() : THSAProcessState::psNoProcess;
}

// A drawing lock of the dockable form for the scope.
struct TDrawingLock {
  hostapi::TDockableForm* Form;
  // The form must be non-null and outlive the lock. Copying a lock would unlock twice for one
  // locking, so it is used only as a local variable.
  explicit TDrawingLock(hostapi::TDockableForm* F) : Form(F) { Form->LockDrawing(); }
  ~TDrawingLock() { Form->UnlockDrawing(); }
};

// Aligning held back for the scope.
struct TAlignLock {
  vcl::TWinControl* Control;
  // Adding or moving many aligned controls would otherwise realign the parent after each step.
  // Where a drawing lock is declared before this one, this one ends first, so the single
  // realignment happens while drawing is still held back.
  explicit TAlignLock(vcl::TWinControl* C) : Control(C) { Control->DisableAlign(); }
  ~TAlignLock() { Control->EnableAlign(); }
};

}  // namespace

// --- pins ----------------------------------------------------------------------------------------

TThreadNameOrId::TThreadNameOrId(IOvThread* Thread) : FName(Thread->GetName()), FId(Thread->GetThreadID()) {}

// A pin takes a thread id only while it has none, with 0 standing for none. To attach the pin to
// another thread, its id must be reset first, as ClearPinnedThreadIdsOnly does.
void TThreadNameOrId::UpdateID(uint32_t NewThreadID) {
  OV_ASSERT(FId == 0, "Pinned thread already has an id");
  FId = NewThreadID;
}

// The last argument is a command or a neighbour: -1 drops all pins, 0 puts the thread first, and
// another value is the id of the pinned thread to follow. It is 64 bits wide so that -1 cannot be
// confused with the 32-bit id 4294967295.
void TPinnedThreadList::PinThread(IOvProcess* Process, uint32_t PinThreadID, int64_t ActionOrAdjacentThreadID) {
  if (ActionOrAdjacentThreadID == -1) {
    ClearPinnedThreads();
    return;
  }
  OV_ASSERT(Process != nullptr, "Pinning a thread without a current process");
  rtl::IPtr<IOvThread> Thread = Process->GetThreadById(PinThreadID);
  OV_ASSERT(Thread != nullptr, "Pinning a thread the process does not know");
  // Taking the thread out first makes pinning a pinned thread a move and not a duplicate. With
  // pins 10, 20, 30, pinning 30 next to 10 leaves 10, 20 here and ends as 10, 30, 20. The
  // neighbour is searched for only afterwards, because the removal shifts positions.
  UnPinThread(PinThreadID);
  if (ActionOrAdjacentThreadID == 0) {
    FPinnedThreads.insert(FPinnedThreads.begin(), TThreadNameOrId(Thread.Get()));
    return;
  }
  auto It = std::find_if(FPinnedThreads.begin(), FPinnedThreads.end(), [&](const TThreadNameOrId& P) {
    return static_cast<int64_t>(P.GetId()) == ActionOrAdjacentThreadID;
  });
  // A neighbour that is not pinned gives no place to insert, and the thread then stays unpinned,
  // since its old pin has already been removed.
  if (It != FPinnedThreads.end()) FPinnedThreads.insert(It + 1, TThreadNameOrId(Thread.Get()));
}

void TPinnedThreadList::UnPinThread(uint32_t PinThreadID) {
  std::erase_if(FPinnedThreads, [&](const TThreadNameOrId& P) { return P.GetId() == PinThreadID; });
}

// Id 0 is refused outright because pins waiting for their thread carry 0 and would otherwise match
// it.
bool TPinnedThreadList::IsThreadPinned(uint32_t ThreadId) const {
  return ThreadId != 0 &&
         std::any_of(FPinnedThreads.begin(), FPinnedThreads.end(), [&](const TThreadNameOrId& P) { return P.GetId() == ThreadId; });
}

// Returns the ids in pin order, which becomes the order at the left of the strip. Pins still
// waiting for a thread are left out. An id here does not promise that a frame exists, so callers
// look it up.
std::vector<uint32_t> TPinnedThreadList::GetPinnedThreadIds() const {
  std::vector<uint32_t> Ids;
  for (const TThreadNameOrId& P : FPinnedThreads)
    if (P.HasID()) Ids.push_back(P.GetId());
  return Ids;
}

// Prepares the pins for another process, where the old ids mean nothing. Named pins stay in their
// order and wait for a thread of the same name; a pin without a name could never be matched again
// and is removed.
void TPinnedThreadList::ClearPinnedThreadIdsOnly() {
  std::erase_if(FPinnedThreads, [](const TThreadNameOrId& P) { return !P.HasName(); });
  for (TThreadNameOrId& P : FPinnedThreads) P.ResetID();
}

// Attaches a new thread to the first waiting pin of its name, ignoring case. It stops after one
// match, so with two waiting pins called Worker the first such thread takes the first pin and the
// second thread the other. Unnamed threads never match.
void TPinnedThreadList::UpdatePinnedThreadIDName(const std::string& ThreadName, uint32_t ThreadID) {
  if (ThreadName.empty()) return;
  for (TThreadNameOrId& P : FPinnedThreads)
    if (!P.HasID() && rtl::SameText(P.GetName(), ThreadName)) {
      P.UpdateID(ThreadID);
      return;
    }
}

// --- theming -------------------------------------------------------------------------------------

void TIDEThemeNotifier::ChangedTheme() {
  if (FOnChanged) FOnChanged(nullptr);
}

// Returns the index needed to unsubscribe later, or -1 when the host has no theming services.
// RemoveNotifier ignores negative values, so the result can be passed back without a check.
int32_t TIDEThemeNotifier::AddNotifier(hostapi::IHSNThemingServicesNotifier* Notif) {
  rtl::IPtr<hostapi::IHSNThemingServices> Themes = Service<hostapi::IHSNThemingServices>();
  return Themes ? Themes->AddNotifier(Notif) : -1;
}

void TIDEThemeNotifier::RemoveNotifier(int32_t NotifIndex) {
  if (NotifIndex < 0) return;
  if (rtl::IPtr<hostapi::IHSNThemingServices> Themes = Service<hostapi::IHSNThemingServices>())
    Themes->RemoveNotifier(NotifIndex);
}

// --- shared with the process window --------------------------------------------------------------

vcl::TMenuItem* FindViewDebugMenuItem() {
  // Each step of the path can be absent: the native services, the main menu, the views menu and
  // the debug submenu. The first one not found ends the search with null, which IDELoaded takes as
  // having nowhere to put its item.
  rtl::IPtr<hostapi::IHSNServices> Native = Service<hostapi::IHSNServices>();
  vcl::TMainMenu* Menu = Native ? Native->GetMainMenu() : nullptr;
  if (!Menu) return nullptr;
  vcl::TMenuItem* Views = penmark::FindMenuItemByName(Menu->Items(), "ViewsMenu");
  return Views ? penmark::FindMenuItemByName(Views, "ViewDebugItem") : nullptr;
}

// Registers the listener and hands back the list, which the caller keeps in order to unsubscribe.
// A notifier without the needed interface is an error that throws, naming the unit; a null list is
// not, and is returned as it is.
rtl::IPtr<penmark::IOvAPIMulticastInterfaceList<penmark::IOvIDEEvents>> SubscribeIDELoaded(penmark::IOvIDEEvents* Listener,
                                                                                             const char* Unit) {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  rtl::IPtr<penmark::IOvIDENotifier> IDE = Notifier ? rtl::Supports<penmark::IOvIDENotifier>(Notifier.Get()) : nullptr;
  if (!IDE) throw rtl::Exception(std::string(Unit) + ": Unsupported interface from Penmark: IOvIDENotifier");
  rtl::IPtr<penmark::IOvAPIMulticastInterfaceList<penmark::IOvIDEEvents>> List = IDE->GetOnIDELoaded();
  if (List) List->Add(rtl::IPtr<penmark::IOvIDEEvents>(Listener));
  return List;
}

void UnsubscribeIDELoaded(rtl::IPtr<penmark::IOvAPIMulticastInterfaceList<penmark::IOvIDEEvents>>& List,
                          penmark::IOvIDEEvents* Listener) {
  // The library's list is gone with the library: nothing to leave then.
  if (List && BoundEditorNotifier()) List->Remove(rtl::IPtr<penmark::IOvIDEEvents>(Listener));
  // The reference is dropped whether or not the listener was removed. After IDELoaded has emptied
  // the list already, the whole call therefore does nothing.
  List.Reset();
}

// --- construction --------------------------------------------------------------------------------

TOrvaneThreadListForm::TOrvaneThreadListForm(rtl::TComponent* AOwner) : TDockableToolbarFormBase(AOwner) {
  // The order matters from here on: handlers and components come before the subscriptions, so that
  // a notification arriving at once finds the controls it works on.
  SetUpDebuggerWindow(ThreadListFormName, ThreadListCaption);
  OnResize = rtl::MakeMethod(this, &TOrvaneThreadListForm::FormResize);
  OnShow = rtl::MakeMethod(this, &TOrvaneThreadListForm::FormShow);
  OnCreate = rtl::MakeMethod(this, &TOrvaneThreadListForm::FormCreateHandler);
  CreateComponents();

  // The editor library's IDE notifier first: without it the window refuses, having joined nothing.
  FIDELoadedList = SubscribeIDELoaded(this, "OvThreadListForm");

  // 1. (the desktop section: SetUpDebuggerWindow) 2.
  if (ProcessList()) {
    ProcessList()->AddListener(this);
    // Remembers that this window really joined, so that BeforeDestruction leaves the list only if
    // it had been added to it.
    FListeningToProcessList = true;
  }
  // 3.
  FShowHideMenuItem = rtl::Create<vcl::TMenuItem>(this);
  FShowHideMenuItem->SetName(ThreadsViewMenuItemName);
  FShowHideMenuItem->SetCaption(ThreadListCaption);
  if (Service<hostapi::IHSNServices>()) FShowHideMenuItem->SetImageIndex(penmark::AddImageListToIDE(ImageListForIDE));
  FShowHideMenuItem->OnClick = rtl::MakeMethod(this, &TOrvaneThreadListForm::ShowHideMenuItemClick);
  // 5.
  if (vcl::Screen) GetFont()->Assign(vcl::Screen->GetMessageFont());
  // 6.
  FThemeNotifier = rtl::New<TIDEThemeNotifier>(rtl::MakeMethod(this, &TOrvaneThreadListForm::UpdateThemeColors));
  // The index stays -1 without theming services. The colours are then set directly on the next
  // line, because a notifier reports only later changes.
  FIDEThemeNotifierIndex = TIDEThemeNotifier::AddNotifier(FThemeNotifier.Get());
  UpdateThemeColors();
  // 7.
  actlstThreadIconsMainMenu->SetImages(ThreadImageList(true));
  SetCallStackAccessHolder(this);
  // 8.
  if (Service<hostapi::IHSNServices>()) {
    FMainMenuItem = penmark::InsertTopLevelMenuAfter(ThreadMainMenuCaption, "RunMenu");
    FMainMenuItem->SetName("mnuOrvaneThreadMenu");
    // Must come before the rebuild below, which keeps the number of items counted here and puts
    // the frames' submenus after them.
    BuildFixedThreadMenu();
  }
  RebuildThreadMenu();
}

void TOrvaneThreadListForm::BeforeDestruction() {
  // The process list must have told of no process first; the wizard sees to it (ReleaseCurrentProcess).
  OV_ASSERT(!FCurrentProcess && FThreadFrames.empty() && FThreadFrameSplitters.empty(),
            "Thread list window freed with a process, frames or splitters left");
  if (CallStackAccessHolder() == this) SetCallStackAccessHolder(nullptr);
  // This list was created without an owner, so no component frees it and it has to be deleted
  // here.
  delete FMainWindowThreadImageList;
  FMainWindowThreadImageList = nullptr;
  actlstThreadIconsMainMenu->SetImages(nullptr);
  // The entries go before the main menu item, while the pointers held here are still valid. Each
  // menu item is freed ahead of the action it refers to.
  for (auto& [Action, Item] : FThreadOfInterestEntries) {
    Item->Free();
    Action->Free();
  }
  FThreadOfInterestEntries.clear();
  if (FMainMenuItem) {
    // Detach the frames' items first: they are theirs to free.
    for (int K = FMainMenuItem->Count() - 1; K >= 0; --K)
      if (FMainMenuItem->Items(K)->GetOwner() != FMainMenuItem) FMainMenuItem->Remove(FMainMenuItem->Items(K));
    FMainMenuItem->Free();
    FMainMenuItem = nullptr;
  }
  if (FCreateThreadsTimer) FCreateThreadsTimer->SetEnabled(false);
  FThreadsToCreate.clear();
  FPinnedThreads.ClearPinnedThreads();
  // The notifier is detached from the window before it is unregistered and released, since the
  // host may hold a reference to it for longer than the window lives.
  if (FThemeNotifier) FThemeNotifier->Detach();
  TIDEThemeNotifier::RemoveNotifier(FIDEThemeNotifierIndex);
  FIDEThemeNotifierIndex = -1;
  FThemeNotifier.Reset();
  UnsubscribeIDELoaded(FIDELoadedList, this);
  hostapi::UnregisterFieldAddress(&GThreadListForm);
  if (FListeningToProcessList && ProcessList()) ProcessList()->RemoveListener(this);
  FListeningToProcessList = false;
  // A standard exception from the base class ends here, so that the destruction under way is not
  // broken off after everything above has been released.
  try {
    TDockableToolbarFormBase::BeforeDestruction();
  } catch (const std::exception&) {
  }
}

// Compares first, so that destroying some other instance leaves the registered window in place.
TOrvaneThreadListForm::~TOrvaneThreadListForm() {
  if (GThreadListForm == this) GThreadListForm = nullptr;
}

// Makes an action owned by the window and puts it in the list. The component name matters beyond
// lookup: BuildFixedThreadMenu derives menu item names from it by cutting off the first three
// letters.
vcl::TAction* TOrvaneThreadListForm::MakeAction(vcl::TActionList* List, const char* Name, const std::string& Caption) {
  auto* A = rtl::Create<vcl::TAction>(this);
  A->SetName(Name);
  A->SetCaption(Caption);
  List->AddAction(A);
  return A;
}

void TOrvaneThreadListForm::CreateComponents() {
  auto Method = [this](auto Handler) { return rtl::MakeMethod(this, Handler); };
  pnlThreads = rtl::Create<vcl::TPanel>(this);
  pnlThreads->SetName("pnlThreads");
  pnlThreads->SetParent(this);
  pnlThreads->SetAlign(vcl::TAlign::alClient);
  pnlThreads->SetBevelOuter(vcl::TBevelCut::bvNone);
  pnlThreads->SetCaption("");
  scrollThreads = rtl::Create<vcl::TScrollBox>(this);
  scrollThreads->SetName("scrollThreads");
  scrollThreads->SetParent(pnlThreads);
  scrollThreads->SetAlign(vcl::TAlign::alClient);
  scrollThreads->GetHorzScrollBar()->SetSmooth(true);
  scrollThreads->GetHorzScrollBar()->SetTracking(true);
  scrollThreads->GetVertScrollBar()->SetVisible(false);

  ImageListForIDE = rtl::Create<vcl::TVirtualImageList>(this);
  ImageListForIDE->SetName("ImageListForIDE");
  ImageListForIDE->SetDisabledGrayscale(true);
  ImageListForIDE->SetSize(16, 16);
  if (ThreadImagesDataModule()) ImageListForIDE->SetImageCollection(ThreadImagesDataModule()->ImageCollection);
  // Adding in array order is what makes IDEImage's result a valid index into this list. Adding or
  // reordering names anywhere but in IDEImages would show wrong pictures.
  for (const char* Name : IDEImages) ImageListForIDE->Add(Name, Name);

  actlstThreadControlMainMenu = rtl::Create<vcl::TActionList>(this);
  actlstThreadControlMainMenu->SetName("actlstThreadControlMainMenu");
  actlstThreadControlMainMenu->SetImages(ImageListForIDE);
  struct TCommand {
    vcl::TAction* TOrvaneThreadListForm::*Field;
    const char* Name;
    const char* Caption;
    vcl::TShortCut Shortcut;
    const char* Image;
    const char* Hint;
    void (TOrvaneThreadListForm::*Execute)(rtl::TObject*);
    void (TOrvaneThreadListForm::*Update)(rtl::TObject*);
  };
  // Each row ties an action's field to its texts, picture and handlers, so a new command needs
  // only a row and its handlers. Both step commands and the run until return share the update
  // handler of actRunThreadOnly: they are enabled exactly when the frame allows running that
  // thread alone.
  const TCommand Commands[] = {
      {&TOrvaneThreadListForm::actRunThreadOnly, "actRunThreadOnly", "&Run Thread Only", 57464, "control\\run only thread",
       "Freeze all other threads, and run process with only this thread", &TOrvaneThreadListForm::actRunThreadOnlyExecute,
       &TOrvaneThreadListForm::actRunThreadOnlyUpdate},
      {&TOrvaneThreadListForm::actRunOtherThreads, "actRunOtherThreads", "Run &Other Threads Only", 49217,
       "control\\run other threads", "Run the process, but keep this thread frozen",
       &TOrvaneThreadListForm::actRunOtherThreadsExecute, &TOrvaneThreadListForm::actRunOtherThreadsUpdate},
      {&TOrvaneThreadListForm::actStepInto, "actStepInto", "&Step Into", 16502, "control\\step into",
       "Step into this statement, in this thread only, without allowing other threads to run",
       &TOrvaneThreadListForm::actStepIntoExecute, &TOrvaneThreadListForm::actRunThreadOnlyUpdate},
      {&TOrvaneThreadListForm::actStepOver, "actStepOver", "Step O&ver", 16503, "control\\step over",
       "Step over this statement, in this thread only, without allowing other threads to run",
       &TOrvaneThreadListForm::actStepOverExecute, &TOrvaneThreadListForm::actRunThreadOnlyUpdate},
      {&TOrvaneThreadListForm::actRunUntilReturn, "actRunUntilReturn", "R&un Until Method Return", 24695,
       "control\\run until return", "Run until the method ends, in this thread only, without allowing other threads to run",
       &TOrvaneThreadListForm::actRunUntilReturnExecute, &TOrvaneThreadListForm::actRunThreadOnlyUpdate},
      {&TOrvaneThreadListForm::actPauseProcessThisThread, "actPauseProcessThisThread", "&Pause Process", 24689,
       "control\\pause", "Pause the process in this thread", &TOrvaneThreadListForm::actPauseProcessThisThreadExecute,
       &TOrvaneThreadListForm::actPauseProcessThisThreadUpdate},
      {&TOrvaneThreadListForm::actSettings, "actSettings", "Settings...", 0, "settings_black", "",
       &TOrvaneThreadListForm::actSettingsExecute, &TOrvaneThreadListForm::actSettingsUpdate},
  };
  for (const TCommand& C : Commands) {
    vcl::TAction* A = MakeAction(actlstThreadControlMainMenu, C.Name, C.Caption);
    A->SetShortCut(C.Shortcut);
    A->SetImageIndex(IDEImage(C.Image));
    A->SetHint(C.Hint);
    A->OnExecute = Method(C.Execute);
    A->OnUpdate = Method(C.Update);
    this->*C.Field = A;
  }

  imgcollThreadIcons = rtl::Create<vcl::TImageCollection>(this);
  imgcollThreadIcons->SetName("imgcollThreadIcons");
  imglstThreadIcons = rtl::Create<vcl::TVirtualImageList>(this);
  imglstThreadIcons->SetName("imglstThreadIcons");
  imglstThreadIcons->SetDisabledGrayscale(false);
  // The icon collection starts empty and is filled per thread by EnsureThreadImage. The
  // collection, this list and the main window's list must keep the same order, since one index is
  // used for all of them.
  imglstThreadIcons->SetImageCollection(imgcollThreadIcons);

  actlstThreadIconsMainMenu = rtl::Create<vcl::TActionList>(this);
  actlstThreadIconsMainMenu->SetName("actlstThreadIconsMainMenu");
  actThreadOfInterestParentMenu = MakeAction(actlstThreadIconsMainMenu, "actThreadOfInterestParentMenu", "Thread Of Interest");
  actThreadOfInterestParentMenu->OnExecute = Method(&TOrvaneThreadListForm::actNothingExecute);
  actThreadOfInterestParentMenu->OnUpdate = Method(&TOrvaneThreadListForm::actThreadOfInterestParentMenuUpdate);
  actFeatureLevelParentMenu = MakeAction(actlstThreadIconsMainMenu, "actFeatureLevelParentMenu", "Feature Level");
  actFeatureLevelParentMenu->OnExecute = Method(&TOrvaneThreadListForm::actNothingExecute);
  actFeatureLevelParentMenu->OnUpdate = Method(&TOrvaneThreadListForm::actFeatureLevelParentMenuUpdate);
  const std::pair<vcl::TAction* TOrvaneThreadListForm::*, const char*> Levels[] = {
      {&TOrvaneThreadListForm::actFeatureLevelCPU, "actFeatureLevelCPU"},
      {&TOrvaneThreadListForm::actFeatureLevelCallStacks, "actFeatureLevelCallStacks"},
      {&TOrvaneThreadListForm::actFeatureLevelAll, "actFeatureLevelAll"}};
  int Level = 0;
  for (const auto& [Field, Name] : Levels) {
    vcl::TAction* A = MakeAction(actlstThreadIconsMainMenu, Name, "Level");
    // Tags 0, 1 and 2 follow the order of the table. They are later cast to the feature level and
    // also index the captions, so table, enumeration and captions must agree.
    A->SetTag(Level++);
    A->OnExecute = Method(&TOrvaneThreadListForm::actFeatureLevelExecute);
    A->OnUpdate = Method(&TOrvaneThreadListForm::actFeatureLevelUpdate);
    this->*Field = A;
  }
}

void TOrvaneThreadListForm::FormCreateHandler(rtl::TObject* Sender) {
  TDockableToolbarFormBase::FormCreate(Sender);
  // Registers the class with the host's theming before FormShow asks for the theme to be applied
  // to an instance.
  if (rtl::IPtr<hostapi::IHSNThemingServices> Themes = Service<hostapi::IHSNThemingServices>())
    Themes->RegisterFormClass(ClassType());
}

void TOrvaneThreadListForm::FormShow(rtl::TObject*) {
  rtl::IPtr<hostapi::IHSNThemingServices> Themes = Service<hostapi::IHSNThemingServices>();
  if (Themes) Themes->ApplyTheme(this);
  ToolBar1->SetVisible(false);
  ToolBar1->SetHeight(0);
  // Comes before the loop because showing the current thread may create its waiting frame, which
  // then is shown and themed with the rest.
  if (FCurrentProcess) ShowActiveThread(FCurrentProcess->GetCurrentThread().Get());
  for (auto& [Id, Frame] : FThreadFrames) {
    Frame->FormShow();
    if (Themes) Themes->ApplyTheme(Frame);
  }
}

void TOrvaneThreadListForm::FormResize(rtl::TObject*) {
  TDrawingLock Lock(this);
  // Done under a drawing lock so that the frames are not seen moving one after another while the
  // window is being sized.
  LayoutThreadFrames();
}

void TOrvaneThreadListForm::ShowHideMenuItemClick(rtl::TObject*) { ShowDockableForm(); }

// Serves both as the notifier's callback, where the sender is null, and as a direct call from the
// constructor. Splitters made later take the same colour in CreateThreadFrame, so a change of
// colour here belongs there too.
void TOrvaneThreadListForm::UpdateThemeColors(rtl::TObject*) {
  // The stand-in's themes share one fixed system scheme: a theme colour is the resolved system colour.
  const vcl::TColor Face = vcl::ColorToRGB(vcl::clBtnFace);
  pnlThreads->SetColor(Face);
  scrollThreads->SetColor(Face);
  for (auto& [Id, Splitter] : FThreadFrameSplitters) Splitter->SetColor(Face);
  for (auto& [Id, Frame] : FThreadFrames) Frame->UpdateTheme();
}

void TOrvaneThreadListForm::IDELoaded() {
  // The parent test keeps the item from being inserted a second time if it already sits in a menu.
  if (vcl::TMenuItem* Debug = FindViewDebugMenuItem(); Debug && FShowHideMenuItem->GetParent() == nullptr)
    Debug->Add(FShowHideMenuItem);
  // The library drops its listeners once it has told them; so does the window.
  FIDELoadedList.Reset();
}

void TOrvaneThreadListForm::WndProc(win::TMessage& Message) {
  if (Message.Msg == WM_SHOWACTIVETHREAD) {
    // Posted by CurrentThreadChanged; a message of an earlier process, or for a thread gone, shows
    // the current thread of the process that is shown now as it is.
    if (FCurrentProcess && static_cast<uintptr_t>(Message.LParam) == FProcessGeneration) {
      rtl::IPtr<IOvThread> Thread = FCurrentProcess->GetThreadById(static_cast<uint32_t>(Message.WParam));
      ShowActiveThread(Thread.Get());
    }
    return;
  }
  TDockableToolbarFormBase::WndProc(Message);
}

// --- processes and threads -----------------------------------------------------------------------

void TOrvaneThreadListForm::CurrentProcessChanged(IOvProcess* Process) {
  // A repeated notification for the process already shown must not throw away its frames and
  // grants, so it returns before anything is cleared.
  if (rtl::SameObject(Process, FCurrentProcess.Get())) return;
  // Pin ids and grants go first because the system may give the same thread ids to the next
  // process. Named pins survive and are attached again as the new threads' frames are made.
  FPinnedThreads.ClearPinnedThreadIdsOnly();
  FCallStackAllowedThreads.clear();
  {
    TDrawingLock Lock(this);
    ClearThreadFrames();
    LayoutThreadFrames();
  }
  FThreadsToCreate.clear();
  if (FCreateThreadsTimer) FCreateThreadsTimer->SetEnabled(false);
  FLayoutPending = false;
  // Follows the layout above on purpose: that layout updates the menu while the old process is
  // still set, which can create an icon for its thread of interest once more.
  ClearThreadImages();
  if (FCurrentProcess) FCurrentProcess->RemoveListener(this);
  // Makes highlight messages that are still in the message queue for the old process invalid;
  // WndProc compares this number.
  ++FProcessGeneration;
  if (Process) {
    FCurrentProcess = rtl::IPtr<IOvProcess>(Process);
    Process->AddListener(this);
    TDrawingLock Lock(this);
    TAlignLock Align(scrollThreads);
    // Threads that already run get their frames directly instead of going through the timer.
    // Passing false leaves out a layout per thread, and the one after the loop serves them all.
    for (const rtl::IPtr<IOvThread>& T : Process->GetThreads()) CreateThreadFrame(T.Get(), false);
    LayoutThreadFrames();
  } else {
    FCurrentProcess.Reset();
    // The earlier rebuild ran with the old process still set and could name its thread of
    // interest. With the process now gone, this one lets the captions fall back to None.
    RebuildThreadMenu();
  }
}

void TOrvaneThreadListForm::StateChanged(THSAProcessState NewState) {
  const bool Halted = IsHalted(NewState);
  // The temporary reference to the current thread lives until the call has returned, so passing
  // its raw pointer is sound. A running process passes null, which only removes the highlight.
  ShowActiveThread(Halted && FCurrentProcess ? FCurrentProcess->GetCurrentThread().Get() : nullptr);
  ChangeAllTabs(Halted ? TTabVisible::ttCallStack : TTabVisible::ttGraph);
}

void TOrvaneThreadListForm::ThreadCreated(IOvThread* Thread) {
  // Frames are not made here: threads often start in bursts, and each would cost a layout and a
  // menu rebuild. Queuing them holds a reference to each thread until its frame is made or it
  // ends.
  if (!Thread) return;
  FThreadsToCreate.push_back(rtl::IPtr<IOvThread>(Thread));
  RestartCreateTimer();
}

void TOrvaneThreadListForm::RestartCreateTimer() {
  if (!FCreateThreadsTimer) {
    FCreateThreadsTimer = rtl::Create<vcl::TTimer>(this);
    FCreateThreadsTimer->SetInterval(CreateThreadsDelayMs);
    FCreateThreadsTimer->SetOnTimer(rtl::MakeMethod(this, &TOrvaneThreadListForm::CreatePendingThreadFrames));
  }
  // Switching off and on starts the interval anew, so the timer fires only after a full quiet
  // interval. With an interval of 100 ms and threads at 0, 60 and 120 ms, for example, one batch
  // would run at about 220 ms.
  FCreateThreadsTimer->SetEnabled(false);
  FCreateThreadsTimer->SetEnabled(true);
}

void TOrvaneThreadListForm::ThreadDestroyed(IOvThread* Thread) {
  if (!Thread) return;
  RemoveThreadImage(Thread);
  // A thread can end while it still waits for a frame. Removing it from the queue keeps the timer
  // from making a frame for a dead thread, and the timer goes on only if others are waiting.
  std::erase_if(FThreadsToCreate, [&](const rtl::IPtr<IOvThread>& T) { return rtl::SameObject(T.Get(), Thread); });
  if (FCreateThreadsTimer) FCreateThreadsTimer->SetEnabled(!FThreadsToCreate.empty());
  // Runs after the timer line above because removing a frame starts the timer again for the
  // pending layout, even when no thread is waiting.
  if (FThreadFrames.count(Thread->GetThreadID())) DestroyThreadFrame(Thread);
}

void TOrvaneThreadListForm::CurrentThreadChanged(IOvThread* Current) {
  // The thread travels as an id and not as a pointer, and WndProc looks it up again, so a thread
  // that ends before the message arrives is never touched. A null thread is sent as id 0.
  if (FCurrentProcess && FCurrentProcess->CanSetCurrentThread()) {
    // After the notification has run its course; the window's end takes the message with it.
    win::PostMessage(GetHandle(), WM_SHOWACTIVETHREAD, Current ? Current->GetThreadID() : 0,
                     static_cast<win::LPARAM>(FProcessGeneration));
  } else {
    ShowActiveThread(nullptr);
  }
}

void TOrvaneThreadListForm::CreatePendingThreadFrames(rtl::TObject*) {
  // A timer repeats until it is switched off, so each batch ends it first. The same timer serves
  // two needs: new frames, and a layout put off by DestroyThreadFrame when no new threads wait.
  if (FCreateThreadsTimer) FCreateThreadsTimer->SetEnabled(false);
  if (FThreadsToCreate.empty()) {
    if (FLayoutPending) {
      TDrawingLock Lock(this);
      LayoutThreadFrames();
    }
    return;
  }
  const std::vector<rtl::IPtr<IOvThread>> Waiting = std::move(FThreadsToCreate);
  // A moved-from vector is valid but its content is not specified, so it is emptied explicitly.
  // Threads announced while the batch is being built then go into a fresh queue and do not disturb
  // the loop.
  FThreadsToCreate.clear();
  TDrawingLock Lock(this);
  {
    TAlignLock Align(scrollThreads);
    for (const rtl::IPtr<IOvThread>& T : Waiting) CreateThreadFrame(T.Get(), false);
  }
  // One layout, and one rebuild of the menus, for the whole batch.
  LayoutThreadFrames();
}

// Makes the frame of one waiting thread ahead of the timer, so that a thread about to be
// highlighted has something to show. A thread that is not in the queue is left alone, whether it
// has a frame or is unknown; the others go on waiting.
void TOrvaneThreadListForm::CreatePendingThreadFrameNow(IOvThread* Thread) {
  auto It = std::find_if(FThreadsToCreate.begin(), FThreadsToCreate.end(),
                         [&](const rtl::IPtr<IOvThread>& T) { return rtl::SameObject(T.Get(), Thread); });
  if (It == FThreadsToCreate.end()) return;
  FThreadsToCreate.erase(It);
  if (FCreateThreadsTimer) FCreateThreadsTimer->SetEnabled(!FThreadsToCreate.empty());
  TDrawingLock Lock(this);
  CreateThreadFrame(Thread, true);
}

void TOrvaneThreadListForm::CreateThreadFrame(IOvThread* Thread, bool Layout) {
  const uint32_t Id = Thread->GetThreadID();
  // One id must map to one frame and one splitter. Overwriting an entry would leave the earlier
  // controls in the strip with nothing here able to find or free them.
  OV_ASSERT(!FThreadFrames.count(Id) && !FThreadFrameSplitters.count(Id), "A frame for this thread exists already");
  const int Index = static_cast<int>(FThreadFrames.size());
  auto* Frame = rtl::Create<TOvThreadFrame>(this, this);
  ++GThreadFrameCount;
  // A component name must be unique within its owner. The running count gives names such as
  // OvThreadFrame07 and, past two digits, OvThreadFrame100; it is not lowered when frames go, so
  // no name comes back.
  Frame->SetName(rtl::Format("%s%.2d", std::string("OvThreadFrame"), GThreadFrameCount));
  Frame->SetWidth(FThreadFrameWidth);
  Frame->SetParent(scrollThreads);
  // A provisional place to the right of the existing frames, set before the alignment so that the
  // frame joins at the end. With a width of 200 the third frame, index 2, starts at 432.
  // LayoutThreadFrames sets the final place.
  Frame->SetLeft((FThreadFrameWidth + 16) * Index);
  Frame->SetAlign(vcl::TAlign::alLeft);
  // Entered before Init, so that anything Init calls back in this window already finds the frame
  // by its thread id.
  FThreadFrames[Id] = Frame;
  Frame->Init(Thread);

  auto* Splitter = rtl::Create<TOvSplitter>(this);
  Splitter->SetAlign(vcl::TAlign::alLeft);
  Splitter->SetParent(scrollThreads);
  Splitter->SetColor(vcl::ColorToRGB(vcl::clBtnFace));
  Splitter->SetLeft(Frame->GetLeft() + Frame->GetWidth() + 1);
  Splitter->SetSize(ThreadFrameSplitterWidth);
  // The tag is how the splitter's handlers find the frame it belongs to. Casting it back to 32
  // bits restores the id even where the pointer-sized value became negative.
  Splitter->SetTag(static_cast<intptr_t>(Id));
  Splitter->OnCanResize = rtl::MakeMethod(this, &TOrvaneThreadListForm::SplitterCanResize);
  Splitter->OnResizeDone = rtl::MakeMethod(this, &TOrvaneThreadListForm::SplitterResizeDone);
  FThreadFrameSplitters[Id] = Splitter;

  // Done before the layout so that a thread matching a waiting pin is placed among the pinned ones
  // at once.
  FPinnedThreads.UpdatePinnedThreadIDName(Thread->GetName(), Id);
  if (Layout) LayoutThreadFrames();
}

void TOrvaneThreadListForm::DestroyThreadFrame(IOvThread* Thread) {
  const uint32_t Id = Thread->GetThreadID();
  TAlignLock Align(scrollThreads);
  if (auto It = FThreadFrames.find(Id); It != FThreadFrames.end()) {
    TOvThreadFrame* Frame = It->second;
    // The entry leaves the map before the frame is taken apart, so code called during that work
    // cannot reach the frame through FrameOf. The focus is withdrawn next, because the form must
    // not keep a freed control as its active one.
    FThreadFrames.erase(It);
    if (GetActiveControl() == Frame) SetActiveControl(nullptr);
    // Its submenu leaves the "Threa&d" menu now; the menu is rebuilt with the next layout.
    if (FMainMenuItem && Frame->GetMenuItem()->GetParent() == FMainMenuItem) FMainMenuItem->Remove(Frame->GetMenuItem());
    Frame->SetVisible(false);
    Frame->SetParent(nullptr);
    Frame->Free();
  }
  if (auto It = FThreadFrameSplitters.find(Id); It != FThreadFrameSplitters.end()) {
    TOvSplitter* Splitter = It->second;
    FThreadFrameSplitters.erase(It);
    Splitter->Free();
  }
  // Threads that end together (a process winding down) are laid out once, as a batch is.
  FLayoutPending = true;
  RestartCreateTimer();
}

void TOrvaneThreadListForm::ClearThreadFrames() {
  // Frames are freed in a loop over the map, which is cleared only afterwards. The caller must lay
  // out again, since neither the scroll range nor the menu's remaining entries are updated here.
  TAlignLock Align(scrollThreads);
  SetActiveControl(nullptr);
  // The frames' menu items leave the "Threa&d" menu before their frames free them.
  if (FMainMenuItem)
    for (int K = FMainMenuItem->Count() - 1; K >= 0; --K)
      if (FMainMenuItem->Items(K)->GetOwner() != FMainMenuItem) FMainMenuItem->Remove(FMainMenuItem->Items(K));
  for (auto& [Id, Frame] : FThreadFrames) {
    Frame->SetVisible(false);
    Frame->SetParent(nullptr);
    Frame->Free();
  }
  FThreadFrames.clear();
  for (auto& [Id, Splitter] : FThreadFrameSplitters) Splitter->Free();
  FThreadFrameSplitters.clear();
}

// Puts pinned threads first in pin order and the rest by age. With 7 pinned and threads 3 and 5
// both created at tick 100, the result is 7, 3, 5. Pinned ids are included even without a frame,
// so users of the list skip those they cannot find.
std::vector<uint32_t> TOrvaneThreadListForm::SortedThreadsForUI() {
  std::vector<uint32_t> Ids = FPinnedThreads.GetPinnedThreadIds();
  struct TKey {
    uint64_t Created;
    uint32_t Id;
  };
  std::vector<TKey> Rest;
  for (const auto& [Id, Frame] : FThreadFrames) {
    if (std::find(Ids.begin(), Ids.end(), Id) != Ids.end()) continue;
    rtl::IPtr<IOvThread> T = FCurrentProcess ? FCurrentProcess->GetThreadById(Id) : nullptr;
    // A thread the process no longer knows goes last.
    Rest.push_back({T ? T->GetCreatedTickCount() : UINT64_MAX, Id});
  }
  // By creation, then by id: a strict order even for threads made in the same tick.
  std::sort(Rest.begin(), Rest.end(),
            [](const TKey& A, const TKey& B) { return A.Created != B.Created ? A.Created < B.Created : A.Id < B.Id; });
  for (const TKey& K : Rest) Ids.push_back(K.Id);
  return Ids;
}

void TOrvaneThreadListForm::LayoutThreadFrames() {
  // OnResize is connected before CreateComponents makes the scroll box, so a resize in between
  // must find nothing to do.
  if (!scrollThreads) return;
  FLayoutPending = false;
  const int N = static_cast<int>(FThreadFrames.size());
  const int W = FThreadFrameWidth;
  // There is one splitter fewer than frames in the range, since the last one need not be scrolled
  // to. Three frames of 200 with splitters of 4 give 600 + 12 - 4 = 608. Without frames the range
  // is 0 and not a negative splitter width.
  const int Range = N == 0 ? 0 : N * W + N * ThreadFrameSplitterWidth - ThreadFrameSplitterWidth;
  if (scrollThreads->GetHorzScrollBar()->GetRange() != Range) scrollThreads->GetHorzScrollBar()->SetRange(Range);
  {
    // Left-aligned controls line up in their parent's order: each frame and its splitter go to the
    // end in turn, so the strip's order is the sorted one whatever order they came in.
    TAlignLock Align(scrollThreads);
    const int Scrolled = scrollThreads->GetHorzScrollBar()->GetPosition();
    int I = 0;
    for (uint32_t Id : SortedThreadsForUI()) {
      auto F = FThreadFrames.find(Id);
      auto S = FThreadFrameSplitters.find(Id);
      // A pinned thread may have no frame. It is skipped without raising the position counter, so
      // it leaves no gap in the strip.
      if (F == FThreadFrames.end() || S == FThreadFrameSplitters.end()) continue;
      // Positions are relative to the visible part, so the scroll offset is subtracted. With
      // frames of 200, splitters of 4 and a scroll position of 50, the third frame goes to 204 * 2
      // - 50 = 358.
      const int Left = (W + S->second->GetSize()) * I - Scrolled;
      F->second->BringToFront();
      F->second->SetLeft(Left);
      S->second->BringToFront();
      S->second->SetLeft(Left + F->second->GetWidth());
      ++I;
    }
  }
  for (auto& [Id, Frame] : FThreadFrames) Frame->UpdatePinnedState();
  RebuildThreadMenu();
}

void TOrvaneThreadListForm::SplitterCanResize(TOvSplitter* Sender, int32_t& Movement) {
  TOvThreadFrame* Frame = FrameOf(static_cast<uint32_t>(Sender->GetTag()));
  OV_ASSERT(Frame != nullptr, "No frame for the splitter");
  // Negative movement narrows the frame, and the limit is the movement that would leave exactly
  // the minimum width. With a minimum of 100 and a frame of 130, a movement of -50 becomes -30.
  // Widening is not limited.
  if (Frame && Movement < MinThreadFrameWidth - Frame->GetWidth()) Movement = MinThreadFrameWidth - Frame->GetWidth();
}

void TOrvaneThreadListForm::SplitterResizeDone(TOvSplitter* Sender, int32_t Movement) {
  TOvThreadFrame* Frame = FrameOf(static_cast<uint32_t>(Sender->GetTag()));
  OV_ASSERT(Frame != nullptr, "No frame for the splitter");
  if (!Frame) return;
  TDrawingLock Lock(this);
  // The splitter reports only how far it was moved. Its frame's width plus that movement becomes
  // the width of every frame, not just of the one beside it.
  SetThreadFrameWidth(Frame->GetWidth() + Movement);
}

// Frames share one width, which LayoutThreadFrames relies on to compute positions and range. The
// stored value also applies to frames made later, and the minimum is enforced here again for
// callers other than the splitter.
void TOrvaneThreadListForm::SetThreadFrameWidth(int Value) {
  FThreadFrameWidth = std::max(Value, MinThreadFrameWidth);
  {
    TAlignLock Align(scrollThreads);
    for (auto& [Id, Frame] : FThreadFrames) Frame->SetWidth(FThreadFrameWidth);
  }
  LayoutThreadFrames();
}

TOvThreadFrame* TOrvaneThreadListForm::FrameOf(uint32_t ThreadID) const {
  auto It = FThreadFrames.find(ThreadID);
  return It == FThreadFrames.end() ? nullptr : It->second;
}

TOvSplitter* TOrvaneThreadListForm::SplitterOf(uint32_t ThreadID) const {
  auto It = FThreadFrameSplitters.find(ThreadID);
  return It == FThreadFrameSplitters.end() ? nullptr : It->second;
}

void TOrvaneThreadListForm::ShowActiveThread(IOvThread* Thread) {
  // All highlights go first, so at most one frame is marked afterwards, and none when the thread
  // is null or has no frame. The active control is cleared only if it is a frame, which leaves the
  // focus of other controls alone.
  for (auto& [Id, Frame] : FThreadFrames) Frame->SetUIIsNotActiveThread();
  if (GetActiveControl() && dynamic_cast<TOvThreadFrame*>(GetActiveControl())) SetActiveControl(nullptr);
  if (!Thread) return;
  // The current thread may have been created so recently that its frame is still queued. Making it
  // now comes before the lookup, which would otherwise find nothing to highlight.
  CreatePendingThreadFrameNow(Thread);
  TOvThreadFrame* Frame = FrameOf(Thread->GetThreadID());
  if (!Frame) return;
  Frame->SetUIIsActiveThread();
  // Focus and scrolling need existing window handles and a control that can take focus; the VCL
  // raises an error when asked to focus one that cannot. Without them the frame is still marked
  // active.
  if (HandleAllocated() && Frame->HandleAllocated() && Frame->CanFocus()) {
    SetActiveControl(Frame);
    scrollThreads->ScrollInView(Frame);
  }
}

void TOrvaneThreadListForm::RepaintAll() {
  for (auto& [Id, Frame] : FThreadFrames) Frame->Repaint();
}

void TOrvaneThreadListForm::RegenerateCallStacks() {
  for (auto& [Id, Frame] : FThreadFrames) Frame->RegenerateCallStack();
}

void TOrvaneThreadListForm::ChangeAllTabs(TTabVisible Tab) {
  for (auto& [Id, Frame] : FThreadFrames) Frame->ChangeVisibleTab(Tab);
}

// --- pins and call-stack grants -------------------------------------------------------------------

void TOrvaneThreadListForm::PinThread(uint32_t PinThreadID, int64_t ActionOrAdjacentThreadID) {
  TDrawingLock Lock(this);
  FPinnedThreads.PinThread(FCurrentProcess.Get(), PinThreadID, ActionOrAdjacentThreadID);
  LayoutThreadFrames();
  // A pin also grants access to the call stack, so the frame has to build its stack again under
  // the new permission. The same holds in reverse for unpinning.
  if (TOvThreadFrame* Frame = FrameOf(PinThreadID)) Frame->RegenerateCallStack();
}

void TOrvaneThreadListForm::UnPinThread(uint32_t PinThreadID) {
  TDrawingLock Lock(this);
  FPinnedThreads.UnPinThread(PinThreadID);
  LayoutThreadFrames();
  if (TOvThreadFrame* Frame = FrameOf(PinThreadID)) Frame->RegenerateCallStack();
}

bool TOrvaneThreadListForm::AllowedCallStackAccess(uint32_t ThreadID) {
  // Any one of three grounds is enough: an explicit grant, a pin, or being the main thread of the
  // current process. Pins and the main thread are checked live and are not stored in the grant
  // list.
  if (std::find(FCallStackAllowedThreads.begin(), FCallStackAllowedThreads.end(), ThreadID) != FCallStackAllowedThreads.end())
    return true;
  if (FPinnedThreads.IsThreadPinned(ThreadID)) return true;
  rtl::IPtr<IOvThread> Main = FCurrentProcess ? FCurrentProcess->GetMainThread() : nullptr;
  return Main && Main->GetThreadID() == ThreadID;
}

void TOrvaneThreadListForm::SetAllowedCallStackAccess(uint32_t ThreadID, bool UpdateUI) {
  // Each id is stored once, so a single removal ends the grant however often it was given.
  if (std::find(FCallStackAllowedThreads.begin(), FCallStackAllowedThreads.end(), ThreadID) == FCallStackAllowedThreads.end())
    FCallStackAllowedThreads.push_back(ThreadID);
  if (UpdateUI)
    if (TOvThreadFrame* Frame = FrameOf(ThreadID)) Frame->RegenerateCallStack();
}

void TOrvaneThreadListForm::RemoveAllowedCallStackAccess(uint32_t ThreadID, bool UpdateUI) {
  // Takes back only the explicit grant. A pinned thread or the main thread is still allowed
  // afterwards, so the regenerated stack may well stay visible.
  std::erase(FCallStackAllowedThreads, ThreadID);
  if (UpdateUI)
    if (TOvThreadFrame* Frame = FrameOf(ThreadID)) Frame->RegenerateCallStack();
}

// --- thread icons ----------------------------------------------------------------------------------

std::string TOrvaneThreadListForm::ThreadImageName(IOvThread* Thread) {
  // The name holds both the thread id and its resolved colour, padded to six hexadecimal digits:
  // thread 4660 with colour 0x1234 gives 4660_001234. A changed colour therefore gives a new name,
  // which is how EnsureThreadImage notices that the old icon is out of date.
  return rtl::Format("%u_%.6x", Thread->GetThreadID(), static_cast<uint32_t>(vcl::ColorToRGB(Thread->GetUIColor())));
}

std::string TOrvaneThreadListForm::FindThreadImageName(IOvThread* Thread) { return Thread ? ThreadImageName(Thread) : ""; }

vcl::TVirtualImageList* TOrvaneThreadListForm::ThreadImageList(bool MainWindow) {
  if (!MainWindow) return imglstThreadIcons;
  // Made on first use and without an owner; BeforeDestruction deletes it. Copying the existing
  // names in order keeps its indexes equal to those of imglstThreadIcons.
  if (!FMainWindowThreadImageList) {
    FMainWindowThreadImageList = new vcl::TVirtualImageList(nullptr);
    FMainWindowThreadImageList->SetDisabledGrayscale(false);
    FMainWindowThreadImageList->SetImageCollection(imgcollThreadIcons);
    // The icons made before it, in their order.
    for (int K = 0; K < imglstThreadIcons->ItemCount(); ++K) {
      const std::string Name = imglstThreadIcons->GetItemName(K);
      FMainWindowThreadImageList->Add(Name, Name);
    }
  }
  return FMainWindowThreadImageList;
}

int TOrvaneThreadListForm::ThreadImageIndex(const std::string& Name) {
  // The map caches positions by name. A deletion shifts the icons behind it, so RemoveThreadImage
  // only marks the map stale and it is rebuilt at the next lookup; several deletions in a row thus
  // cost one rebuild.
  if (FThreadImageIndexStale) {
    FThreadImageIndex.clear();
    for (int K = 0; K < imglstThreadIcons->ItemCount(); ++K) FThreadImageIndex[imglstThreadIcons->GetItemName(K)] = K;
    FThreadImageIndexStale = false;
  }
  auto It = FThreadImageIndex.find(Name);
  return It == FThreadImageIndex.end() ? -1 : It->second;
}

void TOrvaneThreadListForm::EnsureThreadImage(IOvThread* Thread) {
  const std::string Name = ThreadImageName(Thread);
  if (ThreadImageIndex(Name) >= 0) return;
  // The thread took another colour: its old icon goes.
  RemoveThreadImage(Thread);
  gr32::TBitmap32 B(128, 128);
  // A circle of radius 63 around 64, 64 spans 1 to 127 and so leaves a narrow margin for the
  // smoothed edge inside the 128-pixel bitmap.
  gr32::PolygonFS(B, gr32::Ellipse(64, 64, 63, 63, 64), gr32::Color32(Thread->GetUIColor()));
  const int Index = AddBitmapToImageCollection(imgcollThreadIcons, B, Name);
  OV_ASSERT(Index == imgcollThreadIcons->GetIndexByName(Name), "Thread image index out of step");
  // By name, not by index: the items keep their pictures when icons before them go.
  const int InList = imglstThreadIcons->Add(Name, Name);
  // Both lists get the icon in the same step, because callers use one index for either. The
  // assertion below catches any change made to only one of them.
  const int InMain = ThreadImageList(true)->Add(Name, Name);
  OV_ASSERT(InList == InMain, "Main window thread image list out of sync");
  FThreadImageNames[Thread->GetThreadID()] = Name;
  // An append shifts nothing, so one new entry keeps a current map current. If removing the old
  // icon has just marked the map stale, the next lookup rebuilds it and this entry with it.
  FThreadImageIndex[Name] = InList;
}

void TOrvaneThreadListForm::RemoveThreadImage(IOvThread* Thread) {
  // Looks up the name stored when the icon was made instead of computing it, because the thread's
  // colour may have changed since and the computed name would miss the old icon.
  auto It = FThreadImageNames.find(Thread->GetThreadID());
  if (It == FThreadImageNames.end()) return;
  // A copy, because erasing the entry on the next line destroys the string the iterator refers to.
  const std::string Name = It->second;
  FThreadImageNames.erase(It);
  FThreadImageIndexStale = true;
  for (vcl::TVirtualImageList* L : {imglstThreadIcons, FMainWindowThreadImageList})
    if (L)
      if (const int K = L->GetIndexByName(Name); K >= 0) L->Delete(K);
  if (const int K = imgcollThreadIcons->GetIndexByName(Name); K >= 0) imgcollThreadIcons->Delete(K);
}

void TOrvaneThreadListForm::ClearThreadImages() {
  FThreadImageNames.clear();
  FThreadImageIndex.clear();
  FThreadImageIndexStale = false;
  // Deleting index -1 removes all items of an image list. The lists are emptied before the
  // collection they draw from, and the main window's list may not exist yet.
  for (vcl::TVirtualImageList* L : {imglstThreadIcons, FMainWindowThreadImageList})
    if (L && L->ItemCount() > 0) L->Delete(-1);
  imgcollThreadIcons->Clear();
}

// Gives the icon's index in either image list, or -1 for a null thread. Without CreateIfRequired
// the answer is also -1 when the thread has no icon in its present colour, even if an older one is
// stored.
int TOrvaneThreadListForm::FindThreadImageIndexList(IOvThread* Thread, bool CreateIfRequired) {
  if (!Thread) return -1;
  if (CreateIfRequired) EnsureThreadImage(Thread);
  const std::string Name = ThreadImageName(Thread);
  const int Index = ThreadImageIndex(Name);
  OV_ASSERT(Index < 0 || ThreadImageList(true)->GetItemName(Index) == Name, "Main window thread image list out of sync");
  return Index;
}

int TOrvaneThreadListForm::FindThreadImageIndexCollection(IOvThread* Thread, bool CreateIfRequired) {
  if (!Thread) return -1;
  if (CreateIfRequired) EnsureThreadImage(Thread);
  // The collection holds the icons in the lists' order.
  return ThreadImageIndex(ThreadImageName(Thread));
}

// --- the "Threa&d" menu ----------------------------------------------------------------------------

void TOrvaneThreadListForm::BuildFixedThreadMenu() {
  auto Add = [this](vcl::TMenuItem* Parent, vcl::TAction* Action) {
    // The fixed items are owned by the menu, while the frames' submenus have other owners.
    // BeforeDestruction and ClearThreadFrames tell the two apart by this owner alone, so an item
    // added here with another owner would be taken out along with the frames' items.
    auto* Item = rtl::Create<vcl::TMenuItem>(FMainMenuItem);
    if (Action)
      Item->SetAction(Action);
    else
      Item->SetCaption(vcl::cLineCaption);
    Parent->Add(Item);
    return Item;
  };
  // Named after their actions, so that scripts find them whatever their captions say.
  auto Named = [](vcl::TMenuItem* Item) {
    // Replaces the leading act of the action's name, so actStepInto gives mnuStepInto. Action
    // names must keep that three-letter prefix.
    Item->SetName("mnu" + Item->GetAction()->GetName().substr(3));
    return Item;
  };
  vcl::TMenuItem* Features = Named(Add(FMainMenuItem, actFeatureLevelParentMenu));
  for (vcl::TAction* A : {actFeatureLevelCPU, actFeatureLevelCallStacks, actFeatureLevelAll}) Add(Features, A);
  Add(Features, nullptr);
  Add(Features, actSettings);
  Add(FMainMenuItem, nullptr);
  FThreadOfInterestItem = Named(Add(FMainMenuItem, actThreadOfInterestParentMenu));
  for (vcl::TAction* A : {actRunThreadOnly, actRunOtherThreads, actPauseProcessThisThread, actStepInto, actStepOver,
                          actRunUntilReturn})
    Named(Add(FMainMenuItem, A));
  Add(FMainMenuItem, nullptr);
  // The number marks where the frames' submenus begin. Items put into the fixed part after this
  // point would not be counted and would be removed by the next rebuild.
  FFixedThreadMenuCount = FMainMenuItem->Count();
  // The thread-of-interest entries have a holder of their own: freeing one tells only its fellows.
  FThreadOfInterestHolder = rtl::Create<rtl::TComponent>(this);
}

void TOrvaneThreadListForm::RebuildThreadMenu() {
  if (!FMainMenuItem) return;
  // The fixed part stays; the frames' submenus (theirs to free) are put in again in the sorted order.
  while (FMainMenuItem->Count() > FFixedThreadMenuCount) FMainMenuItem->Remove(FMainMenuItem->Items(FMainMenuItem->Count() - 1));
  const std::vector<uint32_t> Sorted = SortedThreadsForUI();
  for (uint32_t Id : Sorted)
    if (TOvThreadFrame* Frame = FrameOf(Id)) {
      // The submenu shows what the frame's commands allow now.
      Frame->actlstRunPause->UpdateActions();
      Frame->BuildMenuItem();
      FMainMenuItem->Add(Frame->GetMenuItem());
    }
  // Gets the order computed above, so the submenu of threads and the frames' entries list the
  // threads alike.
  FillThreadOfInterestMenu(Sorted);
  // The stored captions are placeholders: the menu reads right before it is first opened.
  actlstThreadControlMainMenu->UpdateActions();
  actlstThreadIconsMainMenu->UpdateActions();
}

void TOrvaneThreadListForm::FillThreadOfInterestMenu(const std::vector<uint32_t>& Sorted) {
  FThreadOfInterestItem->SetSubMenuImages(ThreadImageList(true));
  std::vector<rtl::IPtr<IOvThread>> Threads;
  if (FCurrentProcess)
    for (uint32_t Id : Sorted)
      if (rtl::IPtr<IOvThread> T = FCurrentProcess->GetThreadById(Id)) Threads.push_back(T);
  // One action and item per thread, kept from one rebuild to the next and only retitled.
  while (FThreadOfInterestEntries.size() > Threads.size()) {
    auto [Action, Item] = FThreadOfInterestEntries.back();
    FThreadOfInterestEntries.pop_back();
    Item->Free();
    Action->Free();
  }
  while (FThreadOfInterestEntries.size() < Threads.size()) {
    auto* A = rtl::Create<vcl::TAction>(FThreadOfInterestHolder);
    A->SetActionList(actlstThreadIconsMainMenu);
    A->OnExecute = rtl::MakeMethod(this, &TOrvaneThreadListForm::actSetThreadOfInterestExecute);
    A->OnUpdate = rtl::MakeMethod(this, &TOrvaneThreadListForm::actSetThreadOfInterestUpdate);
    auto* Item = rtl::Create<vcl::TMenuItem>(FThreadOfInterestHolder);
    Item->SetAction(A);
    FThreadOfInterestItem->Add(Item);
    FThreadOfInterestEntries.emplace_back(A, Item);
  }
  rtl::IPtr<IOvThread> OfInterest = FCurrentProcess ? FCurrentProcess->GetThreadOfInterest() : nullptr;
  for (size_t K = 0; K < Threads.size(); ++K) {
    vcl::TAction* A = FThreadOfInterestEntries[K].first;
    IOvThread* T = Threads[K].Get();
    A->SetCaption(T->GetUIDisplayName());
    // The execute and update handlers identify the thread by this tag, so it must be set anew
    // whenever an entry passes to another thread.
    A->SetTag(static_cast<intptr_t>(T->GetThreadID()));
    A->SetImageIndex(FindThreadImageIndexList(T, true));
    A->SetChecked(OfInterest && OfInterest->GetThreadID() == T->GetThreadID());
  }
}

// --- commands --------------------------------------------------------------------------------------

TOvThreadFrame* TOrvaneThreadListForm::ThreadOfInterestFrame() {
  rtl::IPtr<IOvThread> T = FCurrentProcess ? FCurrentProcess->GetThreadOfInterest() : nullptr;
  return T ? FrameOf(T->GetThreadID()) : nullptr;
}

// Lets the window's commands reuse the logic of the frame that shows the thread of interest; the
// member pointer picks the matching action there. With no such thread or frame the window's own
// action is disabled and nothing runs.
void TOrvaneThreadListForm::ForwardToFrame(rtl::TObject* Sender, vcl::TAction* TOvThreadFrame::*Action, bool Execute) {
  TOvThreadFrame* Frame = ThreadOfInterestFrame();
  // The sender and not a fixed action is enabled or disabled, because several window actions share
  // one update handler.
  auto* Own = dynamic_cast<vcl::TAction*>(Sender);
  if (!Frame) {
    if (Own) Own->SetEnabled(false);
    return;
  }
  vcl::TAction* Theirs = Frame->*Action;
  if (Execute) {
    // The frame's action is refreshed first, as the process may have changed state since its last
    // update. A shortcut pressed at the wrong moment then finds it disabled and does nothing.
    Theirs->Update();
    if (Theirs->GetEnabled() && Theirs->OnExecute) Theirs->OnExecute(this);
  } else {
    Theirs->Update();
    if (Own) Own->SetEnabled(Theirs->GetEnabled());
  }
}

void TOrvaneThreadListForm::actRunThreadOnlyExecute(rtl::TObject* S) { ForwardToFrame(S, &TOvThreadFrame::actRunThreadOnly, true); }
void TOrvaneThreadListForm::actRunThreadOnlyUpdate(rtl::TObject* S) { ForwardToFrame(S, &TOvThreadFrame::actRunThreadOnly, false); }
void TOrvaneThreadListForm::actRunOtherThreadsExecute(rtl::TObject* S) {
  ForwardToFrame(S, &TOvThreadFrame::actRunOtherThreads, true);
}
void TOrvaneThreadListForm::actRunOtherThreadsUpdate(rtl::TObject* S) {
  ForwardToFrame(S, &TOvThreadFrame::actRunOtherThreads, false);
}
void TOrvaneThreadListForm::actStepIntoExecute(rtl::TObject* S) { ForwardToFrame(S, &TOvThreadFrame::actStepInto, true); }
void TOrvaneThreadListForm::actStepOverExecute(rtl::TObject* S) { ForwardToFrame(S, &TOvThreadFrame::actStepOver, true); }
void TOrvaneThreadListForm::actRunUntilReturnExecute(rtl::TObject* S) {
  ForwardToFrame(S, &TOvThreadFrame::actRunUntilReturn, true);
}
void TOrvaneThreadListForm::actPauseProcessThisThreadExecute(rtl::TObject* S) {
  ForwardToFrame(S, &TOvThreadFrame::actPauseProcessThisThread, true);
}
void TOrvaneThreadListForm::actPauseProcessThisThreadUpdate(rtl::TObject* S) {
  ForwardToFrame(S, &TOvThreadFrame::actPauseProcessThisThread, false);
}

void TOrvaneThreadListForm::actSettingsExecute(rtl::TObject*) { ShowDebuggerOptions(); }

void TOrvaneThreadListForm::actSettingsUpdate(rtl::TObject*) {
  actSettings->SetEnabled(true);
  // Picks the light picture on a dark theme and the dark one otherwise, at each update, so a theme
  // change needs no handling of its own.
  actSettings->SetImageIndex(IDEImage(IsIDEThemeDark() ? "settings_white" : "settings_black"));
}

void TOrvaneThreadListForm::actThreadOfInterestParentMenuUpdate(rtl::TObject*) {
  rtl::IPtr<IOvThread> T = FCurrentProcess ? FCurrentProcess->GetThreadOfInterest() : nullptr;
  actThreadOfInterestParentMenu->SetEnabled(T != nullptr);
  actThreadOfInterestParentMenu->SetCaption("Thread Of Interest: " + (T ? T->GetUIDisplayName() : std::string("None")));
  // Creates the icon if the thread has none in its present colour; without a thread, -1 leaves the
  // item without a picture.
  actThreadOfInterestParentMenu->SetImageIndex(T ? FindThreadImageIndexList(T.Get(), true) : -1);
}

void TOrvaneThreadListForm::actSetThreadOfInterestExecute(rtl::TObject* Sender) {
  auto* A = dynamic_cast<vcl::TAction*>(Sender);
  if (!A || !FCurrentProcess) return;
  // The menu entry holds only an id and may be older than the thread list, so the thread is looked
  // up again and a click on one that has ended does nothing.
  rtl::IPtr<IOvThread> T = FCurrentProcess->GetThreadById(static_cast<uint32_t>(A->GetTag()));
  if (!T) return;
  FCurrentProcess->SetThreadOfInterest(T.Get());
  // The debugger's current thread follows the choice only in the plain stopped state, which is
  // narrower than IsHalted: after a pause, fault or exception only the thread of interest changes.
  if (HostState(FCurrentProcess.Get()) == THSAProcessState::psStopped) FCurrentProcess->SetCurrentThread(T.Get());
}

void TOrvaneThreadListForm::actSetThreadOfInterestUpdate(rtl::TObject* Sender) {
  auto* A = dynamic_cast<vcl::TAction*>(Sender);
  if (!A) return;
  A->SetEnabled(true);
  rtl::IPtr<IOvThread> T = FCurrentProcess ? FCurrentProcess->GetThreadOfInterest() : nullptr;
  A->SetChecked(T && static_cast<intptr_t>(T->GetThreadID()) == A->GetTag());
}

void TOrvaneThreadListForm::actFeatureLevelParentMenuUpdate(rtl::TObject*) {
  if (DebuggerSettings())
    actFeatureLevelParentMenu->SetCaption("Features: " +
                                          TDebuggerSettings::FeatureLevelDisplayName(DebuggerSettings()->GetFeatureLevel()));
}

void TOrvaneThreadListForm::actFeatureLevelExecute(rtl::TObject* Sender) {
  auto* A = dynamic_cast<vcl::TAction*>(Sender);
  if (!A || !DebuggerSettings()) return;
  TDebuggerSettings Copy;
  Copy.Assign(*DebuggerSettings());
  Copy.SetFeatureLevel(static_cast<TOvDebuggerFeatureLevel>(A->GetTag()));
  // The differences have to be taken before the copy is assigned, since afterwards both sides
  // would be equal and nothing would be enacted. Saving comes before enacting, so the stored
  // settings are up to date when the changes take effect.
  const TSettingsChanges Changes = DebuggerSettings()->GetChanges(Copy);
  DebuggerSettings()->Assign(Copy);
  DebuggerSettings()->SaveToRegistry();
  TDebuggerSettings::EnactChanges(Changes);
}

void TOrvaneThreadListForm::actFeatureLevelUpdate(rtl::TObject* Sender) {
  auto* A = dynamic_cast<vcl::TAction*>(Sender);
  if (!A) return;
  static const char* const Captions[] = {"CPU Only", "Selected Call Stacks", "All Call Stacks"};
  // The conversion to an unsigned type turns a negative tag into a very large number, so the
  // single bound check below covers both ends.
  const auto Level = static_cast<size_t>(A->GetTag());
  if (Level < std::size(Captions)) A->SetCaption(Captions[Level]);
  A->SetChecked(DebuggerSettings() && static_cast<intptr_t>(DebuggerSettings()->GetFeatureLevel()) == A->GetTag());
}

// --- the unit's global -------------------------------------------------------------------------------

TOrvaneThreadListForm* ThreadListForm() { return GThreadListForm; }

// Passes the global itself and not just its value, as the freeing function does, so the helpers
// work on the same pointer that ThreadListForm returns.
TOrvaneThreadListForm* CreateThreadListForm() { return CreateDesktopToolWindow(GThreadListForm, ThreadListFormName); }

void FreeThreadListForm() { FreeDesktopToolWindow(GThreadListForm); }

void InitializeOvThreadListForm() {
  // Starts each load with no window and with frame names counting from 1 again. It must run before
  // the window is created, since it overwrites the pointer without freeing anything.
  GThreadListForm = nullptr;
  GThreadFrameCount = 0;
}

void FinalizeOvThreadListForm() { FreeThreadListForm(); }

}  // namespace loomwatch
