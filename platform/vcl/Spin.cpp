/*
 * An edit box for whole numbers whose value lives only in its text. GetValue parses that text and
 * SetValue writes it back, both through CheckValue, so the arrow keys and limit changes are just a
 * read followed by a write.
 */
#include "vcl/Spin.h"

#include <algorithm>
#include <charconv>

#include "rtl/ClassBuilder.h"

namespace vcl {

OV_DEFINE_CLASS(TSpinEdit, "Vcl.Samples.Spin") {}

TSpinEdit::TSpinEdit(rtl::TComponent* AOwner) : TCustomEdit(AOwner) { SetText("0"); }

// Two zero limits mean no limit. If the maximum lies below the minimum, the minimum counts for
// both: 5 and 2 always give 5, and clamp never gets reversed bounds.
int TSpinEdit::CheckValue(int Value) const {
  if (FMinValue == 0 && FMaxValue == 0) return Value;
  return std::clamp(Value, FMinValue, std::max(FMinValue, FMaxValue));
}

int TSpinEdit::GetValue() const {
  const std::string& T = GetText();
  int V = 0;
  const char* B = T.data();
  while (B < T.data() + T.size() && *B == ' ') ++B;
  auto [End, Err] = std::from_chars(B, T.data() + T.size(), V);
  // The whole text has to be a number that fits an int. An empty text, "12a" or a lone minus gives
  // FMinValue.
  if (Err != std::errc() || End != T.data() + T.size()) return FMinValue;
  return CheckValue(V);
}

void TSpinEdit::SetValue(int Value) { SetText(std::to_string(CheckValue(Value))); }

void TSpinEdit::SetMinValue(int Value) {
  FMinValue = Value;
  SetValue(GetValue());
}

void TSpinEdit::SetMaxValue(int Value) {
  FMaxValue = Value;
  SetValue(GetValue());
}

// Runs after the inherited handling, which may already have cleared the key. Up and down step by
// FIncrement, and a zeroed Key marks the press as used.
void TSpinEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  if (Key == 0x26) {
    SetValue(GetValue() + FIncrement);
    Key = 0;
  } else if (Key == 0x28) {
    SetValue(GetValue() - FIncrement);
    Key = 0;
  }
}

void TSpinEdit::KeyPress(char16_t& Key) {
  // Only digits, a leading minus and editing keys reach the text.
  if (Key >= 32 && !(Key >= u'0' && Key <= u'9') && !(Key == u'-' && GetText().empty())) Key = 0;
  inherited::KeyPress(Key);
}

void TSpinEdit::Paint() {
  inherited::Paint();
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  const int L = R.Right - 16, Mid = R.Height() / 2;
  C->GetBrush()->SetColor(clBtnFace);
  C->FillRect(rtl::TRect(L, R.Top + 1, R.Right - 1, R.Bottom - 1));
  C->GetBrush()->SetColor(clBtnText);
  C->GetPen()->SetColor(clBtnText);
  C->Polygon({{L + 4, Mid - 2}, {L + 11, Mid - 2}, {L + 7, Mid - 6}});
  C->Polygon({{L + 4, Mid + 2}, {L + 11, Mid + 2}, {L + 7, Mid + 6}});
}

}  // namespace vcl
