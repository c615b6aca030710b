/*
 * Loads cursors from a test module and from the stock set, shows and destroys them, and checks
 * that timeGetTime follows a clock moved by hand. A module's cursor carries a picture and belongs
 * to the caller, who destroys it before freeing the module; a stock cursor has no picture and
 * refuses destruction. Failed lookups are told apart by the last error alone, since both kinds
 * answer null.
 */
#include "win/Cursors.h"

#include <gtest/gtest.h>

#include "gfx/Image.h"
#include "platform/win/fixtures/ModuleFixtures.h"
#include "rtl/Clock.h"
#include "win/Resources.h"
#include "win/Windows.h"

namespace {

using namespace win;

TEST(Cursors, AModulesCursorResourcesLoadWithTheirPictureAndCentredHotSpot) {
  HMODULE Module = LoadLibraryW(ovtest::TestModuleName);
  ASSERT_NE(Module, nullptr);
  HCURSOR Open = LoadCursorW(Module, "handopen");
  ASSERT_NE(Open, nullptr);
  const gfx::TImage* Picture = GetCursorImage(Open);
  ASSERT_NE(Picture, nullptr);
  EXPECT_EQ(Picture->Width(), 32);
  EXPECT_EQ(Picture->Height(), 32);
  EXPECT_EQ(gfx::AlphaOf(Picture->Pixel(0, 0)), 0);          // around the hand
  EXPECT_EQ(Picture->Pixel(15, 20), gfx::MakeColor(255, 255, 255, 255));  // the palm
  EXPECT_EQ(GetCursorHotSpot(Open), rtl::TPoint(16, 16));
  EXPECT_EQ(GetCursorId(Open), 0);
  // By number: the resource "#700".
  HCURSOR ByNumber = LoadCursorW(Module, 700);
  ASSERT_NE(ByNumber, nullptr);
  EXPECT_NE(ByNumber, Open);

  struct TMiss {
    const char* Name;
    DWORD Error;
  };
  const TMiss Misses[] = {{"HANDCLOSED", ERROR_RESOURCE_NAME_NOT_FOUND}, {"DAMAGED", ERROR_RESOURCE_DATA_NOT_FOUND}};
  for (const TMiss& M : Misses) {
    // Cleared for each row, so an error left by the row before cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LoadCursorW(Module, M.Name), nullptr) << M.Name;
    EXPECT_EQ(GetLastError(), M.Error) << M.Name;
  }

  // Shown and taken back; a destroyed cursor answers no picture any more.
  HCURSOR Before = SetCursor(Open);
  EXPECT_EQ(GetCursor(), Open);
  EXPECT_TRUE(DestroyCursor(Open));
  EXPECT_FALSE(DestroyCursor(Open));
  EXPECT_EQ(GetCursorImage(Open), nullptr);
  // The destroyed handle is still the current cursor, so putting Before back answers it as the
  // previous one.
  EXPECT_EQ(SetCursor(Before), Open);
  EXPECT_TRUE(DestroyCursor(ByNumber));
  EXPECT_TRUE(FreeLibrary(Module));
}

TEST(Cursors, StockCursorsAreSharedAndNeverDestroyed) {
  HCURSOR Arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(Arrow, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), Arrow);
  EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), Arrow);
  EXPECT_EQ(GetCursorId(LoadCursorW(nullptr, IDC_SIZEWE)), IDC_SIZEWE);
  EXPECT_EQ(GetCursorImage(Arrow), nullptr);
  EXPECT_FALSE(DestroyCursor(Arrow));
  EXPECT_EQ(GetSystemMetrics(SM_CYCURSOR), 32);  // the system cursor's size a hint is placed below
  SetLastError(0);
  EXPECT_EQ(LoadCursorW(nullptr, 12345), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(Cursors, TheMultimediaClockIsTheProcessClockIn32Bits) {
  rtl::TManualClockScope Clock;
  const DWORD Start = timeGetTime();
  Clock.Advance(1234);
  EXPECT_EQ(timeGetTime() - Start, 1234u);
  Clock.Advance(uint64_t{1} << 32);  // wraps like the platform's counter
  // Adding 2^32 leaves the low 32 bits as they were, so the difference is still 1234. The unsigned
  // subtraction gives that even when Start lies just below the wrap.
  EXPECT_EQ(timeGetTime() - Start, 1234u);
}

}  // namespace
