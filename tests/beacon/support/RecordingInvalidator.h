#pragma once
// An invalidation service for tests: keeps every rectangle asked for and counts whole-view requests.
#include <cstdint>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "rtl/InterfacedObject.h"

namespace wardling::test {

class TRecordingInvalidator : public rtl::TInterfacedObject, public IInvalidateRegion {
  OV_INTERFACES(rtl::TInterfacedObject, IInvalidateRegion)
public:
  void InvalidateRect(const rtl::TRectF& ARect) override { FRects.push_back(ARect); }
  void Invalidate() override { ++FWholeViewCount; }

  const std::vector<rtl::TRectF>& Rects() const { return FRects; }
  int32_t WholeViewCount() const { return FWholeViewCount; }
  // Whether anything was asked for since the last Clear.
  bool Requested() const { return !FRects.empty() || FWholeViewCount > 0; }
  // The union of the rectangles asked for (empty when none).
  rtl::TRectF Bounds() const;
  void Clear();

private:
  std::vector<rtl::TRectF> FRects;
  int32_t FWholeViewCount = 0;
};

}  // namespace wardling::test
