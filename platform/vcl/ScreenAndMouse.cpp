// The screen's cursor table and font list, and the mouse.
#include <algorithm>

#include "gfx/Fonts.h"
#include "vcl/Forms.h"
#include "vcl/Mouse.h"

namespace vcl {

TMouse* Mouse = nullptr;

rtl::TPoint TMouse::GetCursorPos() const {
  rtl::TPoint P;
  win::GetCursorPos(&P);
  return P;
}

void TMouse::SetCursorPos(const rtl::TPoint& Value) { win::SetCursorPos(Value.X, Value.Y); }

void TMouse::SetCapture(win::HWND Value) {
  if (Value)
    win::SetCapture(Value);
  else
    win::ReleaseCapture();
}

namespace {
// The stock cursors' handles: one token per number, so that a handle tells its cursor.
HCURSOR StockCursor(TCursor Index) {
  static const char Tokens[32] = {};
  const int Slot = -Index;
  return Slot >= 0 && Slot < 32 ? &Tokens[Slot] : &Tokens[0];
}
}  // namespace

HCURSOR TScreen::GetCursors(TCursor Index) const {
  for (const auto& [N, H] : FCursors)
    if (N == Index) return H;
  return StockCursor(Index);
}

void TScreen::SetCursors(TCursor Index, HCURSOR Value) {
  // Setting crDefault's handle to nil keeps the stock one, as on the platform.
  std::erase_if(FCursors, [&](const auto& E) { return E.first == Index; });
  if (Value) FCursors.emplace_back(Index, Value);
}

rtl::TStrings* TScreen::GetFonts() {
  if (!FFonts) {
    FFonts = rtl::Create<rtl::TStringList>();
    for (const std::string& F : gfx::InstalledFontFamilies()) FFonts->Add(F);
  }
  return FFonts;
}

}  // namespace vcl
