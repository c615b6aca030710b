#pragma once
// Small helpers: a case-insensitive comparer for file-name dictionaries, Windows version tests, the
// flat cell-background switch, rectangle helpers and a point distance.
#include <string>

#include "rtl/Geometry.h"
#include "rtl/GenericsDefaults.h"
#include "rtl/InterfacedObject.h"

namespace penmark {

// File names match without regard to case: a new instance per dictionary keyed by file name.
class TKQCompatStringComp : public rtl::TInterfacedObject, public rtl::IEqualityComparer<std::string> {
  OV_CLASS(TKQCompatStringComp, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, rtl::IEqualityComparer<std::string>)
public:
  bool Equals(const std::string& Left, const std::string& Right) override;
  int32_t GetHashCode(const std::string& Value) override;
};

bool IsVistaOrLater();
bool IsWindows8OrLater();
bool UseFlatCellBackground();

int32_t RectHeight(const rtl::TRect& R);
int32_t RectWidth(const rtl::TRect& R);
rtl::TPoint RectCenterPoint(const rtl::TRect& R);
bool RectContains(const rtl::TRect& R, const rtl::TPoint& P);
void RectInflate(rtl::TRect& R, int32_t DX, int32_t DY);
double PointDistance(const rtl::TPoint& A, const rtl::TPoint& B);

}  // namespace penmark
