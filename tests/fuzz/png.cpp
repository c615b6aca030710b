// PNG reading: any file either loads within the image limits or raises EInOutError; a loaded image
// written and read again has the same size and pixels.
#include "gfx/Image.h"
#include "rtl/Exceptions.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const ovfuzz::TMemoryFile File(ovfuzz::Bytes(Data, Size));
  gfx::TImage Image;
  try {
    Image = gfx::TImage::LoadPNG(File.Name());
  } catch (const rtl::EInOutError&) {
    return 0;
  }
  OV_FUZZ_CHECK(Image.Width() <= gfx::MaxImageSide && Image.Height() <= gfx::MaxImageSide);
  OV_FUZZ_CHECK(int64_t{Image.Width()} * Image.Height() <= gfx::MaxImagePixels);
  if (Image.IsEmpty()) return 0;
  const ovfuzz::TMemoryFile Copy("");
  Image.SavePNG(Copy.Name());
  const gfx::TImage Again = gfx::TImage::LoadPNG(Copy.Name());
  OV_FUZZ_CHECK(Again.Width() == Image.Width() && Again.Height() == Image.Height());
  for (int Y = 0; Y < Image.Height(); ++Y)
    for (int X = 0; X < Image.Width(); ++X) OV_FUZZ_CHECK(Again.Pixel(X, Y) == Image.Pixel(X, Y));
  return 0;
}
