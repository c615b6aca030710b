// Sharvel.Shapes: the bar symbols (check, X, plus and minus).
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

// --- bar symbols -----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelBarSymbol, "Sharvel.Shapes") {
  B.Property("BarSize", &TSharvelBarSymbol::GetBarSize, &TSharvelBarSymbol::SetBarSize);
}

TSharvelBarSymbol::TSharvelBarSymbol(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FBarSize(NewDimension(0.25f, 20)) {
  // Check, X, plus and minus share this one dimension and differ in how their DefinePath turns it
  // into corners.
  FBarSize->OnChanged = rtl::MakeMethod(this, &TSharvelBarSymbol::BarSizeChanged);
}

TSharvelBarSymbol::~TSharvelBarSymbol() { delete FBarSize; }

namespace {
// The sine is rounded to single precision before it is widened again, so the results differ
// slightly from those of a full double.
double S45() { return static_cast<float>(std::sin(M_PI / 4)); }

// N is deduced from the array, so the corner count passed on cannot disagree with the points
// listed.
template <size_t N>
void AddBars(fmx::TPathData* Path, const TPointF (&P)[N]) {
  AddPolygon(Path, P, static_cast<int>(N));
}
}  // namespace

OV_DEFINE_CLASS(TSharvelCheck, "Sharvel.Shapes") {}

void TSharvelCheck::DefinePath() {
  const double S45v = S45(), Th = GetStroke()->GetThickness();
  // The extra inset grows with the stroke: at a thickness of 10 it is 5 * 0.293, about 1.46 on
  // each side.
  const TRectF S = Inset(GetShapeRect(), Th / 2 * (1 - S45v));
  const double W = S.Width(), H = S.Height(), Ratio = 0.8f;
  double X0 = S.Left, Y0 = S.Top, Wc = W, Hc = H;
  // Fits the largest box with a height of 0.8 times its width and centres it along the axis with
  // room to spare. 100 by 100 gives 100 by 80, moved down by 10, and 200 by 80 gives 100 by 80,
  // moved right by 50.
  if (H > W * Ratio) {
    Hc = W * Ratio;
    Y0 += (H - Hc) / 2;
  } else {
    Wc = H / Ratio;
    X0 += (W - Wc) / 2;
  }
  const double X1 = X0 + Wc, Y1 = Y0 + Hc;
  double B = FBarSize->ResolvedSize(Hc);
  if (B > 0.4 * Hc) B = 0.4 * Hc;
  // K places the lower tip so that the long arm rises at exactly 45 degrees. For a box of 100 by
  // 80 and B = 20, Bs is 14.14 and K is 34.14, so the arm's lower edge spans 65.86 both across and
  // up.
  const double Bs = B * S45v, K = Wc - Hc + Bs;
  const TPointF P[6] = {PointF(X1, Y0 + Bs),          PointF(X0 + K, Y1),           PointF(X0, Y1 - K),
                        PointF(X0 + Bs, Y1 - K - Bs), PointF(X0 + K, Y1 - B / S45v), PointF(X1 - Bs, Y0)};
  AddBars(FPathData, P);
}

OV_DEFINE_CLASS(TSharvelX, "Sharvel.Shapes") {}

void TSharvelX::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2, S45v = S45();
  const double R = std::min(W, H) / 2, Hb = FBarSize->ResolvedSize(std::min(W, H)) / 2;
  const double A = R * S45v, Allow = GetStroke()->GetThickness() / 2 * (1 - S45v);
  // D moves an arm's end corners sideways by half the bar, and C is where the edges of two
  // neighbouring arms meet on an axis. With a side of 100 and a factor of 0.25, Hb is 12.5, D is
  // 8.84 and C is 17.68.
  double D = Hb * S45v, C = Hb / S45v;
  if (A + D + Allow > R) {  // thinner bars keep their end corners inside
    D = R - A - Allow;
    // C must follow the reduced D or the arms would lose their parallel edges. Since Hb is D /
    // S45v and C is Hb / S45v, the sine is divided out twice.
    C = D / S45v / S45v;
  }
  // One outline of twelve corners is used instead of two crossing bars, whose overlap the even-odd
  // fill would leave empty.
  const TPointF P[12] = {PointF(CX + A - D, CY - A - D), PointF(CX + A + D, CY - A + D), PointF(CX + C, CY),
                         PointF(CX + A + D, CY + A - D), PointF(CX + A - D, CY + A + D), PointF(CX, CY + C),
                         PointF(CX - A + D, CY + A + D), PointF(CX - A - D, CY + A - D), PointF(CX - C, CY),
                         PointF(CX - A - D, CY - A + D), PointF(CX - A + D, CY - A - D), PointF(CX, CY - C)};
  AddBars(FPathData, P);
}

OV_DEFINE_CLASS(TSharvelPlus, "Sharvel.Shapes") {}

// A stroke thicker than r makes the half thickness negative and turns the outline inside out.
void TSharvelPlus::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double R = std::min(W, H) / 2, T = GetStroke()->GetThickness();
  double Hb = FBarSize->ResolvedSize(std::min(W, H)) / 2;
  // Keeps a notch of at least the stroke's thickness between the arms. With R = 50 and a stroke of
  // 4, a bar of 120 pixels has Hb cut from 60 to 46.
  if (Hb + T > R) Hb = R - T;
  const TPointF P[12] = {PointF(CX + Hb, CY - R), PointF(CX + Hb, CY - Hb), PointF(CX + R, CY - Hb),
                         PointF(CX + R, CY + Hb), PointF(CX + Hb, CY + Hb), PointF(CX + Hb, CY + R),
                         PointF(CX - Hb, CY + R), PointF(CX - Hb, CY + Hb), PointF(CX - R, CY + Hb),
                         PointF(CX - R, CY - Hb), PointF(CX - Hb, CY - Hb), PointF(CX - Hb, CY - R)};
  AddBars(FPathData, P);
}

OV_DEFINE_CLASS(TSharvelMinus, "Sharvel.Shapes") {}

// Nothing limits the thickness: in Pixels it may exceed the control's height.
void TSharvelMinus::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  // The length also follows the smaller side, so a rectangle of 200 by 50 gets a centred bar 50
  // long.
  const double R = std::min(W, H) / 2, Hb = FBarSize->ResolvedSize(std::min(W, H)) / 2;
  const TPointF P[4] = {PointF(CX + R, CY - Hb), PointF(CX + R, CY + Hb), PointF(CX - R, CY + Hb),
                        PointF(CX - R, CY - Hb)};
  AddBars(FPathData, P);
}

}  // namespace sharvel
