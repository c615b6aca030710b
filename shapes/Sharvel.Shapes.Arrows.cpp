// Sharvel.Shapes: arrow, pointer, chevron and chevron arrow.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

// --- arrow, pointer and chevrons -------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelArrow, "Sharvel.Shapes") {
  // The default given here decides what counts as unchanged, so it has to stay the same as the
  // value FDirection starts with.
  B.Property("Direction", &TSharvelArrow::GetDirection, &TSharvelArrow::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("TailLength", &TSharvelArrow::GetTailLength, &TSharvelArrow::SetTailLength);
  B.Property("TailWidth", &TSharvelArrow::GetTailWidth, &TSharvelArrow::SetTailWidth);
}

TSharvelArrow::TSharvelArrow(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FTailLength(NewDimension(0.5f, 30)), FTailWidth(NewDimension(0.5f, 30)) {
  // The handlers are attached after both dimensions have been built, so creating them cannot call
  // back into the half-constructed arrow.
  FTailLength->OnChanged = rtl::MakeMethod(this, &TSharvelArrow::TailLengthChanged);
  FTailWidth->OnChanged = rtl::MakeMethod(this, &TSharvelArrow::TailWidthChanged);
}

TSharvelArrow::~TSharvelArrow() {
  // The arrow owns both dimension objects created in its constructor, and nothing else in the
  // class's code here frees them.
  delete FTailLength;
  delete FTailWidth;
}

void TSharvelArrow::SetDirection(TSharvelDirection Value) {
  // ChangeEnum stores the new value as well as comparing it. The outline is rebuilt before the
  // repaint so that the paint finds the new path.
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

// A tail as long as the axis (or longer) leaves no head: the outline is then the tail alone, with no
// barb to pull in.
void TSharvelArrow::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double CX = L + W / 2, CY = T + H / 2, Th = GetStroke()->GetThickness();
  const bool Vertical = IsVertical(FDirection);
  // A is the extent along the pointing direction and C the extent across it, so the sizes below
  // are worked out once for all four directions.
  const double A = Vertical ? H : W, C = Vertical ? W : H;
  // The tail length is capped at A, which keeps the head length Lh from going negative.
  const double Tl = std::min<double>(FTailLength->ResolvedSize(A), A), Tw = FTailWidth->ResolvedSize(C);
  // E is the overhang of the head on each side of the tail. Pointing Up in a 100 x 100 rectangle
  // with a tail 50 long and 30 wide, E is 35 and Lh is 50.
  const double E = (C - Tw) / 2, Lh = A - Tl;
  double Ap = 0, Bp = 0;
  if (Lh > 0) {
    // Alpha is half the tip angle and Beta the angle at each barb; together they make 90 degrees.
    // With C 100 and Lh 50 both are 45, so the tip is 90 degrees wide.
    const double Alpha = std::atan2(C / 2, Lh), Beta = std::atan2(Lh, C / 2);
    Ap = Limit(ApexPull(Th, 2 * Alpha), A);
    Bp = Limit(CornerPull(Th, Beta), C - std::max((C - Tw) / 2, 0.0));
  }
  // The tail edge moves in by the same Bp as the barb, so the overhang stays E while the tail gets
  // 2 * Bp narrower.
  const double Be = Bp + E;
  TPointF P[7];
  switch (FDirection) {
    case TSharvelDirection::Up:
      // Point 0 is the tip, 1 and 6 are the barbs, 2 and 5 the places where the tail meets the
      // head, and 3 and 4 the tail's end. In the 100 x 100 example, before any pull-in, the tail
      // runs from x 35 to 65.
      P[0] = PointF(CX, T + Ap), P[1] = PointF(R - Bp, B - Tl), P[2] = PointF(R - Be, B - Tl), P[3] = PointF(R - Be, B),
      P[4] = PointF(L + Be, B), P[5] = PointF(L + Be, B - Tl), P[6] = PointF(L + Bp, B - Tl);
      break;
    case TSharvelDirection::Right:
      P[0] = PointF(R - Ap, CY), P[1] = PointF(L + Tl, B - Bp), P[2] = PointF(L + Tl, B - Be), P[3] = PointF(L, B - Be),
      P[4] = PointF(L, T + Be), P[5] = PointF(L + Tl, T + Be), P[6] = PointF(L + Tl, T + Bp);
      break;
    case TSharvelDirection::Down:
      P[0] = PointF(CX, B - Ap), P[1] = PointF(R - Bp, T + Tl), P[2] = PointF(R - Be, T + Tl), P[3] = PointF(R - Be, T),
      P[4] = PointF(L + Be, T), P[5] = PointF(L + Be, T + Tl), P[6] = PointF(L + Bp, T + Tl);
      break;
    case TSharvelDirection::Left:
      P[0] = PointF(L + Ap, CY), P[1] = PointF(R - Tl, T + Bp), P[2] = PointF(R - Tl, T + Be), P[3] = PointF(R, T + Be),
      P[4] = PointF(R, B - Be), P[5] = PointF(R - Tl, B - Be), P[6] = PointF(R - Tl, B - Bp);
      break;
  }
  AddPolygon(FPathData, P, 7);
}

OV_DEFINE_CLASS(TSharvelPointer, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelPointer::GetDirection, &TSharvelPointer::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("PointerInset", &TSharvelPointer::GetPointerInset, &TSharvelPointer::SetPointerInset)
      .Stored(&TSharvelPointer::StorePointerInset);
}

void TSharvelPointer::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelPointer::SetPointerInset(float Value) {
  // No range is applied to the inset, so DefinePath has to cope with 1 and more.
  if (ValuesEqual(Value, FPointerInset)) return;
  FPointerInset = Value;
  UpdatePath();
  Repaint();
}

// ValuesEqual is used because a float holding 0.3 differs from the double 0.3 when compared
// exactly.
bool TSharvelPointer::StorePointerInset() const { return !ValuesEqual(FPointerInset, 0.3); }

// A notch as deep as the axis (or deeper) folds the back corners to an angle of 0 or less; they are then
// left where they are.
void TSharvelPointer::DefinePath() {
  const TRectF S = GetShapeRect();
  const double Th = GetStroke()->GetThickness();
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? S.Height() : S.Width(), C = Vertical ? S.Width() : S.Height();
  // The inset is a fraction of the axis: 0.3 of a 100 long axis puts the notch 30 in from the
  // back.
  const double N = A * FPointerInset;
  const double Theta1 = std::atan2(A, C / 2), Theta2 = std::atan2(C / 2, A), Theta3 = std::atan2(N, C / 2);
  const double Ap = Limit(ApexPull(Th, 2 * Theta2), A);
  // A back corner lies between the outer side (Theta1) and the notch edge (Theta3), both measured
  // from the back line. For a 100 x 100 rectangle and inset 0.3 these are about 63.4 and 31.0
  // degrees, leaving a corner of 32.5.
  const double Corner = Theta1 - Theta3;
  const double M = Corner > 0 ? Limit(ApexPull(Th, Corner), std::min(C, A)) : 0;
  // Phi is the direction of the corner's bisector, so moving a back corner by M along it draws it
  // in evenly from both edges.
  const double Phi = (Theta1 + Theta3) / 2;
  const TPointF P[4] = {Turned(S, FDirection, Ap, C / 2),
                        Turned(S, FDirection, A - M * std::sin(Phi), C - M * std::cos(Phi)),
                        Turned(S, FDirection, A - N, C / 2),
                        Turned(S, FDirection, A - M * std::sin(Phi), M * std::cos(Phi))};
  AddPolygon(FPathData, P, 4);
}

OV_DEFINE_CLASS(TSharvelChevron, "Sharvel.Shapes") {
  B.Property("Angle", &TSharvelChevron::GetAngle, &TSharvelChevron::SetAngle).Stored(&TSharvelChevron::StoreAngle);
  B.Property("Direction", &TSharvelChevron::GetDirection, &TSharvelChevron::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
}

void TSharvelChevron::SetAngle(float Value) {
  // Clamping comes before the comparison, so setting 170 twice rebuilds only once. The range also
  // keeps half the angle within 15 to 75 degrees, where the tangent DefinePath divides by is
  // positive and finite.
  Value = ClampTo(Value, 30, 150);
  if (ValuesEqual(Value, FAngle)) return;
  FAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelChevron::StoreAngle() const { return !ValuesEqual(FAngle, 120); }

void TSharvelChevron::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

// A depth of 0 or less (Right and Left in a rectangle at most 10 wide) is drawn with a flat tip angle,
// so the pull-ins stay finite.
void TSharvelChevron::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double CX = L + W / 2, CY = T + H / 2, Th = GetStroke()->GetThickness();
  const double Half = static_cast<float>(FAngle * DegToRad) / 2.0;
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? H : W, C = Vertical ? W : H;
  // D is how far the tip stands out from the shoulders. At 120 degrees in a 100 x 100 rectangle it
  // is 50 / tan(60), about 28.9; a height of 20 would cap it at 10 and so flatten the tip.
  const double D = Vertical ? std::max(std::min(H - 10, (W / 2) / std::tan(Half)), 1.0)
                            : std::min(W - 10, (H / 2) / std::tan(Half));
  // The half angle is taken again from D, because a capped depth no longer matches FAngle.
  const double Psi = std::atan2(C / 2, std::max(D, 0.0));
  const double Ap = Limit(ApexPull(Th, 2 * Psi), A), K = Limit(ApexPull(Th, Psi), A);
  TPointF P[6];
  switch (FDirection) {
    case TSharvelDirection::Up:
      // The notch, point 3, is as deep as the tip, which keeps inner and outer edges parallel.
      P[0] = PointF(CX, T + Ap), P[1] = PointF(R, T + D), P[2] = PointF(R, B - K), P[3] = PointF(CX, B - K - D),
      P[4] = PointF(L, B - K), P[5] = PointF(L, T + D);
      break;
    case TSharvelDirection::Right:
      P[0] = PointF(R - Ap, CY), P[1] = PointF(R - Ap - D, B), P[2] = PointF(L + K, B), P[3] = PointF(L + K + D, CY),
      P[4] = PointF(L + K, T), P[5] = PointF(R - Ap - D, T);
      break;
    case TSharvelDirection::Down:
      P[0] = PointF(CX, B - Ap), P[1] = PointF(L, B - Ap - D), P[2] = PointF(L, T + K), P[3] = PointF(CX, T + K + D),
      P[4] = PointF(R, T + K), P[5] = PointF(R, B - Ap - D);
      break;
    case TSharvelDirection::Left:
      P[0] = PointF(L + Ap, CY), P[1] = PointF(L + Ap + D, T), P[2] = PointF(R - K, T), P[3] = PointF(R - K - D, CY),
      P[4] = PointF(R - K, B), P[5] = PointF(L + Ap + D, B);
      break;
  }
  AddPolygon(FPathData, P, 6);
}

OV_DEFINE_CLASS(TSharvelChevronArrow, "Sharvel.Shapes") {
  B.Property("Angle", &TSharvelChevronArrow::GetAngle, &TSharvelChevronArrow::SetAngle)
      .Stored(&TSharvelChevronArrow::StoreAngle);
  B.Property("Direction", &TSharvelChevronArrow::GetDirection, &TSharvelChevronArrow::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("TailWidth", &TSharvelChevronArrow::GetTailWidth, &TSharvelChevronArrow::SetTailWidth)
      .Stored(&TSharvelChevronArrow::StoreTailWidth);
}

void TSharvelChevronArrow::SetAngle(float Value) {
  Value = ClampTo(Value, 30, 150);
  if (ValuesEqual(Value, FAngle)) return;
  FAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelChevronArrow::StoreAngle() const { return !ValuesEqual(FAngle, 100); }

void TSharvelChevronArrow::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelChevronArrow::SetTailWidth(float Value) {
  // The tail width is a fraction of the cross extent, not a length; the limits keep some tail and
  // some arm on either side.
  Value = ClampTo(Value, 0.1f, 0.9f);
  if (ValuesEqual(Value, FTailWidth)) return;
  FTailWidth = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelChevronArrow::StoreTailWidth() const { return !ValuesEqual(FTailWidth, 0.2); }

// An empty cross extent gives a tip angle of 0: the tail and arms then have no thickness and no
// pull-in is needed beyond the room there is.
void TSharvelChevronArrow::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), Th = GetStroke()->GetThickness();
  const double Half = static_cast<float>(FAngle * DegToRad) / 2.0;
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? H : W, C = Vertical ? W : H;
  // At 100 degrees in a 100 x 100 rectangle pointing Up, D is 50 / tan(50), about 42, below the
  // cap of 70.
  const double D = Vertical ? std::min(0.7 * H, (W / 2) / std::tan(Half)) : std::min(W - 10, (H / 2) / std::tan(Half));
  const double Psi = std::atan2(C / 2, std::max(D, 0.0)), Sn = std::sin(Psi), Tn = std::tan(Psi);
  double Tw = C * FTailWidth;
  // The arms are as thick as the tail, which takes Tw / Sn along the axis. This cap keeps D + G
  // within A, so the arm ends do not pass the tail's end.
  if ((A - D) * Sn < Tw) Tw = (A - D) * Sn;
  // The test for a zero thickness matters when Sn is 0 too: zero times infinity would put NaN into
  // the points.
  const double Ap = Th == 0 ? 0 : Limit(Th / 2 * (1 / Sn - 1), A);
  const double Cp = Th == 0 ? 0 : Limit(Th / 2 * (2 / Sn - 1), A);
  // G is the arm thickness along the axis and K the rise of the inner edge from arm end to tail.
  // Continuing the example with Tw 20, G is about 26.1 and K 33.6, so the arms join the tail at
  // 34.5. The guards avoid 0 / 0 for an empty cross extent.
  const double G = Sn > 0 ? Tw / Sn : 0, K = Tn > 0 ? (C - Tw) / (2 * Tn) : 0;
  const double Mid = C / 2;
  // Positions are given as distance from the tip side, then distance across. Points 1 to 4 mirror
  // points 8 to 5 about Mid, so a change to one half needs the same change in the other.
  const TPointF P[9] = {Turned(S, FDirection, Ap, Mid),
                        Turned(S, FDirection, D, C),
                        Turned(S, FDirection, D + G - Cp, C),
                        Turned(S, FDirection, D + G - K, Mid + Tw / 2),
                        Turned(S, FDirection, A, Mid + Tw / 2),
                        Turned(S, FDirection, A, Mid - Tw / 2),
                        Turned(S, FDirection, D + G - K, Mid - Tw / 2),
                        Turned(S, FDirection, D + G - Cp, 0),
                        Turned(S, FDirection, D, 0)};
  AddPolygon(FPathData, P, 9);
}

}  // namespace sharvel
