/*
 * Holds small independent helpers; the comparer's two methods depend on each other, since both
 * must fold case in the same way for a dictionary to find its keys.
 */
#include "Shared/OvOstrelCompat.h"

#include <cmath>

#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "win/Version.h"

namespace penmark {

OV_DEFINE_CLASS(TKQCompatStringComp, "OvOstrelCompat") {}

bool TKQCompatStringComp::Equals(const std::string& Left, const std::string& Right) {
  std::string L = rtl::AnsiLowerCase(Left), R = rtl::AnsiLowerCase(Right);
  return L.size() == R.size() && L == R;
}

int32_t TKQCompatStringComp::GetHashCode(const std::string& Value) {
  // FNV-1a over the lower-cased text: equal under Equals means equal bytes, so equal hashes.
  uint32_t H = 2166136261u;
  // Reading the bytes as unsigned keeps those above 127 from being sign-extended into the upper
  // bits of the hash.
  for (unsigned char C : rtl::AnsiLowerCase(Value)) {
    H ^= C;
    H *= 16777619u;
  }
  return static_cast<int32_t>(H);
}

// Vista is version 6.0, so a major number above 5 is enough.
bool IsVistaOrLater() { return win::GetOSVersion().Major > 5; }

bool IsWindows8OrLater() {
  win::TOSVersion V = win::GetOSVersion();
  // Windows 8 is version 6.2: 6.1 (Windows 7) fails the test, while 6.3 and 10.0 pass.
  return (V.Major == 6 && V.Minor > 1) || V.Major > 6;
}

// A constant answer, independent of the Windows version.
bool UseFlatCellBackground() { return true; }

int32_t RectHeight(const rtl::TRect& R) { return R.Bottom - R.Top; }
int32_t RectWidth(const rtl::TRect& R) { return R.Right - R.Left; }
rtl::TPoint RectCenterPoint(const rtl::TRect& R) { return R.CenterPoint(); }
bool RectContains(const rtl::TRect& R, const rtl::TPoint& P) { return R.Contains(P); }
void RectInflate(rtl::TRect& R, int32_t DX, int32_t DY) { R.Inflate(DX, DY); }

double PointDistance(const rtl::TPoint& A, const rtl::TPoint& B) {
  // Widening to double before subtracting keeps far-apart coordinates from overflowing; offsets of
  // 3 and 4 give 5.
  double DX = static_cast<double>(A.X) - B.X, DY = static_cast<double>(A.Y) - B.Y;
  return std::sqrt(DX * DX + DY * DY);
}

}  // namespace penmark
