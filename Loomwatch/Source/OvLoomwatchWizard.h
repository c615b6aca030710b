#pragma once
// The debugger plug-in's wizard: its identity towards the host, the long-lived objects it brackets
// (made by its construction, freed by its destruction) and its about-box and splash-screen entries.
//
// LoomwatchWizardEntry is what the plug-in's INITWIZARD0001 does: it makes the wizard, hands its
// interface to the host's registration callback and answers the callback's result. It works with the
// host's services global, not the services argument, and leaves the termination slot alone.
#include <cstdint>
#include <string>

#include "hostapi/HostAPI.h"

namespace loomwatch {

inline constexpr char WizardIDString[] = "Orvane.Veloscope";
inline constexpr char WizardName[] = "Veloscope";
inline constexpr char SplashCaption[] = "Orvane Veloscope";

class TLoomwatchWizard : public hostapi::TNotifierObjectFor<hostapi::IHSAWizard> {
  OV_CLASS(TLoomwatchWizard, hostapi::TNotifierObject)
public:
  TLoomwatchWizard() = default;
  ~TLoomwatchWizard() override;
  void AfterConstruction() override;

  std::string GetIDString() override { return WizardIDString; }
  std::string GetName() override { return WizardName; }
  hostapi::TWizardState GetState() override { return hostapi::TWizardState{hostapi::TWizardStateItem::wsEnabled}; }
  void Execute() override {}
  // The host is done with the wizard: the about-box entry goes (once, with the destructor's too).
  void Destroyed() override { RemoveAboutBoxEntry(); }

  int32_t GetAboutBoxIndex() const { return FAboutBoxIndex; }

private:
  void RemoveAboutBoxEntry();
  int32_t FAboutBoxIndex = -1;
};

// "Major.Minor.Release.Build" of the plug-in's own file (0.0.0.0 without version information).
std::string WizardVersionText();
// The about box's description: the product name, two line breaks (LF CR LF CR), a tagline and the
// maker.
std::string WizardDescription();
bool LoomwatchWizardEntry(rtl::IInterface* Services, hostapi::TWizardRegisterProc RegisterProc,
                          hostapi::TWizardTerminateProc* Terminate);

}  // namespace loomwatch
