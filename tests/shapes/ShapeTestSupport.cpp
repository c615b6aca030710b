#include "ShapeTestSupport.h"

#include <algorithm>

namespace shapetest {

TStage::TStage(int W, int H) : Form(rtl::Create<fmx::TForm>()) {
  Form->SetClientWidth(W);
  Form->SetClientHeight(H);
  Form->SetFill(0);  // transparent, so painted pixels stand out
}

TStage::~TStage() { Form->Free(); }

bool TStage::Painted(int X, int Y) { return gfx::AlphaOf(Form->Screenshot().Pixel(X, Y)) != 0; }

OV_DEFINE_CLASS(TTestOutline, "ShapeTest") {
  B.Property("Inset", &TTestOutline::GetInset, &TTestOutline::SetInset);
  B.Property("Bulge", &TTestOutline::GetBulge, &TTestOutline::SetBulge).Stored(&TTestOutline::StoreBulge);
}

TTestOutline::TTestOutline(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FInset(new sharvel::TSharvelDimension(sharvel::TSharvelDimensionUnits::ScaleFactor, 0.25f, 10)) {
  FInset->OnChanged = rtl::MakeMethod(this, &TTestOutline::InsetChanged);
}

TTestOutline::~TTestOutline() { delete FInset; }

void TTestOutline::SetBulge(float V) {
  if (sharvel::ValuesEqual(V, FBulge)) return;
  FBulge = V;
  UpdatePath();
  Repaint();
}

void TTestOutline::DefinePath() {
  ++Builds;
  if (IsLoading() || IsReading()) ++BuildsWhileLoading;
  const TRectF S = GetShapeRect();
  const float I = FInset->ResolvedSize(std::min(S.Width(), S.Height()) / 2);
  LastInset = I;
  FPathData->Clear();
  FPathData->MoveTo({S.Left + I, S.Top + I - FBulge});
  FPathData->LineTo({S.Right - I, S.Top + I});
  FPathData->LineTo({S.Right - I, S.Bottom - I});
  FPathData->LineTo({S.Left + I, S.Bottom - I});
  FPathData->ClosePath();
  const TPointF C = S.CenterPoint();
  FPathData->AddRectangle({C.X - 5.3f, C.Y - 5.3f, C.X + 5.3f, C.Y + 5.3f}, 0, 0, fmx::AllCorners);
}

std::vector<rtl::TClass> AllShapeClasses() {
  sharvel::InitializeSharvelShapes();
  std::vector<rtl::TClass> R = fmx::RegisteredFmxClasses();
  rtl::RegisterClass(TTestOutline::StaticClass());
  R.push_back(TTestOutline::StaticClass());
  return R;
}

}  // namespace shapetest
