/*
 * Checks that the reported system version has a fixed default, follows a test's override in full,
 * and returns to the default on reset.
 */
#include "win/Version.h"

#include <gtest/gtest.h>

namespace {

using namespace win;

TEST(OSVersion, ReportsCurrentDesktopWindowsUntilATestSetsAnother) {
  TOSVersion V = GetOSVersion();
  EXPECT_EQ(V.Major, 10u);
  EXPECT_EQ(V.Minor, 0u);
  EXPECT_EQ(V.Build, 19045u);

  SetOSVersionForTesting(6, 1, 7601);
  V = GetOSVersion();
  EXPECT_EQ(V.Major, 6u);
  EXPECT_EQ(V.Minor, 1u);
  EXPECT_EQ(V.Build, 7601u);

  ResetOSVersionForTesting();
  EXPECT_EQ(GetOSVersion().Build, 19045u);
}

}  // namespace
