#pragma once
// A spin edit: an edit holding an integer between MinValue and MaxValue (no limits when both are 0),
// stepped by Increment with the up and down arrows. Value follows the text; text that is no number
// reads as MinValue.
#include "vcl/StdCtrls.h"

namespace vcl {

class TSpinEdit : public TCustomEdit {
  OV_CLASS(TSpinEdit, TCustomEdit)
public:
  explicit TSpinEdit(rtl::TComponent* AOwner = nullptr);
  int GetMinValue() const { return FMinValue; }
  void SetMinValue(int Value);
  int GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(int Value);
  int GetIncrement() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  int GetValue() const;
  // Kept within the limits; sets the text (which runs OnChange when it changes).
  void SetValue(int Value);

protected:
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void Paint() override;

private:
  int CheckValue(int Value) const;
  int FMinValue = 0, FMaxValue = 0, FIncrement = 1;
};

}  // namespace vcl
