// The animation engine on the FMX timer under the manual clock: the time line of a displacement
// animation with eased weights, blending, replacing, the commit of each tick, removal at the end,
// and the timer's own pass-through.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Animations.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.FMX.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "fmx/Timers.h"
#include "rtl/Clock.h"

namespace wardling {
namespace {

// A rectangle that records every displacement it is given and may run a handler then.
class TWatchedRectangle : public TRectangle {
public:
  void SetDisplacement(const rtl::TPointF& D) override {
    Seen.push_back(D);
    TRectangle::SetDisplacement(D);
    if (OnMoved) OnMoved();
  }
  std::vector<rtl::TPointF> Seen;
  std::function<void()> OnMoved;
};

class Animations : public ::testing::Test {
protected:
  void SetUp() override {
    Timer = rtl::New<TFMXTimer>();
    TAnimationsEngine::SetTimer(rtl::IPtr<ITimer>(Timer.Get()));
  }
  void TearDown() override { FinalizeSystemBeaconWardlingSceneAnimations(); }

  static rtl::IPtr<IShape> Shape(const rtl::IPtr<TWatchedRectangle>& R) { return R->AsShape(); }
  // One tick of the host timer: time passes by its interval and the main loop runs.
  void Tick() {
    Clock.Advance(Timer->GetInterval());
    fmx::ProcessTimers();
  }
  int TicksUntilIdle(int Limit = 1000) {
    int N = 0;
    while (Timer->GetEnabled() && N < Limit) Tick(), ++N;
    return N;
  }

  rtl::TManualClockScope Clock{1000};
  rtl::IPtr<TFMXTimer> Timer;
};

TEST_F(Animations, OneAnimationMovesLinearlyInTimeAndEndsAtItsTarget) {
  const auto R = rtl::New<TWatchedRectangle>();
  EXPECT_FALSE(Timer->GetEnabled());
  TDisplacementAnimation::Add(Shape(R), {0, 0}, {100, 0}, 1, 0.25f, 0.25f, false);
  EXPECT_TRUE(Timer->GetEnabled());
  EXPECT_EQ(Timer->GetInterval(), 30u);
  EXPECT_TRUE(R->Seen.empty()) << "nothing moves before the first tick";

  const int Ticks = TicksUntilIdle();
  // One unit of time is 30 ticks of 30 ms: the first tick is at time 0, the last past time 1.
  ASSERT_GE(Ticks, 31);
  ASSERT_LE(Ticks, 32);
  ASSERT_EQ(R->Seen.size(), static_cast<size_t>(Ticks)) << "one commit per tick";
  EXPECT_EQ(R->Seen.front(), rtl::TPointF(0, 0));
  for (int K = 1; K < 30; ++K) EXPECT_NEAR(R->Seen[K].X, 100.0f * K / 30, 0.01f) << K;
  EXPECT_EQ(R->GetDisplacement(), rtl::TPointF(100, 0));
  EXPECT_EQ(TAnimationsEngine::ObjectCount(), 0);
  EXPECT_EQ(TAnimationsEngine::GetIndexOfObject(R.Get()), -1);
  EXPECT_FALSE(Timer->GetEnabled());
  // Entries and lists go back to their pools and are reused.
  EXPECT_EQ(TAnimationsEngine::PooledObjectCount(), 1);
  EXPECT_EQ(TAnimationsEngine::PooledListCount(), 1);
  TDisplacementAnimation::Add(Shape(R), {100, 0}, {0, 0}, 1, 0, 0, false);
  EXPECT_EQ(TAnimationsEngine::PooledObjectCount(), 0);
  EXPECT_EQ(TAnimationsEngine::PooledListCount(), 0);
  EXPECT_EQ(TAnimationsEngine::GetIndexOfObject(R.Get()), 0);
}

TEST_F(Animations, AnimationsOfOneShapeBlendByTheirWeights) {
  const auto R = rtl::New<TWatchedRectangle>();
  // A moves along x; B holds (0, 100) with a longer ease-in.
  TDisplacementAnimation::Add(Shape(R), {0, 0}, {90, 0}, 1, 0.25f, 0.25f, false);
  TDisplacementAnimation::Add(Shape(R), {0, 100}, {0, 100}, 2, 0.5f, 0.5f, false);
  Tick();
  // At time 0 both weights are 0: equal parts, not the origin.
  EXPECT_EQ(R->Seen.back(), rtl::TPointF(0, 50));
  for (int K = 1; K <= 6; ++K) {
    Tick();
    const float T = K / 30.0f;
    const float WA = SmoothStep(0, 0.25f, T), WB = SmoothStep(0, 0.5f, T);
    const rtl::TPointF Expected((90 * T) * WA / (WA + WB), 100 * WB / (WA + WB));
    EXPECT_NEAR(R->Seen.back().X, Expected.X, 0.01f) << K;
    EXPECT_NEAR(R->Seen.back().Y, Expected.Y, 0.01f) << K;
  }

  // Replacing drops both: only the new one moves the shape now.
  TDisplacementAnimation::Add(Shape(R), {5, 5}, {5, 5}, 1, 0.1f, 0.1f, true);
  Tick();
  EXPECT_EQ(R->Seen.back(), rtl::TPointF(5, 5));
  TicksUntilIdle();
  EXPECT_EQ(R->GetDisplacement(), rtl::TPointF(5, 5));
}

TEST_F(Animations, ARunningTimerKeepsItsIntervalAndSetsTheStep) {
  Timer->SetInterval(90);
  Timer->SetEnabled(true);
  const auto R = rtl::New<TWatchedRectangle>();
  TDisplacementAnimation::Add(Shape(R), {0, 0}, {100, 0}, 1, 0, 0, false);
  EXPECT_EQ(Timer->GetInterval(), 90u);
  // 90 ms a tick is a tenth of a unit: the same 0.9 s, in 10 steps.
  const int Ticks = TicksUntilIdle();
  EXPECT_GE(Ticks, 11);
  EXPECT_LE(Ticks, 12);
  EXPECT_NEAR(R->Seen[3].X, 30, 0.01f);
}

TEST_F(Animations, InvalidateEndsAnAnimationAtItsTarget) {
  const auto R = rtl::New<TWatchedRectangle>();
  const rtl::IPtr<IAnimation> A = TDisplacementAnimation::Add(Shape(R), {0, 0}, {100, 0}, 10, 1, 1, false);
  Tick();
  Tick();
  A->Invalidate();
  EXPECT_EQ(TicksUntilIdle(), 1);
  EXPECT_EQ(R->GetDisplacement(), rtl::TPointF(100, 0));
}

TEST_F(Animations, HandlersMayAddAnimationsWhileATickCommits) {
  const auto R = rtl::New<TWatchedRectangle>();
  const auto Other = rtl::New<TWatchedRectangle>();
  int Added = 0;
  R->OnMoved = [&] {
    if (Added++ > 0) return;
    // Another object, and more of the same kind for this one, from inside the commit.
    TDisplacementAnimation::Add(Shape(Other), {0, 0}, {0, 40}, 0.5f, 0, 0, false);
    for (int I = 0; I < 8; ++I) TDisplacementAnimation::Add(Shape(R), {0, 0}, {20, 0}, 0.5f, 0, 0, false);
  };
  TDisplacementAnimation::Add(Shape(R), {0, 0}, {20, 0}, 0.5f, 0, 0, false);
  TicksUntilIdle();
  EXPECT_EQ(R->GetDisplacement(), rtl::TPointF(20, 0));
  EXPECT_EQ(Other->GetDisplacement(), rtl::TPointF(0, 40));
  EXPECT_EQ(TAnimationsEngine::ObjectCount(), 0);
}

TEST(AnimationsWithoutTimer, AddingRaisesAndTheAnimationWaitsForATimer) {
  rtl::TManualClockScope Clock(0);
  FinalizeSystemBeaconWardlingSceneAnimations();
  const auto R = rtl::New<TWatchedRectangle>();
  try {
    TDisplacementAnimation::Add(R->AsShape(), {0, 0}, {10, 0}, 0.1f, 0, 0, false);
    FAIL() << "no exception";
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "Please assign a timer to animation system (TAnimationsEngine.SetTimer(your timer)).");
  }
  EXPECT_EQ(TAnimationsEngine::ObjectCount(), 1);
  const rtl::IPtr<TFMXTimer> Timer = rtl::New<TFMXTimer>();
  TAnimationsEngine::SetTimer(rtl::IPtr<ITimer>(Timer.Get()));
  Timer->SetInterval(30);
  Timer->SetEnabled(true);
  for (int I = 0; I < 10 && Timer->GetEnabled(); ++I) {
    Clock.Advance(30);
    fmx::ProcessTimers();
  }
  EXPECT_EQ(R->GetDisplacement(), rtl::TPointF(10, 0));
  FinalizeSystemBeaconWardlingSceneAnimations();
}

class TTickCounter : public rtl::TObject {
public:
  void Tick(rtl::TObject* Sender) { Senders.push_back(Sender); }
  std::vector<rtl::TObject*> Senders;
};

TEST(FMXTimer, PassesThroughAndTicksWithItselfAsSender) {
  rtl::TManualClockScope Clock(0);
  const rtl::IPtr<TFMXTimer> Timer = rtl::New<TFMXTimer>();
  TTickCounter Counter;
  Timer->SetOnTimer(rtl::MakeMethod(&Counter, &TTickCounter::Tick));
  EXPECT_FALSE(Timer->GetEnabled());
  EXPECT_FALSE(Timer->Timer()->GetEnabled());
  Timer->SetInterval(50);
  EXPECT_EQ(Timer->Timer()->GetInterval(), 50u);
  Clock.Advance(100);
  fmx::ProcessTimers();
  EXPECT_TRUE(Counter.Senders.empty()) << "disabled";

  Timer->SetEnabled(true);
  Clock.Advance(49);
  fmx::ProcessTimers();
  EXPECT_TRUE(Counter.Senders.empty());
  Clock.Advance(1);
  fmx::ProcessTimers();
  Clock.Advance(500);  // late: one tick, not ten
  fmx::ProcessTimers();
  ASSERT_EQ(Counter.Senders.size(), 2u);
  EXPECT_EQ(Counter.Senders[0], Timer.Get());
  Timer->SetOnTimer({});
  Clock.Advance(50);
  fmx::ProcessTimers();
  EXPECT_EQ(Counter.Senders.size(), 2u);
}

}  // namespace
}  // namespace wardling
