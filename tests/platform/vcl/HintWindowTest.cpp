/*
 * Measures a hint's text with and without wrapping, then shows the hint at a given rectangle,
 * checks its background colour and hides it again.
 */
#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "vcl/ControlPicture.h"
#include "vcl/Graphics.h"
#include "vcl/HintWindow.h"

namespace {

using namespace vcl;
using HintWindowTest = vcltest::VclTest;

TEST_F(HintWindowTest, TheHintTakesTheSizeOfItsTextAndShowsWhereItIsPut) {
  auto* Hint = Own(rtl::Create<THintWindow>(nullptr));
  const rtl::TRect One = Hint->CalcHintRect(1000, "Pin this thread view");
  // Little more than half the one-line width cannot hold the text, which forces a break.
  const rtl::TRect Wrapped = Hint->CalcHintRect(One.Width() / 2 + 12, "Pin this thread view");
  EXPECT_LT(Wrapped.Width(), One.Width());
  EXPECT_GT(Wrapped.Height(), One.Height());  // broken into more lines
  EXPECT_FALSE(Hint->GetVisible());
  rtl::TRect At = One;
  At.Offset(300, 200);
  Hint->ActivateHint(At, "Pin this thread view");
  EXPECT_TRUE(Hint->GetActive());
  EXPECT_EQ(Hint->GetBoundsRect(), At);
  TBitmap* Shot = PaintToBitmap(Hint);
  EXPECT_EQ(Shot->GetPixel(3, 3), ColorToRGB(clInfoBk));
  // The caller owns the bitmap that PaintToBitmap returns.
  Shot->Free();
  Hint->ReleaseHandle();
  EXPECT_FALSE(Hint->GetVisible());
}

}  // namespace
