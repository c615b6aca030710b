#pragma once
// The debugger plug-in's wizard: its identity towards the host, the long-lived objects it brackets
// (made by its construction, freed by its destruction) and its about-box and splash-screen entries.
//
// The about-box bitmap and the splash glyph come from the plug-in's own module (the bitmap resources
// THREADABOUTBMP and THREADSPLASHBMP), loaded once per load of the plug-in; the splash bitmap built
// from the glyph is kept beside them. The unit's finalization frees the three.
//
// LoomwatchWizardEntry is what the plug-in's INITWIZARD0001 does: it makes the wizard, hands its
// interface to the host's registration callback and answers the callback's result. It works with the
// host's services global, not the services argument, and leaves the termination slot alone.
#include <cstdint>
#include <string>

#include "hostapi/HostAPI.h"
#include "vcl/Graphics.h"

namespace loomwatch {

inline constexpr char WizardIDString[] = "Orvane.Veloscope";
inline constexpr char WizardName[] = "Veloscope";
inline constexpr char SplashCaption[] = "Orvane Veloscope";
inline constexpr char AboutBitmapResource[] = "THREADABOUTBMP";
inline constexpr char SplashBitmapResource[] = "THREADSPLASHBMP";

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

// The thread list window, then the process window (both registered with the IDE desktop); freed in
// the reverse order, each leaving the process it shows first. Errors of freeing are swallowed.
void CreateDebuggerWindows();
void FreeDebuggerWindows();
// "Major.Minor.Release.Build" of the plug-in's own file (0.0.0.0 without version information).
std::string WizardVersionText();
// The about box's description: the product name, two line breaks (LF CR LF CR), a tagline and the
// maker.
std::string WizardDescription();
// The unit's bitmaps: nil until a wizard has been made, and after the finalization.
vcl::TBitmap* AboutBitmap();
vcl::TBitmap* SplashSourceBitmap();
vcl::TBitmap* SplashBitmap();
void InitializeOvLoomwatchWizard();
// Frees the three bitmaps; errors are swallowed.
void FinalizeOvLoomwatchWizard();

bool LoomwatchWizardEntry(rtl::IInterface* Services, hostapi::TWizardRegisterProc RegisterProc,
                          hostapi::TWizardTerminateProc* Terminate);

}  // namespace loomwatch
