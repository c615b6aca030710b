#include "win/Resources.h"

#include "rtl/SysUtils.h"

namespace win {

HRSRC FindResourceW(HMODULE Module, const std::string& Name, const std::string& Type) {
  if (!Module) Module = GetModuleHandleW("");
  if (!Module) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return nullptr;
  }
  // GetProcAddress answers only the module's own exports, so a table of a library it depends on is
  // never taken for its own.
  auto Proc = reinterpret_cast<TModuleResourcesProc>(GetProcAddress(Module, ModuleResourcesExport));
  if (!Proc) {
    if (GetLastError() != static_cast<DWORD>(ERROR_INVALID_HANDLE)) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  const TModuleResourceTable* Table = Proc();
  bool TypeSeen = false;
  for (uint32_t K = 0; Table && K < Table->Count; ++K) {
    const TModuleResource& R = Table->Entries[K];
    if (!rtl::SameText(R.Type, Type)) continue;
    TypeSeen = true;
    if (rtl::SameText(R.Name, Name)) return &R;
  }
  SetLastError(TypeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC ResInfo) { return ResInfo; }

DWORD SizeofResource(HMODULE, HRSRC ResInfo) { return ResInfo ? ResInfo->Size : 0; }

const void* LockResource(HGLOBAL ResData) { return ResData ? ResData->Data : nullptr; }

}  // namespace win
