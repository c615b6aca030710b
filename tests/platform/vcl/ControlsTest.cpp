/*
 * Checks that the control tree and the window layer stay in step through lifetime, coordinates,
 * alignment, painting, input, focus and message hooks. The tests build small forms out of probe
 * controls that record what happens to them, such as paint counts, clip rectangles, messages and a
 * flag set on destruction. Input goes in through the win:: senders, and
 * Application->ProcessMessages then delivers it along with pending paints, so expectations on
 * queued work come after that call. Forms passed to Own are not freed in the test body, while
 * tests about a form's destruction free it themselves.
 */
#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "rtl/Method.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

namespace {

using namespace vcl;
using vcltest::TGraphicProbe;
using vcltest::TProbe;

using ControlsTest = vcltest::VclTest;

// The three probes hang on the form in different ways: one is owned and parented by it, one has
// only a parent, and one is a graphic control owned by the form but parented by the panel. The
// flags are locals of the test because the probes cannot be asked once they are freed.
TEST_F(ControlsTest, FreeingAFormFreesItsControlsWhoeverOwnsThem) {
  auto* Form = rtl::Create<TForm>(nullptr);
  bool PanelGone = false, ChildGone = false, GraphicGone = false;
  auto* Panel = rtl::Create<TProbe>(Form);  // owned and parented by the form
  Panel->SetParent(Form);
  Panel->Destroyed = &PanelGone;
  auto* Child = rtl::Create<TProbe>(nullptr);  // no owner: its parent frees it
  Child->SetParent(Panel);
  Child->Destroyed = &ChildGone;
  auto* Graphic = rtl::Create<TGraphicProbe>(Form);
  Graphic->SetParent(Panel);
  Graphic->Destroyed = &GraphicGone;
  win::HWND ChildWindow = Child->GetHandle();  // makes the windows up the chain
  ASSERT_TRUE(Panel->HandleAllocated());
  ASSERT_TRUE(Form->HandleAllocated());
  EXPECT_EQ(FindControl(ChildWindow), Child);
  EXPECT_EQ(win::GetParent(ChildWindow), Panel->GetHandle());

  Form->Free();
  EXPECT_TRUE(PanelGone);
  EXPECT_TRUE(ChildGone);
  EXPECT_TRUE(GraphicGone);
  // The handle value outlives the control, so it can still be looked up: it must name no window
  // and lead to no control.
  EXPECT_FALSE(win::IsWindow(ChildWindow));
  EXPECT_EQ(FindControl(ChildWindow), nullptr);
}

TEST_F(ControlsTest, AFreedChildLeavesItsParentAndItsWindowGoes) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* A = rtl::Create<TProbe>(Form);
  auto* B = rtl::Create<TGraphicProbe>(Form);
  auto* C = rtl::Create<TProbe>(Form);
  // The list type is spelled out because the pointers are of different probe types, from which a
  // braced list could not deduce a common element type.
  for (TControl* X : std::initializer_list<TControl*>{A, B, C}) X->SetParent(Form);
  ASSERT_EQ(Form->ControlCount(), 3);
  // The handle is fetched before the free, as A cannot be asked for it afterwards.
  win::HWND AWindow = A->GetHandle();
  A->Free();
  B->Free();
  EXPECT_FALSE(win::IsWindow(AWindow));
  // Three controls less the two freed leave one, both among the parent's controls and among the
  // owner's components. A freed control has to drop out of both lists, or the form would keep a
  // pointer to it.
  ASSERT_EQ(Form->ControlCount(), 1);
  EXPECT_EQ(Form->Controls(0), C);
  EXPECT_EQ(Form->ComponentCount(), 1);

  // Moving a control between parents keeps the lists in step.
  auto* Panel = rtl::Create<TProbe>(Form);
  Panel->SetParent(Form);
  // Only the parent changes here; the form still owns C. The form's direct children are then just
  // the panel, while ContainsControl also finds C one level down.
  C->SetParent(Panel);
  EXPECT_EQ(Form->ControlCount(), 1);
  EXPECT_EQ(Panel->Controls(0), C);
  EXPECT_TRUE(Form->ContainsControl(C));
  // C already sits inside Panel, so this would close a loop of parents, as would making Panel its
  // own parent; both must be refused.
  EXPECT_THROW(Panel->SetParent(C), rtl::EInvalidOperation);
  EXPECT_THROW(Panel->SetParent(Panel), rtl::EInvalidOperation);
}

TEST_F(ControlsTest, BoundsClientRectsAndScreenPoints) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(100, 50, 400, 300);
  auto* Panel = rtl::Create<TProbe>(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(10, 20, 200, 100);
  auto* G = rtl::Create<TGraphicProbe>(Form);
  G->SetParent(Panel);
  G->SetBounds(5, 6, 30, 10);
  EXPECT_EQ(Panel->GetClientRect(), rtl::TRect(0, 0, 200, 100));
  // Screen points add up the offsets along the parent chain: 100 + 10 + 5 + 1 = 116 across and 50
  // + 20 + 6 + 1 = 77 down. ClientToParent stops at the form, so its offset is left out: 10 + 5 =
  // 15 and 20 + 6 = 26.
  EXPECT_EQ(G->ClientToScreen(rtl::TPoint{1, 1}), (rtl::TPoint{116, 77}));
  EXPECT_EQ(G->ScreenToClient(rtl::TPoint{116, 77}), (rtl::TPoint{1, 1}));
  EXPECT_EQ(G->ClientToParent(rtl::TPoint{0, 0}, Form), (rtl::TPoint{15, 26}));
  // The window layer sees the same rectangles.
  rtl::TRect R;
  win::GetWindowRect(Panel->GetHandle(), &R);
  // The window rectangle is in screen coordinates: the panel starts at 100 + 10 and 50 + 20, and
  // its size of 200 by 100 gives the far corner.
  EXPECT_EQ(R, rtl::TRect(110, 70, 310, 170));
  Panel->SetWidth(250);
  win::GetWindowRect(Panel->GetHandle(), &R);
  EXPECT_EQ(R.Width(), 250);
  // The position is relative to the panel. G covers 5 to 35 across and 6 to 16 down, so 6,7 hits
  // it; where no child lies the answer is null, not the panel itself.
  EXPECT_EQ(Panel->ControlAtPos(rtl::TPoint{6, 7}), G);
  EXPECT_EQ(Panel->ControlAtPos(rtl::TPoint{50, 50}), nullptr);
}

TEST_F(ControlsTest, AlignedChildrenShareTheClientArea) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 200);
  auto* Top = rtl::Create<TProbe>(Form);
  auto* Left = rtl::Create<TProbe>(Form);
  auto* Client = rtl::Create<TProbe>(Form);
  Top->SetHeight(30);
  Left->SetWidth(40);
  for (TControl* C : std::initializer_list<TControl*>{Top, Left, Client}) C->SetParent(Form);
  // The alignments are set in the reverse of the order in which they take space. The result must
  // not depend on that: the top strip gets the full width, the left one the height below it, and
  // the client control what remains.
  Client->SetAlign(TAlign::alClient);
  Left->SetAlign(TAlign::alLeft);
  Top->SetAlign(TAlign::alTop);
  EXPECT_EQ(Top->GetBoundsRect(), rtl::TRect(0, 0, 300, 30));
  EXPECT_EQ(Left->GetBoundsRect(), rtl::TRect(0, 30, 40, 200));
  EXPECT_EQ(Client->GetBoundsRect(), rtl::TRect(40, 30, 300, 200));
  Form->SetBounds(0, 0, 400, 250);
  EXPECT_EQ(Client->GetBoundsRect(), rtl::TRect(40, 30, 400, 250));
  Top->Hide();
  // A hidden control gives up its strip, so the client area grows upwards by the 30 rows Top had.
  EXPECT_EQ(Client->GetBoundsRect(), rtl::TRect(40, 0, 400, 250));
}

TEST_F(ControlsTest, InvalidatedControlsArePaintedExactlyOnceByTheLoop) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* Panel = rtl::Create<TProbe>(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 0, 100, 60);
  auto* G = rtl::Create<TGraphicProbe>(Form);
  G->SetParent(Panel);
  G->SetBounds(10, 10, 20, 20);
  auto* Hidden = rtl::Create<TProbe>(Form);
  Hidden->SetParent(Form);
  Hidden->SetVisible(false);

  Panel->Invalidate();  // no window yet: nothing to paint
  Application->ProcessMessages();
  EXPECT_EQ(Panel->Paints, 0);

  Form->Show();
  Application->ProcessMessages();
  EXPECT_EQ(Panel->Paints, 1);
  EXPECT_EQ(G->Paints, 1);
  EXPECT_EQ(Hidden->Paints, 0);

  // Three requests before the loop runs must merge into one paint of the panel, with G painted
  // once as part of it. The next pass finds nothing left to paint.
  Panel->Invalidate();
  Panel->Invalidate();
  G->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(Panel->Paints, 2);
  EXPECT_EQ(G->Paints, 2);
  Application->ProcessMessages();
  EXPECT_EQ(Panel->Paints, 2);

  // A graphic control repaints its own rectangle on the parent; a child outside it is left alone.
  auto* Other = rtl::Create<TGraphicProbe>(Form);
  Other->SetParent(Panel);
  Other->SetBounds(60, 30, 20, 20);
  Application->ProcessMessages();
  // The counts are taken after Other's first paint has been flushed, so that only the Invalidate
  // below is measured.
  int PanelBefore = Panel->Paints, GBefore = G->Paints;
  Other->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(Panel->Paints, PanelBefore + 1);
  // The same area is seen in two coordinate systems: the panel's clip is Other's rectangle at
  // 60,30 within it, while Other's own clip starts at 0,0. G ends at 30,30 and does not overlap
  // it, so its count stays.
  EXPECT_EQ(Panel->LastClip, rtl::TRect(60, 30, 80, 50));
  EXPECT_EQ(Other->LastClip, rtl::TRect(0, 0, 20, 20));
  EXPECT_EQ(G->Paints, GBefore);

  // Repaint paints at once; a hidden control never paints.
  Panel->Repaint();
  // One paint more came from Other's Invalidate and one from Repaint, which is checked without
  // running the loop.
  EXPECT_EQ(Panel->Paints, PanelBefore + 2);
  Hidden->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(Hidden->Paints, 0);
  Hidden->Show();
  Application->ProcessMessages();
  EXPECT_EQ(Hidden->Paints, 1);
}

TEST_F(ControlsTest, MouseMessagesBecomeEventsClicksAndContextMenus) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(200, 100, 300, 200);
  auto* Panel = rtl::Create<TProbe>(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(10, 10, 200, 100);
  auto* G = rtl::Create<TGraphicProbe>(Form);
  G->SetParent(Panel);
  G->SetBounds(100, 50, 40, 20);
  auto* Popup = rtl::Create<TPopupMenu>(Form);
  Panel->SetPopupMenu(Popup);
  Form->Show();

  struct TRecorder {
    std::vector<std::string> Events;
    void Down(rtl::TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
      Events.push_back(Name(S) + " down " + std::to_string(static_cast<int>(B)) + " " + std::to_string(X) + "," +
                       std::to_string(Y) + (Sh.Contains(TShiftStateItem::ssShift) ? " shift" : ""));
    }
    void Up(rtl::TObject* S, TMouseButton, TShiftState, int, int) { Events.push_back(Name(S) + " up"); }
    void Click(rtl::TObject* S) { Events.push_back(Name(S) + " click"); }
    void Popped(rtl::TObject*) { Events.push_back("popup"); }
    // The cast is unchecked, which holds because the events are assigned only to components.
    static std::string Name(rtl::TObject* S) { return static_cast<rtl::TComponent*>(S)->GetName(); }
  } R;
  Panel->SetName("Panel");
  G->SetName("G");
  for (TControl* C : std::initializer_list<TControl*>{Panel, G}) {
    C->OnMouseDown = rtl::MakeMethod(&R, &TRecorder::Down);
    C->OnMouseUp = rtl::MakeMethod(&R, &TRecorder::Up);
    C->OnClick = rtl::MakeMethod(&R, &TRecorder::Click);
  }
  Popup->OnPopup = rtl::MakeMethod(&R, &TRecorder::Popped);

  win::SendKeyDown(win::VK_SHIFT);
  win::SendMouseClick(Panel->GetHandle(), win::TMouseButtonId::Left, rtl::TPoint{5, 6});
  win::SendKeyUp(win::VK_SHIFT);
  // The point is given relative to the panel, and G receives it less its own position: 105 - 100 =
  // 5 and 55 - 50 = 5.
  win::SendMouseClick(Panel->GetHandle(), win::TMouseButtonId::Left, rtl::TPoint{105, 55});  // over G
  win::SendMouseClick(Panel->GetHandle(), win::TMouseButtonId::Right, rtl::TPoint{20, 30});
  Application->ProcessMessages();
  // Only the first click carries the shift, although ProcessMessages is called after the key was
  // released. The right button gives down and up but no click, and opens the popup menu instead.
  EXPECT_EQ(R.Events, (std::vector<std::string>{"Panel down 0 5,6 shift", "Panel up", "Panel click", "G down 0 5,5",
                                                "G up", "G click", "Panel down 1 20,30", "Panel up", "popup"}));
  // The popup point is in screen coordinates: 200 + 10 + 20 = 230 and 100 + 10 + 30 = 140.
  EXPECT_EQ(Popup->GetPopupPoint(), (rtl::TPoint{230, 140}));
  EXPECT_EQ(Popup->GetPopupComponent(), Panel);
}

TEST_F(ControlsTest, KeysGoToTheFocusedControlWithTheShiftState) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  auto* A = rtl::Create<TProbe>(Form);
  auto* B = rtl::Create<TProbe>(Form);
  A->SetParent(Form);
  B->SetParent(Form);
  A->SetName("A");
  B->SetName("B");
  struct TRecorder {
    std::vector<std::string> Events;
    void KeyDown(rtl::TObject* S, uint16_t& Key, TShiftState Shift) {
      Events.push_back(Name(S) + " down " + std::to_string(Key) + (Shift.Contains(TShiftStateItem::ssShift) ? "+shift" : "") +
                       (Shift.Contains(TShiftStateItem::ssCtrl) ? "+ctrl" : ""));
      // Key is a reference, so setting it to zero tells the sender that the key has been used up;
      // the preview part below relies on this.
      if (Key == win::VK_F9) Key = 0;
    }
    void KeyPress(rtl::TObject* S, char16_t& Key) { Events.push_back(Name(S) + " char " + std::string(1, static_cast<char>(Key))); }
    void Enter(rtl::TObject* S) { Events.push_back(Name(S) + " enter"); }
    void Exit(rtl::TObject* S) { Events.push_back(Name(S) + " exit"); }
    static std::string Name(rtl::TObject* S) { return static_cast<rtl::TComponent*>(S)->GetName(); }
  } R;
  for (TWinControl* C : std::initializer_list<TWinControl*>{A, B}) {
    C->OnKeyDown = rtl::MakeMethod(&R, &TRecorder::KeyDown);
    C->OnKeyPress = rtl::MakeMethod(&R, &TRecorder::KeyPress);
    C->OnEnter = rtl::MakeMethod(&R, &TRecorder::Enter);
    C->OnExit = rtl::MakeMethod(&R, &TRecorder::Exit);
  }
  Form->SetActiveControl(B);  // before the form shows: it gets the focus with the form
  Form->Show();
  EXPECT_TRUE(B->Focused());
  EXPECT_EQ(Screen->GetActiveControl(), B);
  EXPECT_EQ(Screen->GetActiveForm(), Form);
  A->SetFocus();
  EXPECT_TRUE(A->Focused());
  EXPECT_EQ(Form->GetActiveControl(), A);

  win::SendKeyPress('Q', true);
  win::SendKeyPress('Q', false, true);
  Application->ProcessMessages();
  // The modifiers arrive as keys of their own, 16 for Shift and 17 for Ctrl, ahead of Q, which is
  // 81. With Ctrl the character is the control code 81 - 64 = 17, written \x11.
  EXPECT_EQ(R.Events, (std::vector<std::string>{"B enter", "B exit", "A enter", "A down 16+shift", "A down 81+shift",
                                                "A char Q", "A down 17+ctrl", "A down 81+ctrl", "A char \x11"}));

  // Key preview: the form sees the keys first and may take them.
  R.Events.clear();
  Form->SetKeyPreview(true);
  Form->OnKeyDown = rtl::MakeMethod(&R, &TRecorder::KeyDown);
  Form->SetName("Form");
  win::SendKeyPress(win::VK_F9);
  win::SendKeyPress(win::VK_F2);
  Application->ProcessMessages();
  // F9 is 120 and is zeroed by the form's handler, so A never sees it. F2 is 113 and passes
  // through the form to A.
  EXPECT_EQ(R.Events, (std::vector<std::string>{"Form down 120", "Form down 113", "A down 113"}));

  // Hiding the focused control moves the focus away from it.
  A->Hide();
  EXPECT_EQ(Form->GetActiveControl(), nullptr);
  EXPECT_FALSE(A->Focused());
  EXPECT_FALSE(A->CanFocus());
  // A hidden control cannot take the focus, so naming it as the active control is an error rather
  // than being ignored.
  EXPECT_THROW(Form->SetActiveControl(A), rtl::EInvalidOperation);
}

TEST_F(ControlsTest, FreeingTheFocusedControlOrItsFormLeavesNothingDangling) {
  auto* Form = rtl::Create<TForm>(nullptr);
  auto* Panel = rtl::Create<TProbe>(Form);
  Panel->SetParent(Form);
  auto* Inner = rtl::Create<TProbe>(Form);
  Inner->SetParent(Panel);
  Form->Show();
  Inner->SetFocus();
  ASSERT_EQ(Screen->GetActiveControl(), Inner);
  Panel->Free();  // takes Inner with it
  EXPECT_EQ(Form->GetActiveControl(), nullptr);
  EXPECT_EQ(Screen->GetActiveControl(), nullptr);
  // With the focused control gone the focus falls back to the form, which stays the active one.
  EXPECT_EQ(FindFocusedControl(), Form);
  EXPECT_EQ(Screen->GetActiveForm(), Form);
  Form->Free();
  EXPECT_EQ(Screen->GetActiveForm(), nullptr);
  EXPECT_EQ(win::GetFocus(), nullptr);
}

// The focus of a form docked into another is kept by the outer form; freeing the focused control
// must clear it there, not only in the docked form.
TEST_F(ControlsTest, FreeingTheFocusedControlOfADockedFormClearsTheOuterFormsFocus) {
  auto* Outer = Own(rtl::Create<TForm>(nullptr));
  auto* Inner = rtl::Create<TForm>(Outer);
  Inner->SetParent(Outer);
  Inner->SetVisible(true);
  auto* Edit = rtl::Create<TProbe>(Inner);
  Edit->SetParent(Inner);
  Outer->Show();
  Edit->SetFocus();
  ASSERT_EQ(Outer->GetActiveControl(), Edit);
  ASSERT_EQ(Screen->GetActiveControl(), Edit);
  Edit->Free();
  // Edit has been freed, so only its address is compared and nothing is read through it.
  EXPECT_NE(Outer->GetActiveControl(), static_cast<TWinControl*>(Edit));
  EXPECT_NE(Screen->GetActiveControl(), static_cast<TWinControl*>(Edit));
  EXPECT_EQ(Inner->GetActiveControl(), nullptr);
  Outer->SetFocus();  // asks its active control whether it can take the focus
  EXPECT_EQ(Screen->GetActiveCustomForm(), Outer);
}

TEST_F(ControlsTest, ASubclassedWindowProcSeesMessagesFirst) {
  auto* P = Own(rtl::Create<TProbe>(nullptr));
  // The hook keeps the previous procedure and passes on what it does not handle; without that call
  // the control would get no messages while hooked.
  struct THook {
    TWndMethod Old;
    int Seen = 0;
    void Proc(win::TMessage& M) {
      if (M.Msg == win::WM_USER + 5) {
        ++Seen;
        M.Result = 99;
        return;
      }
      Old(M);
    }
  } H;
  H.Old = P->GetWindowProc();
  P->SetWindowProc(rtl::MakeMethod(&H, &THook::Proc));
  EXPECT_EQ(P->Perform(win::WM_USER + 5, 0, 0), 99);
  P->Perform(win::WM_USER + 6, 0, 0);
  EXPECT_EQ(H.Seen, 1);
  // The probe saw only the second message, since the hook answered the first itself.
  EXPECT_EQ(P->Messages, std::vector<win::UINT>{win::WM_USER + 6});
  // An empty method takes the hook out, so the message that was counted before no longer reaches
  // it.
  P->SetWindowProc(TWndMethod());
  P->Perform(win::WM_USER + 5, 0, 0);
  EXPECT_EQ(H.Seen, 1);
}

}  // namespace
