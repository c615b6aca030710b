#pragma once
// Animations: children of the object they animate. An animation runs for Duration seconds after
// Delay, driven by ProcessAnimations() on the main thread with the rtl clock, and can be started by a
// trigger condition on its parent's properties (Trigger, or TriggerInverse to run it backwards).
#include <string>

#include "fmx/Types.h"

namespace fmx {

enum class TAnimationType { In, Out, InOut };
enum class TInterpolationType { Linear, Quadratic, Cubic, Sinusoidal };

// Eases a normalized time T (0 to 1) by the interpolation and its type.
double InterpolateValue(double T, TInterpolationType I, TAnimationType A);

class TAnimation : public TFmxObject {
  OV_CLASS(TAnimation, TFmxObject)
public:
  explicit TAnimation(rtl::TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}
  ~TAnimation() override;

  virtual void Start();
  virtual void Stop();  // jumps to the end value
  void StopAtCurrent();
  // Starts when Trigger (forwards) or TriggerInverse (backwards) names ATrigger and holds on AInstance.
  void StartTrigger(TFmxObject* AInstance, const std::string& ATrigger);
  // Advances by the clock; answers false once finished.
  bool ProcessTick(uint64_t NowMs);

  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool V);
  float GetDuration() const { return FDuration; }
  void SetDuration(float V) { FDuration = V < 0 ? 0 : V; }
  float GetDelay() const { return FDelay; }
  void SetDelay(float V) { FDelay = V < 0 ? 0 : V; }
  bool GetLoop() const { return FLoop; }
  void SetLoop(bool V) { FLoop = V; }
  bool GetAutoReverse() const { return FAutoReverse; }
  void SetAutoReverse(bool V) { FAutoReverse = V; }
  bool GetInverse() const { return FInverse; }
  void SetInverse(bool V) { FInverse = V; }
  const std::string& GetTrigger() const { return FTrigger; }
  void SetTrigger(const std::string& V) { FTrigger = V; }
  const std::string& GetTriggerInverse() const { return FTriggerInverse; }
  void SetTriggerInverse(const std::string& V) { FTriggerInverse = V; }
  TAnimationType GetAnimationType() const { return FAnimationType; }
  void SetAnimationType(TAnimationType V) { FAnimationType = V; }
  TInterpolationType GetInterpolation() const { return FInterpolation; }
  void SetInterpolation(TInterpolationType V) { FInterpolation = V; }
  bool IsDurationStored() const { return FDuration != 0.2f; }
  bool IsDelayStored() const { return FDelay != 0; }
  bool IsTriggerStored() const { return !FTrigger.empty(); }
  bool IsTriggerInverseStored() const { return !FTriggerInverse.empty(); }

  bool Running() const { return FRunning; }
  // Eased progress 0..1 of the current run (reversed runs go from 1 to 0).
  double NormalizedTime() const { return FNormalizedTime; }

  rtl::TNotifyEvent OnProcess, OnFinish;

protected:
  // Applies the current NormalizedTime to the animated object.
  virtual void ProcessAnimation() {}
  // Called when a run starts, before the first ProcessAnimation.
  virtual void FirstFrame() {}
  void Loaded() override;

private:
  bool FEnabled = false;
  float FDuration = 0.2f;
  float FDelay = 0;
  bool FLoop = false;
  bool FAutoReverse = false;
  bool FInverse = false;
  bool FRunning = false;
  bool FRunInverse = false;  // direction of the current run
  std::string FTrigger, FTriggerInverse;
  TAnimationType FAnimationType = TAnimationType::In;
  TInterpolationType FInterpolation = TInterpolationType::Linear;
  uint64_t FStartMs = 0;
  double FNormalizedTime = 0;
};

// Moves a float property of the parent (a dotted path such as "Opacity" or "Stroke.Thickness") from
// StartValue to StopValue.
class TFloatAnimation : public TAnimation {
  OV_CLASS(TFloatAnimation, TAnimation)
public:
  explicit TFloatAnimation(rtl::TComponent* AOwner = nullptr) : TAnimation(AOwner) {}

  const std::string& GetPropertyName() const { return FPropertyName; }
  void SetPropertyName(const std::string& V) { FPropertyName = V; }
  float GetStartValue() const { return FStartValue; }
  void SetStartValue(float V) { FStartValue = V; }
  float GetStopValue() const { return FStopValue; }
  void SetStopValue(float V) { FStopValue = V; }
  bool GetStartFromCurrent() const { return FStartFromCurrent; }
  void SetStartFromCurrent(bool V) { FStartFromCurrent = V; }
  bool IsStartValueStored() const { return FStartValue != 0; }
  bool IsStopValueStored() const { return FStopValue != 0; }

protected:
  void FirstFrame() override;
  void ProcessAnimation() override;

private:
  // The object holding the last segment of the property path, and that property.
  bool Resolve(rtl::TObject*& Target, const rtl::TPropInfo*& Prop) const;
  std::string FPropertyName;
  float FStartValue = 0, FStopValue = 0;
  bool FStartFromCurrent = false;
};

// Advances every running animation by the rtl clock; call it from the main loop.
void ProcessAnimations();
int RunningAnimationCount();

}  // namespace fmx

OV_ENUM_INFO(fmx::TAnimationType, "TAnimationType", "In", "Out", "InOut")
OV_ENUM_INFO(fmx::TInterpolationType, "TInterpolationType", "Linear", "Quadratic", "Cubic", "Sinusoidal")
