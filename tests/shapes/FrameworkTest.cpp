/*
 * Exercises the behaviour the shapes share: tolerant value comparison, dimensions that clamp and
 * notify, stroke scaling, mouse triggers, outline rebuilding, hit testing, class registration and
 * published properties. The tests drive real shapes through setters, form-file text or a stage
 * with a form, then compare counters, geometry and hit results with fixed numbers. Many checks are
 * running totals, so the order of statements inside a test matters. Reading a shape back from text
 * needs its class registered, hence the AllShapeClasses calls ahead of the reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"
#include "fmx/Ani.h"
#include "fmx/Effects.h"
#include "fmx/FormFile.h"
#include "rtl/Clock.h"
#include "rtl/TypeInfo.h"

using namespace sharvel;
using shapetest::TTestOutline;

namespace {
// Target for OnChanged handlers. Tests compare Count with an exact total, so a surplus
// notification fails just as a missing one does.
struct TChangeCounter {
  int Count = 0;
  rtl::TObject* LastSender = nullptr;
  void Changed(rtl::TObject* S) {
    ++Count;
    LastSender = S;
  }
};
}  // namespace

// The tolerance is 0.0001 with the boundary included: 1 and 1.0001 are equal, 1 and 1.00011 are
// not. NaN equals nothing, not even itself.
TEST(SharvelValuesEqual, ToleranceAndNaN) {
  EXPECT_TRUE(ValuesEqual(1, 1.0001));
  EXPECT_TRUE(ValuesEqual(-3, -3.00005));
  EXPECT_FALSE(ValuesEqual(1, 1.00011));
  EXPECT_FALSE(ValuesEqual(NAN, NAN));
  EXPECT_FALSE(ValuesEqual(0, NAN));
}

// All rows act on the same D, so each starts from the state the previous one left and Notified
// accumulates; inserting or moving a row shifts the totals after it. A value is clamped first and
// then compared with the stored one: 1.5 becomes 0.99 and notifies, while setting 0.99 next is no
// change.
TEST(SharvelDimension, ClampsAndNotifiesOncePerChange) {
  TSharvelDimension D(TSharvelDimensionUnits::ScaleFactor, 0.4f, 20);
  TChangeCounter C;
  D.OnChanged = rtl::MakeMethod(&C, &TChangeCounter::Changed);
  struct Step {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*Set)(TSharvelDimension&);
    float ScaleFactor, Pixels;
    int Notified;  // total so far
  } Steps[] = {
      {[](TSharvelDimension& X) { X.SetScaleFactor(1.5f); }, 0.99f, 20, 1},
      {[](TSharvelDimension& X) { X.SetScaleFactor(0.99f); }, 0.99f, 20, 1},    // equal: nothing
      {[](TSharvelDimension& X) { X.SetScaleFactor(-0.2f); }, 0, 20, 2},
      {[](TSharvelDimension& X) { X.SetScaleFactor(0.00005f); }, 0, 20, 2},     // within 0.0001
      {[](TSharvelDimension& X) { X.SetPixels(-5); }, 0, 0, 3},
      {[](TSharvelDimension& X) { X.SetPixels(0); }, 0, 0, 3},
      {[](TSharvelDimension& X) { X.SetUnits(TSharvelDimensionUnits::Pixels); }, 0, 0, 4},
      {[](TSharvelDimension& X) { X.SetScaled(false); }, 0, 0, 4},
      {[](TSharvelDimension& X) { X.SetScaled(true); }, 0, 0, 5},
      {[](TSharvelDimension& X) { X.SetScaleFactor(0.5f); }, 0.5f, 0, 6},
      {[](TSharvelDimension& X) { X.SetScaleFactor(NAN); }, 0, 0, 7},          // NaN takes the lower bound
      {[](TSharvelDimension& X) { X.SetPixels(7); }, 0, 7, 8},
      {[](TSharvelDimension& X) { X.SetPixels(NAN); }, 0, 0, 9},
  };
  for (const Step& S : Steps) {
    S.Set(D);
    EXPECT_FLOAT_EQ(D.GetScaleFactor(), S.ScaleFactor);
    EXPECT_FLOAT_EQ(D.GetPixels(), S.Pixels);
    EXPECT_EQ(C.Count, S.Notified);
  }
  // The sender handed to the handler is the dimension itself, not an owner of it.
  EXPECT_EQ(C.LastSender, &D);
}

// In scaled units the result is factor times the argument, 0.25 x 40 = 10. That equals the initial
// pixel value too, so it is the repeat after SetPixels(500) that tells the two sources apart.
TEST(SharvelDimension, ResolvedSizeFollowsTheUnitsAndKeepsTheOtherValue) {
  TSharvelDimension D(TSharvelDimensionUnits::ScaleFactor, 0.25f, 10);
  EXPECT_FLOAT_EQ(D.ResolvedSize(40), 10);
  D.SetPixels(500);  // kept while the units are ScaleFactor
  EXPECT_FLOAT_EQ(D.ResolvedSize(40), 10);
  D.SetScaled(false);
  EXPECT_FLOAT_EQ(D.ResolvedSize(40), 500);  // larger than any shape: nothing clamps it
  D.SetScaled(true);
  EXPECT_FLOAT_EQ(D.ResolvedSize(40), 10);
}

TEST(SharvelDimension, AssignCopiesTheValueInForceButNotTheDefaults) {
  TSharvelDimension Ring(TSharvelDimensionUnits::ScaleFactor, 0.4f, 20);  // another shape's dimension
  TSharvelDimension Cog(TSharvelDimensionUnits::ScaleFactor, 0.25f, 10);
  TChangeCounter C;
  Cog.OnChanged = rtl::MakeMethod(&C, &TChangeCounter::Changed);
  Cog.Assign(&Ring);  // 0.4: the source's default, not this one's
  EXPECT_EQ(C.Count, 1);
  EXPECT_FLOAT_EQ(Cog.GetScaleFactor(), 0.4f);
  EXPECT_FLOAT_EQ(Cog.DefaultScaleFactor(), 0.25f);
  EXPECT_TRUE(Cog.StoreScaleFactor());  // so it is written and survives a reload
  Cog.Assign(&Ring);  // nothing changes, still one notification
  // Unlike the setters, which stay silent when the value is equal, Assign notifies once per call
  // even if nothing differs.
  EXPECT_EQ(C.Count, 2);

  Ring.SetScaled(false);
  Ring.SetPixels(33);
  Cog.Assign(&Ring);
  EXPECT_FALSE(Cog.GetScaled());
  EXPECT_FLOAT_EQ(Cog.GetPixels(), 33);
  EXPECT_FLOAT_EQ(Cog.GetScaleFactor(), 0.4f);  // the other unit's value is kept

  // A source of another class is refused with an exception. The total of 3 checked afterwards
  // comes from the pixel Assign above, so the refused call must not notify.
  fmx::TBrush NotADimension;
  EXPECT_THROW(Cog.Assign(&NotADimension), rtl::EConvertError);
  EXPECT_EQ(C.Count, 3);
}

TEST(SharvelDimension, SurvivesASaveAndReloadAfterAssign) {
  shapetest::AllShapeClasses();
  TTestOutline* A = rtl::Create<TTestOutline>();
  TSharvelDimension Other(TSharvelDimensionUnits::ScaleFactor, 0.4f, 20);
  A->SetInset(&Other);
  TTestOutline* B = dynamic_cast<TTestOutline*>(fmx::TextToComponent(fmx::ComponentToText(A)));
  ASSERT_TRUE(B);
  EXPECT_FLOAT_EQ(B->GetInset()->GetScaleFactor(), 0.4f);
  A->Free();
  B->Free();
}

// Thickness is the reference thickness times the ratio of the axis that changed less. From 100 x
// 100 at 4, a size of 150 x 200 gives ratios 1.5 and 2, hence 4 x 1.5 = 6; 150 x 120 gives 1.5 and
// 1.2, hence 4.8.
TEST(SharvelStrokeScaling, FollowsTheAxisThatChangedLess) {
  struct Step {
    float W, H, Thickness;
  };
  struct Case {
    const char* Name;
    bool FromFormFile;
    // Steps run in turn on one shape but are measured from the reference, not from the previous
    // step. That is why 300 x 120 after 150 x 200 still yields 4 x 1.2 = 4.8, and why returning to
    // 100 x 100 restores exactly 4.
    std::vector<Step> Steps;
  } Cases[] = {
      {"example", false, {{150, 200, 6}, {150, 120, 4.8f}}},
      {"back to the reference", false, {{150, 200, 6}, {100, 100, 4}}},
      {"both axes in turn", false, {{150, 200, 6}, {300, 120, 4.8f}, {100, 100, 4}, {200, 200, 8}}},
      {"after loading", true, {{200, 300, 8}, {100, 100, 4}}},
  };
  shapetest::AllShapeClasses();
  for (const Case& C : Cases) {
    TSharvelRectangle* R;
    if (C.FromFormFile) {
      // The text turns scaling on before it gives the thickness. The expected 8 at 200 x 300 is 4
      // x 2, so the reference must hold the loaded thickness, not the one in place when the flag
      // was read.
      R = dynamic_cast<TSharvelRectangle*>(fmx::TextToComponent(
          "object R: TSharvelRectangle\n  ScaleStrokeThickness = True\n  Stroke.Thickness = 4\nend\n"));
      ASSERT_TRUE(R);
    } else {
      R = rtl::Create<TSharvelRectangle>();
      // Thickness comes first because switching scaling on captures the current size and thickness
      // as the reference.
      R->GetStroke()->SetThickness(4);
      R->SetScaleStrokeThickness(true);
    }
    // The expected thicknesses in the table hold only for a reference width of 100.
    ASSERT_EQ(R->Width(), 100);
    for (const Step& S : C.Steps) {
      R->SetSize(S.W, S.H);
      EXPECT_NEAR(R->GetStroke()->GetThickness(), S.Thickness, 1e-5) << C.Name << " at " << S.W << "x" << S.H;
    }
    R->Free();
  }
}

TEST(SharvelStrokeScaling, OffByDefaultAtDesignTimeAndWithoutAReference) {
  TSharvelRectangle* R = rtl::Create<TSharvelRectangle>();
  R->GetStroke()->SetThickness(4);
  R->SetSize(200, 200);
  EXPECT_EQ(R->GetStroke()->GetThickness(), 4);  // not asked for

  R->SetDesigning(true);
  R->SetScaleStrokeThickness(true);
  R->SetSize(400, 400);
  EXPECT_EQ(R->GetStroke()->GetThickness(), 4);  // no effect while designed

  R->SetDesigning(false);
  R->SetScaleStrokeThickness(false);
  R->SetSize(0, 0);
  R->SetScaleStrokeThickness(true);  // the reference is taken now: 0 x 0
  R->SetSize(50, 60);
  EXPECT_EQ(R->GetStroke()->GetThickness(), 4);  // nothing to scale from

  // Switching on again takes a fresh reference, and the first resize against it counts.
  R->SetSize(100, 100);
  // The reference becomes 100 x 100 at 4, replacing the empty one. The next size has ratios 1.5
  // and 2, and the smaller gives 6.
  R->SetScaleStrokeThickness(false);
  R->SetScaleStrokeThickness(true);
  R->SetSize(150, 200);
  EXPECT_FLOAT_EQ(R->GetStroke()->GetThickness(), 6);
  R->SetScaleStrokeThickness(true);  // new reference 150 x 200 at 6
  R->SetSize(150, 200 + 100);
  EXPECT_FLOAT_EQ(R->GetStroke()->GetThickness(), 6);
  R->SetSize(300, 400);
  EXPECT_FLOAT_EQ(R->GetStroke()->GetThickness(), 12);
  R->Free();
}

TEST(SharvelShape, MouseDownRaisesTheIsMouseDownTriggers) {
  // Animations take their time from this clock, so progress depends on Advance and not on how fast
  // the test runs. The clock source is global and Clock is a local, so the old source has to be
  // put back before the test returns.
  rtl::TManualClock Clock(0);
  rtl::TClockSource* Old = rtl::SetClockSource(&Clock);
  shapetest::TStage Stage;
  auto* R = Stage.Add<TSharvelRectangle>(100, 100);
  auto* Ani = rtl::Create<fmx::TFloatAnimation>(Stage.Form);
  // The animation and the effect become children of R, and their triggers follow R's IsMouseDown.
  R->AddObject(Ani);
  Ani->SetPropertyName("Opacity");
  Ani->SetStartValue(1);
  Ani->SetStopValue(0.4f);
  Ani->SetTrigger("IsMouseDown=true");
  Ani->SetTriggerInverse("IsMouseDown=false");
  auto* Effect = rtl::Create<fmx::TEffect>(Stage.Form);
  R->AddObject(Effect);
  Effect->SetTrigger("IsMouseDown=true");
  // Starts disabled, so that finding it enabled later can only be the work of the press.
  Effect->SetEnabled(false);

  Stage.Form->MouseDown(fmx::TMouseButton::mbRight, {}, 50, 50);  // not the left button
  EXPECT_FALSE(R->IsMouseDown());
  EXPECT_FALSE(Ani->Running() || Effect->GetEnabled());
  Stage.Form->MouseUp(fmx::TMouseButton::mbRight, {}, 50, 50);

  Stage.Form->MouseDown(fmx::TMouseButton::mbLeft, {}, 50, 50);
  EXPECT_TRUE(R->IsMouseDown());
  EXPECT_TRUE(Ani->Running());
  EXPECT_FALSE(Ani->GetInverse());
  EXPECT_TRUE(Effect->GetEnabled());
  // Time moves only here, and ProcessAnimations then applies it. An advance of 500 is enough to
  // finish the run, which ends at the stop value 0.4; the same step after the release plays it
  // back to 1.
  Clock.Advance(500);
  fmx::ProcessAnimations();
  EXPECT_NEAR(R->GetOpacity(), 0.4f, 1e-6);

  Stage.Form->MouseUp(fmx::TMouseButton::mbLeft, {}, 500, 500);  // released anywhere: delivered to the pressed shape
  EXPECT_FALSE(R->IsMouseDown());
  EXPECT_TRUE(Ani->GetInverse());
  EXPECT_FALSE(Effect->GetEnabled());
  Clock.Advance(500);
  fmx::ProcessAnimations();
  EXPECT_NEAR(R->GetOpacity(), 1.0f, 1e-6);

  // A release without a press changes nothing.
  Effect->SetEnabled(true);
  // Called on the shape directly, bypassing the form. Had the release raised IsMouseDown=false,
  // the effect just enabled would be off again.
  R->MouseUp(fmx::TMouseButton::mbLeft, {}, 1, 1);
  EXPECT_TRUE(Effect->GetEnabled());
  rtl::SetClockSource(Old);
}

TEST(SharvelPathShape, OutlineLifeCycle) {
  shapetest::AllShapeClasses();
  TTestOutline* S = rtl::Create<TTestOutline>();
  EXPECT_EQ(S->Builds, 1);  // built once at construction, by the most derived DefinePath
  // The default stroke of thickness 1 leaves a 99 x 99 shape rectangle inside 100 x 100. The
  // factor applies to half the side: 0.25 x 49.5 = 12.375.
  EXPECT_FLOAT_EQ(S->LastInset, 0.25f * 49.5f);
  S->SetBulge(3);
  S->SetBulge(3.00005f);  // equal within the tolerance: no rebuild
  S->SetSize(60, 80);
  S->GetStroke()->SetThickness(3);
  S->GetInset()->SetScaleFactor(0.5f);
  // One build from construction plus one each for the bulge, the size, the stroke thickness and
  // the inset factor.
  EXPECT_EQ(S->Builds, 5);

  // Changes inside an update bracket are built when it closes.
  S->BeginUpdate();
  // Two changes held back by the bracket cost one build. The units end up as pixels, so the inset
  // is the stored 10 and the new factor 0.1 plays no part in it.
  S->GetInset()->SetScaleFactor(0.1f);
  S->GetInset()->SetScaled(false);
  EXPECT_EQ(S->Builds, 5);
  S->EndUpdate();
  EXPECT_EQ(S->Builds, 6);
  EXPECT_FLOAT_EQ(S->LastInset, 10);
  S->BeginUpdate();
  S->EndUpdate();  // nothing was held back
  EXPECT_EQ(S->Builds, 6);

  const std::string Text = fmx::ComponentToText(S);
  TTestOutline* L = dynamic_cast<TTestOutline*>(fmx::TextToComponent(Text));
  ASSERT_TRUE(L);
  EXPECT_EQ(L->Builds, 2);  // construction, then once in Loaded after every property was read
  // An outline built halfway through reading would use a mix of loaded and default values.
  EXPECT_EQ(L->BuildsWhileLoading, 0);
  EXPECT_EQ(L->PathData().PointList(), S->PathData().PointList());
  S->Free();
  L->Free();
}

TEST(SharvelPathShape, HitTestUsesTheOutlineAndTheRectangleWhenDesigned) {
  shapetest::TStage Stage;
  auto* S = Stage.Add<TTestOutline>(100, 100);
  // Without a stroke the full 100 x 100 counts, so the inset is 0.25 x 50 = 12.5. The point (20,
  // 20) lies between that edge and the hole.
  S->GetStroke()->SetKind(fmx::TBrushKind::None);  // shape rectangle = local rectangle, inset 12.5
  EXPECT_TRUE(S->PointInObjectLocal(20, 20));
  EXPECT_FALSE(S->PointInObjectLocal(5, 5));     // outside the outline, inside the control
  EXPECT_FALSE(S->PointInObjectLocal(50, 50));   // in the hole
  S->SetDesigning(true);
  EXPECT_TRUE(S->PointInObjectLocal(5, 5));      // designed: the bounding rectangle
  EXPECT_TRUE(S->PointInObjectLocal(50, 50));
}

// A shape on no form (no canvas) answers as the same shape placed on one, hole and empty parts included.
TEST(SharvelPathShape, PlacedAndUnplacedShapesHitAlike) {
  // Each maker is run twice, once with the form as owner and once with null, to get two identical
  // shapes. The loose one has no owner, so the loop frees it itself.
  std::vector<std::function<TSharvelShape*(rtl::TComponent*)>> Makers = {
      [](rtl::TComponent* O) { return rtl::Create<TTestOutline>(O); },
      [](rtl::TComponent* O) { return rtl::Create<TSharvelGear>(O); },
      [](rtl::TComponent* O) {
        auto* M = rtl::Create<TSharvelMarker>(O);
        M->SetSize(40, 100);  // tall: the pin fills the lower part, the upper part is empty
        return M;
      },
      [](rtl::TComponent* O) { return rtl::Create<TSharvelArc>(O); },
  };
  for (auto& Make : Makers) {
    shapetest::TStage Stage;
    TSharvelShape* Placed = Make(Stage.Form);
    Stage.Form->AddObject(Placed);
    TSharvelShape* Loose = Make(nullptr);
    // Confirms that the two shapes really differ in having a canvas; otherwise the comparison
    // below would set one case against itself.
    ASSERT_TRUE(Placed->Canvas());
    ASSERT_FALSE(Loose->Canvas());
    int Hits = 0, Differ = 0;
    // Samples pixel centres, one point per pixel: the 40 x 100 marker is tested at 4000 points.
    for (float Y = 0.5f; Y < Loose->Height(); Y += 1)
      for (float X = 0.5f; X < Loose->Width(); X += 1) {
        const bool H = Loose->PointInObjectLocal(X, Y);
        Hits += H;
        Differ += H != Placed->PointInObjectLocal(X, Y);
      }
    EXPECT_EQ(Differ, 0) << Loose->ClassName();
    // Two shapes that hit nowhere, or everywhere, would also agree. These bounds demand a real
    // area with real gaps; for the marker, more than 300 and fewer than 3600 hits.
    EXPECT_GT(Hits, 300) << Loose->ClassName();
    EXPECT_LT(Hits, Loose->Width() * Loose->Height() * 0.9) << Loose->ClassName();
    const float CX = Loose->Width() / 2;
    if (dynamic_cast<TSharvelGear*>(Loose) || dynamic_cast<TTestOutline*>(Loose)) {
      EXPECT_FALSE(Loose->PointInObjectLocal(CX, Loose->Height() / 2)) << "hole of " << Loose->ClassName();
    }
    if (dynamic_cast<TSharvelMarker*>(Loose)) {
      EXPECT_FALSE(Loose->PointInObjectLocal(CX, 5));  // pointing down, the pin stands on the bottom edge
    }
    Loose->Free();
  }
}

TEST(SharvelSvgPathShape, ParsesItsTextBeforeTheFirstOutline) {
  // Both overrides are reached during Create. C++ does not dispatch to a derived class from a base
  // constructor, so the first build has to run after the constructors have finished.
  struct TSvgProbe : TSharvelSvgPathShape {
    int Builds = 0;
    size_t PointsAtFirstBuild = 0;
    std::string SvgPathString() override { return "M0 0 L10 0 L10 20 Z"; }
    void DefinePath() override {
      // Records only the first build. The text yields 4 points (move, two lines, close), and a
      // smaller count would mean the outline was built before the text was parsed.
      if (Builds++ == 0) PointsAtFirstBuild = FSvgPath->PointList().size();
      FPathData->Assign(FSvgPath);
      FPathData->FitToRect(GetShapeRect());
    }
  };
  auto* P = rtl::Create<TSvgProbe>();
  EXPECT_EQ(P->Builds, 1);
  EXPECT_EQ(P->PointsAtFirstBuild, 4u);
  // The path is 10 x 20 and height is the limiting side: 99 / 20 = 4.95, so the width becomes 10 x
  // 4.95 = 49.5.
  const TRectF B = P->PathData().GetBounds();
  EXPECT_NEAR(B.Height(), 99, 1e-4);  // fitted into the 99 x 99 shape rectangle, keeping 1:2
  EXPECT_NEAR(B.Width(), 49.5f, 1e-4);
  P->SetStretch(true);
  // Changing Stretch rebuilds once, and setting the same value again does not.
  EXPECT_EQ(P->Builds, 2);
  P->SetStretch(true);
  EXPECT_EQ(P->Builds, 2);
  P->Free();
}

TEST(SharvelShapes, RegistersItsClassesOnceInOrder) {
  sharvel::InitializeSharvelShapes();
  // Held as a copy, so a later registration cannot alter the list it is compared with.
  const auto First = fmx::RegisteredFmxClasses();
  sharvel::InitializeSharvelShapes();  // a second initialization registers nothing again
  EXPECT_EQ(fmx::RegisteredFmxClasses(), First);
  // Finalizing twice must be harmless. The names and lookups below are read afterwards, so the
  // class records have to remain usable after finalization.
  sharvel::FinalizeSharvelShapes();
  sharvel::FinalizeSharvelShapes();
  std::vector<std::string> Names;
  for (rtl::TClass C : First) Names.push_back(C->Name);
  EXPECT_EQ(Names, (std::vector<std::string>{"TSharvelLine", "TSharvelArc", "TSharvelRectangle", "TSharvelSquare",
                                             "TSharvelFrame", "TSharvelCapsule", "TSharvelEllipse", "TSharvelCircle",
                                             "TSharvelRing", "TSharvelSector", "TSharvelSectorRing",
                                             "TSharvelNoRing", "TSharvelTriangle", "TSharvelAlertTriangle",
                                             "TSharvelDiamond", "TSharvelTrapezoid", "TSharvelParallelogram",
                                             "TSharvelPentagon", "TSharvelHexagon", "TSharvelOctagon",
                                             "TSharvelArrow", "TSharvelPointer", "TSharvelChevron",
                                             "TSharvelChevronArrow",
                                             "TSharvelCheck", "TSharvelX", "TSharvelPlus", "TSharvelMinus",
                                             "TSharvelMarker", "TSharvelTag", "TSharvelBanner", "TSharvelStar",
                                             "TSharvelCallout", "TSharvelGear", "TSharvelShield"}));
  EXPECT_EQ(Names.size(), 35u);
  // Lookup also works with the unit name in front of the class name.
  EXPECT_EQ(rtl::GetClass("Sharvel.Shapes.TSharvelCircle"), TSharvelCircle::StaticClass());
  EXPECT_EQ(rtl::GetClass("TSharvelShape"), nullptr);  // bases are not registered
  EXPECT_EQ(rtl::GetClass("TSharvelDimension"), nullptr);
}

// The control properties and events every shape publishes, in their order (the form-file interface).
TEST(SharvelShape, PublishesTheControlPropertiesAndEvents) {
  // Takes the properties declared by TSharvelShape itself and drops those without write access.
  // The vectors are compared element by element, so a changed order fails as well as a missing
  // name.
  std::vector<std::string> Names;
  for (const rtl::TPropInfo* P : TSharvelShape::StaticClass()->OwnProperties)
    if (P->IsWritable()) Names.push_back(P->Name);
  EXPECT_EQ(Names, (std::vector<std::string>{
                       "About", "ScaleStrokeThickness", "Align", "Anchors", "ClipChildren", "ClipParent", "Cursor",
                       "DragMode", "EnableDragHighlight", "Enabled", "Fill", "Locked", "Height", "HitTest", "Margins",
                       "Opacity", "Padding", "PopupMenu", "Position", "RotationAngle", "RotationCenter", "Scale",
                       "Size", "Stroke", "Visible", "Width", "OnClick", "OnDblClick", "OnDragEnter", "OnDragLeave",
                       "OnDragOver", "OnDragDrop", "OnDragEnd", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                       "OnMouseWheel", "OnMouseEnter", "OnMouseLeave", "OnPainting", "OnPaint", "OnResize"}));
  // Samples three events to check that they are published with a method type and not as ordinary
  // values.
  for (const char* E : {"OnClick", "OnDragOver", "OnPaint"})
    EXPECT_EQ(rtl::GetPropInfo(TSharvelShape::StaticClass(), E)->PropType->Kind, rtl::TTypeKind::tkMethod) << E;
}
