#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gfx/Image.h"
#include "gr32/GR32.h"
#include "rtl/Object.h"
#include "vcl/Graphics.h"

namespace {

using gr32::TBitmap32;
using gr32::TColor32;

constexpr TColor32 Untouched = 0xFF0A0B0C;

// A 7 x 6 target: opaque, half-transparent and transparent pixels, different everywhere.
gfx::TImage Target() {
  gfx::TImage I(7, 6);
  for (int Y = 0; Y < 6; ++Y)
    for (int X = 0; X < 7; ++X) {
      const uint8_t A = (X + Y) % 3 == 0 ? 255 : (X + Y) % 3 == 1 ? 128 : 0;
      I.SetPixel(X, Y, gfx::MakeColor(A, static_cast<uint8_t>(30 * X + 5), static_cast<uint8_t>(40 * Y + 3), 77));
    }
  return I;
}

// The copy as one pixel after another through the canvas would make it.
TBitmap32 CopiedPixelByPixel(vcl::TCanvas* Canvas, const rtl::TRect& Source, int W, int H) {
  TBitmap32 B(W, H);
  B.Clear(Untouched);
  for (int Y = 0; Y < std::min(H, Source.Height()); ++Y)
    for (int X = 0; X < std::min(W, Source.Width()); ++X) {
      const vcl::TColor C = Canvas->GetPixel(Source.Left + X, Source.Top + Y);
      B.SetPixel(X, Y, C == vcl::clNone ? gr32::clTransparent32 : gr32::Color32(C));
    }
  return B;
}

}  // namespace

TEST(Bitmap32, CopyFromCanvasMatchesThePixelByPixelCopy) {
  gfx::TImage Image = Target();
  struct TCase {
    rtl::TPoint Origin;
    rtl::TRect Source;
    int W, H;  // of the bitmap
  } Cases[] = {
      {{0, 0}, rtl::TRect(1, 1, 5, 4), 4, 3},      // inside
      {{0, 0}, rtl::TRect(-2, -1, 3, 3), 5, 4},    // over the top left
      {{0, 0}, rtl::TRect(4, 3, 10, 9), 6, 6},     // over the bottom right
      {{2, 1}, rtl::TRect(-3, -2, 6, 6), 9, 8},    // the origin moved; over every edge
      {{0, 0}, rtl::TRect(1, 0, 4, 2), 6, 5},      // a bitmap larger than the source keeps the rest
      {{0, 0}, rtl::TRect(0, 0, 7, 6), 3, 2},      // a smaller one takes its own size
      {{-1, 0}, rtl::TRect(20, 20, 23, 22), 3, 2}, // off the image: transparent
  };
  auto* Canvas = rtl::Create<vcl::TCanvas>();
  for (const TCase& C : Cases) {
    SCOPED_TRACE("origin " + std::to_string(C.Origin.X) + ", " + std::to_string(C.Origin.Y) + " source " +
                 std::to_string(C.Source.Left) + ", " + std::to_string(C.Source.Top));
    Canvas->SetTarget(&Image, C.Origin);
    const TBitmap32 Expected = CopiedPixelByPixel(Canvas, C.Source, C.W, C.H);
    TBitmap32 Copy(C.W, C.H);
    Copy.Clear(Untouched);
    Copy.CopyFromCanvas(Canvas, C.Source);
    for (int Y = 0; Y < C.H; ++Y)
      for (int X = 0; X < C.W; ++X) EXPECT_EQ(Copy.GetPixel(X, Y), Expected.GetPixel(X, Y)) << "at " << X << ", " << Y;
  }
  // A canvas drawing nowhere reads as transparent.
  Canvas->SetTarget(nullptr);
  TBitmap32 Copy(3, 3);
  Copy.Clear(Untouched);
  Copy.CopyFromCanvas(Canvas, rtl::TRect(0, 0, 2, 2));
  EXPECT_EQ(Copy.GetPixel(1, 1), gr32::clTransparent32);
  EXPECT_EQ(Copy.GetPixel(2, 2), Untouched);
  Canvas->Free();
}
