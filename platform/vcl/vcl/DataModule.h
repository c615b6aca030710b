#pragma once
// Data modules: containers of non-visual components (image lists, actions) that the screen lists for
// as long as they exist, so that other code finds them by name (Screen->DataModules).
#include "rtl/Classes.h"

namespace vcl {

class TDataModule : public rtl::TComponent {
  OV_CLASS(TDataModule, rtl::TComponent)
public:
  explicit TDataModule(rtl::TComponent* AOwner = nullptr);
  ~TDataModule() override;
  void BeforeDestruction() override;

private:
  void Unlist();
};

}  // namespace vcl
