#pragma once
// The full file name of a loaded module and the four numbers of a file's version information, shared by
// the library's attribution text, the debugger plug-in's loader and its about-box entry.
#include <cstdint>
#include <string>

#include "win/Modules.h"

namespace penmark {

// The full path of a loaded module, however long; "" when Module is not a loaded module. (Cutting the
// path at MAX_PATH would leave a module in a deep install folder unfindable by its file name later.)
std::string ModuleFileName(win::HMODULE Module);

// Major and Minor are the high and low 16 bits of the file version's high word, Release and Build those
// of its low word. A file without version information, or whose data cannot be read, leaves the four
// outputs as the caller set them (callers preset them to 0).
void GetFileVersionNumbers(const std::string& FileName, int32_t& Major, int32_t& Minor, int32_t& Release,
                           int32_t& Build);

}  // namespace penmark
