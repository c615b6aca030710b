/*
 * Keeps an image's pixels in a cairo ARGB32 surface and converts between its premultiplied storage
 * and the plain colours callers pass in and get back. An image either owns one surface or is 0 x 0
 * with a null handle, a case the methods test for before touching cairo. Region reads and writes
 * share one overlap computation; both flush the surface before using its bytes, and writes mark it
 * dirty afterwards. PNG data from a file or from memory goes through a single decoder, which
 * checks the size in the header before cairo decodes and then copies the result into a fresh
 * image.
 */
#include "gfx/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <new>
#include <string_view>

#include "CairoBridge.h"
#include "rtl/Exceptions.h"

namespace gfx {

cairo_surface_t* SurfaceOf(const TImage& Image) { return static_cast<cairo_surface_t*>(Image.Handle()); }

void CheckImageSize(int Width, int Height) {
  // The sides are tested before the area, and the area is computed in 64 bits, so the product
  // cannot overflow. Negative sides count as 0 and pass.
  if (Width <= MaxImageSide && Height <= MaxImageSide &&
      static_cast<int64_t>(std::max(0, Width)) * std::max(0, Height) <= MaxImagePixels)
    return;
  throw rtl::EArgumentOutOfRangeException("Image size " + std::to_string(Width) + " x " + std::to_string(Height) +
                                          " is too large (at most " + std::to_string(MaxImageSide) +
                                          " pixels a side and " + std::to_string(MaxImagePixels) + " pixels)");
}

TImage::TImage(int Width, int Height) : FWidth(std::max(0, Width)), FHeight(std::max(0, Height)) {
  CheckImageSize(FWidth, FHeight);
  if (FWidth > 0 && FHeight > 0) {
    // A new image surface is cleared to transparent black.
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    // cairo reports failure through an error surface, not a null pointer. It is released here
    // because the destructor does not run for an object whose constructor throws.
    if (cairo_surface_status(static_cast<cairo_surface_t*>(FSurface)) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(static_cast<cairo_surface_t*>(FSurface));
      FSurface = nullptr;
      throw std::bad_alloc();
    }
  } else {
    // One empty side empties both: 5 x 0 becomes 0 x 0, so a null surface goes with a zero size.
    FWidth = FHeight = 0;
  }
}

TImage::TImage(const TImage& Other) : TImage(Other.FWidth, Other.FHeight) {
  if (!FSurface) return;
  auto* Src = static_cast<cairo_surface_t*>(Other.FSurface);
  auto* Dst = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(Src);
  cairo_surface_flush(Dst);
  // Both surfaces have the same format and width and therefore the same stride, so one copy covers
  // all rows, padding included.
  std::memcpy(cairo_image_surface_get_data(Dst), cairo_image_surface_get_data(Src),
              static_cast<size_t>(cairo_image_surface_get_stride(Src)) * static_cast<size_t>(FHeight));
  cairo_surface_mark_dirty(Dst);
}

TImage& TImage::operator=(const TImage& Other) {
  if (this != &Other) {
    // The copy is made first: if its allocation throws, this image keeps its old contents.
    TImage Copy(Other);
    *this = std::move(Copy);
  }
  return *this;
}

TImage::TImage(TImage&& Other) noexcept : FSurface(Other.FSurface), FWidth(Other.FWidth), FHeight(Other.FHeight) {
  // The source ends up as a valid empty image, and its destructor has nothing to release.
  Other.FSurface = nullptr;
  Other.FWidth = Other.FHeight = 0;
}

TImage& TImage::operator=(TImage&& Other) noexcept {
  // Without this test a self-move would destroy the very surface it is about to take over.
  if (this != &Other) {
    if (FSurface) cairo_surface_destroy(static_cast<cairo_surface_t*>(FSurface));
    FSurface = Other.FSurface;
    FWidth = Other.FWidth;
    FHeight = Other.FHeight;
    Other.FSurface = nullptr;
    Other.FWidth = Other.FHeight = 0;
  }
  return *this;
}

TImage::~TImage() {
  if (FSurface) cairo_surface_destroy(static_cast<cairo_surface_t*>(FSurface));
}

namespace {

// The surface stores premultiplied alpha; opaque pixels are the same either way.
TColor Unpremultiplied(uint32_t P) {
  const uint32_t A = P >> 24;
  if (A == 255) return P;
  // With alpha 0 no colour can be recovered, and the division below would be by zero.
  if (A == 0) return 0;
  // Adding A / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
  // minimum caps a channel stored larger than its alpha.
  auto Un = [A](uint32_t V) { return static_cast<uint8_t>(std::min<uint32_t>(255, (V * 255 + A / 2) / A)); };
  return MakeColor(static_cast<uint8_t>(A), Un((P >> 16) & 0xFF), Un((P >> 8) & 0xFF), Un(P & 0xFF));
}

// Rounds to nearest as well: 128 at alpha 128 gives (16384 + 127) / 255 = 64. Low alpha loses
// colour for good: 100 at alpha 1 is stored as 227 / 255 = 0 and reads back as 0.
uint32_t Premultiplied(TColor C) {
  const uint32_t A = AlphaOf(C);
  if (A == 255) return C;
  auto Pre = [A](uint32_t V) { return (V * A + 127) / 255; };
  return (A << 24) | (Pre(RedOf(C)) << 16) | (Pre(GreenOf(C)) << 8) | Pre(BlueOf(C));
}

// The part of the Width x Height region at (X, Y) inside a W x H image, and where it starts in the
// region's own rows.
struct TOverlap {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // in the image
  int SkipX = 0, SkipY = 0;                      // in the region
};

// Example: X = -3 and Width = 10 on an image 5 wide give L = 0 and R = min(7, 5) = 5, so Left 0,
// Width 5, SkipX 3. Without an overlap all fields stay 0, so callers need to test only Width.
TOverlap OverlapOf(int X, int Y, int Width, int Height, int W, int H) {
  TOverlap O;
  if (Width <= 0 || Height <= 0) return O;
  // 64 bits: a region far off the image must not wrap round into it.
  const int64_t L = std::max<int64_t>(X, 0), T = std::max<int64_t>(Y, 0);
  const int64_t R = std::min<int64_t>(int64_t{X} + Width, W), B = std::min<int64_t>(int64_t{Y} + Height, H);
  if (L >= R || T >= B) return O;
  O.Left = static_cast<int>(L);
  O.Top = static_cast<int>(T);
  O.Width = static_cast<int>(R - L);
  O.Height = static_cast<int>(B - T);
  O.SkipX = static_cast<int>(L - X);
  O.SkipY = static_cast<int>(T - Y);
  return O;
}

}  // namespace

// A position outside the image gives 0, because ReadPixels zero-fills what the image does not
// cover.
TColor TImage::Pixel(int X, int Y) const {
  TColor C;
  ReadPixels(X, Y, 1, 1, &C);
  return C;
}

void TImage::SetPixel(int X, int Y, TColor C) { WritePixels(X, Y, 1, 1, &C); }

// Pixels must have room for Width * Height colours, stored row after row without padding.
void TImage::ReadPixels(int X, int Y, int Width, int Height, TColor* Pixels) const {
  // A negative size cast to size_t would send the fill below over a huge range.
  if (Width <= 0 || Height <= 0) return;
  const TOverlap O = OverlapOf(X, Y, Width, Height, FWidth, FHeight);
  // A region wholly inside the image skips the fill, since each entry is overwritten below.
  if (O.Width < Width || O.Height < Height)
    std::fill(Pixels, Pixels + static_cast<size_t>(Width) * static_cast<size_t>(Height), TColor{0});
  if (O.Width == 0 || !FSurface) return;
  auto* S = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(S);
  const unsigned char* Data = cairo_image_surface_get_data(S);
  const size_t Stride = static_cast<size_t>(cairo_image_surface_get_stride(S));
  for (int Row = 0; Row < O.Height; ++Row) {
    // The stride counts bytes, so the row offset is added before the cast; Left counts pixels and
    // is added after it.
    const auto* From = reinterpret_cast<const uint32_t*>(Data + static_cast<size_t>(O.Top + Row) * Stride) + O.Left;
    // In a region 4 wide with SkipX 2 and SkipY 1, the first copied pixel lands at index 1 * 4 + 2
    // = 6.
    TColor* To = Pixels + static_cast<size_t>(O.SkipY + Row) * static_cast<size_t>(Width) + O.SkipX;
    for (int K = 0; K < O.Width; ++K) To[K] = Unpremultiplied(From[K]);
  }
}

// Takes the layout ReadPixels fills; colours that fall outside the image are dropped. Sizes of 0
// or less need no test here, as their overlap is empty.
void TImage::WritePixels(int X, int Y, int Width, int Height, const TColor* Pixels) {
  const TOverlap O = OverlapOf(X, Y, Width, Height, FWidth, FHeight);
  if (O.Width == 0 || !FSurface) return;
  auto* S = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(S);
  unsigned char* Data = cairo_image_surface_get_data(S);
  const size_t Stride = static_cast<size_t>(cairo_image_surface_get_stride(S));
  for (int Row = 0; Row < O.Height; ++Row) {
    auto* To = reinterpret_cast<uint32_t*>(Data + static_cast<size_t>(O.Top + Row) * Stride) + O.Left;
    const TColor* From = Pixels + static_cast<size_t>(O.SkipY + Row) * static_cast<size_t>(Width) + O.SkipX;
    for (int K = 0; K < O.Width; ++K) To[K] = Premultiplied(From[K]);
  }
  // Tells cairo that the bytes changed behind its back, so it does not go on using older cached
  // contents.
  cairo_surface_mark_dirty_rectangle(S, O.Left, O.Top, O.Width, O.Height);
}

void TImage::Clear(TColor C) {
  if (!FSurface) return;
  cairo_t* Cr = cairo_create(static_cast<cairo_surface_t*>(FSurface));
  // SOURCE replaces the pixels, alpha included. The default operator would blend a translucent
  // colour with the old picture.
  cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(Cr, RedOf(C) / 255.0, GreenOf(C) / 255.0, BlueOf(C) / 255.0, AlphaOf(C) / 255.0);
  cairo_paint(Cr);
  cairo_destroy(Cr);
}

namespace {

// Refers to the caller's bytes without copying them, so they must outlive the decoding.
struct TPngSource {
  const std::string& Bytes;
  size_t Pos = 0;
};

cairo_status_t ReadPngBytes(void* Closure, unsigned char* Data, unsigned int Length) {
  auto* Source = static_cast<TPngSource*>(Closure);
  // cairo expects exactly Length bytes, so a short rest means truncated data. Pos never passes the
  // size, which keeps the subtraction from wrapping.
  if (Source->Bytes.size() - Source->Pos < Length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(Data, Source->Bytes.data() + Source->Pos, Length);
  Source->Pos += Length;
  return CAIRO_STATUS_SUCCESS;
}

bool ReadWholeFile(const std::string& FileName, std::string& Bytes) {
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  if (!F) return false;
  char Buf[65536];
  size_t Got;
  while ((Got = std::fread(Buf, 1, sizeof Buf, F)) > 0) Bytes.append(Buf, Got);
  // The loop ends on a read error just as it does at the end of the file; only ferror tells them
  // apart.
  const bool Ok = !std::ferror(F);
  std::fclose(F);
  return Ok;
}

// The caller makes sure that four bytes exist at At. The cast keeps bytes above 127 from being
// sign-extended; 00 00 01 00 gives 256.
uint32_t BigEndian32(const std::string& Bytes, size_t At) {
  uint32_t V = 0;
  for (size_t I = 0; I < 4; ++I) V = (V << 8) | static_cast<unsigned char>(Bytes[At + I]);
  return V;
}

}  // namespace

namespace {
// Decodes Bytes; What names the image in error messages ("the PNG file \"x.png\"").
TImage DecodePNGBytes(const std::string& Bytes, const std::string& What);
}  // namespace

TImage TImage::LoadPNG(const std::string& FileName) {
  std::string Bytes;
  if (!ReadWholeFile(FileName, Bytes)) throw rtl::EInOutError("Cannot read the PNG file \"" + FileName + "\"");
  return DecodePNGBytes(Bytes, "the PNG file \"" + FileName + "\"");
}

TImage TImage::DecodePNG(const std::string& Bytes) { return DecodePNGBytes(Bytes, "the PNG image in memory"); }

namespace {
TImage DecodePNGBytes(const std::string& Bytes, const std::string& What) {
  // The signature, then the header chunk with the size; a larger image is refused before decoding.
  constexpr std::string_view Signature("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes reach through the signature (0 to 7), chunk length (8), chunk type (12), width (16)
  // and height (20). Data that fails this test still goes to cairo, whose status then decides.
  if (Bytes.size() >= 24 && std::string_view(Bytes).substr(0, 8) == Signature &&
      std::string_view(Bytes).substr(12, 4) == "IHDR") {
    const uint32_t W = BigEndian32(Bytes, 16), H = BigEndian32(Bytes, 20);
    if (W > static_cast<uint32_t>(MaxImageSide) || H > static_cast<uint32_t>(MaxImageSide) ||
        static_cast<uint64_t>(W) * H > static_cast<uint64_t>(MaxImagePixels)) {
      std::string Text = What;
      // What is worded for the middle of a sentence; here it opens one and needs a capital.
      Text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[0])));
      throw rtl::EInOutError(Text + " is " + std::to_string(W) + " x " + std::to_string(H) +
                             " pixels, more than an image may have (at most " + std::to_string(MaxImageSide) +
                             " pixels a side and " + std::to_string(MaxImagePixels) + " pixels)");
    }
  }
  TPngSource Source{Bytes};
  cairo_surface_t* S = cairo_image_surface_create_from_png_stream(ReadPngBytes, &Source);
  if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(S);
    throw rtl::EInOutError("Cannot read " + What);
  }
  // cairo may decode an opaque PNG into a surface format without alpha. Painting it into a new
  // image guarantees the ARGB32 layout that the pixel methods rely on.
  TImage R(cairo_image_surface_get_width(S), cairo_image_surface_get_height(S));
  if (R.Handle()) {
    cairo_t* Cr = cairo_create(static_cast<cairo_surface_t*>(R.Handle()));
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, S, 0, 0);
    cairo_paint(Cr);
    cairo_destroy(Cr);
  }
  cairo_surface_destroy(S);
  return R;
}
}  // namespace

void TImage::SavePNG(const std::string& FileName) const {
  // cairo cannot write an empty surface; a 0 x 0 image has nothing to save.
  if (!FSurface) throw rtl::EInOutError("Cannot write an empty image to \"" + FileName + "\"");
  auto* S = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(S);
  if (cairo_surface_write_to_png(S, FileName.c_str()) != CAIRO_STATUS_SUCCESS)
    throw rtl::EInOutError("Cannot write the PNG file \"" + FileName + "\"");
}

}  // namespace gfx
