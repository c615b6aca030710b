#pragma once
// Helpers of the canvas tests: colour text for messages and PNG data in a stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "gfx/Image.h"
#include "rtl/Streams.h"

namespace wardling::test {

inline std::string Hex(gfx::TColor C) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%08X", static_cast<unsigned>(C));
  return Buf;
}

// A PNG of AWidth x AHeight pixels coloured by AColorAt(x, y), written to AStream.
template <class F>
void WritePng(rtl::TStream& AStream, int AWidth, int AHeight, F AColorAt) {
  gfx::TImage Image(AWidth, AHeight);
  for (int Y = 0; Y < AHeight; ++Y)
    for (int X = 0; X < AWidth; ++X) Image.SetPixel(X, Y, AColorAt(X, Y));
  static int Serial = 0;
  const std::string File = ::testing::TempDir() + "canvas_test_" + std::to_string(::getpid()) + "_" +
                           std::to_string(++Serial) + ".png";
  Image.SavePNG(File);
  std::ifstream In(File, std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  std::remove(File.c_str());
  AStream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

// Vertical stripes, one pixel wide each.
inline void WritePngStripes(rtl::TStream& AStream, std::initializer_list<gfx::TColor> AColors, int AHeight) {
  WritePng(AStream, static_cast<int>(AColors.size()), AHeight,
           [&](int X, int) { return *(AColors.begin() + X); });
}

}  // namespace wardling::test
