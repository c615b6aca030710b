// The registry file and its journal, read through the registry calls as a program reads them. The
// input is the file, optionally followed by a NUL and the journal. Whatever loads reads back the same
// after the journal is folded into the file and after the file is read afresh (text to tree to text
// is stable), and takes a change.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FuzzSupport.h"
#include "win/Registry.h"

namespace {

namespace fs = std::filesystem;

std::string Dump(win::HKEY Key) {
  std::string Out;
  std::vector<std::string> Names;
  win::RegEnumValueNames(Key, Names);
  for (const auto& Name : Names) {
    win::DWORD Type = 0;
    std::vector<uint8_t> Data;
    win::RegQueryValueExW(Key, Name, &Type, &Data);
    Out += Name + " " + std::to_string(Type) + " " + std::string(Data.begin(), Data.end()) + "\n";
  }
  win::RegEnumKeyNames(Key, Names);
  for (const auto& Name : Names) {
    win::HKEY Sub = nullptr;
    if (win::RegOpenKeyExW(Key, Name, 0, win::KEY_READ, &Sub) != win::ERROR_SUCCESS) continue;
    Out += "[" + Name + "]\n" + Dump(Sub) + "[end]\n";
    win::RegCloseKey(Sub);
  }
  return Out;
}

std::string DumpAll() { return Dump(win::HKEY_CURRENT_USER) + "--\n" + Dump(win::HKEY_LOCAL_MACHINE); }

const fs::path& Folder() {
  static const fs::path Dir = [] {
    const fs::path Base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return Base / ("ov-fuzz-registry-" + std::to_string(getpid()));
  }();
  return Dir;
}

void Write(const fs::path& File, std::string_view Text) { std::ofstream(File, std::ios::binary) << Text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Input = ovfuzz::Bytes(Data, Size);
  const size_t Nul = Input.find('\0');
  std::error_code Ec;
  fs::remove_all(Folder(), Ec);
  fs::create_directories(Folder());
  const fs::path File = Folder() / "registry.txt";
  Write(File, Input.substr(0, Nul));
  if (Nul != std::string_view::npos) Write(File.string() + ".journal", Input.substr(Nul + 1));

  win::UseFileRegistry(File.string());
  std::string Before;
  try {
    Before = DumpAll();
  } catch (const win::ERegistryException&) {
    win::UseMemoryRegistry();
    return 0;
  }
  OV_FUZZ_CHECK(win::RegFlushKey(win::HKEY_CURRENT_USER) == win::ERROR_SUCCESS);
  OV_FUZZ_CHECK(DumpAll() == Before);
  win::UseFileRegistry(File.string());
  OV_FUZZ_CHECK(DumpAll() == Before);
  const win::DWORD Value = 7;
  OV_FUZZ_CHECK(win::RegSetValueExW(win::HKEY_CURRENT_USER, "fuzz", win::REG_DWORD, &Value, sizeof Value) ==
                win::ERROR_SUCCESS);
  win::UseFileRegistry(File.string());
  win::DWORD Read = 0;
  OV_FUZZ_CHECK(win::RegQueryDWordValue(win::HKEY_CURRENT_USER, "fuzz", Read) == win::ERROR_SUCCESS && Read == 7);
  win::UseMemoryRegistry();
  return 0;
}
