// The debugger plug-in's project file: its load and unload routines and its wizard entry.
//
// Loading runs the units' initializations in their order (OvStartStopOrder.h): the editor library is
// bound first (a failure is kept and raised by the wizard entry, so the host refuses the plug-in with
// its message: a load routine cannot make the library's load fail). The plug-in also carries the
// editor library's code and its six exports, whose units it initializes as the library does.
// Unloading runs the finalizations in reverse: the settings are saved, and the editor library is
// released last.
#include <exception>
#include <string>

#include "Loomwatch/Source/OvLoomwatchWizard.h"
#include "Loomwatch/Source/OvStartStopOrder.h"
#include "Penmark/OvPenmarkUnits.h"
#include "rtl/Exceptions.h"

namespace {

// Why the plug-in could not start ("" when it could); a plain pointer, so nothing runs at exit.
std::string* GLoadError = nullptr;

__attribute__((constructor)) void LoadOrvaneDebugger() {
  penmark::InitializePenmarkUnits();
  try {
    loomwatch::RunUnitInitializations();
  } catch (const std::exception& E) {
    GLoadError = new std::string(E.what());
  }
}

__attribute__((destructor)) void UnloadOrvaneDebugger() {
  // The finalizations swallow their errors. By now the host has released the wizard, which freed
  // what it made, so the finalizations find nothing of it left.
  loomwatch::RunUnitFinalizations();
  penmark::FinalizePenmarkUnits();
  delete GLoadError;
  GLoadError = nullptr;
}

}  // namespace
extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(rtl::IInterface* Services,
                                                                      hostapi::TWizardRegisterProc RegisterProc,
                                                                      hostapi::TWizardTerminateProc* Terminate) {
  if (GLoadError) throw rtl::Exception(*GLoadError);
  return loomwatch::LoomwatchWizardEntry(Services, RegisterProc, Terminate);
}
