#include "rtl/Exceptions.h"

#include <string>

namespace rtl {

void AssertionFailed(const char* Message, const char* File, int Line) {
  std::string Text = (Message && *Message) ? Message : "Assertion failure";
  Text += " (";
  Text += File;
  Text += ", line ";
  Text += std::to_string(Line);
  Text += ")";
  throw EAssertionFailed(Text);
}

}  // namespace rtl
