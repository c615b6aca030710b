/*
 * Keeps a fixed table of stock cursors, told apart by Id, and a map of cursors decoded from PNG
 * resources, which carry an image and keep Id 0. A handle is the address of its entry, and the
 * queries look it up in both places before reading through it. One mutex guards the tables and the
 * handle last passed to SetCursor.
 */
#include "win/Cursors.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "gfx/Image.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "win/Resources.h"
#include "win/Windows.h"

namespace win {

struct HCURSOR__ {
  int Id = 0;
  gfx::TImage Image;
  rtl::TPoint HotSpot;
};

namespace {

constexpr int StockIds[] = {IDC_ARROW,  IDC_IBEAM,  IDC_WAIT, IDC_CROSS, IDC_UPARROW,     IDC_SIZENWSE, IDC_SIZENESW,
                            IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP};

struct TCursorState {
  std::mutex Lock;
  HCURSOR__ Stock[std::size(StockIds)];
  std::unordered_map<HCURSOR, std::unique_ptr<HCURSOR__>> Loaded;
  HCURSOR Shown = nullptr;
  TCursorState() {
    for (size_t I = 0; I < std::size(StockIds); ++I) Stock[I].Id = StockIds[I];
    Shown = &Stock[0];
  }
};

TCursorState& S() {
  static TCursorState* State = new TCursorState;  // lives for the process: handles may outlive statics
  return *State;
}

// The caller must hold Lock. Handles are only compared here, so an unknown or destroyed one yields
// nullptr without being dereferenced.
HCURSOR__* Find(HCURSOR Cursor) {
  for (HCURSOR__& C : S().Stock)
    if (&C == Cursor) return &C;
  auto It = S().Loaded.find(Cursor);
  return It == S().Loaded.end() ? nullptr : It->second.get();
}

}  // namespace

HCURSOR LoadCursorW(HMODULE Module, int Id) {
  // Delegates before locking, because the other overload takes the same non-recursive mutex.
  if (Module) return LoadCursorW(Module, "#" + std::to_string(Id));
  std::lock_guard<std::mutex> G(S().Lock);
  for (HCURSOR__& C : S().Stock)
    if (C.Id == Id) return &C;
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR LoadCursorW(HMODULE Module, const std::string& Name) {
  HRSRC Res = FindResourceW(Module, Name, RT_CURSOR);
  if (!Res) return nullptr;
  const auto* Data = static_cast<const char*>(LockResource(LoadResource(Module, Res)));
  auto Cursor = std::make_unique<HCURSOR__>();
  try {
    Cursor->Image = gfx::TImage::DecodePNG(std::string(Data, SizeofResource(Module, Res)));
  } catch (const rtl::Exception&) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // With no hot spot read from the resource, the centre is used: a 32 by 32 image gets (16, 16).
  Cursor->HotSpot = rtl::TPoint(Cursor->Image.Width() / 2, Cursor->Image.Height() / 2);
  std::lock_guard<std::mutex> G(S().Lock);
  // The key is taken before the move empties Cursor.
  HCURSOR H = Cursor.get();
  S().Loaded.emplace(H, std::move(Cursor));
  return H;
}

// Only loaded cursors are in this map, so a stock handle returns 0 and stays valid.
BOOL DestroyCursor(HCURSOR Cursor) {
  std::lock_guard<std::mutex> G(S().Lock);
  return S().Loaded.erase(Cursor) ? 1 : 0;
}

HCURSOR SetCursor(HCURSOR Cursor) {
  std::lock_guard<std::mutex> G(S().Lock);
  HCURSOR Old = S().Shown;
  S().Shown = Cursor;
  return Old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> G(S().Lock);
  return S().Shown;
}

int GetCursorId(HCURSOR Cursor) {
  std::lock_guard<std::mutex> G(S().Lock);
  HCURSOR__* C = Find(Cursor);
  return C ? C->Id : 0;
}

const gfx::TImage* GetCursorImage(HCURSOR Cursor) {
  std::lock_guard<std::mutex> G(S().Lock);
  HCURSOR__* C = Find(Cursor);
  // The pointer refers to the stored entry and is good only until DestroyCursor frees it.
  return C && C->Id == 0 ? &C->Image : nullptr;
}

rtl::TPoint GetCursorHotSpot(HCURSOR Cursor) {
  std::lock_guard<std::mutex> G(S().Lock);
  HCURSOR__* C = Find(Cursor);
  return C ? C->HotSpot : rtl::TPoint();
}

// Keeps the low 32 bits, so the value wraps to 0 after about 49.7 days of milliseconds.
DWORD timeGetTime() { return static_cast<DWORD>(rtl::GetTickCount64()); }

}  // namespace win
