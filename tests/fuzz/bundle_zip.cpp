// The bundle's zip archive (a stored project read from its archive): any file is opened as the
// archive or refused with EZipException; the images a bundle text names by id come from its entries,
// through the same reader the bundle uses, and an entry reads the same each time.
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "rtl/Zip.h"
#include "support/FuzzSupport.h"

namespace {

// The ids the seeds' entries carry.
const char* const Ids[] = {"0123456789ABCDEF0123456789ABCDEF", "FEDCBA9876543210FEDCBA9876543210"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const ovfuzz::TMemoryFile File(ovfuzz::Bytes(Data, Size));
  rtl::TZipFile Zip;
  try {
    Zip.Open(File.Name(), rtl::TZipMode::zmRead);
  } catch (const rtl::EZipException&) {
    return 0;
  }
  for (const char* Id : Ids) {
    if (Zip.IndexOf(Id) < 0) {
      bool Read = true;
      try {
        Zip.Read(Id);
      } catch (const rtl::EZipException&) {
        Read = false;
      }
      OV_FUZZ_CHECK(!Read);
      continue;
    }
    try {
      const std::vector<uint8_t> First = Zip.Read(Id);
      OV_FUZZ_CHECK(Zip.Read(Id) == First);
    } catch (const rtl::EZipException&) {
      // damaged or encrypted data
    }
  }
  Zip.Close();

  // The bundle in archive mode: entries without content of their own are drawn from the archive.
  rtl::IPtr<wardling::IBundle> Bundle = wardling::CreateBundleForCanvas(wardling::CreateFMXCanvas());
  OV_FUZZ_CHECK(Bundle->SetWorkingFile(File.Name()));
  Bundle->UnserializeFromXML(std::string("<bundle><file path = \"a.png\" id = \"") + Ids[0] +
                             "\"></file><file path = \"b.png\" id = \"" + Ids[1] + "\"></file></bundle>");
  for (const char* Path : {"a.png", "b.png"}) {
    try {
      const rtl::IPtr<wardling::IBitmap> Image = Bundle->GetImageForPath(Path);
      if (Image) OV_FUZZ_CHECK(Bundle->GetPathForImage(Image) == Path);
    } catch (const rtl::Exception&) {
      // an archive or entry that cannot be read, as above
    }
  }
  return 0;
}
