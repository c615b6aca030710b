/*
 * Exercises controls through a probe shape that counts its resizes and finished updates and can
 * enforce a minimum width. The early tests drive a probe without a form, covering size, update
 * brackets and opacity. The later ones place probes on a form, which lays them out, finds the
 * control under a point, paints them and passes mouse input on to them. The last test replaces the
 * global clock, so animations move only when the test advances the time and calls
 * ProcessAnimations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fmx/Ani.h"
#include "fmx/Effects.h"
#include "fmx/Forms.h"
#include "fmx/Objects.h"
#include "rtl/Clock.h"

using namespace fmx;

namespace fmxtest {

// A control whose default size, size hook and end-of-update hook can be watched.
class TProbe : public TShape {
  OV_CLASS(TProbe, TShape)
public:
  explicit TProbe(rtl::TComponent* AOwner = nullptr) : TShape(AOwner) {}
  TSizeF GetDefaultSize() const override { return {30, 20}; }
  float MinWidth = 0;
  int Resizes = 0, EndUpdates = 0;
  std::vector<std::string> Log;

protected:
  // The base applies the size first, and the width is raised only if it reports true. With
  // MinWidth 25, a request for 10 x 50 ends as 25 x 50; with the default of 0 nothing is raised.
  bool DoSetSize(TControlSize* ASize, bool PD, float W, float H, float& LW, float& LH) override {
    const bool R = TShape::DoSetSize(ASize, PD, W, H, LW, LH);
    if (R && ASize->GetWidth() < MinWidth) ASize->SetWidth(MinWidth);
    return R;
  }
  void Resize() override {
    TShape::Resize();
    ++Resizes;
  }
  void DoEndUpdate() override { ++EndUpdates; }
  void Paint() override {
    Canvas()->FillRect(LocalRect(), AbsoluteOpacity(), GetFill());
    Log.push_back("paint");
  }
};
// Publishes Opacity by name, which is how the animation in the mouse test refers to it.
OV_DEFINE_CLASS(TProbe, "FmxTest") { B.Property("Opacity", &TControl::GetOpacity, &TControl::SetOpacity); }

}  // namespace fmxtest

using fmxtest::TProbe;

TEST(Control, DefaultSizeComesFromTheMostDerivedClass) {
  TProbe* P = rtl::Create<TProbe>();
  EXPECT_EQ(P->Width(), 30);
  EXPECT_EQ(P->Height(), 20);
  EXPECT_EQ(P->Resizes, 0);  // taking the default size is no resize
  P->Free();
}

TEST(Control, SizeHookSeesEveryChange) {
  TProbe* P = rtl::Create<TProbe>();
  P->MinWidth = 25;
  P->SetSize(10, 50);
  EXPECT_EQ(P->Width(), 25);  // the hook corrected it
  EXPECT_EQ(P->Height(), 50);
  EXPECT_EQ(P->Resizes, 1);
  P->GetSize()->SetWidth(5);  // through the size object, as a form file does
  EXPECT_EQ(P->Width(), 25);
  P->SetSize(25, 50);  // no change, no resize
  // The two resizes are SetSize(10, 50) and SetWidth(5). The latter counts although the hook
  // brings the width back to 25.
  EXPECT_EQ(P->Resizes, 2);
  // A negative width is taken as 0, which the hook raises to 25 here. Repeating the call with
  // MinWidth 0 lets the 0 itself show.
  P->SetSize(-3, 40);
  EXPECT_EQ(P->Width(), 25);
  P->MinWidth = 0;
  P->SetSize(-3, 40);
  EXPECT_EQ(P->Width(), 0);
  P->Free();
}

TEST(Control, UpdateBracketsNestAndReachChildren) {
  TProbe* P = rtl::Create<TProbe>();
  TProbe* Child = rtl::Create<TProbe>();
  P->AddObject(Child);
  P->BeginUpdate();
  P->BeginUpdate();
  // The child takes on both of its parent's open brackets, and its deferred work waits until the
  // outer one closes.
  EXPECT_EQ(Child->UpdateCount(), 2);
  P->EndUpdate();
  EXPECT_EQ(P->EndUpdates, 0);
  P->EndUpdate();
  EXPECT_EQ(P->EndUpdates, 1);
  EXPECT_EQ(Child->EndUpdates, 1);
  P->EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(P->UpdateCount(), 0);
  P->Free();  // frees the child too
}

TEST(Control, OpacityIsLimitedToZeroToOneAndNaNIsZero) {
  TProbe* P = rtl::Create<TProbe>();
  // NaN fails ordinary comparisons, so a plain pair of limit checks could let it through; here it
  // must come out as 0.
  for (const auto& [Set, Got] : {std::pair{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}}) {
    P->SetOpacity(Set);
    EXPECT_EQ(P->GetOpacity(), Got) << Set;
  }
  P->Free();
}

// A child that leaves or joins a parent inside an update bracket must end up with the brackets of its
// new parent only; otherwise it stays "updating" for good and never repaints again.
TEST(Control, ChildrenLeavingOrJoiningDuringAnUpdateKeepBalancedBrackets) {
  TProbe* P = rtl::Create<TProbe>();
  TProbe* Leaving = rtl::Create<TProbe>();
  TProbe* Joining = rtl::Create<TProbe>();
  P->AddObject(Leaving);
  P->BeginUpdate();
  P->BeginUpdate();
  P->RemoveObject(Leaving);
  EXPECT_EQ(Leaving->UpdateCount(), 0);
  EXPECT_EQ(Leaving->EndUpdates, 1);  // the deferred work runs when it leaves
  P->AddObject(Joining);
  EXPECT_EQ(Joining->UpdateCount(), 2);
  P->EndUpdate();
  P->EndUpdate();
  EXPECT_EQ(Joining->UpdateCount(), 0);
  EXPECT_EQ(Joining->EndUpdates, 1);
  // The parent's two EndUpdate calls came after this child had left, so they must not reach it. It
  // also has to be freed separately, as P no longer holds it.
  EXPECT_EQ(Leaving->UpdateCount(), 0);
  Leaving->Free();
  P->Free();
}

// A transformation without inverse places and paints the control nowhere, so nothing can hit it.
TEST(Control, ASingularTransformIsNeverHit) {
  const struct {
    const char* Name;
    float ScaleX, ScaleY, Angle;
  } Cases[] = {{"scale 0", 0, 0, 0}, {"flat", 1, 0, 0}, {"angle NaN", 1, 1, std::nanf("")}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TForm* F = rtl::Create<TForm>();
    TProbe* R = rtl::Create<TProbe>(F);
    F->AddObject(R);
    R->SetBounds(150, 50, 50, 50);
    R->GetScale()->SetPoint({C.ScaleX, C.ScaleY});
    R->SetRotationAngle(C.Angle);
    // The points lie outside the bounds, on their corner and at their centre. The centre (175, 75)
    // would be a sure hit with an ordinary transform.
    for (const TPointF& At : {TPointF{25, 25}, TPointF{150, 50}, TPointF{175, 75}}) {
      EXPECT_FALSE(R->PointInObject(At.X, At.Y));
      EXPECT_EQ(F->ObjectAtPoint(At), nullptr);
    }
    F->Free();
  }
}

TEST(Control, AlignLayoutAndTransformedHitTest) {
  TForm* F = rtl::Create<TForm>();
  TProbe* Panel = rtl::Create<TProbe>(F);
  F->AddObject(Panel);
  Panel->SetBounds(0, 0, 200, 100);
  TProbe* Top = rtl::Create<TProbe>(F);
  TProbe* Client = rtl::Create<TProbe>(F);
  Panel->AddObject(Top);
  Panel->AddObject(Client);
  Top->SetAlign(TAlignLayout::Top);
  Client->SetAlign(TAlignLayout::Client);
  Client->GetMargins()->SetLeft(10);
  EXPECT_EQ(Top->BoundsRect(), TRectF(0, 0, 200, 20));
  // Top keeps its default height of 20 and takes the full width. Client gets what is left, less
  // its left margin of 10, and follows when the panel grows.
  EXPECT_EQ(Client->BoundsRect(), TRectF(10, 20, 200, 100));
  Panel->SetSize(300, 120);
  EXPECT_EQ(Client->BoundsRect(), TRectF(10, 20, 300, 120));

  TProbe* R = rtl::Create<TProbe>(F);
  F->AddObject(R);
  R->SetBounds(100, 200, 40, 20);
  R->SetRotationAngle(90);  // about its centre (120, 210): now 20 wide and 40 high
  // Turned, the shape covers x 110 to 130 and y 190 to 230. So (121, 193) is a hit although it
  // lies above the unturned bounds, and (101, 210) is a miss although it lies within them.
  EXPECT_TRUE(R->PointInObject(121, 193));
  EXPECT_FALSE(R->PointInObject(101, 210));
  EXPECT_EQ(F->ObjectAtPoint({121, 193}), R);
  // Panel covers this point too, but the child on it is the one found.
  EXPECT_EQ(F->ObjectAtPoint({50, 50}), Client);
  F->Free();
}

TEST(Control, PaintingGoesThroughTheFormsCanvas) {
  // This setting is global, so it is switched back on at the end for the tests that follow.
  gfx::SetDefaultAntialias(false);
  TForm* F = rtl::Create<TForm>();
  F->SetClientWidth(50);
  F->SetClientHeight(50);
  TProbe* P = rtl::Create<TProbe>(F);
  F->AddObject(P);
  P->SetBounds(10, 10, 20, 20);
  P->GetFill()->SetColor(TAlphaColors::Red);
  P->SetOpacity(0.5f);
  TBitmap& Shot = F->Screenshot();
  EXPECT_EQ(gfx::RedOf(Shot.Pixel(15, 15)), 255);
  EXPECT_NEAR(gfx::GreenOf(Shot.Pixel(15, 15)), 127, 2);  // half red over white
  EXPECT_EQ(Shot.Pixel(5, 5), TAlphaColors::White);
  EXPECT_FALSE(F->NeedsPaint());
  const int Before = F->UpdateRectCount();
  P->GetFill()->SetColor(TAlphaColors::Blue);
  EXPECT_GT(F->UpdateRectCount(), Before);
  P->BeginUpdate();
  const int During = F->UpdateRectCount();
  P->GetFill()->SetColor(TAlphaColors::Lime);
  EXPECT_EQ(F->UpdateRectCount(), During);  // no repaints inside an update bracket
  P->EndUpdate();

  TBitmap Alone(40, 40);
  P->PaintTo(Alone.Canvas(), {0, 0, 40, 40});  // scaled onto the whole bitmap
  // The control is 20 x 20, so pixel (38, 38) is painted only if it was scaled up to fill the 40 x
  // 40 target.
  EXPECT_NE(gfx::AlphaOf(Alone.Pixel(38, 38)), 0);
  F->Free();
  gfx::SetDefaultAntialias(true);
}

namespace {
struct TClickLog {
  int Clicks = 0;
  void Click(rtl::TObject*) { ++Clicks; }
};
}  // namespace

TEST(Control, MouseCaptureClickHoverTriggersAndAnimation) {
  rtl::TManualClock Clock(1000);
  // The old clock source is kept and put back after the form is freed, because Clock is a local
  // variable and must not stay installed.
  rtl::TClockSource* Old = rtl::SetClockSource(&Clock);
  TForm* F = rtl::Create<TForm>();
  TProbe* P = rtl::Create<TProbe>(F);
  F->AddObject(P);
  P->SetBounds(10, 10, 40, 40);
  TClickLog Log;
  P->OnClick = rtl::MakeMethod(&Log, &TClickLog::Click);

  auto* Fade = rtl::Create<TFloatAnimation>(F);
  P->AddObject(Fade);
  Fade->SetPropertyName("Opacity");
  Fade->SetStartValue(1);
  Fade->SetStopValue(0.5f);
  Fade->SetDuration(0.2f);
  Fade->SetTrigger("IsMouseOver=true");
  Fade->SetTriggerInverse("IsMouseOver=false");
  auto* Glow = rtl::Create<TEffect>(F);
  P->AddObject(Glow);
  Glow->SetTrigger("IsMouseOver=true");
  Glow->SetEnabled(false);

  F->MouseMove({}, 20, 20);
  EXPECT_TRUE(P->IsMouseOver());
  EXPECT_TRUE(Glow->GetEnabled());
  EXPECT_TRUE(Fade->Running());
  Clock.Advance(100);
  ProcessAnimations();
  // 100 ms is half of the 0.2 s duration, so opacity is halfway from 1 to 0.5. The next 150 ms go
  // past the end, where it stops at 0.5 exactly.
  EXPECT_NEAR(P->GetOpacity(), 0.75f, 1e-5);
  Clock.Advance(150);
  ProcessAnimations();
  EXPECT_FALSE(Fade->Running());
  EXPECT_NEAR(P->GetOpacity(), 0.5f, 1e-6);

  F->MouseDown(TMouseButton::mbLeft, {}, 20, 20);
  EXPECT_TRUE(P->Pressed());
  // The press captured the mouse, so P still gets the release out here. Leaving it fires the
  // inverse trigger, which takes opacity back to 1.
  F->MouseMove({}, 200, 200);  // still captured, but the mouse left it
  EXPECT_FALSE(P->IsMouseOver());
  EXPECT_FALSE(Glow->GetEnabled());
  EXPECT_TRUE(Fade->Running());  // running backwards
  F->MouseUp(TMouseButton::mbLeft, {}, 200, 200);
  EXPECT_EQ(Log.Clicks, 0);  // released outside: no click
  EXPECT_FALSE(P->Pressed());
  Clock.Advance(1000);
  ProcessAnimations();
  EXPECT_NEAR(P->GetOpacity(), 1.0f, 1e-6);
  F->MouseDown(TMouseButton::mbLeft, {}, 20, 20);
  // Press and release may be at different points; both lie inside the control, which spans 10 to
  // 50, so this is a click.
  F->MouseUp(TMouseButton::mbLeft, {}, 30, 30);
  EXPECT_EQ(Log.Clicks, 1);
  F->Free();
  rtl::SetClockSource(Old);
}
