/*
 * Implements the helpers that let shape tests compare outlines, painted pixels and streamed
 * properties. A stage owns a transparent form, whose screenshots are matched against a control's
 * hit test; outline helpers read a shape's point list; round-trip helpers write a shape to text,
 * load it and compare both objects. The test outline adds a shape whose rebuilds can be counted.
 */
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace shapetest {

TStage::TStage(int W, int H) : Form(rtl::Create<fmx::TForm>()) {
  Form->SetClientWidth(W);
  Form->SetClientHeight(H);
  Form->SetFill(0);  // transparent, so painted pixels stand out
}

TStage::~TStage() { Form->Free(); }

// Any nonzero alpha counts, so with antialiasing on, a partly covered edge pixel would count as
// painted too.
bool TStage::Painted(int X, int Y) { return gfx::AlphaOf(Form->Screenshot().Pixel(X, Y)) != 0; }

OV_DEFINE_CLASS(TTestOutline, "ShapeTest") {
  B.Property("Inset", &TTestOutline::GetInset, &TTestOutline::SetInset);
  B.Property("Bulge", &TTestOutline::GetBulge, &TTestOutline::SetBulge).Stored(&TTestOutline::StoreBulge);
}

TTestOutline::TTestOutline(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FInset(new sharvel::TSharvelDimension(sharvel::TSharvelDimensionUnits::ScaleFactor, 0.25f, 10)) {
  // Connected only after FInset has been built, so its construction cannot call back into a
  // half-made shape. From here on, a change of the inset reaches DimensionChanged.
  FInset->OnChanged = rtl::MakeMethod(this, &TTestOutline::InsetChanged);
}

TTestOutline::~TTestOutline() { delete FInset; }

void TTestOutline::SetBulge(float V) {
  // An equal value returns before UpdatePath, so setting the same bulge twice does not ask for
  // another rebuild. FBulge is assigned first because DefinePath reads it.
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
  // The bulge raises only the top left corner, so a nonzero value makes the top edge and no other
  // side slant.
  FPathData->MoveTo({S.Left + I, S.Top + I - FBulge});
  FPathData->LineTo({S.Right - I, S.Top + I});
  FPathData->LineTo({S.Right - I, S.Bottom - I});
  FPathData->LineTo({S.Left + I, S.Bottom - I});
  FPathData->ClosePath();
  const TPointF C = S.CenterPoint();
  // Added after ClosePath as a second figure: a 10.6 x 10.6 hole that stays centred and does not
  // scale with the shape.
  FPathData->AddRectangle({C.X - 5.3f, C.Y - 5.3f, C.X + 5.3f, C.Y + 5.3f}, 0, 0, fmx::AllCorners);
}

std::vector<TPointF> Vertices(const sharvel::TSharvelPathShape* S) {
  std::vector<TPointF> V;
  for (const auto& P : S->PathData().PointList())
    if (P.Kind != fmx::TPathPointKind::Close) V.push_back(P.Point);
  return V;
}

void ExpectVertices(const sharvel::TSharvelPathShape* S, const std::vector<TPointF>& E, const std::string& What,
                    double Tol) {
  const auto V = Vertices(S);
  // A fatal failure here leaves only this helper and keeps the loop from reading past V; the
  // calling test goes on.
  ASSERT_EQ(V.size(), E.size()) << What;
  for (size_t I = 0; I < E.size(); ++I) {
    EXPECT_NEAR(V[I].X, E[I].X, Tol) << What << " vertex " << I;
    EXPECT_NEAR(V[I].Y, E[I].Y, Tol) << What << " vertex " << I;
  }
  EXPECT_EQ(S->PathData().PointList().back().Kind, fmx::TPathPointKind::Close) << What;
}

int Figures(const sharvel::TSharvelPathShape* S) {
  int N = 0;
  for (const auto& P : S->PathData().PointList()) N += P.Kind == fmx::TPathPointKind::MoveTo;
  return N;
}

std::vector<TRectF> FigureBounds(const fmx::TPathData& P) {
  std::vector<TRectF> R;
  fmx::TPathData Fig;
  // Runs at each MoveTo and once after the loop, since no MoveTo follows the last figure. The
  // empty check keeps the first MoveTo from adding a rectangle for nothing.
  auto Flush = [&] {
    if (!Fig.IsEmpty()) R.push_back(Fig.GetBounds());
    Fig.Clear();
  };
  const auto& L = P.PointList();
  for (size_t I = 0; I < L.size(); ++I) {
    switch (L[I].Kind) {
      case fmx::TPathPointKind::MoveTo: Flush(); Fig.MoveTo(L[I].Point); break;
      case fmx::TPathPointKind::LineTo: Fig.LineTo(L[I].Point); break;
      case fmx::TPathPointKind::CurveTo:
        // A curve occupies three consecutive entries, two control points and the end point. I += 2
        // together with the loop's own step moves past them.
        Fig.CurveTo(L[I].Point, L[I + 1].Point, L[I + 2].Point);
        I += 2;
        break;
      case fmx::TPathPointKind::Close: Fig.ClosePath(); break;
    }
  }
  Flush();
  return R;
}

void ExpectRect(const TRectF& A, const TRectF& E, const std::string& What, double Tol) {
  EXPECT_NEAR(A.Left, E.Left, Tol) << What;
  EXPECT_NEAR(A.Top, E.Top, Tol) << What;
  EXPECT_NEAR(A.Right, E.Right, Tol) << What;
  EXPECT_NEAR(A.Bottom, E.Bottom, Tol) << What;
}

THitTally HitAgainstPaint(TStage& Stage, fmx::TControl* S, bool SkipEdges) {
  const fmx::TBitmap& Shot = Stage.Form->Screenshot();
  THitTally R;
  for (int Y = 0; Y < Shot.Height(); ++Y)
    for (int X = 0; X < Shot.Width(); ++X) {
      // Stage pixels serve directly as local coordinates, so S must sit at (0, 0) on the form.
      const float PX = X + 0.5f, PY = Y + 0.5f;
      const bool Hit = S->PointInObjectLocal(PX, PY);
      if (SkipEdges) {
        bool Clear = true;
        // For pixel 10 the centre 10.5 is also probed at 10.25 and 10.75, across and down. A pixel
        // with any differing answer is left out of all three tallies.
        for (auto [DX, DY] : {std::pair{0.25f, 0.f}, {-0.25f, 0.f}, {0.f, 0.25f}, {0.f, -0.25f}})
          Clear = Clear && S->PointInObjectLocal(PX + DX, PY + DY) == Hit;
        if (!Clear) continue;
      }
      const bool Px = gfx::AlphaOf(Shot.Pixel(X, Y)) != 0;
      ++R.Checked;
      R.Painted += Px;
      R.Wrong += Px != Hit;
    }
  return R;
}

namespace {
// Object properties are followed even when read-only, extending the dotted prefix, and null ones
// are skipped; other properties are recorded only if writable. Visited objects are not remembered,
// so the properties must form a tree.
void Collect(rtl::TObject* O, const std::string& Prefix, std::map<std::string, std::string>& Out) {
  for (const rtl::TPropInfo* P : rtl::GetPropList(O->ClassType())) {
    if (!P->IsReadable()) continue;
    const rtl::TValue V = P->GetValue(O);
    if (P->PropType->Kind == rtl::TTypeKind::tkClass) {
      if (rtl::TObject* Sub = V.AsObject()) Collect(Sub, Prefix + P->Name + ".", Out);
    } else if (P->IsWritable()) {
      Out[Prefix + P->Name] = V.ToString();
    }
  }
}
}  // namespace

std::map<std::string, std::string> PublishedValues(rtl::TObject* O) {
  std::map<std::string, std::string> Out;
  Collect(O, "", Out);
  return Out;
}

std::string ExpectRoundTrip(sharvel::TSharvelShape* S) {
  const std::string T = Text(S);
  auto* L = dynamic_cast<sharvel::TSharvelShape*>(fmx::TextToComponent(T));
  EXPECT_TRUE(L) << T;
  // ASSERT_TRUE cannot be used in a function that returns a value, so the null case needs its own
  // return after the failure is recorded.
  if (!L) return T;
  // Comparing values as well as text matters: a property missing from the text could reload with
  // another value while both texts still match.
  EXPECT_EQ(PublishedValues(S), PublishedValues(L)) << S->ClassName() << "\n" << T;
  EXPECT_EQ(Text(L), T);
  L->Free();
  return T;
}

std::vector<rtl::TClass> AllShapeClasses() {
  // Must run before the list is read, so that the shape classes are in it. TTestOutline is
  // registered and appended separately.
  sharvel::InitializeSharvelShapes();
  std::vector<rtl::TClass> R = fmx::RegisteredFmxClasses();
  rtl::RegisterClass(TTestOutline::StaticClass());
  R.push_back(TTestOutline::StaticClass());
  return R;
}

}  // namespace shapetest
