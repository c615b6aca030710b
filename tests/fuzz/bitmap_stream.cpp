// Canvas bitmaps read from a stream (the images of a stored bundle): any bytes either load within the
// image limits or answer false, never raise, and the FMX and GDI+ bitmaps agree on both.
#include <cstdint>

#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.GDIP.h"
#include "gfx/Image.h"
#include "rtl/Streams.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  rtl::TMemoryStream Stream;
  if (Size) Stream.WriteBuffer(Data, static_cast<int64_t>(Size));
  const rtl::IPtr<wardling::IBitmap> Fmx = rtl::NewAs<wardling::IBitmap, wardling::TFMXBitmap>();
  const rtl::IPtr<wardling::IBitmap> Gdip = rtl::NewAs<wardling::IBitmap, wardling::TGDIPBitmap>();
  Stream.SetPosition(0);
  const bool FmxLoaded = Fmx->LoadFromStream(&Stream, ".png");
  Stream.SetPosition(0);
  const bool GdipLoaded = Gdip->LoadFromStream(&Stream, ".png");
  OV_FUZZ_CHECK(FmxLoaded == GdipLoaded);
  OV_FUZZ_CHECK(Fmx->GetWidth() == Gdip->GetWidth() && Fmx->GetHeight() == Gdip->GetHeight());
  OV_FUZZ_CHECK(Fmx->GetWidth() <= gfx::MaxImageSide && Fmx->GetHeight() <= gfx::MaxImageSide);
  OV_FUZZ_CHECK(int64_t{Fmx->GetWidth()} * Fmx->GetHeight() <= gfx::MaxImagePixels);
  if (!FmxLoaded) OV_FUZZ_CHECK(Fmx->GetWidth() == 0 && Gdip->GetWidth() == 0);
  return 0;
}
