#pragma once
// The mouse as the class library shows it: where the cursor is, which window has the capture. The
// win layer keeps both (input is injected there); Mouse exists from the library's load to its unload.
#include "rtl/Geometry.h"
#include "win/Windows.h"

namespace vcl {

class TMouse {
public:
  rtl::TPoint GetCursorPos() const;
  void SetCursorPos(const rtl::TPoint& Value);
  win::HWND GetCapture() const { return win::GetCapture(); }
  void SetCapture(win::HWND Value);
  bool GetMousePresent() const { return true; }
  bool GetWheelPresent() const { return true; }
  // Lines a wheel notch scrolls (the platform's default).
  int GetWheelScrollLines() const { return 3; }
  // Pixels the mouse must move with a button down before a drag starts.
  int GetDragThreshold() const { return 5; }
};

extern TMouse* Mouse;

}  // namespace vcl
