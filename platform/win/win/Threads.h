#pragma once
// Processes and threads of other programs, as the Windows process and thread calls see them: handles
// opened by id, suspend counts and processor times.
//
// There are no other programs here. The processes and threads are kept in this layer's table; the
// IDE host substitute's simulated debuggee creates them (CreateSimulatedProcess, CreateSimulatedThread),
// reads the suspend count of each thread before it lets the thread run, charges the processor time each
// thread burns, and ends them. Callers that measure or freeze threads use the ordinary calls below,
// so a frozen thread really stands still and measured times are what the thread was charged.
//
// Ids are handed out from 1000 upwards (process and thread ids from one sequence, never reused while
// the library is loaded). A handle is a token of its own per OpenProcess/OpenThread call, carrying the
// access it was opened with; it stays valid (for times and ids) after its object ended, until
// CloseHandle. SuspendThread and ResumeThread on an ended thread fail with ERROR_ACCESS_DENIED.
//
// Times are FILETIME values, 100-nanosecond units. The whole system's times (GetSystemTimes) come from
// the rtl clock: over an interval, idle + kernel + user of the system grow by the interval times the
// number of logical processors, of which the threads' charged times are the busy part. As on the
// original platform, the system kernel time includes the idle time. A clock that goes back (a test
// installing a clock of its own) counts as standing still.
//
// Real processes and threads of this machine can be opened too, by an id the debuggee has not
// handed out (a real id among the debuggee's is out of reach while the library is loaded):
// their times are read from /proc at each call (a process's include its ended threads), and a handle
// keeps the last times read once the object has ended. They are never suspended: SuspendThread and
// ResumeThread on them fail with ERROR_ACCESS_DENIED. GetSystemTimes answers the simulated system
// while a simulated process lives or a handle to a simulated process or thread is open, and the real
// system (the aggregate cpu line of /proc/stat) otherwise, so a share is always a share of the system
// its item runs on.
//
// Every call may be made from any thread.
#include <cstdint>

#include "win/Modules.h"
#include "win/Types.h"

namespace win {

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// A FILETIME as one 64-bit number and back.
inline uint64_t FileTimeToUInt64(const FILETIME& T) {
  return (static_cast<uint64_t>(T.dwHighDateTime) << 32) | T.dwLowDateTime;
}
inline FILETIME UInt64ToFileTime(uint64_t V) {
  FILETIME T;
  T.dwLowDateTime = static_cast<DWORD>(V);
  T.dwHighDateTime = static_cast<DWORD>(V >> 32);
  return T;
}

// Access rights.
inline constexpr DWORD THREAD_TERMINATE = 0x0001;
inline constexpr DWORD THREAD_SUSPEND_RESUME = 0x0002;
inline constexpr DWORD THREAD_QUERY_INFORMATION = 0x0040;
inline constexpr DWORD THREAD_QUERY_LIMITED_INFORMATION = 0x0800;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;

// What SuspendThread and ResumeThread answer when they fail.
inline constexpr DWORD SUSPEND_FAILED = 0xFFFFFFFF;
// The most a thread can be suspended, as on the original platform.
inline constexpr DWORD MAXIMUM_SUSPEND_COUNT = 127;
inline constexpr DWORD ERROR_SIGNAL_REFUSED = 156;  // the suspend count would pass MAXIMUM_SUSPEND_COUNT

// --- the calls a program makes -----------------------------------------------------------------------

// A handle to the process or thread with that id, nullptr (ERROR_INVALID_PARAMETER) when there is
// none. Inherit means nothing here.
HANDLE OpenProcess(DWORD DesiredAccess, BOOL InheritHandle, DWORD ProcessId);
HANDLE OpenThread(DWORD DesiredAccess, BOOL InheritHandle, DWORD ThreadId);
// The suspend count before the call, or SUSPEND_FAILED (the handle lacks THREAD_SUSPEND_RESUME:
// ERROR_ACCESS_DENIED; not a thread handle: ERROR_INVALID_HANDLE; the thread ended: ERROR_ACCESS_DENIED;
// suspending past MAXIMUM_SUSPEND_COUNT: ERROR_SIGNAL_REFUSED). Resuming a thread that is not suspended
// answers 0 and changes nothing.
DWORD SuspendThread(HANDLE Thread);
DWORD ResumeThread(HANDLE Thread);
// Creation, exit (0 while it runs), kernel and user time; the handle needs a query right.
BOOL GetThreadTimes(HANDLE Thread, FILETIME* CreationTime, FILETIME* ExitTime, FILETIME* KernelTime,
                    FILETIME* UserTime);
// The same for a process: kernel and user times are the sums over all its threads, ended ones too.
BOOL GetProcessTimes(HANDLE Process, FILETIME* CreationTime, FILETIME* ExitTime, FILETIME* KernelTime,
                     FILETIME* UserTime);
// Idle, kernel (idle included) and user time of the whole system: of the simulated one since the
// library was loaded, or of the real one since boot (see above).
BOOL GetSystemTimes(FILETIME* IdleTime, FILETIME* KernelTime, FILETIME* UserTime);
DWORD GetThreadId(HANDLE Thread);    // 0 for a handle that is not a thread's
DWORD GetProcessId(HANDLE Process);  // 0 for a handle that is not a process's
// The number of logical processors (4 unless a test set another).
DWORD GetActiveProcessorCount();
void SetActiveProcessorCountForTesting(DWORD Count);  // 0 restores 4

// --- the simulated debuggee's side -------------------------------------------------------------------

DWORD CreateSimulatedProcess();
// A thread of the process (0 when the process is unknown or ended).
DWORD CreateSimulatedThread(DWORD ProcessId);
// The thread's suspend count; 0 for an unknown thread.
DWORD GetSimulatedThreadSuspendCount(DWORD ThreadId);
// Adds processor time the thread burnt, in 100-nanosecond units.
void ChargeSimulatedThreadTimes(DWORD ThreadId, uint64_t Kernel, uint64_t User);
// The thread (or the process and all its threads still running) ended; the ids stay known to handles
// already open, and to nobody else.
void EndSimulatedThread(DWORD ThreadId);
void EndSimulatedProcess(DWORD ProcessId);

// How many process and thread handles are open (for tests that look for leaks).
int OpenKernelHandleCountForTesting();

namespace detail {
// CloseHandle for process and thread handles: false when Object is none of them.
bool CloseKernelObjectHandle(HANDLE Object);
}  // namespace detail

}  // namespace win
