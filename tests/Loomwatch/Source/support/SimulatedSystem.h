#pragma once
// The simulated system's processor times for the CPU measurer's tests: 4 processors, and the shared
// simulated system caught up with the manual clock, so that the shares read next are those of the
// debuggee alone. It answers while a simulated process lives, hence the short-lived one.
#include "rtl/Clock.h"
#include "win/Threads.h"

namespace loomwatch::support {

inline void StartSimulatedSystem(rtl::TManualClockScope& Clock) {
  win::SetActiveProcessorCountForTesting(4);
  const win::DWORD Dummy = win::CreateSimulatedProcess();
  win::GetSystemTimes(nullptr, nullptr, nullptr);
  Clock.Advance(1000000);
  win::GetSystemTimes(nullptr, nullptr, nullptr);
  win::EndSimulatedProcess(Dummy);
}

}  // namespace loomwatch::support
