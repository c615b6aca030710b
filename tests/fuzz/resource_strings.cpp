// A resource module's table of translated messages, as the runtime package reads it when it loads:
// whatever it cannot read must raise rtl::Exception and nothing else; every name it read answers its
// text, and a translation used as a format never overruns (Format's own errors are rtl::Exception).
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/ResourceStrings.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Input(ovfuzz::Bytes(Data, Size));
  try {
    const auto Table = rtl::TResourceStringTable::Parse(Input);
    for (const std::string& Key : Table->Keys()) {
      const std::string* Text = Table->Find(Key);
      OV_FUZZ_CHECK(Text != nullptr);
      try {
        rtl::Format(*Text, 42, "x", "y");
      } catch (const rtl::Exception&) {
      }
    }
  } catch (const rtl::Exception&) {
  }
  return 0;
}
