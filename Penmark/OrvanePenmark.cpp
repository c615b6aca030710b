// The editor library's project file: its load and unload routines. The exports live in
// OvPenmarkExports.cpp, the units' order in OvPenmarkUnits.cpp.
//
// Plug-ins release their references and listeners before the library is unloaded.
#include "Penmark/OvPenmarkUnits.h"

namespace {

__attribute__((constructor)) void LoadOrvanePenmark() { penmark::InitializePenmarkUnits(); }

__attribute__((destructor)) void UnloadOrvanePenmark() { penmark::FinalizePenmarkUnits(); }

}  // namespace
