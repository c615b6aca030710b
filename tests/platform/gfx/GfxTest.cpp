/*
 * Draws onto small in-memory images and checks the resulting pixels: fills, strokes, gradients,
 * transforms, clipping, text, PNG files and block access to pixels. A test usually builds a path,
 * opens a TPainter on a TImage and reads the image back through Painted or CountPainted, which
 * accept any pixel with nonzero alpha. That is why antialiasing is switched off where exact
 * extents matter: a pixel is then either fully painted or not at all. The expected numbers follow
 * from pixel centres, which lie at half coordinates. Two tests also write files to the temporary
 * directory and remove them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Painter.h"
#include "rtl/Exceptions.h"

using namespace gfx;

namespace {

constexpr TColor Red = 0xFFFF0000;

bool Painted(const TImage& I, int X, int Y) { return AlphaOf(I.Pixel(X, Y)) != 0; }

int CountPainted(const TImage& I) {
  int N = 0;
  for (int Y = 0; Y < I.Height(); ++Y)
    for (int X = 0; X < I.Width(); ++X) N += Painted(I, X, Y);
  return N;
}

// A figure with straight edges, a curve and an elliptic hole, placed off the pixel grid.
TPath MixedPath() {
  TPath P;
  P.MoveTo(10.3, 5.7);
  P.LineTo(90.1, 12.2);
  P.CurveTo(120, 60, 40, 130, 20.6, 80.4);
  P.Close();
  P.AddEllipse(50.2, 50.1, 20.3, 14.7);
  P.AddRect(0.7, 0.7, 30.1, 19.9);
  return P;
}

}  // namespace

TEST(GfxFill, FillRulesDifferOnANestedFigureOfTheSameOrientation) {
  TPath P;
  P.AddRect(0, 0, 20, 20);
  // The arguments are x, y, width and height. The inner square covers 5 to 15 both ways, 100 of
  // the 400 pixels; even-odd counts it as a hole and leaves 300, while non-zero adds two windings
  // of one direction and fills all 400.
  P.AddRect(5, 5, 10, 10);
  for (TFillRule Rule : {TFillRule::EvenOdd, TFillRule::NonZero}) {
    TImage I(20, 20);
    TPainter Pt(I);
    Pt.SetAntialias(false);
    Pt.Fill(P, TPaint::Solid(Red), Rule);
    EXPECT_EQ(I.Pixel(2, 2), Red);
    EXPECT_EQ(Painted(I, 10, 10), Rule == TFillRule::NonZero);
    EXPECT_EQ(CountPainted(I), Rule == TFillRule::NonZero ? 400 : 300);
  }
}

TEST(GfxFill, ContainsAgreesWithThePaintedPixels) {
  const TPath P = MixedPath();
  for (TFillRule Rule : {TFillRule::EvenOdd, TFillRule::NonZero}) {
    TImage I(130, 140);
    TPainter Pt(I);
    Pt.SetAntialias(false);
    Pt.Fill(P, TPaint::Solid(Red), Rule);
    int Mismatch = 0, Inside = 0;
    for (int Y = 0; Y < I.Height(); ++Y)
      for (int X = 0; X < I.Width(); ++X) {
        // Tests the pixel's centre, the point that decides whether a pixel is painted without
        // antialiasing.
        const bool Hit = PathContains(P, X + 0.5, Y + 0.5, Rule);
        Inside += Hit;
        Mismatch += Hit != Painted(I, X, Y);
      }
    EXPECT_EQ(Mismatch, 0);
    // Without this, an empty image and a PathContains that is always false would agree perfectly.
    EXPECT_GT(Inside, 2000);
  }
  EXPECT_FALSE(PathContains(TPath(), 0, 0, TFillRule::EvenOdd));
}

TEST(GfxStroke, WidthCapsJoinsAndDashes) {
  TPath Line;
  Line.MoveTo(10, 10);
  Line.LineTo(30, 10);
  struct Case {
    TLineCap Cap;
    // A butt cap ends at x = 10 and 30, so pixels 10 to 29. A square cap adds half the width, 2,
    // at each end: 8 to 31. A round cap reaches about 1.94 at the height of row 10's centre, which
    // still takes in the centres of pixels 8 and 31.
    int FirstX, LastX;  // painted extent of row 10
  } Cases[] = {{TLineCap::Butt, 10, 29}, {TLineCap::Square, 8, 31}, {TLineCap::Round, 8, 31}};
  for (const Case& C : Cases) {
    TImage I(40, 20);
    TPainter Pt(I);
    Pt.SetAntialias(false);
    TStrokeStyle S;
    S.Width = 4;
    S.Cap = C.Cap;
    Pt.Stroke(Line, S, TPaint::Solid(Red));
    int First = -1, Last = -1;
    for (int X = 0; X < 40; ++X)
      if (Painted(I, X, 10)) {
        if (First < 0) First = X;
        Last = X;
      }
    EXPECT_EQ(First, C.FirstX);
    EXPECT_EQ(Last, C.LastX);
    EXPECT_TRUE(Painted(I, 20, 8) && Painted(I, 20, 11) && !Painted(I, 20, 7) && !Painted(I, 20, 12));
  }

  // Joins: a right-angle corner is square with a mitre, cut with a bevel.
  TPath Corner;
  Corner.MoveTo(5, 30);
  Corner.LineTo(30, 30);
  Corner.LineTo(30, 5);
  for (TLineJoin J : {TLineJoin::Miter, TLineJoin::Bevel, TLineJoin::Round}) {
    TImage I(40, 40);
    TPainter Pt(I);
    Pt.SetAntialias(false);
    TStrokeStyle S;
    S.Width = 8;
    S.Join = J;
    Pt.Stroke(Corner, S, TPaint::Solid(Red));
    // The outer corner of the mitre is at (34, 34), half the width of 8 beyond (30, 30). The
    // centre (33.5, 33.5) lies inside it, but past the bevel's line x + y = 64 and about 4.95 from
    // the corner, more than the round join's radius of 4.
    EXPECT_EQ(Painted(I, 33, 33), J == TLineJoin::Miter) << int(J);
  }

  // Dashes leave gaps along the line.
  TImage I(40, 20);
  TPainter Pt(I);
  Pt.SetAntialias(false);
  TStrokeStyle S;
  S.Width = 2;
  // Painted from 0 to 4, open from 4 to 8, painted again from 8 to 12; pixels 1, 5 and 9 sample
  // these in turn.
  S.Dashes = {4, 4};
  TPath Long;
  Long.MoveTo(0, 10);
  Long.LineTo(40, 10);
  Pt.Stroke(Long, S, TPaint::Solid(Red));
  EXPECT_TRUE(Painted(I, 1, 10));
  EXPECT_FALSE(Painted(I, 5, 10));
  EXPECT_TRUE(Painted(I, 9, 10));
}

TEST(GfxPaint, OpacityGradientAndAntialiasSwitch) {
  TPath P;
  P.AddRect(0, 0, 10, 10);
  TImage I(10, 10);
  {
    TPainter Pt(I);
    Pt.Fill(P, TPaint::Solid(Red), TFillRule::EvenOdd, 0.5);
  }
  EXPECT_NEAR(AlphaOf(I.Pixel(5, 5)), 128, 1);
  // Pixel gives the colour without the alpha multiplied in; a premultiplied red would read about
  // 128 here.
  EXPECT_EQ(RedOf(I.Pixel(5, 5)), 255);

  TImage G(100, 1);
  {
    TPainter Pt(G);
    TPath R;
    R.AddRect(0, 0, 100, 1);
    Pt.Fill(R, TPaint::Linear(0, 0, 100, 0, {{0, 0xFF000000}, {1, 0xFF0000FF}}), TFillRule::NonZero);
  }
  // The centre of pixel 2 is 2.5% along the gradient, a blue of about 6; pixel 97 gives about 249
  // and pixel 50 about 129.
  EXPECT_LT(BlueOf(G.Pixel(2, 0)), 10);
  EXPECT_GT(BlueOf(G.Pixel(97, 0)), 245);
  EXPECT_NEAR(BlueOf(G.Pixel(50, 0)), 128, 3);

  // A diagonal edge: partial coverage with antialiasing, none without.
  TPath Tri;
  Tri.MoveTo(0, 0);
  Tri.LineTo(30, 0);
  Tri.LineTo(0, 20);
  Tri.Close();
  for (bool On : {true, false}) {
    // A new painter starts with the global default, so the switch has to come before Pt is made.
    SetDefaultAntialias(On);
    TImage T(30, 20);
    {
      TPainter Pt(T);
      EXPECT_EQ(Pt.Antialias(), On);
      Pt.Fill(Tri, TPaint::Solid(Red), TFillRule::EvenOdd);
    }
    std::set<int> Alphas;
    for (int Y = 0; Y < 20; ++Y)
      for (int X = 0; X < 30; ++X) Alphas.insert(AlphaOf(T.Pixel(X, Y)));
    EXPECT_EQ(Alphas.size() > 2, On);
  }
  // The default is shared by the whole process, so later tests need it back on.
  SetDefaultAntialias(true);
}

TEST(GfxPainter, TransformAndClip) {
  TImage I(40, 40);
  TPainter Pt(I);
  Pt.SetAntialias(false);
  Pt.Save();
  // Scaling applies first: x becomes 2x + 10. The path would span 10 to 30, but the clip goes
  // through the same transform and ends at 2 * 5 + 10 = 20. Downwards the clip reaches 40, so the
  // path's own edge at 20 is the limit.
  Pt.SetTransform(TAffine::Scaling(2, 2).Then(TAffine::Translation(10, 0)));
  Pt.ClipRect(0, 0, 5, 20);
  TPath P;
  P.AddRect(0, 0, 10, 10);
  Pt.Fill(P, TPaint::Solid(Red), TFillRule::NonZero);
  Pt.Restore();
  EXPECT_TRUE(Painted(I, 10, 0) && Painted(I, 19, 19));
  EXPECT_FALSE(Painted(I, 9, 5) || Painted(I, 20, 5) || Painted(I, 15, 20));
  EXPECT_EQ(Pt.Transform(), TAffine::Identity());

  const TAffine M = TAffine::Rotation(0.7).Then(TAffine::Translation(3, -2)).Then(TAffine::Scaling(2, 3));
  double X = 5, Y = 7;
  M.Apply(X, Y);
  M.Inverse().Apply(X, Y);
  EXPECT_NEAR(X, 5, 1e-9);
  EXPECT_NEAR(Y, 7, 1e-9);
}

// Coordinates far beyond what the rasterizer holds (it wraps past about 8.4 million pixels and can
// crash far beyond) still paint what lies on the surface; a coordinate that is not a number paints
// nothing and leaves the painter working.
TEST(GfxFill, FarAndNonFiniteCoordinatesAreSafe) {
  TImage I(20, 20);
  TPainter Pt(I);
  Pt.SetAntialias(false);
  TPath Huge;
  Huge.AddRect(-1e22, -1e22, 2e22, 2e22);
  Pt.Fill(Huge, TPaint::Solid(Red), TFillRule::NonZero);
  EXPECT_EQ(CountPainted(I), 400);

  I.Clear(0);
  TPath Half;  // a band across the top half, its ends a world away
  Half.MoveTo(-1e30, 0);
  Half.LineTo(1e30, 0);
  Half.LineTo(1e30, 10);
  Half.LineTo(-1e30, 10);
  Half.Close();
  Pt.Save();
  Pt.SetTransform(TAffine::Scaling(1e10, 1));  // far on the device, not only in user space
  Pt.Fill(Half, TPaint::Solid(Red), TFillRule::NonZero);
  Pt.Restore();
  EXPECT_EQ(CountPainted(I), 200);
  EXPECT_TRUE(Painted(I, 5, 5) && !Painted(I, 5, 15));

  I.Clear(0);
  TPath Bad;
  Bad.MoveTo(0, 0);
  Bad.LineTo(std::nan(""), 20);
  Bad.LineTo(20, std::numeric_limits<double>::infinity());
  Pt.Fill(Bad, TPaint::Solid(Red), TFillRule::NonZero);
  EXPECT_EQ(CountPainted(I), 0);
  TPath Good;
  Good.AddRect(0, 0, 5, 5);
  Pt.Fill(Good, TPaint::Solid(Red), TFillRule::NonZero);
  EXPECT_EQ(CountPainted(I), 25);
}

TEST(GfxText, DrawsWithAnInstalledFontAndMeasures) {
  TImage I(120, 30);
  TPainter Pt(I);
  TFont F;
  F.Size = 16;
  const TTextExtents Short = Pt.MeasureText("Ab", F), Long = Pt.MeasureText("Abcdef", F);
  // The limits are loose because the font used depends on the machine.
  EXPECT_GT(Short.Width, 5);
  EXPECT_GT(Long.Width, Short.Width * 2);
  EXPECT_GT(Short.Ascent, 8);
  Pt.DrawText(2, 20, "Shapes", F, TPaint::Solid(0xFF000000));
  int Ink = CountPainted(I);
  EXPECT_GT(Ink, 50);
  // Nothing above the font's ascent or far right of the advance.
  for (int X = 0; X < 120; ++X) EXPECT_FALSE(Painted(I, X, 0));
  const int Right = static_cast<int>(2 + Pt.MeasureText("Shapes", F).Width) + 2;
  for (int Y = 0; Y < 30; ++Y)
    for (int X = Right; X < 120; ++X) EXPECT_FALSE(Painted(I, X, Y));
}

TEST(GfxImage, PngRoundTripAndErrors) {
  TImage I(7, 5);
  I.SetPixel(1, 1, 0xFF123456);
  I.SetPixel(6, 4, 0x80FF0000);
  const std::string File = (std::filesystem::temp_directory_path() / "gfx_roundtrip_test.png").string();
  I.SavePNG(File);
  TImage J = TImage::LoadPNG(File);
  // Removed before the first ASSERT, which on failure would leave the test and the file behind.
  std::remove(File.c_str());
  ASSERT_EQ(J.Width(), 7);
  ASSERT_EQ(J.Height(), 5);
  EXPECT_EQ(J.Pixel(1, 1), 0xFF123456u);
  EXPECT_EQ(AlphaOf(J.Pixel(6, 4)), 0x80);
  EXPECT_NEAR(RedOf(J.Pixel(6, 4)), 255, 1);
  EXPECT_EQ(J.Pixel(0, 0), 0u);
  TImage K = J;  // copies own their pixels
  K.SetPixel(1, 1, 0);
  EXPECT_EQ(J.Pixel(1, 1), 0xFF123456u);
  EXPECT_THROW(TImage::LoadPNG("/nonexistent/none.png"), rtl::EInOutError);
  EXPECT_THROW(TImage().SavePNG(File), rtl::EInOutError);
}

namespace {

// The checksum PNG puts after each chunk, worked out one bit at a time. 0u - (C & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const std::string& Bytes) {
  uint32_t C = 0xFFFFFFFFu;
  for (const char Ch : Bytes) {
    C ^= static_cast<unsigned char>(Ch);
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1u)));
  }
  return ~C;
}

// Overwrites four bytes in place, highest first, as PNG stores numbers: 20000 becomes 00 00 4E 20.
// At + 4 must not pass the end of Bytes.
void PutBigEndian(std::string& Bytes, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) Bytes[At + I] = static_cast<char>(V >> (24 - 8 * I));
}

}  // namespace

// Sizes past the limits are refused with the size in the message: a new image, and a PNG whose header
// (a valid one, checksum included) announces one, before any pixel is decoded.
TEST(GfxImage, SizeLimits) {
  EXPECT_NO_THROW(TImage(MaxImageSide, 1));
  for (const auto& [W, H] : {std::pair{MaxImageSide + 1, 1}, {1, 40000}, {30000, 30000}, {8193, 8192}}) {
    try {
      TImage Big(W, H);
      ADD_FAILURE() << W << " x " << H << " was made";
    } catch (const rtl::EArgumentOutOfRangeException& E) {
      EXPECT_NE(E.Message().find(std::to_string(W) + " x " + std::to_string(H)), std::string::npos) << E.Message();
    }
  }

  const std::string File = (std::filesystem::temp_directory_path() / "gfx_huge_header_test.png").string();
  TImage(3, 2).SavePNG(File);
  std::string Bytes;
  {
    std::ifstream In(File, std::ios::binary);
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(Bytes.substr(12, 4), "IHDR");
  PutBigEndian(Bytes, 16, 20000);
  PutBigEndian(Bytes, 20, 20000);
  // Covers the 4 type bytes and 13 data bytes, so it comes after both sizes are in place. A stale
  // checksum could get the file refused for the wrong reason.
  PutBigEndian(Bytes, 29, Crc32(Bytes.substr(12, 17)));
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // LoadPNG opens the file.
  std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;
  try {
    TImage::LoadPNG(File);
    ADD_FAILURE() << "a 20000 x 20000 PNG was loaded";
  } catch (const rtl::EInOutError& E) {
    EXPECT_NE(E.Message().find("is 20000 x 20000 pixels"), std::string::npos) << E.Message();
  }
  std::remove(File.c_str());
}

namespace {

struct TRegion {
  int X, Y, Width, Height;
};

// Inside, over each edge, over the whole image, off it, and empty.
constexpr TRegion Regions[] = {{1, 1, 3, 2}, {-2, -1, 4, 3}, {4, 3, 5, 4}, {-1, 2, 8, 2},
                               {-3, -3, 12, 11}, {7, 0, 2, 2}, {0, -4, 3, 2}, {2, 2, 0, 3}};

// A 6 x 5 image with a different colour and alpha in every pixel (0 and 255 among them), so that
// premultiplication rounds differently from pixel to pixel.
TImage Sample() {
  TImage I(6, 5);
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 6; ++X)
      I.SetPixel(X, Y, MakeColor(static_cast<uint8_t>(X == 0 ? 255 : (X * 47 + Y * 31) % 256), static_cast<uint8_t>(40 * X + 7),
                                 static_cast<uint8_t>(200 - 30 * Y), static_cast<uint8_t>(13 * X * Y + 90)));
  I.SetPixel(3, 2, 0);
  return I;
}

std::string Where(const TRegion& R) {
  return "region (" + std::to_string(R.X) + ", " + std::to_string(R.Y) + ") " + std::to_string(R.Width) + " x " +
         std::to_string(R.Height);
}

}  // namespace

TEST(GfxImage, RegionReadsAndWritesMatchPixelByPixel) {
  const TImage Base = Sample();
  for (const TRegion& R : Regions) {
    SCOPED_TRACE(Where(R));
    const size_t Count = static_cast<size_t>(std::max(0, R.Width)) * static_cast<size_t>(std::max(0, R.Height));
    // The fill value exposes entries ReadPixels leaves alone. For the region at (-2, -1), 4 x 3,
    // only 4 of the 12 entries lie in the image, and the other 8 must be set too.
    std::vector<TColor> Read(Count, 0xDEADBEEF);
    Base.ReadPixels(R.X, R.Y, R.Width, R.Height, Read.data());
    for (int Y = 0; Y < R.Height; ++Y)
      for (int X = 0; X < R.Width; ++X)
        EXPECT_EQ(Read[static_cast<size_t>(Y * R.Width + X)], Base.Pixel(R.X + X, R.Y + Y)) << "at " << X << ", " << Y;

    std::vector<TColor> Written(Count);
    for (size_t K = 0; K < Count; ++K) Written[K] = MakeColor(static_cast<uint8_t>(K * 37 % 256), 250, static_cast<uint8_t>(K), 3);
    TImage Bulk = Base, Single = Base;
    // The buffer keeps the full region's width even where the region is clipped: for the one at
    // (-2, -1), image pixel (0, 0) comes from entry 1 * 4 + 2 = 6.
    Bulk.WritePixels(R.X, R.Y, R.Width, R.Height, Written.data());
    for (int Y = 0; Y < R.Height; ++Y)
      for (int X = 0; X < R.Width; ++X) Single.SetPixel(R.X + X, R.Y + Y, Written[static_cast<size_t>(Y * R.Width + X)]);
    // Compares the whole image, so a write that strays outside the region shows too.
    for (int Y = 0; Y < 5; ++Y)
      for (int X = 0; X < 6; ++X) EXPECT_EQ(Bulk.Pixel(X, Y), Single.Pixel(X, Y)) << "at " << X << ", " << Y;
  }
  // An empty image reads as transparent and takes no writes.
  TImage Empty;
  TColor Two[2] = {1, 2};
  Empty.WritePixels(0, 0, 2, 1, Two);
  Empty.ReadPixels(0, 0, 2, 1, Two);
  EXPECT_EQ(Two[0], 0u);
  EXPECT_EQ(Two[1], 0u);
}
