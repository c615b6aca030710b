// The runtime package's load and unload routine: runs the units' initializations in their order when
// the package is loaded and their finalizations in the reverse order when it is unloaded, so the
// package's classes are creatable by name exactly while it is loaded. Built into the packages only;
// programs that link the units' library directly initialize the units themselves.
//
// The macOS package also picks its translated messages when it loads: the resource module beside it
// that matches the user's language (libwardlingrtl.<locale>, then libwardlingrtl.<language>), English
// when there is none.
//
// The package also exports the canvas factories by name, for hosts that load it (the GDI+ one from
// the Windows package only); each hands out a counted reference.
#include "beacon/package/WardlingRtlUnits.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#ifdef OV_WARDLING_GDIP
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#endif
#ifdef OV_WARDLING_RESOURCE_MODULES
#include <string>

#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include "win/Modules.h"
#include "win/Resources.h"
#endif

extern "C" __attribute__((visibility("default"))) void CreateFMXCanvas(wardling::ICanvas** Out) {
  *Out = wardling::CreateFMXCanvas().Detach();
}

#ifdef OV_WARDLING_GDIP
extern "C" __attribute__((visibility("default"))) void CreateGDIPCanvas(wardling::ICanvas** Out) {
  *Out = wardling::CreateGDIPCanvas().Detach();
}
#endif

namespace {

#ifdef OV_WARDLING_RESOURCE_MODULES
win::HMODULE ResourceModule = nullptr;

void LoadResourceModule() {
  win::HMODULE Self = nullptr;
  if (!win::GetModuleHandleExFromAddressW(win::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          reinterpret_cast<const void*>(&LoadResourceModule), &Self))
    return;
  const std::string File = win::GetModuleFileNameString(Self);
  const std::string Folder = File.substr(0, File.rfind('/') + 1);
  for (const std::string& Ext : rtl::ResourceModuleExtensions(rtl::UserMessagesLocale())) {
    win::HMODULE M = win::LoadLibraryW(Folder + wardling::WardlingResourceModulePrefix + Ext);
    if (!M) continue;
    win::HRSRC R = win::FindResourceW(M, wardling::WardlingResourceStringsName, win::RT_RCDATA);
    if (!R) {
      win::FreeLibrary(M);
      continue;
    }
    const auto* Data = static_cast<const char*>(win::LockResource(win::LoadResource(M, R)));
    try {
      wardling::WardlingRtlStrings.Install(rtl::TResourceStringTable::Parse({Data, win::SizeofResource(M, R)}));
    } catch (const rtl::Exception&) {
      win::FreeLibrary(M);  // a broken module: the English messages
      continue;
    }
    ResourceModule = M;
    return;
  }
}

void UnloadResourceModule() {
  wardling::WardlingRtlStrings.Uninstall();
  if (ResourceModule) win::FreeLibrary(ResourceModule);
  ResourceModule = nullptr;
}
#endif

__attribute__((constructor)) void LoadWardlingRtlPackage() {
#ifdef OV_WARDLING_RESOURCE_MODULES
  LoadResourceModule();
#endif
  wardling::InitializeWardlingRtlUnits();
}

__attribute__((destructor)) void UnloadWardlingRtlPackage() {
  wardling::FinalizeWardlingRtlUnits();
#ifdef OV_WARDLING_RESOURCE_MODULES
  UnloadResourceModule();
#endif
}
}  // namespace
