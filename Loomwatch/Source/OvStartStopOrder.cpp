#include "Loomwatch/Source/OvStartStopOrder.h"

#include <cstddef>
#include <exception>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvDebugBreakpointMenu.h"
#include "Loomwatch/Source/OvDebugGutterHandler.h"
#include "Loomwatch/Source/OvDebuggerSettingsOptionsDialog.h"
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

namespace loomwatch {

namespace {

// The journal: plain arrays of the steps' fixed texts, so that nothing of it runs when the module's
// static objects go.
struct TRecord {
  const char* Action;
  const char* Name;
};
constexpr size_t JournalCapacity = 256;
TRecord GJournal[JournalCapacity];
size_t GJournalCount = 0;
// How many units' initializations ran.
size_t GInitialized = 0;

void Record(const char* Action, const char* Name) {
  if (GJournalCount < JournalCapacity) GJournal[GJournalCount++] = {Action, Name};
}

template <class F>
void Swallowing(F&& Step) {
  try {
    Step();
  } catch (const std::exception&) {
  }
}

void Nothing() {}

void FinalizeCPUMeasureUnit() {
  // Only when the wizard was never released: its measurer's thread stops before the code goes.
  Swallowing([] { FreeCPUMeasure(); });
}

void FinalizeThreadImagesUnit() {
  if (ThreadImagesDataModule()) FinalizeOvThreadImagesDM();
}

void FinalizeProcessListUnit() {
  // Freed with the process list when the wizard never was; its threads take their tags out of the
  // lists that are still there.
  Swallowing([] { FreeCPUMeasure(); });
  FinalizeOvProcessList();
}

void InitializeThreadUnit() { ResetThreadColors(); }

const TUnitStep Units[] = {
    {"OvPenmarkLoader", &InitializeOvPenmarkLoader, &FinalizeOvPenmarkLoader},
    {"OvDebugBreakpointMenu", &InitializeOvDebugBreakpointMenu, &FinalizeOvDebugBreakpointMenu},
    {"OvCPUMeasure", &Nothing, &FinalizeCPUMeasureUnit},
    {"OvThreadImagesDM", &InitializeOvThreadImagesDM, &FinalizeThreadImagesUnit},
    {"OvWindowsPlatforms", &InitializeOvWindowsPlatforms, &FinalizeOvWindowsPlatforms},
    {"OvDebuggerSettingsOptionsDialog", &InitializeOvDebuggerSettingsOptionsDialog,
     &FinalizeOvDebuggerSettingsOptionsDialog},
    {"OvThreadListForm", &InitializeOvThreadListForm, &FinalizeOvThreadListForm},
    {"OvThreadDebugSettings", &InitializeOvThreadDebugSettings, &FinalizeOvThreadDebugSettings},
    {"OvLineTags", &LoadTagCursors, &Nothing},
    {"OvLineTagList", &InitializeOvLineTagList, &FinalizeOvLineTagList},
    {"OvDebugGutterHandler", &InitializeOvDebugGutterHandler, &FinalizeOvDebugGutterHandler},
    {"OvThread", &InitializeThreadUnit, &Nothing},
    {"OvProcessList", &InitializeOvProcessList, &FinalizeProcessListUnit},
    {"OvProcessForm", &InitializeOvProcessForm, &FinalizeOvProcessForm},
    {"OvLoomwatchWizard", &InitializeOvLoomwatchWizard, &FinalizeOvLoomwatchWizard},
};

const TObjectStep Creation[] = {
    {"TProcessList", [] {
       if (!ProcessList()) CreateProcessList();
     }},
    {"TCallStackTagList and TMarkerList", [] {
       if (!CallStackTagList() && !MarkerList()) CreateTagLists();
     }},
    {"TOrvaneThreadListForm", [] { CreateThreadListForm(); }},
    {"TOrvaneProcessForm", [] { CreateProcessForm(); }},
    {"TOvDebuggerSettingsOptions", &RegisterDebuggerOptionsPage},
    {"TOvCPUMeasure", [] {
       if (!CPUMeasure()) CreateCPUMeasure();
     }},
};

const TObjectStep Freeing[] = {
    {"TOvDebuggerSettingsOptions", [] { Swallowing(&UnregisterDebuggerOptionsPage); }},
    // Each window leaves a debug session that is still alive first, while the CPU measurer its
    // charts listen to is still there.
    {"TOrvaneProcessForm", [] { Swallowing(&FreeProcessForm); }},
    {"TOrvaneThreadListForm", [] { Swallowing(&FreeThreadListForm); }},
    {"TOvCPUMeasure", [] { Swallowing(&FreeCPUMeasure); }},
    {"TCallStackTagList and TMarkerList", [] { Swallowing(&FreeTagLists); }},
    {"TProcessList", [] { Swallowing(&FreeProcessList); }},
};

}  // namespace

std::span<const TUnitStep> UnitSteps() { return Units; }
std::span<const TObjectStep> WizardCreationSteps() { return Creation; }
std::span<const TObjectStep> WizardFreeingSteps() { return Freeing; }

void RunUnitInitializations() {
  GJournalCount = 0;
  GInitialized = 0;
  for (const TUnitStep& S : Units) {
    Record("initialize", S.Unit);
    // Counted first: a unit whose initialization raised half-way is finalized too (a library the
    // loader took but could not bind is given back).
    ++GInitialized;
    S.Initialize();
  }
}

void RunUnitFinalizations() {
  while (GInitialized > 0) {
    const TUnitStep& S = Units[--GInitialized];
    Record("finalize", S.Unit);
    Swallowing(S.Finalize);
  }
}

void RunWizardCreation() {
  for (const TObjectStep& S : Creation) {
    Record("create", S.Object);
    S.Run();
  }
}

void RunWizardFreeing() {
  for (const TObjectStep& S : Freeing) {
    Record("free", S.Object);
    S.Run();
  }
}

std::vector<std::string> StartStopJournal() {
  std::vector<std::string> R;
  for (size_t K = 0; K < GJournalCount; ++K) R.push_back(std::string(GJournal[K].Action) + " " + GJournal[K].Name);
  return R;
}

}  // namespace loomwatch
