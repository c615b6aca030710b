#pragma once
// Binds the editor library OrvanePenmark, through which the debugger plug-in reaches every editor
// service: the first of the plug-in's units to initialize, the last to finalize.
//
// Binding: a module of this process whose name starts with "OrvanePenmark" (without regard to case;
// the last in the module snapshot wins) is taken with one more reference. Otherwise the library is
// loaded from one folder: the one configured in HKEY_CURRENT_USER "Software\Orvane\Core" value "Path"
// (a relative folder counts from the plug-in's own folder), or, when none is configured, the
// plug-in's own folder. There the file OrvanePenmark_XBrevania.dll is taken when it exists, else
// OrvanePenmark.dll. Nothing is looked for in the current directory or through the library search,
// and an empty "Path" means no folder is configured (not the root).
//
// The six exports are then bound by name. No library: EModuleLoadException; a missing export:
// Exception "Unable to load one or more methods from OrvanePenmark.dll". Either leaves the
// initialization, so the plug-in does not load.
//
// The cells are valid from the end of the initialization to the finalization; callers that may run
// after it (destructors of subscribers) test the GetEditorNotifier or GetEditorPainter cell first.
#include <string>
#include <utility>
#include <vector>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/Exceptions.h"
#include "win/Modules.h"

namespace loomwatch {

OV_EXCEPTION_CLASS(EModuleLoadException, rtl::Exception);

inline constexpr char PenmarkBaseName[] = "OrvanePenmark";
inline constexpr char PenmarkPlatform[] = "XBrevania";
inline constexpr char PenmarkCoreKey[] = "Software\\Orvane\\Core";
inline constexpr char PenmarkPathValue[] = "Path";

// The exports' types: each stores a counted reference (nil for none) into the caller's variable,
// releasing what it held.
using TGetEditorNotifierProc = void (*)(penmark::IOvEditorNotifier** Out);
using TGetEditorPainterProc = void (*)(penmark::IOvEditorPainter** Out);
using TGetEditorOptionsProc = void (*)(penmark::IOvEditorOptions** Out);
using TGetAttributionProc = void (*)(std::string& Out);

// The bound cells (nil while unbound).
extern TGetEditorNotifierProc GetEditorNotifier;
extern TGetEditorPainterProc GetEditorPainter;
extern TGetEditorOptionsProc GetEditorOptions;
extern TGetAttributionProc GetAttribution;
extern TGetEditorNotifierProc GetEditorNotifierNoCreate;
extern TGetEditorPainterProc GetEditorPainterNoCreate;
// The bound library module (nil while none).
win::HMODULE PenmarkLibrary();
// The module this code is part of: the plug-in (in tests, the program that links it).
win::HMODULE PluginModule();
// The library's editor notifier and painter through the cells; nil while the cells are unbound.
rtl::IPtr<penmark::IOvEditorNotifier> BoundEditorNotifier();
rtl::IPtr<penmark::IOvEditorPainter> BoundEditorPainter();
rtl::IPtr<penmark::IOvEditorOptions> BoundEditorOptions();

using TModuleList = std::vector<std::pair<std::string, win::HMODULE>>;

// The folder configured for the library, with a path delimiter appended; "" when none is configured.
std::string ReadLibraryFolder();
// The folder the library is loaded from when it is not loaded yet (see above), with a delimiter.
std::string LibrarySearchFolder();
// Every module of this process, in snapshot order: name and handle. Assertion failure "Could not
// get IDE loaded module list" when no snapshot can be taken.
void GetLoadedModules(TModuleList& List);
// The handle of the last module in List whose name begins with BaseName (case ignored); nil for none.
win::HMODULE MatchLoadedModule(const TModuleList& List, const std::string& BaseName);
win::HMODULE FindLoadedModule(const std::string& BaseName);
// Finds or loads the library (see above); EModuleLoadException when there is none.
win::HMODULE LoadPenmarkLibrary(const std::string& BaseName);
void LoadPenmark();
void BindPenmarkFunctions();
void ClearPenmarkFunctions();
void UnloadPenmark();

// The unit's initialization (LoadPenmark, BindPenmarkFunctions) and finalization (ClearPenmarkFunctions,
// UnloadPenmark, errors swallowed).
void InitializeOvPenmarkLoader();
void FinalizeOvPenmarkLoader();

}  // namespace loomwatch
