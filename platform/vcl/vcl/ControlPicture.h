#pragma once
// Pictures of windows: a form, frame or any windowed control painted through gfx (PaintTo) into a
// bitmap of its client size, or straight into a PNG file. Painting does not need the control to be
// shown; what it draws is what a paint pass would put on the screen.
#include <string>

namespace vcl {

class TBitmap;
class TWinControl;

// A new bitmap (the caller frees it) with the control's client area painted.
TBitmap* PaintToBitmap(TWinControl* Control);
// EInOutError when the file cannot be written; EInvalidOperation for a control without client area.
void PaintToPNG(TWinControl* Control, const std::string& FileName);

// The windowed control named Name: a form of the screen, else a windowed component any form owns
// (a frame, a panel), the first found; nullptr for none. Names compare ignoring case.
TWinControl* FindNamedWindow(const std::string& Name);

}  // namespace vcl
