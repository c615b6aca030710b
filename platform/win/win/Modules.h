#pragma once
// Modules: the libraries loaded into this process, as the Windows module calls see them, over the
// dynamic loader (dlopen, dl_iterate_phdr).
//
// A module handle (HMODULE) is opaque. It stands for one loaded ELF object, the program itself
// included, and stays the same while that object is loaded; nullptr is no module. FreeLibrary gives
// back one reference taken by LoadLibraryW or GetModuleHandleExW; the object is unloaded with its last
// reference, as the loader counts them.
//
// Names. Strings are UTF-8 (the "W" suffix is kept so that calling code reads as it was designed). A
// module's name is the file name of its path ("OrvanePenmark.dll"); its path is the full file name it
// was loaded from, of any length. A name without a '/' is a bare name, matched against the names of
// loaded modules without regard to case, as module names are on the original platform. A name with a
// '/' is a path: an absolute one names exactly one file, matched against module paths exactly.
//
// Library search (LoadLibraryW with a relative name): the folder set with SetDllDirectoryW, if any, then
// the directory of the running program. The current directory is never searched, so a file that happens
// to lie there cannot stand in for a library. Files are found by their exact name.
//
// Export tables. Some modules export routines under names that an ELF symbol cannot carry (the host's
// core package, whose names hold '@' and '$'). Such a module registers a table of names and addresses
// from its load routine and removes it in its unload routine; GetProcAddress consults the table before
// the module's ELF exports. The table of a module that is unloaded without removing it is dropped when
// FreeLibrary sees the module gone.
//
// Failing calls answer nullptr, 0 or false and leave the reason for GetLastError (per thread).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win/Types.h"

namespace win {

using BYTE = uint8_t;

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

inline constexpr DWORD MAX_PATH = 260;

// Result codes of the module calls, beside the common ones from win/Registry.h.
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;         // the snapshot has no further module
inline constexpr DWORD ERROR_BAD_LENGTH = 24;            // wrong dwSize, or the module list changed
                                                         // while the snapshot was taken
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;  // the text was cut to fit the buffer
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;        // no such module loaded, or no file found
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;       // the module exports no such name
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;       // the file was found but could not be loaded

DWORD GetLastError();
void SetLastError(DWORD Error);
// The dynamic loader's own words on the last failed load of this thread ("" when it gave none), for
// messages that must say why a library did not load.
std::string GetLastLoaderMessage();

// --- loading and lookup ---------------------------------------------------------------------------

// Loads a library, or takes one more reference on it when it is loaded already. An absolute path is
// loaded as given. A bare name that a loaded module carries is that module; any other relative name is
// searched for as described above. All references of the library are resolved at once.
HMODULE LoadLibraryW(const std::string& FileName);
// The file that LoadLibraryW would load for this name (for a loaded module, its path), or "" with the
// error when there is none. A caller that tests for a library before loading it asks here, so that it
// looks where loading looks and not in the current directory.
std::string SearchLibraryFile(const std::string& FileName);
// Gives back one reference. False for a handle that is not a loaded module or holds no reference.
bool FreeLibrary(HMODULE Module);

// The folder searched first for relative library names; empty clears it. It must be an absolute path
// (a relative one would mean the current directory): otherwise false and ERROR_INVALID_PARAMETER.
bool SetDllDirectoryW(const std::string& Folder);
std::string GetDllDirectoryW();
// The directory of the running program, without a trailing '/'.
std::string GetProgramDirectory();

// The loaded module with this name or path, without taking a reference; "" is the program.
HMODULE GetModuleHandleW(const std::string& ModuleName);

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;                 // never unloaded after this
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;  // no reference taken
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;        // only with the address form
// As GetModuleHandleW, but takes a reference (flags 0) that FreeLibrary gives back. *Module is nullptr
// when the call fails.
bool GetModuleHandleExW(DWORD Flags, const std::string& ModuleName, HMODULE* Module);
// The same for the module that contains Address (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS may be given
// or not). A module's load routine finds its own handle this way. It has a name of its own because an
// overload taking a pointer would catch every call that passes a name as a string literal.
bool GetModuleHandleExFromAddressW(DWORD Flags, const void* Address, HMODULE* Module);

// Copies the module's full path (nullptr: the program) into Buffer and answers its length. When the path
// does not fit, the copy is cut at a character boundary, ends with a NUL, the answer is Size and the
// error ERROR_INSUFFICIENT_BUFFER. Sizes count bytes of UTF-8. 0 for an unknown module.
DWORD GetModuleFileNameW(HMODULE Module, char* Buffer, DWORD Size);
// The module's full path (nullptr: the program) through GetModuleFileNameW, with a buffer that grows
// from MAX_PATH until the whole path fits; "" for an unknown module.
std::string GetModuleFileNameString(HMODULE Module);

// The address exported under Name: from the module's export table first, else the module's own dynamic
// symbols (a symbol that only a library the module depends on defines is not the module's export).
void* GetProcAddress(HMODULE Module, const std::string& Name);

using TExportTable = std::vector<std::pair<std::string, void*>>;
// Sets the module's export table, replacing an earlier one. False when Module is not loaded.
bool RegisterExportTable(HMODULE Module, TExportTable Entries);
void UnregisterExportTable(HMODULE Module);

// --- module snapshots -----------------------------------------------------------------------------

inline constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;
inline constexpr DWORD TH32CS_SNAPMODULE32 = 0x00000010;

struct MODULEENTRY32W {
  DWORD dwSize = 0;  // set to sizeof(MODULEENTRY32W) before Module32FirstW
  DWORD th32ProcessID = 0;
  BYTE* modBaseAddr = nullptr;  // lowest address of the module's mapped segments
  DWORD modBaseSize = 0;        // bytes from modBaseAddr to the end of the last segment
  HMODULE hModule = nullptr;
  std::string szModule;   // the module's name, "OrvanePenmark.dll"
  std::string szExePath;  // its full path, never cut
};

// Takes a snapshot of the modules of this process (ProcessID 0 or getpid()), in load order: the program
// first, then its libraries, then libraries loaded later, each in the order it was loaded. Flags must
// hold TH32CS_SNAPMODULE or TH32CS_SNAPMODULE32. Fails with ERROR_BAD_LENGTH when the module list
// changed while the snapshot was taken; another attempt will usually succeed.
HANDLE CreateToolhelp32Snapshot(DWORD Flags, DWORD ProcessID);
// The snapshot call repeated while it fails with ERROR_BAD_LENGTH, at most ModuleSnapshotAttempts times
// in all, so that a module list that keeps changing cannot hold the caller forever.
inline constexpr int ModuleSnapshotAttempts = 16;
HANDLE CreateToolhelp32SnapshotWithRetry(DWORD Flags, DWORD ProcessID);
bool Module32FirstW(HANDLE Snapshot, MODULEENTRY32W* Entry);
bool Module32NextW(HANDLE Snapshot, MODULEENTRY32W* Entry);
// Closes a snapshot, process or thread handle (win/Threads.h).
bool CloseHandle(HANDLE Object);

// Makes the next Count snapshot calls fail with ERROR_BAD_LENGTH, as if the module list had changed
// under each of them; 0 ends it. The second call answers how many of those failures are still to come.
void SetModuleSnapshotFailuresForTesting(int Count);
int PendingModuleSnapshotFailuresForTesting();

}  // namespace win
