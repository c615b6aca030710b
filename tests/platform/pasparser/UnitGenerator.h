#pragma once
// Random Pascal units, programs, libraries and packages made of every construct the parser's grammar
// has: declarations of every kind, types of every kind, every statement, expressions with every
// operator, literals of every form, attributes, comments and conditional directives. Every text is
// valid Pascal. The same seed gives the same text.
#include <cstdint>
#include <string>

namespace pasgen {

// The text of one file; Seed picks it.
std::string GenerateFile(uint64_t Seed);

}  // namespace pasgen
