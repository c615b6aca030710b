/*
 * Answers whether the IDE's active theme is the dark one and draws the plug-in's splash icon,
 * taking its colours from a pixel of the live splash form so that the icon blends in.
 */
#include "Loomwatch/Source/OvWizardHelpers.h"

#include "Shared/OvColorUtils.h"
#include "Shared/OvGR32Helpers.h"
#include "hostapi/HostAPI.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

namespace loomwatch {

bool IsIDEThemeDark() {
  rtl::IPtr<hostapi::IHSNThemingServices> Theming =
      hostapi::VantrellIDEServices() ? rtl::Supports<hostapi::IHSNThemingServices>(hostapi::VantrellIDEServices()) : nullptr;
  return Theming && rtl::SameText(Theming->GetActiveTheme(), "Dark");
}

namespace {

vcl::TColor SplashBackground() {
  if (!vcl::Screen) return vcl::clBlack;
  for (int K = 0; K < vcl::Screen->FormCount(); ++K) {
    vcl::TForm* F = vcl::Screen->Forms(K);
    if (F->GetCaption() != "SplashScreen") continue;
    const int W = F->GetClientWidth(), H = F->GetClientHeight();
    // Column 4 exists only from a width of 5 on.
    if (W <= 4 || H <= 0) return vcl::clBlack;
    vcl::TBitmap Shot(W, H);
    F->PaintTo(Shot.GetCanvas(), 0, 0);
    return Shot.GetPixel(4, H - H / 4);
  }
  return vcl::clBlack;
}

}  // namespace

std::unique_ptr<vcl::TBitmap> MakeSplashBitmap(vcl::TBitmap* Glyph) {
  const vcl::TColor Back = SplashBackground();
  auto Result = std::make_unique<vcl::TBitmap>(24, 24);
  Result->Fill(Back);
  // The rectangle reaches one pixel past the bitmap on each side, so the disc fills the icon up to
  // its edges.
  penmark::PaintEllipseOnCanvas(Result->GetCanvas(), rtl::TRect(-1, -1, 25, 25), penmark::MixColors(Back, vcl::clWhite, 0.2),
                                penmark::MixColors(Back, vcl::clWhite, 0.7));
  if (Glyph && !Glyph->Empty()) {
    // A copy takes the transparency settings; the caller's Glyph stays as it was.
    vcl::TBitmap G;
    G.Assign(Glyph);
    G.SetTransparent(true);
    G.SetTransparentColor(vcl::clBlack);
    // A 16 x 16 glyph lands at 12 - 8 = 4.
    Result->GetCanvas()->Draw(12 - G.GetWidth() / 2, 12 - G.GetHeight() / 2, &G);
  }
  return Result;
}

}  // namespace loomwatch
