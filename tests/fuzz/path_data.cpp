// SVG path data: text to points, filled and stroked on a small surface (where the raster core meets
// whatever coordinates the text gave); the written text reads back to the same points and text.
#include <cstring>

#include "fmx/Graphics.h"
#include "gfx/Image.h"
#include "gfx/Painter.h"
#include "gfx/Path.h"
#include "support/FuzzSupport.h"

namespace {

bool SamePoints(const fmx::TPathData& A, const fmx::TPathData& B) {
  if (A.Count() != B.Count()) return false;
  for (int I = 0; I < A.Count(); ++I) {
    const auto &P = A.Points(I), &Q = B.Points(I);
    if (P.Kind != Q.Kind || std::memcmp(&P.Point, &Q.Point, sizeof P.Point) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fmx::TPathData Path;
  try {
    Path.SetPathString(std::string(ovfuzz::Bytes(Data, Size)));
  } catch (const rtl::EConvertError&) {
    OV_FUZZ_CHECK(Path.IsEmpty());  // a failed read leaves the path as it was
    return 0;
  }
  const std::string Text = Path.GetPathString();
  OV_FUZZ_CHECK(Text.find("inf") == std::string::npos && Text.find("nan") == std::string::npos);
  fmx::TPathData Again;
  Again.SetPathString(Text);
  OV_FUZZ_CHECK(SamePoints(Path, Again));
  OV_FUZZ_CHECK(Again.GetPathString() == Text);

  gfx::TPath Outline;
  Path.ToGfx(Outline);
  gfx::TImage Image(32, 32);
  gfx::TPainter Painter(Image);
  Painter.Fill(Outline, gfx::TPaint::Solid(0xFF336699), gfx::TFillRule::EvenOdd);
  gfx::TStrokeStyle Style;
  Style.Width = 3;
  Style.Join = gfx::TLineJoin::Round;
  Painter.Stroke(Outline, Style, gfx::TPaint::Solid(0xFF000000));
  // Scaled down as a shape fits its path into its bounds.
  Path.FitToRect({0, 0, 32, 32});
  Path.ToGfx(Outline);
  Painter.Fill(Outline, gfx::TPaint::Solid(0x80FF0000), gfx::TFillRule::NonZero);
  return 0;
}
