#pragma once
// Module resources: named pieces of data that a module carries in its own file (bitmaps, cursors,
// raw data), found by module, name and type as the Windows resource calls find them.
//
// A module gets its resources at build time (cmake/OvResources.cmake, ov_module_resources): the files
// are compiled into it as a table, which the module exports under the name ModuleResourcesExport. The
// calls below ask the module (and only that module, not the libraries it depends on) for that table.
// Names and types are compared without regard to ASCII case, as resource names are on the original
// platform. The data lives as long as the module is loaded; "loading" and "locking" only hand it out.
#include <cstdint>
#include <string>

#include "win/Modules.h"
#include "win/VersionInfo.h"

namespace win {

// One resource as the module's table holds it.
struct TModuleResource {
  const char* Type;
  const char* Name;
  const unsigned char* Data;
  uint32_t Size;
};
struct TModuleResourceTable {
  uint32_t Count;
  const TModuleResource* Entries;
};
// The export through which a module hands out its table: const TModuleResourceTable* (void).
inline constexpr char ModuleResourcesExport[] = "OvModuleResources";
using TModuleResourcesProc = const TModuleResourceTable* (*)();

// Resource types. A bitmap resource holds a PNG picture; a cursor resource holds a PNG picture whose
// hot spot is its centre.
inline constexpr char RT_BITMAP[] = "BITMAP";
inline constexpr char RT_CURSOR[] = "CURSOR";
inline constexpr char RT_RCDATA[] = "RCDATA";

inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

using HRSRC = const TModuleResource*;
using HGLOBAL = const TModuleResource*;

// The resource Name of type Type in Module (nullptr: the program's own file); nullptr with
// ERROR_INVALID_HANDLE (no such module), ERROR_RESOURCE_TYPE_NOT_FOUND (the module carries no
// resources, or none of that type) or ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceW(HMODULE Module, const std::string& Name, const std::string& Type);
HGLOBAL LoadResource(HMODULE Module, HRSRC ResInfo);
DWORD SizeofResource(HMODULE Module, HRSRC ResInfo);
const void* LockResource(HGLOBAL ResData);

}  // namespace win
