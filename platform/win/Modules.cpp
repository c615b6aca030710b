/*
 * Offers module loading, symbol lookup and module snapshots on top of the dynamic loader. Lookups
 * read the list of loaded objects afresh through CurrentModules and then search it by handle or
 * name, so a handle that is no longer loaded is recognised instead of being passed on. Failures
 * show in the return value, with the reason in a per-thread error code. Export tables registered
 * by hand are consulted before the loader's own symbols. Snapshots are separate copies of the list
 * that live until CloseHandle. Three mutexes guard the library folder, the export tables and the
 * snapshots.
 */
#include "win/Modules.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "rtl/SysUtils.h"
#include "win/Threads.h"

// A module handle is the loader's link map of the object. With glibc that is also the handle dlopen
// answers, so dlsym and dlclose take it as it is, and handles found by walking the loaded objects equal
// those that loading answered.

namespace win {
namespace {

// Set on failure and not cleared on success, so read it only after a call has reported failure.
thread_local DWORD LastError = 0;
thread_local std::string LastLoaderMessage;

bool Fail(DWORD Error) {
  LastError = Error;
  return false;
}

// --- the loaded objects ---------------------------------------------------------------------------

struct TLoadedModule {
  HMODULE Handle = nullptr;
  std::string LoaderName;  // the name the loader knows it by ("" for the program)
  std::string Path;        // full path
  std::string Name;        // file name of the path
  uintptr_t Start = 0;
  size_t Size = 0;
  bool IsProgram = false;
};

std::string ReadProgramPath() {
  std::string Buffer(4096, '\0');
  for (;;) {
    ssize_t N = readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (N < 0) {
      return std::string();
    }
    // readlink neither ends the text with a zero nor reports a cut. A buffer filled to the brim
    // may hold a cut path, so it is doubled and read again.
    if (static_cast<size_t>(N) < Buffer.size()) {
      Buffer.resize(static_cast<size_t>(N));
      return Buffer;
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

struct TWalk {
  std::vector<TLoadedModule> Modules;
  std::vector<uintptr_t> Biases;
  // The loader's counts of objects loaded and unloaded so far; if both are equal before and after
  // a walk, the list stayed the same.
  unsigned long long Adds = 0;
  unsigned long long Subs = 0;
  bool First = true;
};

int CollectOne(dl_phdr_info* Info, size_t, void* Data) {
  auto* Walk = static_cast<TWalk*>(Data);
  bool IsFirst = Walk->First;
  if (IsFirst) {
    Walk->First = false;
    Walk->Adds = Info->dlpi_adds;
    Walk->Subs = Info->dlpi_subs;
  }
  const char* LoaderName = Info->dlpi_name ? Info->dlpi_name : "";
  // The program comes first with an empty name; objects without a file (the kernel's vDSO) have a
  // name without a '/'. Neither kind of nameless object is a module on disk, except the program.
  if (!(IsFirst && LoaderName[0] == '\0') && std::strchr(LoaderName, '/') == nullptr) {
    // Zero tells dl_iterate_phdr to go on; another value would end the walk with modules left out.
    return 0;
  }
  // Segments at 0x0 with size 0x1000 and at 0x3000 with size 0x500 give Low 0x0, High 0x3500 and a
  // module size of 0x3500.
  uintptr_t Low = UINTPTR_MAX;
  uintptr_t High = 0;
  for (ElfW(Half) I = 0; I < Info->dlpi_phnum; ++I) {
    const ElfW(Phdr)& P = Info->dlpi_phdr[I];
    if (P.p_type == PT_LOAD && P.p_memsz > 0) {
      Low = std::min<uintptr_t>(Low, P.p_vaddr);
      High = std::max<uintptr_t>(High, P.p_vaddr + P.p_memsz);
    }
  }
  if (Low == UINTPTR_MAX) {
    return 0;
  }
  TLoadedModule M;
  M.LoaderName = LoaderName;
  M.IsProgram = LoaderName[0] == '\0';
  M.Start = Info->dlpi_addr + Low;
  M.Size = High - Low;
  Walk->Modules.push_back(std::move(M));
  Walk->Biases.push_back(Info->dlpi_addr);
  return 0;
}

int ReadCounters(dl_phdr_info* Info, size_t, void* Data) {
  auto* Walk = static_cast<TWalk*>(Data);
  Walk->Adds = Info->dlpi_adds;
  Walk->Subs = Info->dlpi_subs;
  return 1;  // the counters are the same in every entry
}

// The loaded modules in load order. False when the list changed while it was read (an object was loaded
// or unloaded between the walk and the lookup of the handles).
bool CollectModules(std::vector<TLoadedModule>& Out) {
  TWalk Walk;
  dl_iterate_phdr(CollectOne, &Walk);
  std::string ProgramPath;
  for (size_t I = 0; I < Walk.Modules.size(); ++I) {
    TLoadedModule& M = Walk.Modules[I];
    Dl_info Info;
    link_map* Map = nullptr;
    // The walk does not give the link map, so it is looked up by the module's first address. A
    // different l_addr means another object has taken that address since the walk.
    if (dladdr1(reinterpret_cast<void*>(M.Start), &Info, reinterpret_cast<void**>(&Map),
                RTLD_DL_LINKMAP) == 0 ||
        Map == nullptr || Map->l_addr != Walk.Biases[I]) {
      return false;
    }
    M.Handle = reinterpret_cast<HMODULE>(Map);
    if (M.IsProgram) {
      if (ProgramPath.empty()) {
        ProgramPath = ReadProgramPath();
      }
      M.Path = ProgramPath;
    } else {
      M.Path = M.LoaderName;
    }
    M.Name = rtl::ExtractFileName(M.Path);
  }
  // Catches a load or unload that the checks above did not notice. The result is handed out only
  // when the counts agree, so Out is untouched on failure.
  TWalk After;
  dl_iterate_phdr(ReadCounters, &After);
  if (After.Adds != Walk.Adds || After.Subs != Walk.Subs) {
    return false;
  }
  Out = std::move(Walk.Modules);
  return true;
}

// The module list for a lookup: another reading when it changed under the first, within the bound.
bool CurrentModules(std::vector<TLoadedModule>& Out) {
  for (int Attempt = 0; Attempt < ModuleSnapshotAttempts; ++Attempt) {
    if (CollectModules(Out)) {
      return true;
    }
  }
  return Fail(ERROR_BAD_LENGTH);
}

// The answer points into Modules and is valid while that vector is alive and unchanged; the same
// goes for FindByName.
const TLoadedModule* FindByHandle(const std::vector<TLoadedModule>& Modules, HMODULE Module) {
  for (const TLoadedModule& M : Modules) {
    if (M.Handle == Module) {
      return &M;
    }
  }
  return nullptr;
}

const TLoadedModule* FindByName(const std::vector<TLoadedModule>& Modules, const std::string& Name) {
  for (const TLoadedModule& M : Modules) {
    // An empty name means the program, a name with a slash must equal the full path, and a bare
    // name is compared with the file name alone. The first match in load order wins.
    if (Name.empty() ? M.IsProgram
                     : Name.find('/') != std::string::npos ? M.Path == Name
                                                           : rtl::SameText(M.Name, Name)) {
      return &M;
    }
  }
  return nullptr;
}

// One more reference on a loaded module, without loading anything.
bool TakeReference(const TLoadedModule& M, bool Pin) {
  // RTLD_NOLOAD makes dlopen raise the count of an object that is present and fail otherwise.
  // RTLD_NODELETE makes a pin permanent, as later dlclose calls no longer unload the object.
  void* Handle = M.IsProgram ? dlopen(nullptr, RTLD_LAZY)
                             : dlopen(M.LoaderName.c_str(),
                                      RTLD_LAZY | RTLD_NOLOAD | (Pin ? RTLD_NODELETE : 0));
  if (Handle == nullptr) {
    return Fail(ERROR_MOD_NOT_FOUND);  // unloaded meanwhile
  }
  // The name now leads to another object than the one looked up, so the reference just taken is
  // given back.
  if (Handle != static_cast<void*>(M.Handle)) {
    dlclose(Handle);
    return Fail(ERROR_MOD_NOT_FOUND);
  }
  return true;
}

bool IsRegularFile(const std::string& Path) {
  struct stat St;
  return stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

std::string JoinPath(const std::string& Folder, const std::string& Name) {
  return rtl::IncludeTrailingPathDelimiter(Folder) + Name;
}

// Process-wide state. The containers are never freed, so that modules unloading at exit may still
// reach them after this library's own teardown has started.
std::mutex DllDirectoryLock;
std::string* DllDirectory = nullptr;

struct TRegisteredTable {
  HMODULE Module;
  std::string Path;  // tells a later module at the same handle from the one that registered
  TExportTable Entries;
};
std::mutex ExportTablesLock;
std::vector<TRegisteredTable>* ExportTables = nullptr;

// Created on first use without a lock of its own: callers hold ExportTablesLock.
std::vector<TRegisteredTable>& Tables() {
  if (ExportTables == nullptr) {
    ExportTables = new std::vector<TRegisteredTable>;
  }
  return *ExportTables;
}

void DropTablesOfUnloadedModules() {
  std::vector<TLoadedModule> Modules;
  // The list is read before ExportTablesLock is taken, so these loader calls do not run under that
  // lock. If it cannot be read the tables stay, and GetProcAddress still compares paths before
  // using one.
  if (!CurrentModules(Modules)) {
    return;
  }
  std::lock_guard Guard(ExportTablesLock);
  std::erase_if(Tables(), [&](const TRegisteredTable& T) {
    const TLoadedModule* M = FindByHandle(Modules, T.Module);
    return M == nullptr || M->Path != T.Path;
  });
}

// --- snapshots ------------------------------------------------------------------------------------

// A snapshot handle is valid while it is in the list of live snapshots.
struct TSnapshot {
  std::vector<MODULEENTRY32W> Entries;
  size_t Next = 0;
};

std::mutex SnapshotsLock;
std::vector<TSnapshot*>* LiveSnapshots = nullptr;
std::atomic<int> SnapshotFailures{0};

std::vector<TSnapshot*>& Snapshots() {
  if (LiveSnapshots == nullptr) {
    LiveSnapshots = new std::vector<TSnapshot*>;
  }
  return *LiveSnapshots;
}

// Under SnapshotsLock: the snapshot behind a handle, or nullptr for anything else.
TSnapshot* SnapshotOf(HANDLE Object) {
  auto& All = Snapshots();
  // Compares the handle's value and does not follow it, so an arbitrary handle can be looked up.
  auto It = std::find(All.begin(), All.end(), static_cast<TSnapshot*>(Object));
  return It == All.end() ? nullptr : *It;
}

bool CopyEntry(TSnapshot* S, MODULEENTRY32W* Entry) {
  // At the end Next stays where it is, so further reads keep failing until Module32FirstW rewinds.
  if (S->Next >= S->Entries.size()) {
    return Fail(ERROR_NO_MORE_FILES);
  }
  *Entry = S->Entries[S->Next++];
  return true;
}

}  // namespace

DWORD GetLastError() { return LastError; }

void SetLastError(DWORD Error) { LastError = Error; }

std::string GetLastLoaderMessage() { return LastLoaderMessage; }

// --- loading and lookup ---------------------------------------------------------------------------

std::string GetProgramDirectory() { return rtl::ExtractFileDir(ReadProgramPath()); }

bool SetDllDirectoryW(const std::string& Folder) {
  // A relative folder would change its meaning with the working directory. An empty one is
  // accepted and takes this folder out of the search.
  if (!Folder.empty() && Folder[0] != '/') {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::lock_guard Guard(DllDirectoryLock);
  if (DllDirectory == nullptr) {
    DllDirectory = new std::string;
  }
  *DllDirectory = Folder;
  return true;
}

std::string GetDllDirectoryW() {
  std::lock_guard Guard(DllDirectoryLock);
  return DllDirectory ? *DllDirectory : std::string();
}

namespace {

// Where a library name leads: a loaded module (a bare name that a loaded module carries), a file to
// load, or nothing (Path empty, Loaded false, with the error set).
struct TLibraryLocation {
  bool Loaded = false;
  TLoadedModule Module;
  std::string Path;
};

bool LocateLibrary(const std::string& FileName, TLibraryLocation& Out) {
  if (FileName.empty()) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (FileName[0] == '/') {
    Out.Path = FileName;
  } else {
    // A bare name is first matched against loaded modules. A relative name with a slash skips that
    // step, and both kinds are then looked for in the set folder and next to the program, not in
    // the working directory.
    if (FileName.find('/') == std::string::npos) {
      std::vector<TLoadedModule> Modules;
      if (!CurrentModules(Modules)) {
        return false;
      }
      if (const TLoadedModule* M = FindByName(Modules, FileName)) {
        Out.Loaded = true;
        Out.Module = *M;
        Out.Path = M->Path;
        return true;
      }
    }
    for (const std::string& Folder : {GetDllDirectoryW(), GetProgramDirectory()}) {
      if (!Folder.empty() && IsRegularFile(JoinPath(Folder, FileName))) {
        Out.Path = JoinPath(Folder, FileName);
        break;
      }
    }
  }
  if (Out.Path.empty() || !IsRegularFile(Out.Path)) {
    Out.Path.clear();
    return Fail(ERROR_MOD_NOT_FOUND);
  }
  return true;
}

}  // namespace

// Answers the path LoadLibraryW would use, without loading anything or taking a reference.
std::string SearchLibraryFile(const std::string& FileName) {
  TLibraryLocation Location;
  return LocateLibrary(FileName, Location) ? Location.Path : std::string();
}

HMODULE LoadLibraryW(const std::string& FileName) {
  LastLoaderMessage.clear();
  TLibraryLocation Location;
  if (!LocateLibrary(FileName, Location)) {
    return nullptr;
  }
  if (Location.Loaded) {
    // An already loaded module gains a reference too, so each successful call needs its own
    // FreeLibrary.
    return TakeReference(Location.Module, false) ? Location.Module.Handle : nullptr;
  }
  dlerror();
  // RTLD_NOW makes missing functions fail here, where they can be reported, rather than at the
  // first call. RTLD_LOCAL keeps the module's symbols from being used to resolve libraries loaded
  // later.
  void* Handle = dlopen(Location.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Handle == nullptr) {
    const char* Message = dlerror();
    LastLoaderMessage = Message ? Message : "";
    Fail(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  return static_cast<HMODULE>(Handle);
}

bool FreeLibrary(HMODULE Module) {
  std::vector<TLoadedModule> Modules;
  if (!CurrentModules(Modules)) {
    return false;
  }
  // dlclose must get a genuine handle, so anything not in the current list is turned away first.
  if (Module == nullptr || FindByHandle(Modules, Module) == nullptr) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  dlerror();
  if (dlclose(Module) != 0) {
    const char* Message = dlerror();
    LastLoaderMessage = Message ? Message : "";
    return Fail(ERROR_INVALID_HANDLE);  // a module that holds no reference of ours
  }
  // The module may stay loaded through other references; tables are dropped just for those that
  // are gone or replaced.
  DropTablesOfUnloadedModules();
  return true;
}

HMODULE GetModuleHandleW(const std::string& ModuleName) {
  std::vector<TLoadedModule> Modules;
  if (!CurrentModules(Modules)) {
    return nullptr;
  }
  if (const TLoadedModule* M = FindByName(Modules, ModuleName)) {
    // No reference is taken, so the handle holds good only while something else keeps the module
    // loaded.
    return M->Handle;
  }
  Fail(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

namespace {

bool FinishModuleHandleEx(DWORD Flags, const TLoadedModule* M, HMODULE* Module) {
  if (M == nullptr) {
    return Fail(ERROR_MOD_NOT_FOUND);
  }
  if ((Flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0 &&
      !TakeReference(*M, (Flags & GET_MODULE_HANDLE_EX_FLAG_PIN) != 0)) {
    return false;
  }
  *Module = M->Handle;
  return true;
}

bool ModuleHandleExFlagsValid(DWORD Flags, DWORD Allowed) {
  constexpr DWORD Both = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  // Pinning works through taking a reference, which the unchanged flag skips, so both together are
  // refused.
  return (Flags & ~Allowed) == 0 && (Flags & Both) != Both;
}

}  // namespace

bool GetModuleHandleExW(DWORD Flags, const std::string& ModuleName, HMODULE* Module) {
  if (Module == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *Module = nullptr;
  if (!ModuleHandleExFlagsValid(Flags, GET_MODULE_HANDLE_EX_FLAG_PIN |
                                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::vector<TLoadedModule> Modules;
  if (!CurrentModules(Modules)) {
    return false;
  }
  return FinishModuleHandleEx(Flags, FindByName(Modules, ModuleName), Module);
}

bool GetModuleHandleExFromAddressW(DWORD Flags, const void* Address, HMODULE* Module) {
  if (Module == nullptr) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *Module = nullptr;
  if (!ModuleHandleExFlagsValid(Flags, GET_MODULE_HANDLE_EX_FLAG_PIN |
                                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                                           GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  Dl_info Info;
  link_map* Map = nullptr;
  if (dladdr1(Address, &Info, reinterpret_cast<void**>(&Map), RTLD_DL_LINKMAP) == 0 || Map == nullptr) {
    return Fail(ERROR_MOD_NOT_FOUND);
  }
  std::vector<TLoadedModule> Modules;
  if (!CurrentModules(Modules)) {
    return false;
  }
  // The object that contains the address still has to be in the module list, so an address in the
  // kernel's vDSO, which CollectOne leaves out, is not found.
  return FinishModuleHandleEx(Flags, FindByHandle(Modules, reinterpret_cast<HMODULE>(Map)), Module);
}

DWORD GetModuleFileNameW(HMODULE Module, char* Buffer, DWORD Size) {
  std::vector<TLoadedModule> Modules;
  if (!CurrentModules(Modules)) {
    return 0;
  }
  const TLoadedModule* M = nullptr;
  if (Module == nullptr) {
    M = FindByName(Modules, std::string());
  } else {
    M = FindByHandle(Modules, Module);
  }
  if (M == nullptr) {
    Fail(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (Buffer == nullptr || Size == 0) {
    Fail(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string& Path = M->Path;
  // Strictly less leaves room for the closing zero, which the returned length does not count.
  if (Path.size() < Size) {
    std::memcpy(Buffer, Path.data(), Path.size());
    Buffer[Path.size()] = '\0';
    return static_cast<DWORD>(Path.size());
  }
  // Cut before the character that does not fit whole, never inside its UTF-8 sequence.
  size_t N = Size - 1;
  // Path[N] is the first byte left out. With a two-byte character at offsets 4 and 5 and Size 6, N
  // starts at 5, a continuation byte, and drops to 4, so the whole character goes.
  while (N > 0 && (static_cast<unsigned char>(Path[N]) & 0xC0) == 0x80) {
    --N;
  }
  std::memcpy(Buffer, Path.data(), N);
  Buffer[N] = '\0';
  Fail(ERROR_INSUFFICIENT_BUFFER);
  // Size itself, even if fewer bytes were written, is the sign of a cut path; a path that fits
  // gives less.
  return Size;
}

std::string GetModuleFileNameString(HMODULE Module) {
  std::string Buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD Size = static_cast<DWORD>(Buffer.size());
    const DWORD Length = GetModuleFileNameW(Module, Buffer.data(), Size);
    if (Length == 0) {
      return std::string();
    }
    if (Length < Size) {
      Buffer.resize(Length);
      return Buffer;
    }
    Buffer.assign(Buffer.size() * 2, '\0');  // cut: a cut path would name another file
  }
}

void* GetProcAddress(HMODULE Module, const std::string& Name) {
  std::vector<TLoadedModule> Modules;
  if (!CurrentModules(Modules)) {
    return nullptr;
  }
  const TLoadedModule* M = Module ? FindByHandle(Modules, Module) : nullptr;
  if (M == nullptr) {
    Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  {
    std::lock_guard Guard(ExportTablesLock);
    for (const TRegisteredTable& T : Tables()) {
      // Registered entries win over the loader's symbols; a name missing from them falls through
      // to dlsym.
      if (T.Module == Module && T.Path == M->Path) {
        for (const auto& [EntryName, Address] : T.Entries) {
          if (EntryName == Name) {
            return Address;
          }
        }
      }
    }
  }
  dlerror();
  void* Address = dlsym(Module, Name.c_str());
  if (Address != nullptr) {
    // dlsym also searches the libraries the module depends on; only the module's own symbols count.
    Dl_info Info;
    link_map* Owner = nullptr;
    if (dladdr1(Address, &Info, reinterpret_cast<void**>(&Owner), RTLD_DL_LINKMAP) != 0 &&
        reinterpret_cast<HMODULE>(Owner) == Module) {
      return Address;
    }
  }
  Fail(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

bool RegisterExportTable(HMODULE Module, TExportTable Entries) {
  std::vector<TLoadedModule> Modules;
  if (!CurrentModules(Modules)) {
    return false;
  }
  const TLoadedModule* M = Module ? FindByHandle(Modules, Module) : nullptr;
  if (M == nullptr) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  std::lock_guard Guard(ExportTablesLock);
  auto& All = Tables();
  // Drops an earlier table for this handle whatever its path, so a module has one table at most
  // and registering again replaces it.
  std::erase_if(All, [&](const TRegisteredTable& T) { return T.Module == Module; });
  All.push_back(TRegisteredTable{Module, M->Path, std::move(Entries)});
  return true;
}

void UnregisterExportTable(HMODULE Module) {
  std::lock_guard Guard(ExportTablesLock);
  std::erase_if(Tables(), [&](const TRegisteredTable& T) { return T.Module == Module; });
}

// --- module snapshots -----------------------------------------------------------------------------

HANDLE CreateToolhelp32Snapshot(DWORD Flags, DWORD ProcessID) {
  // At least one module flag is needed, and the process must be this one, given as its id or as 0.
  if ((Flags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) == 0 ||
      (ProcessID != 0 && ProcessID != static_cast<DWORD>(getpid()))) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Uses up one simulated failure if there is any. A failed exchange reloads Pending, so parallel
  // calls cannot take the same one. With a count of 2, two calls fail and the third reads the
  // modules.
  int Pending = SnapshotFailures.load();
  while (Pending > 0 && !SnapshotFailures.compare_exchange_weak(Pending, Pending - 1)) {
  }
  std::vector<TLoadedModule> Modules;
  // One reading without retry: a list that changed meanwhile is reported as ERROR_BAD_LENGTH, and
  // the caller decides whether to repeat.
  if (Pending > 0 || !CollectModules(Modules)) {
    Fail(ERROR_BAD_LENGTH);
    return INVALID_HANDLE_VALUE;
  }
  auto* S = new TSnapshot;
  DWORD Pid = static_cast<DWORD>(getpid());
  for (const TLoadedModule& M : Modules) {
    MODULEENTRY32W E;
    E.dwSize = sizeof(MODULEENTRY32W);
    E.th32ProcessID = Pid;
    E.modBaseAddr = reinterpret_cast<BYTE*>(M.Start);
    E.modBaseSize = static_cast<DWORD>(std::min<size_t>(M.Size, UINT32_MAX));
    E.hModule = M.Handle;
    E.szModule = M.Name;
    E.szExePath = M.Path;
    S->Entries.push_back(std::move(E));
  }
  std::lock_guard Guard(SnapshotsLock);
  // From here the list owns the snapshot and its address is the handle; CloseHandle deletes it.
  Snapshots().push_back(S);
  return S;
}

HANDLE CreateToolhelp32SnapshotWithRetry(DWORD Flags, DWORD ProcessID) {
  HANDLE Snapshot = INVALID_HANDLE_VALUE;
  for (int Attempt = 0; Attempt < ModuleSnapshotAttempts; ++Attempt) {
    Snapshot = CreateToolhelp32Snapshot(Flags, ProcessID);
    // Repeats just for ERROR_BAD_LENGTH; wrong arguments would fail the same way again.
    if (Snapshot != INVALID_HANDLE_VALUE || GetLastError() != ERROR_BAD_LENGTH) {
      break;
    }
  }
  return Snapshot;
}

bool Module32FirstW(HANDLE Snapshot, MODULEENTRY32W* Entry) {
  std::lock_guard Guard(SnapshotsLock);
  TSnapshot* S = SnapshotOf(Snapshot);
  if (S == nullptr) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  // The caller fills in dwSize before the first call. Copied entries carry the same size, so the
  // structure can go straight into Module32NextW.
  if (Entry == nullptr || Entry->dwSize != sizeof(MODULEENTRY32W)) {
    return Fail(ERROR_BAD_LENGTH);
  }
  S->Next = 0;
  return CopyEntry(S, Entry);
}

bool Module32NextW(HANDLE Snapshot, MODULEENTRY32W* Entry) {
  std::lock_guard Guard(SnapshotsLock);
  TSnapshot* S = SnapshotOf(Snapshot);
  if (S == nullptr) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  if (Entry == nullptr || Entry->dwSize != sizeof(MODULEENTRY32W)) {
    return Fail(ERROR_BAD_LENGTH);
  }
  return CopyEntry(S, Entry);
}

bool CloseHandle(HANDLE Object) {
  TSnapshot* S = nullptr;
  {
    std::lock_guard Guard(SnapshotsLock);
    S = SnapshotOf(Object);
    if (S == nullptr) {
      // Process and thread handles are the thread layer's.
      return detail::CloseKernelObjectHandle(Object) || Fail(ERROR_INVALID_HANDLE);
    }
    // Taken off the list under the lock, so no reader can find it any more, and earlier readers
    // have finished, as they hold the lock throughout. The deletion can then wait until the lock
    // is released.
    std::erase(Snapshots(), S);
  }
  delete S;
  return true;
}

// The count affects CreateToolhelp32Snapshot and its retrying form; lookups through CurrentModules
// are not made to fail. A negative count becomes 0.
void SetModuleSnapshotFailuresForTesting(int Count) { SnapshotFailures = std::max(Count, 0); }

int PendingModuleSnapshotFailuresForTesting() { return SnapshotFailures.load(); }

}  // namespace win
