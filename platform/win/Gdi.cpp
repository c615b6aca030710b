/*
 * Emulates a small part of GDI on top of images: device contexts with an origin and one clip
 * rectangle, 32-bit bitmaps, and a scaled copy between contexts. A context draws either into an
 * image it was given or, as a memory context, into the bitmap selected into it; ImageOf hides that
 * difference. Handles are addresses of entries in two maps under one mutex, which the public
 * functions take and the helpers expect to be held. A bitmap is created, selected into a memory
 * context, drawn through it, and can be deleted only once no context holds it.
 */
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
  rtl::TPoint Origin;             // the viewport origin, in image pixels
  bool Clipped = false;
  rtl::TRect Clip;                // logical coordinates, while Clipped
};

struct HGDIOBJ__ {
  gfx::TImage Image;
  // Mirrors Selected in the context. SelectObject and DeleteDC keep both sides in step, so a
  // bitmap is in at most one context.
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

// A null handle is never a key, so nullptr in gives nullptr out; callers rely on this for contexts
// with nothing selected.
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
  // Only uncompressed 32-bit, single-plane bitmaps are accepted. A negative height is allowed,
  // zero is not.
  if (!Info || Usage != DIB_RGB_COLORS || Info->bmiHeader.biBitCount != 32 ||
      Info->bmiHeader.biCompression != BI_RGB || Info->bmiHeader.biPlanes != 1 || Info->bmiHeader.biWidth <= 0 ||
      Info->bmiHeader.biHeight == 0) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return nullptr;
  }
  const int64_t W = Info->bmiHeader.biWidth;
  // Widened before negating, since the most negative 32-bit height has no positive counterpart in
  // 32 bits.
  const int64_t H = Info->bmiHeader.biHeight < 0 ? -int64_t{Info->bmiHeader.biHeight} : Info->bmiHeader.biHeight;
  auto B = std::make_unique<HGDIOBJ__>();
  try {
    // Checked before the narrowing casts below, and thrown so that an oversized bitmap and a
    // failed allocation end in the same error.
    if (W > gfx::MaxImageSide || H > gfx::MaxImageSide) throw rtl::EArgumentOutOfRangeException("");
    B->Image = gfx::TImage(static_cast<int>(W), static_cast<int>(H));
  } catch (const std::exception&) {
    SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    return nullptr;
  }
  auto* Surface = static_cast<cairo_surface_t*>(B->Image.Handle());
  // Cairo requires a flush before its pixels are accessed directly. Bits then points into the
  // image's own buffer, which lives until DeleteObject.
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

// The context borrows Image without owning it, so Image must outlive its use through the context.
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
  // Releases the bitmap without freeing it, so it can be selected elsewhere or deleted.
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
  // The old object is released before the new one is marked. When Object is already selected here
  // both are the same entry, and the reverse order would leave it marked as free. Old is nullptr
  // on a context's first selection.
  if (HGDIOBJ__* P = FindObject(Old)) P->SelectedInto = nullptr;
  D->Selected = Object;
  B->SelectedInto = DC;
  return Old;
}

BOOL DeleteObject(HGDIOBJ Object) {
  std::lock_guard<std::mutex> G(S().Lock);
  HGDIOBJ__* B = FindObject(Object);
  // A bitmap still selected is refused, which keeps the context's Selected from naming a freed
  // entry.
  if (!B || B->SelectedInto) return 0;
  S().Objects.erase(Object);
  return 1;
}

namespace {

// The part of the image a context may draw into, in image pixels.
rtl::TRect DrawableArea(const HDC__& DC, const gfx::TImage& Image) {
  // With a 60-pixel-wide image, origin X 20 and a clip from 0 to 50, the clip becomes 20 to 70 in
  // pixels and the result 20 to 60. A clip outside the image gives inverted edges, which callers
  // must treat as empty.
  rtl::TRect R(0, 0, Image.Width(), Image.Height());
  if (DC.Clipped) {
    rtl::TRect C = DC.Clip;
    C.Offset(DC.Origin.X, DC.Origin.Y);
    R = rtl::TRect(std::max(R.Left, C.Left), std::max(R.Top, C.Top), std::min(R.Right, C.Right), std::min(R.Bottom, C.Bottom));
  }
  return R;
}

int ClipAnswer(HDC__& DC, rtl::TRect* Box) {
  rtl::TRect R;
  if (gfx::TImage* Image = ImageOf(&DC)) {
    R = DrawableArea(DC, *Image);
    // Back to logical coordinates: 20 to 60 with origin X 20 is reported as 0 to 40.
    R.Offset(-DC.Origin.X, -DC.Origin.Y);
  } else if (DC.Clipped) {
    R = DC.Clip;
  }
  // Collapses inverted edges so that the box handed out never has a negative size.
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  if (Box) *Box = R;
  return R.Width() > 0 && R.Height() > 0 ? SIMPLEREGION : NULLREGION;
}

}  // namespace

// Clip is stored in logical coordinates, so it must shift against the origin. Moving the origin
// from 0 to 4 turns a clip edge at 10 into 6, which is still pixel 10.
BOOL SetViewportOrgEx(HDC DC, int X, int Y, rtl::TPoint* Old) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* D = FindDC(DC);
  if (!D) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return 0;
  }
  if (Old) *Old = D->Origin;
  // The clip stays where it is on the device, as a clip region does.
  if (D->Clipped) D->Clip.Offset(D->Origin.X - X, D->Origin.Y - Y);
  D->Origin = rtl::TPoint(X, Y);
  return 1;
}

BOOL GetViewportOrgEx(HDC DC, rtl::TPoint* Point) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* D = FindDC(DC);
  if (!D || !Point) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return 0;
  }
  *Point = D->Origin;
  return 1;
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* D = FindDC(DC);
  if (!D) return ERROR;
  // Reversed edges become an empty rectangle at Left or Top. Later intersections can only shrink
  // the clip, so once empty it stays empty until SelectClipRgn.
  const rtl::TRect R(Left, Top, std::max(Left, Right), std::max(Top, Bottom));
  if (!D->Clipped) {
    D->Clip = R;
    D->Clipped = true;
  } else {
    D->Clip = rtl::TRect(std::max(D->Clip.Left, R.Left), std::max(D->Clip.Top, R.Top), std::min(D->Clip.Right, R.Right),
                         std::min(D->Clip.Bottom, R.Bottom));
  }
  return ClipAnswer(*D, nullptr);
}

int SelectClipRgn(HDC DC, void* Region) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* D = FindDC(DC);
  // Only a null region is supported, and it removes the clip. Any other leaves the clip unchanged
  // and returns ERROR.
  if (!D || Region) return ERROR;
  D->Clipped = false;
  return ClipAnswer(*D, nullptr);
}

int GetClipBox(HDC DC, rtl::TRect* Rect) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* D = FindDC(DC);
  if (!D) return ERROR;
  return ClipAnswer(*D, Rect);
}

BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, int SWidth, int SHeight,
                DWORD Rop) {
  std::lock_guard<std::mutex> G(S().Lock);
  HDC__* DestDC = FindDC(Dest);
  HDC__* SourceDC = FindDC(Source);
  gfx::TImage* D = ImageOf(DestDC);
  gfx::TImage* Src = ImageOf(SourceDC);
  if (!D || !Src || Rop != SRCCOPY) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return 0;
  }
  if (Width <= 0 || Height <= 0 || SWidth <= 0 || SHeight <= 0) return 1;
  // Logical coordinates of both contexts become image pixels.
  X += DestDC->Origin.X;
  Y += DestDC->Origin.Y;
  SX += SourceDC->Origin.X;
  SY += SourceDC->Origin.Y;
  const rtl::TRect Area = DrawableArea(*DestDC, *D);
  // Only the loop bounds are clipped. Offsets below are still measured from X and Y, so clipping
  // hides pixels without changing the scale.
  const int X0 = std::max(Area.Left, X), Y0 = std::max(Area.Top, Y);
  const int X1 = static_cast<int>(std::min<int64_t>(Area.Right, int64_t{X} + Width));
  const int Y1 = static_cast<int>(std::min<int64_t>(Area.Bottom, int64_t{Y} + Height));
  for (int DY = Y0; DY < Y1; ++DY) {
    const int64_t PY = SY + (int64_t{DY - Y} * SHeight) / Height;
    if (PY < 0 || PY >= Src->Height()) continue;
    for (int DX = X0; DX < X1; ++DX) {
      // Picks the nearest source pixel by rounding down: stretching 2 pixels to 4 reads source
      // offsets 0, 0, 1, 1. Positions outside the source are skipped and leave the destination
      // pixel as it was.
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
