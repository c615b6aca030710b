#pragma once
// Base64 (the standard alphabet with "=" padding), as the class library's net-encoding unit offers it.
//
// Encoded text is broken into lines of CharsPerLine characters separated by LineSeparator. The
// default separator is CR LF on every platform: stored texts written on the system's original platform
// carry it, and writing the same bytes here keeps texts from both places identical. Decoding ignores
// line breaks and other XML white space wherever they stand.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exceptions.h"

namespace rtl {

OV_EXCEPTION_CLASS(EEncodingError, Exception);

class TBase64Encoding {
public:
  explicit TBase64Encoding(int CharsPerLine = 76, std::string LineSeparator = "\r\n")
      : FCharsPerLine(CharsPerLine), FLineSeparator(std::move(LineSeparator)) {}

  std::string EncodeBytesToString(const void* Data, size_t Size) const;
  std::string EncodeBytesToString(const std::vector<uint8_t>& Bytes) const {
    return EncodeBytesToString(Bytes.data(), Bytes.size());
  }
  // The UTF-8 bytes of the text.
  std::string Encode(std::string_view Text) const { return EncodeBytesToString(Text.data(), Text.size()); }

  // Raises EEncodingError "Invalid Base64 text at character N" (N counted from 1; the text's length
  // for an unfinished last group) on a character outside the alphabet, padding that is not at the
  // end, or a length that no encoding gives. Missing final padding is accepted.
  std::vector<uint8_t> DecodeStringToBytes(std::string_view Text) const;
  // The decoded bytes as a (UTF-8) string.
  std::string Decode(std::string_view Text) const;

private:
  int FCharsPerLine;
  std::string FLineSeparator;
};

// The shared encoder with the defaults above.
const TBase64Encoding& Base64();

}  // namespace rtl
