// Sharvel.Shapes: gear and shield.
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using namespace detail;

namespace {
constexpr double TwoPi = 6.283185307179586;
}

// --- TSharvelGear ------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelGear, "Sharvel.Shapes") {
  B.Property("Cogs", &TSharvelGear::GetCogs, &TSharvelGear::SetCogs).Default(9);
  B.Property("CogSize", &TSharvelGear::GetCogSize, &TSharvelGear::SetCogSize);
  B.Property("HoleSize", &TSharvelGear::GetHoleSize, &TSharvelGear::SetHoleSize);
  B.Property("ShowHole", &TSharvelGear::GetShowHole, &TSharvelGear::SetShowHole).Default(1);
}

TSharvelGear::TSharvelGear(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner),
      FAlpha(static_cast<float>(TwoPi / 9)),
      FBeta(FAlpha / 4),
      FCogSize(NewDimension(0.25f, 10)),
      FHoleSize(NewDimension(0.3f, 15)) {
  FCogSize->OnChanged = rtl::MakeMethod(this, &TSharvelGear::CogSizeChanged);
  FHoleSize->OnChanged = rtl::MakeMethod(this, &TSharvelGear::HoleSizeChanged);
}

TSharvelGear::~TSharvelGear() {
  delete FCogSize;
  delete FHoleSize;
}

// At least 6 teeth; at most MaxCogs, so that a stored count cannot ask for billions of points (more
// teeth than that are narrower than a pixel on any screen).
void TSharvelGear::SetCogs(int Value) {
  if (Value < 6) Value = 6;
  if (Value > MaxCogs) Value = MaxCogs;
  if (Value == FCogs) return;
  FCogs = Value;
  FAlpha = static_cast<float>(TwoPi / FCogs);
  FBeta = FAlpha / 4;
  UpdatePath();
  Repaint();
}

void TSharvelGear::SetShowHole(bool Value) {
  if (!ChangeEnum(FShowHole, Value)) return;
  UpdatePath();
  Repaint();
}

// Straight tops and roots, the first tooth centred at the top and the others following clockwise. A cog
// deeper than the outer radius puts the roots beyond the centre; nothing limits it, nor the hole.
void TSharvelGear::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double Ro = (H > W ? W : H) / 2;
  const double Ri = Ro - FCogSize->ResolvedSize(Ro);
  const double Theta0 = static_cast<float>(HalfPi), A = FAlpha, Be = FBeta;
  auto P = [CX, CY](double Rho, double Theta) { return PointF(CX - Rho * std::cos(Theta), CY - Rho * std::sin(Theta)); };
  FPathData->Clear();
  for (int I = 0; I < FCogs; ++I) {
    const double Ai = Theta0 - Be / 2 + I * A;
    if (I == 0)
      FPathData->MoveTo(P(Ro, Ai));
    else
      FPathData->LineTo(P(Ro, Ai));
    FPathData->LineTo(P(Ro, Ai + Be));
    FPathData->LineTo(P(Ri, Ai + 2 * Be));
    FPathData->LineTo(P(Ri, Ai + 3 * Be));
  }
  FPathData->ClosePath();
  if (FShowHole) {
    const double Hr = FHoleSize->GetScaled() ? Ro * FHoleSize->GetScaleFactor() : FHoleSize->GetPixels() / 2.0;
    FPathData->AddEllipse(TRectF(static_cast<float>(CX - Hr), static_cast<float>(CY - Hr), static_cast<float>(CX + Hr),
                                 static_cast<float>(CY + Hr)));
    FPathData->ClosePath();
  }
}

// --- TSharvelShield ----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelShield, "Sharvel.Shapes") {
  B.Property("ShieldStyle", &TSharvelShield::GetShieldStyle, &TSharvelShield::SetShieldStyle)
      .Default(static_cast<int64_t>(TSharvelShieldStyle::Traditional));
}

namespace {
// Each style's design in a box of about 2835 x 3335 units; only the proportions matter.
const char* const ShieldPaths[] = {
    // Traditional
    "M1 1595c0,659 836,1470 1414,1733 535,-244 1402,-1045 1414,-1733 13,-687 0,-867 0,-1594 -753,0 -1791,0 "
    "-2822,0 0,1654 -6,935 -6,1594z",
    // Pointed
    "M2835 2l-2833 0 0 574c0,470 70,1010 325,1504 260,499 680,1044 1100,1245 402,-201 822,-746 1083,-1245 "
    "254,-494 325,-1034 325,-1504l0 -574z",
    // Concave
    "M2301 2l-1764 0c-2,247 -201,528 -535,532l0 42c0,470 70,1010 325,1504 260,499 680,1044 1100,1245 "
    "402,-201 822,-746 1083,-1245 254,-494 325,-1034 325,-1504l0 -42c-334,-5 -533,-280 -534,-532z",
    // Curved
    "M1416 3332c1328,-922 1468,-2258 1407,-3110 -1078,-296 -1828,-292 -2809,-1 -71,873 126,2276 1402,3111z",
    // Angled
    "M1415 2l1420 428c-9,431 -14,837 -119,1259 -143,572 -563,1217 -1081,1519 -41,24 -182,112 -219,114 "
    "-32,2 -172,-89 -206,-110 -538,-338 -959,-951 -1083,-1505 -109,-485 -125,-782 -125,-1276l1413 -429z",
    // Medieval
    "M1415 2c473,216 860,422 1420,428 -9,431 -14,837 -119,1259 -143,572 -563,1218 -1081,1519 -41,24 "
    "-182,112 -219,114 -32,2 -172,-89 -206,-110 -538,-338 -959,-951 -1083,-1505 -109,-485 -125,-782 "
    "-125,-1275 519,-3 953,-220 1413,-430z",
    // Rounded
    "M1412 1c437,7 656,298 1221,400 117,21 200,73 195,270 -8,343 -30,676 -115,1019 -114,455 -649,1630 "
    "-1299,1633 -650,3 -1193,-1184 -1289,-1615 -90,-402 -116,-675 -123,-1036 -4,-197 68,-243 199,-269 "
    "720,-139 773,-408 1211,-402z",
    // Badge
    "M296 2576c-213,-276 -163,-655 -113,-981 72,-465 70,-742 -183,-1168l406 -427 2019 0 408 428c-253,410 "
    "-256,710 -181,1182 58,365 94,703 -115,971 -155,198 -424,311 -643,406 -162,71 -362,188 -475,334 "
    "-159,-169 -295,-249 -483,-336 -232,-107 -475,-195 -640,-409z",
    // Interstate
    "M1417 6c-197,149 -436,238 -694,238 -179,0 -349,-44 -503,-120 -140,307 -220,653 -220,1020 0,1004 "
    "592,1857 1417,2179 825,-322 1416,-1175 1416,-2179 0,-367 -79,-713 -219,-1020 -154,76 -324,120 "
    "-504,120 -258,0 -497,-89 -693,-238z",
    // Route
    "M582 2c235,278 602,277 837,0 235,277 602,278 837,0l580 621c-316,216 -379,699 -186,1070 284,548 "
    "-80,1285 -618,1352 -249,31 -433,-22 -613,286 -183,-308 -387,-252 -660,-296 -461,-74 -854,-746 "
    "-571,-1342 190,-399 130,-854 -186,-1070l580 -621z",
};
}  // namespace

std::string TSharvelShield::SvgPathString() {
  UpdatePointOffsets();
  return ShieldPaths[static_cast<int>(FShieldStyle)];
}

// How far the outline keeps off the edges so the stroke's points stay inside, from the thickness in
// force (t/2 = h): a quarter or a half of the stroke where a style has a sharp point on that edge.
void TSharvelShield::UpdatePointOffsets() {
  const double H = GetStroke()->GetThickness() / 2.0;
  double Top = 0, Bottom = 0, Sides = 0;
  switch (FShieldStyle) {
    case TSharvelShieldStyle::Curved:
    case TSharvelShieldStyle::Badge: Bottom = H * 0.5; break;
    case TSharvelShieldStyle::Interstate: Top = H * 0.5; break;
    case TSharvelShieldStyle::Route: Top = H * 0.5, Bottom = H, Sides = H; break;
    default: break;
  }
  FPointOffsetTop = static_cast<float>(Top);
  FPointOffsetBottom = static_cast<float>(Bottom);
  FPointOffsetSides = static_cast<float>(Sides);
}

void TSharvelShield::SetShieldStyle(TSharvelShieldStyle Value) {
  if (!ChangeEnum(FShieldStyle, Value)) return;
  UpdateSvgPathData();
  UpdatePath();
  Repaint();
}

// The allowances follow the stroke in force at every build (a later thickness change, stroke scaling
// included, would otherwise clip the stroke or leave margins too wide). A stretched outline is placed
// at the shrunk rectangle's corner whether or not the stroke is drawn.
void TSharvelShield::DefinePath() {
  UpdatePointOffsets();
  const TRectF S = GetShapeRect();
  const TRectF Q(S.Left + FPointOffsetSides, S.Top + FPointOffsetTop, S.Right - FPointOffsetSides,
                 S.Bottom - FPointOffsetBottom);
  if (!GetStretch()) {
    FPathData->Assign(FSvgPath);
    FPathData->FitToRect(Q);
    return;
  }
  const TRectF Bd = FSvgPath->GetBounds();
  if (!(Bd.Width() > 0 && Bd.Height() > 0)) return;
  FPathData->Assign(FSvgPath);
  FPathData->Translate(-Bd.Left, -Bd.Top);
  FPathData->Scale(static_cast<float>(static_cast<double>(Q.Width()) / Bd.Width()),
                   static_cast<float>(static_cast<double>(Q.Height()) / Bd.Height()));
  FPathData->Translate(Q.Left, Q.Top);
}

}  // namespace sharvel
