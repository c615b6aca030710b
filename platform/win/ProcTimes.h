#pragma once
// Private to the process and thread calls: processor times of real processes and threads, read from
// /proc, in the units the Windows calls answer (FILETIME, 100-nanosecond units; creation times since
// 1601-01-01 UTC).
//
// A process's times (/proc/<pid>/stat) include its ended threads, as GetProcessTimes' do. The whole
// system's times come from the aggregate "cpu" line of /proc/stat: kernel is system + irq + softirq +
// idle + iowait (the original platform counts idle time as kernel time), user is user + nice, idle is
// idle + iowait; steal time belongs to nobody here and is left out.
#include <cstdint>
#include <string_view>

#include "win/Types.h"

namespace win::detail {

struct TProcTimes {
  uint64_t Creation = 0;  // FILETIME of the start
  uint64_t Kernel = 0, User = 0;
};

// The fields of one /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat text that the calls use, in clock
// ticks. The command name may hold blanks and parentheses; it ends at the last ")". False when the
// text is not such a line.
struct TProcStatFields {
  uint64_t UTime = 0, STime = 0, StartTime = 0;
};
bool ParseProcStat(std::string_view Text, TProcStatFields& Out);

// The aggregate "cpu" line and the boot time ("btime") of a /proc/stat text, in clock ticks and
// seconds. False when the "cpu" line is missing or malformed.
struct TSystemStatFields {
  uint64_t User = 0, Nice = 0, System = 0, Idle = 0, IOWait = 0, Irq = 0, SoftIrq = 0;
  uint64_t BootTime = 0;  // seconds since 1970; 0 when the text has no btime line
};
bool ParseSystemStat(std::string_view Text, TSystemStatFields& Out);

// Whether a real process (Thread false) or thread with this id exists; ProcessId receives the process
// a thread belongs to (the id itself for a process). A thread id that is also a process id counts as
// that process's main thread and as the process.
bool FindRealObject(DWORD Id, bool Thread, DWORD& ProcessId);

// The times of a real process (ThreadId 0) or of one of its threads; false once it has ended.
bool ReadRealTimes(DWORD ProcessId, DWORD ThreadId, TProcTimes& Out);

// The whole system's times; false when /proc/stat cannot be read.
bool ReadRealSystemTimes(uint64_t& Idle, uint64_t& Kernel, uint64_t& User);

// The present moment as a FILETIME (wall clock), for the exit time of a real object seen ended.
uint64_t RealNowFileTime();

}  // namespace win::detail
