#pragma once
// What the system says about a process: whether it runs under 32-bit emulation on a 64-bit system.
// The process is named by a handle; the current process by the pseudo handle GetCurrentProcess
// answers. A 32-bit program runs emulated when the kernel is a 64-bit one (its machine is one of the
// 64-bit kinds), as a 32-bit program does on the original platform's 64-bit systems.
#include "win/Modules.h"
#include "win/Types.h"

namespace win {

// The pseudo handle of the current process ((HANDLE)-1, as on the original platform).
HANDLE GetCurrentProcess();
// Stores whether the process runs emulated into *Wow64Process and answers TRUE; FALSE with
// ERROR_INVALID_HANDLE for a handle that names no process known here, ERROR_INVALID_PARAMETER for a nil
// result pointer.
BOOL IsWow64Process(HANDLE Process, BOOL* Wow64Process);

}  // namespace win
