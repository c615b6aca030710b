// The designer's VCL timer and invalidator, on a manual clock and on real controls of a shown form.
#include <gtest/gtest.h>

#include "beacon/designer/Wardling.Editor.Scene.VCL.h"
#include "rtl/Clock.h"
#include "rtl/Method.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace {

using namespace wardling;
using namespace wardling::editor;

// Checks the designer's timer and invalidator by the effects they have through the message loop.
// Timer tests move a manual clock and then call ProcessMessages, since a tick that is due is
// delivered only there; TTickLog records who sent it. Paint tests call ShowForm first, which
// leaves nothing pending, and then ask through Pending what a request has marked for repainting.
struct TTickLog {
  std::vector<rtl::TObject*> Senders;
  void Tick(rtl::TObject* Sender) { Senders.push_back(Sender); }
};

class SceneVCLTest : public ::testing::Test {
protected:
  // Runs leftover messages now, so that they are not handled in the middle of the test.
  void SetUp() override { vcl::Application->ProcessMessages(); }
  void TearDown() override {
    // The timer tests never make a form, so the pointer may still be null here. Freeing the form
    // also frees the panels it owns.
    if (FForm) FForm->Free();
    vcl::Application->ProcessMessages();
  }
  // A shown form with two panels, painted once so that nothing is pending.
  void ShowForm() {
    FForm = rtl::Create<vcl::TForm>(nullptr);
    FForm->SetBounds(0, 0, 300, 200);
    FPanel = rtl::Create<vcl::TPanel>(FForm);
    FPanel->SetParent(FForm);
    FPanel->SetBounds(10, 10, 120, 80);
    FOther = rtl::Create<vcl::TPanel>(FForm);
    FOther->SetParent(FForm);
    // Starts at x 150 while the first panel ends at 10 + 120 = 130, so the two do not overlap and
    // a repaint of one has no reason to touch the other.
    FOther->SetBounds(150, 10, 100, 80);
    FForm->Show();
    vcl::Application->ProcessMessages();
    ASSERT_FALSE(Pending(FPanel));
    ASSERT_FALSE(Pending(FOther));
  }
  static bool Pending(vcl::TWinControl* C, rtl::TRect* R = nullptr) {
    // Passing 0 asks for no background erase, so the query leaves the region pending and can be
    // repeated. The result is nonzero while something waits to be painted; R may be null when the
    // rectangle is not needed.
    return win::GetUpdateRect(C->GetHandle(), R, 0) != 0;
  }
  vcl::TForm* FForm = nullptr;
  vcl::TPanel* FPanel = nullptr;
  vcl::TPanel* FOther = nullptr;
};

TEST_F(SceneVCLTest, TheTimerTicksOnlyWhileEnabledWithItselfAsSender) {
  rtl::TManualClockScope Clock(1000);
  TTickLog Log;
  rtl::IPtr<ITimer> Timer = rtl::NewAs<ITimer, TVCLTimer>();
  EXPECT_FALSE(Timer->GetEnabled());
  Timer->SetInterval(40);
  EXPECT_EQ(Timer->GetInterval(), 40u);
  Timer->SetOnTimer(rtl::MakeMethod(&Log, &TTickLog::Tick));
  // Five whole intervals pass with interval and handler both set, so only the disabled state can
  // hold the ticks back.
  Clock.Advance(200);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Log.Senders.empty());  // made stopped

  Timer->SetEnabled(true);
  EXPECT_TRUE(Timer->GetEnabled());
  // One millisecond short of the interval, so the next step of 1 pins the tick to exactly 40.
  Clock.Advance(39);
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Log.Senders.empty());
  Clock.Advance(1);
  vcl::Application->ProcessMessages();
  ASSERT_EQ(Log.Senders.size(), 1u);
  // The sender is the scene's timer object, not the VCL component behind it.
  EXPECT_EQ(Log.Senders[0], rtl::GetObjectOf(Timer));
  // The timer goes on by itself: another interval brings a second tick without enabling it again.
  Clock.Advance(40);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Senders.size(), 2u);

  Timer->SetEnabled(false);
  Clock.Advance(400);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Senders.size(), 2u);

  // Without a handler a tick does nothing.
  Timer->SetOnTimer(rtl::TNotifyEvent());
  Timer->SetEnabled(true);
  Clock.Advance(40);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Log.Senders.size(), 2u);
}

TEST_F(SceneVCLTest, ATimerFreedWhileATickIsDueNeverTicks) {
  rtl::TManualClockScope Clock(1000);
  TTickLog Log;
  rtl::IPtr<ITimer> Timer = rtl::NewAs<ITimer, TVCLTimer>();
  Timer->SetInterval(10);
  Timer->SetOnTimer(rtl::MakeMethod(&Log, &TTickLog::Tick));
  Timer->SetEnabled(true);
  Clock.Advance(50);  // due, not yet delivered
  // Drops the only reference between the moment the tick falls due and the loop that would deliver
  // it.
  Timer = nullptr;
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(Log.Senders.empty());
}

TEST_F(SceneVCLTest, AHandlerMayDropTheLastReferenceToItsTimer) {
  rtl::TManualClockScope Clock(1000);
  struct TDropper {
    rtl::IPtr<ITimer> Timer;
    int Ticks = 0;
    void Tick(rtl::TObject*) {
      ++Ticks;
      // Releases the timer from inside its own tick, so the code that called the handler must cope
      // with the timer going away before it returns.
      Timer = nullptr;
    }
  } Dropper;
  Dropper.Timer = rtl::NewAs<ITimer, TVCLTimer>();
  Dropper.Timer->SetInterval(10);
  Dropper.Timer->SetOnTimer(rtl::MakeMethod(&Dropper, &TDropper::Tick));
  Dropper.Timer->SetEnabled(true);
  Clock.Advance(10);
  vcl::Application->ProcessMessages();
  // Ten more intervals go by to show that no tick follows the release.
  Clock.Advance(100);
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Dropper.Ticks, 1);
  EXPECT_FALSE(Dropper.Timer);
}

TEST_F(SceneVCLTest, EveryRequestRepaintsTheWholeControlAndOnlyIt) {
  ShowForm();
  // In the panel's own coordinates, so it starts at 0, 0 although the panel sits at 10, 10 on the
  // form.
  const rtl::TRect Whole(0, 0, 120, 80);
  // A part of the control, an empty rectangle, one outside it, and the whole-view request.
  const std::vector<std::function<void(IInvalidateRegion&)>> Requests = {
      [](IInvalidateRegion& I) { I.InvalidateRect(rtl::TRectF(5, 5, 10, 10)); },
      [](IInvalidateRegion& I) { I.InvalidateRect(rtl::TRectF(0, 0, 0, 0)); },
      [](IInvalidateRegion& I) { I.InvalidateRect(rtl::TRectF(500, 500, 600, 600)); },
      [](IInvalidateRegion& I) { I.Invalidate(); },
  };
  const rtl::IPtr<IInvalidateRegion> Invalidator = TVCLInvlaidator::Create(FPanel);
  for (size_t I = 0; I < Requests.size(); ++I) {
    SCOPED_TRACE(I);
    Requests[I](*Invalidator);
    rtl::TRect Update;
    ASSERT_TRUE(Pending(FPanel, &Update));
    EXPECT_EQ(Update, Whole);
    EXPECT_FALSE(Pending(FOther));
    vcl::Application->ProcessMessages();  // the paint comes from the loop
    // Also the starting point for the next request: a region left over would make that one pass
    // without doing anything.
    EXPECT_FALSE(Pending(FPanel));
  }
}

TEST_F(SceneVCLTest, TwoInvalidatorsOfOneControlAreIndependent) {
  ShowForm();
  rtl::IPtr<IInvalidateRegion> First = TVCLInvlaidator::Create(FPanel);
  const rtl::IPtr<IInvalidateRegion> Second = TVCLInvlaidator::Create(FPanel);
  EXPECT_NE(First.Get(), Second.Get());
  // Releasing one must leave the other working, so the request below goes through the survivor.
  First = nullptr;
  Second->Invalidate();
  EXPECT_TRUE(Pending(FPanel));
}

}  // namespace
