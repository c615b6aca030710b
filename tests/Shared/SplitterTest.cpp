// The splitter: alignment and size, dragging with its overlay and the owner's limits, the mouse
// state after a release, a second button during a drag, and the adjacent control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Shared/Orvane.Splitter.h"
#include "rtl/Exceptions.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace penmark {
namespace {

using vcl::TAlign;

class Splitter : public ::testing::Test {
protected:
  void SetUp() override {
    vcl::Application->ProcessMessages();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    Form = rtl::Create<vcl::TForm>(nullptr);
    Form->SetBounds(100, 50, 400, 300);
    Left = rtl::Create<vcl::TPanel>(Form);
    Left->SetParent(Form);
    Left->SetAlign(TAlign::alLeft);
    Left->SetWidth(120);
    S = rtl::Create<TOvSplitter>(Form);
    S->SetParent(Form);
    S->SetLeft(120);  // right of the panel
    S->OnCanResize = rtl::MakeMethod(this, &Splitter::CanResize);
    S->OnResizeDone = rtl::MakeMethod(this, &Splitter::ResizeDone);
    Form->Show();
    Handle = Form->GetHandle();
  }
  void TearDown() override {
    win::ResetInputStateForTesting();
    Form->Free();
    vcl::Application->ProcessMessages();
  }

  void CanResize(TOvSplitter*, int32_t& Movement) {
    Asked.push_back(Movement);
    if (Limit >= 0 && Movement > Limit) Movement = Limit;
  }
  void ResizeDone(TOvSplitter*, int32_t Movement) { Done.push_back(Movement); }

  // Mouse input at a point of the form's client area.
  void Button(win::TMouseButtonId B, bool Down, int X, int Y) {
    win::SendMouseButton(Handle, B, Down, rtl::TPoint{X, Y});
    vcl::Application->ProcessMessages();
  }
  void Move(int X, int Y) {
    win::SendMouseMove(Handle, rtl::TPoint{X, Y});
    vcl::Application->ProcessMessages();
  }

  vcl::TForm* Form = nullptr;
  vcl::TPanel* Left = nullptr;
  TOvSplitter* S = nullptr;
  win::HWND Handle = nullptr;
  std::vector<int32_t> Asked, Done;
  int32_t Limit = -1;
};

TEST_F(Splitter, DefaultsAndAlignment) {
  EXPECT_EQ(S->GetAlign(), TAlign::alLeft);
  EXPECT_EQ(S->GetDirection(), TOvSplitterDirection::sdLeftRight);
  EXPECT_EQ(S->GetSize(), 6);
  EXPECT_EQ(S->GetWidth(), 6);
  EXPECT_EQ(S->GetCursor(), vcl::crHSplit);
  EXPECT_EQ(S->GetColor(), vcl::clBtnFace);
  EXPECT_EQ(S->GetOverlayAlpha(), 128);
  EXPECT_EQ(S->GetOverlayColor(), vcl::cl3DDkShadow);
  EXPECT_EQ(S->GetMouseState(), TOvSplitterMouseoverState::moNone);

  S->SetAlign(TAlign::alRight);  // same direction: the width is not touched
  EXPECT_EQ(S->GetWidth(), 6);
  S->SetWidth(9);
  S->SetAlign(TAlign::alTop);  // the size follows into the new direction
  EXPECT_EQ(S->GetHeight(), 9);
  EXPECT_EQ(S->GetSize(), 9);
  EXPECT_EQ(S->GetDirection(), TOvSplitterDirection::sdUpDown);
  EXPECT_EQ(S->GetCursor(), vcl::crVSplit);

  for (TAlign Bad : {TAlign::alNone, TAlign::alClient, TAlign::alCustom}) {
    try {
      S->SetAlign(Bad);
      ADD_FAILURE() << "accepted";
    } catch (const rtl::Exception& E) {
      EXPECT_EQ(E.Message(), "Alignment cannot be client, none, or custom");
    }
    EXPECT_EQ(S->GetAlign(), TAlign::alTop);
  }
}

TEST_F(Splitter, ADragShowsTheOverlayLetsTheOwnerLimitAndReportsOnRelease) {
  const int Y = 40;
  Move(122, Y);
  EXPECT_EQ(S->GetMouseState(), TOvSplitterMouseoverState::moMouseOver);
  Button(win::TMouseButtonId::Left, true, 122, Y);
  ASSERT_EQ(S->GetMouseState(), TOvSplitterMouseoverState::moDrag);
  TOvSplitterOverlay* Overlay = S->GetOverlay();
  ASSERT_TRUE(Overlay);
  EXPECT_TRUE(Overlay->GetVisible());
  EXPECT_EQ(Overlay->GetBorderStyle(), vcl::TFormBorderStyle::bsNone);
  EXPECT_TRUE(Overlay->GetAlphaBlend());
  EXPECT_EQ(Overlay->GetAlphaBlendValue(), 128);
  EXPECT_EQ(Overlay->GetColor(), vcl::cl3DDkShadow);
  const rtl::TPoint Origin = Form->ClientToScreen(rtl::TPoint{120, 0});
  EXPECT_EQ(Overlay->GetLeft(), Origin.X);
  EXPECT_EQ(Overlay->GetWidth(), 6);
  EXPECT_NE(vcl::Screen->GetActiveForm(), Overlay) << "the overlay never becomes active";

  // Moves far beyond the splitter still reach it (the parent holds the capture); the owner's limit
  // places the overlay.
  Limit = 30;
  Move(300, Y);
  EXPECT_EQ(Asked.back(), 178);
  EXPECT_EQ(S->GetOverlay()->GetLeft(), Origin.X + 30);
  EXPECT_EQ(S->GetOverlay()->GetWidth(), 6) << "moved, not resized";
  Button(win::TMouseButtonId::Left, false, 300, Y);
  EXPECT_EQ(Done, (std::vector<int32_t>{30}));
  EXPECT_FALSE(S->GetOverlay());
  EXPECT_EQ(S->GetMouseState(), TOvSplitterMouseoverState::moNone) << "released away from the splitter";
  EXPECT_EQ(win::GetCapture(), nullptr);

  // A drag whose owner allows no movement reports 0; released over the splitter it stays hovered.
  Limit = 0;
  Button(win::TMouseButtonId::Left, true, 123, Y);
  Move(125, Y);
  Move(124, Y);
  Button(win::TMouseButtonId::Left, false, 124, Y);
  EXPECT_EQ(Done.back(), 0);
  EXPECT_EQ(S->GetMouseState(), TOvSplitterMouseoverState::moMouseOver);
}

TEST_F(Splitter, ASecondButtonDuringADragChangesNothingAndFreeingMidDragIsClean) {
  Button(win::TMouseButtonId::Left, true, 122, 40);
  ASSERT_EQ(S->GetMouseState(), TOvSplitterMouseoverState::moDrag);
  Button(win::TMouseButtonId::Right, true, 140, 40);
  EXPECT_EQ(S->GetMouseState(), TOvSplitterMouseoverState::moDrag);
  EXPECT_TRUE(vcl::Application->ShownExceptions().empty());
  Button(win::TMouseButtonId::Right, false, 150, 40);  // the first release ends the drag
  EXPECT_EQ(Done, (std::vector<int32_t>{28}));
  Button(win::TMouseButtonId::Left, false, 150, 40);
  EXPECT_EQ(Done.size(), 1u);

  // Freed while a drag runs: the overlay goes, the capture and the parent's input are given back.
  Button(win::TMouseButtonId::Left, true, 122, 40);
  ASSERT_TRUE(S->GetOverlay());
  S->Free();
  EXPECT_EQ(win::GetCapture(), nullptr);
  Move(200, 40);  // reaches the form itself again
  Button(win::TMouseButtonId::Left, false, 200, 40);
  EXPECT_EQ(Done.size(), 1u);
  EXPECT_TRUE(vcl::Application->ShownExceptions().empty());
}

TEST_F(Splitter, AnOwnerHandlerThatRaisesStillEndsTheDrag) {
  struct TRaiser {
    void Raise(TOvSplitter*, int32_t) { throw rtl::Exception("owner"); }
  } R;
  S->OnResizeDone = rtl::MakeMethod(&R, &TRaiser::Raise);
  Button(win::TMouseButtonId::Left, true, 122, 40);
  Button(win::TMouseButtonId::Left, false, 160, 40);
  EXPECT_FALSE(S->GetOverlay());
  EXPECT_NE(S->GetMouseState(), TOvSplitterMouseoverState::moDrag);
  EXPECT_EQ(win::GetCapture(), nullptr);
  vcl::Application->ClearShownExceptions();
}

TEST_F(Splitter, AdjacentControlIsBeyondTheAlignmentEdgeOnTheSameAxis) {
  EXPECT_EQ(S->GetAdjacentControl(), Left);
  // Bounds set by hand from here on.
  Form->DisableAlign();
  // A top-aligned control over the point, first in the parent's list, is ignored.
  auto* Top = rtl::Create<vcl::TPanel>(Form);
  Top->SetParent(Form);
  Top->SetAlign(TAlign::alTop);
  Top->SetBounds(0, 0, 400, 100);
  Top->SendToBack();
  ASSERT_EQ(Form->Controls(0), Top);
  S->SetBounds(120, 10, 6, 100);
  EXPECT_EQ(S->GetAdjacentControl(), Left);
  Left->SetEnabled(false);
  EXPECT_EQ(S->GetAdjacentControl(), nullptr);
  Left->SetEnabled(true);
  Left->SetVisible(false);
  EXPECT_EQ(S->GetAdjacentControl(), nullptr);
  Left->SetVisible(true);

  // Right-aligned: the control just right of it; top-aligned: the one just above.
  auto* Right = rtl::Create<vcl::TPanel>(Form);
  Right->SetParent(Form);
  Right->SetAlign(TAlign::alRight);
  Right->SetBounds(320, 0, 80, 300);
  S->SetAlign(TAlign::alRight);
  S->SetBounds(314, 10, 6, 100);
  EXPECT_EQ(S->GetAdjacentControl(), Right);
  S->SetAlign(TAlign::alTop);
  S->SetBounds(0, 100, 400, 6);
  EXPECT_EQ(S->GetAdjacentControl(), Top);
}

}  // namespace
}  // namespace penmark
