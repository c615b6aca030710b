/*
 * Reduces the recorded rectangles to one bounding rectangle and resets the record between checks.
 */
#include "beacon/support/RecordingInvalidator.h"

#include <algorithm>

namespace wardling::test {

rtl::TRectF TRecordingInvalidator::Bounds() const {
  if (FRects.empty()) return rtl::TRectF();
  // Starting from a zero rectangle instead would stretch a lone (10,10)-(20,20) back to the
  // origin.
  rtl::TRectF R = FRects.front();
  for (const rtl::TRectF& Q : FRects) {
    R.Left = std::min(R.Left, Q.Left);
    R.Top = std::min(R.Top, Q.Top);
    R.Right = std::max(R.Right, Q.Right);
    R.Bottom = std::max(R.Bottom, Q.Bottom);
  }
  return R;
}

void TRecordingInvalidator::Clear() {
  FRects.clear();
  FWholeViewCount = 0;
}

}  // namespace wardling::test
