#include "Loomwatch/Source/OvDebuggerSettingsOptionsDialog.h"

#include <exception>

#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"

namespace loomwatch {

using namespace hostapi;

OV_DEFINE_CLASS(TOvDebuggerSettingsOptions, "OvDebuggerSettingsOptionsDialog") {}

namespace {

// Held in a cell that is never destroyed, so that nothing of it runs when the module's static
// objects go.
rtl::IPtr<TOvDebuggerSettingsOptions>& OptionsPageCell() {
  static auto* Cell = new rtl::IPtr<TOvDebuggerSettingsOptions>();
  return *Cell;
}

rtl::IPtr<IHSNAddInOptionsServices> OptionsServices() {
  return VantrellIDEServices() ? rtl::Supports<IHSNAddInOptionsServices>(VantrellIDEServices()) : nullptr;
}

}  // namespace

void TOvDebuggerSettingsOptions::FrameCreated(vcl::TCustomFrame* AFrame) {
  FCurrentFrame = dynamic_cast<TOvDebugSettingsFrame*>(AFrame);
  if (FCurrentFrame) FCurrentFrame->FrameCreated();
}

void TOvDebuggerSettingsOptions::DialogClosed(bool Accepted) {
  TOvDebugSettingsFrame* Frame = FCurrentFrame;
  FCurrentFrame = nullptr;
  if (Frame) Frame->DialogClosed(Accepted);
}

bool TOvDebuggerSettingsOptions::ValidateContents() { return !FCurrentFrame || FCurrentFrame->ValidateContents(); }

void RegisterDebuggerOptionsPage() {
  if (OptionsPageCell()) return;
  OptionsPageCell() = rtl::New<TOvDebuggerSettingsOptions>();
  if (rtl::IPtr<IHSNAddInOptionsServices> Services = OptionsServices())
    Services->RegisterAddInOptions(OptionsPageCell().Get());
}

void UnregisterDebuggerOptionsPage() {
  if (!OptionsPageCell()) return;
  rtl::IPtr<TOvDebuggerSettingsOptions> Page = OptionsPageCell();
  OptionsPageCell().Reset();
  if (rtl::IPtr<IHSNAddInOptionsServices> Services = OptionsServices()) Services->UnregisterAddInOptions(Page.Get());
}

TOvDebuggerSettingsOptions* RegisteredDebuggerOptions() { return OptionsPageCell().Get(); }

void ShowDebuggerOptions() { penmark::ShowIDEOptionsPage(DebuggerOptionsCaption); }

void InitializeOvDebuggerSettingsOptionsDialog() { OptionsPageCell().Reset(); }

void FinalizeOvDebuggerSettingsOptionsDialog() {
  try {
    UnregisterDebuggerOptionsPage();
  } catch (const std::exception&) {
  }
  OptionsPageCell().Reset();
}

}  // namespace loomwatch
