// Sharvel.Shapes: frame, ring, sector, sector ring and prohibition sign.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

// --- frame, ring and sector shapes ----------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelFrame, "Sharvel.Shapes") {
  B.Property("FrameSize", &TSharvelFrame::GetFrameSize, &TSharvelFrame::SetFrameSize);
}

TSharvelFrame::TSharvelFrame(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FFrameSize(NewDimension(0.2f, 20)) {
  // The dimension's setters raise OnChanged after a real change, so this hook is how an edit of
  // the size reaches the shape.
  FFrameSize->OnChanged = rtl::MakeMethod(this, &TSharvelFrame::FrameSizeChanged);
}

// The shape owns the dimension through a raw pointer, so it has to be deleted here. The path data
// is released by the base destructor.
TSharvelFrame::~TSharvelFrame() { delete FFrameSize; }

// Nothing limits the frame size: beyond half the smaller side the inner rectangle turns inside out.
void TSharvelFrame::DefinePath() {
  const TRectF S = GetShapeRect();
  FPathData->Clear();
  // Both rectangles are drawn in the same direction, so the hole depends on the even-odd fill.
  // Under a winding rule the inner rectangle would be filled as well.
  auto AddRect = [this](const TRectF& R) {
    FPathData->MoveTo({R.Left, R.Top});
    FPathData->LineTo({R.Right, R.Top});
    FPathData->LineTo({R.Right, R.Bottom});
    FPathData->LineTo({R.Left, R.Bottom});
    FPathData->ClosePath();
  };
  AddRect(S);
  // The shorter side is the reference, which keeps the border equally wide on all four sides. A
  // 100 by 60 rectangle with a scale factor of 0.2 gives F = 12 and an opening of 76 by 36.
  const double F = FFrameSize->ResolvedSize(std::min<double>(S.Width(), S.Height()));
  AddRect(Inset(S, F));
}

OV_DEFINE_CLASS(TSharvelRing, "Sharvel.Shapes") {
  B.Property("RingSize", &TSharvelRing::GetRingSize, &TSharvelRing::SetRingSize);
  B.Property("Stretch", &TSharvelRing::GetStretch, &TSharvelRing::SetStretch).Default(0);
}

TSharvelRing::TSharvelRing(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.4f, 20)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelRing::RingSizeChanged);
}

TSharvelRing::~TSharvelRing() { delete FRingSize; }

// An unchanged value returns early and saves a rebuild. Otherwise the path has to be redefined
// before the repaint, because painting only draws the stored path.
void TSharvelRing::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  UpdatePath();
  Repaint();
}

void TSharvelRing::DefinePath() {
  const TRectF S = FStretch ? GetShapeRect() : CentredSquare(GetShapeRect());
  FPathData->Clear();
  FPathData->AddEllipse(S);
  FPathData->ClosePath();
  // The reference is the radius, not the diameter. With a side of 100 and a factor of 0.4 the band
  // is 0.4 * 50 = 20 wide and the hole has a radius of 30.
  const double T = FRingSize->ResolvedSize(std::min<double>(S.Width(), S.Height()) / 2);
  FPathData->AddEllipse(Inset(S, T));
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelSector, "Sharvel.Shapes") {
  B.Property("CentralAngle", &TSharvelSector::GetCentralAngle, &TSharvelSector::SetCentralAngle)
      .Stored(&TSharvelSector::StoreCentralAngle);
  B.Property("StartAngle", &TSharvelSector::GetStartAngle, &TSharvelSector::SetStartAngle)
      .Stored(&TSharvelSector::StoreStartAngle);
  B.Property("RingSize", &TSharvelSector::GetRingSize, &TSharvelSector::SetRingSize);
  B.Property("UseRingSize", &TSharvelSector::GetUseRingSize, &TSharvelSector::SetUseRingSize).Default(0);
  B.Property("Stretch", &TSharvelSector::GetStretch, &TSharvelSector::SetStretch).Default(0);
}

TSharvelSector::TSharvelSector(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.4f, 20)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelSector::RingSizeChanged);
}

TSharvelSector::~TSharvelSector() { delete FRingSize; }

void TSharvelSector::SetCentralAngle(float Value) {
  if (ValuesEqual(Value, FCentralAngle)) return;
  FCentralAngle = Value;
  UpdatePath();
  Repaint();
}

void TSharvelSector::SetStartAngle(float Value) {
  if (ValuesEqual(Value, FStartAngle)) return;
  FStartAngle = Value;
  UpdatePath();
  Repaint();
}

// An angle equal to the constant here is left out of the form file, and the reader then keeps the
// field's initial value. The constant and that initial value must therefore be changed together.
bool TSharvelSector::StoreCentralAngle() const { return !ValuesEqual(FCentralAngle, 90); }
bool TSharvelSector::StoreStartAngle() const { return !ValuesEqual(FStartAngle, 270); }

void TSharvelSector::SetUseRingSize(bool Value) {
  if (Value == FUseRingSize) return;
  FUseRingSize = Value;
  UpdatePath();
  Repaint();
}

void TSharvelSector::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  UpdatePath();
  Repaint();
}

// AddArc joins the current point to the arc's start, so the pie's radii and the ring segment's ends
// are the straight joins and ClosePath's last edge.
void TSharvelSector::DefinePath() {
  const TPointF C(Width() / 2, Height() / 2);
  const TRectF S = FStretch ? GetShapeRect() : CentredSquare(GetShapeRect());
  // The two radii differ only when Stretch is on and the rectangle is not square.
  const double RX = S.Width() / 2.0, RY = S.Height() / 2.0;
  FPathData->Clear();
  if (FUseRingSize) {
    // One thickness, resolved against the shorter radius, is taken off both radii. For RX = 50, RY
    // = 30 and a factor of 0.4, T is 12 and the inner arc has radii 38 and 18.
    const double T = FRingSize->ResolvedSize(std::min(RX, RY));
    FPathData->AddArc(C, PointF(RX, RY), FStartAngle, FCentralAngle);
    // The inner arc runs backwards from the end angle, so that the outline goes round the segment
    // once. With start 270 and central angle 90 it begins at 360 and sweeps -90 back to 270. With
    // a positive sweep the joins would cross the band.
    FPathData->AddArc(C, PointF(RX - T, RY - T), FStartAngle + FCentralAngle, -FCentralAngle);
  } else {
    // The centre must be the current point before the arc is added, otherwise the first radius of
    // the pie would be missing.
    FPathData->MoveTo(C);
    FPathData->AddArc(C, PointF(RX, RY), FStartAngle, FCentralAngle);
  }
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelSectorRing, "Sharvel.Shapes") {
  B.Property("CentralAngle", &TSharvelSectorRing::GetCentralAngle, &TSharvelSectorRing::SetCentralAngle)
      .Stored(&TSharvelSectorRing::StoreCentralAngle);
  B.Property("StartAngle", &TSharvelSectorRing::GetStartAngle, &TSharvelSectorRing::SetStartAngle)
      .Stored(&TSharvelSectorRing::StoreStartAngle);
  B.Property("RingSize", &TSharvelSectorRing::GetRingSize, &TSharvelSectorRing::SetRingSize);
}

TSharvelSectorRing::TSharvelSectorRing(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.2f, 10)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelSectorRing::RingSizeChanged);
}

TSharvelSectorRing::~TSharvelSectorRing() { delete FRingSize; }

void TSharvelSectorRing::SetCentralAngle(float Value) {
  if (ValuesEqual(Value, FCentralAngle)) return;
  FCentralAngle = Value;
  UpdatePath();
  Repaint();
}

void TSharvelSectorRing::SetStartAngle(float Value) {
  if (ValuesEqual(Value, FStartAngle)) return;
  FStartAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelSectorRing::StoreCentralAngle() const { return !ValuesEqual(FCentralAngle, 120); }
bool TSharvelSectorRing::StoreStartAngle() const { return !ValuesEqual(FStartAngle, 210); }

// The whole disc, then a pie of the inner radius that the even-odd fill cuts out of it.
void TSharvelSectorRing::DefinePath() {
  const TRectF S = CentredSquare(GetShapeRect());
  const TPointF C = S.CenterPoint();
  const double Side = std::min(S.Width(), S.Height());
  // The cap keeps R from going below zero. With a side of 100, a size of 80 pixels is cut to 50
  // and R becomes 0, so nothing is taken out of the disc. A factor of 0.2 gives T = 10 and R = 40.
  const double T = std::min<double>(FRingSize->ResolvedSize(Side / 2), Side / 2);
  const double R = Side / 2 - T;
  FPathData->Clear();
  FPathData->AddEllipse(S);
  FPathData->ClosePath();
  FPathData->MoveTo(C);
  FPathData->AddArc(C, PointF(R, R), FStartAngle, FCentralAngle);
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelNoRing, "Sharvel.Shapes") {
  B.Property("RingSize", &TSharvelNoRing::GetRingSize, &TSharvelNoRing::SetRingSize);
}

TSharvelNoRing::TSharvelNoRing(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.3f, 15)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelNoRing::RingSizeChanged);
}

TSharvelNoRing::~TSharvelNoRing() { delete FRingSize; }

// The outer circle, then the two half-disc openings on either side of the bar; each opening starts
// at a point of the bar's edge at distance h from the centre and follows the inner circle.
void TSharvelNoRing::DefinePath() {
  const TRectF S = CentredSquare(GetShapeRect());
  const TPointF C = S.CenterPoint();
  const double Side = std::min(S.Width(), S.Height());
  const double T = std::min<double>(FRingSize->ResolvedSize(Side / 2), Side / 2);
  // The bar is as thick as the ring, and H is half of that. With a side of 100 and a factor of
  // 0.3, T is 15, R is 35 and H is 7.5.
  const double R = Side / 2 - T, H = T / 2;
  // D is the share of H along each axis at 45 degrees, here 7.5 * 0.7071 = 5.30. The bar runs from
  // top left to bottom right, so moving D right and D up from the centre lands on its upper edge.
  const double D = H * static_cast<double>(static_cast<float>(std::sin(45 / RadToDeg)));
  // atan2 rather than atan(h / r): an empty control (h = r = 0) gives 0 instead of a NaN angle.
  const double Beta = std::atan2(H, R) * RadToDeg;
  FPathData->Clear();
  FPathData->AddEllipse(S);
  FPathData->MoveTo(PointF(C.X + D, C.Y - D));
  // Beta keeps both ends of the arc clear of the bar's axis, which lies at -135 and 45 degrees.
  // With H = 7.5 and R = 35 it is about 12.1, so the arc starts at -122.9, sweeps 155.8 and ends
  // at 32.9. When T is capped at half the side, R is 0, Beta is 90 and the sweep shrinks to 0,
  // which closes the openings.
  FPathData->AddArc(C, PointF(R, R), static_cast<float>(Beta - 135), static_cast<float>(180 - 2 * Beta));
  FPathData->ClosePath();
  // This is the first opening turned by 180 degrees about the centre: both offsets change sign and
  // the start angle moves from Beta - 135 to Beta + 45, while the sweep stays the same.
  FPathData->MoveTo(PointF(C.X - D, C.Y + D));
  FPathData->AddArc(C, PointF(R, R), static_cast<float>(Beta + 45), static_cast<float>(180 - 2 * Beta));
  FPathData->ClosePath();
}

}  // namespace sharvel
