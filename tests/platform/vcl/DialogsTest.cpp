/*
 * Runs message boxes, input queries, file and colour dialogs and modal forms without a user. A
 * TScriptedResponder holds the expected dialogs with their answers, and a TDialogResponderScope
 * puts it in charge; the script must be filled in the order the dialogs will appear. A dialog that
 * does not fit the script, or comes when there is none, must throw EUnexpectedDialog.
 */
#include <gtest/gtest.h>

#include <string>

#include "VclTestSupport.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Method.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

using namespace vcl;
using DialogsTest = vcltest::VclTest;

TEST_F(DialogsTest, AScriptedUserAnswersTheDialogsInOrder) {
  TScriptedResponder User;
  User.ExpectMessage("Delete the map", mrYes)
      .ExpectInput("Name", "Harbour")
      .ExpectInput("Name", "ignored", false)
      .ExpectFile(TDialogKind::dkSaveFile, "", "/tmp/map")
      .ExpectColor("", clRed);
  TDialogResponderScope Scope(&User);

  EXPECT_EQ(MessageDlg("Delete the map?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), mrYes);
  std::string Name = "old";
  EXPECT_TRUE(InputQuery("Rename", "Name:", Name));
  EXPECT_EQ(Name, "Harbour");
  // A cancelled InputBox returns the default it was given, not the scripted text "ignored".
  EXPECT_EQ(InputBox("Rename", "Name:", "kept"), "kept");  // cancelled
  auto* Save = Own(rtl::Create<TSaveDialog>(nullptr));
  Save->SetDefaultExt("xml");
  ASSERT_TRUE(Save->Execute());
  // The scripted name has no extension, so the default one is appended.
  EXPECT_EQ(Save->GetFileName(), "/tmp/map.xml");
  auto* Colour = Own(rtl::Create<TColorDialog>(nullptr));
  ASSERT_TRUE(Colour->Execute());
  EXPECT_EQ(Colour->GetColor(), clRed);
  EXPECT_TRUE(User.AllAnswered());
  EXPECT_EQ(User.Seen().size(), 5u);
}

TEST_F(DialogsTest, AnUnexpectedDialogFailsWithItsText) {
  // Nobody to answer at all.
  try {
    ShowMessage("Saved to disk");
    FAIL() << "no failure";
  } catch (const EUnexpectedDialog& E) {
    EXPECT_NE(std::string(E.Message()).find("Saved to disk"), std::string::npos);
  }
  // A script expecting something else.
  TScriptedResponder User;
  User.ExpectInput("Name", "x");
  TDialogResponderScope Scope(&User);
  try {
    MessageBox("Overwrite the file?", "Confirm", MB_YESNO);
    FAIL() << "no failure";
  } catch (const EUnexpectedDialog& E) {
    EXPECT_NE(std::string(E.Message()).find("Overwrite the file?"), std::string::npos);
    EXPECT_NE(std::string(E.Message()).find("expected input \"Name\""), std::string::npos);
  }
  // The mismatch does not use up the expectation, so it is still pending.
  EXPECT_EQ(User.Pending().size(), 1u);
}

// A modal form of the kind the Parts show: an edit and OK / Cancel buttons, and a close query that
// refuses an empty name.
class TNameForm : public TForm {
  OV_CLASS(TNameForm, TForm)
public:
  explicit TNameForm(rtl::TComponent* AOwner = nullptr) : TForm(AOwner) {
    SetName("NameForm");
    SetCaption("Connect maps");
    Edit = rtl::Create<TEdit>(this);
    Edit->SetParent(this);
    Ok = rtl::Create<TButton>(this);
    Ok->SetParent(this);
    Ok->SetModalResult(mrOk);
    OnCloseQuery = rtl::MakeMethod(this, &TNameForm::Query);
  }
  // Only closing with OK and an empty edit is refused; other results close the form whatever the
  // text.
  void Query(rtl::TObject*, bool& CanClose) { CanClose = GetModalResult() != mrOk || !Edit->GetText().empty(); }
  TEdit* Edit;
  TButton* Ok;
};
OV_DEFINE_CLASS(TNameForm, "DialogsTest") {}

TEST_F(DialogsTest, AModalFormIsDrivenByTheScriptAndARefusedCloseAsksAgain) {
  auto* Form = Own(rtl::Create<TNameForm>(nullptr));
  TScriptedResponder User;
  // The first entry finds the form by its component name, the second by its class name. Both
  // return mrNone, leaving the result to the click on OK. The refused close keeps ShowModal
  // running, so the responder is asked again and the second entry supplies the text.
  User.ExpectForm("NameForm", [](TCustomForm* F) {
        static_cast<TNameForm*>(F)->Ok->Click();  // empty name: the close is refused
        return mrNone;
      })
      .ExpectForm("TNameForm", [](TCustomForm* F) {
        auto* N = static_cast<TNameForm*>(F);
        EXPECT_TRUE(N->GetVisible());
        N->Edit->SetText("Harbour");
        N->Ok->Click();
        return mrNone;
      });
  TDialogResponderScope Scope(&User);
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_FALSE(Form->GetVisible());
  EXPECT_TRUE(User.AllAnswered());
  // A form the script does not expect fails, and is hidden again.
  EXPECT_THROW(Form->ShowModal(), EUnexpectedDialog);
  EXPECT_FALSE(Form->GetVisible());
  EXPECT_FALSE(Form->IsModal());
}

}  // namespace
