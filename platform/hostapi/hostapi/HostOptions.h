#pragma once
// A plug-in's page of the IDE's options dialog. The dialog creates the page's frame (an instance of
// GetFrameClass, owned by the dialog) the first time the page is shown and hands it to FrameCreated;
// when the user presses OK it asks ValidateContents of every page whose frame exists (a false answer
// keeps the dialog open); closing calls DialogClosed(Accepted) on those pages, then frees the frames.
#include <cstdint>
#include <string>

#include "hostapi/HostAPI.h"

namespace vcl {
class TCustomFrame;
}

namespace hostapi {

struct IHSNAddInOptions : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{3B7BD8D7-6E43-4C6A-9C0B-1F0A63D2C5E1}");
  // The area the page sits under; empty for the host's default area.
  virtual std::string GetArea() = 0;
  virtual std::string GetCaption() = 0;
  // A class deriving from vcl::TCustomFrame with a factory.
  virtual rtl::TClass GetFrameClass() = 0;
  virtual void FrameCreated(vcl::TCustomFrame* AFrame) = 0;
  virtual void DialogClosed(bool Accepted) = 0;
  virtual bool ValidateContents() = 0;
  virtual int32_t GetHelpContext() = 0;
  virtual bool IncludeInIDEInsight() = 0;
};

// The registration of options pages, answered by the host's environment options service object (the
// same object as IHSNEnvironmentOptionsServices). The host holds a registered page counted.
struct IHSNAddInOptionsServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{6F0C2E8B-4B7D-4E39-8A51-2D9C7E0B3F14}");
  virtual void RegisterAddInOptions(IHSNAddInOptions* AddInOptions) = 0;
  virtual void UnregisterAddInOptions(IHSNAddInOptions* AddInOptions) = 0;
};

}  // namespace hostapi
