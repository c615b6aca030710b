/*
 * Runs timed animations and writes their blended result to the shapes. TDisplacementAnimation::Add
 * hands an animation to the engine, which files it under its object and then under its kind. Each
 * timer tick goes down the same path, from engine to object entry to list, where one pass runs
 * Prepare, Process for the list's animations and Commit. Emptied lists and entries go back to
 * pools, and the timer is disabled once no entry is left. The displacement passes share one
 * accumulator, so they must run one after another and never nested. Assign a timer with SetTimer
 * before adding animations.
 */
#include "beacon/scene/System.Beacon.Wardling.Scene.Animations.h"

#include <atomic>

#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "rtl/ClassBuilder.h"

namespace wardling {

namespace {

// The object whose method is the timer's tick handler (the engine has only class operations).
class TEngineTimerHandler : public rtl::TObject {
public:
  void Triggered(rtl::TObject* Sender) { TAnimationsEngine::TimerTriggered(Sender); }
};

// The tick handler is a member because the timer holds a method bound to it; the timer must be
// detached before this state is freed.
struct TEngineState {
  TArrayArray<rtl::IPtr<TAnimationsEngine::IAnimationObject>> Objects;
  TPool<rtl::IPtr<TAnimationsEngine::IAnimationObject>> ObjectPool;
  TPool<rtl::IPtr<TAnimationsEngine::IAnimationList>> ListPool;
  rtl::IPtr<ITimer> Timer;
  TEngineTimerHandler Handler;
};

// Made on first use, freed by the unit's finalization.
TEngineState* GState = nullptr;
TEngineState& State() {
  if (!GState) GState = new TEngineState;
  return *GState;
}

// The weighted displacements of one blending pass.
rtl::TPointF GAccumulator;

constexpr uint32_t EngineInterval = 30;
// One unit of time: 30 ticks of the engine's interval.
constexpr float UnitMs = 30.0f * EngineInterval;

std::atomic<int32_t> GNextAnimationId{0};

}  // namespace

int32_t NextAnimationId() { return GNextAnimationId++; }

using TAnimationList = TAnimationsEngine::TAnimationList;
using TAnimationObject = TAnimationsEngine::TAnimationObject;
OV_DEFINE_CLASS(TAnimationList, "System.Beacon.Wardling.Scene.Animations") {}
OV_DEFINE_CLASS(TAnimationObject, "System.Beacon.Wardling.Scene.Animations") {}
OV_DEFINE_CLASS(TDisplacementAnimation, "System.Beacon.Wardling.Scene.Animations") {}

// --- lists and object entries ----------------------------------------------------------------------

void TAnimationsEngine::TAnimationList::Add(const rtl::IPtr<IAnimation>& AnAnimation, bool Replace) {
  // Removing from the end empties the list and drops its references while the array's capacity
  // stays for reuse.
  if (Replace)
    while (FList.Length() > 0) FList.SwapLastAndSet(FList.Length() - 1, {});
  FList.Add({AnAnimation, 0.0f});
}

bool TAnimationsEngine::TAnimationList::Process(float AStep) {
  const int32_t N = FList.Length();
  if (N == 0) return false;
  float Factor = 1;
  if (N == 1) {
    // A lone animation gets full weight without being asked for its own, so its easing shows only
    // when several animations blend.
    FList[0].second = 1;
  } else {
    float Sum = 0;
    // Stores the raw weights and sums them, so that Factor scales the shares to a total of 1.
    // Weights 1 and 0.25 give a Factor of 0.8 and shares of 0.8 and 0.2.
    for (int32_t I = 0; I < N; ++I) Sum += FList[I].second = FList[I].first->GetWeight();
    if (Sum > 0) {
      Factor = 1 / Sum;
    } else {
      // Every weight is 0 (animations that start together): equal parts, rather than a pass that
      // adds nothing and puts the object at the origin for a tick.
      for (int32_t I = 0; I < N; ++I) FList[I].second = 1;
      Factor = 1.0f / static_cast<float>(N);
    }
  }
  // Held by its own reference because the loop may remove this animation from the list, yet Commit
  // must still deliver the pass's result.
  const rtl::IPtr<IAnimation> First = FList[0].first;
  First->Prepare();
  for (int32_t I = 0; I < FList.Length();) {
    const rtl::IPtr<IAnimation> A = FList[I].first;
    // On removal the last element moves into slot I, so the index stays put and that element is
    // processed next.
    if (A->Process(FList[I].second * Factor, AStep))
      ++I;
    else
      FList.SwapLastAndSet(I, {});
  }
  First->Commit();
  return FList.Length() > 0;
}

bool TAnimationsEngine::TAnimationObject::Process(float AStep) {
  for (int32_t I = 0; I < FAnimations.Length();) {
    const rtl::IPtr<IAnimationList> L = FAnimations[I];
    if (L->Process(AStep)) {
      ++I;
    } else {
      // Only a list that has just run empty reaches the pool, so a reused one brings no old
      // animations along.
      State().ListPool.ReleaseInstance(L);
      FAnimations.SwapLastAndSet(I, nullptr);
    }
  }
  return FAnimations.Length() > 0;
}

void TAnimationsEngine::TAnimationObject::AddAnimation(int32_t AnId, const rtl::IPtr<IAnimation>& AnAnimation,
                                                       bool Replace) {
  rtl::IPtr<IAnimationList> List;
  for (int32_t I = 0; I < FAnimations.Length() && !List; ++I)
    if (FAnimations[I]->GetIdentifier() == AnId) List = FAnimations[I];
  if (!List) {
    State().ListPool.GetInstance([] { return rtl::NewAs<IAnimationList, TAnimationList>(); }, List);
    // A pooled list still carries its former identifier, so it is set on every acquisition.
    List->SetIdentifier(AnId);
    FAnimations.Add(List);
  }
  List->Add(AnAnimation, Replace);
}

// --- the engine ------------------------------------------------------------------------------------

void TAnimationsEngine::SetTimer(const rtl::IPtr<ITimer>& ATimer) {
  TEngineState& S = State();
  // Detaches the previous timer first, so that it no longer drives the engine alongside the new
  // one.
  if (S.Timer) S.Timer->SetOnTimer({});
  S.Timer = ATimer;
  if (S.Timer) S.Timer->SetOnTimer(rtl::MakeMethod(&S.Handler, &TEngineTimerHandler::Triggered));
}

// Reads GState directly, so asking for the timer does not create the engine state.
rtl::IPtr<ITimer> TAnimationsEngine::GetTimer() { return GState ? GState->Timer : nullptr; }

int32_t TAnimationsEngine::GetIndexOfObject(rtl::TObject* AnObject) {
  TEngineState& S = State();
  for (int32_t I = 0; I < S.Objects.Length(); ++I)
    if (S.Objects[I]->GetObject() == AnObject) return I;
  return -1;
}

void TAnimationsEngine::AddAnimation(rtl::TObject* AnObject, int32_t AnId, bool Replace,
                                     const rtl::IPtr<IAnimation>& AnAnimation) {
  TEngineState& S = State();
  const int32_t Index = GetIndexOfObject(AnObject);
  rtl::IPtr<IAnimationObject> Entry;
  if (Index >= 0) {
    Entry = S.Objects[Index];
  } else {
    S.ObjectPool.GetInstance([] { return rtl::NewAs<IAnimationObject, TAnimationObject>(); }, Entry);
    // Needed for pooled entries too, which still point at the object they last served.
    Entry->SetObject(AnObject);
    S.Objects.Add(Entry);
  }
  Entry->AddAnimation(AnId, AnAnimation, Replace);
  if (!S.Timer) throw rtl::Exception("Please assign a timer to animation system (TAnimationsEngine.SetTimer(your timer)).");
  // A timer that is already running keeps its interval; TimerTriggered derives the step from
  // whatever that is.
  if (!S.Timer->GetEnabled()) {
    S.Timer->SetInterval(EngineInterval);
    S.Timer->SetEnabled(true);
  }
}

bool TAnimationsEngine::Process(float AStep) {
  TEngineState& S = State();
  // Entries that handlers add during the pass are processed in it too.
  for (int32_t I = 0; I < S.Objects.Length();) {
    // The local reference keeps the entry valid if an animation added during its Process makes the
    // array reallocate.
    const rtl::IPtr<IAnimationObject> Entry = S.Objects[I];
    if (Entry->Process(AStep)) {
      ++I;
    } else {
      S.ObjectPool.ReleaseInstance(Entry);
      S.Objects.SwapLastAndSet(I, nullptr);
    }
  }
  return S.Objects.Length() > 0;
}

void TAnimationsEngine::TimerTriggered(rtl::TObject*) {
  const rtl::IPtr<ITimer> Timer = GetTimer();
  if (!Timer) return;
  const uint32_t Interval = Timer->GetInterval();
  // At 30 ms the step is 30 / 900, one thirtieth of a unit; at 60 ms it doubles, so the speed
  // stays the same with half the ticks.
  const float Step = static_cast<float>(Interval == 0 ? EngineInterval : Interval) / UnitMs;
  if (!Process(Step)) Timer->SetEnabled(false);
}

int32_t TAnimationsEngine::ObjectCount() { return GState ? GState->Objects.Length() : 0; }
int32_t TAnimationsEngine::PooledObjectCount() { return GState ? GState->ObjectPool.FPoolCount : 0; }
int32_t TAnimationsEngine::PooledListCount() { return GState ? GState->ListPool.FPoolCount : 0; }

void FinalizeSystemBeaconWardlingSceneAnimations() {
  TEngineState* S = GState;
  if (!S) return;
  // Cleared before the delete, so GetTimer and the counters already see an absent state while the
  // animations are being released.
  GState = nullptr;
  if (S->Timer) S->Timer->SetOnTimer({});
  delete S;
}

// --- displacement ----------------------------------------------------------------------------------

TDisplacementAnimation::TDisplacementAnimation(const rtl::IPtr<IShape>& AShape, const rtl::TPointF& AFrom,
                                               const rtl::TPointF& ATo, float ADuration, float AnEaseIn,
                                               float AnEaseOut)
    : FFrom(AFrom), FTo(ATo), FNode(AShape), FDuration(ADuration), FInverseDuration(1 / ADuration), FTime(0),
      FUpTime(AnEaseIn), FFallTime(ADuration - AnEaseOut) {}

rtl::IPtr<IAnimation> TDisplacementAnimation::Add(const rtl::IPtr<IShape>& AShape, const rtl::TPointF& AFrom,
                                                  const rtl::TPointF& ATo, float ADuration, float AnEaseIn,
                                                  float AnEaseOut, bool Replace) {
  const rtl::IPtr<IAnimation> A =
      rtl::NewAs<IAnimation, TDisplacementAnimation>(AShape, AFrom, ATo, ADuration, AnEaseIn, AnEaseOut);
  // The shape's object is the grouping key, so AShape must not be nil. Displacements of the same
  // shape meet in one list and blend.
  TAnimationsEngine::AddAnimation(AShape->GetObject(), TAnimationId<TDisplacementAnimation>::GetId(), Replace, A);
  return A;
}

void TDisplacementAnimation::Prepare() { GAccumulator = {0, 0}; }

void TDisplacementAnimation::Commit() {
  // Called on the first animation of the list on behalf of all of them, so the shape is set once
  // per pass.
  if (FNode) FNode->SetDisplacement(GAccumulator);
}

float TDisplacementAnimation::GetWeight() {
  if (FTime < FUpTime) return SmoothStep(0, FUpTime, FTime);
  if (FTime <= FFallTime) return 1;
  return 1 - SmoothStep(FFallTime, FDuration, FTime);
}

bool TDisplacementAnimation::Process(float AWeight, float AStep) {
  bool Running = true;
  if (FTime == 0) {
    GAccumulator += FFrom * AWeight;
  } else if (FTime >= FDuration) {
    // The last step adds exactly FTo, free of interpolation rounding, and still counts in this
    // pass before the list drops the animation.
    GAccumulator += FTo * AWeight;
    Running = false;
  } else {
    // Position is linear in time: from (0,0) to (10,0) over 2 units, time 0.5 gives T = 0.25 and
    // (2.5, 0) before weighting.
    const float T = FTime * FInverseDuration;
    GAccumulator += (FTo * T + FFrom * (1 - T)) * AWeight;
  }
  // Time advances after the contribution, so the first pass shows the starting point.
  FTime += AStep;
  return Running;
}

}  // namespace wardling
