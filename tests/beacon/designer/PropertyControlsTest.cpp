// The property pane's panels as the user edits them: text typed through the keyboard and committed
// with Enter or by leaving, numbers in the user's format (a decimal comma too), refused text reported
// in a message box, picks from combo boxes, clicks on the check box and the colour swatch, the file and
// colour dialogs and the information editor answered by the scripted user; and the panels' pools.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "PropertyPaneFixture.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/BeaconWardlingInformationEditor.h"
#include "vcl/Grids.h"

namespace wardling::editor::test {
namespace {

// Fills the Min and Max columns of the number cases that have no limits: there a typed "1,5" comes
// through as 1.5 without being clamped.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class PropertyControlsTest : public PropertyPaneTest {
protected:
  // Clicks the centre of the control through its window handle, as the mouse would, and pumps so
  // that the expectations after the call see the outcome.
  void Click(vcl::TWinControl* AControl) {
    win::SendMouseClick(AControl->GetHandle(), win::TMouseButtonId::Left,
                        rtl::TPoint(AControl->GetWidth() / 2, AControl->GetHeight() / 2));
    Pump();
  }
};

TEST_F(PropertyControlsTest, AnEditBoxCommitsOnEnterOrLeavingAndOnlyAChangedText) {
  auto* P = Panel<TStringPropertyControl>("Caption");
  // The panel is made for "Caption" and the value arrives for "caption": the property name is
  // matched without regard to case.
  P->SetPropertyValue("caption", rtl::TValue(std::string("Hall")));
  EXPECT_EQ(P->GetText(), "Hall");
  P->GetEdit()->SetFocus();
  Leave();
  EXPECT_TRUE(Changes.empty());  // left unchanged
  Retype(P->GetEdit(), "Lobby");
  Key(win::VK_RETURN);
  // The second Enter and the leaving find a text that is already committed, so all three together
  // leave one entry in Changes.
  Key(win::VK_RETURN);
  Leave();
  EXPECT_EQ(Changes, std::vector<TPropertyControl*>{P});
  EXPECT_EQ(P->GetText(), "Lobby");
  // A value pushed in while the box has the focus (undo) is not the user's edit.
  P->GetEdit()->SetFocus();
  // The push must also renew the text that leaving compares with. Otherwise "Hall" would differ
  // from the committed "Lobby" and count as a second change.
  P->SetPropertyValue("Caption", rtl::TValue(std::string("Hall")));
  Leave();
  EXPECT_EQ(Changes.size(), 1u);
  // Values of another kind or for another property are not taken.
  P->SetPropertyValue("Caption", rtl::TValue(int32_t(3)));
  P->SetPropertyValue("Other", rtl::TValue(std::string("x")));
  EXPECT_EQ(P->GetText(), "Hall");
}

TEST_F(PropertyControlsTest, NumbersAreReadAndShownInTheUsersFormatAndBadTextIsRefused) {
  // One row is a whole round: the stored value is shown, a text is typed and committed, and the
  // text, the value and the reports are checked.
  struct TCase {
    char Separator;
    bool Whole;  // the integer panel, else the single one
    // Stored is shown multiplied by Scale, while Min and Max apply to the unscaled value: "150" at
    // scale 100 is 1.5, is clamped to 1 and shown again as "100.00". The integer rows use Stored
    // alone.
    float Scale, Min, Max, Stored;
    const char* Shown;  // before typing
    const char* Typed;
    const char* After;
    float Value;        // read after the commit (when accepted)
    // A null Error marks an accepted row. It decides whether a message is scripted, whether one
    // change or none is expected, and whether Value is compared at all; the 0 in refused rows is
    // not read.
    const char* Error;  // the message box's text, for refused text
  };
  const TCase Cases[] = {
      {'.', false, 100, 0, 1, 0.5f, "50.00", "150", "100.00", 1.0f, nullptr},
      {'.', false, 100, 0, 1, 0.5f, "50.00", "-5", "0.00", 0.0f, nullptr},
      {'.', false, 1, NaN, NaN, 2.0f, "2.00", "abc", "abc", 0, "'abc' is not a valid floating point value"},
      {'.', false, 1, NaN, NaN, 2.0f, "2.00", "nan", "nan", 0, "'nan' is not a valid floating point value"},
      {',', false, 1, NaN, NaN, 0.25f, "0,25", "1,5", "1,50", 1.5f, nullptr},
      {',', false, 100, NaN, NaN, 0.125f, "12,50", "7,25", "7,25", 0.0725f, nullptr},
      {',', false, 1, NaN, NaN, 0.25f, "0,25", "1.5", "1.5", 0, "'1.5' is not a valid floating point value"},
      {'.', true, 1, NaN, NaN, 7, "7", "0042", "42", 42, nullptr},
      {',', true, 1, NaN, NaN, -3, "-3", "1,5", "1,5", 0, "'1,5' is not a valid integer value"},
      {'.', true, 1, NaN, NaN, 7, "7", "abc", "abc", 0, "'abc' is not a valid integer value"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Typed) + " with '" + C.Separator + "'");
    // Must stand before the panel is filled, because the text expected in Shown already depends on
    // the separator: 0.25 reads "0,25" under a comma.
    const TDecimalSeparatorScope Locale(C.Separator);
    // The rows share the fixture's list of changes, so it is emptied for the count below to be
    // that of this row.
    Changes.clear();
    // The base pointer lets both kinds of panel go through the same typing steps. The casts
    // further down are valid because they follow the same C.Whole that chose the panel here.
    TEditPropertyControl* P;
    if (C.Whole) {
      auto* I = Panel<TIntegerPropertyControl>("Major");
      I->SetValue(static_cast<int32_t>(C.Stored));
      P = I;
    } else {
      auto* S = Panel<TSinglePropertyControl>("Width");
      S->SetScale(C.Scale);
      S->SetMinValue(C.Min);
      S->SetMaxValue(C.Max);
      S->SetValue(C.Stored);
      P = S;
    }
    EXPECT_EQ(P->GetText(), C.Shown);
    // The box opens while Enter is being handled, so its answer has to be scripted before the key
    // is sent.
    if (C.Error) Responder->ExpectMessage(C.Error, vcl::mrOk);
    Retype(P->GetEdit(), C.Typed);
    Key(win::VK_RETURN);
    Leave();  // the refused text stays, and is not reported again
    EXPECT_TRUE(Responder->AllAnswered());
    EXPECT_EQ(P->GetText(), C.After);
    EXPECT_EQ(Changes.size(), C.Error ? 0u : 1u);
    if (!C.Error) {
      if (C.Whole)
        EXPECT_EQ(static_cast<TIntegerPropertyControl*>(P)->GetValue(), static_cast<int32_t>(C.Value));
      else
        EXPECT_FLOAT_EQ(static_cast<TSinglePropertyControl*>(P)->GetValue(), C.Value);
    }
    // Each row works on a panel of its own, so this one goes before the next row makes another.
    P->Free();
  }
}

TEST_F(PropertyControlsTest, EmptyNumberTextsReadZero) {
  auto* S = Panel<TSinglePropertyControl>("Width");
  auto* I = Panel<TIntegerPropertyControl>("Major");
  S->SetText("");
  I->SetText("");
  EXPECT_EQ(S->GetValue(), 0.0f);
  EXPECT_EQ(I->GetValue(), 0);
}

TEST_F(PropertyControlsTest, TheGUIDEditKeepsTheLastAcceptedGUID) {
  auto* P = Panel<TGUIDPropertyControl>("Id");
  EXPECT_EQ(P->GetText(), "{00000000-0000-0000-0000-000000000000}");
  const rtl::TGUID G = OV_GUID("{1720C2D1-61BE-4192-B092-4980F4FDFBB5}");
  // Lower case digits are accepted and give the same GUID, since the comparison is of values and
  // not of texts.
  Retype(P->GetEdit(), "{1720c2d1-61be-4192-b092-4980f4fdfbb5}");
  Key(win::VK_RETURN);
  EXPECT_EQ(P->GetValue(), G);
  EXPECT_EQ(Changes.size(), 1u);
  Responder->ExpectMessage("", vcl::mrOk);
  Retype(P->GetEdit(), "{1720C2D1}");
  Leave();
  // After a refusal text and value part: the box keeps what was typed, while GetValue still
  // answers with the GUID accepted before.
  EXPECT_EQ(P->GetValue(), G);
  EXPECT_EQ(P->GetText(), "{1720C2D1}");
  EXPECT_EQ(Changes.size(), 1u);
}

TEST_F(PropertyControlsTest, APointRowIsRewrittenAndThePointReportedOnlyWhole) {
  const TDecimalSeparatorScope Locale(',');
  auto* P = Panel<TPoint2DPropertyControl>("Displacement");
  // The scale applies to both coordinates: (2, 0.5) is shown as 200,00 and 50,00.
  P->SetScale(100);
  P->SetPropertyValue("Displacement", rtl::TValue(rtl::TPointF(2, 0.5f)));
  EXPECT_EQ(P->GetEdit(0)->GetText(), "200,00");
  EXPECT_EQ(P->GetEdit(1)->GetText(), "50,00");
  Retype(P->GetEdit(0), "1,50");
  Key(win::VK_RETURN);
  // The commit rewrites the row in its shortest form, without the padding zero a pushed value
  // gets. X becomes 1.5 / 100 = 0.015, and Y is still read from its untouched "50,00".
  EXPECT_EQ(P->GetEdit(0)->GetText(), "1,5");
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_FLOAT_EQ(P->GetValue().X, 0.015f);
  EXPECT_FLOAT_EQ(P->GetValue().Y, 0.5f);
  // Bad text in X stays there; committing Y then names X's text instead of reporting half a point.
  Responder->ExpectMessage("'abc' is not a valid floating point value", vcl::mrOk)
      .ExpectMessage("'abc' is not a valid floating point value", vcl::mrOk);
  Retype(P->GetEdit(0), "abc");
  Leave();
  Retype(P->GetEdit(1), "7");
  Leave();
  EXPECT_EQ(Changes.size(), 1u);
  rtl::TPointF Read;
  // Both ways of reading fail on the text left in X: TryGetValue answers false, GetValue throws.
  EXPECT_FALSE(P->TryGetValue(Read));
  EXPECT_THROW(P->GetValue(), rtl::EConvertError);
  // Y has kept its "7" from the refused commit, so mending X is enough for one report of the whole
  // point, 3 / 100 and 7 / 100.
  Retype(P->GetEdit(0), "3");
  Leave();
  EXPECT_EQ(Changes.size(), 2u);
  EXPECT_EQ(P->GetValue(), rtl::TPointF(0.03f, 0.07f));
}

TEST_F(PropertyControlsTest, AnEnumerationReportsAPickAtOnceAndArrowKeysOnEnterOrLeaving) {
  auto* P = Panel<TEnumeratedPropertyControl>("MeasureUnits");
  // The items come from the enumeration's type information in the order of its values, which is
  // why the panel's value is an item index: Meters reads back as 1.
  P->SetProperties(rtl::TypeInfoOf<TMeasureUnits>());
  ASSERT_EQ(P->GetCombo()->GetItems()->GetCount(), 3);
  EXPECT_EQ(P->GetCombo()->GetItems()->Get(2), "Inches");
  P->SetPropertyValue("measureunits", rtl::TValue::From(TMeasureUnits::Meters));
  EXPECT_EQ(P->GetValue(), 1);
  EXPECT_TRUE(Changes.empty());
  P->GetCombo()->SetFocus();
  P->GetCombo()->SelectItem(2);  // picked from the dropped list
  Pump();
  EXPECT_EQ(Changes.size(), 1u);
  EXPECT_TRUE(Box->Focused());  // the choice ends the interaction
  // The pick moved the focus to Box, so the combo needs it back before the arrow keys can reach
  // it.
  P->GetCombo()->SetFocus();
  Key(win::VK_UP);
  Key(win::VK_UP);
  // Two steps up lead from item 2 to item 0. The value follows at once, but the report waits for
  // Enter, so a walk through the list counts as one change.
  EXPECT_EQ(P->GetValue(), 0);
  EXPECT_EQ(Changes.size(), 1u);
  Key(win::VK_RETURN);
  EXPECT_EQ(Changes.size(), 2u);
  P->GetCombo()->SetFocus();
  Key(win::VK_DOWN);
  Leave();
  EXPECT_EQ(Changes.size(), 3u);
  EXPECT_EQ(P->GetValue(), 1);
}

TEST_F(PropertyControlsTest, TheGUIDComboPutsBackBadTextAndReportsAGoodGUID) {
  auto* P = Panel<TGUIDSPropertyControl>("GUID");
  const rtl::TGUID G1 = OV_GUID("{8A08F2E7-C66C-41F7-BC07-D8C0112EB133}");
  const rtl::TGUID G2 = OV_GUID("{D8006A19-D40C-4B35-BB74-75351711806D}");
  // The list offers G2 alone, and G1, pushed next, is shown all the same: the text need not be one
  // of the items.
  P->SetAvalilableValueList("GUID", {rtl::TValue(G2.ToString())});
  P->SetPropertyValue("GUID", rtl::TValue::From(G1));  // undo pushes the GUID itself
  EXPECT_EQ(P->GetText(), G1.ToString());
  Responder->ExpectMessage("nonsense", vcl::mrOk);
  Retype(P->GetCombo(), "nonsense");
  Leave();
  // Unlike the plain GUID edit, the combo drops the refused text and shows the last good GUID
  // again.
  EXPECT_EQ(P->GetText(), G1.ToString());
  EXPECT_TRUE(Changes.empty());
  Retype(P->GetCombo(), G2.ToString());
  Key(win::VK_RETURN);
  EXPECT_EQ(Changes.size(), 1u);
  EXPECT_EQ(P->GetText(), G2.ToString());
  Leave();
  EXPECT_EQ(Changes.size(), 1u);
}

TEST_F(PropertyControlsTest, AComboWithoutParentTakesNoItemsAndNoIndex) {
  // Without a parent there is no window to hold the items: SetProperties leaves the list empty
  // and, even after AddStrign, SetValue(0) leaves the index at -1. With no parent to free the
  // panel, the test does it itself.
  auto* P = rtl::Create<TEnumeratedPropertyControl>(nullptr);
  P->SetProperties(rtl::TypeInfoOf<TMeasureUnits>());
  EXPECT_EQ(P->GetCombo()->GetItems()->GetCount(), 0);
  P->AddStrign("Meters");
  P->SetValue(0);
  EXPECT_EQ(P->GetValue(), -1);
  P->Free();
}

TEST_F(PropertyControlsTest, TheCheckBoxReportsClicksButNotValuesSetInCode) {
  auto* P = Panel<TBooleanPropertyControl>("EnableFill");
  P->SetPropertyValue("enablefill", rtl::TValue(true));
  // Going to false and back to true makes each call a real change of state, so the empty list of
  // changes shows that setting in code is not reported.
  P->SetValue(false);
  P->SetValue(true);
  EXPECT_TRUE(P->GetValue());
  EXPECT_TRUE(Changes.empty());
  Click(P->GetCheck());
  EXPECT_FALSE(P->GetValue());
  EXPECT_EQ(Changes, std::vector<TPropertyControl*>{P});
  {
    // While this scope lives the panel counts as being filled, and even a real click on the box
    // goes unreported. The flag is down again once the block ends.
    const TFillingScope Filling;
    Click(P->GetCheck());
  }
  EXPECT_EQ(Changes.size(), 1u);
  EXPECT_FALSE(IsFillingProperties());
}

TEST_F(PropertyControlsTest, AColourKeepsItsAlphaThroughTheSwatchAndTheDialog) {
  auto* P = Panel<TColorPropertyControl>("FillColor");
  P->SetPropertyValue("FillColor", rtl::TValue::FromOrdinal(rtl::TypeInfoAlphaColor(), 0x80112233));
  EXPECT_EQ(P->GetColor(), 0x80112233u);
  EXPECT_EQ(P->GetSwatch()->GetColor(), 0x332211);  // the swatch shows red, green, blue
  // The swatch and the dialog hold blue, green, red and no alpha. The answer 0x654321 therefore
  // means red 21, green 43, blue 65, and with the old alpha 80 put back the colour is 0x80214365.
  Responder->ExpectColor("", 0x654321).ExpectColor("", 0x00FF00, false);
  Click(P->GetSwatch());
  EXPECT_EQ(P->GetColor(), 0x80214365u);
  EXPECT_EQ(Changes.size(), 1u);
  Click(P->GetSwatch());  // cancelled
  EXPECT_EQ(P->GetColor(), 0x80214365u);
  EXPECT_EQ(Changes.size(), 1u);
}

TEST_F(PropertyControlsTest, FilePathButtonsLoadAnExistingFileClearAndAskForARefresh) {
  auto* P = Panel<TFilePathPropertyControl>("BitmapPath");
  P->SetFilters("Image files", {"png", "jpg", "jpeg"});
  EXPECT_EQ(SharedFileOpenDialog()->GetFilter(), "Image files|*.png;*.jpg;*.jpeg");
  const std::string File = rtl::GetCurrentDir() + "/property-pane-floor.png";
  // The load button takes only a path that exists, so the file has to be on disk. The temporary
  // stream closes at the end of this statement, before the first click.
  std::ofstream(File) << "png";
  std::vector<bool> Refresh;
  // The refresh flag is read inside the handler because it is up only during the report of the
  // reload button; after the click it is false again.
  OnChanged = [&](TPropertyControl*) { Refresh.push_back(P->GetForceRefresh()); };
  Responder->ExpectFile(vcl::TDialogKind::dkOpenFile, "", File)
      .ExpectFile(vcl::TDialogKind::dkOpenFile, "", File + ".missing")
      .ExpectFile(vcl::TDialogKind::dkOpenFile, "", File, false);
  // The three answers are an existing file, a missing one and a cancelled dialog. Only the first
  // changes the path, hence a single report.
  for (int I = 0; I < 3; ++I) P->GetLoadButton()->Click();
  EXPECT_EQ(P->GetText(), File);
  EXPECT_EQ(Refresh, std::vector<bool>{false});
  P->GetClearButton()->Click();
  P->GetClearButton()->Click();  // empty already: still reported
  P->GetReloadButton()->Click();
  EXPECT_EQ(P->GetText(), "");
  EXPECT_EQ(Refresh, (std::vector<bool>{false, false, false, true}));
  EXPECT_FALSE(P->GetForceRefresh());
  rtl::DeleteFile(File);
}

TEST_F(PropertyControlsTest, TheKeyValueListIsEditedInTheInformationEditorAndReportedWhenItDiffers) {
  auto* P = Panel<TDescriptionListPropertyControl>("DescriptionList");
  P->SetPropertyValue("DescriptionList", rtl::TValue(DescriptionListToString({{"floor", "1"}})));
  ASSERT_EQ(P->GetValue(), (std::vector<TDescriptionPair>{{"floor", "1"}}));
  // Types a key, tabs to the value beside it and types that. It writes wherever the focus is, so
  // the caller has to be in a key cell first.
  auto TypeRow = [](const std::string& Key, const std::string& Value) {
    win::SendText(Key);
    win::SendKeyPress(win::VK_TAB);
    win::SendText(Value);
    Pump();
  };
  // Three openings of the editor in turn: a row added and accepted, nothing changed and accepted,
  // a row typed and cancelled. Only the first gives a list that differs, so one change is
  // expected.
  Responder
      ->ExpectForm("FrInformationEditor",
                   [&](vcl::TCustomForm* F) {
                     EXPECT_EQ(static_cast<TFrInformationEditor*>(F)->SgProperties->GetCells(0, 0), "floor");
                     Pump();
                     // The Insert key opens a new row. Without it "use" would be typed over the
                     // existing "floor", which the final list still has to hold.
                     win::SendKeyPress(win::VK_INSERT, false, true);
                     TypeRow("use", "lab");
                     return vcl::mrOk;
                   })
      .ExpectForm("FrInformationEditor", [](vcl::TCustomForm*) { return vcl::mrOk; })
      .ExpectForm("FrInformationEditor", [&](vcl::TCustomForm*) {
        Pump();
        TypeRow("lost", "x");
        return vcl::mrCancel;
      });
  for (int I = 0; I < 3; ++I) P->GetButton()->Click();
  EXPECT_EQ(Changes.size(), 1u);
  EXPECT_EQ(P->GetValue(), (std::vector<TDescriptionPair>{{"floor", "1"}, {"use", "lab"}}));
}

TEST_F(PropertyControlsTest, APoolHandsOutTheLastReturnedPanelFirst) {
  TControlPool<TStringPropertyControl> Pool;
  TStringPropertyControl* A = Pool.GetFromPool();
  TStringPropertyControl* B = Pool.GetFromPool();
  Pool.ReturnToPool(A);
  Pool.ReturnToPool(B);
  EXPECT_EQ(Pool.GetFromPool(), B);
  EXPECT_EQ(Pool.GetFromPool(), A);
  // Both returned panels are out again, so the pool has to make a new one.
  TStringPropertyControl* C = Pool.GetFromPool();
  EXPECT_NE(C, A);
  EXPECT_NE(C, B);
  for (TStringPropertyControl* P : {A, B, C}) Pool.ReturnToPool(P);  // the pool frees them

  TControlList<TBooleanPropertyControl> List;
  TBooleanPropertyControl* First = List.Add(true);
  // Gives the panel a parent and an alignment, to see below what Clear resets and what it keeps.
  First->SetParent(Box);
  First->SetAlign(vcl::TAlign::alTop);
  List.Add(false)->SetParent(Box);
  EXPECT_EQ(List.GetControlAt(0), First);
  EXPECT_THROW(List.GetControlAt(2), rtl::EArgumentOutOfRangeException);
  // Clear sends both panels to the list's own pool instead of freeing them. They are hidden and
  // lose their alignment but stay children of Box.
  List.Clear();
  EXPECT_EQ(List.GetCount(), 0);
  EXPECT_EQ(List.GetPool().Count(), 2);
  EXPECT_FALSE(First->GetVisible());
  EXPECT_EQ(First->GetAlign(), vcl::TAlign::alNone);
  EXPECT_EQ(First->GetParent(), Box);
  TBooleanPropertyControl* Again = List.Add(true);
  // The emptied list counts from 0 again. Its pool hands out the panel returned last, which is the
  // second one and not First.
  EXPECT_EQ(Again, List.GetControlAt(0));
  EXPECT_NE(Again, First);  // the last one returned
}

}  // namespace
}  // namespace wardling::editor::test
