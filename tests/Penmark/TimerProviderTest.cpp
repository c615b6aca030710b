/*
 * Drives a timer provider that serves many timers from one real timer, under a manual clock, so
 * every expected tick can be written as an exact number. Pump moves the clock and runs the main
 * loop, the real timer ticks, and the provider calls the recorders whose periods are over. The
 * tests then compare the recorded ticks and look at the real timer's interval and enabled state.
 * Time stands still unless a test moves it, so whatever is checked before a Pump is the immediate
 * effect of a call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Penmark/OvTimerProvider.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace penmark {
namespace {

// A timer callback that notes the tick count of every call and then runs Action.
struct TRecorder {
  std::vector<uint32_t> Fires;
  std::function<void()> Action;
  // The tick is noted before Action runs, so an Action can tell its first call by Fires.size()
  // being 1, and a call whose Action raises is still recorded.
  void Fire(rtl::TObject* Sender) {
    EXPECT_EQ(Sender, nullptr);
    Fires.push_back(rtl::GetTickCount());
    if (Action) Action();
  }
  // The event holds this recorder's address, so the recorder must stay alive and in place for as
  // long as the main loop can fire its timer.
  rtl::TNotifyEvent Event() { return rtl::MakeMethod(this, &TRecorder::Fire); }
};

class TimerProvider : public ::testing::Test {
protected:
  // Being a constant, Start + 50 can stand in a braced list of uint32_t although Start has 64
  // bits. It also lies far from the 32-bit wrap, which has a test of its own.
  static constexpr uint64_t Start = 1'000'000;

  void SetUp() override { vcl::Application->ClearShownExceptions(); }
  // Applies to every test here, including the one whose callback raises: the provider has to deal
  // with the exception itself.
  void TearDown() override {
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "an exception reached the main loop";
  }

  // Moves the clock on by Ms in steps of Step, running the main loop after each step.
  void Pump(uint32_t Ms, uint32_t Step = 1) {
    // The clock overshoots when Ms is not a multiple of Step. A larger Step makes long waits
    // cheap, but ticks can then fall only on its multiples.
    for (uint32_t Done = 0; Done < Ms; Done += Step) {
      Clock.Advance(Step);
      vcl::Application->ProcessMessages();
    }
  }
  uint32_t Now() const { return rtl::GetTickCount(); }
  vcl::TTimer& Real() { return *Provider->GetTimer(); }

  // Declared before Provider, so the provider is created under the manual clock and destroyed
  // before the real clock returns.
  rtl::TManualClockScope Clock{Start};
  rtl::IPtr<TOvTimerProvider> Provider = rtl::New<TOvTimerProvider>();
};

TEST_F(TimerProvider, IdsCountUpAndUnknownIdsAreIgnored) {
  TRecorder R;
  EXPECT_EQ(Provider->AddTimer(50, true, R.Event()), 1);
  EXPECT_EQ(Provider->AddTimer(50, false, R.Event()), 2);
  Provider->RemoveTimer(1);
  EXPECT_EQ(Provider->AddTimer(70, true, R.Event()), 3) << "ids are never reused";
  EXPECT_EQ(Provider->GetTimerCount(), 2);

  // 0 and -1 were never given out, 1 has been removed and 4 is the next one to come. None of the
  // calls may raise, create a timer or disturb timers 2 and 3.
  for (TOvTimerId Unknown : {0, 1, 4, -1}) {
    SCOPED_TRACE(Unknown);
    Provider->RemoveTimer(Unknown);
    Provider->EnableTimer(Unknown, true);
    Provider->ChangeTimerGranularity(Unknown, 10);
    EXPECT_FALSE(Provider->IsTimerEnabled(Unknown));
    EXPECT_EQ(Provider->GetTimerGranularity(Unknown), OvNoTimerGranularity);
    EXPECT_EQ(Provider->GetTimerCount(), 2);
  }

  Provider->ChangeTimerGranularity(3, OvNoTimerGranularity);
  EXPECT_EQ(Provider->GetTimerGranularity(3), 70u) << "the no-granularity value is not a granularity";
  Provider->ChangeTimerGranularity(3, 40);
  EXPECT_EQ(Provider->GetTimerGranularity(3), 40u);
  EXPECT_FALSE(Provider->IsTimerEnabled(2));
  EXPECT_TRUE(Provider->IsTimerEnabled(3));
}

// The steps build on each other, so their order is part of the test. Nothing is pumped, so no tick
// can recompute the interval, and what is seen is the direct effect of each call.
TEST_F(TimerProvider, RealTimerComesDownAtOnceButNotBackUp) {
  EXPECT_FALSE(Real().GetEnabled());
  EXPECT_EQ(Real().GetInterval(), 1000u);

  TRecorder R;
  // The steps capture these ids by reference: an earlier step fills them in and a later one uses
  // them.
  TOvTimerId Waiting = 0, Fine = 0, Coarse = 0;
  struct TStep {
    const char* What;
    std::function<void()> Do;
    bool Enabled;
    uint32_t Interval;
  };
  const TStep Steps[] = {
      {"a disabled timer does not start it", [&] { Waiting = Provider->AddTimer(20, false, R.Event()); },
       false, 1000},
      {"an enabled 50 ms timer starts it at 50", [&] { Fine = Provider->AddTimer(50, true, R.Event()); },
       true, 50},
      {"a coarser timer leaves it", [&] { Coarse = Provider->AddTimer(250, true, R.Event()); }, true, 50},
      {"enabling a finer one brings it down", [&] { Provider->EnableTimer(Waiting, true); }, true, 20},
      {"a finer granularity waits for the recomputation",
       [&] { Provider->ChangeTimerGranularity(Fine, 5); }, true, 20},
      {"removing the finest leaves it", [&] { Provider->RemoveTimer(Waiting); }, true, 20},
      {"disabling all leaves it running",
       [&] {
         Provider->EnableTimer(Fine, false);
         Provider->EnableTimer(Coarse, false);
       },
       true, 20},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Do();
    EXPECT_EQ(Real().GetEnabled(), S.Enabled);
    EXPECT_EQ(Real().GetInterval(), S.Interval);
  }
}

TEST_F(TimerProvider, ZeroGranularityKeepsTheRealTimerRunning) {
  TRecorder Every, Slow;
  Provider->AddTimer(50, true, Slow.Event());
  Provider->AddTimer(0, true, Every.Event());
  EXPECT_TRUE(Real().GetEnabled());
  EXPECT_EQ(Real().GetInterval(), 1u) << "an interval of 0 would stop every timer";
  Pump(100);
  // The bound is loose because real ticks may come further apart than the 1 ms asked for. The 50
  // ms timer must still fire exactly at its own periods among them.
  EXPECT_GE(Every.Fires.size(), 9u) << "fires at every real tick";
  EXPECT_EQ(Slow.Fires, (std::vector<uint32_t>{Start + 50, Start + 100}));
}

TEST_F(TimerProvider, TimersFireEachPeriodAndAFullPeriodAfterEnabling) {
  TRecorder A, B, Never;
  Provider->AddTimer(50, true, A.Event());
  const TOvTimerId IdB = Provider->AddTimer(50, false, B.Event());
  // A disabled timer must not bring the real interval down to 10 either; with such ticks B would
  // fire at Start + 170 and not at Start + 200.
  Provider->AddTimer(10, false, Never.Event());
  Pump(120);
  EXPECT_EQ(A.Fires, (std::vector<uint32_t>{Start + 50, Start + 100}));
  EXPECT_TRUE(B.Fires.empty());

  // The real timer keeps its rhythm of 50. At the tick at Start + 150 only 30 ms have passed for
  // B; at Start + 200 it is 80, so B fires there and then again at Start + 250.
  Provider->EnableTimer(IdB, true);  // at Start + 120
  Pump(130);
  EXPECT_EQ(A.Fires, (std::vector<uint32_t>{Start + 50, Start + 100, Start + 150, Start + 200, Start + 250}));
  // Not at once: the first real tick a full period after enabling.
  EXPECT_EQ(B.Fires, (std::vector<uint32_t>{Start + 200, Start + 250}));
  EXPECT_TRUE(Never.Fires.empty());
}

TEST_F(TimerProvider, TimersKeepFiringAcrossTheTickCountWrap) {
  constexpr uint64_t Wrap = uint64_t(1) << 32;
  struct TCase {
    const char* What;
    uint64_t StartBeforeWrap;
    uint32_t Companion;  // granularity of a second timer that sets the real interval; 0: none
  };
  const TCase Cases[] = {
      {"added 30 ms before the wrap", 30, 0},
      {"added 1 ms before the wrap", 1, 0},
      // Fires 60 ms before the wrap; the next real tick after a full period lies past it.
      {"fired just before the wrap, checked after it", 120, 30},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Clock.Set(Wrap - C.StartBeforeWrap);
    // Each case gets its own provider, created after the clock was set, so no time stamp from the
    // case before is left in it.
    rtl::IPtr<TOvTimerProvider> P = rtl::New<TOvTimerProvider>();
    TRecorder R, Other;
    P->AddTimer(50, true, R.Event());
    if (C.Companion) P->AddTimer(C.Companion, true, Other.Event());
    Pump(400);
    ASSERT_GE(R.Fires.size(), 5u);
    size_t AfterWrap = 0;
    for (size_t I = 0; I < R.Fires.size(); ++I) {
      if (R.Fires[I] < 1000) ++AfterWrap;  // the counter started again from 0
      if (I == 0) continue;
      // Unsigned subtraction gives the right gap across the wrap too. In the third case a fire at
      // 4294967236 is followed by one at 0, and 0 - 4294967236 is 60 in 32 bits.
      const uint32_t Gap = R.Fires[I] - R.Fires[I - 1];
      EXPECT_GE(Gap, 50u) << I;
      // A timer can fire only at a real tick, so it may be late by less than one real interval:
      // with the 30 ms companion the gap stays below 80.
      EXPECT_LT(Gap, 50u + (C.Companion ? C.Companion : 50u)) << I;
    }
    EXPECT_GE(AfterWrap, 4u);
  }
}

TEST_F(TimerProvider, CallbacksMayRemoveAndAddTimersDuringTheTick) {
  TRecorder A, B, Added;
  TOvTimerId IdA = 0, IdB = 0, IdAdded = 0;
  // The ids are captured by reference because they are assigned only after this callback is made.
  // The guard limits the removals to the first call, so a wrong second fire shows up in the counts
  // below.
  A.Action = [&] {
    if (A.Fires.size() > 1) return;
    Provider->RemoveTimer(IdB);  // due in this pass, after A
    Provider->RemoveTimer(IdA);  // itself, while it runs
    IdAdded = Provider->AddTimer(10, true, Added.Event());
  };
  IdA = Provider->AddTimer(50, true, A.Event());
  IdB = Provider->AddTimer(50, true, B.Event());
  Pump(50);
  EXPECT_EQ(A.Fires.size(), 1u);
  EXPECT_TRUE(B.Fires.empty()) << "a timer removed earlier in the pass does not fire";
  EXPECT_TRUE(Added.Fires.empty()) << "a timer added during the pass waits for its period";
  EXPECT_EQ(Provider->GetTimerCount(), 1);
  EXPECT_EQ(IdAdded, 3);

  Pump(30);
  EXPECT_EQ(A.Fires.size(), 1u);
  EXPECT_TRUE(B.Fires.empty());
  // The new timer also brings the real interval down from 50 to 10 in the middle of a tick;
  // otherwise it could not fire at Start + 60.
  EXPECT_EQ(Added.Fires, (std::vector<uint32_t>{Start + 60, Start + 70, Start + 80}));
}

TEST_F(TimerProvider, TimerEnabledDuringAPassWaitsAFullPeriod) {
  // A slow callback: the clock moves on while it runs, so B's restart lies after the pass's tick count.
  TRecorder A, B;
  TOvTimerId IdB = 0;
  A.Action = [&] {
    if (A.Fires.size() > 1) return;
    // The pass began at Start + 40 and B now restarts at Start + 45. Taken as unsigned numbers, 40
    // - 45 is enormous and would look like a period long over.
    Clock.Advance(5);
    Provider->EnableTimer(IdB, false);
    Provider->EnableTimer(IdB, true);
  };
  // A is added before B so that its callback runs first in the pass they share.
  Provider->AddTimer(40, true, A.Event());
  IdB = Provider->AddTimer(20, true, B.Event());
  Pump(40);  // A fires at Start + 40 and restarts B at Start + 45
  ASSERT_EQ(A.Fires, (std::vector<uint32_t>{Start + 40}));
  EXPECT_EQ(B.Fires, (std::vector<uint32_t>{Start + 20})) << "B must not fire in the pass that restarted it";
  Pump(50);
  ASSERT_GE(B.Fires.size(), 2u);
  EXPECT_GE(B.Fires[1], Start + 45 + 20);
}

// A callback that raises costs only its own timer: its id then answers like an unknown one, while
// the other timer fires at 50, 100 and 150.
TEST_F(TimerProvider, RaisingCallbackLosesItsTimerOthersStillFire) {
  TRecorder Raising, Later;
  Raising.Action = [] { throw rtl::Exception("callback failed"); };
  const TOvTimerId Id = Provider->AddTimer(50, true, Raising.Event());
  Provider->AddTimer(50, true, Later.Event());
  Pump(50);
  EXPECT_EQ(Raising.Fires.size(), 1u);
  EXPECT_EQ(Later.Fires.size(), 1u) << "the other timers of that pass still fire";
  EXPECT_EQ(Provider->GetTimerGranularity(Id), OvNoTimerGranularity);
  EXPECT_FALSE(Provider->IsTimerEnabled(Id));
  EXPECT_EQ(Provider->GetTimerCount(), 1);
  Pump(100);
  EXPECT_EQ(Raising.Fires.size(), 1u);
  EXPECT_EQ(Later.Fires.size(), 3u);
}

TEST_F(TimerProvider, IntervalGrowsAndTimerStopsOnlyAtRecomputation) {
  TRecorder Fine, Coarse;
  const TOvTimerId IdFine = Provider->AddTimer(50, true, Fine.Event());
  const TOvTimerId IdCoarse = Provider->AddTimer(250, true, Coarse.Event());  // the last check: Start
  Provider->RemoveTimer(IdFine);

  // Recomputed at the first tick more than 100 intervals (5000 ms) after the last check.
  Pump(5000, 10);
  // Exactly 5000 ms have passed, which is not more than 100 intervals of 50, so the interval still
  // stands. The next tick, at 5050, recomputes it.
  EXPECT_EQ(Real().GetInterval(), 50u);
  Pump(50, 10);
  EXPECT_EQ(Real().GetInterval(), 250u);
  const uint32_t Checked = Now();

  Provider->ChangeTimerGranularity(IdCoarse, 100);
  // The limit is now 100 x 250 = 25000 ms. This stops 300 ms short of it, and the next Pump goes
  // 300 ms past it, which leaves room for a tick of 250.
  Pump(25000 - 300, 10);
  EXPECT_EQ(Real().GetInterval(), 250u);
  Pump(600, 10);
  EXPECT_EQ(Real().GetInterval(), 100u);

  Provider->EnableTimer(IdCoarse, false);
  const size_t Fired = Coarse.Fires.size();
  // With an interval of 100 the limit is 10000 ms after the last check, so the real timer must
  // still run here and have stopped 400 ms later.
  Pump(10000 - 200, 10);
  EXPECT_TRUE(Real().GetEnabled());
  Pump(400, 10);
  EXPECT_FALSE(Real().GetEnabled()) << "nothing is enabled: the real timer stops";
  EXPECT_EQ(Coarse.Fires.size(), Fired);
  EXPECT_GT(Now() - Checked, 25000u);

  Provider->EnableTimer(IdCoarse, true);
  EXPECT_TRUE(Real().GetEnabled());
  Pump(100);
  EXPECT_EQ(Coarse.Fires.size(), Fired + 1);
}

TEST_F(TimerProvider, HolderKeepsTheProviderAliveAndCallbackMayDropTheLast) {
  // Takes a second reference, so that after Provider.Reset() Held is the only one and the callback
  // can drop it.
  rtl::IPtr<IOvTimerProvider> Held(Provider.Get());
  rtl::TWeak<IOvTimerProvider> Weak(Held);
  Provider.Reset();
  TRecorder R;
  // The provider is in the middle of its own tick when this runs, so it has to keep itself alive
  // until the pass is over.
  R.Action = [&] { Held.Reset(); };
  Held->AddTimer(10, true, R.Event());
  ASSERT_TRUE(Weak);

  Pump(10);
  EXPECT_EQ(R.Fires.size(), 1u);
  EXPECT_FALSE(Weak) << "freed once the pass that dropped the last reference was over";
  Pump(50);
  EXPECT_EQ(R.Fires.size(), 1u) << "its real timer went with it";
}

}  // namespace
}  // namespace penmark
