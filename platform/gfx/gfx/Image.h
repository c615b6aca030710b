#pragma once
// A 32-bit ARGB raster image (a cairo image surface) with PNG reading and writing and pixel access.
#include <cstdint>
#include <string>

namespace gfx {

// $AARRGGBB with straight (not premultiplied) alpha.
using TColor = uint32_t;

constexpr uint8_t AlphaOf(TColor C) { return static_cast<uint8_t>(C >> 24); }
constexpr uint8_t RedOf(TColor C) { return static_cast<uint8_t>(C >> 16); }
constexpr uint8_t GreenOf(TColor C) { return static_cast<uint8_t>(C >> 8); }
constexpr uint8_t BlueOf(TColor C) { return static_cast<uint8_t>(C); }
constexpr TColor MakeColor(uint8_t A, uint8_t R, uint8_t G, uint8_t B) {
  return (TColor(A) << 24) | (TColor(R) << 16) | (TColor(G) << 8) | TColor(B);
}

// The largest image the raster core makes or loads: cairo's own limit on a side, and a limit on the
// pixel count (256 MB of pixels), so that a size taken from a file cannot take all the memory.
inline constexpr int MaxImageSide = 32767;
inline constexpr int64_t MaxImagePixels = int64_t{1} << 26;
// Raises rtl::EArgumentOutOfRangeException "Image size W x H is too large (...)" past the limits.
void CheckImageSize(int Width, int Height);

class TImage {
public:
  TImage() = default;  // an empty 0 x 0 image
  TImage(int Width, int Height);  // transparent; sizes below 0 count as 0; CheckImageSize applies
  TImage(const TImage& Other);
  TImage& operator=(const TImage& Other);
  TImage(TImage&& Other) noexcept;
  TImage& operator=(TImage&& Other) noexcept;
  ~TImage();

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }

  // Straight-alpha colour of a pixel; 0 outside the image.
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor C);
  // The same for the Width x Height pixels at (X, Y) at once, row after row in Pixels (Width colours a
  // row): reads give 0 outside the image, writes leave those out. The surface is flushed once and the
  // region marked dirty once, where Pixel and SetPixel pay both on every pixel.
  void ReadPixels(int X, int Y, int Width, int Height, TColor* Pixels) const;
  void WritePixels(int X, int Y, int Width, int Height, const TColor* Pixels);
  void Clear(TColor C);

  // Raises rtl::EInOutError with the file name when the file cannot be read or written, and for a PNG
  // whose header gives a size past the limits above (checked before any pixel is decoded).
  static TImage LoadPNG(const std::string& FileName);
  // The same decoding of PNG bytes held in memory (a stream's contents); errors name the image "in
  // memory".
  static TImage DecodePNG(const std::string& Bytes);
  void SavePNG(const std::string& FileName) const;

  // The cairo surface (for the painter); nullptr for an empty image.
  void* Handle() const { return FSurface; }

private:
  void* FSurface = nullptr;  // cairo_surface_t*
  int FWidth = 0, FHeight = 0;
};

}  // namespace gfx
