/*
 * Finds or loads the editor library, binds its six exports to global function pointers and lets go
 * of both at the end. InitializeOvPenmarkLoader first gets the module into GLibrary and then looks
 * the exports up in it; FinalizeOvPenmarkLoader goes the other way round. The Bound functions are
 * the null-tolerant way to call through the cells, and the folder and module-list functions serve
 * LoadPenmarkLibrary in choosing which file or loaded module to use.
 */
#include "Loomwatch/Source/OvPenmarkLoader.h"

#include <exception>

#include "Shared/OvModuleUtils.h"
#include "rtl/SysUtils.h"
#include "win/Registry.h"

namespace loomwatch {

TGetEditorNotifierProc GetEditorNotifier = nullptr;
TGetEditorPainterProc GetEditorPainter = nullptr;
TGetEditorOptionsProc GetEditorOptions = nullptr;
TGetAttributionProc GetAttribution = nullptr;
TGetEditorNotifierProc GetEditorNotifierNoCreate = nullptr;
TGetEditorPainterProc GetEditorPainterNoCreate = nullptr;

namespace {

// Owns one counted reference on the library, taken by LoadPenmarkLibrary and given back by
// UnloadPenmark.
win::HMODULE GLibrary = nullptr;

// A missing export leaves Cell null, which BindPenmarkFunctions checks afterwards. The cast checks
// nothing, so TProc must match the export's real signature.
template <class TProc>
void Bind(TProc& Cell, const char* Name) {
  Cell = reinterpret_cast<TProc>(win::GetProcAddress(GLibrary, Name));
}

}  // namespace

win::HMODULE PenmarkLibrary() { return GLibrary; }

// Asks for the module that contains this function's own address. The flag leaves the reference
// count alone, so callers must not free the handle.
win::HMODULE PluginModule() {
  win::HMODULE Own = nullptr;
  win::GetModuleHandleExFromAddressW(win::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     reinterpret_cast<const void*>(&PluginModule), &Own);
  return Own;
}

// The export hands over a counted reference, and Adopt takes it without adding another; a plain
// IPtr made from N would leak one.
rtl::IPtr<penmark::IOvEditorNotifier> BoundEditorNotifier() {
  penmark::IOvEditorNotifier* N = nullptr;
  if (GetEditorNotifier) GetEditorNotifier(&N);
  return rtl::IPtr<penmark::IOvEditorNotifier>::Adopt(N);
}

rtl::IPtr<penmark::IOvEditorOptions> BoundEditorOptions() {
  penmark::IOvEditorOptions* O = nullptr;
  if (GetEditorOptions) GetEditorOptions(&O);
  return rtl::IPtr<penmark::IOvEditorOptions>::Adopt(O);
}

rtl::IPtr<penmark::IOvEditorPainter> BoundEditorPainter() {
  penmark::IOvEditorPainter* P = nullptr;
  if (GetEditorPainter) GetEditorPainter(&P);
  return rtl::IPtr<penmark::IOvEditorPainter>::Adopt(P);
}

std::string ReadLibraryFolder() {
  win::TRegistry Reg(win::KEY_READ);
  Reg.SetRootKey(win::HKEY_CURRENT_USER);
  try {
    if (!Reg.KeyExists(PenmarkCoreKey) || !Reg.OpenKeyReadOnly(PenmarkCoreKey)) return "";
    const std::string Folder = Reg.ReadString(PenmarkPathValue);
    // An empty value stays empty, because an added delimiter would make it look like a configured
    // folder to LibrarySearchFolder.
    return Folder.empty() ? std::string() : rtl::IncludeTrailingPathDelimiter(Folder);
  } catch (const std::exception&) {
    return "";  // a value of another type configures nothing
  }
}

std::string LibrarySearchFolder() {
  const std::string Own = rtl::ExtractFilePath(penmark::ModuleFileName(PluginModule()));
  const std::string Configured = ReadLibraryFolder();
  if (Configured.empty()) return Own;
  return Configured.front() == '/' ? Configured : rtl::IncludeTrailingPathDelimiter(rtl::ExpandFileName(Own + Configured));
}

void GetLoadedModules(TModuleList& List) {
  win::HANDLE Snapshot = win::CreateToolhelp32SnapshotWithRetry(win::TH32CS_SNAPMODULE, 0);
  OV_ASSERT(Snapshot != win::INVALID_HANDLE_VALUE, "Could not get IDE loaded module list");
  // The snapshot handle is closed on both ways out, since growing List can throw.
  try {
    win::MODULEENTRY32W Entry;
    // Module32FirstW requires the structure's size to be set before the call.
    Entry.dwSize = sizeof(Entry);
    for (bool More = win::Module32FirstW(Snapshot, &Entry); More; More = win::Module32NextW(Snapshot, &Entry))
      List.emplace_back(Entry.szModule.substr(0, 256), Entry.hModule);
  } catch (...) {
    win::CloseHandle(Snapshot);
    throw;
  }
  win::CloseHandle(Snapshot);
}

win::HMODULE MatchLoadedModule(const TModuleList& List, const std::string& BaseName) {
  const std::string Base = rtl::AnsiLowerCase(BaseName);
  win::HMODULE Found = nullptr;
  // Only the start of the name is compared: "OrvanePenmark" matches "orvanepenmark_xbrevania.dll",
  // while a name shorter than Base cannot match. The loop runs on after a match, so a later one
  // replaces it.
  for (const auto& [Name, Handle] : List)
    if (rtl::AnsiLowerCase(Name).compare(0, Base.size(), Base) == 0) Found = Handle;
  return Found;
}

win::HMODULE FindLoadedModule(const std::string& BaseName) {
  TModuleList List;
  GetLoadedModules(List);
  return MatchLoadedModule(List, BaseName);
}

win::HMODULE LoadPenmarkLibrary(const std::string& BaseName) {
  win::HMODULE Library = nullptr;
  std::string FileName;
  // Either branch leaves one counted reference in Library, so the unload is the same for both.
  if (win::HMODULE Loaded = FindLoadedModule(BaseName)) {
    // One more reference on the module that is there already, given back at unload.
    win::GetModuleHandleExW(0, penmark::ModuleFileName(Loaded), &Library);
  } else {
    const std::string Folder = LibrarySearchFolder();
    FileName = BaseName + "_" + PenmarkPlatform + ".dll";
    if (!rtl::FileExists(Folder + FileName)) FileName = BaseName + ".dll";
    Library = win::LoadLibraryW(Folder + FileName);
  }
  // Catches a failure of either branch, so a null handle never reaches GLibrary through
  // LoadPenmark.
  if (!Library)
    throw EModuleLoadException("Could not load " + BaseName + " library for platform " + PenmarkPlatform + ".\r" +
                               "Search path: " + LibrarySearchFolder() + "\r" + "DLL name: " + FileName);
  return Library;
}

void LoadPenmark() { GLibrary = LoadPenmarkLibrary(PenmarkBaseName); }

void BindPenmarkFunctions() {
  if (!GLibrary) return;
  Bind(GetEditorNotifier, "GetEditorNotifier");
  Bind(GetEditorPainter, "GetEditorPainter");
  Bind(GetEditorOptions, "GetEditorOptions");
  Bind(GetAttribution, "GetAttribution");
  Bind(GetEditorNotifierNoCreate, "GetEditorNotifierNoCreate");
  Bind(GetEditorPainterNoCreate, "GetEditorPainterNoCreate");
  // One missing export fails the whole binding. After a normal return with a library loaded, all
  // six cells can be called.
  if (!GetEditorNotifier || !GetEditorPainter || !GetEditorOptions || !GetAttribution || !GetEditorNotifierNoCreate ||
      !GetEditorPainterNoCreate)
    throw rtl::Exception("Unable to load one or more methods from OrvanePenmark.dll");
}

// Must run before UnloadPenmark, because the cells point into the library's code.
void ClearPenmarkFunctions() {
  GetEditorNotifier = nullptr;
  GetEditorPainter = nullptr;
  GetEditorOptions = nullptr;
  GetAttribution = nullptr;
  GetEditorNotifierNoCreate = nullptr;
  GetEditorPainterNoCreate = nullptr;
}

void UnloadPenmark() {
  if (GLibrary) win::FreeLibrary(GLibrary);
  // Cleared so that a second call does not give back a reference that is no longer held.
  GLibrary = nullptr;
}

void InitializeOvPenmarkLoader() {
  GLibrary = nullptr;
  ClearPenmarkFunctions();
  LoadPenmark();
  BindPenmarkFunctions();
}

void FinalizeOvPenmarkLoader() {
  try {
    ClearPenmarkFunctions();
    UnloadPenmark();
  } catch (const std::exception&) {
  }
}

}  // namespace loomwatch
