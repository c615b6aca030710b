/*
 * Holds a path as a flat list of points tagged with a kind, where a cubic takes three consecutive
 * CurveTo entries, and converts it to and from SVG path text. Text is read into a temporary path,
 * its points are checked, and only then are the stored points replaced, so a failed read leaves
 * the old path in place. Quadratic curves and arcs become cubics on the way in, so bounds, text
 * output and drawing deal with just moves, lines, cubics and closes. The reader and the arc code
 * compute in double and narrow to Single when they store a point.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "CornerShapes.h"
#include "fmx/Graphics.h"
#include "rtl/SysUtils.h"

namespace fmx {

namespace {

constexpr double KPi = 3.14159265358979323846;

struct TPt {
  double X, Y;
};

// Doubles from just below FLT_MAX + half an ulp round to FLT_MAX; past that a Single has no value
// for them (the conversion is undefined), so they become infinities, which the reader refuses.
constexpr double KSingleLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

float ToSingle(double V) {
  if (std::fabs(V) < KSingleLimit) return static_cast<float>(V);
  // NaN fails the comparison above as well, and without this test it would come out as negative
  // infinity.
  if (std::isnan(V)) return std::numeric_limits<float>::quiet_NaN();
  return V > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

TPointF F(double X, double Y) { return {ToSingle(X), ToSingle(Y)}; }

// Appends cubic segments approximating the elliptic arc with centre (CX, CY), radii RX and RY, x axis
// turned by Phi, from angle T0 sweeping DT (radians); the current point must be the arc's start.
void AppendArcCurves(TPathData& P, double CX, double CY, double RX, double RY, double Phi, double T0, double DT) {
  const double CosP = std::cos(Phi), SinP = std::sin(Phi);
  // The point at parameter T: scaled by the radii, turned by Phi, then moved to the centre.
  auto At = [&](double T) -> TPt {
    const double X = RX * std::cos(T), Y = RY * std::sin(T);
    return {CX + X * CosP - Y * SinP, CY + X * SinP + Y * CosP};
  };
  // The derivative of At by T. The centre drops out, and the radii are already in it, so the
  // handles below need just the factor K.
  auto Tangent = [&](double T) -> TPt {
    const double X = -RX * std::sin(T), Y = RY * std::cos(T);
    return {X * CosP - Y * SinP, X * SinP + Y * CosP};
  };
  // More than a full turn would only paint the same outline again (and a huge sweep would mean a huge
  // path); an angle that is not a number has no arc.
  if (!std::isfinite(T0) || !std::isfinite(DT)) return;
  DT = std::clamp(DT, -2 * KPi, 2 * KPi);
  // Segments of at most a quarter turn keep the cubic within a fraction of a pixel of the ellipse.
  const int N = std::max(1, static_cast<int>(std::ceil(std::fabs(DT) / (KPi / 2) - 1e-9)));
  // For a half turn N is 2, D is pi/2 and K is about 0.5523, the usual handle length for a quarter
  // of a unit circle. K takes the sign of D, so a negative sweep gets handles pointing backwards
  // along the tangent. The 1e-9 taken off above stops a quotient a hair over 2 from producing a
  // third segment.
  const double D = DT / N, K = 4.0 / 3.0 * std::tan(D / 4);
  for (int I = 0; I < N; ++I) {
    const double A0 = T0 + I * D, A1 = A0 + D;
    const TPt P0 = At(A0), P3 = At(A1), D0 = Tangent(A0), D1 = Tangent(A1);
    P.CurveTo(F(P0.X + K * D0.X, P0.Y + K * D0.Y), F(P3.X - K * D1.X, P3.Y - K * D1.Y), F(P3.X, P3.Y));
  }
}

// Callers start from an inverted infinite box, so the first point sets all four sides. A NaN
// coordinate loses every comparison here and leaves the box as it was.
void Extend(double& MinX, double& MinY, double& MaxX, double& MaxY, double X, double Y) {
  MinX = std::min(MinX, X);
  MinY = std::min(MinY, Y);
  MaxX = std::max(MaxX, X);
  MaxY = std::max(MaxY, Y);
}

// Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
int CubicExtrema(double P0, double P1, double P2, double P3, double T[2]) {
  // These are the coefficients of the derivative divided by 3, which has the same roots. For the
  // values 0, 1, 1, 0 they are A = 0, B = -2 and C = 1, which gives one extremum at T = 0.5.
  const double A = -P0 + 3 * P1 - 3 * P2 + P3, B = 2 * (P0 - 2 * P1 + P2), C = P1 - P0;
  int N = 0;
  // The ends 0 and 1 are left out because GetBounds adds both end points itself. At most two
  // values are kept, which is what the caller's array holds.
  auto Keep = [&](double V) {
    if (V > 0 && V < 1) T[N++] = V;
  };
  // With A near zero the derivative is linear and the quadratic formula would divide by almost
  // nothing. If B is near zero too, the derivative is constant and there is no single turning
  // point.
  if (std::fabs(A) < 1e-12) {
    if (std::fabs(B) > 1e-12) Keep(-C / B);
    return N;
  }
  const double Disc = B * B - 4 * A * C;
  // No real root means that the coordinate runs in one direction, so the end points bound it.
  if (Disc < 0) return 0;
  const double S = std::sqrt(Disc);
  Keep((-B + S) / (2 * A));
  Keep((-B - S) / (2 * A));
  return N;
}

double Cubic(double P0, double P1, double P2, double P3, double T) {
  const double U = 1 - T;
  return U * U * U * P0 + 3 * U * U * T * P1 + 3 * U * T * T * P2 + T * T * T * P3;
}

// The SVG path-data reader.
class TSvgReader {
public:
  // Both arguments are kept by reference and must outlive the reader.
  TSvgReader(const std::string& S, TPathData& Out) : FS(S), FOut(Out) {}

  // Each pass either consumes a letter or numbers, or throws, so the loop ends. Without a new
  // letter the last command stays in force: "L1 2 3 4" draws two lines.
  void Run() {
    char Cmd = 0;
    SkipSeparators();
    while (FPos < FS.size()) {
      char C = FS[FPos];
      if (std::isalpha(static_cast<unsigned char>(C))) {
        Cmd = C;
        ++FPos;
      } else if (Cmd == 0) {
        Fail();
      } else if (Cmd == 'z' || Cmd == 'Z') {
        Fail();  // numbers cannot follow a close
      }
      // A moveto's further coordinate pairs are implicit linetos.
      Command(Cmd);
      if (Cmd == 'M') Cmd = 'L';
      if (Cmd == 'm') Cmd = 'l';
      SkipSeparators();
    }
  }

private:
  [[noreturn]] void Fail() {
    throw rtl::EConvertError("Invalid path data at position " + std::to_string(FPos + 1) + ": \"" + FS + "\"");
  }
  [[noreturn]] void FailRange(size_t Pos) {
    throw rtl::EConvertError("Path data number out of range at position " + std::to_string(Pos + 1) + ": \"" +
                             FS + "\"");
  }

public:
  // Relative steps and arcs can leave the range of Single even when every number is within it.
  void CheckPoints() {
    for (const TPathPoint& P : FOut.PointList())
      if (!std::isfinite(P.Point.X) || !std::isfinite(P.Point.Y))
        throw rtl::EConvertError("Path data leads to a point out of range: \"" + FS + "\"");
  }

private:
  void SkipSeparators() {
    while (FPos < FS.size() && (std::isspace(static_cast<unsigned char>(FS[FPos])) || FS[FPos] == ',')) ++FPos;
  }
  // Finds the end of the number by hand, then converts exactly that stretch. A number ends where
  // it cannot go on, so "1-2" reads as 1 and -2, and "1.5.5" as 1.5 and .5. FPos moves only on
  // success, so an error reports where the number began.
  double Number() {
    SkipSeparators();
    size_t B = FPos, I = FPos;
    if (I < FS.size() && (FS[I] == '+' || FS[I] == '-')) ++I;
    bool Digits = false;
    while (I < FS.size() && std::isdigit(static_cast<unsigned char>(FS[I]))) ++I, Digits = true;
    if (I < FS.size() && FS[I] == '.') {
      ++I;
      while (I < FS.size() && std::isdigit(static_cast<unsigned char>(FS[I]))) ++I, Digits = true;
    }
    if (!Digits) Fail();
    if (I < FS.size() && (FS[I] == 'e' || FS[I] == 'E')) {
      size_t J = I + 1;
      if (J < FS.size() && (FS[J] == '+' || FS[J] == '-')) ++J;
      // The exponent is taken only when digits follow it; otherwise the letter stays in the text
      // and is read next.
      if (J < FS.size() && std::isdigit(static_cast<unsigned char>(FS[J]))) {
        while (J < FS.size() && std::isdigit(static_cast<unsigned char>(FS[J]))) ++J;
        I = J;
      }
    }
    double V = 0;
    // std::from_chars does not accept a leading plus, so it is stepped over. It also ignores the
    // locale, so the decimal separator is a point everywhere.
    const char* Begin = FS.data() + B + (FS[B] == '+' ? 1 : 0);
    auto [End, Err] = std::from_chars(Begin, FS.data() + I, V);
    // A value such as 1e39 fits in a double but not in a Single, so the size is tested besides the
    // error code.
    if (Err == std::errc::result_out_of_range || (Err == std::errc() && !(std::fabs(V) < KSingleLimit)))
      FailRange(B);
    if (Err != std::errc() || End != FS.data() + I) Fail();
    FPos = I;
    return V;
  }
  // Reads a single character, not a number, because arc flags may be written without separators:
  // "0110 10" gives the flags 0 and 1 and then the point 10, 10.
  bool Flag() {
    SkipSeparators();
    if (FPos >= FS.size() || (FS[FPos] != '0' && FS[FPos] != '1')) Fail();
    return FS[FPos++] == '1';
  }

  // Reads the arguments of one command and appends the result. FCur is the base for relative
  // coordinates and is sampled once on entry, so all points of a relative curve are measured from
  // where that curve starts.
  void Command(char Cmd) {
    const bool Rel = std::islower(static_cast<unsigned char>(Cmd));
    // -0 is the identity of addition, so an absolute "-0" keeps its sign through the sum.
    const double BX = Rel ? FCur.X : -0.0, BY = Rel ? FCur.Y : -0.0;
    const char Up = static_cast<char>(std::toupper(static_cast<unsigned char>(Cmd)));
    // Saved before FLast is overwritten, since S and T depend on which command came before them.
    char Previous = FLast;
    FLast = Up;
    switch (Up) {
      case 'M': {
        // Declarators are evaluated left to right, so the numbers are taken in text order. As
        // arguments of one call their order would be unspecified.
        double X = Number() + BX, Y = Number() + BY;
        FOut.MoveTo(F(X, Y));
        // FStart is where a later Z puts the current point back.
        FCur = FStart = {X, Y};
        break;
      }
      case 'L': {
        double X = Number() + BX, Y = Number() + BY;
        LineTo(X, Y);
        break;
      }
      case 'H': LineTo(Number() + BX, FCur.Y); break;
      case 'V': LineTo(FCur.X, Number() + BY); break;
      case 'C': {
        double X1 = Number() + BX, Y1 = Number() + BY, X2 = Number() + BX, Y2 = Number() + BY;
        double X = Number() + BX, Y = Number() + BY;
        Curve(X1, Y1, X2, Y2, X, Y);
        break;
      }
      case 'S': {
        double X2 = Number() + BX, Y2 = Number() + BY, X = Number() + BX, Y = Number() + BY;
        // The first control point mirrors the last one of the preceding cubic about the current
        // point: with FCur at 10, 0 and FCtrl at 8, 3 it is 12, -3. After any other command FCtrl
        // is stale or of another kind, so the current point is used instead.
        TPt C1 = (Previous == 'C' || Previous == 'S') ? TPt{2 * FCur.X - FCtrl.X, 2 * FCur.Y - FCtrl.Y} : FCur;
        Curve(C1.X, C1.Y, X2, Y2, X, Y);
        break;
      }
      case 'Q': {
        double QX = Number() + BX, QY = Number() + BY, X = Number() + BX, Y = Number() + BY;
        Quad(QX, QY, X, Y);
        break;
      }
      case 'T': {
        double X = Number() + BX, Y = Number() + BY;
        // Here the mirrored point is the quadratic control point, which Quad stores in its
        // original form. The result is stored in turn, so a run of T commands keeps reflecting.
        TPt Q = (Previous == 'Q' || Previous == 'T') ? TPt{2 * FCur.X - FCtrl.X, 2 * FCur.Y - FCtrl.Y} : FCur;
        Quad(Q.X, Q.Y, X, Y);
        break;
      }
      case 'A': {
        // Radii and rotation are never relative; the base is added to the end point alone.
        double RX = Number(), RY = Number(), Rot = Number();
        bool Large = Flag(), Sweep = Flag();
        double X = Number() + BX, Y = Number() + BY;
        Arc(RX, RY, Rot, Large, Sweep, X, Y);
        break;
      }
      case 'Z':
        // Closing an empty or already closed path adds nothing, but the current point still
        // returns to the start of the figure.
        FOut.ClosePath();
        FCur = FStart;
        break;
      default: Fail();
    }
  }

  // Starts a figure at the current point when drawing begins without a moveto, at the head of the
  // text or right after a close. "L5 5" thus gives a move to 0, 0 and a line to 5, 5.
  void EnsureFigure() {
    if (FOut.IsEmpty() || FOut.PointList().back().Kind == TPathPointKind::Close) FOut.MoveTo(F(FCur.X, FCur.Y));
  }
  void LineTo(double X, double Y) {
    EnsureFigure();
    FOut.LineTo(F(X, Y));
    FCur = {X, Y};
  }
  void Curve(double X1, double Y1, double X2, double Y2, double X, double Y) {
    EnsureFigure();
    FOut.CurveTo(F(X1, Y1), F(X2, Y2), F(X, Y));
    // The second control point is kept for a following S.
    FCtrl = {X2, Y2};
    FCur = {X, Y};
  }
  // A quadratic curve equals the cubic whose control points lie two thirds of the way from each
  // end to QX, QY. From 0, 0 by way of 3, 3 to 6, 0 the control points are 2, 2 and 4, 2.
  void Quad(double QX, double QY, double X, double Y) {
    EnsureFigure();
    FOut.CurveTo(F(FCur.X + 2.0 / 3 * (QX - FCur.X), FCur.Y + 2.0 / 3 * (QY - FCur.Y)),
                 F(X + 2.0 / 3 * (QX - X), Y + 2.0 / 3 * (QY - Y)), F(X, Y));
    FCtrl = {QX, QY};
    FCur = {X, Y};
  }
  // Endpoint to centre parameterization of the SVG arc, radii enlarged when they cannot reach.
  void Arc(double RX, double RY, double RotDeg, bool Large, bool Sweep, double X, double Y) {
    // Equal end points do not determine an ellipse, so nothing is drawn.
    if (X == FCur.X && Y == FCur.Y) return;
    RX = std::fabs(RX);
    RY = std::fabs(RY);
    // A zero radius makes the arc a straight line, and it would be a divisor further down.
    if (RX == 0 || RY == 0) {
      LineTo(X, Y);
      return;
    }
    EnsureFigure();
    const double Phi = RotDeg * KPi / 180, CosP = std::cos(Phi), SinP = std::sin(Phi);
    const double DX = (FCur.X - X) / 2, DY = (FCur.Y - Y) / 2;
    // Half the chord, turned into the ellipse's own axes. With the chord's midpoint as origin the
    // start is X1, Y1 and the end is -X1, -Y1.
    const double X1 = CosP * DX + SinP * DY, Y1 = -SinP * DX + CosP * DY;
    const double L = X1 * X1 / (RX * RX) + Y1 * Y1 / (RY * RY);
    // Above 1 the ellipse is too small to touch both points. Radii of 3 for the points 0, 0 and
    // 10, 0 give L = 25/9, and scaling by its root, 5/3, makes them 5, just enough.
    if (L > 1) {
      RX *= std::sqrt(L);
      RY *= std::sqrt(L);
    }
    const double Num = RX * RX * RY * RY - RX * RX * Y1 * Y1 - RY * RY * X1 * X1;
    const double Den = RX * RX * Y1 * Y1 + RY * RY * X1 * X1;
    // After the enlargement Num should be zero, but rounding can leave it slightly negative, which
    // the square root would turn into NaN.
    double Co = Den == 0 ? 0 : std::sqrt(std::max(0.0, Num / Den));
    // Two ellipses of this size pass through both points, one centre on each side of the chord.
    // The two flags together select the side.
    if (Large == Sweep) Co = -Co;
    const double CX1 = Co * RX * Y1 / RY, CY1 = -Co * RY * X1 / RX;
    const double CX = CosP * CX1 - SinP * CY1 + (FCur.X + X) / 2, CY = SinP * CX1 + CosP * CY1 + (FCur.Y + Y) / 2;
    // The signed angle from U to V, from their cross and dot products, between -pi and pi.
    auto Angle = [](double UX, double UY, double VX, double VY) {
      return std::atan2(UX * VY - UY * VX, UX * VX + UY * VY);
    };
    const double T0 = Angle(1, 0, (X1 - CX1) / RX, (Y1 - CY1) / RY);
    double DT = Angle((X1 - CX1) / RX, (Y1 - CY1) / RY, (-X1 - CX1) / RX, (-Y1 - CY1) / RY);
    // The angle found is the short way round. A full turn is added or removed when its direction
    // disagrees with Sweep: -pi/2 with Sweep set becomes 3pi/2.
    if (!Sweep && DT > 0) DT -= 2 * KPi;
    if (Sweep && DT < 0) DT += 2 * KPi;
    AppendArcCurves(FOut, CX, CY, RX, RY, Phi, T0, DT);
    // End exactly on the given point, whatever rounding the curve accumulated.
    FCur = {X, Y};
  }

  const std::string& FS;
  TPathData& FOut;
  size_t FPos = 0;
  // FCtrl holds the second control point after C or S and the quadratic one after Q or T. It has
  // meaning only when FLast names one of these.
  TPt FCur{0, 0}, FStart{0, 0}, FCtrl{0, 0};
  // The last command in upper case, or 0 before the first.
  char FLast = 0;
};

}  // namespace

OV_DEFINE_CLASS(TPathData, "FMX.Graphics") {
  // An empty path is reported as not stored.
  B.Property("Path", &TPathData::GetPathString, &TPathData::SetPathString)
      .Stored(std::function<bool(rtl::TObject*)>([](rtl::TObject* O) { return !static_cast<TPathData*>(O)->IsEmpty(); }));
}

void TPathData::Assign(rtl::TPersistent* Source) {
  if (auto* P = dynamic_cast<TPathData*>(Source)) {
    // Assigning a path to itself skips the copy but still sends the change notice.
    if (P != this) FPoints = P->FPoints;
    Changed();
    return;
  }
  rtl::TPersistent::Assign(Source);
}

void TPathData::Changed() {
  if (OnChanged) OnChanged(this);
}

// The current point, from which the relative and smooth methods start.
TPointF TPathData::LastPoint() const {
  if (FPoints.empty()) return {};
  if (FPoints.back().Kind != TPathPointKind::Close) return FPoints.back().Point;
  // After a close the current point is the start of that figure.
  for (size_t I = FPoints.size() - 1; I-- > 0;)
    if (FPoints[I].Kind == TPathPointKind::MoveTo) return FPoints[I].Point;
  return FPoints.front().Point;
}

void TPathData::Clear() {
  FPoints.clear();
  Changed();
}

void TPathData::MoveTo(const TPointF& P) {
  AddPoint(TPathPointKind::MoveTo, P);
  Changed();
}

void TPathData::MoveToRel(const TPointF& P) { MoveTo(LastPoint() + P); }

void TPathData::LineTo(const TPointF& P) {
  AddPoint(TPathPointKind::LineTo, P);
  Changed();
}

void TPathData::LineToRel(const TPointF& P) { LineTo(LastPoint() + P); }
void TPathData::HLineTo(float X) { LineTo({X, LastPoint().Y}); }
void TPathData::VLineTo(float Y) { LineTo({LastPoint().X, Y}); }

// Adds the three entries in a fixed order, both control points and then the end. GetBounds,
// GetPathString and ToGfx rely on finding them side by side.
void TPathData::CurveTo(const TPointF& C1, const TPointF& C2, const TPointF& E) {
  AddPoint(TPathPointKind::CurveTo, C1);
  AddPoint(TPathPointKind::CurveTo, C2);
  AddPoint(TPathPointKind::CurveTo, E);
  Changed();
}

void TPathData::CurveToRel(const TPointF& C1, const TPointF& C2, const TPointF& E) {
  const TPointF O = LastPoint();
  CurveTo(O + C1, O + C2, O + E);
}

void TPathData::SmoothCurveTo(const TPointF& C2, const TPointF& E) {
  const TPointF O = LastPoint();
  TPointF C1 = O;
  const size_t N = FPoints.size();
  // The last entry is the end of the previous cubic, so the one before it is its second control
  // point, which is mirrored about that end. Without a preceding cubic the first control point
  // coincides with the current point.
  if (N >= 3 && FPoints[N - 1].Kind == TPathPointKind::CurveTo) C1 = O + (O - FPoints[N - 2].Point);
  CurveTo(C1, C2, E);
}

void TPathData::QuadCurveTo(const TPointF& C, const TPointF& E) {
  const TPointF O = LastPoint();
  // The same two-thirds rule as in the reader, computed in double before narrowing.
  CurveTo(F(O.X + 2.0 / 3 * (C.X - O.X), O.Y + 2.0 / 3 * (C.Y - O.Y)),
          F(E.X + 2.0 / 3 * (C.X - E.X), E.Y + 2.0 / 3 * (C.Y - E.Y)), E);
}

void TPathData::ClosePath() {
  if (FPoints.empty() || FPoints.back().Kind == TPathPointKind::Close) return;
  // The entry carries the point reached before closing, but LastPoint looks past it to the
  // figure's MoveTo.
  AddPoint(TPathPointKind::Close, LastPoint());
  Changed();
}

// A start or sweep that is not finite adds nothing, not even the start point. A sweep beyond 360 degrees
// either way is one full turn.
void TPathData::AddArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle) {
  if (!std::isfinite(StartAngle) || !std::isfinite(SweepAngle)) return;
  SweepAngle = std::clamp(SweepAngle, -360.0f, 360.0f);
  const double T0 = static_cast<double>(StartAngle) * KPi / 180, DT = static_cast<double>(SweepAngle) * KPi / 180;
  const TPointF Start = F(Center.X + Radius.X * std::cos(T0), Center.Y + Radius.Y * std::sin(T0));
  // An open figure is joined to the arc by a line; otherwise the arc begins a figure of its own.
  if (FPoints.empty() || FPoints.back().Kind == TPathPointKind::Close)
    AddPoint(TPathPointKind::MoveTo, Start);
  else
    AddPoint(TPathPointKind::LineTo, Start);
  // A zero sweep leaves just the start point.
  if (DT != 0) AppendArcCurves(*this, Center.X, Center.Y, Radius.X, Radius.Y, 0, T0, DT);
  Changed();
}

void TPathData::AddEllipse(const TRectF& R) {
  // The sums are made in double, where two large Single values cannot overflow.
  const double CX = (static_cast<double>(R.Left) + R.Right) / 2, CY = (static_cast<double>(R.Top) + R.Bottom) / 2;
  const double RX = (static_cast<double>(R.Right) - R.Left) / 2, RY = (static_cast<double>(R.Bottom) - R.Top) / 2;
  AddPoint(TPathPointKind::MoveTo, F(CX + RX, CY));
  // Starts at the middle of the right edge and makes one full turn, which comes to four cubics.
  AppendArcCurves(*this, CX, CY, RX, RY, 0, 0, 2 * KPi);
  Changed();
}

void TPathData::AddRectangle(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners,
                             TCornerType ACornerType) {
  using namespace corners;
  LimitRadii(ARect, XRadius, YRadius);
  TCornerGeom G[4];
  RectCorners(ARect, XRadius, YRadius, G);
  // A corner gets its shape only when there is a radius and the caller asked for that corner;
  // otherwise the plain point K is used.
  auto Shaped = [&](const TCornerGeom& C) { return XRadius > 0 && ACorners.Contains(C.Which); };
  AddPoint(TPathPointKind::MoveTo, Shaped(G[0]) ? G[0].Out : G[0].K);
  // The figure starts on the leaving side of corner 0, so the loop visits 1, 2 and 3 and comes
  // back to 0 last. If corner 0 is plain nothing is added for it, because the close draws the
  // final edge.
  for (int I = 1; I <= 4; ++I) {
    const TCornerGeom& C = G[I % 4];
    if (Shaped(C)) {
      AddPoint(TPathPointKind::LineTo, C.In);
      AddCornerShape(*this, C, ACornerType);
    } else if (I < 4) {
      AddPoint(TPathPointKind::LineTo, C.K);
    }
  }
  // This also sends the change notice for the points added above.
  ClosePath();
}

// Measures the curve itself, not its control points. A cubic from 0, 0 to 4, 0 with control points
// 0, 4 and 4, 4 reaches Y = 3 at T = 0.5, so the bottom is 3 and not 4.
TRectF TPathData::GetBounds() const {
  if (FPoints.empty()) return {};
  double MinX = INFINITY, MinY = INFINITY, MaxX = -INFINITY, MaxY = -INFINITY;
  TPointF Cur = FPoints.front().Point, Start = Cur;
  for (size_t I = 0; I < FPoints.size(); ++I) {
    const TPathPoint& P = FPoints[I];
    switch (P.Kind) {
      case TPathPointKind::MoveTo:
        Start = Cur = P.Point;
        Extend(MinX, MinY, MaxX, MaxY, Cur.X, Cur.Y);
        break;
      case TPathPointKind::LineTo:
        Cur = P.Point;
        Extend(MinX, MinY, MaxX, MaxY, Cur.X, Cur.Y);
        break;
      case TPathPointKind::CurveTo: {
        if (I + 2 >= FPoints.size()) {  // a truncated curve counts by its points
          Extend(MinX, MinY, MaxX, MaxY, P.Point.X, P.Point.Y);
          break;
        }
        const TPointF C1 = P.Point, C2 = FPoints[I + 1].Point, E = FPoints[I + 2].Point;
        Extend(MinX, MinY, MaxX, MaxY, Cur.X, Cur.Y);
        Extend(MinX, MinY, MaxX, MaxY, E.X, E.Y);
        double T[2];
        // Where X turns, the full point is added; it lies on the curve, so its Y cannot widen the
        // box wrongly.
        for (int N = CubicExtrema(Cur.X, C1.X, C2.X, E.X, T), J = 0; J < N; ++J)
          Extend(MinX, MinY, MaxX, MaxY, Cubic(Cur.X, C1.X, C2.X, E.X, T[J]), Cubic(Cur.Y, C1.Y, C2.Y, E.Y, T[J]));
        for (int N = CubicExtrema(Cur.Y, C1.Y, C2.Y, E.Y, T), J = 0; J < N; ++J)
          Extend(MinX, MinY, MaxX, MaxY, Cubic(Cur.X, C1.X, C2.X, E.X, T[J]), Cubic(Cur.Y, C1.Y, C2.Y, E.Y, T[J]));
        Cur = E;
        // Together with the loop's own step this passes the whole triple.
        I += 2;
        break;
      }
      // A segment following the close starts from the figure's first point.
      case TPathPointKind::Close: Cur = Start; break;
    }
  }
  return TRectF(static_cast<float>(MinX), static_cast<float>(MinY), static_cast<float>(MaxX), static_cast<float>(MaxY));
}

void TPathData::Translate(float DX, float DY) {
  for (TPathPoint& P : FPoints) P.Point = F(static_cast<double>(P.Point.X) + DX, static_cast<double>(P.Point.Y) + DY);
  Changed();
}

void TPathData::Scale(float SX, float SY) {
  for (TPathPoint& P : FPoints)
    P.Point = F(static_cast<double>(P.Point.X) * SX, static_cast<double>(P.Point.Y) * SY);
  Changed();
}

void TPathData::ApplyMatrix(const rtl::TMatrix& M) {
  for (TPathPoint& P : FPoints) P.Point = M.Transform(P.Point);
  Changed();
}

// Scales by one factor for both axes, so proportions are kept, and centres the result. Bounds of
// 10 by 20 in a rectangle of 100 by 100 give the smaller of 10 and 5, hence a path of 50 by 100.
void TPathData::FitToRect(const TRectF& ARect) {
  if (FPoints.empty()) return;
  const TRectF B = GetBounds();
  const double BW = static_cast<double>(B.Right) - B.Left, BH = static_cast<double>(B.Bottom) - B.Top;
  const double RW = static_cast<double>(ARect.Right) - ARect.Left, RH = static_cast<double>(ARect.Bottom) - ARect.Top;
  double S;
  // A flat path has one zero extent, which must not be divided by; the other extent alone sets the
  // factor.
  if (BW > 0 && BH > 0)
    S = std::min(RW / BW, RH / BH);
  else if (BW > 0)
    S = RW / BW;
  else if (BH > 0)
    S = RH / BH;
  else
    S = 1;  // a single point: only moved to the centre
  const double BCX = (static_cast<double>(B.Left) + B.Right) / 2, BCY = (static_cast<double>(B.Top) + B.Bottom) / 2;
  const double RCX = (static_cast<double>(ARect.Left) + ARect.Right) / 2,
               RCY = (static_cast<double>(ARect.Top) + ARect.Bottom) / 2;
  for (TPathPoint& P : FPoints) P.Point = F((P.Point.X - BCX) * S + RCX, (P.Point.Y - BCY) * S + RCY);
  Changed();
}

void TPathData::SetPathString(const std::string& Value) {
  TPathData Parsed;
  TSvgReader Reader(Value, Parsed);
  Reader.Run();
  Reader.CheckPoints();
  FPoints = std::move(Parsed.FPoints);
  Changed();
}

// Writes absolute M, L, C and Z commands separated by spaces, whatever commands the path was built
// with.
std::string TPathData::GetPathString() const {
  std::string S;
  // A point moved out of range (by Scale, say) is written at the edge of the range, so that the text
  // always reads back: never as "inf" or "nan".
  auto Finite = [](float V) {
    if (std::isnan(V)) return 0.0f;
    return std::clamp(V, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  };
  auto Pt = [&](const TPointF& P) { S += rtl::FloatToStrExact(Finite(P.X)) + "," + rtl::FloatToStrExact(Finite(P.Y)); };
  for (size_t I = 0; I < FPoints.size(); ++I) {
    const TPathPoint& P = FPoints[I];
    if (!S.empty()) S += ' ';
    switch (P.Kind) {
      case TPathPointKind::MoveTo: S += 'M'; Pt(P.Point); break;
      case TPathPointKind::LineTo: S += 'L'; Pt(P.Point); break;
      case TPathPointKind::CurveTo:
        S += 'C';
        Pt(P.Point);
        // The second bound stops at the end of the list when a curve has fewer than three points.
        for (size_t J = I + 1; J < I + 3 && J < FPoints.size(); ++J) {
          S += ' ';
          Pt(FPoints[J].Point);
        }
        I += 2;
        break;
      case TPathPointKind::Close: S += 'Z'; break;
    }
  }
  return S;
}

// Replaces the contents of Out. A curve cut short at the end of the list is drawn as lines through
// its remaining points.
void TPathData::ToGfx(gfx::TPath& Out) const {
  Out.Clear();
  for (size_t I = 0; I < FPoints.size(); ++I) {
    const TPathPoint& P = FPoints[I];
    switch (P.Kind) {
      case TPathPointKind::MoveTo: Out.MoveTo(P.Point.X, P.Point.Y); break;
      case TPathPointKind::LineTo: Out.LineTo(P.Point.X, P.Point.Y); break;
      case TPathPointKind::CurveTo:
        if (I + 2 < FPoints.size()) {
          Out.CurveTo(P.Point.X, P.Point.Y, FPoints[I + 1].Point.X, FPoints[I + 1].Point.Y, FPoints[I + 2].Point.X,
                      FPoints[I + 2].Point.Y);
          I += 2;
        } else {
          Out.LineTo(P.Point.X, P.Point.Y);
        }
        break;
      case TPathPointKind::Close: Out.Close(); break;
    }
  }
}

}  // namespace fmx
