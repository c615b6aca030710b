/*
 * Converts bytes to Base64 text and back. The encoder turns three bytes into four characters, pads
 * a short last group with "=" and breaks the text into lines when FCharsPerLine is above 0. The
 * decoder gathers digits in one accumulator, skips white space and raises an error with a position
 * for text it cannot accept. Decode wraps the byte decoder, and Base64 hands out one shared
 * instance.
 */
#include "rtl/NetEncoding.h"

#include <string>

namespace rtl {

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitValue(char C) {
  if (C >= 'A' && C <= 'Z') return C - 'A';
  if (C >= 'a' && C <= 'z') return C - 'a' + 26;
  if (C >= '0' && C <= '9') return C - '0' + 52;
  if (C == '+') return 62;
  if (C == '/') return 63;
  return -1;
}

bool IsWhite(char C) { return C == '\r' || C == '\n' || C == ' ' || C == '\t'; }

// APosition counts the text's characters from 1; the end of the text for a group left unfinished.
[[noreturn]] void Invalid(size_t APosition) {
  throw EEncodingError("Invalid Base64 text at character " + std::to_string(APosition));
}
}  // namespace

std::string TBase64Encoding::EncodeBytesToString(const void* Data, size_t Size) const {
  const auto* P = static_cast<const uint8_t*>(Data);
  std::string Out;
  size_t Chars = (Size + 2) / 3 * 4;
  // An upper bound: a text that fills its last line exactly gets one separator fewer than
  // reserved.
  Out.reserve(Chars + (FCharsPerLine > 0 ? Chars / static_cast<size_t>(FCharsPerLine) * FLineSeparator.size() : 0));
  int Column = 0;
  auto Put = [&](char C) {
    // The break comes before the next character, not after a full line, so the text never ends in
    // a separator.
    if (FCharsPerLine > 0 && Column == FCharsPerLine) {
      Out += FLineSeparator;
      Column = 0;
    }
    Out += C;
    ++Column;
  };
  size_t I = 0;
  for (; I + 3 <= Size; I += 3) {
    uint32_t V = (uint32_t{P[I]} << 16) | (uint32_t{P[I + 1]} << 8) | P[I + 2];
    Put(Alphabet[(V >> 18) & 63]);
    Put(Alphabet[(V >> 12) & 63]);
    Put(Alphabet[(V >> 6) & 63]);
    Put(Alphabet[V & 63]);
  }
  if (size_t Rest = Size - I) {
    uint32_t V = uint32_t{P[I]} << 16;
    if (Rest == 2) V |= uint32_t{P[I + 1]} << 8;
    Put(Alphabet[(V >> 18) & 63]);
    Put(Alphabet[(V >> 12) & 63]);
    Put(Rest == 2 ? Alphabet[(V >> 6) & 63] : '=');
    Put('=');
  }
  return Out;
}

std::vector<uint8_t> TBase64Encoding::DecodeStringToBytes(std::string_view Text) const {
  std::vector<uint8_t> Out;
  Out.reserve(Text.size() / 4 * 3);
  uint32_t Acc = 0;
  int Have = 0;     // digits in the current group
  int Padding = 0;  // "=" seen; only white space and further "=" may follow
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (IsWhite(C)) continue;
    if (C == '=') {
      // Padding needs 2 or 3 digits before it and may fill the group to 4 at most: the third "="
      // of "QQ===" is refused.
      if (Have < 2 || Have + Padding >= 4) Invalid(I + 1);
      ++Padding;
      continue;
    }
    int D = DigitValue(C);
    if (D < 0 || Padding > 0) Invalid(I + 1);
    Acc = (Acc << 6) | static_cast<uint32_t>(D);
    if (++Have == 4) {
      Out.push_back(static_cast<uint8_t>(Acc >> 16));
      Out.push_back(static_cast<uint8_t>(Acc >> 8));
      Out.push_back(static_cast<uint8_t>(Acc));
      Acc = 0;
      Have = 0;
    }
  }
  // One digit carries 6 bits, too few for a byte.
  if (Have == 1) Invalid(Text.size());
  // Padding may be left out, but once begun it must complete the group: "QQ" and "QQ==" pass,
  // "QQ=" does not.
  if (Padding > 0 && Have + Padding != 4) Invalid(Text.size());
  if (Have == 2) {
    // 12 bits hold one byte and 4 spare bits: "QQ" gives 16 * 64 + 16 = 1040, and 1040 >> 4 = 65.
    Out.push_back(static_cast<uint8_t>(Acc >> 4));
  } else if (Have == 3) {
    Out.push_back(static_cast<uint8_t>(Acc >> 10));
    Out.push_back(static_cast<uint8_t>(Acc >> 2));
  }
  return Out;
}

std::string TBase64Encoding::Decode(std::string_view Text) const {
  std::vector<uint8_t> Bytes = DecodeStringToBytes(Text);
  return std::string(Bytes.begin(), Bytes.end());
}

const TBase64Encoding& Base64() {
  static const TBase64Encoding* Shared = new TBase64Encoding;
  return *Shared;
}

}  // namespace rtl
