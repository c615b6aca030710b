// The IDE's desktop ini: any text reads without failing, and what it writes reads back the same.
#include <string>

#include "hostapi/HostPanels.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const ovfuzz::TMemoryFile File(ovfuzz::Bytes(Data, Size));
  std::string Written;
  try {
    hostapi::TIDEIniFile Ini(File.Name());
    Written = Ini.Text();
    for (const std::string& S : Ini.ReadSections()) Ini.ReadBool(S, "Visible", false);
  } catch (const rtl::Exception&) {
    return 0;
  }
  hostapi::TIDEIniFile Again("");
  Again.SetText(Written);
  OV_FUZZ_CHECK(Again.Text() == Written);
  return 0;
}
