/*
 * Answers requests for the IDE's services. A table in TIDEServices pairs interface ids with small
 * service objects, and GetInterface looks an id up there and asks the object found for that
 * interface. The service classes keep no state of their own here: they pass calls on to the host,
 * and where they depend on FHost a null one yields -1, 0, an empty result or no action.
 * Withdrawing a service only sets a flag on its entry, so the same object can be offered again
 * later.
 */
#include "host/Services.h"

#include <algorithm>

#include "host/Debugger.h"
#include "host/Host.h"
#include "host/IDEResources.h"
#include "host/IDEForms.h"
#include "host/OptionsDialog.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace host {

using namespace hostapi;

namespace {

class TGeneralServices : public TService, public IHSAServices {
  OV_INTERFACES(TService, IHSAServices)
public:
  using TService::TService;
  // With a null host nothing is registered and the caller gets -1 in place of an index.
  int32_t AddNotifier(IHSAIDENotifier* Notifier) override {
    return FHost ? FHost->IDENotifiers().Add(Notifier) : -1;
  }
  void RemoveNotifier(int32_t Index) override {
    if (FHost) FHost->IDENotifiers().Remove(Index);
  }
};

class TEditorServices : public TService, public IHSAEditorServices {
  OV_INTERFACES(TService, IHSAEditorServices)
public:
  using TService::TService;
  rtl::IPtr<IHSAEditView> GetTopView() override {
    TEditView* View = FHost ? FHost->GetTopView() : nullptr;
    return rtl::IPtr<IHSAEditView>(View);
  }
  rtl::IPtr<IHSAEditBuffer> GetTopBuffer() override {
    TEditView* View = FHost ? FHost->GetTopView() : nullptr;
    return View ? View->GetBuffer() : nullptr;
  }
  int32_t GetEditOptionsCount() override { return FHost ? FHost->EditOptionsCount() : 0; }
  rtl::IPtr<IHSAEditOptions> GetEditOptions(int32_t Index) override {
    // The range is checked before the host is asked: with 3 option sets, indexes 0 to 2 reach it,
    // while -1 and 3 give nil.
    if (!FHost || Index < 0 || Index >= FHost->EditOptionsCount()) return nullptr;
    return rtl::IPtr<IHSAEditOptions>(FHost->EditOptions(Index));
  }
  int32_t AddNotifier(IHSNEditServicesNotifier* Notifier) override {
    return FHost ? FHost->EditServicesNotifiers().Add(Notifier) : -1;
  }
  void RemoveNotifier(int32_t Index) override {
    if (FHost) FHost->EditServicesNotifiers().Remove(Index);
  }
};

class TNativeServices : public TService, public IHSNServices {
  OV_INTERFACES(TService, IHSNServices)
public:
  using TService::TService;
  vcl::TMainMenu* GetMainMenu() override { return FHost ? FHost->GetMainMenu() : nullptr; }
  int32_t AddImages(vcl::TCustomImageList* ImageList) override {
    // An existing host is not enough, as it may have no image list; either case gives -1 and adds
    // nothing.
    if (!FHost || !FHost->GetImageList()) return -1;
    return FHost->GetImageList()->AddImages(ImageList);
  }
};

class TModuleServices : public TService, public IHSAModuleServices {
  OV_INTERFACES(TService, IHSAModuleServices)
public:
  using TService::TService;
  int32_t GetModuleCount() override { return FHost ? FHost->ModuleCount() : 0; }
  rtl::IPtr<IHSAModule> GetModule(int32_t Index) override {
    if (!FHost || Index < 0 || Index >= FHost->ModuleCount()) return nullptr;
    return rtl::IPtr<IHSAModule>(FHost->Modules(Index));
  }
  rtl::IPtr<IHSAModule> FindModule(const std::string& FileName) override {
    return rtl::IPtr<IHSAModule>(FHost ? FHost->FindModule(FileName) : nullptr);
  }
  rtl::IPtr<IHSAModule> OpenModule(const std::string& FileName) override {
    return rtl::IPtr<IHSAModule>(FHost ? FHost->OpenModule(FileName) : nullptr);
  }
};

class TEnvironmentOptionsServices : public TService,
                                    public IHSNEnvironmentOptionsServices,
                                    public hostapi::IHSNAddInOptionsServices {
  OV_INTERFACES(TService, IHSNEnvironmentOptionsServices, hostapi::IHSNAddInOptionsServices)
public:
  using TService::TService;
  void ShowOptionsPage(const std::string& PageName) override {
    if (FHost) FHost->ShowOptionsPage(PageName);
  }
  // The host:: qualifier is needed: the plain name would find this method first and call itself
  // without end. Neither options call consults FHost, so pages can still be unregistered when it
  // is null.
  void RegisterAddInOptions(hostapi::IHSNAddInOptions* AddInOptions) override { host::RegisterAddInOptions(AddInOptions); }
  void UnregisterAddInOptions(hostapi::IHSNAddInOptions* AddInOptions) override {
    host::UnregisterAddInOptions(AddInOptions);
  }
};

class TThemingServices : public TService, public IHSNThemingServices {
  OV_INTERFACES(TService, IHSNThemingServices)
public:
  using TService::TService;
  int32_t AddNotifier(IHSNThemingServicesNotifier* Notifier) override {
    return FHost ? FHost->ThemingNotifiers().Add(Notifier) : -1;
  }
  void RemoveNotifier(int32_t Index) override {
    if (FHost) FHost->ThemingNotifiers().Remove(Index);
  }
  std::string GetActiveTheme() override { return FHost ? FHost->GetActiveTheme() : std::string(); }
  void RegisterFormClass(rtl::TClass FormClass) override {
    if (FHost) FHost->RegisterThemedFormClass(FormClass);
  }
  // The host ignores a nil component and records each other request, so theming one component
  // twice records its name twice; form classes, by contrast, are kept once per name.
  void ApplyTheme(rtl::TComponent* Component) override {
    if (FHost) FHost->ApplyTheme(Component);
  }
};

}  // namespace

OV_DEFINE_CLASS(TIDEServices, "HostServices") {}

TIDEServices::TIDEServices(THost* AHost) {
  Add(IHSAServices::IID, rtl::Create<TGeneralServices>(AHost));
  Add(IHSAEditorServices::IID, rtl::Create<TEditorServices>(AHost));
  Add(IHSNServices::IID, rtl::Create<TNativeServices>(AHost));
  Add(IHSAModuleServices::IID, rtl::Create<TModuleServices>(AHost));
  // Created once and entered under two ids, so withdrawing one id leaves the other on offer.
  auto* Options = rtl::Create<TEnvironmentOptionsServices>(AHost);
  Add(IHSNEnvironmentOptionsServices::IID, Options);
  // The same object registers the plug-ins' options pages.
  Add(hostapi::IHSNAddInOptionsServices::IID, Options);
  Add(IHSNThemingServices::IID, rtl::Create<TThemingServices>(AHost));
  Add(IHSADebuggerServices::IID, CreateDebuggerServices(AHost));
  Add(IHSAAboutBoxServices::IID, CreateAboutBoxServices(AHost));
  Add(IHSASplashScreenServices::IID, CreateSplashScreenServices(AHost));
}

TIDEServices::~TIDEServices() = default;

// Ids are not checked for duplicates; Find returns the first match, so a second entry under the
// same id would never be reached.
void TIDEServices::Add(const rtl::TGUID& IID, TService* Service) {
  TEntry E;
  E.IID = IID;
  E.Service = rtl::IPtr<TService>(Service);
  FEntries.push_back(std::move(E));
}

// Withdrawn entries are found too, so callers that hand out services must test Removed. The
// pointer leads into FEntries and does not survive a later Add.
TIDEServices::TEntry* TIDEServices::Find(const rtl::TGUID& IID) {
  for (TEntry& E : FEntries)
    if (E.IID == IID) return &E;
  return nullptr;
}

const TIDEServices::TEntry* TIDEServices::Find(const rtl::TGUID& IID) const {
  return const_cast<TIDEServices*>(this)->Find(IID);
}

bool TIDEServices::GetInterface(const rtl::TGUID& IID, void** Obj) {
  // The object's own interfaces come first, so a table entry cannot replace one of them.
  if (rtl::TInterfacedObject::GetInterface(IID, Obj)) return true;
  const TEntry* E = Find(IID);
  if (!E || E->Removed) {
    *Obj = nullptr;
    return false;
  }
  // The entry holds a TService pointer; QueryInterface turns it into a pointer to the requested
  // interface, which may lie at another address in the object.
  return E->Service->QueryInterface(IID, Obj) == rtl::S_OK;
}

// Consults the table alone: an interface this object implements itself can be obtained through
// GetInterface and still give false here.
bool TIDEServices::Offers(const rtl::TGUID& IID) const {
  const TEntry* E = Find(IID);
  return E && !E->Removed;
}

// False means an unknown id; withdrawing twice gives true both times. Interface pointers already
// handed out are not touched.
bool TIDEServices::RemoveService(const rtl::TGUID& IID) {
  TEntry* E = Find(IID);
  if (!E) return false;
  E->Removed = true;
  return true;
}

bool TIDEServices::RestoreService(const rtl::TGUID& IID) {
  TEntry* E = Find(IID);
  if (!E) return false;
  E->Removed = false;
  return true;
}

// Lists ids in the order they were added, withdrawn ones included: the constructor adds ten, and
// after one RemoveService there are still ten.
std::vector<rtl::TGUID> TIDEServices::ServiceIIDs() const {
  std::vector<rtl::TGUID> R;
  for (const TEntry& E : FEntries) R.push_back(E.IID);
  return R;
}

// Runs per entry, not per object, so the options object, entered twice, gets two Detach calls.
void TIDEServices::Detach() {
  for (TEntry& E : FEntries) E.Service->Detach();
}

}  // namespace host
