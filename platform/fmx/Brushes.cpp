/*
 * Turns brush, stroke and font settings into the paint, stroke style and font values of the gfx
 * layer. A setter that sees a new value stores it and calls Changed, which raises OnChanged; a
 * gradient or bitmap inside a brush reports to that brush, so a listener there hears of nested
 * edits too. Assign copies values but leaves the target's own handler in place. At drawing time
 * ToPaint, ToStyle and ToGfx compute their results from the current fields, with nothing cached.
 */
#include <algorithm>

#include "fmx/Graphics.h"
#include "rtl/Math.h"

namespace fmx {

// --- TGradient -------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TGradient, "FMX.Graphics") {
  B.Property("Color", &TGradient::GetColor, &TGradient::SetColor).Default(TAlphaColors::White);
  B.Property("Color1", &TGradient::GetColor1, &TGradient::SetColor1).Default(TAlphaColors::Black);
  B.Property("StartPosition", &TGradient::GetStartPosition, &TGradient::SetStartPosition);
  B.Property("StopPosition", &TGradient::GetStopPosition, &TGradient::SetStopPosition);
  B.Property("Style", &TGradient::GetStyle, &TGradient::SetStyle).Default(static_cast<int64_t>(TGradientStyle::Linear));
}

// The points are fractions of the painted bounds, so (0,0) to (0,1) runs a linear gradient from
// top to bottom. Both report to Changed, because editing a coordinate in place does not go through
// a setter of this class.
TGradient::TGradient() : FStartPosition(new TPosition({0, 0})), FStopPosition(new TPosition({0, 1})) {
  FStartPosition->OnChange = rtl::MakeMethod(this, &TGradient::Changed);
  FStopPosition->OnChange = rtl::MakeMethod(this, &TGradient::Changed);
}

TGradient::~TGradient() {
  delete FStartPosition;
  delete FStopPosition;
}

void TGradient::Assign(rtl::TPersistent* Source) {
  auto* G = dynamic_cast<TGradient*>(Source);
  if (!G) return rtl::TPersistent::Assign(Source);
  // The handler is taken off while the points are copied, since SetPoint can lead to Changed.
  // Listeners then get one notice at the end instead of several about a half-copied gradient.
  auto Saved = OnChanged;
  OnChanged.Clear();
  FStyle = G->FStyle;
  FColor = G->FColor;
  FColor1 = G->FColor1;
  FStartPosition->SetPoint(G->FStartPosition->GetPoint());
  FStopPosition->SetPoint(G->FStopPosition->GetPoint());
  OnChanged = Saved;
  Changed();
}

void TGradient::SetStyle(TGradientStyle V) {
  if (FStyle == V) return;
  FStyle = V;
  Changed();
}

void TGradient::SetColor(TAlphaColor V) {
  if (FColor == V) return;
  FColor = V;
  Changed();
}

void TGradient::SetColor1(TAlphaColor V) {
  if (FColor1 == V) return;
  FColor1 = V;
  Changed();
}

void TGradient::Changed(rtl::TObject*) {
  if (OnChanged) OnChanged(this);
}

// --- TBrushBitmap ----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TBrushBitmap, "FMX.Graphics") {}

TBrushBitmap::TBrushBitmap() : FBitmap(std::make_unique<TBitmap>()) {}

TBrushBitmap::~TBrushBitmap() = default;

void TBrushBitmap::Assign(rtl::TPersistent* Source) {
  auto* B = dynamic_cast<TBrushBitmap*>(Source);
  if (!B) return rtl::TPersistent::Assign(Source);
  if (B == this) return;
  FBitmap->Assign(B->FBitmap.get());
  FWrapMode = B->FWrapMode;
  Changed();
}

// V is assigned into the bitmap this object owns and the pointer is not kept. Null empties the
// picture to 0 by 0, and TBrush::ToPaint then has nothing to paint.
void TBrushBitmap::SetBitmap(const TBitmap* V) {
  if (V == FBitmap.get()) return;
  if (V)
    FBitmap->Assign(const_cast<TBitmap*>(V));
  else
    FBitmap->SetSize(0, 0);
  Changed();
}

void TBrushBitmap::SetWrapMode(TWrapMode V) {
  if (FWrapMode == V) return;
  FWrapMode = V;
  Changed();
}

void TBrushBitmap::Changed() {
  if (OnChanged) OnChanged(this);
}

// --- TBrush ----------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TBrush, "FMX.Graphics") {
  B.Property("Color", &TBrush::GetColor, &TBrush::SetColor).Stored(&TBrush::IsColorStored);
  B.Property("Gradient", &TBrush::GetGradient, &TBrush::SetGradient).Stored(&TBrush::IsGradientStored);
  B.Property("Kind", &TBrush::GetKind, &TBrush::SetKind).Stored(&TBrush::IsKindStored);
}

// The arguments are stored twice, as defaults and as current values. Assign copies just the
// current ones, so a brush keeps its own defaults whatever it is copied from.
TBrush::TBrush(TBrushKind ADefaultKind, TAlphaColor ADefaultColor)
    : FDefaultKind(ADefaultKind), FDefaultColor(ADefaultColor), FKind(ADefaultKind), FColor(ADefaultColor),
      FGradient(new TGradient), FBitmap(std::make_unique<TBrushBitmap>()) {
  FGradient->OnChanged = rtl::MakeMethod(this, &TBrush::Changed);
  FBitmap->OnChanged = rtl::MakeMethod(this, &TBrush::Changed);
}

TBrush::~TBrush() { delete FGradient; }

void TBrush::Assign(rtl::TPersistent* Source) {
  auto* B = dynamic_cast<TBrush*>(Source);
  if (!B) return rtl::TPersistent::Assign(Source);
  // Copying the gradient and the bitmap raises their handlers, which lead to Changed of this
  // brush. With OnChanged cleared those calls end silently, and the last line reports the finished
  // copy.
  auto Saved = OnChanged;
  OnChanged.Clear();
  FKind = B->FKind;
  FColor = B->FColor;
  FGradient->Assign(B->FGradient);
  FBitmap->Assign(B->FBitmap.get());
  OnChanged = Saved;
  Changed();
}

void TBrush::SetKind(TBrushKind V) {
  if (FKind == V) return;
  FKind = V;
  Changed();
}

void TBrush::SetColor(TAlphaColor V) {
  if (FColor == V) return;
  FColor = V;
  Changed();
}

void TBrush::Changed(rtl::TObject*) {
  if (OnChanged) OnChanged(this);
}

// Returns false when there is nothing to paint with; Out is then untouched and callers skip
// drawing. Bounds places gradients and pictures but does not clip them.
bool TBrush::ToPaint(const TRectF& Bounds, gfx::TPaint& Out) const {
  switch (FKind) {
    case TBrushKind::None: return false;
    case TBrushKind::Solid: Out = gfx::TPaint::Solid(FColor); return true;
    case TBrushKind::Gradient: {
      std::vector<gfx::TGradientStop> Stops{{0, FGradient->GetColor()}, {1, FGradient->GetColor1()}};
      const double W = Bounds.Width(), H = Bounds.Height();
      if (FGradient->GetStyle() == TGradientStyle::Radial) {
        // The circle ignores the start and stop points and reaches half the longer side: bounds of
        // 100 by 50 give a radius of 50.
        Out = gfx::TPaint::Radial(Bounds.Left + W / 2, Bounds.Top + H / 2, std::max(W, H) / 2, std::move(Stops));
      } else {
        // Fractions become positions inside the bounds. For a rectangle at (10,20) of 100 by 50,
        // the default points give a line from (10,20) to (10,70).
        const TPointF A = FGradient->GetStartPosition()->GetPoint(), B = FGradient->GetStopPosition()->GetPoint();
        Out = gfx::TPaint::Linear(Bounds.Left + A.X * W, Bounds.Top + A.Y * H, Bounds.Left + B.X * W,
                                  Bounds.Top + B.Y * H, std::move(Stops));
      }
      return true;
    }
    case TBrushKind::Bitmap: {
      const gfx::TImage& Image = FBitmap->GetBitmap()->Image();
      // An empty picture has to stop here, since TileStretch below divides by its width and
      // height.
      if (Image.IsEmpty()) return false;
      const gfx::TAffine At = gfx::TAffine::Translation(Bounds.Left, Bounds.Top);
      switch (FBitmap->GetWrapMode()) {
        case TWrapMode::Tile: Out = gfx::TPaint::Image(Image, At, gfx::TExtend::Repeat); break;
        case TWrapMode::TileOriginal: Out = gfx::TPaint::Image(Image, At, gfx::TExtend::None); break;
        // Scales first and moves second, so the offset itself is not scaled. A 50 by 20 picture in
        // bounds of 100 by 100 gets the factors 2 and 5.
        case TWrapMode::TileStretch:
          Out = gfx::TPaint::Image(
              Image, gfx::TAffine::Scaling(Bounds.Width() / Image.Width(), Bounds.Height() / Image.Height()).Then(At),
              gfx::TExtend::Pad);
          break;
      }
      return true;
    }
  }
  return false;
}

// --- TStrokeBrush ----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TStrokeBrush, "FMX.Graphics") {
  B.Property("Cap", &TStrokeBrush::GetCap, &TStrokeBrush::SetCap).Default(static_cast<int64_t>(TStrokeCap::Flat));
  B.Property("Dash", &TStrokeBrush::GetDash, &TStrokeBrush::SetDash).Default(static_cast<int64_t>(TStrokeDash::Solid));
  B.Property("Join", &TStrokeBrush::GetJoin, &TStrokeBrush::SetJoin).Default(static_cast<int64_t>(TStrokeJoin::Miter));
  B.Property("Thickness", &TStrokeBrush::GetThickness, &TStrokeBrush::SetThickness)
      .Stored(&TStrokeBrush::IsThicknessStored);
}

// A source that is a plain TBrush still hands over its kind, color, gradient and bitmap through
// TBrush::Assign; thickness, cap, join and dashes then stay as they are.
void TStrokeBrush::Assign(rtl::TPersistent* Source) {
  auto* S = dynamic_cast<TStrokeBrush*>(Source);
  if (!S) return TBrush::Assign(Source);
  // Cleared before the inherited call, because TBrush::Assign ends with its own Changed, which
  // would announce the brush before the stroke fields are copied.
  auto Saved = OnChanged;
  OnChanged.Clear();
  TBrush::Assign(Source);
  FThickness = S->FThickness;
  FCap = S->FCap;
  FJoin = S->FJoin;
  FDash = S->FDash;
  FCustomDash = S->FCustomDash;
  FCustomDashOffset = S->FCustomDashOffset;
  OnChanged = Saved;
  Changed();
}

void TStrokeBrush::SetThickness(float V) {
  if (!(V >= 0)) V = 0;  // NaN too
  // Compared after the correction, so setting -5 on a thickness of 0 counts as no change. Zero
  // thickness makes TCanvas::Stroke draw nothing.
  if (FThickness == V) return;
  FThickness = V;
  Changed();
}

void TStrokeBrush::SetCap(TStrokeCap V) {
  if (FCap == V) return;
  FCap = V;
  Changed();
}

void TStrokeBrush::SetJoin(TStrokeJoin V) {
  if (FJoin == V) return;
  FJoin = V;
  Changed();
}

// Leaving Custom does not discard the custom pattern; selecting it again brings back the last one
// set.
void TStrokeBrush::SetDash(TStrokeDash V) {
  if (FDash == V) return;
  FDash = V;
  Changed();
}

// Lengths and offset are in multiples of the thickness, and the call also switches the dash kind
// to Custom. It notifies even when nothing differs.
void TStrokeBrush::SetCustomDash(const std::vector<float>& Dash, float Offset) {
  FCustomDash = Dash;
  FCustomDashOffset = Offset;
  FDash = TStrokeDash::Custom;
  Changed();
}

bool TStrokeBrush::IsThicknessStored() const { return FThickness != 1.0f; }

gfx::TStrokeStyle TStrokeBrush::ToStyle() const {
  gfx::TStrokeStyle S;
  S.Width = FThickness;
  S.Cap = FCap == TStrokeCap::Round ? gfx::TLineCap::Round : gfx::TLineCap::Butt;
  S.Join = FJoin == TStrokeJoin::Round ? gfx::TLineJoin::Round
           : FJoin == TStrokeJoin::Bevel ? gfx::TLineJoin::Bevel
                                         : gfx::TLineJoin::Miter;
  // Dash patterns are in multiples of the thickness, so they keep their look at every width.
  std::vector<float> Units;
  // The numbers alternate between drawn and blank lengths. DashDot at thickness 2 gives 6, 2, 2,
  // 2; Solid or an empty custom pattern leaves the list empty.
  switch (FDash) {
    case TStrokeDash::Solid: break;
    case TStrokeDash::Dash: Units = {3, 1}; break;
    case TStrokeDash::Dot: Units = {1, 1}; break;
    case TStrokeDash::DashDot: Units = {3, 1, 1, 1}; break;
    case TStrokeDash::DashDotDot: Units = {3, 1, 1, 1, 1, 1}; break;
    case TStrokeDash::Custom: Units = FCustomDash; break;
  }
  for (float U : Units) S.Dashes.push_back(static_cast<double>(U) * FThickness);
  if (FDash == TStrokeDash::Custom) S.DashOffset = static_cast<double>(FCustomDashOffset) * FThickness;
  return S;
}

// --- TFont -----------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TFont, "FMX.Graphics") {
  B.Property("Family", &TFont::GetFamily, &TFont::SetFamily).Stored(&TFont::IsFamilyStored);
  B.Property("Size", &TFont::GetSize, &TFont::SetSize).Stored(&TFont::IsSizeStored);
  B.Property("Style", &TFont::GetStyle, &TFont::SetStyle).Default(0);
}

// OnChanged needs no silencing here: the fields are written directly, so just the final Changed
// notifies.
void TFont::Assign(rtl::TPersistent* Source) {
  auto* S = dynamic_cast<TFont*>(Source);
  if (!S) return rtl::TPersistent::Assign(Source);
  FFamily = S->FFamily;
  FSize = S->FSize;
  FStyle = S->FStyle;
  Changed();
}

void TFont::SetFamily(const std::string& V) {
  if (FFamily == V) return;
  FFamily = V;
  Changed();
}

void TFont::SetSize(float V) {
  if (FSize == V) return;
  FSize = V;
  Changed();
}

void TFont::SetStyle(TFontStyles V) {
  if (FStyle == V) return;
  FStyle = V;
  Changed();
}

bool TFont::IsSizeStored() const { return FSize != 12.0f; }

void TFont::Changed() {
  if (OnChanged) OnChanged(this);
}

gfx::TFont TFont::ToGfx() const {
  gfx::TFont F;
  F.Family = FFamily;
  F.Size = FSize;
  F.Bold = FStyle.Contains(TFontStyle::fsBold);
  F.Italic = FStyle.Contains(TFontStyle::fsItalic);
  return F;
}

}  // namespace fmx
