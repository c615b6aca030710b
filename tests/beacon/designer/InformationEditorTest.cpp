// The information editor run modally as the key/value panel runs it, the scripted user typing through
// the grid with Tab and Enter and using the Insert and Delete shortcuts; what comes back is the list
// the panel stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PropertyPaneFixture.h"
#include "beacon/designer/BeaconWardlingInformationEditor.h"

namespace wardling::editor::test {
namespace {

using TList = std::vector<TDescriptionPair>;

class InformationEditorTest : public PropertyPaneTest {
protected:
  // Opens the editor on AList, lets the user act on it and answers what the dialog gives back (the
  // list after OK, nothing after Cancel), as the key/value panel reads it.
  TList Run(const TList& AList, const std::function<void(TFrInformationEditor*)>& User,
            vcl::TModalResult Answer = vcl::mrOk) {
    auto* Dialog = rtl::Create<TFrInformationEditor>(nullptr);
    Dialog->SetPropertyList(AList);
    Responder->ExpectForm("Information editor", [&](vcl::TCustomForm* F) {
      EXPECT_TRUE(Dialog->SgProperties->Focused());
      User(static_cast<TFrInformationEditor*>(F));
      return Answer;
    });
    TList Out;
    if (Dialog->ShowModal() == vcl::mrOk) Out = Dialog->GetPropertyList();
    Dialog->Free();
    return Out;
  }
  static void Type(const std::string& AText) {
    win::SendText(AText);
    Pump();
  }
  static void Press(win::WORD VK, bool Ctrl = false) {
    win::SendKeyPress(VK, false, Ctrl);
    Pump();
  }
};

TEST_F(InformationEditorTest, AListIsTypedKeyTabValueAndGrowsAtItsEndWithoutATrailingEmptyPair) {
  const TList Got = Run({}, [](TFrInformationEditor* E) {
    EXPECT_EQ(E->SgProperties->GetRowCount(), 1);
    Type("floor");
    Press(win::VK_TAB);
    Type("1");
    Press(win::VK_TAB);  // a new row at the end, its key cell current
    EXPECT_EQ(E->SgProperties->GetRowCount(), 2);
    EXPECT_EQ(E->SgProperties->GetCol(), 0);
    Type("use");
    Press(win::VK_RETURN);
    Type("lab");
    Press(win::VK_RETURN);  // Enter walks as Tab does and presses no button
    EXPECT_EQ(E->GetModalResult(), vcl::mrNone);
    EXPECT_EQ(E->SgProperties->GetRowCount(), 3);
  });
  EXPECT_EQ(Got, (TList{{"floor", "1"}, {"use", "lab"}}));
}

TEST_F(InformationEditorTest, EmptyCellsAndDuplicateKeysComeBackAsTyped) {
  EXPECT_EQ(Run({}, [](TFrInformationEditor*) {}), TList{});
  const TList OnlyValue = Run({}, [](TFrInformationEditor*) {
    Press(win::VK_TAB);
    Type("value only");
  });
  EXPECT_EQ(OnlyValue, (TList{{"", "value only"}}));
  const TList Twice = {{"k", "1"}, {"k", "2"}, {"key only", ""}};
  EXPECT_EQ(Run(Twice, [](TFrInformationEditor*) {}), Twice);
  EXPECT_EQ(Run(Twice, [](TFrInformationEditor*) { Type("lost"); }, vcl::mrCancel), TList{});
}

TEST_F(InformationEditorTest, TheShortcutsAppendAtTheEndAndDeleteTheCurrentRow) {
  const TList Three = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  const TList Deleted = Run(Three, [](TFrInformationEditor* E) {
    E->SgProperties->SetRow(1);
    Press(win::VK_DELETE, true);
    EXPECT_EQ(E->SgProperties->GetRowCount(), 2);
  });
  EXPECT_EQ(Deleted, (TList{{"a", "1"}, {"c", "3"}}));
  const TList Appended = Run(Three, [](TFrInformationEditor* E) {
    E->SgProperties->SetRow(0);
    Press(win::VK_INSERT, true);
    EXPECT_EQ(E->SgProperties->GetRow(), 3);
    Type("d");
    Press(win::VK_TAB);
    Type("4");
  });
  EXPECT_EQ(Appended, (TList{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}));
  const TList Emptied = Run({{"only", "row"}}, [](TFrInformationEditor* E) {
    Press(win::VK_DELETE, true);
    EXPECT_EQ(E->SgProperties->GetRowCount(), 1);
    EXPECT_EQ(E->SgProperties->GetCells(0, 0), "");
  });
  EXPECT_EQ(Emptied, TList{});
}

}  // namespace
}  // namespace wardling::editor::test
