#include "win/Gdi.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "gfx/Image.h"
#include "rtl/Exceptions.h"
#include "win/Modules.h"

namespace win {

struct HDC__ {
  gfx::TImage* Target = nullptr;  // image contexts
  HGDIOBJ Selected = nullptr;     // memory contexts
  bool IsMemory = false;
};

struct HGDIOBJ__ {
  gfx::TImage Image;
  HDC SelectedInto = nullptr;
};

namespace {

struct TGdiState {
  std::mutex Lock;
  std::unordered_map<HDC, std::unique_ptr<HDC__>> Contexts;
  std::unordered_map<HGDIOBJ, std::unique_ptr<HGDIOBJ__>> Objects;
};

TGdiState& S() {
  static TGdiState* State = new TGdiState;  // lives for the process: contexts may outlive statics
  return *State;
}

HDC__* FindDC(HDC DC) {
  auto It = S().Contexts.find(DC);
  return It == S().Contexts.end() ? nullptr : It->second.get();
}

HGDIOBJ__* FindObject(HGDIOBJ O) {
  auto It = S().Objects.find(O);
  return It == S().Objects.end() ? nullptr : It->second.get();
}

gfx::TImage* ImageOf(HDC__* D) {
  if (!D) return nullptr;
  if (!D->IsMemory) return D->Target;
  HGDIOBJ__* B = FindObject(D->Selected);
  return B ? &B->Image : nullptr;
}

HDC NewDC(gfx::TImage* Target, bool IsMemory) {
  auto D = std::make_unique<HDC__>();
  D->Target = Target;
  D->IsMemory = IsMemory;
  HDC H = D.get();
  S().Contexts.emplace(H, std::move(D));
  return H;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* Info, UINT Usage, void** Bits, void*, DWORD) {
  if (Bits) *Bits = nullptr;
  if (!Info || Usage != DIB_RGB_COLORS || Info->bmiHeader.biBitCount != 32 ||
      Info->bmiHeader.biCompression != BI_RGB || Info->bmiHeader.biPlanes != 1 || Info->bmiHeader.biWidth <= 0 ||
      Info->bmiHeader.biHeight == 0) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return nullptr;
  }
  const int64_t W = Info->bmiHeader.biWidth;
  const int64_t H = Info->bmiHeader.biHeight < 0 ? -int64_t{Info->bmiHeader.biHeight} : Info->bmiHeader.biHeight;
  auto B = std::make_unique<HGDIOBJ__>();
  try {
    if (W > gfx::MaxImageSide || H > gfx::MaxImageSide) throw rtl::EArgumentOutOfRangeException("");
    B->Image = gfx::TImage(static_cast<int>(W), static_cast<int>(H));
  } catch (const std::exception&) {
    SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    return nullptr;
  }
  auto* Surface = static_cast<cairo_surface_t*>(B->Image.Handle());
  cairo_surface_flush(Surface);
  if (Bits) *Bits = cairo_image_surface_get_data(Surface);
  std::lock_guard<std::mutex> G(S().Lock);
  HGDIOBJ Handle = B.get();
  S().Objects.emplace(Handle, std::move(B));
  return Handle;
}

HDC CreateCompatibleDC(HDC DC) {
  std::lock_guard<std::mutex> G(S().Lock);
  if (DC && !FindDC(DC)) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return nullptr;
  }
  return NewDC(nullptr, true);
}

HDC CreateImageDC(gfx::TImage* Image) {
  std::lock_guard<std::mutex> G(S().Lock);
  return NewDC(Image, false);
}

BOOL DeleteDC(HDC DC) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* D = FindDC(DC);
  if (!D) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return 0;
  }
  if (HGDIOBJ__* B = FindObject(D->Selected)) B->SelectedInto = nullptr;
  S().Contexts.erase(DC);
  return 1;
}

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* D = FindDC(DC);
  HGDIOBJ__* B = FindObject(Object);
  if (!D || !D->IsMemory || !B || (B->SelectedInto && B->SelectedInto != DC)) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return nullptr;
  }
  HGDIOBJ Old = D->Selected;
  if (HGDIOBJ__* P = FindObject(Old)) P->SelectedInto = nullptr;
  D->Selected = Object;
  B->SelectedInto = DC;
  return Old;
}

BOOL DeleteObject(HGDIOBJ Object) {
  std::lock_guard<std::mutex> G(S().Lock);
  HGDIOBJ__* B = FindObject(Object);
  if (!B || B->SelectedInto) return 0;
  S().Objects.erase(Object);
  return 1;
}

BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, int SWidth, int SHeight,
                DWORD Rop) {
  std::lock_guard<std::mutex> G(S().Lock);
  gfx::TImage* D = ImageOf(FindDC(Dest));
  gfx::TImage* Src = ImageOf(FindDC(Source));
  if (!D || !Src || Rop != SRCCOPY) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return 0;
  }
  if (Width <= 0 || Height <= 0 || SWidth <= 0 || SHeight <= 0) return 1;
  const int X0 = std::max(0, X), Y0 = std::max(0, Y);
  const int X1 = static_cast<int>(std::min<int64_t>(D->Width(), int64_t{X} + Width));
  const int Y1 = static_cast<int>(std::min<int64_t>(D->Height(), int64_t{Y} + Height));
  for (int DY = Y0; DY < Y1; ++DY) {
    const int64_t PY = SY + (int64_t{DY - Y} * SHeight) / Height;
    if (PY < 0 || PY >= Src->Height()) continue;
    for (int DX = X0; DX < X1; ++DX) {
      const int64_t PX = SX + (int64_t{DX - X} * SWidth) / Width;
      if (PX < 0 || PX >= Src->Width()) continue;
      D->SetPixel(DX, DY, Src->Pixel(static_cast<int>(PX), static_cast<int>(PY)));
    }
  }
  return 1;
}

gfx::TImage* GetDCImage(HDC DC) {
  std::lock_guard<std::mutex> G(S().Lock);
  return ImageOf(FindDC(DC));
}

}  // namespace win
