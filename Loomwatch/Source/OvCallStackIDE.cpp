#include "Loomwatch/Source/OvCallStackIDE.h"

namespace loomwatch {
namespace {

bool BeginsWith(std::string_view Text, std::string_view Prefix) { return Text.substr(0, Prefix.size()) == Prefix; }

// The first occurrence of What is absent or is Text's first character.
bool AbsentOrFirst(std::string_view Text, char What) {
  const size_t At = Text.find(What);
  return At == std::string_view::npos || At == 0;
}

// The first occurrence of What exists and starts after Text's first character.
bool StartsAfterFirst(std::string_view Text, std::string_view What) {
  const size_t At = Text.find(What);
  return At != std::string_view::npos && At > 0;
}

}  // namespace

bool IsDebuggableSourceLine(std::string_view Text, TPersonality Personality, int32_t Platform) {
  if (Platform == 0 || Platform == 2) {
    if (Personality == TPersonality::psOstrel) return !BeginsWith(Text, ":");
    if (Personality != TPersonality::psCpp) return false;
    if (Platform == 0) return AbsentOrFirst(Text, '+') && AbsentOrFirst(Text, ';');
    return StartsAfterFirst(Text, ")()");
  }
  if (Platform >= 4 && Platform <= 8)
    return !BeginsWith(Text, ":") && (StartsAfterFirst(Text, ".") || BeginsWith(Text, "main("));
  return false;
}

}  // namespace loomwatch
