/*
 * Sizes, shows and paints a small framed window of wrapped text; CalcHintRect measures the text,
 * and ActivateHint takes the resulting size as part of its rectangle.
 */
#include "vcl/HintWindow.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "vcl/TextFormat.h"

namespace vcl {

OV_DEFINE_CLASS(THintWindow, "Vcl.Controls") {}

namespace {
constexpr int Inset = 2 + 4;  // border and padding on each side
}

THintWindow::THintWindow(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clInfoBk);
  GetFont()->SetColor(clInfoText);
  SetVisible(false);
}

// A MaxWidth of 200 wraps the text at 188; text measuring 100 by 16 then gives 112 by 28. The
// result starts at 0, 0, so the caller has to place it.
rtl::TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
  GetCanvas()->SetFont(GetFont());
  rtl::TRect R(0, 0, std::max(1, MaxWidth - 2 * Inset), 0);
  DrawText(GetCanvas(), AHint, R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return rtl::TRect(0, 0, R.Width() + 2 * Inset, R.Height() + 2 * Inset);
}

void THintWindow::ActivateHint(const rtl::TRect& Rect, const std::string& AHint) {
  SetCaption(AHint);
  SetBoundsRect(Rect);
  FActive = true;
  SetVisible(true);
  Invalidate();
}

// Only hides the window; ActivateHint can show it again.
void THintWindow::ReleaseHandle() {
  FActive = false;
  SetVisible(false);
}

void THintWindow::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(R);
  C->GetBrush()->SetColor(clWindowFrame);
  C->FrameRect(R);
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  C->SetFont(GetFont());
  // The same inset and word breaking as in CalcHintRect, so lines break where they were measured.
  rtl::TRect T(R.Left + Inset, R.Top + Inset, R.Right - Inset, R.Bottom - Inset);
  DrawText(C, GetCaption(), T, DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace vcl
