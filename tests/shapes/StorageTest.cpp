/*
 * Pins down which property values the shapes write to form text, and that the text reads back as
 * an equal shape. The tests create a control, change some properties, turn it into text and look
 * for lines that must or must not be there; a value at its class's default leaves no line. The
 * last test sets many properties at once on each listed class and hands the shape to
 * ExpectRoundTrip. A control belongs to the test that creates it and ends with Free.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ShapeTestSupport.h"
#include "fmx/FormFile.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

using namespace sharvel;
using namespace shapetest;

// Comparing the whole two-line text catches any extra line, such as one for a property whose
// constructor value differs from its stored default.
TEST(SharvelStorage, DefaultsWriteNothingButTheHeader) {
  for (rtl::TClass K : shapetest::AllShapeClasses()) {
    rtl::TObject* O = K->Create();
    const std::string T = Text(dynamic_cast<rtl::TComponent*>(O));
    EXPECT_EQ(T, "object " + K->Name + "\nend\n");
    O->Free();
  }
}

TEST(SharvelStorage, SingleAndSizeRules) {
  TSharvelRectangle* R = rtl::Create<TSharvelRectangle>();
  R->SetXRadius(0.00005f);  // the default plus less than the tolerance
  EXPECT_FALSE(HasName(Text(R), "XRadius"));
  R->SetXRadius(0.001f);
  EXPECT_TRUE(Has(Text(R), "XRadius = 0.001"));
  R->SetSize(100.00005f, 99.99995f);  // within 0.0001 of the default size
  EXPECT_FALSE(HasName(Text(R), "Size.Width"));
  // Only the width differs from the default 100 x 100, yet both halves of the size must be
  // written. HasName has to match whole names here: the text holds Size.Width but no property
  // called Width.
  R->SetSize(120, 100);
  const std::string T = Text(R);
  EXPECT_TRUE(Has(T, "Size.Width = 120") && Has(T, "Size.Height = 100"));
  EXPECT_FALSE(HasName(T, "Width") || HasName(T, "Height") || HasName(T, "About"));
  // An empty set differs from the default, so it is written as [] rather than left out.
  R->SetCorners({});
  R->SetSides({TSide::Top});
  R->SetCornerType(TCornerType::InnerLine);
  const std::string U = Text(R);
  EXPECT_TRUE(Has(U, "Corners = []") && Has(U, "Sides = [Top]") && Has(U, "CornerType = InnerLine")) << U;
  R->Free();

  for (auto* C : {static_cast<TSharvelShape*>(rtl::Create<TSharvelCapsule>()), static_cast<TSharvelShape*>(rtl::Create<TSharvelEllipse>())}) {
    EXPECT_EQ(C->Width(), 100);
    EXPECT_EQ(C->Height(), 50);
    EXPECT_FALSE(HasName(Text(C), "Size.Width"));
    C->SetSize(100, 100);  // the control default, but not this class's
    EXPECT_TRUE(Has(Text(C), "Size.Height = 100"));
    C->Free();
  }
}

TEST(SharvelStorage, DimensionWritesOnlyTheUnitsInForce) {
  shapetest::AllShapeClasses();
  TTestOutline* S = rtl::Create<TTestOutline>();
  S->GetInset()->SetPixels(25);  // kept, but not in force: not written
  EXPECT_FALSE(HasName(Text(S), "Inset.Pixels"));
  S->GetInset()->SetScaled(false);
  std::string T = Text(S);
  EXPECT_TRUE(Has(T, "Inset.Units = Pixels") && Has(T, "Inset.Pixels = 25")) << T;
  EXPECT_FALSE(HasName(T, "Inset.ScaleFactor"));
  S->GetInset()->SetPixels(10);  // the default again
  T = Text(S);
  EXPECT_TRUE(Has(T, "Inset.Units = Pixels"));
  EXPECT_FALSE(HasName(T, "Inset.Pixels"));
  S->GetInset()->SetScaled(true);
  S->GetInset()->SetScaleFactor(0);  // zero, but not the default 0.25
  T = Text(S);
  EXPECT_TRUE(Has(T, "Inset.ScaleFactor = 0"));
  EXPECT_FALSE(HasName(T, "Inset.Units"));
  S->Free();
}

// Every class built so far, with non-default values (zeros among them) read back exactly.
TEST(SharvelStorage, EveryClassRoundTripsThroughAFormFile) {
  // Extra setters, looked up by class name. The casts are unchecked, so each key must name the
  // class its function casts to.
  const std::map<std::string, std::function<void(rtl::TObject*)>> Own = {
      {"TSharvelRectangle",
       [](rtl::TObject* O) {
         auto* R = static_cast<TSharvelRectangle*>(O);
         R->SetCorners({TCorner::BottomLeft});
         R->SetSides({});
         R->SetCornerType(TCornerType::Bevel);
         R->SetXRadius(1.0f / 3);
         R->SetYRadius(7.25f);
       }},
      {"TSharvelCapsule", [](rtl::TObject* O) { static_cast<TSharvelCapsule*>(O)->SetCorners({TCorner::TopRight}); }},
      {"TTestOutline",
       [](rtl::TObject* O) {
         auto* S = static_cast<TTestOutline*>(O);
         S->GetInset()->SetScaleFactor(0);
         S->SetBulge(-0.1f);
       }},
  };
  for (rtl::TClass K : shapetest::AllShapeClasses()) {
    auto* S = dynamic_cast<TSharvelShape*>(K->Create());
    ASSERT_TRUE(S) << K->Name;
    S->SetName("Shape1");
    S->SetScaleStrokeThickness(true);
    S->SetSize(123.456f, 0.1f);
    // X stays at its default 0, which gives the check below one zero that must not appear.
    S->GetPosition()->SetPoint({0, -17.5f});
    S->SetOpacity(0);  // zero: the default is 1
    S->SetRotationAngle(33.3f);
    S->GetScale()->SetX(0);
    S->GetRotationCenter()->SetPoint({0, 1});
    S->GetMargins()->SetBottom(2.5f);
    S->GetPadding()->SetLeft(1e-6f);
    S->GetStroke()->SetThickness(0);  // zero: the default is 1
    S->GetStroke()->SetDash(fmx::TStrokeDash::DashDot);
    S->GetStroke()->SetJoin(fmx::TStrokeJoin::Round);
    S->GetFill()->SetKind(fmx::TBrushKind::Gradient);
    S->GetFill()->GetGradient()->SetColor1(0x00000000);
    S->GetFill()->GetGradient()->GetStopPosition()->SetY(0);
    S->SetVisible(false);
    S->SetHitTest(false);
    S->SetAlign(fmx::TAlignLayout::None);
    S->SetAnchors({fmx::TAnchorKind::akRight});
    S->SetCursor(-21);
    if (auto It = Own.find(K->Name); It != Own.end()) It->second(S);

    const std::string T = ExpectRoundTrip(S);
    // The first three zeros must be in the text because their defaults are not zero. Position.X is
    // the counter-case, a zero equal to its default, and must be absent.
    for (const char* Zero : {"Opacity = 0", "Stroke.Thickness = 0", "Scale.X = 0", "Position.X"})
      EXPECT_EQ(Has(T, Zero), std::string(Zero) != "Position.X") << K->Name << ": " << Zero;
    S->Free();
  }
}
