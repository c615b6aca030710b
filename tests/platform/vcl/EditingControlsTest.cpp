// Controls the user types into or presses: editable and list combo boxes, the buttoned edit, bit
// buttons with the dialog keys, and the file open dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "gfx/Image.h"
#include "rtl/Method.h"
#include "rtl/Threads.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace {

using namespace vcl;

class EditingControlsTest : public vcltest::VclTest {
public:
  void Note(rtl::TObject* Sender) {
    if (auto* C = dynamic_cast<TComboBox*>(Sender))
      Log.push_back("change " + C->GetText() + " [" + C->GetSelText() + "] " + std::to_string(C->GetItemIndex()));
    else
      Log.push_back(static_cast<rtl::TComponent*>(Sender)->GetName());
  }
  rtl::TNotifyEvent Event() { return rtl::MakeMethod(static_cast<EditingControlsTest*>(this), &EditingControlsTest::Note); }
  void Type(const std::string& Text) {
    win::SendText(Text);
    Application->ProcessMessages();
  }
  void Key(win::WORD VK) {
    win::SendKeyPress(VK);
    Application->ProcessMessages();
  }
  TForm* ShownForm() {
    auto* Form = Own(rtl::Create<TForm>(nullptr));
    Form->SetBounds(0, 0, 300, 200);
    Form->Show();
    return Form;
  }
  std::vector<std::string> Log;
};

TEST_F(EditingControlsTest, TypingInAComboChangesItsTextWithEachKeyAndCompletesFromTheItems) {
  TForm* Form = ShownForm();
  auto* Combo = rtl::Create<TComboBox>(Form);
  Combo->SetParent(Form);
  for (const char* S : {"Meters", "Centimeters", "Inches"}) Combo->GetItems()->Add(S);
  Combo->OnChange = Event();
  Combo->SetFocus();
  Type("ce");
  // The typed letters keep their case; the rest of the matching item is selected.
  EXPECT_EQ(Log, (std::vector<std::string>{"change centimeters [entimeters] 1", "change centimeters [ntimeters] 1"}));
  Log.clear();
  Type("x");  // replaces the completion; nothing matches any more
  EXPECT_EQ(Log, (std::vector<std::string>{"change cex [] -1"}));
  Key(win::VK_BACK);
  EXPECT_EQ(Combo->GetText(), "ce");
  EXPECT_EQ(Combo->GetItemIndex(), -1);  // a backspace completes nothing
  Type("n");
  EXPECT_EQ(Combo->GetText(), "centimeters");
  EXPECT_EQ(Combo->GetSelText(), "timeters");
  // Backspace takes the completion away first, then a letter.
  Key(win::VK_BACK);
  EXPECT_EQ(Combo->GetText(), "cen");
  Key(win::VK_BACK);
  EXPECT_EQ(Combo->GetText(), "ce");
  // Off, the text is only what was typed.
  Combo->SetAutoComplete(false);
  Combo->SetText("");
  Type("in");
  EXPECT_EQ(Combo->GetText(), "in");
  EXPECT_EQ(Combo->GetItemIndex(), -1);

  // A list combo takes no text: a letter picks the next item starting with it, as the user's choice.
  Combo->SetStyle(TComboBoxStyle::csDropDownList);
  Combo->SetItemIndex(0);
  Log.clear();
  Type("i");
  EXPECT_EQ(Combo->GetItemIndex(), 2);
  EXPECT_EQ(Log, (std::vector<std::string>{"change Inches [] 2"}));
  Type("q");
  EXPECT_EQ(Combo->GetItemIndex(), 2);
}

TEST_F(EditingControlsTest, AButtonedEditReportsClicksOnItsLeftButtonAndKeepsTheTextBesideIt) {
  TForm* Form = ShownForm();
  auto* Images = rtl::Create<TImageList>(Form);
  auto* Glyph = Own(rtl::Create<TBitmap>(16, 16));
  Glyph->Fill(clFuchsia);
  Images->Add(Glyph);
  auto* Edit = rtl::Create<TButtonedEdit>(Form);
  Edit->SetName("Filter");
  Edit->SetParent(Form);
  Edit->SetBounds(10, 10, 150, 23);
  Edit->SetImages(Images);
  Edit->GetLeftButton()->SetImageIndex(0);
  Edit->OnLeftButtonClick = Event();
  Edit->SetText("abc");
  // Hidden, the button takes no room and no clicks.
  win::SendMouseClick(Edit->GetHandle(), win::TMouseButtonId::Left, {8, 10});
  Application->ProcessMessages();
  EXPECT_TRUE(Log.empty());
  Edit->GetLeftButton()->SetVisible(true);
  EXPECT_EQ(Edit->GetLeftButton()->BoundsRect(), rtl::TRect(1, 1, 21, 22));
  win::SendMouseClick(Edit->GetHandle(), win::TMouseButtonId::Left, {8, 10});
  win::SendMouseClick(Edit->GetHandle(), win::TMouseButtonId::Left, {80, 10});  // on the text
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"Filter"}));
  EXPECT_EQ(Edit->GetText(), "abc");

  const gfx::TImage* Pixels = Edit->GetWindowImage();
  ASSERT_NE(Pixels, nullptr);
  EXPECT_EQ(Pixels->Pixel(3 + 8, 11), ColorToARGB(clFuchsia));
  // The text starts right of the button: nothing dark left of it.
  bool DarkBeforeButtonEnd = false, DarkAfter = false;
  for (int Y = 0; Y < 23; ++Y)
    for (int X = 0; X < 150; ++X) {
      const uint32_t P = Pixels->Pixel(X, Y);
      const bool Dark = gfx::RedOf(P) < 100 && gfx::GreenOf(P) < 100 && gfx::BlueOf(P) < 100;
      if (Dark && X > 2 && X < 21 && Y > 2 && Y < 20) DarkBeforeButtonEnd = true;
      if (Dark && X >= 22 && X < 60) DarkAfter = true;
    }
  EXPECT_FALSE(DarkBeforeButtonEnd);
  EXPECT_TRUE(DarkAfter);
}

TEST_F(EditingControlsTest, BitButtonKindsAnswerEnterAndEscapeAndCloseTheModalForm) {
  TForm* Form = Own(rtl::Create<TForm>(nullptr));
  Form->SetBounds(0, 0, 300, 200);
  auto* Edit = rtl::Create<TEdit>(Form);
  Edit->SetParent(Form);
  auto* Ok = rtl::Create<TBitBtn>(Form);
  Ok->SetParent(Form);
  Ok->SetBounds(120, 150, 75, 25);
  Ok->SetKind(TBitBtnKind::bkOK);
  auto* Cancel = rtl::Create<TBitBtn>(Form);
  Cancel->SetParent(Form);
  Cancel->SetBounds(200, 150, 75, 25);
  Cancel->SetKind(TBitBtnKind::bkCancel);
  EXPECT_EQ(Ok->GetCaption(), "OK");
  EXPECT_EQ(Ok->GetModalResult(), mrOk);
  EXPECT_TRUE(Ok->GetDefault());
  EXPECT_EQ(Cancel->GetCaption(), "Cancel");
  EXPECT_EQ(Cancel->GetModalResult(), mrCancel);
  EXPECT_TRUE(Cancel->GetCancel());

  struct TCase {
    win::WORD Key;
    TModalResult Result;
  };
  for (const TCase& C : {TCase{win::VK_RETURN, mrOk}, TCase{win::VK_ESCAPE, mrCancel}}) {
    // The user opens the dialog, types into the edit and presses the key.
    rtl::TThread::ForceQueue(nullptr, [&] {
      Edit->SetFocus();
      win::SendText("x");
      win::SendKeyPress(C.Key);
    });
    EXPECT_EQ(Form->ShowModal(), C.Result) << C.Key;
    EXPECT_EQ(Edit->GetText(), "x");
    Edit->SetText("");
  }
  // A disabled default button leaves Enter alone.
  Form->Show();
  Ok->SetEnabled(false);
  Edit->SetFocus();
  Form->SetModalResult(mrNone);
  Key(win::VK_RETURN);
  EXPECT_EQ(Form->GetModalResult(), mrNone);

  // The glyphs: a green tick on OK, a red cross on Cancel, left of the caption.
  Ok->SetEnabled(true);
  Application->ProcessMessages();
  auto HasColour = [](const gfx::TImage* I, uint32_t C) {
    for (int Y = 0; I && Y < I->Height(); ++Y)
      for (int X = 0; X < 25; ++X)
        if (I->Pixel(X, Y) == C) return true;
    return false;
  };
  EXPECT_TRUE(HasColour(Ok->GetWindowImage(), ColorToARGB(clGreen)));
  EXPECT_TRUE(HasColour(Cancel->GetWindowImage(), ColorToARGB(clRed)));
}

TEST_F(EditingControlsTest, TheFileOpenDialogOffersItsTypesAndAnswersTheChosenFiles) {
  TScriptedResponder User;
  User.ExpectFile(TDialogKind::dkOpenFile, "Map project", "/maps/floor1\n/maps/floor2.xml")
      .ExpectFile(TDialogKind::dkOpenFile, "", "/maps/a\n/maps/b")
      .ExpectFile(TDialogKind::dkOpenFile, "", "/maps/c", false);
  TDialogResponderScope Scope(&User);
  auto* Dialog = Own(rtl::Create<TFileOpenDialog>(nullptr));
  Dialog->AddFileType("Map project", "*.xml");
  Dialog->AddFileType("All files", "*.*");
  Dialog->SetDefaultExtension("xml");
  EXPECT_EQ(Dialog->FilterText(), "Map project|*.xml|All files|*.*");
  // One file unless several may be chosen; names without an extension get the default one.
  ASSERT_TRUE(Dialog->Execute());
  EXPECT_EQ(Dialog->GetFileName(), "/maps/floor1.xml");
  EXPECT_EQ(Dialog->GetFiles()->GetCount(), 1);
  Dialog->SetOptions(Dialog->GetOptions() + TFileDialogOption::fdoAllowMultiSelect);
  ASSERT_TRUE(Dialog->Execute());
  ASSERT_EQ(Dialog->GetFiles()->GetCount(), 2);
  EXPECT_EQ(Dialog->GetFiles()->Get(1), "/maps/b.xml");
  // Cancel keeps what was chosen before.
  EXPECT_FALSE(Dialog->Execute());
  EXPECT_EQ(Dialog->GetFileName(), "/maps/a.xml");
  EXPECT_TRUE(User.AllAnswered());
}

}  // namespace
