#pragma once
// What the debugger's windows stand on besides the frames' units: the editor library linked into the
// test program, bound as the plug-in binds OrvanePenmark.dll (the windows subscribe to its IDE-loaded
// event). Unbinding finalizes the library's units as a module unload does.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessForm.h"
#include "Loomwatch/Source/OvThreadListForm.h"
#include "Penmark/OvEditorNotifier.h"
#include "Penmark/OvEditorPainter.h"
#include "Penmark/OvEditorPainterPaintContext.h"
#include "Penmark/OvIDEMethodHooks.h"
#include "Penmark/OvIDEThemesWrapper.h"
#include "Penmark/OvPenmarkExports.h"
#include "hostapi/HostPanels.h"

namespace loomwatch {

// Both windows as the wizard's creation steps make them (the thread list window first), and freed as
// its freeing steps free them (the process window first).
inline void CreateDebuggerWindows() {
  CreateThreadListForm();
  CreateProcessForm();
}
inline void FreeDebuggerWindows() {
  FreeProcessForm();
  FreeThreadListForm();
}

}  // namespace loomwatch

namespace loomwatch::support {

inline void BindLinkedEditorLibrary() {
  loomwatch::GetEditorNotifier = &::GetEditorNotifier;
  loomwatch::GetEditorPainter = &::GetEditorPainter;
}

inline void UnbindLinkedEditorLibrary() {
  penmark::FinalizeOvEditorPainter();
  penmark::FinalizeOvEditorNotifier();
  penmark::FinalizeOvIDEMethodHooks();
  penmark::FinalizeOvEditorPainterPaintContext();
  penmark::FinalizeOvIDEThemesWrapper();
  loomwatch::GetEditorNotifier = nullptr;
  loomwatch::GetEditorPainter = nullptr;
}

// The IDE desktop file of a test: the windows write their place and their tool bar's state there,
// never under the user's home; removed again at the end.
class TDesktopFileScope {
public:
  TDesktopFileScope() : FDir(std::filesystem::temp_directory_path() / ("ov-windows-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(FDir);
    hostapi::SetIDEIniFileName((FDir / "desktop.ini").string());
  }
  ~TDesktopFileScope() {
    hostapi::SetIDEIniFileName("");
    std::error_code Ignored;
    std::filesystem::remove_all(FDir, Ignored);
  }
  TDesktopFileScope(const TDesktopFileScope&) = delete;
  TDesktopFileScope& operator=(const TDesktopFileScope&) = delete;

private:
  std::filesystem::path FDir;
};

}  // namespace loomwatch::support
