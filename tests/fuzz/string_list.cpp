// String-list loading: a file in any of the accepted encodings becomes lines; the lines survive a trip
// through Text and through CommaText unchanged.
#include "rtl/StringList.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const ovfuzz::TMemoryFile File(ovfuzz::Bytes(Data, Size));
  rtl::TStringList Lines;
  try {
    Lines.LoadFromFile(File.Name());
  } catch (const rtl::Exception&) {
    return 0;
  }
  const std::vector<std::string> Loaded = Lines.ToStringArray();

  rtl::TStringList Again;
  Again.SetText(Lines.GetText());
  OV_FUZZ_CHECK(Again.ToStringArray() == Loaded);
  Again.SetCommaText(Lines.GetCommaText());
  OV_FUZZ_CHECK(Again.ToStringArray() == Loaded);
  return 0;
}
