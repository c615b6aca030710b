#pragma once
// What the source files of the property panels and the property list share among themselves.
#include <cstdint>
#include <functional>
#include <string>

#include "rtl/Value.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

namespace wardling::editor {

inline constexpr char CustomControlsUnit[] = "Wardling.Editor.CustomControls";

inline bool IsStringValue(const rtl::TValue& AValue) {
  switch (AValue.Kind()) {
    case rtl::TTypeKind::tkString:
    case rtl::TTypeKind::tkLString:
    case rtl::TTypeKind::tkWString:
    case rtl::TTypeKind::tkUString:
      return true;
    default:
      return false;
  }
}

// Runs AConversion; a conversion error is shown in a message box and answers false.
bool ShowingConversionErrors(const std::function<void()>& AConversion);
// A number in the user's format, finite in single precision; EConvertError otherwise.
double ReadNumber(const std::string& AText);
// Fixed-point text in the user's format, ADecimals digits after the separator.
std::string FixedText(double AValue, int32_t ADecimals);
// The commit of an edit box: nothing when the text is AnOldValue; else the filtered (or, refused, the
// typed) text becomes the box's text and the reference. Answers whether a change is to be reported.
bool CommitEditText(vcl::TEdit* AnEdit, std::string& AnOldValue, const std::function<bool(std::string&)>& AFilter);
vcl::TEdit* MakeEdit(vcl::TWinControl* AParent, vcl::TAlign AnAlign);

}  // namespace wardling::editor
