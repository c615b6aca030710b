// The canvas control on a shown form, driven by injected mouse input on a manual clock: which of
// press, move, release and click each gesture is reported as, at any reading of the 32-bit counter;
// its focus and paint; the input state; the scene tree node's id.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.CustomControls.Canvas.h"
#include "gfx/Image.h"
#include "rtl/Clock.h"
#include "rtl/Method.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace {

using namespace wardling::editor;
using vcl::TMouseButton;
using vcl::TShiftState;
using vcl::TShiftStateItem;

// A button other than left or right is logged as "M", the same fallback that Id() uses when it
// sends one.
std::string ButtonName(TMouseButton B) {
  return B == TMouseButton::mbLeft ? "L" : B == TMouseButton::mbRight ? "R" : "M";
}

// Keeps only shift and the left button. A press of the middle button therefore logs no suffix, as
// in "down M 50,50", whatever else the state holds.
std::string Flags(TShiftState S) {
  std::string F;
  if (S.Contains(TShiftStateItem::ssShift)) F += "+shift";
  if (S.Contains(TShiftStateItem::ssLeft)) F += "+left";
  return F;
}

std::string At(int X, int Y) { return " " + std::to_string(X) + "," + std::to_string(Y); }

// One log takes all four events, so a test compares their order across kinds as well as their
// content. Down and Click log the shift state; Move and Up leave it out.
struct TReport {
  std::vector<std::string> Log;
  void Down(rtl::TObject*, TMouseButton B, TShiftState S, int X, int Y) {
    Log.push_back("down " + ButtonName(B) + At(X, Y) + Flags(S));
  }
  void Move(rtl::TObject*, TShiftState, int X, int Y) { Log.push_back("move" + At(X, Y)); }
  void Up(rtl::TObject*, TMouseButton B, TShiftState, int X, int Y) { Log.push_back("up " + ButtonName(B) + At(X, Y)); }
  void Click(rtl::TObject*, TMouseButton B, TShiftState S, int X, int Y) {
    Log.push_back("click " + ButtonName(B) + At(X, Y) + Flags(S));
  }
};

class CanvasControlTest : public ::testing::Test {
protected:
  // Leftover messages and input state are cleared before the form exists, so an earlier test
  // cannot reach this one's log.
  void SetUp() override {
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    // Has no owner, so TearDown frees it. The edit and the canvas are owned by the form and go
    // with it.
    FForm = rtl::Create<vcl::TForm>(nullptr);
    FForm->SetBounds(0, 0, 320, 240);
    // Gives the focus somewhere else to be, so that a press on the canvas has to move it.
    FEdit = rtl::Create<vcl::TEdit>(FForm);
    FEdit->SetParent(FForm);
    FEdit->SetAlign(vcl::TAlign::alTop);
    FCanvas = rtl::Create<TCanvasControl>(FForm);
    FCanvas->SetParent(FForm);
    FCanvas->SetAlign(vcl::TAlign::alClient);
    // The handlers point into FReport, a fixture member, which outlives the form that TearDown
    // frees.
    FCanvas->OnMouseDown = rtl::MakeMethod(&FReport, &TReport::Down);
    FCanvas->OnMouseMove = rtl::MakeMethod(&FReport, &TReport::Move);
    FCanvas->OnMouseUp = rtl::MakeMethod(&FReport, &TReport::Up);
    FCanvas->OnClick = rtl::MakeMethod(&FReport, &TReport::Click);
    FForm->Show();
    vcl::Application->ProcessMessages();
  }
  // The form goes first, then whatever its end left in the queue, and last the key and button
  // state, so nothing stays held down for the next test.
  void TearDown() override {
    FForm->Free();
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
  }
  static win::TMouseButtonId Id(TMouseButton B) {
    return B == TMouseButton::mbLeft    ? win::TMouseButtonId::Left
           : B == TMouseButton::mbRight ? win::TMouseButtonId::Right
                                        : win::TMouseButtonId::Middle;
  }
  // Sends and then pumps, so the log is up to date on return and each step is handled before the
  // clock moves on.
  void Button(TMouseButton B, bool Down, int X, int Y) {
    win::SendMouseButton(FCanvas->GetHandle(), Id(B), Down, rtl::TPoint{X, Y});
    vcl::Application->ProcessMessages();
  }
  void Move(int X, int Y) {
    win::SendMouseMove(FCanvas->GetHandle(), rtl::TPoint{X, Y});
    vcl::Application->ProcessMessages();
  }

  vcl::TForm* FForm = nullptr;
  vcl::TEdit* FEdit = nullptr;
  TCanvasControl* FCanvas = nullptr;
  TReport FReport;
};

// One gesture: steps of "p" (press), "m" (move), "r" (release) at a point, or "w" (wait Ms).
struct TStep {
  char Kind;
  int X = 0, Y = 0;
  uint32_t Ms = 0;
};
TStep Press(int X, int Y) { return {'p', X, Y}; }
TStep MoveTo(int X, int Y) { return {'m', X, Y}; }
TStep Release(int X, int Y) { return {'r', X, Y}; }
// The zeros only fill the point, which a wait does not use, to reach Ms.
TStep Wait(uint32_t Ms) { return {'w', 0, 0, Ms}; }

// Button applies to each press and release in Steps. Reported is the complete log expected, in
// order.
struct TGesture {
  const char* Name;
  TMouseButton Button;
  std::vector<TStep> Steps;
  std::vector<std::string> Reported;
};

// A press is held back until it is decided. Released within 299 ms and less than 5 pixels away it
// is a click, reported at the press point: 10,10 although released at 12,11. Distance is measured
// straight: 3,3 is about 4.2 and stays a click, 3,4 is exactly 5 and drags. Moves are reported
// even while undecided, but a move that decides comes after its "down". A release with no press
// pending is a bare "up".
TEST_F(CanvasControlTest, GesturesAreReportedAsClicksOrDeferredPressesAtAnyCounterReading) {
  const std::vector<TGesture> Gestures = {
      {"quick click", TMouseButton::mbLeft, {Press(10, 10), Wait(299), Release(12, 11)}, {"click L 10,10"}},
      {"right click", TMouseButton::mbRight, {Press(40, 30), Wait(10), Release(40, 30)}, {"click R 40,30"}},
      {"4 pixels, then a click",
       TMouseButton::mbLeft,
       {Press(10, 10), Wait(50), MoveTo(14, 10), MoveTo(13, 13), Wait(50), Release(13, 13)},
       {"move 14,10", "move 13,13", "click L 10,10"}},
      {"drag: 5 pixels",
       TMouseButton::mbLeft,
       {Press(10, 10), MoveTo(13, 14), MoveTo(40, 20), Wait(20), Release(40, 20)},
       {"down L 10,10+left", "move 13,14", "move 40,20", "up L 40,20"}},
      {"middle drag",
       TMouseButton::mbMiddle,
       {Press(50, 50), MoveTo(50, 60), Release(50, 60)},
       {"down M 50,50", "move 50,60", "up M 50,60"}},
      {"held 299 ms, moved 1 pixel",
       TMouseButton::mbLeft,
       {Press(10, 10), Wait(299), MoveTo(11, 10), Release(11, 10)},
       {"move 11,10", "click L 10,10"}},
      {"held 300 ms, moved 1 pixel",
       TMouseButton::mbLeft,
       {Press(10, 10), Wait(300), MoveTo(11, 10), Release(11, 10)},
       {"down L 10,10+left", "move 11,10", "up L 11,10"}},
      {"held 1 s without moving",
       TMouseButton::mbLeft,
       {Press(10, 10), Wait(1000), Release(10, 10)},
       {"down L 10,10", "up L 10,10"}},  // reported at the release: the button is up by then
      {"released after a press elsewhere", TMouseButton::mbLeft, {Release(20, 20)}, {"up L 20,20"}},
  };
  // Starts well inside the counter's range, 150 ms before it wraps, and exactly at a wrap.
  for (const uint64_t Start : {uint64_t{1000}, (uint64_t{1} << 32) - 150, uint64_t{1} << 32}) {
    // From the second start the quick click spans the wrap: pressed at 4294967146, released at
    // 149, still 299 ms apart. From the third the first press falls on reading 0, so a press time
    // of 0 must not mean "no press".
    rtl::TManualClockScope Clock(Start);
    for (const TGesture& G : Gestures) {
      // One form serves all the gestures, so each starts with an empty log.
      FReport.Log.clear();
      for (const TStep& S : G.Steps) {
        if (S.Kind == 'w') Clock.Advance(S.Ms);
        if (S.Kind == 'p') Button(G.Button, true, S.X, S.Y);
        if (S.Kind == 'm') Move(S.X, S.Y);
        if (S.Kind == 'r') Button(G.Button, false, S.X, S.Y);
      }
      EXPECT_EQ(FReport.Log, G.Reported) << G.Name << " from " << Start;
      // A press left pending here would be taken up by the next gesture.
      EXPECT_FALSE(FCanvas->PressPending()) << G.Name;
      // Keeps the next press well apart in time from this gesture.
      Clock.Advance(1000);
    }
  }
}

// The clock stands still throughout, so only movement or a release can decide a press.
TEST_F(CanvasControlTest, APressTakesTheFocusAndAClickCarriesTheShiftStateOfItsRelease) {
  rtl::TManualClockScope Clock(5000);
  FEdit->SetFocus();
  Button(TMouseButton::mbLeft, true, 30, 30);
  EXPECT_TRUE(FCanvas->Focused());
  EXPECT_TRUE(FReport.Log.empty());  // nothing before the press is known to be a click or a drag
  // Shift goes down after the press, so "+shift" on the click can only come from the release.
  // There is no "+left", as the button is up by then.
  win::SendKeyDown(win::VK_SHIFT);
  Button(TMouseButton::mbLeft, false, 30, 30);
  win::SendKeyUp(win::VK_SHIFT);
  // A press that becomes a drag reports the shift state of the move that decides it.
  Button(TMouseButton::mbLeft, true, 60, 60);
  win::SendKeyDown(win::VK_SHIFT);
  // 10 pixels from the press, past the limit of 5: the held "down" is reported at 60,60 with shift
  // and left, then the move itself.
  Move(70, 60);
  win::SendKeyUp(win::VK_SHIFT);
  Button(TMouseButton::mbLeft, false, 70, 60);
  EXPECT_EQ(FReport.Log,
            (std::vector<std::string>{"click L 30,30+shift", "down L 60,60+shift+left", "move 70,60", "up L 70,60"}));
}

// The mask on each pixel drops the top byte and compares colour alone.
TEST_F(CanvasControlTest, PaintsOnlyThroughItsCallbackOverAWhiteBackground) {
  FCanvas->Invalidate();
  vcl::Application->ProcessMessages();
  const gfx::TImage* Image = FCanvas->GetWindowImage();
  ASSERT_NE(Image, nullptr);
  EXPECT_EQ(Image->Pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
  // The last column shows that the white reaches the right edge.
  EXPECT_EQ(Image->Pixel(Image->Width() - 1, 20) & 0xFFFFFF, 0xFFFFFFu);

  struct TPainter {
    vcl::TWinControl* Control = nullptr;
    void Paint(vcl::TWinControl* AControl, vcl::TCanvas* ACanvas) {
      Control = AControl;
      ACanvas->GetBrush()->SetColor(vcl::clRed);
      ACanvas->FillRect(rtl::TRect(0, 0, 10, 10));
    }
  } Painter;
  // Set after the first paint, so the checks above saw the control with no callback.
  FCanvas->SetOnPaint(rtl::MakeMethod(&Painter, &TPainter::Paint));
  FCanvas->Invalidate();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Painter.Control, FCanvas);
  // Red is the highest of the three colour bytes in the image. 5,5 lies inside the filled 10 by 10
  // square; 15,15 lies outside and must still be white.
  EXPECT_EQ(FCanvas->GetWindowImage()->Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(FCanvas->GetWindowImage()->Pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);
}

// Each change is followed by a check of both flags, and the last one clears shift while control is
// set, so a shared flag would show.
TEST(InputStateTest, KeepsEachFlagApart) {
  const rtl::IPtr<IEditionInputState> S = rtl::NewAs<IEditionInputState, TInputState>();
  EXPECT_FALSE(S->GetControlEnabled());
  EXPECT_FALSE(S->GetShiftEnabled());
  S->SetShiftEnabled(true);
  EXPECT_TRUE(S->GetShiftEnabled());
  EXPECT_FALSE(S->GetControlEnabled());
  S->SetControlEnabled(true);
  S->SetShiftEnabled(false);
  EXPECT_TRUE(S->GetControlEnabled());
  EXPECT_FALSE(S->GetShiftEnabled());
}

TEST(SceneTreeNodeTest, TheTreeMakesThemAndAssignCopiesTheIdWithTheNodesText) {
  auto* Form = rtl::Create<vcl::TForm>(nullptr);
  auto* Tree = rtl::Create<vcl::TTreeView>(Form);
  Tree->SetParent(Form);
  struct TAnswer {
    void NodeClass(rtl::TObject*, vcl::TTreeNodeClass& C) { C = vcl::TreeNodeClassOf<TSceneTreeNode>(); }
  } Answer;
  // Must be assigned before the first Add, since the tree asks it which class to make.
  Tree->OnCreateNodeClass = rtl::MakeMethod(&Answer, &TAnswer::NodeClass);
  // The cast gives null if the tree made a plain node, which the assertion below catches.
  auto* A = dynamic_cast<TSceneTreeNode*>(Tree->GetItems()->Add(nullptr, "Floor"));
  auto* B = dynamic_cast<TSceneTreeNode*>(Tree->GetItems()->Add(nullptr, "other"));
  ASSERT_TRUE(A && B);
  EXPECT_EQ(B->GetId(), rtl::TGUID{});
  const rtl::TGUID Id = rtl::TGUID::NewGuid();
  A->SetId(Id);
  B->Assign(A);
  EXPECT_EQ(B->GetId(), Id);
  EXPECT_EQ(B->GetText(), "Floor");
  // From a plain tree node only what every node has is copied.
  auto* Plain = rtl::Create<vcl::TTreeNode>(Tree->GetItems());
  Plain->SetText("plain");
  B->Assign(Plain);
  // Still the id taken from A, while the text has changed.
  EXPECT_EQ(B->GetId(), Id);
  EXPECT_EQ(B->GetText(), "plain");
  Plain->Free();
  EXPECT_THROW(B->Assign(nullptr), rtl::EConvertError);
  // Frees the tree and its nodes while Answer, which the tree's event points to, is still alive.
  Form->Free();
}

}  // namespace
