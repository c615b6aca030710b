#pragma once
// Cursors: the system's stock cursors by id, cursors loaded from a module's cursor resources, the
// cursor shown now (SetCursor / GetCursor), and the multimedia millisecond clock.
//
// There is no display: a cursor is a handle the win layer owns, with the picture and hot spot it was
// loaded with (a stock cursor has an id and no picture). A cursor resource is a PNG picture whose hot
// spot is its centre (win/Resources.h). Loaded cursors live until DestroyCursor or the end of the
// process; stock cursors are shared and never destroyed.
#include <cstdint>
#include <string>

#include "rtl/Geometry.h"
#include "win/Modules.h"
#include "win/Types.h"
#include "win/VersionInfo.h"

namespace gfx {
class TImage;
}

namespace win {

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Stock cursor ids (the platform's numbers).
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_UPARROW = 32516;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;
inline constexpr int IDC_APPSTARTING = 32650;
inline constexpr int IDC_HELP = 32651;

// Module nullptr with a stock id: the stock cursor (nullptr with ERROR_RESOURCE_NAME_NOT_FOUND for an
// id that is none). With a module: its cursor resource named "#<id>".
HCURSOR LoadCursorW(HMODULE Module, int Id);
// The module's cursor resource Name (ASCII case ignored); nullptr with the resource calls' errors
// when it has none, and with ERROR_RESOURCE_DATA_NOT_FOUND when the data is no PNG picture. Each call
// makes a new cursor.
HCURSOR LoadCursorW(HMODULE Module, const std::string& Name);
// Frees a loaded cursor; FALSE for a stock or unknown one. A freed cursor shown now stays the shown
// handle until the next SetCursor, as on the platform, but answers no picture.
BOOL DestroyCursor(HCURSOR Cursor);
// Shows Cursor (nullptr: none); answers the one shown before.
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();

// The stand-in's own: what a cursor is. The stock id (0 for a loaded cursor and unknown handles), the
// picture (nullptr for stock cursors and unknown handles) and the hot spot within it.
int GetCursorId(HCURSOR Cursor);
const gfx::TImage* GetCursorImage(HCURSOR Cursor);
rtl::TPoint GetCursorHotSpot(HCURSOR Cursor);

// Milliseconds of the process clock (rtl/Clock.h) in 32 bits, wrapping, as the multimedia timer
// counts them.
DWORD timeGetTime();

}  // namespace win
