#pragma once
// Effects: children of the object they decorate, switched on and off by a trigger condition on the
// parent's properties.
#include <string>

#include "fmx/Types.h"

namespace fmx {

class TEffect : public TFmxObject {
  OV_CLASS(TEffect, TFmxObject)
public:
  explicit TEffect(rtl::TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}

  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool V);
  const std::string& GetTrigger() const { return FTrigger; }
  void SetTrigger(const std::string& V) { FTrigger = V; }
  bool IsTriggerStored() const { return !FTrigger.empty(); }
  // When Trigger names ATrigger: Enabled becomes whether its condition holds on AInstance.
  void ApplyTrigger(TFmxObject* AInstance, const std::string& ATrigger);

  rtl::TNotifyEvent OnChanged;

private:
  bool FEnabled = true;
  std::string FTrigger;
};

}  // namespace fmx
