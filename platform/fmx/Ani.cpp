/*
 * Moves numeric properties over time and lets triggers start animations or switch effects. Start
 * puts an animation on a shared list, and ProcessAnimations walks that list with one clock reading
 * per pass. Each tick turns elapsed time into an eased fraction, which TFloatAnimation maps
 * between its two values and writes to a property of its parent, found by name. A run leaves the
 * list through StopAtCurrent or the destructor. The list has no lock, so starting, ticking and
 * destroying belong on the main thread.
 */
#include "fmx/Ani.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "fmx/Effects.h"
#include "rtl/Clock.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace fmx {

namespace {
// Running animations; touched on the main thread only.
std::vector<TAnimation*>& RunningList() {
  // Allocated once and not freed, so an animation destroyed late in process exit can still unlist
  // itself.
  static auto* V = new std::vector<TAnimation*>;
  return *V;
}
void Unlist(TAnimation* A) {
  auto& R = RunningList();
  R.erase(std::remove(R.begin(), R.end(), A), R.end());
}
constexpr double KPi = 3.14159265358979323846;
}  // namespace

// Out mirrors the In curve and InOut joins two half-size copies. Quadratic at T = 0.25: In gives
// 0.0625, Out gives 1 - 0.75 * 0.75 = 0.4375, InOut gives 0.5 * 0.5 / 2 = 0.125.
double InterpolateValue(double T, TInterpolationType I, TAnimationType A) {
  T = std::clamp(T, 0.0, 1.0);
  auto EaseIn = [I](double X) {
    switch (I) {
      case TInterpolationType::Linear: return X;
      case TInterpolationType::Quadratic: return X * X;
      case TInterpolationType::Cubic: return X * X * X;
      case TInterpolationType::Sinusoidal: return 1 - std::cos(X * KPi / 2);
    }
    return X;
  };
  switch (A) {
    case TAnimationType::In: return EaseIn(T);
    case TAnimationType::Out: return 1 - EaseIn(1 - T);
    case TAnimationType::InOut: return T < 0.5 ? EaseIn(2 * T) / 2 : 1 - EaseIn(2 - 2 * T) / 2;
  }
  return T;
}

// --- TAnimation ------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TAnimation, "FMX.Types") {
  B.Property("AnimationType", &TAnimation::GetAnimationType, &TAnimation::SetAnimationType).Default(0);
  B.Property("AutoReverse", &TAnimation::GetAutoReverse, &TAnimation::SetAutoReverse).Default(0);
  B.Property("Delay", &TAnimation::GetDelay, &TAnimation::SetDelay).Stored(&TAnimation::IsDelayStored);
  B.Property("Duration", &TAnimation::GetDuration, &TAnimation::SetDuration).Stored(&TAnimation::IsDurationStored);
  B.Property("Enabled", &TAnimation::GetEnabled, &TAnimation::SetEnabled).Default(0);
  B.Property("Interpolation", &TAnimation::GetInterpolation, &TAnimation::SetInterpolation).Default(0);
  B.Property("Inverse", &TAnimation::GetInverse, &TAnimation::SetInverse).Default(0);
  B.Property("Loop", &TAnimation::GetLoop, &TAnimation::SetLoop).Default(0);
  B.Property("Trigger", &TAnimation::GetTrigger, &TAnimation::SetTrigger).Stored(&TAnimation::IsTriggerStored);
  B.Property("TriggerInverse", &TAnimation::GetTriggerInverse, &TAnimation::SetTriggerInverse)
      .Stored(&TAnimation::IsTriggerInverseStored);
}

// Ends a run without calling OnFinish; the list must not keep a pointer to a dead animation.
TAnimation::~TAnimation() { Unlist(this); }

// Start and Stop leave FEnabled alone, so after a run has ended by itself, setting true again does
// nothing until it has been set to false.
void TAnimation::SetEnabled(bool V) {
  if (FEnabled == V) return;
  FEnabled = V;
  if (IsLoading()) return;  // started by Loaded
  if (V)
    Start();
  else
    Stop();
}

void TAnimation::Loaded() {
  TFmxObject::Loaded();
  if (FEnabled) Start();
}

// Calling this during a run restarts it without a second list entry. The starting value is written
// at once, even when a delay follows.
void TAnimation::Start() {
  FRunInverse = FInverse;
  FStartMs = rtl::GetTickCount64();
  FNormalizedTime = FRunInverse ? 1 : 0;
  if (!FRunning) {
    FRunning = true;
    RunningList().push_back(this);
  }
  FirstFrame();
  if (FDuration <= 0 && FDelay <= 0) {
    // Nothing to wait for: the end at once.
    Stop();
    return;
  }
  ProcessAnimation();
}

void TAnimation::StopAtCurrent() {
  if (!FRunning) return;
  FRunning = false;
  Unlist(this);
  // Called last, when the animation is already off the list, so a handler may start it again.
  if (OnFinish) OnFinish(this);
}

// Jumps to the end value before finishing; StopAtCurrent leaves the property where it is.
void TAnimation::Stop() {
  if (!FRunning) return;
  FNormalizedTime = InterpolateValue(FRunInverse ? 0 : 1, FInterpolation, FAnimationType);
  ProcessAnimation();
  StopAtCurrent();
}

bool TAnimation::ProcessTick(uint64_t NowMs) {
  if (!FRunning) return false;
  // The comparison keeps the unsigned subtraction from wrapping when the reading is earlier than
  // the start.
  const double Elapsed = (NowMs > FStartMs ? NowMs - FStartMs : 0) / 1000.0 - FDelay;
  if (Elapsed < 0) return true;
  double T = FDuration > 0 ? Elapsed / FDuration : 1;
  if (T >= 1) {
    if (FLoop) {
      // Keeps the part of a cycle already run, so late ticks don't shift the rhythm. With no delay
      // and a duration of 2 s, a tick at 2.5 s gives T = 1.25: one cycle done, T becomes 0.25 and
      // the start moves to 500 ms ago. An odd number of cycles flips the direction.
      const double Cycles = std::floor(T);
      T -= Cycles;
      if (FAutoReverse && static_cast<int64_t>(Cycles) % 2 == 1) FRunInverse = !FRunInverse;
      FStartMs = NowMs - static_cast<uint64_t>(T * FDuration * 1000);
    } else if (FAutoReverse && FRunInverse == FInverse) {
      // The way back of an auto-reversing run.
      FRunInverse = !FRunInverse;
      FStartMs = NowMs;
      T = 0;
    } else {
      Stop();
      return false;
    }
  }
  // Time is reversed before easing, so the way back retraces the same curve.
  FNormalizedTime = InterpolateValue(FRunInverse ? 1 - T : T, FInterpolation, FAnimationType);
  ProcessAnimation();
  if (OnProcess) OnProcess(this);
  return true;
}

// The plain trigger wins when both match. Either one overwrites FInverse and starts the run
// whatever FEnabled says.
void TAnimation::StartTrigger(TFmxObject* AInstance, const std::string& ATrigger) {
  bool Mentions = false;
  if (EvaluateTrigger(AInstance, FTrigger, ATrigger, Mentions) && Mentions) {
    FInverse = false;
    Start();
    return;
  }
  if (EvaluateTrigger(AInstance, FTriggerInverse, ATrigger, Mentions) && Mentions) {
    FInverse = true;
    Start();
  }
}

// --- TFloatAnimation -------------------------------------------------------------------------------

OV_DEFINE_CLASS(TFloatAnimation, "FMX.Ani") {
  B.Property("PropertyName", &TFloatAnimation::GetPropertyName, &TFloatAnimation::SetPropertyName);
  B.Property("StartFromCurrent", &TFloatAnimation::GetStartFromCurrent, &TFloatAnimation::SetStartFromCurrent)
      .Default(0);
  B.Property("StartValue", &TFloatAnimation::GetStartValue, &TFloatAnimation::SetStartValue)
      .Stored(&TFloatAnimation::IsStartValueStored);
  B.Property("StopValue", &TFloatAnimation::GetStopValue, &TFloatAnimation::SetStopValue)
      .Stored(&TFloatAnimation::IsStopValueStored);
}

// Follows a dotted path from the parent, one object per part. An unknown or unreadable part, a nil
// object on the way, or a last property that is read-only or not a float gives false, and Prop is
// then unset.
bool TFloatAnimation::Resolve(rtl::TObject*& Target, const rtl::TPropInfo*& Prop) const {
  Target = Parent();
  std::string Path = FPropertyName;
  while (Target) {
    const size_t Dot = Path.find('.');
    const rtl::TPropInfo* P = rtl::GetPropInfo(Target, Path.substr(0, Dot));
    if (!P || !P->IsReadable()) return false;
    if (Dot == std::string::npos) {
      Prop = P;
      return P->IsWritable() && P->PropType->Kind == rtl::TTypeKind::tkFloat;
    }
    Target = P->GetValue(Target).AsObject();
    Path = Path.substr(Dot + 1);
  }
  return false;
}

void TFloatAnimation::FirstFrame() {
  rtl::TObject* Target;
  const rtl::TPropInfo* Prop;
  // Sampled on each Start, so a restart in mid-run continues from the value reached and overwrites
  // FStartValue.
  if (FStartFromCurrent && Resolve(Target, Prop))
    FStartValue = static_cast<float>(Prop->GetValue(Target).AsExtended());
}

void TFloatAnimation::ProcessAnimation() {
  rtl::TObject* Target;
  const rtl::TPropInfo* Prop;
  if (!Resolve(Target, Prop)) return;  // nothing animatable under that name
  // From 10 to 20 at 0.25 this gives 12.5; an inverse run begins at FStopValue.
  const double V = FStartValue + (static_cast<double>(FStopValue) - FStartValue) * NormalizedTime();
  Prop->SetValue(Target, rtl::TValue::FromFloat(Prop->PropType, V));
}

void ProcessAnimations() {
  const uint64_t Now = rtl::GetTickCount64();
  std::vector<TAnimation*> Items = RunningList();  // a tick may start or stop others
  // The live list is searched before the pointer is used, since an earlier tick may have destroyed
  // that animation. One started during the pass waits for the next.
  for (TAnimation* A : Items)
    if (std::find(RunningList().begin(), RunningList().end(), A) != RunningList().end()) A->ProcessTick(Now);
}

int RunningAnimationCount() { return static_cast<int>(RunningList().size()); }

// --- TEffect ---------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TEffect, "FMX.Effects") {
  B.Property("Enabled", &TEffect::GetEnabled, &TEffect::SetEnabled).Default(1);
  B.Property("Trigger", &TEffect::GetTrigger, &TEffect::SetTrigger).Stored(&TEffect::IsTriggerStored);
}

void TEffect::SetEnabled(bool V) {
  if (FEnabled == V) return;
  FEnabled = V;
  if (OnChanged) OnChanged(this);
}

// Follows the condition both ways: the effect goes off again when a trigger it mentions no longer
// holds, and unrelated triggers leave it alone.
void TEffect::ApplyTrigger(TFmxObject* AInstance, const std::string& ATrigger) {
  bool Mentions = false;
  const bool Holds = EvaluateTrigger(AInstance, FTrigger, ATrigger, Mentions);
  if (Mentions) SetEnabled(Holds);
}

}  // namespace fmx
