#include "Loomwatch/Source/OvLoomwatchWizard.h"

#include <exception>
#include <memory>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvWizardHelpers.h"
#include "Shared/OvHSAPIUtils.h"
#include "Shared/OvModuleUtils.h"
#include "hostapi/HostDebugger.h"
#include "rtl/ClassBuilder.h"
#include "win/Modules.h"

namespace loomwatch {

using namespace hostapi;

OV_DEFINE_CLASS(TLoomwatchWizard, "OvLoomwatchWizard") {}

namespace {

template <class I>
rtl::IPtr<I> Service() {
  return VantrellIDEServices() ? rtl::Supports<I>(VantrellIDEServices()) : nullptr;
}

}  // namespace

std::string WizardVersionText() {
  int32_t Major = 0, Minor = 0, Release = 0, Build = 0;
  penmark::GetFileVersionNumbers(penmark::ModuleFileName(PluginModule()), Major, Minor, Release, Build);
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." + std::to_string(Build);
}

std::string WizardDescription() {
  return std::string(WizardName) + "\n\r\n\r" + "Thread-aware debugging: every thread side by side, run or step one alone." +
         " Made by Orvane.";
}

void TLoomwatchWizard::AfterConstruction() {
  TNotifierObjectFor<IHSAWizard>::AfterConstruction();
  // The long-lived objects, in their order; the windows, tag lists, options page and CPU measurer
  // join here as they are built.
  if (!ProcessList()) CreateProcessList();
  if (!CPUMeasure()) CreateCPUMeasure();
  FAboutBoxIndex = -1;
  if (rtl::IPtr<IHSAAboutBoxServices> About = Service<IHSAAboutBoxServices>())
    FAboutBoxIndex = About->AddPluginInfo(std::string(WizardName) + " " + WizardVersionText(), WizardDescription(), nullptr);
  if (rtl::IPtr<IHSASplashScreenServices> Splash = Service<IHSASplashScreenServices>()) {
    std::unique_ptr<vcl::TBitmap> Image = MakeSplashBitmap(nullptr);
    Splash->AddPluginBitmap(SplashCaption, Image.get());
  }
  penmark::PinLoadedDiagnosticsPackage();
}

TLoomwatchWizard::~TLoomwatchWizard() {
  try {
    FreeCPUMeasure();
  } catch (const std::exception&) {
  }
  try {
    FreeProcessList();
  } catch (const std::exception&) {
  }
  RemoveAboutBoxEntry();
}

void TLoomwatchWizard::RemoveAboutBoxEntry() {
  if (FAboutBoxIndex >= 0)
    if (rtl::IPtr<IHSAAboutBoxServices> About = Service<IHSAAboutBoxServices>()) About->RemovePluginInfo(FAboutBoxIndex);
  FAboutBoxIndex = -1;
}

bool LoomwatchWizardEntry(rtl::IInterface*, TWizardRegisterProc RegisterProc, TWizardTerminateProc*) {
  rtl::IPtr<IHSAWizard> Wizard = rtl::NewAs<IHSAWizard, TLoomwatchWizard>();
  return RegisterProc && RegisterProc(Wizard.Get());
}

}  // namespace loomwatch
