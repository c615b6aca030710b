/*
 * Makes the plug-in's wizard, enters it in the host's about box and splash screen, and holds the
 * three bitmaps these use. LoomwatchWizardEntry creates the wizard and hands it to the host's
 * callback; AfterConstruction loads the bitmaps and makes both entries. The bitmaps sit in cells
 * shared by all wizards and are freed in FinalizeOvLoomwatchWizard, while the about-box entry
 * belongs to one wizard and goes with Destroyed or the destructor, whichever runs first.
 * InitializeOvLoomwatchWizard must run before the first wizard is made, because it empties the
 * cells without freeing them.
 */
#include "Loomwatch/Source/OvLoomwatchWizard.h"

#include <exception>
#include <memory>

#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvStartStopOrder.h"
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

// Null both when the host's services are absent and when they lack interface I, so callers test
// the result.
template <class I>
rtl::IPtr<I> Service() {
  return VantrellIDEServices() ? rtl::Supports<I>(VantrellIDEServices()) : nullptr;
}

vcl::TBitmap* GAboutBitmap = nullptr;
vcl::TBitmap* GSplashSource = nullptr;
vcl::TBitmap* GSplashBitmap = nullptr;

// The bitmap resource Name of the plug-in's own module, loaded into Cell unless it is there already.
vcl::TBitmap* LoadOnce(vcl::TBitmap*& Cell, const char* Name) {
  if (!Cell) {
    // The cell is filled only after the load succeeded. If loading throws, B frees the bitmap and
    // the cell stays null, so the next call tries again.
    auto B = std::make_unique<vcl::TBitmap>();
    B->LoadFromResourceName(PluginModule(), Name);
    Cell = B.release();
  }
  return Cell;
}

void FreeBitmap(vcl::TBitmap*& Cell) {
  // The cell is emptied before the delete, so the bitmap cannot be reached through it while it is
  // being destroyed.
  vcl::TBitmap* B = Cell;
  Cell = nullptr;
  try {
    delete B;
  } catch (const std::exception&) {
  }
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
  RunWizardCreation();
  // -1 stands for no entry; 0 counts as a real index in RemoveAboutBoxEntry.
  FAboutBoxIndex = -1;
  LoadOnce(GAboutBitmap, AboutBitmapResource);
  if (rtl::IPtr<IHSAAboutBoxServices> About = Service<IHSAAboutBoxServices>())
    FAboutBoxIndex =
        About->AddPluginInfo(std::string(WizardName) + " " + WizardVersionText(), WizardDescription(), GAboutBitmap);
  LoadOnce(GSplashSource, SplashBitmapResource);
  std::unique_ptr<vcl::TBitmap> Splash = MakeSplashBitmap(GSplashSource);
  // Each wizard builds a new splash bitmap, so the previous one is freed first. If the building
  // throws, the old one is still in place.
  FreeBitmap(GSplashBitmap);
  GSplashBitmap = Splash.release();
  if (rtl::IPtr<IHSASplashScreenServices> SplashServices = Service<IHSASplashScreenServices>())
    SplashServices->AddPluginBitmap(SplashCaption, GSplashBitmap);
  penmark::PinLoadedDiagnosticsPackage();
}

TLoomwatchWizard::~TLoomwatchWizard() {
  RunWizardFreeing();
  RemoveAboutBoxEntry();
}

void TLoomwatchWizard::RemoveAboutBoxEntry() {
  if (FAboutBoxIndex >= 0)
    if (rtl::IPtr<IHSAAboutBoxServices> About = Service<IHSAAboutBoxServices>()) About->RemovePluginInfo(FAboutBoxIndex);
  // Forgetting the index makes a second call do nothing.
  FAboutBoxIndex = -1;
}

vcl::TBitmap* AboutBitmap() { return GAboutBitmap; }
vcl::TBitmap* SplashSourceBitmap() { return GSplashSource; }
vcl::TBitmap* SplashBitmap() { return GSplashBitmap; }

void InitializeOvLoomwatchWizard() {
  GAboutBitmap = nullptr;
  GSplashSource = nullptr;
  GSplashBitmap = nullptr;
}

void FinalizeOvLoomwatchWizard() {
  FreeBitmap(GSplashBitmap);
  FreeBitmap(GSplashSource);
  FreeBitmap(GAboutBitmap);
}

bool LoomwatchWizardEntry(rtl::IInterface*, TWizardRegisterProc RegisterProc, TWizardTerminateProc*) {
  rtl::IPtr<IHSAWizard> Wizard = rtl::NewAs<IHSAWizard, TLoomwatchWizard>();
  return RegisterProc && RegisterProc(Wizard.Get());
}

}  // namespace loomwatch
