#include "Loomwatch/Source/OvWindowsPlatforms.h"

#include "Shared/OvOstrelCompat.h"
#include "vcl/Forms.h"

namespace loomwatch {

namespace {
vcl::TFont* GHeadingFont = nullptr;
}

vcl::TFont* HeadingFont() { return GHeadingFont; }

void InitializeOvWindowsPlatforms() {
  if (GHeadingFont) return;
  GHeadingFont = new vcl::TFont();
  // Before the application has a screen the font is the default one, sized the same way.
  if (vcl::Screen) GHeadingFont->Assign(vcl::Screen->GetMessageFont());
  if (penmark::IsVistaOrLater()) {
    GHeadingFont->SetSize(GHeadingFont->GetSize() + 3);
    GHeadingFont->SetColor(vcl::RGB(0, 51, 153));
  } else {
    GHeadingFont->SetStyle(GHeadingFont->GetStyle() + vcl::TFontStyle::fsBold);
    GHeadingFont->SetSize(GHeadingFont->GetSize() + 1);
  }
}

void FinalizeOvWindowsPlatforms() {
  delete GHeadingFont;
  GHeadingFont = nullptr;
}

}  // namespace loomwatch
