// The IDE's active project and its Run command: the simulated program a project stands for, launched
// under the host's debugger.
#include "host/Debugger.h"
#include "host/Editor.h"
#include "host/Host.h"
#include "rtl/SysUtils.h"

namespace host {

THostProcess* THostDebugger::LaunchFile(const std::string& ProgramFile, const std::string& Personality) {
  TDebuggeeProgram Program = TDebuggeeProgram::LoadFromFile(ProgramFile);
  auto Project = rtl::New<THostProject>(rtl::ChangeFileExt(rtl::ExpandFileName(ProgramFile), ".dproj"), Personality);
  return Launch(std::move(Program), Project.Get());
}

void THost::SetActiveProject(const std::string& ProgramFile, const std::string& Personality) {
  FActiveProgram = ProgramFile.empty() ? std::string() : rtl::ExpandFileName(ProgramFile);
  FActivePersonality = Personality;
}

bool THost::RunActiveProject() {
  if (FActiveProgram.empty() || !FDebugger || FDebugger->ProcessCount() > 0) return false;
  return FDebugger->LaunchFile(FActiveProgram, FActivePersonality) != nullptr;
}

void TEditView::RunProject() {
  if (FHost) FHost->RunActiveProject();
}

}  // namespace host
