#include "gfx/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "CairoBridge.h"
#include "rtl/Exceptions.h"

namespace gfx {

cairo_surface_t* SurfaceOf(const TImage& Image) { return static_cast<cairo_surface_t*>(Image.Handle()); }

TImage::TImage(int Width, int Height) : FWidth(std::max(0, Width)), FHeight(std::max(0, Height)) {
  if (FWidth > 0 && FHeight > 0) {
    // A new image surface is cleared to transparent black.
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    if (cairo_surface_status(static_cast<cairo_surface_t*>(FSurface)) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(static_cast<cairo_surface_t*>(FSurface));
      FSurface = nullptr;
      throw std::bad_alloc();
    }
  } else {
    FWidth = FHeight = 0;
  }
}

TImage::TImage(const TImage& Other) : TImage(Other.FWidth, Other.FHeight) {
  if (!FSurface) return;
  auto* Src = static_cast<cairo_surface_t*>(Other.FSurface);
  auto* Dst = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(Src);
  cairo_surface_flush(Dst);
  std::memcpy(cairo_image_surface_get_data(Dst), cairo_image_surface_get_data(Src),
              static_cast<size_t>(cairo_image_surface_get_stride(Src)) * static_cast<size_t>(FHeight));
  cairo_surface_mark_dirty(Dst);
}

TImage& TImage::operator=(const TImage& Other) {
  if (this != &Other) {
    TImage Copy(Other);
    *this = std::move(Copy);
  }
  return *this;
}

TImage::TImage(TImage&& Other) noexcept : FSurface(Other.FSurface), FWidth(Other.FWidth), FHeight(Other.FHeight) {
  Other.FSurface = nullptr;
  Other.FWidth = Other.FHeight = 0;
}

TImage& TImage::operator=(TImage&& Other) noexcept {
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

TColor TImage::Pixel(int X, int Y) const {
  if (!FSurface || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  auto* S = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(S);
  const uint32_t P = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(S) +
                                                       static_cast<size_t>(Y) * cairo_image_surface_get_stride(S))[X];
  // Stored premultiplied; undo it.
  const uint32_t A = P >> 24;
  if (A == 0) return 0;
  auto Un = [A](uint32_t V) { return static_cast<uint8_t>(std::min<uint32_t>(255, (V * 255 + A / 2) / A)); };
  return MakeColor(static_cast<uint8_t>(A), Un((P >> 16) & 0xFF), Un((P >> 8) & 0xFF), Un(P & 0xFF));
}

void TImage::SetPixel(int X, int Y, TColor C) {
  if (!FSurface || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  auto* S = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(S);
  const uint32_t A = AlphaOf(C);
  auto Pre = [A](uint32_t V) { return (V * A + 127) / 255; };
  reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(S))[X] =
      (A << 24) | (Pre(RedOf(C)) << 16) | (Pre(GreenOf(C)) << 8) | Pre(BlueOf(C));
  cairo_surface_mark_dirty(S);
}

void TImage::Clear(TColor C) {
  if (!FSurface) return;
  cairo_t* Cr = cairo_create(static_cast<cairo_surface_t*>(FSurface));
  cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(Cr, RedOf(C) / 255.0, GreenOf(C) / 255.0, BlueOf(C) / 255.0, AlphaOf(C) / 255.0);
  cairo_paint(Cr);
  cairo_destroy(Cr);
}

TImage TImage::LoadPNG(const std::string& FileName) {
  cairo_surface_t* S = cairo_image_surface_create_from_png(FileName.c_str());
  if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(S);
    throw rtl::EInOutError("Cannot read the PNG file \"" + FileName + "\"");
  }
  TImage R(cairo_image_surface_get_width(S), cairo_image_surface_get_height(S));
  if (R.FSurface) {
    cairo_t* Cr = cairo_create(static_cast<cairo_surface_t*>(R.FSurface));
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, S, 0, 0);
    cairo_paint(Cr);
    cairo_destroy(Cr);
  }
  cairo_surface_destroy(S);
  return R;
}

void TImage::SavePNG(const std::string& FileName) const {
  // cairo cannot write an empty surface; a 0 x 0 image has nothing to save.
  if (!FSurface) throw rtl::EInOutError("Cannot write an empty image to \"" + FileName + "\"");
  auto* S = static_cast<cairo_surface_t*>(FSurface);
  cairo_surface_flush(S);
  if (cairo_surface_write_to_png(S, FileName.c_str()) != CAIRO_STATUS_SUCCESS)
    throw rtl::EInOutError("Cannot write the PNG file \"" + FileName + "\"");
}

}  // namespace gfx
