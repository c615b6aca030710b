#include "rtl/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace rtl;

TEST(Clock, TickCountWrapsAt32BitsOnAManualClock) {
  TManualClockScope Scope;
  const uint64_t NearWrap = (uint64_t(1) << 32) - 10;
  Scope.Set(NearWrap);
  const uint32_t Before = GetTickCount();
  EXPECT_EQ(Before, 0xFFFFFFF6u);
  Scope.Advance(20);
  EXPECT_EQ(GetTickCount(), 10u);
  EXPECT_EQ(GetTickCount64(), NearWrap + 20);
  // Elapsed time across the wrap, computed the way callers of the 32-bit counter do.
  EXPECT_EQ(uint32_t(GetTickCount() - Before), 20u);
}

TEST(Clock, ListenersHearTheInstalledClockMove) {
  TManualClockScope Scope(1000);
  int Heard = 0;
  const TClockListenerID ID = AddClockListener([&] { ++Heard; });
  Scope.Advance(5);
  Scope.Set(2000);
  EXPECT_EQ(Heard, 2);

  TManualClock Other;  // not installed: moving it moves nobody's time
  Other.Advance(5);
  EXPECT_EQ(Heard, 2);

  RemoveClockListener(ID);
  Scope.Advance(5);
  EXPECT_EQ(Heard, 2);

  // A listener may remove itself while it runs.
  int SelfRemoving = 0;
  TClockListenerID Own = 0;
  Own = AddClockListener([&] {
    ++SelfRemoving;
    RemoveClockListener(Own);
  });
  Scope.Advance(1);
  Scope.Advance(1);
  EXPECT_EQ(SelfRemoving, 1);
}

TEST(Clock, ManualSleepInAWorkerIsReleasedByAdvance) {
  TManualClockScope Scope;
  std::atomic<bool> Woke{false};
  std::thread Worker([&] {
    Sleep(100);
    Woke = true;
  });
  ASSERT_TRUE(Scope.Clock().WaitForSleepers(1, 2000));
  Scope.Advance(99);
  // The sleeper was woken and went back to sleep: it cannot leave before its time is due.
  EXPECT_EQ(Scope.Clock().SleeperCount(), 1u);
  EXPECT_FALSE(Woke.load());
  Scope.Advance(1);
  Worker.join();
  EXPECT_TRUE(Woke.load());
  EXPECT_EQ(GetTickCount64(), 100u);
}

TEST(Clock, EndingTheScopeReleasesSleepersAndRestoresTheRealClock) {
  std::optional<TManualClockScope> Scope(std::in_place);
  std::thread Worker([] { Sleep(1000000); });
  ASSERT_TRUE(Scope->Clock().WaitForSleepers(1, 2000));
  Scope.reset();
  Worker.join();  // hangs here if the sleeper is left behind

  EXPECT_EQ(&ClockSource(), &RealClock());
  using namespace std::chrono;
  const auto Steady = uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  EXPECT_NEAR(double(GetTickCount64()), double(Steady), 1000.0);
}

}  // namespace
