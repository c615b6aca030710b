// Module version records: any file is read as a module whose version is asked for (the size, the
// data, the root block), or answers that it has none; the two answers agree.
#include <cstring>
#include <vector>

#include "support/FuzzSupport.h"
#include "win/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const ovfuzz::TMemoryFile File(ovfuzz::Bytes(Data, Size));
  win::DWORD Handle = 1;
  const win::DWORD Length = win::GetFileVersionInfoSizeW(File.Name(), &Handle);
  OV_FUZZ_CHECK(Handle == 0);
  std::vector<uint8_t> Block(Length > 0 ? Length : 64);
  const bool Read = win::GetFileVersionInfoW(File.Name(), 0, static_cast<win::DWORD>(Block.size()), Block.data());
  OV_FUZZ_CHECK(Read == (Length > 0));
  if (!Read) return 0;
  void* Fixed = nullptr;
  win::UINT FixedLength = 0;
  OV_FUZZ_CHECK(win::VerQueryValueW(Block.data(), "\\", &Fixed, &FixedLength));
  OV_FUZZ_CHECK(FixedLength == sizeof(win::VS_FIXEDFILEINFO));
  win::VS_FIXEDFILEINFO Info;
  std::memcpy(&Info, Fixed, sizeof Info);
  OV_FUZZ_CHECK(Info.dwSignature == win::VS_FFI_SIGNATURE);
  OV_FUZZ_CHECK(!win::VerQueryValueW(Block.data(), "\\StringFileInfo", &Fixed, &FixedLength));
  // Too small a buffer is refused, never overrun.
  std::vector<uint8_t> Small(Length - 1);
  OV_FUZZ_CHECK(!win::GetFileVersionInfoW(File.Name(), 0, Length - 1, Small.data()));
  return 0;
}
