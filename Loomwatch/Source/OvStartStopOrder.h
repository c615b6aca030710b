#pragma once
// The order in which the plug-in's long-lived objects come and go, as explicit lists of steps:
//
// - the units' initializations, run while the host loads the plug-in library (the project file's
//   load routine runs RunUnitInitializations), and their finalizations, run in the reverse order at
//   unload (RunUnitFinalizations; only the units whose initialization ran);
// - the wizard's creation steps (its construction) and freeing steps (its destruction), whose order
//   is not the reverse of the creation.
//
// Every step that runs is written to the start-stop journal ("initialize <unit>", "finalize <unit>",
// "create <object>", "free <object>"), which the next load begins anew, so that the order can be read
// back. Freeing steps swallow the errors of the object they free, so one failing object does not keep
// the others alive; an initialization that raises stops the load (the plug-in does not start), leaves
// the error to the caller, and is finalized with the units before it.
//
// When the host never releases the wizard, the finalizations free what it made: the windows, the
// options page, the tag lists, the process list and the CPU measurer (whose sampling thread must not
// run on into unloaded code).
#include <span>
#include <string>
#include <vector>

namespace loomwatch {

struct TUnitStep {
  const char* Unit;
  void (*Initialize)();
  void (*Finalize)();
};

struct TObjectStep {
  const char* Object;
  void (*Run)();
};

// The units, in initialization order.
std::span<const TUnitStep> UnitSteps();
// The wizard's objects, in creation order and in freeing order.
std::span<const TObjectStep> WizardCreationSteps();
std::span<const TObjectStep> WizardFreeingSteps();

// Begins the journal anew and initializes the units in order; an initialization that raises ends
// the load and passes its error on (it and the units before it are finalized at unload).
void RunUnitInitializations();
// Finalizes the initialized units in reverse order; errors are swallowed.
void RunUnitFinalizations();
void RunWizardCreation();
void RunWizardFreeing();

// The steps run since the last load began, in order.
std::vector<std::string> StartStopJournal();

}  // namespace loomwatch
