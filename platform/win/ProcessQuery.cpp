/*
 * Answers whether the calling process is a 32-bit program on a 64-bit kernel, by combining the ELF
 * class byte of /proc/self/exe with the machine name from uname; the only handle accepted is the
 * one GetCurrentProcess returns.
 */
#include "win/ProcessQuery.h"

#include <sys/utsname.h>

#include <cstring>
#include <fstream>
#include <string>

namespace win {

namespace {

// The ELF class of a program file: 1 for 32-bit, 2 for 64-bit, 0 when it cannot be read.
int ElfClassOf(const char* Path) {
  std::ifstream F(Path, std::ios::binary);
  char Ident[5] = {};
  if (!F.read(Ident, sizeof Ident) || std::memcmp(Ident, "\x7F" "ELF", 4) != 0) return 0;
  return Ident[4];
}

bool KernelIs64Bit() {
  utsname U{};
  if (uname(&U) != 0) return false;
  const std::string M = U.machine;
  return M == "x86_64" || M == "aarch64" || M == "ppc64" || M == "ppc64le" || M == "s390x" || M == "riscv64";
}

}  // namespace

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL IsWow64Process(HANDLE Process, BOOL* Wow64Process) {
  if (!Wow64Process) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (Process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Class 0, from a file that cannot be read, gives the answer 0 with success, just as a 64-bit
  // program does.
  const int Class = ElfClassOf("/proc/self/exe");
  *Wow64Process = Class == 1 && KernelIs64Bit() ? 1 : 0;
  return 1;
}

}  // namespace win
