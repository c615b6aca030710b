// The debugger plug-in's project file: its load and unload routines and its wizard entry.
//
// Loading runs the units' initializations in their order: the editor library is bound first (a
// failure is kept and raised by the wizard entry, so the host refuses the plug-in with its message:
// a load routine cannot make the library's load fail), then the settings are read, the process
// list's, the tag lists' and the wizard's globals cleared and the marker's cursors loaded. The plug-in also
// carries the editor library's code and its six exports, whose units it initializes as the library
// does. Unloading runs the finalizations in reverse: the settings are saved, and the editor library
// is released last.
#include <exception>
#include <string>

#include "Loomwatch/Source/OvLineTagList.h"
#include "Loomwatch/Source/OvLineTags.h"
#include "Loomwatch/Source/OvLoomwatchWizard.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessForm.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "Loomwatch/Source/OvWindowsPlatforms.h"
#include "Penmark/OvPenmarkUnits.h"
#include "rtl/Exceptions.h"

namespace {

// Why the plug-in could not start ("" when it could); a plain pointer, so nothing runs at exit.
std::string* GLoadError = nullptr;

__attribute__((constructor)) void LoadOrvaneDebugger() {
  penmark::InitializePenmarkUnits();
  try {
    loomwatch::InitializeOvPenmarkLoader();
    loomwatch::InitializeOvThreadImagesDM();
    loomwatch::InitializeOvWindowsPlatforms();
    loomwatch::InitializeOvThreadDebugSettings();
    loomwatch::InitializeOvProcessList();
    loomwatch::InitializeOvThreadListForm();
    loomwatch::InitializeOvProcessForm();
    loomwatch::LoadTagCursors();
    loomwatch::InitializeOvLineTagList();
    loomwatch::InitializeOvLoomwatchWizard();
  } catch (const std::exception& E) {
    GLoadError = new std::string(E.what());
  }
}

__attribute__((destructor)) void UnloadOrvaneDebugger() {
  // The finalizations swallow their errors. By now the host has released the wizard, which freed
  // what it made, so the process list's finds nothing left.
  loomwatch::FinalizeOvLoomwatchWizard();
  loomwatch::FinalizeOvProcessForm();
  loomwatch::FinalizeOvThreadListForm();
  loomwatch::FinalizeOvLineTagList();
  loomwatch::FinalizeOvProcessList();
  loomwatch::FinalizeOvThreadDebugSettings();
  loomwatch::FinalizeOvWindowsPlatforms();
  if (loomwatch::ThreadImagesDataModule()) loomwatch::FinalizeOvThreadImagesDM();
  loomwatch::FinalizeOvPenmarkLoader();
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
