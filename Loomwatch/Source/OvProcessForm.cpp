/*
 * Builds and tears down a dockable window around one process frame, and swaps the process in that
 * frame whenever the process list names another current one. The constructor joins three sources
 * of events: the IDE-loaded list, the process list and the theme notifier. BeforeDestruction
 * leaves them again. A process change runs through CurrentProcessChanged; a null process takes the
 * same path and has to come before the window is destroyed. GProcessForm holds the window for the
 * free functions at the end.
 */
#include "Loomwatch/Source/OvProcessForm.h"

#include <exception>

#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "Shared/OvHSAPIUtils.h"
#include "hostapi/HostPanels.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace loomwatch {

OV_DEFINE_CLASS(TOrvaneProcessForm, "OvProcessForm") {}

namespace {

TOrvaneProcessForm* GProcessForm = nullptr;

rtl::IPtr<hostapi::IHSNThemingServices> Themes() {
  return hostapi::VantrellIDEServices() ? rtl::Supports<hostapi::IHSNThemingServices>(hostapi::VantrellIDEServices())
                                        : nullptr;
}

}  // namespace

TOrvaneProcessForm::TOrvaneProcessForm(rtl::TComponent* AOwner) : TDockableToolbarFormBase(AOwner) {
  SetUpDebuggerWindow(ProcessFormName, ProcessCaption);
  OnResize = rtl::MakeMethod(this, &TOrvaneProcessForm::FormResize);
  OnShow = rtl::MakeMethod(this, &TOrvaneProcessForm::FormShow);

  pnlProcess = rtl::Create<vcl::TPanel>(this);
  pnlProcess->SetName("pnlProcess");
  pnlProcess->SetParent(this);
  pnlProcess->SetAlign(vcl::TAlign::alClient);
  pnlProcess->SetBevelOuter(vcl::TBevelCut::bvNone);
  pnlProcess->SetCaption("");
  ImageListForIDE = rtl::Create<vcl::TVirtualImageList>(this);
  ImageListForIDE->SetName("ImageListForIDE");
  ImageListForIDE->SetDisabledGrayscale(true);
  ImageListForIDE->SetSize(16, 16);
  if (ThreadImagesDataModule()) ImageListForIDE->SetImageCollection(ThreadImagesDataModule()->ImageCollection);
  ImageListForIDE->Add("main\\Process", "main\\Process");

  // The editor library's IDE notifier first: without it the window refuses, having joined nothing.
  FIDELoadedList = SubscribeIDELoaded(this, "OvProcessForm");

  FProcessFrame = rtl::Create<TOvProcessFrame>(this);
  FProcessFrame->SetParent(pnlProcess);
  FProcessFrame->SetAlign(vcl::TAlign::alClient);
  FProcessFrame->SetVisible(true);
  // Joined only once the frame exists, because CurrentProcessChanged works on the frame straight
  // away. The flag records that the window really joined, so that BeforeDestruction leaves only a
  // list it had entered.
  if (ProcessList()) {
    ProcessList()->AddListener(this);
    FListeningToProcessList = true;
  }
  FShowHideMenuItem = rtl::Create<vcl::TMenuItem>(this);
  FShowHideMenuItem->SetName(ProcessViewMenuItemName);
  FShowHideMenuItem->SetCaption(ProcessCaption);
  // Without the IDE's services the menu item is still made, but gets no image index.
  if (hostapi::VantrellIDEServices() && rtl::Supports<hostapi::IHSNServices>(hostapi::VantrellIDEServices()))
    FShowHideMenuItem->SetImageIndex(penmark::AddImageListToIDE(ImageListForIDE));
  FShowHideMenuItem->OnClick = rtl::MakeMethod(this, &TOrvaneProcessForm::ShowHideMenuItemClick);
  if (vcl::Screen) GetFont()->Assign(vcl::Screen->GetMessageFont());
  FThemeNotifier = rtl::New<TIDEThemeNotifier>(rtl::MakeMethod(this, &TOrvaneProcessForm::ThemeChanged));
  FIDEThemeNotifierIndex = TIDEThemeNotifier::AddNotifier(FThemeNotifier.Get());
  FProcessFrame->UpdateTheme();
}

void TOrvaneProcessForm::BeforeDestruction() {
  // ReleaseCurrentProcess must have run by now: a process still held here would have this window
  // among its listeners.
  OV_ASSERT(!FCurrentProcess, "Process window freed with a process left");
  if (FThemeNotifier) FThemeNotifier->Detach();
  TIDEThemeNotifier::RemoveNotifier(FIDEThemeNotifierIndex);
  FIDEThemeNotifierIndex = -1;
  FThemeNotifier.Reset();
  FProcessFrame->Free();
  // ThemeChanged tests this pointer, so a theme event arriving from here on does nothing.
  FProcessFrame = nullptr;
  UnsubscribeIDELoaded(FIDELoadedList, this);
  hostapi::UnregisterFieldAddress(&GProcessForm);
  // The list can be gone before the window: FreeProcessList clears its global first, and
  // ProcessList() then answers null.
  if (FListeningToProcessList && ProcessList()) ProcessList()->RemoveListener(this);
  FListeningToProcessList = false;
  try {
    TDockableToolbarFormBase::BeforeDestruction();
  } catch (const std::exception&) {
  }
}

TOrvaneProcessForm::~TOrvaneProcessForm() {
  // Compared first, so that destroying some other instance does not clear the pointer to the
  // registered window.
  if (GProcessForm == this) GProcessForm = nullptr;
}

void TOrvaneProcessForm::ThemeChanged(rtl::TObject*) {
  if (FProcessFrame) FProcessFrame->UpdateTheme();
}

void TOrvaneProcessForm::IDELoaded() {
  // The parent test keeps the item from being added a second time. If no debug menu is found, the
  // item stays without a parent.
  if (vcl::TMenuItem* Debug = FindViewDebugMenuItem(); Debug && FShowHideMenuItem->GetParent() == nullptr)
    Debug->Add(FShowHideMenuItem);
  FIDELoadedList.Reset();
}

void TOrvaneProcessForm::CurrentProcessChanged(IOvProcess* Process) {
  // The same process again changes nothing; going on would empty and refill the frame for no
  // reason.
  if (rtl::SameObject(Process, FCurrentProcess.Get())) return;
  // The frame lets go first, while FCurrentProcess still keeps the old process alive.
  FProcessFrame->Uninit();
  if (FCurrentProcess) FCurrentProcess->RemoveListener(this);
  if (Process) {
    FCurrentProcess = rtl::IPtr<IOvProcess>(Process);
    Process->AddListener(this);
    FProcessFrame->Init(Process);
  } else {
    FCurrentProcess.Reset();
  }
}

void TOrvaneProcessForm::FormShow(rtl::TObject*) {
  rtl::IPtr<hostapi::IHSNThemingServices> T = Themes();
  if (T) {
    T->RegisterFormClass(ClassType());
    T->ApplyTheme(this);
  }
  ToolBar1->SetVisible(false);
  ToolBar1->SetHeight(0);
  FProcessFrame->FormShow();
  // The frame is themed separately, after its own FormShow has run.
  if (T) T->ApplyTheme(FProcessFrame);
}

TOrvaneProcessForm* ProcessForm() { return GProcessForm; }

TOrvaneProcessForm* CreateProcessForm() { return CreateDesktopToolWindow(GProcessForm, ProcessFormName); }

void FreeProcessForm() { FreeDesktopToolWindow(GProcessForm); }

void InitializeOvProcessForm() { GProcessForm = nullptr; }
void FinalizeOvProcessForm() { FreeProcessForm(); }

}  // namespace loomwatch
