// The /proc texts that real process and thread times are read from: a task's stat line and the
// system's stat file. Whatever is read must be one of the texts' own numbers, never past the text.
#include <string_view>

#include "ProcTimes.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  win::detail::TProcStatFields Task;
  if (win::detail::ParseProcStat(Text, Task)) OV_FUZZ_CHECK(Text.rfind(')') != std::string_view::npos);
  win::detail::TSystemStatFields System;
  if (win::detail::ParseSystemStat(Text, System)) OV_FUZZ_CHECK(Text.find("cpu ") != std::string_view::npos);
  return 0;
}
