#include "ProcTimes.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

namespace win::detail {
namespace {

constexpr uint64_t FileTimePerSecond = 10000000;
// Seconds from 1601-01-01 (FILETIME's start) to 1970-01-01.
constexpr uint64_t EpochDifferenceSeconds = 11644473600ULL;

uint64_t ClockTicksPerSecond() {
  static const uint64_t Ticks = [] {
    const long V = sysconf(_SC_CLK_TCK);
    return V > 0 ? static_cast<uint64_t>(V) : 100;
  }();
  return Ticks;
}

uint64_t TicksToFileTime(uint64_t Ticks) {
  const uint64_t PerTick = ClockTicksPerSecond();
  return Ticks / PerTick * FileTimePerSecond + Ticks % PerTick * FileTimePerSecond / PerTick;
}

// The whole small file, or false. /proc files report size 0, so read until the end.
bool ReadSmallFile(const std::string& Path, std::string& Out) {
  std::FILE* F = std::fopen(Path.c_str(), "re");
  if (!F) return false;
  Out.clear();
  char Buffer[4096];
  size_t N;
  while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) {
    Out.append(Buffer, N);
    if (Out.size() > (1u << 20)) break;  // no stat file is this long; do not grow without bound
  }
  const bool Ok = !std::ferror(F);
  std::fclose(F);
  return Ok;
}

// Takes the next blank-separated unsigned number of Text from Pos on.
bool NextNumber(std::string_view Text, size_t& Pos, uint64_t& Out) {
  while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t')) ++Pos;
  const char* Begin = Text.data() + Pos;
  const char* End = Text.data() + Text.size();
  auto [Ptr, Ec] = std::from_chars(Begin, End, Out);
  if (Ec != std::errc() || Ptr == Begin) return false;
  if (Ptr != End && *Ptr != ' ' && *Ptr != '\t' && *Ptr != '\n') return false;
  Pos += static_cast<size_t>(Ptr - Begin);
  return true;
}

// Skips one blank-separated field of any content.
bool SkipField(std::string_view Text, size_t& Pos) {
  while (Pos < Text.size() && Text[Pos] == ' ') ++Pos;
  const size_t Start = Pos;
  while (Pos < Text.size() && Text[Pos] != ' ' && Text[Pos] != '\n') ++Pos;
  return Pos > Start;
}

uint64_t BootTimeSeconds() {
  static const uint64_t Boot = [] {
    std::string Text;
    TSystemStatFields F;
    return ReadSmallFile("/proc/stat", Text) && ParseSystemStat(Text, F) ? F.BootTime : 0;
  }();
  return Boot;
}

// The Tgid line of /proc/<id>/status: the process a task belongs to; 0 when there is no such task.
DWORD ProcessOfTask(DWORD Id) {
  std::string Text;
  if (!ReadSmallFile("/proc/" + std::to_string(Id) + "/status", Text)) return 0;
  const size_t At = Text.find("\nTgid:");
  if (At == std::string::npos) return 0;
  size_t Pos = At + 6;
  uint64_t Tgid = 0;
  if (!NextNumber(Text, Pos, Tgid) || Tgid == 0 || Tgid > UINT32_MAX) return 0;
  return static_cast<DWORD>(Tgid);
}

}  // namespace

bool ParseProcStat(std::string_view Text, TProcStatFields& Out) {
  // pid (comm) state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
  // cutime cstime priority nice num_threads itrealvalue starttime ...
  const size_t Open = Text.find('(');
  const size_t Close = Text.rfind(')');
  if (Open == std::string_view::npos || Close == std::string_view::npos || Close < Open) return false;
  size_t Pos = Close + 1;
  // Fields 3 (state) to 13 (cmajflt): eleven fields before utime.
  for (int I = 0; I < 11; ++I)
    if (!SkipField(Text, Pos)) return false;
  TProcStatFields F;
  if (!NextNumber(Text, Pos, F.UTime) || !NextNumber(Text, Pos, F.STime)) return false;
  // cutime cstime priority nice num_threads itrealvalue: signed fields, skipped.
  for (int I = 0; I < 6; ++I)
    if (!SkipField(Text, Pos)) return false;
  if (!NextNumber(Text, Pos, F.StartTime)) return false;
  Out = F;
  return true;
}

bool ParseSystemStat(std::string_view Text, TSystemStatFields& Out) {
  TSystemStatFields F;
  bool HaveCpu = false;
  size_t LineStart = 0;
  while (LineStart < Text.size()) {
    size_t LineEnd = Text.find('\n', LineStart);
    if (LineEnd == std::string_view::npos) LineEnd = Text.size();
    const std::string_view Line = Text.substr(LineStart, LineEnd - LineStart);
    if (!HaveCpu && Line.size() > 4 && Line.substr(0, 4) == "cpu ") {
      size_t Pos = 4;
      uint64_t* Fields[] = {&F.User, &F.Nice, &F.System, &F.Idle, &F.IOWait, &F.Irq, &F.SoftIrq};
      for (uint64_t* Field : Fields)
        if (!NextNumber(Line, Pos, *Field)) return false;
      HaveCpu = true;
    } else if (Line.size() > 6 && Line.substr(0, 6) == "btime ") {
      size_t Pos = 6;
      if (!NextNumber(Line, Pos, F.BootTime)) F.BootTime = 0;
    }
    LineStart = LineEnd + 1;
  }
  if (!HaveCpu) return false;
  Out = F;
  return true;
}

bool FindRealObject(DWORD Id, bool Thread, DWORD& ProcessId) {
  if (Id == 0) return false;
  const DWORD Process = ProcessOfTask(Id);
  if (Process == 0) return false;
  if (!Thread) {
    if (Process != Id) return false;  // a thread's id is no process id
    ProcessId = Id;
    return true;
  }
  ProcessId = Process;
  return access(("/proc/" + std::to_string(Process) + "/task/" + std::to_string(Id)).c_str(), F_OK) == 0;
}

bool ReadRealTimes(DWORD ProcessId, DWORD ThreadId, TProcTimes& Out) {
  std::string Path = "/proc/" + std::to_string(ProcessId);
  if (ThreadId != 0) Path += "/task/" + std::to_string(ThreadId);
  std::string Text;
  TProcStatFields F;
  if (!ReadSmallFile(Path + "/stat", Text) || !ParseProcStat(Text, F)) return false;
  // A zombie keeps its stat file; its times no longer grow, which is what an ended object's do.
  Out.Kernel = TicksToFileTime(F.STime);
  Out.User = TicksToFileTime(F.UTime);
  Out.Creation = (BootTimeSeconds() + EpochDifferenceSeconds) * FileTimePerSecond + TicksToFileTime(F.StartTime);
  return true;
}

bool ReadRealSystemTimes(uint64_t& Idle, uint64_t& Kernel, uint64_t& User) {
  std::string Text;
  TSystemStatFields F;
  if (!ReadSmallFile("/proc/stat", Text) || !ParseSystemStat(Text, F)) return false;
  Idle = TicksToFileTime(F.Idle + F.IOWait);
  Kernel = TicksToFileTime(F.System + F.Irq + F.SoftIrq + F.Idle + F.IOWait);
  User = TicksToFileTime(F.User + F.Nice);
  return true;
}

uint64_t RealNowFileTime() {
  const auto Since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return EpochDifferenceSeconds * FileTimePerSecond + static_cast<uint64_t>(Since1970.count()) / 100;
}

}  // namespace win::detail
