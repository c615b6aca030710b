#pragma once
// Inside the class library: what a typed character does to the UTF-8 text of an edit box, a combo
// box or a grid cell. Characters below 32 other than backspace are not text.
#include <string>

namespace vcl {

// The number of code points of Text.
size_t CodePointCount(const std::string& Text);
// Text with its last code point taken away (nothing for an empty text).
void DropLastCodePoint(std::string& Text);
// Applies the typed Key: backspace takes the last code point, a character of 32 and above is
// appended while the text holds fewer than MaxLength code points (0: no limit). False when the key
// changed nothing a text editor cares about.
bool ApplyTypedKey(std::string& Text, char16_t Key, int MaxLength = 0);

}  // namespace vcl
