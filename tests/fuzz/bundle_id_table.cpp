// The bundle directory's id table ("MapId.txt": a path line, then its id line): any table is read or
// refused with EBundleError, changing nothing. A table that was read is written again when a file is
// added, and reading that back gives the same pairs plus the new one.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "rtl/StringList.h"
#include "support/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path Dir, Added;

void WriteFile(const fs::path& Name, std::string_view Text) {
  std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
  Out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string Templ = ovfuzz::MakeScratchFolder("ov-fuzz-bundle");
  Dir = Templ;
  fs::create_directories(Dir / "table");
  Added = Dir / "added.png";
  WriteFile(Added, "picture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const fs::path Table = Dir / "table";
  std::error_code Ec;
  for (const auto& Entry : fs::directory_iterator(Table, Ec)) fs::remove(Entry.path(), Ec);
  WriteFile(Table / "MapId.txt", ovfuzz::Bytes(Data, Size));

  rtl::IPtr<wardling::IBundle> Bundle = wardling::CreateBundleForCanvas(nullptr);
  const std::string Kept = Bundle->AddString("kept", "value", false);
  try {
    OV_FUZZ_CHECK(Bundle->SetWorkingDirectory(Table.string()));
  } catch (const wardling::EBundleError&) {
    OV_FUZZ_CHECK(Bundle->GetFilePathWithId(Kept) == "kept");  // a refused table changes nothing
    return 0;
  }
  // Every pair the bundle took is written again with the added file, and read back the same.
  const std::string Id = Bundle->AddFile(Added.string(), false);
  if (Id.empty()) return 0;
  rtl::IPtr<wardling::IBundle> Again = wardling::CreateBundleForCanvas(nullptr);
  OV_FUZZ_CHECK(Again->SetWorkingDirectory(Table.string()));
  OV_FUZZ_CHECK(Again->GetFileIdWithPath(Added.string()) == Id);
  OV_FUZZ_CHECK(Again->GetFilePathWithId(Id) == Added.string());
  rtl::TStringList Lines;
  Lines.SetText(std::string(ovfuzz::Bytes(Data, Size)));
  for (int I = 0; I + 1 < Lines.Count(); I += 2) {
    const std::string Path = Lines.Strings(I);
    if (Bundle->ContainsFileWithPath(Path)) OV_FUZZ_CHECK(Again->GetFileIdWithPath(Path) == Bundle->GetFileIdWithPath(Path));
  }
  return 0;
}
