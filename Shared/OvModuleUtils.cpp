/*
 * Wraps the Windows calls for a module's path and a file's version block. The version outputs are
 * assigned only after every lookup has succeeded, so an early return leaves them untouched.
 */
#include "Shared/OvModuleUtils.h"

#include <vector>

#include "win/VersionInfo.h"

namespace penmark {

std::string ModuleFileName(win::HMODULE Module) { return win::GetModuleFileNameString(Module); }

void GetFileVersionNumbers(const std::string& FileName, int32_t& Major, int32_t& Minor, int32_t& Release,
                           int32_t& Build) {
  win::DWORD Handle = 0;
  win::DWORD Size = win::GetFileVersionInfoSizeW(FileName, &Handle);
  if (Size == 0) {
    return;
  }
  std::vector<uint8_t> Data(Size);
  if (!win::GetFileVersionInfoW(FileName, Handle, Size, Data.data())) {
    return;
  }
  void* Value = nullptr;
  win::UINT Length = 0;
  // Value will point into Data, which therefore has to stay alive until the fields are read.
  if (!win::VerQueryValueW(Data.data(), "\\", &Value, &Length) || Length < sizeof(win::VS_FIXEDFILEINFO)) {
    return;
  }
  const auto* Info = static_cast<const win::VS_FIXEDFILEINFO*>(Value);
  // A dwFileVersionMS of 0x00030002 gives Major 3 and Minor 2.
  Major = static_cast<int32_t>(Info->dwFileVersionMS >> 16);
  Minor = static_cast<int32_t>(Info->dwFileVersionMS & 0xFFFF);
  Release = static_cast<int32_t>(Info->dwFileVersionLS >> 16);
  Build = static_cast<int32_t>(Info->dwFileVersionLS & 0xFFFF);
}

}  // namespace penmark
