#pragma once
// What thread frames stand on, started and stopped in order: the IDE host, the process list, the
// settings, the shared images and the CPU measurer (250 ms, unless the caller sets another interval).
#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "host/Host.h"
#include "win/Registry.h"

namespace loomwatch::support {

inline host::THost& StartFrameUnits() {
  // The settings the units read and write stay in memory, never in the user's registry file.
  win::UseMemoryRegistry();
  host::THost& Host = host::StartHost();
  CreateProcessList();
  ResetThreadColors();
  InitializeOvThreadDebugSettings();
  InitializeOvThreadImagesDM();
  CreateCPUMeasure();
  return Host;
}

inline void StopFrameUnits() {
  FreeCPUMeasure();
  FinalizeOvThreadImagesDM();
  FinalizeOvThreadDebugSettings();
  FreeProcessList();
  host::StopHost();
}

}  // namespace loomwatch::support
