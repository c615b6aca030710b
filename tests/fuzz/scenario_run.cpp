// Scenario commands as the runner runs them, on a running host: any line is refused with the host's
// errors or runs. Lines that would reach outside the process are not run (loading libraries, answering
// dialogs, debugging programs), and file names stay inside a scratch folder (the working folder,
// emptied after each input), so what the commands write lands there. Waits are kept short.
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "host/Host.h"
#include "hostapi/HostPanels.h"
#include "host/Scenario.h"
#include "support/FuzzSupport.h"
#include "vcl/Forms.h"
#include "win/Registry.h"

namespace {

namespace fs = std::filesystem;

fs::path Dir;
host::THost* Host = nullptr;

bool MayRun(const host::TScenarioLine& Line) {
  static const std::set<std::string> Commands = {
      "new",    "open",  "close", "show",  "goto",  "type",  "delete", "insert", "delete-lines", "fold", "unfold",
      "scroll", "save",  "rename", "menu", "popup", "theme", "wait",   "print",  "key",          "click", "drag",
      "screenshot", "gutter-click", "menu-choose", "menu-screenshot", "options"};
  if (!Commands.count(Line.Command)) return false;
  for (const std::string& Arg : Line.Args)
    if (Arg.find('/') != std::string::npos || Arg == "..") return false;
  if (Line.Command == "wait" && (Line.Args.empty() || Line.Args[0].size() > 2)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string Templ = ovfuzz::MakeScratchFolder("ov-fuzz-scenario");
  Dir = Templ;
  if (chdir(Dir.c_str()) != 0) std::abort();
  // The host's settings stay out of the user's files.
  win::UseMemoryRegistry();
  hostapi::SetIDEIniFileName(Templ + "/desktop.ini");
  Host = &host::StartHost();
  Host->InstallEditorSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  std::istringstream In(std::string(ovfuzz::Bytes(Data, Size)));
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    try {
      if (!MayRun(host::ParseScenarioLine(Line))) continue;
      Scenario.RunLine(Line);
    } catch (const rtl::Exception&) {
      // a wrong line, or a command that failed
    }
  }
  while (Host->ModuleCount() > 0) OV_FUZZ_CHECK(Host->CloseModule(Host->Modules(Host->ModuleCount() - 1)));
  vcl::Application->ProcessMessages();
  std::error_code Ec;
  for (const auto& Entry : fs::directory_iterator(Dir, Ec)) fs::remove_all(Entry.path(), Ec);
  return 0;
}
