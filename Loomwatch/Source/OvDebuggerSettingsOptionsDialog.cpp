#include "Loomwatch/Source/OvDebuggerSettingsOptionsDialog.h"

#include <exception>

#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"

namespace loomwatch {

using namespace hostapi;

OV_DEFINE_CLASS(TOvDebuggerSettingsOptions, "OvDebuggerSettingsOptionsDialog") {}

namespace {

// The registered page, holding one reference; a plain pointer, so that nothing of it runs (or stays
// behind on the heap) when the module's static objects go.
TOvDebuggerSettingsOptions* GOptionsPage = nullptr;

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
  if (GOptionsPage) return;
  rtl::IPtr<TOvDebuggerSettingsOptions> Page = rtl::New<TOvDebuggerSettingsOptions>();
  Page->AddRef();
  GOptionsPage = Page.Get();
  if (rtl::IPtr<IHSNAddInOptionsServices> Services = OptionsServices()) Services->RegisterAddInOptions(GOptionsPage);
}

void UnregisterDebuggerOptionsPage() {
  if (!GOptionsPage) return;
  rtl::IPtr<TOvDebuggerSettingsOptions> Page(GOptionsPage);
  GOptionsPage = nullptr;
  Page->Release();  // the global's reference; Page keeps it alive to the end
  if (rtl::IPtr<IHSNAddInOptionsServices> Services = OptionsServices()) Services->UnregisterAddInOptions(Page.Get());
}

TOvDebuggerSettingsOptions* RegisteredDebuggerOptions() { return GOptionsPage; }

void ShowDebuggerOptions() { penmark::ShowIDEOptionsPage(DebuggerOptionsCaption); }

void InitializeOvDebuggerSettingsOptionsDialog() { GOptionsPage = nullptr; }

void FinalizeOvDebuggerSettingsOptionsDialog() {
  try {
    UnregisterDebuggerOptionsPage();
  } catch (const std::exception&) {
  }
}

}  // namespace loomwatch
