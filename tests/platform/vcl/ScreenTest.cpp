#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "vcl/Forms.h"
#include "vcl/Mouse.h"
#include "win/Windows.h"

namespace {

using namespace vcl;
using ScreenTest = vcltest::VclTest;

TEST_F(ScreenTest, CursorsFontsAndTheMouse) {
  // A plug-in's cursors go under numbers of their own; stock numbers keep distinct handles.
  static const char Open = 0, Closed = 0;
  EXPECT_NE(Screen->GetCursors(crHandPoint), Screen->GetCursors(crArrow));
  EXPECT_EQ(Screen->GetCursors(700), Screen->GetCursors(crDefault));
  Screen->SetCursors(700, &Open);
  Screen->SetCursors(701, &Closed);
  EXPECT_EQ(Screen->GetCursors(700), &Open);
  EXPECT_EQ(Screen->GetCursors(701), &Closed);
  Screen->SetCursors(700, nullptr);
  EXPECT_EQ(Screen->GetCursors(700), Screen->GetCursors(crDefault));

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

}  // namespace
