// The theming service's side of the host: the form classes it themes and the forms and frames it was
// asked to theme. There is one fixed colour scheme here, so theming a component changes no colour;
// the host keeps what was asked, in order.
#include "host/Host.h"

namespace host {

void THost::RegisterThemedFormClass(rtl::TClass FormClass) {
  if (!FormClass) return;
  for (const std::string& Name : FThemedFormClasses)
    if (Name == FormClass->Name) return;
  FThemedFormClasses.push_back(FormClass->Name);
}

void THost::ApplyTheme(rtl::TComponent* Component) {
  if (Component) FThemedComponents.push_back(Component->GetName());
}

}  // namespace host
