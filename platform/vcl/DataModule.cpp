#include "vcl/DataModule.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "vcl/Forms.h"

namespace vcl {

OV_DEFINE_CLASS(TDataModule, "System.Classes") {}

TDataModule::TDataModule(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  if (Screen) Screen->FDataModules.push_back(this);
}

TDataModule::~TDataModule() { Unlist(); }

// Off the screen's list before the owned components go, so nobody finds a half-destroyed module.
void TDataModule::BeforeDestruction() {
  Unlist();
  rtl::TComponent::BeforeDestruction();
}

void TDataModule::Unlist() {
  if (Screen) std::erase(Screen->FDataModules, this);
}

TDataModule* TScreen::DataModules(int Index) const {
  if (Index < 0 || Index >= DataModuleCount()) return nullptr;
  return FDataModules[static_cast<size_t>(Index)];
}

}  // namespace vcl
