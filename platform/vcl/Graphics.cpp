#include "vcl/Graphics.h"

#include "rtl/ClassBuilder.h"

namespace vcl {

OV_DEFINE_CLASS(TFont, "Vcl.Graphics") {}
OV_DEFINE_CLASS(TCanvas, "Vcl.Graphics") {}

void TFont::Assign(rtl::TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    FName = F->FName;
    FSize = F->FSize;
    FColor = F->FColor;
    FStyle = F->FStyle;
    return;
  }
  inherited::Assign(Source);
}

TCanvas::TCanvas() : FFont(rtl::Create<TFont>()) {}

TCanvas::~TCanvas() { FFont->Free(); }

}  // namespace vcl
