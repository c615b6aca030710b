#pragma once
// The property pane as the user meets it: a shown form with the pane's scroll box and a box elsewhere
// to move the focus to, input through the keyboard and mouse, dialogs answered by a scripted responder
// (an unexpected one fails the test), and the changes the panels report, in order.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "beacon/components/BeaconUnitsTest.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "rtl/Method.h"
#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Frames.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace wardling::editor::test {

// The user's number format for a scope.
class TDecimalSeparatorScope {
public:
  explicit TDecimalSeparatorScope(char ASeparator) : FSaved(rtl::FormatSettings()) {
    rtl::TFormatSettings S = FSaved;
    S.DecimalSeparator = ASeparator;
    S.ThousandSeparator = ASeparator == ',' ? '.' : ',';
    rtl::SetFormatSettings(S);
  }
  ~TDecimalSeparatorScope() { rtl::SetFormatSettings(FSaved); }

private:
  rtl::TFormatSettings FSaved;
};

inline void Pump() { vcl::Application->ProcessMessages(); }

class PropertyPaneTest : public wardling::test::BeaconUnitsTest {
protected:
  void SetUp() override {
    BeaconUnitsTest::SetUp();
    Pump();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    vcl::Application->ClearShownExceptions();
    Responder.emplace();
    ResponderScope.emplace(&*Responder);
    Form = rtl::Create<vcl::TForm>(nullptr);
    Form->SetName("PaneForm");
    Form->SetBounds(0, 0, 320, 640);
    Box = rtl::Create<vcl::TScrollBox>(Form);
    Box->SetParent(Form);
    Box->SetAlign(vcl::TAlign::alClient);
    Elsewhere = rtl::Create<vcl::TEdit>(Form);
    Elsewhere->SetParent(Form);
    Elsewhere->SetAlign(vcl::TAlign::alBottom);
    Form->Show();
    Pump();
  }

  void TearDown() override {
    Form->Free();
    Pump();
    FinalizeWardlingEditorCustomControls();
    EXPECT_TRUE(Responder->AllAnswered()) << ::testing::PrintToString(Responder->Pending());
    EXPECT_TRUE(vcl::Application->ShownExceptions().empty())
        << ::testing::PrintToString(vcl::Application->ShownExceptions());
    vcl::Application->ClearShownExceptions();
    ResponderScope.reset();
    Responder.reset();
    win::ClearMessageQueueForTesting();
    win::ResetInputStateForTesting();
    BeaconUnitsTest::TearDown();
  }

  // A panel of the pane, captioned AName, reporting to Changes.
  template <class T>
  T* Panel(const std::string& AName) {
    T* P = rtl::Create<T>(nullptr);
    P->SetParent(Box);
    P->SetAlign(vcl::TAlign::alTop);
    P->SetLabelString(AName);
    P->SetOnChange(Handler());
    Pump();
    return P;
  }
  TPropertyControl::TChangeEvent Handler() { return rtl::MakeMethod(this, &PropertyPaneTest::Changed); }
  void Changed(TPropertyControl* Sender) {
    Changes.push_back(Sender);
    if (OnChanged) OnChanged(Sender);
  }

  // Focuses the box, takes its text away key by key and types AText.
  void Retype(vcl::TWinControl* ABox, const std::string& AText) {
    ABox->SetFocus();
    Pump();
    for (size_t I = rtl::Utf8Length(ABox->GetText()); I > 0; --I) win::SendKeyPress(win::VK_BACK);
    win::SendText(AText);
    Pump();
  }
  void Key(win::WORD VK, bool Shift = false, bool Ctrl = false) {
    win::SendKeyPress(VK, Shift, Ctrl);
    Pump();
  }
  void Leave() {
    Elsewhere->SetFocus();
    Pump();
  }

  std::optional<vcl::TScriptedResponder> Responder;
  std::optional<vcl::TDialogResponderScope> ResponderScope;
  vcl::TForm* Form = nullptr;
  vcl::TScrollBox* Box = nullptr;
  vcl::TEdit* Elsewhere = nullptr;
  std::vector<TPropertyControl*> Changes;
  std::function<void(TPropertyControl*)> OnChanged;
};

}  // namespace wardling::editor::test
