#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "vcl/Forms.h"
#include "vcl/Mouse.h"
#include "win/Cursors.h"
#include "win/Windows.h"

namespace {

using namespace vcl;
using ScreenTest = vcltest::VclTest;

TEST_F(ScreenTest, CursorsFontsAndTheMouse) {
  // A plug-in's cursors go under numbers of their own; stock numbers answer the system's cursors.
  win::HCURSOR Open = win::LoadCursorW(nullptr, win::IDC_HELP), Closed = win::LoadCursorW(nullptr, win::IDC_CROSS);
  EXPECT_EQ(Screen->GetCursors(crHandPoint), win::LoadCursorW(nullptr, win::IDC_HAND));
  EXPECT_EQ(Screen->GetCursors(crDefault), win::LoadCursorW(nullptr, win::IDC_ARROW));
  EXPECT_EQ(Screen->GetCursors(crNone), nullptr);
  EXPECT_EQ(Screen->GetCursors(700), Screen->GetCursors(crDefault));
  Screen->SetCursors(700, Open);
  Screen->SetCursors(701, Closed);
  EXPECT_EQ(Screen->GetCursors(700), Open);
  EXPECT_EQ(Screen->GetCursors(701), Closed);
  Screen->SetCursors(700, nullptr);
  EXPECT_EQ(Screen->GetCursors(700), Screen->GetCursors(crDefault));

  // The system fonts: 9 points at the screen's 96 pixels per inch, 12 pixels high.
  EXPECT_EQ(Screen->GetPixelsPerInch(), 96);
  EXPECT_EQ(Screen->GetMessageFont()->GetName(), "Segoe UI");
  EXPECT_EQ(Screen->GetMessageFont()->GetHeight(), -12);
  EXPECT_EQ(Screen->GetCaptionFont()->GetSize(), 9);

  // The installed font the pictures use is listed.
  EXPECT_GE(Screen->GetFonts()->IndexOf("DejaVu Sans"), 0);

  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(100, 50, 200, 100);
  Form->Show();
  win::SendMouseMove(Form->GetHandle(), {10, 20});
  EXPECT_EQ(Mouse->GetCursorPos(), Form->ClientToScreen(rtl::TPoint{10, 20}));
  Mouse->SetCapture(Form->GetHandle());
  EXPECT_EQ(Mouse->GetCapture(), Form->GetHandle());
  Mouse->SetCapture(nullptr);
  EXPECT_EQ(Mouse->GetCapture(), nullptr);
}

TEST_F(ScreenTest, TheCursorShownFollowsTheControlUnderTheMouseAndTheScreensCursor) {
  auto* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(100, 50, 200, 100);
  auto* Panel = rtl::Create<vcltest::TProbe>(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 0, 100, 100);
  Panel->SetCursor(crSizeWE);
  auto* Inner = rtl::Create<vcltest::TGraphicProbe>(Form);
  Inner->SetParent(Panel);  // crDefault: its parent's cursor shows
  Form->Show();
  Application->ProcessMessages();
  auto Shown = [] { return win::GetCursorId(win::GetCursor()); };
  auto Move = [](TWinControl* Over, rtl::TPoint P) {
    win::SendMouseMove(Over->GetHandle(), P);
    Application->ProcessMessages();
  };

  Move(Form, {150, 20});
  EXPECT_EQ(Shown(), win::IDC_ARROW);
  Move(Panel, {60, 60});
  EXPECT_EQ(Shown(), win::IDC_SIZEWE);
  Move(Panel, {5, 5});  // over the graphic child
  EXPECT_EQ(Shown(), win::IDC_SIZEWE);
  // Changing the cursor of the control under the mouse shows at once.
  Panel->SetCursor(crHandPoint);
  EXPECT_EQ(Shown(), win::IDC_HAND);
  // The screen's cursor wins over every control's until it is crDefault again.
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(Shown(), win::IDC_WAIT);
  Move(Form, {150, 20});
  EXPECT_EQ(Shown(), win::IDC_WAIT);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(Shown(), win::IDC_ARROW);
}

}  // namespace
