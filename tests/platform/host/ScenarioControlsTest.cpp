// The scenario commands that drive a modal form as a user does: a block of lines that runs while the
// form is shown, actions, focus, keys, typed text, mouse gestures on a control, tabs, and the prints
// of what the controls show.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "HostTestSupport.h"
#include "host/Scenario.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {

using hosttest::TLog;

// A form with an edit, a panel that logs its mouse events, a counting action on Ctrl+K, two tabs and
// a tree; it asks before it closes.
class TDrivenForm : public vcl::TForm {
  OV_CLASS(TDrivenForm, vcl::TForm)
public:
  // The form has no owner, so the test must free it. The form in turn owns the controls made here,
  // while SetParent separately decides where they are shown.
  explicit TDrivenForm(TLog* ALog) : vcl::TForm(nullptr), Log(ALog) {
    // The nested block of the scenario finds the form by this name, the outer one by its class
    // name.
    SetName("DrivenForm");
    SetBounds(0, 0, 400, 300);
    Edit = rtl::Create<vcl::TEdit>(this);
    Edit->SetName("NameEdit");
    Edit->SetParent(this);
    Edit->SetBounds(8, 8, 120, 22);
    auto* Label = rtl::Create<vcl::TLabel>(this);
    Label->SetParent(this);
    // The edit that follows gets no name. The scenario reaches it as @Width, which is this caption
    // without its ampersand.
    Label->SetCaption("&Width");
    Width = rtl::Create<vcl::TEdit>(this);
    Width->SetParent(this);
    Width->SetBounds(260, 8, 60, 22);
    // Has no name either: the mouse commands address it by class, which works because it is the
    // form's only TPanel.
    Pad = rtl::Create<vcl::TPanel>(this);
    Pad->SetParent(this);
    Pad->SetBounds(8, 40, 200, 100);
    Pad->OnMouseDown = rtl::MakeMethod(this, &TDrivenForm::Down);
    Pad->OnMouseUp = rtl::MakeMethod(this, &TDrivenForm::Up);
    auto* Actions = rtl::Create<vcl::TActionList>(this);
    Count = rtl::Create<vcl::TAction>(this);
    Count->SetName("CountAction");
    Count->SetActionList(Actions);
    // Pressing Ctrl+K and running CountAction by name both end in the same handler, so the test
    // expects "counted" twice.
    Count->SetShortCut(vcl::ShortCut('K', {vcl::TShiftStateItem::ssCtrl}));
    Count->OnExecute = rtl::MakeMethod(this, &TDrivenForm::Counted);
    Pages = rtl::Create<vcl::TPageControl>(this);
    Pages->SetName("Pages");
    Pages->SetParent(this);
    Pages->SetBounds(220, 40, 170, 100);
    for (const char* Caption : {"First", "Second"}) {
      auto* Sheet = rtl::Create<vcl::TTabSheet>(Pages);
      Sheet->SetPageControl(Pages);
      Sheet->SetCaption(Caption);
    }
    Tree = rtl::Create<vcl::TTreeView>(this);
    Tree->SetName("Tree");
    Tree->SetParent(this);
    Tree->SetBounds(8, 150, 200, 100);
    vcl::TTreeNode* Root = Tree->GetItems()->Add(nullptr, "Scene");
    Tree->GetItems()->AddChild(Root, "Map 0");
    OnCloseQuery = rtl::MakeMethod(this, &TDrivenForm::CloseQuery);
  }
  void Down(rtl::TObject*, vcl::TMouseButton B, vcl::TShiftState, int X, int Y) {
    // Any button but the right one is logged as left.
    Log->push_back(std::string(B == vcl::TMouseButton::mbRight ? "right" : "left") + " down " + std::to_string(X) + "," +
                   std::to_string(Y));
  }
  void Up(rtl::TObject*, vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
    Log->push_back("up " + std::to_string(X) + "," + std::to_string(Y));
  }
  void Counted(rtl::TObject*) { Log->push_back("counted"); }
  void CloseQuery(rtl::TObject*, bool& CanClose) {
    // The question quotes the edit's text, so the scenario's expected message "Keep Hall 2?" also
    // proves that the typed text arrived.
    const int Answer = vcl::MessageDlg("Keep " + Edit->GetText() + "?", vcl::TMsgDlgType::mtConfirmation,
                                       {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo, vcl::TMsgDlgBtn::mbCancel});
    // Cancel keeps the form open, while Yes and No both let it close.
    CanClose = Answer != vcl::mrCancel;
    // Makes the answer the form's modal result, which is how ShowModal comes to return mrYes in
    // the test. After a refusal the result is left alone.
    if (CanClose) SetModalResult(Answer);
  }
  TLog* Log;
  vcl::TEdit* Edit;
  vcl::TEdit* Width;
  vcl::TPanel* Pad;
  vcl::TAction* Count;
  vcl::TPageControl* Pages;
  vcl::TTreeView* Tree;
};
OV_DEFINE_CLASS(TDrivenForm, "ScenarioControlsTest") {}

using ScenarioControls = hosttest::HostTest;

TEST_F(ScenarioControls, AModalBlockDrivesTheShownFormAndItsCloseQuestion) {
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  std::istringstream In(R"(modal TDrivenForm
  focus NameEdit
  enter Hall 2
  focus @Width
  enter 12.5
  press Ctrl+K
  action CountAction
  mouse TPanel drag 10 10 60 30
  mouse TPanel right-click 5 6
  tab Pages Second
  print control NameEdit
  print tabs Pages
  print tree Tree
  # The first close is refused; the block of the second show closes it for good.
  dialog message "Keep Hall 2?" cancel
  modal DrivenForm
    dialog message "Keep Hall 2?" yes
  end
end
)");
  // The form doesn't exist yet, so Run only takes in the block. Its lines are carried out later,
  // inside ShowModal, which is why the scenario object has to stay alive until then.
  Scenario.Run(In, "driven.scenario");
  auto* Form = new TDrivenForm(&Log);
  EXPECT_EQ(Form->ShowModal(), vcl::mrYes);
  EXPECT_EQ(Form->Width->GetText(), "12.5");
  // The drag from 10,10 to 60,30 shows only its two ends, since the panel has no handler for
  // moves. The right click goes down and up at the same point, 5,6.
  EXPECT_EQ(Log, (TLog{"counted", "counted", "left down 10,10", "up 60,30", "right down 5,6", "up 5,6"}));
  // The prints come out in block order and show the state at that moment: the second tab is active
  // because the tab command ran before them, and a child node is indented by two spaces.
  EXPECT_EQ(Out.str(), "control NameEdit \"Hall 2\"\n"
                       "tab \"First\"\ntab \"Second\" (active)\n"
                       "Scene\n  Map 0\n");
  Form->Free();

  // A failing line inside a block names its own line; a block needs its end.
  const struct {
    const char* Text;
    const char* Error;
  } Bad[] = {{"modal TDrivenForm\n  action NoSuchAction\nend\n", "bad.scenario:2: no shown form has a component"},
             {"modal TDrivenForm\n  focus NameEdit\n", "bad.scenario:1: the block of 'modal' has no 'end'"},
             {"end\n", "bad.scenario:1: 'end' without a block"}};
  for (const auto& B : Bad) {
    std::istringstream Lines(B.Text);
    auto* Again = new TDrivenForm(&Log);
    try {
      // Both calls belong in the try: a wrong command within a block fails only when ShowModal
      // carries it out, while a badly formed text can be refused while it is read.
      Scenario.Run(Lines, "bad.scenario");
      Again->ShowModal();
      ADD_FAILURE() << B.Text;
    } catch (const std::exception& E) {
      // Searching backwards from position 0 can match only at the start, so this compares a prefix
      // and leaves the rest of the message open.
      EXPECT_EQ(std::string(E.what()).rfind(B.Error, 0), 0u) << E.what();
    }
    // Placed after the catch so that the form is freed whether or not an exception came.
    Again->Free();
  }
  // The responder is set through a free function rather than on the scenario, so it is cleared
  // here to leave none behind for later tests.
  vcl::SetDialogResponder(nullptr);
}

}  // namespace
