// The code editor's own handling of the mouse and the keyboard: the cursor follows clicks and the
// cursor keys, typed text goes into the buffer, the gutter's breakpoint cells toggle breakpoints and
// open the breakpoint menu (see TEditControl in host/IDEForms.h and host/EditorBreakpoints.h).
#include <algorithm>
#include <string>

#include "host/IDEForms.h"
#include "host/Debugger.h"
#include "host/EditorBreakpoints.h"
#include "host/Host.h"
#include "rtl/SysUtils.h"
#include "win/Windows.h"

namespace host {

namespace {

int32_t LineLength(TEditView* View, int32_t Line) {
  return static_cast<int32_t>(rtl::Utf8Length(View->Buffer()->GetLine(Line)));
}

hostapi::THSAEditPos MakePos(int32_t Column, int32_t Line) {
  hostapi::THSAEditPos P;
  P.Col = static_cast<int16_t>(std::clamp<int32_t>(Column, 1, INT16_MAX));
  P.Line = Line;
  return P;
}

// The line Rows rows above (negative) or below the row showing Line, within the text.
int32_t LineRowsAway(TEditView* View, int32_t Line, int32_t Rows) {
  const int32_t Row = View->ScreenRowOf(Line) + Rows;
  int32_t Target;
  if (Row >= 0) {
    Target = View->LineAtScreenRow(Row);
  } else {
    // Above the top row: walk up one shown line at a time.
    Target = Line;
    for (int32_t K = 0; K > Rows && Target > 1; --K) {
      int32_t Up = Target - 1;
      while (Up > 1 && View->IsLineElided(Up)) --Up;
      Target = Up;
    }
  }
  return std::clamp<int32_t>(Target, 1, View->Buffer()->GetLineCount());
}

}  // namespace

void TEditControl::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  vcl::TCustomControl::MouseDown(Button, Shift, X, Y);
  const rtl::IPtr<TEditView> View = FView;
  if (Button != vcl::TMouseButton::mbLeft || !View || !View->Buffer() || Y < 0) return;
  if (CanFocus()) SetFocus();
  const int32_t Row = Y / EditorCellHeight;
  if (Row >= View->GetRowCount()) return;
  const int32_t Line = std::min(View->LineAtScreenRow(Row), View->Buffer()->GetLineCount());
  if (X < BreakpointCellWidth) {
    ToggleEditorBreakpoint(GetHost(), View->Buffer()->GetFileName(), Line);
    return;
  }
  const int32_t Column = X < EditorGutterWidth ? 1 : (X - EditorGutterWidth) / EditorCellWidth + View->GetLeftColumn();
  View->SetCursorPos(MakePos(Column, Line));
}

void TEditControl::DoContextPopup(rtl::TPoint MousePos, bool& Handled) {
  const rtl::IPtr<TEditView> View = FView;
  auto* Form = dynamic_cast<TEditWindowForm*>(GetOwner());
  THost* Host = GetHost();
  if (View && View->Buffer() && Form && Host && Host->GetDebugger() && MousePos.X >= 0 &&
      MousePos.X < BreakpointCellWidth && MousePos.Y >= 0) {
    const int32_t Row = MousePos.Y / EditorCellHeight;
    const int32_t Line = Row < View->GetRowCount() ? View->LineAtScreenRow(Row) : 0;
    if (THostBreakpoint* B = Host->GetDebugger()->FindBreakpoint(View->Buffer()->GetFileName(), Line)) {
      Form->GetBreakpointMenu()->PopupFor(B, ClientToScreen(MousePos));
      Handled = true;
      return;
    }
  }
  vcl::TCustomControl::DoContextPopup(MousePos, Handled);
}

void TEditControl::KeyDown(uint16_t& Key, vcl::TShiftState Shift) {
  vcl::TCustomControl::KeyDown(Key, Shift);
  const rtl::IPtr<TEditView> View = FView;
  if (Key == 0 || !View || !View->Buffer()) return;
  const hostapi::THSAEditPos At = View->GetCursorPos();
  const int32_t Col = At.Col, Line = At.Line;
  bool Moved = true;
  hostapi::THSAEditPos To = At;
  switch (Key) {
    case win::VK_LEFT: To = MakePos(Col - 1, Line); break;
    case win::VK_RIGHT: To = MakePos(Col + 1, Line); break;
    case win::VK_UP: To = MakePos(Col, LineRowsAway(View.Get(), Line, -1)); break;
    case win::VK_DOWN: To = MakePos(Col, LineRowsAway(View.Get(), Line, 1)); break;
    case win::VK_PRIOR: To = MakePos(Col, LineRowsAway(View.Get(), Line, -View->GetRowCount())); break;
    case win::VK_NEXT: To = MakePos(Col, LineRowsAway(View.Get(), Line, View->GetRowCount())); break;
    case win::VK_HOME: To = MakePos(1, Line); break;
    case win::VK_END: To = MakePos(LineLength(View.Get(), Line) + 1, Line); break;
    case win::VK_RETURN: View->InsertText("\n"); break;
    case win::VK_DELETE: View->DeleteText(1); break;
    case win::VK_BACK:
      if (Col > 1) {
        // A cursor past the end of its line only moves back.
        View->SetCursorPos(MakePos(Col - 1, Line));
        if (Col - 1 <= LineLength(View.Get(), Line)) View->DeleteText(1);
      } else if (Line > 1) {
        View->SetCursorPos(MakePos(LineLength(View.Get(), Line - 1) + 1, Line - 1));
        View->DeleteText(1);
      }
      View->ScrollToCursor();
      break;
    default: Moved = false; break;
  }
  if (!Moved) return;
  if (Key != win::VK_RETURN && Key != win::VK_DELETE && Key != win::VK_BACK) {
    View->SetCursorPos(To);
    View->ScrollToCursor();
  }
  // The character these keys also bring (WM_CHAR) is not typed again.
  Key = 0;
}

void TEditControl::KeyPress(char16_t& Key) {
  vcl::TCustomControl::KeyPress(Key);
  const rtl::IPtr<TEditView> View = FView;
  if (!View || !View->Buffer()) return;
  const char16_t C = Key;
  if (C >= 0xD800 && C < 0xDC00) {
    FHighSurrogate = C;
    return;
  }
  std::u16string Units;
  if (C >= 0xDC00 && C < 0xE000) {
    if (!FHighSurrogate) return;
    Units += FHighSurrogate;
  }
  FHighSurrogate = 0;
  // Control characters (Return, Backspace, Escape) are keys, not text; a tab is typed.
  if (C < 0x20 && C != u'\t') return;
  Units += C;
  const std::string Text = rtl::Utf16ToUtf8(Units);
  View->InsertText(Text);
}

}  // namespace host
