/*
 * Builds bitmaps, colour arithmetic and antialiased outlines on top of gfx: a bitmap owns one
 * gfx::TImage, and a drawing call makes a short-lived TPainter on that image. Float points become
 * a gfx::TPath through PathOf before filling or stroking, while fixed-point polylines are
 * converted to floats and handed to PolylineFS. The outline generators only compute points:
 * Ellipse yields floats for the FS calls, the pie and arc outlines yield fixed-point points for
 * PolylineXS. Nothing is kept between calls except the bitmap's own pixels.
 */
#include "gr32/GR32.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/Image.h"
#include "gfx/Painter.h"

namespace gr32 {

TColor32 Color32(vcl::TColor Color) {
  const vcl::TColor C = vcl::ColorToRGB(Color);
  return gr32::Color32(vcl::GetRValue(C), vcl::GetGValue(C), vcl::GetBValue(C), 255);
}

vcl::TColor WinColor(TColor32 C) { return vcl::RGB(RedComponent(C), GreenComponent(C), BlueComponent(C)); }

void RGBtoHSL(TColor32 RGB, float& H, float& S, float& L) {
  const float R = RedComponent(RGB) / 255.0f, G = GreenComponent(RGB) / 255.0f, B = BlueComponent(RGB) / 255.0f;
  const float Max = std::max({R, G, B}), Min = std::min({R, G, B});
  L = (Max + Min) * 0.5f;
  // Greys leave here, which also keeps black, white and D = 0 away from the divisions below.
  if (Max == Min) {
    H = 0;
    S = 0;
    return;
  }
  const float D = Max - Min;
  S = L <= 0.5f ? D / (Max + Min) : D / (2.0f - Max - Min);
  // Exact comparison works because Max is a copy of one channel. Each branch gives the hue in
  // sixths of a turn, centred on 0 for red, 2 for green and 4 for blue.
  if (R == Max)
    H = (G - B) / D;
  else if (G == Max)
    H = 2.0f + (B - R) / D;
  else
    H = 4.0f + (R - G) / D;
  H /= 6.0f;
  // Reds leaning to blue come out negative: (255, 0, 128) gives -0.502 / 6 = -0.084, wrapped to
  // 0.916.
  if (H < 0) H += 1.0f;
}

namespace {

// Piecewise-linear channel curve over the hue circle: rises from M1 to M2 in the first sixth,
// holds M2 up to a half, falls back by two thirds, then stays at M1. A single wrap is enough
// because callers shift a 0..1 hue by at most a third.
float HueToChannel(float M1, float M2, float H) {
  if (H < 0) H += 1;
  if (H > 1) H -= 1;
  if (6 * H < 1) return M1 + (M2 - M1) * H * 6;
  if (2 * H < 1) return M2;
  if (3 * H < 2) return M1 + (M2 - M1) * (2.0f / 3.0f - H) * 6;
  return M1;
}

// Rounds before clamping, so slightly out-of-range values saturate instead of wrapping: 0.5 gives
// 128, 1.01 gives 255.
uint8_t ToByte(float V) { return static_cast<uint8_t>(std::clamp<long>(std::lround(V * 255.0f), 0, 255)); }

}  // namespace

TColor32 HSLtoRGB(float H, float S, float L, uint8_t A) {
  if (S == 0) return Color32(ToByte(L), ToByte(L), ToByte(L), A);
  // M2 is the largest channel and M1 the smallest, with L as their mean: L = 0.25, S = 1 gives 0.5
  // and 0.
  const float M2 = L <= 0.5f ? L * (1 + S) : L + S - L * S;
  const float M1 = 2 * L - M2;
  return Color32(ToByte(HueToChannel(M1, M2, H + 1.0f / 3.0f)), ToByte(HueToChannel(M1, M2, H)),
                 ToByte(HueToChannel(M1, M2, H - 1.0f / 3.0f)), A);
}

TColor32 CombineReg(TColor32 X, TColor32 Y, uint32_t W) {
  W = std::min<uint32_t>(W, 255);
  TColor32 R = 0;
  for (int Shift = 0; Shift < 32; Shift += 8) {
    const int CX = static_cast<int>((X >> Shift) & 0xFF), CY = static_cast<int>((Y >> Shift) & 0xFF);
    const int Diff = (CX - CY) * static_cast<int>(W);
    // Integer division truncates towards zero, so a negative difference is negated first to round
    // to nearest in both directions. X = 0, Y = 255, W = 128: Diff = -32640, the step is -128 and
    // the result 127.
    const int C = CY + (Diff >= 0 ? (Diff + 127) / 255 : -((-Diff + 127) / 255));
    R |= static_cast<TColor32>(C & 0xFF) << Shift;
  }
  return R;
}

// --- TBitmap32 -----------------------------------------------------------------------------------

TBitmap32::TBitmap32() : FImage(new gfx::TImage()) {}
TBitmap32::TBitmap32(int AWidth, int AHeight) : FImage(new gfx::TImage(AWidth, AHeight)) {}
TBitmap32::TBitmap32(const TBitmap32& Other) : FImage(new gfx::TImage(*Other.FImage)) {}
TBitmap32& TBitmap32::operator=(const TBitmap32& Other) {
  // Assigns into the existing image, so FImage stays non-null and references obtained from Image()
  // remain valid.
  if (this != &Other) *FImage = *Other.FImage;
  return *this;
}
TBitmap32::~TBitmap32() { delete FImage; }

int TBitmap32::Width() const { return FImage->Width(); }
int TBitmap32::Height() const { return FImage->Height(); }

void TBitmap32::SetSize(int AWidth, int AHeight) {
  // An unchanged size keeps the current pixels; call Clear when a blank bitmap is needed.
  if (AWidth == Width() && AHeight == Height()) return;
  *FImage = gfx::TImage(AWidth, AHeight);
}

void TBitmap32::Clear(TColor32 Color) { FImage->Clear(Color); }
TColor32 TBitmap32::GetPixel(int X, int Y) const { return FImage->Pixel(X, Y); }
void TBitmap32::SetPixel(int X, int Y, TColor32 Color) { FImage->SetPixel(X, Y, Color); }

void TBitmap32::CopyFromCanvas(vcl::TCanvas* Canvas, const rtl::TRect& Source) {
  if (!Canvas) return;
  // Only the overlap of both sizes is copied; bitmap pixels beyond it keep their colours.
  const int W = std::min(Width(), Source.Width()), H = std::min(Height(), Source.Height());
  if (W <= 0 || H <= 0) return;
  // The canvas's pixels read as its GetPixel reads them (transparent off the image or with no target),
  // made opaque as Color32 makes a class-library colour; in one pass each way, not pixel by pixel.
  std::vector<TColor32> Pixels(static_cast<size_t>(W) * static_cast<size_t>(H), clTransparent32);
  // Source is in canvas coordinates, so the origin is added to reach image pixels. Without a
  // target the buffer stays transparent, and that is what gets written.
  if (const gfx::TImage* Target = Canvas->GetTarget())
    Target->ReadPixels(Source.Left + Canvas->GetOrigin().X, Source.Top + Canvas->GetOrigin().Y, W, H, Pixels.data());
  for (TColor32& C : Pixels)
    if (AlphaComponent(C) != 0) C |= 0xFF000000u;
  FImage->WritePixels(0, 0, W, H, Pixels.data());
}

void TBitmap32::DrawTo(vcl::TCanvas* Canvas, int X, int Y) const {
  if (!Canvas || FImage->IsEmpty()) return;
  gfx::TImage* Target = Canvas->GetTarget();
  // Unlike CopyFromCanvas, drawing without a target is an error, though an empty bitmap has
  // already returned.
  if (!Target) throw rtl::EInvalidOperation("Canvas does not allow drawing");
  gfx::TPainter P(*Target);
  // Must precede ClipRect, which takes its rectangle in the coordinates set here.
  P.SetTransform(gfx::TAffine::Translation(Canvas->GetOrigin().X, Canvas->GetOrigin().Y));
  const rtl::TRect Clip = Canvas->GetClipRect();
  // A default rectangle means no clipping; any other one with no area clips everything away.
  if (Clip != rtl::TRect()) P.ClipRect(Clip.Left, Clip.Top, std::max(0, Clip.Width()), std::max(0, Clip.Height()));
  P.DrawImage(*FImage, X, Y);
}

// --- points --------------------------------------------------------------------------------------

TFixed Fixed(double Value) { return static_cast<TFixed>(std::lround(Value * 65536.0)); }
TFixedPoint FixedPoint(float X, float Y) { return {Fixed(X), Fixed(Y)}; }
// A float has 24 significant bits, so coordinates from 256 upwards can lose low fraction bits.
TFloatPoint FloatPoint(const TFixedPoint& P) {
  return {static_cast<float>(FixedToFloat(P.X)), static_cast<float>(FixedToFloat(P.Y))};
}

// --- drawing -------------------------------------------------------------------------------------

namespace {

gfx::TPath PathOf(const TArrayOfFloatPoint& Points, bool Closed) {
  gfx::TPath Path;
  if (Points.empty()) return Path;
  Path.MoveTo(Points[0].X, Points[0].Y);
  for (size_t K = 1; K < Points.size(); ++K) Path.LineTo(Points[K].X, Points[K].Y);
  // Closing joins the last segment to the first; merely repeating the first point would leave two
  // capped ends.
  if (Closed) Path.Close();
  return Path;
}

}  // namespace

void PolygonFS(TBitmap32& Bitmap, const TArrayOfFloatPoint& Points, TColor32 Color, TPolyFillMode FillMode) {
  if (Points.size() < 3) return;
  gfx::TPainter P(Bitmap.Image());
  // Set explicitly so that the result does not depend on the process-wide default.
  P.SetAntialias(true);
  P.Fill(PathOf(Points, true), gfx::TPaint::Solid(Color),
         FillMode == TPolyFillMode::pfAlternate ? gfx::TFillRule::EvenOdd : gfx::TFillRule::NonZero);
}

void PolylineFS(TBitmap32& Bitmap, const TArrayOfFloatPoint& Points, TColor32 Color, bool Closed,
                float StrokeWidth, TJoinStyle JoinStyle, TEndStyle EndStyle, float MiterLimit) {
  if (Points.size() < 2) return;
  gfx::TStrokeStyle S;
  S.Width = StrokeWidth;
  S.Join = JoinStyle == TJoinStyle::jsMiter   ? gfx::TLineJoin::Miter
           : JoinStyle == TJoinStyle::jsBevel ? gfx::TLineJoin::Bevel
                                              : gfx::TLineJoin::Round;
  S.Cap = EndStyle == TEndStyle::esButt     ? gfx::TLineCap::Butt
          : EndStyle == TEndStyle::esSquare ? gfx::TLineCap::Square
                                            : gfx::TLineCap::Round;
  S.MiterLimit = MiterLimit;
  gfx::TPainter P(Bitmap.Image());
  P.SetAntialias(true);
  P.Stroke(PathOf(Points, Closed), S, gfx::TPaint::Solid(Color));
}

void PolylineXS(TBitmap32& Bitmap, const TArrayOfFixedPoint& Points, TColor32 Color, bool Closed) {
  TArrayOfFloatPoint Float;
  Float.reserve(Points.size());
  for (const TFixedPoint& F : Points) Float.push_back(FloatPoint(F));
  PolylineFS(Bitmap, Float, Color, Closed, 1.0f, TJoinStyle::jsMiter, TEndStyle::esButt, 4.0f);
}

// The first point is not repeated at the end, so stroke with Closed set. Steps = 4 gives 0, 90,
// 180 and 270 degrees, clockwise on screen because y is added here, the opposite of ArcPoints.
TArrayOfFloatPoint Ellipse(float CX, float CY, float RX, float RY, int Steps) {
  Steps = std::max(Steps, 1);
  TArrayOfFloatPoint R;
  R.reserve(static_cast<size_t>(Steps));
  for (int K = 0; K < Steps; ++K) {
    const double A = 2 * M_PI * K / Steps;
    R.push_back({static_cast<float>(CX + RX * std::cos(A)), static_cast<float>(CY + RY * std::sin(A))});
  }
  return R;
}

namespace {

TArrayOfFixedPoint ArcPoints(const TFloatRect& Square, double StartAngle, double EndAngle) {
  const double CX = (Square.Left + Square.Right) / 2.0, CY = (Square.Top + Square.Bottom) / 2.0;
  const double RX = (Square.Right - Square.Left) / 2.0, RY = (Square.Bottom - Square.Top) / 2.0;
  const double Sweep = std::isfinite(EndAngle - StartAngle) ? EndAngle - StartAngle : 0.0;
  // One step per 2 degrees, rounded up: a 45 degree sweep gives 23 steps and 24 points. A zero
  // sweep still yields two coincident points, and the cap is reached at four full turns.
  const int Steps = std::clamp(static_cast<int>(std::ceil(std::abs(Sweep) / (M_PI / 90))), 1, 720);
  TArrayOfFixedPoint R;
  for (int K = 0; K <= Steps; ++K) {
    // Computed from K rather than accumulated, so rounding errors do not build up towards
    // EndAngle. A negative sweep runs clockwise.
    const double A = StartAngle + Sweep * K / Steps;
    R.push_back({Fixed(CX + RX * std::cos(A)), Fixed(CY - RY * std::sin(A))});
  }
  return R;
}

}  // namespace

// The centre appears only once, at the front, so the second straight edge exists only when the
// outline is drawn closed.
TArrayOfFixedPoint PieOutline(const TFloatRect& Square, double StartAngle, double EndAngle) {
  TArrayOfFixedPoint R{FixedPoint((Square.Left + Square.Right) / 2.0f, (Square.Top + Square.Bottom) / 2.0f)};
  const TArrayOfFixedPoint Arc = ArcPoints(Square, StartAngle, EndAngle);
  R.insert(R.end(), Arc.begin(), Arc.end());
  return R;
}

TArrayOfFixedPoint ArcOutline(const TFloatRect& Square, double StartAngle, double EndAngle) {
  return ArcPoints(Square, StartAngle, EndAngle);
}

}  // namespace gr32
