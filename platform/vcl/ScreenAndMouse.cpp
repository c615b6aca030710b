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

// The stock cursor numbers and the system cursors they show. The class library's own pictures (drag,
// no-drop, the splitters') stand on the nearest system cursor here.
struct TStockCursor {
  TCursor Number;
  int Id;
};
constexpr TStockCursor StockCursors[] = {
    {crDefault, win::IDC_ARROW},     {crArrow, win::IDC_ARROW},        {crCross, win::IDC_CROSS},
    {crIBeam, win::IDC_IBEAM},       {crSizeNESW, win::IDC_SIZENESW},  {crSizeNS, win::IDC_SIZENS},
    {crSizeNWSE, win::IDC_SIZENWSE}, {crSizeWE, win::IDC_SIZEWE},      {crUpArrow, win::IDC_UPARROW},
    {crHourGlass, win::IDC_WAIT},    {crDrag, win::IDC_ARROW},         {crNoDrop, win::IDC_NO},
    {crHSplit, win::IDC_SIZEWE},     {crVSplit, win::IDC_SIZENS},      {crNo, win::IDC_NO},
    {crAppStart, win::IDC_APPSTARTING}, {crHelp, win::IDC_HELP},     {crHandPoint, win::IDC_HAND},
    {crSizeAll, win::IDC_SIZEALL},
};

HCURSOR StockCursor(TCursor Index) {
  if (Index == crNone) return nullptr;
  for (const TStockCursor& C : StockCursors)
    if (C.Number == Index) return win::LoadCursorW(nullptr, C.Id);
  return win::LoadCursorW(nullptr, win::IDC_ARROW);
}

// The control whose cursor shows now (the last one the mouse moved over).
TControl* CursorControl = nullptr;

}  // namespace

HCURSOR TScreen::GetCursors(TCursor Index) const {
  for (const auto& [N, H] : FCursors)
    if (N == Index) return H;
  if (Index != crDefault && Index > 0) return GetCursors(crDefault);
  return StockCursor(Index);
}

void TScreen::SetCursors(TCursor Index, HCURSOR Value) {
  // Setting crDefault's handle to nil keeps the stock one, as on the platform.
  std::erase_if(FCursors, [&](const auto& E) { return E.first == Index; });
  if (Value) FCursors.emplace_back(Index, Value);
}

void TScreen::SetCursor(TCursor Value) {
  FCursor = Value;
  if (Value != crDefault)
    win::SetCursor(GetCursors(Value));
  else
    ShowControlCursor(CursorControl);
}

void ShowControlCursor(TControl* Control) {
  CursorControl = Control;
  if (!Screen) return;
  if (Screen->GetCursor() != crDefault) {
    win::SetCursor(Screen->GetCursors(Screen->GetCursor()));
    return;
  }
  TCursor Shown = crDefault;
  for (TControl* C = Control; C && Shown == crDefault; C = C->GetParent()) Shown = C->GetCursor();
  win::SetCursor(Screen->GetCursors(Shown));
}

void ForgetCursorControl(TControl* Control) {
  if (CursorControl == Control) CursorControl = nullptr;
}

void CursorChanged(TControl* Control) {
  // The control under the mouse shows this one's cursor when it is this one or inside it.
  for (TControl* C = CursorControl; C; C = C->GetParent())
    if (C == Control) return ShowControlCursor(CursorControl);
}

rtl::TStrings* TScreen::GetFonts() {
  if (!FFonts) {
    FFonts = rtl::Create<rtl::TStringList>();
    for (const std::string& F : gfx::InstalledFontFamilies()) FFonts->Add(F);
  }
  return FFonts;
}

}  // namespace vcl
