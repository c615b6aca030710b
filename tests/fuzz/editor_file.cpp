// Files the host opens in its editor: any bytes open as a module (its view painted), whose buffer
// answers lines and positions consistently with its text, and which saves back to the same bytes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/Editor.h"
#include "host/Host.h"
#include "hostapi/HostPanels.h"
#include "support/FuzzSupport.h"
#include "vcl/Forms.h"
#include "win/Registry.h"

namespace {

namespace fs = std::filesystem;

fs::path File;
host::THost* Host = nullptr;

std::string Contents(const fs::path& Name) {
  std::ifstream In(Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string Templ = ovfuzz::MakeScratchFolder("ov-fuzz-editor");
  File = fs::path(Templ) / "Opened.pas";
  // The host's settings stay out of the user's files.
  win::UseMemoryRegistry();
  hostapi::SetIDEIniFileName(Templ + "/desktop.ini");
  Host = &host::StartHost();
  Host->InstallEditorSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Input(ovfuzz::Bytes(Data, Size));
  {
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    Out << Input;
  }
  std::string Error;
  host::TModule* Module = Host->OpenModule(File.string(), &Error);
  OV_FUZZ_CHECK(Module);
  vcl::Application->ProcessMessages();  // the view paints

  host::TEditBuffer* Buffer = Module->Buffer();
  const std::string& Text = Buffer->GetText();
  OV_FUZZ_CHECK(Buffer->GetHadByteOrderMark() ? "\xEF\xBB\xBF" + Text == Input : Text == Input);
  const int32_t Lines = Buffer->GetLineCount();
  OV_FUZZ_CHECK(Lines >= 1);
  size_t Length = 0;
  for (int32_t L = 1; L <= Lines && L <= 2000; ++L) {
    const std::string Line = Buffer->GetLine(L);
    const size_t Start = Buffer->OffsetOf({1, L});
    OV_FUZZ_CHECK(Text.compare(Start, Line.size(), Line) == 0);
    const hostapi::THSAEditPos Pos = Buffer->PosOf(Start);
    OV_FUZZ_CHECK(Pos.Line == L && Pos.Col == 1);
    Length += Line.size();
  }
  OV_FUZZ_CHECK(Lines > 2000 || Length <= Text.size());

  // Saved unchanged, the file holds the same bytes.
  std::filesystem::remove(File);
  OV_FUZZ_CHECK(Host->SaveModule(Module, &Error));
  OV_FUZZ_CHECK(Contents(File) == Input);
  OV_FUZZ_CHECK(Host->CloseModule(Module));
  vcl::Application->ProcessMessages();
  return 0;
}
