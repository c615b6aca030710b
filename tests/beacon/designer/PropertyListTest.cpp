// The property pane built from a zone, a beacon and a map: the panel each property gets, in priority
// then name order, filtered by the filter box, the avoided names and the form's callback; the panels
// reused from their pools when the selection changes; values pushed into the pane by name; and no
// change reported but the user's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PropertyPaneFixture.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"

namespace wardling::editor::test {
namespace {

using TShown = std::vector<std::pair<std::string, std::string>>;  // caption, panel class

// Drives a TPropertyList over a real scroll box and filter edit, then checks which panels it
// offers, what they show and what they report. A test sets values on a zone, a beacon or a map,
// calls Fill, and reads the pane back through Shown, Shows or PanelsMade. Fill passes the
// fixture's handler along, so a reported change lands in Changes in the order it came. Panels of
// an earlier selection stay hidden in the scroll box for later ones, so what a fill has to create
// depends on the fills before it in the same test.
class PropertyListTest : public PropertyPaneTest {
protected:
  // The base must run first: it makes the Form that owns the filter box and the Box the list is
  // built on.
  void SetUp() override {
    PropertyPaneTest::SetUp();
    Filter = rtl::Create<vcl::TEdit>(Form);
    Filter->SetParent(Form);
    Filter->SetAlign(vcl::TAlign::alTop);
    List.emplace(Box, Filter);
    Zone = rtl::New<TZone>();
    Zone->SetName("Hall");
    Beacon = rtl::New<TBeacon>();
    Beacon->SetName("B0");
    Map = rtl::New<TMap>();
  }
  // The list goes before the base frees the form, because it was built on Box and Filter, which
  // that form owns.
  void TearDown() override {
    List.reset();
    PropertyPaneTest::TearDown();
  }
  // A null object becomes an empty selection, not a list holding null. Pump then runs the messages
  // the fill left, so layout and focus are settled before a test looks. If the fill throws, the
  // Pump is skipped.
  void Fill(rtl::TObject* AnObject, const std::vector<std::string>& Priority = {},
            const TPropertyList::TSingleProperty& Single = {},
            const std::vector<std::string>& Avoid = {"Children", "Parent"}) {
    std::vector<rtl::TObject*> Objects;
    if (AnObject) Objects.push_back(AnObject);
    List->FillDynamicProperties(Avoid, Priority, Objects, Single, Allow, Handler());
    Pump();
  }
  // Reads the list's current controls and not the children of Box, so panels waiting hidden for
  // reuse do not appear.
  TShown Shown() const {
    TShown Out;
    for (TPropertyControl* P : List->GetPropertyControls()) Out.emplace_back(P->GetLabelString(), P->ClassName());
    return Out;
  }
  template <class T>
  T* Shows(const std::string& AName) {
    // A missing panel and one of another class both give null here. The expectation records the
    // failure but does not stop the test, so the caller still receives that null.
    auto* P = dynamic_cast<T*>(List->FindControl(AName));
    EXPECT_TRUE(P) << AName;
    return P;
  }
  // What a panel shows, whatever its class.
  static std::string Describe(TPropertyControl* P) {
    // The checks are separate ifs, not a chain, so a panel whose class satisfies several casts
    // adds a part for each. Two panels compare equal only if caption, class and every part agree.
    std::string Out = P->GetLabelString() + " " + P->ClassName() + ":";
    if (auto* E = dynamic_cast<TEditPropertyControl*>(P)) Out += E->GetText();
    if (auto* E = dynamic_cast<TEditsPropertyControl*>(P))
      for (int32_t I = 0; I < E->EditCount(); ++I) Out += E->GetEdit(I)->GetText() + ";";
    if (auto* C = dynamic_cast<TComboPropertyControl*>(P))
      Out += C->GetText() + "#" + std::to_string(C->GetValue()) + "/" + std::to_string(C->GetCombo()->GetItems()->GetCount());
    if (auto* B = dynamic_cast<TBooleanPropertyControl*>(P)) Out += B->GetValue() ? "on" : "off";
    if (auto* C = dynamic_cast<TColorPropertyControl*>(P)) Out += rtl::IntToHex(C->GetColor(), 8);
    if (auto* D = dynamic_cast<TDescriptionListPropertyControl*>(P)) Out += DescriptionListToString(D->GetValue());
    return Out;
  }
  int PanelsMade() const {
    // Counts the direct children of Box, visible or hidden, so the number grows when a panel is
    // created and stays put when one is reused.
    int N = 0;
    for (int I = 0; I < Box->ControlCount(); ++I) N += dynamic_cast<TPropertyControl*>(Box->Controls(I)) != nullptr;
    return N;
  }

  vcl::TEdit* Filter = nullptr;
  std::optional<TPropertyList> List;
  // Refuses just RefCount by its exact name; the avoided names are a separate list given to Fill.
  TPropertyList::TFilterProperty Allow = [](int32_t, const std::string& Name) { return Name != "RefCount"; };
  rtl::IPtr<TZone> Zone;
  rtl::IPtr<TBeacon> Beacon;
  rtl::IPtr<TMap> Map;
};

TEST_F(PropertyListTest, EachPropertyGetsThePanelOfItsValueTypeInPriorityThenNameOrder) {
  // The priority names are matched without regard to case, so "height" brings Height to the front,
  // and a name the object does not have adds no panel. The remaining properties follow by name.
  Fill(Zone.Get(), {"height", "NoSuchProperty", "Width"});
  const TShown Expected = {
      {"Height", "TSinglePropertyControl"},
      {"Width", "TSinglePropertyControl"},
      {"BitmapPath", "TFilePathPropertyControl"},
      {"ClipChildren", "TBooleanPropertyControl"},
      {"DescriptionList", "TDescriptionListPropertyControl"},
      {"Displacement", "TPoint2DPropertyControl"},
      {"EnableFill", "TBooleanPropertyControl"},
      {"FillColor", "TColorPropertyControl"},
      {"Id", "TGUIDSPropertyControl"},
      {"LoadingChildren", "TBooleanPropertyControl"},
      {"Opacity", "TSinglePropertyControl"},
      {"Rotation", "TSinglePropertyControl"},
      {"Scaling", "TPoint2DPropertyControl"},
      {"StrokeColor", "TColorPropertyControl"},
      {"StrokeThickness", "TSinglePropertyControl"},
  };  // Name (the form's own box), Rect and Mode (no panel for their types) are left out
  EXPECT_EQ(Shown(), Expected);
  EXPECT_EQ(Shows<TColorPropertyControl>("FillColor")->GetColor(), 0xFFAA1122u);
  // Numbers are shown with two decimals, so an opacity of one half reads 0.50.
  EXPECT_EQ(Shows<TSinglePropertyControl>("Opacity")->GetText(), "0.50");
  EXPECT_EQ(SharedFileOpenDialog()->GetFilter(), "Image files|*.png;*.jpg;*.jpeg");
  // The panels stack in pane order, full width less 3 pixels, and are tabbed through in that order.
  const auto& Panels = List->GetPropertyControls();
  for (size_t I = 0; I < Panels.size(); ++I) {
    EXPECT_TRUE(Panels[I]->GetVisible());
    EXPECT_EQ(Panels[I]->GetWidth(), Box->GetClientWidth() - 3);
    if (I > 0) {
      // Each top is the previous top plus the previous height, so panels of different heights
      // leave no gap and do not overlap.
      EXPECT_EQ(Panels[I]->GetTop(), Panels[I - 1]->GetTop() + Panels[I - 1]->GetHeight());
      // Tab order only has to rise from panel to panel; the numbers need not be consecutive.
      EXPECT_GT(Panels[I]->GetTabOrder(), Panels[I - 1]->GetTabOrder());
    }
  }

  // Major has no i in its name, so the filter below leaves it out while Minor stays, whatever
  // value is set here.
  Beacon->SetMajor(7);
  Beacon->SetGUID(OV_GUID("{1720C2D1-61BE-4192-B092-4980F4FDFBB5}"));
  // The filter text is set before Fill because the fill picks the properties by it. The match
  // ignores case and may fall anywhere in the name: GUID matches by its capital I, Height by its
  // third letter.
  Filter->SetText("i");  // names holding i or I
  Fill(Beacon.Get());
  const TShown BeaconShown = {
      {"BitmapPath", "TFilePathPropertyControl"},
      {"ClipChildren", "TBooleanPropertyControl"},
      {"DescriptionList", "TDescriptionListPropertyControl"},
      {"Displacement", "TPoint2DPropertyControl"},
      {"EddyInstance", "TStringPropertyControl"},
      {"EnableFill", "TBooleanPropertyControl"},
      {"FillColor", "TColorPropertyControl"},
      {"GUID", "TGUIDSPropertyControl"},
      {"Height", "TSinglePropertyControl"},
      {"Id", "TGUIDSPropertyControl"},
      {"KindofBeacon", "TEnumeratedPropertyControl"},
      {"LoadingChildren", "TBooleanPropertyControl"},
      {"ManufacturerID", "TStringPropertyControl"},
      {"Minor", "TIntegerPropertyControl"},
      {"Opacity", "TSinglePropertyControl"},
      {"Rotation", "TSinglePropertyControl"},
      {"Scaling", "TPoint2DPropertyControl"},
      {"StrokeThickness", "TSinglePropertyControl"},
      {"UseToPositioning", "TBooleanPropertyControl"},
      {"Width", "TSinglePropertyControl"},
  };
  EXPECT_EQ(Shown(), BeaconShown);
  EXPECT_EQ(Shows<TGUIDSPropertyControl>("GUID")->GetText(), "{1720C2D1-61BE-4192-B092-4980F4FDFBB5}");
  auto* Kind = Shows<TEnumeratedPropertyControl>("KindofBeacon");
  EXPECT_EQ(Kind->GetTypeInfo(), rtl::TypeInfoOf<bluetooth::TKindofBeacon>());
  EXPECT_EQ(Kind->GetValue(), static_cast<int32_t>(Beacon->GetKindofBeacon()));
  // The combo offers one item per value of the enumeration, counted from its type information, so
  // the expectation follows the enum if values are added.
  EXPECT_EQ(Kind->GetCombo()->GetItems()->GetCount(),
            static_cast<int>(GetEnumeratedValues(rtl::TypeInfoOf<bluetooth::TKindofBeacon>()).size()));

  // Matches in the middle or at the end of a name count too: Units finds MeasureUnits, and nothing
  // else of the map.
  Filter->SetText("Units");
  Fill(Map.Get());
  EXPECT_EQ(Shown(), (TShown{{"MeasureUnits", "TEnumeratedPropertyControl"}}));
  Filter->SetText("nothing has this");
  Fill(Map.Get());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(PropertyListTest, NoObjectOrSeveralLeaveThePaneEmptyAndTheAvoidedAndRefusedNamesOut) {
  // The avoided name is written in lower case on purpose: it has to remove Opacity all the same.
  Fill(Zone.Get(), {}, {}, {"opacity", "Children", "Parent"});
  EXPECT_FALSE(List->FindControl("Opacity"));
  EXPECT_FALSE(List->FindControl("RefCount"));  // refused by the form's callback
  ASSERT_TRUE(List->FindControl("Width"));
  // Kept across the next fill to show that a panel dropped from the pane is hidden and not freed;
  // the pointer is read again after the list has gone empty.
  TPropertyControl* Width = List->FindControl("Width");
  Fill(nullptr);
  EXPECT_TRUE(List->GetPropertyControls().empty());
  EXPECT_FALSE(Width->GetVisible());
  // Two objects of different classes, neither of them null, still give no panels: the pane serves
  // a single selected object.
  std::vector<rtl::TObject*> Two{Zone.Get(), Beacon.Get()};
  List->FillDynamicProperties({}, {}, Two, {}, Allow, Handler());
  EXPECT_TRUE(List->GetPropertyControls().empty());
  // Checks the children of Box itself, since an empty control list alone would not reveal a panel
  // left visible.
  for (int I = 0; I < Box->ControlCount(); ++I) EXPECT_FALSE(Box->Controls(I)->GetVisible());
}

TEST_F(PropertyListTest, ASelectionOfTheSameKindReusesTheSamePanelsInTheSameOrder) {
  // Collected as a set because only the identity of the panels matters here; which panel serves
  // which property may change between fills, and Shown checks the order by caption.
  auto Panels = [this] {
    const auto& L = List->GetPropertyControls();
    return std::set<TPropertyControl*>(L.begin(), L.end());
  };
  Fill(Zone.Get());
  const TShown Order = Shown();
  const std::set<TPropertyControl*> First = Panels();
  const int Made = PanelsMade();
  const auto Zone2 = rtl::New<TZone>();
  Fill(Zone2.Get());
  EXPECT_EQ(Panels(), First);
  EXPECT_EQ(Shown(), Order);
  // The count catches a panel that was created but not listed, which comparing the two sets would
  // miss.
  EXPECT_EQ(PanelsMade(), Made);
  Fill(Beacon.Get());
  const int MadeForBoth = PanelsMade();
  EXPECT_GT(MadeForBoth, Made);  // the beacon's own properties
  Fill(Zone.Get());
  EXPECT_EQ(Shown(), Order);
  Fill(Beacon.Get());
  // Once both kinds have been shown, going back and forth creates nothing more.
  EXPECT_EQ(PanelsMade(), MadeForBoth);
  // A reused panel keeps the handler it got first.
  Shows<TStringPropertyControl>("ManufacturerID");
  Retype(Shows<TStringPropertyControl>("ManufacturerID")->GetEdit(), "4C00");
  Key(win::VK_RETURN);
  // Expecting exactly one entry also shows that none of the six fills above reported anything, as
  // Changes is not cleared in between.
  EXPECT_EQ(Changes, std::vector<TPropertyControl*>{List->FindControl("ManufacturerID")});
}

TEST_F(PropertyListTest, TheSingleCallbackScalesAndLimitsNumbersAndSeesAPointsXThenY) {
  // A decimal comma is in force until the test ends, so the texts below read 250,00 and not
  // 250.00.
  const TDecimalSeparatorScope Locale(',');
  std::vector<std::string> Seen;
  Zone->SetWidth(2.5f);
  Zone->SetDisplacement(rtl::TPointF(1, 2));
  // The callback gets its numbers by reference and changes them in place before the panel shows
  // them. Component tells the X and Y of a point apart.
  Fill(Zone.Get(), {}, [&](const std::string& Name, const std::string& Component, float& Scale, float& Value,
                           float& Min, float& Max) {
    Seen.push_back(Name + Component);
    if (Name == "Width") {
      Scale = 100;  // shown in centimetres
      Min = 0;
      Max = 10;
    }
    // X asks for 2 and Y for 10, and the panel keeps a single scale for both. The point (1, 2)
    // therefore reads 10,00 and 20,00; had X's own scale been used, the first box would read 2,00.
    if (Name == "Displacement") Scale = Component == "X" ? 2.0f : 10.0f;  // the last one holds
    // Replaces the value shown, so the box reads 1,50 whatever rotation the zone has.
    if (Name == "Rotation") Value = 1.5f;
  });
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "DisplacementX"), 1);
  const auto X = std::find(Seen.begin(), Seen.end(), "DisplacementX");
  ASSERT_NE(X + 1, Seen.end());
  EXPECT_EQ(*(X + 1), "DisplacementY");
  auto* Width = Shows<TSinglePropertyControl>("Width");
  EXPECT_EQ(Width->GetText(), "250,00");
  EXPECT_EQ(Shows<TSinglePropertyControl>("Rotation")->GetText(), "1,50");
  auto* Displacement = Shows<TPoint2DPropertyControl>("Displacement");
  EXPECT_EQ(Displacement->GetEdit(0)->GetText(), "10,00");
  EXPECT_EQ(Displacement->GetEdit(1)->GetText(), "20,00");
  // Typed text is in shown units and the limits are in the property's own: 2000 divided by the
  // scale of 100 is 20, which is cut to the maximum of 10 and shown again as 1000,00.
  Retype(Width->GetEdit(), "2000");
  Key(win::VK_RETURN);
  EXPECT_EQ(Width->GetText(), "1000,00");
  EXPECT_FLOAT_EQ(Width->GetValue(), 10.0f);
  // Rewriting the text after the cut does not count as a second change.
  EXPECT_EQ(Changes.size(), 1u);

  // A callback that raises leaves what was filled so far and the flag down.
  EXPECT_THROW(Fill(Zone.Get(), {}, [](const std::string& Name, const std::string&, float&, float&, float&, float&) {
                 if (Name == "Opacity") throw std::runtime_error("no opacity");
               }),
               std::runtime_error);
  EXPECT_FALSE(IsFillingProperties());
  // With no priority names the fill goes by name, so Displacement was already done when Opacity
  // raised, and Width was still to come.
  EXPECT_TRUE(List->FindControl("Displacement"));
  EXPECT_FALSE(List->FindControl("Width"));
}

TEST_F(PropertyListTest, OnlyTheUsersEditsAreReportedNeverARebuildOrAPushedValue) {
  Zone->SetEnableFill(true);
  Fill(Zone.Get());
  EXPECT_TRUE(Shows<TBooleanPropertyControl>("EnableFill")->GetValue());
  Fill(Beacon.Get());
  // Changed while the beacon is selected, so the next fill has to turn a check box that showed
  // true to false, the moment a stray report would come.
  Zone->SetEnableFill(false);
  Fill(Zone.Get());  // reused check boxes change state while filling
  auto* Fill2 = Shows<TBooleanPropertyControl>("EnableFill");
  EXPECT_FALSE(Fill2->GetValue());
  // Undo pushes values by name: each reaches only its own panel and none is reported.
  List->SetPropertyValue("enablefill", rtl::TValue(true));
  List->SetPropertyValue("Opacity", rtl::TValue(0.25f));
  List->SetPropertyValue("Displacement", rtl::TValue(rtl::TPointF(4, 5)));
  // The push named the property in lower case and still reached it.
  EXPECT_TRUE(Fill2->GetValue());
  EXPECT_FALSE(Shows<TBooleanPropertyControl>("ClipChildren")->GetValue());
  EXPECT_EQ(Shows<TSinglePropertyControl>("Opacity")->GetText(), "0.25");
  EXPECT_EQ(Shows<TPoint2DPropertyControl>("Displacement")->GetEdit(1)->GetText(), "5.00");
  EXPECT_TRUE(Changes.empty());
  // Choice lists reach the combo of that name only.
  Fill(Beacon.Get());
  // GUID and Id use the same panel class, so only the name can tell which combo gets the list.
  List->SetAvalilableValueList("GUID", {rtl::TValue(std::string("{1720C2D1-61BE-4192-B092-4980F4FDFBB5}"))});
  EXPECT_EQ(Shows<TGUIDSPropertyControl>("GUID")->GetCombo()->GetItems()->GetCount(), 1);
  EXPECT_EQ(Shows<TGUIDSPropertyControl>("Id")->GetCombo()->GetItems()->GetCount(), 0);
  // The user's click is reported.
  auto* Use = Shows<TBooleanPropertyControl>("UseToPositioning");
  win::SendMouseClick(Use->GetCheck()->GetHandle(), win::TMouseButtonId::Left, rtl::TPoint(5, 5));
  Pump();
  // Changes has not been cleared since the test began, so one entry means the click was reported
  // once and the fill before it not at all.
  EXPECT_EQ(Changes, std::vector<TPropertyControl*>{Use});
}

TEST_F(PropertyListTest, ARandomRunOfSelectionsShowsWhatAFreshPaneShowsAndMakesNoPanelItDoesNotNeed) {
  // A fixed seed gives the same run each time, so a failing step number can be reproduced.
  std::mt19937 Random(4207);
  std::vector<rtl::IPtr<TZone>> Zones;
  std::vector<rtl::IPtr<TBeacon>> Beacons;
  for (int I = 0; I < 3; ++I) {
    Zones.push_back(rtl::New<TZone>());
    Zones.back()->SetEnableFill(I % 2 == 0);
    // The factor gives each zone its own colour: 0x40102030, 0x80204060 and 0xC0306090. The third
    // still fits 32 bits; a fourth would wrap.
    Zones.back()->SetFillColor(0x40102030u * static_cast<uint32_t>(I + 1));
    Zones.back()->SetInformationItems(DescriptionListToString({{"zone", std::to_string(I)}}));
    Beacons.push_back(rtl::New<TBeacon>());
    Beacons.back()->SetMajor(I * 11);
    Beacons.back()->SetUseToPositioning(I != 1);
    Beacons.back()->SetDisplacement(rtl::TPointF(static_cast<float>(I), 0.5f * static_cast<float>(I)));
  }
  // The first three entries are equal, so that text is drawn about half the time; the last one
  // matches no property.
  const std::vector<std::string> Filters = {"", "", "", "i", "Fill", "zzz"};
  std::map<std::string, int> MostShown;  // panels of a class shown at once, at the most
  for (int Step = 0; Step < 60; ++Step) {
    SCOPED_TRACE("step " + std::to_string(Step));
    std::vector<rtl::TObject*> Objects;
    // Cases 3 and 4 select two objects and none, so empty panes come up between the filled ones
    // and the panels have to survive them.
    switch (Random() % 5) {
      case 0: Objects.push_back(Zones[Random() % 3].Get()); break;
      case 1: Objects.push_back(Beacons[Random() % 3].Get()); break;
      case 2: Objects.push_back(Map.Get()); break;
      case 3: Objects = {Zones[0].Get(), Beacons[0].Get()}; break;
      default: break;
    }
    Filter->SetText(Filters[Random() % Filters.size()]);
    List->FillDynamicProperties({"Children", "Parent"}, {"Width", "Height"}, Objects, {}, Allow, Handler());
    // The same selection in a pane of new panels.
    auto* Other = rtl::Create<vcl::TScrollBox>(Form);
    Other->SetParent(Form);
    {
      // Shares the filter box, so both panes see the same text, and lives in an inner block so
      // that it is destroyed before Other is freed.
      TPropertyList Fresh(Other, Filter);
      Fresh.FillDynamicProperties({"Children", "Parent"}, {"Width", "Height"}, Objects, {}, Allow, Handler());
      // The sizes must agree before the loop indexes both lists with one counter.
      ASSERT_EQ(List->GetPropertyControls().size(), Fresh.GetPropertyControls().size());
      std::map<std::string, int> Shown;
      for (size_t I = 0; I < Fresh.GetPropertyControls().size(); ++I) {
        EXPECT_EQ(Describe(List->GetPropertyControls()[I]), Describe(Fresh.GetPropertyControls()[I]));
        ++Shown[List->GetPropertyControls()[I]->ClassName()];
      }
      // The peak is raised before it is compared below, so a step that needs more panels than any
      // earlier one may create them.
      for (const auto& [Class, N] : Shown) MostShown[Class] = std::max(MostShown[Class], N);
    }
    Other->Free();
    std::map<std::string, int> Made;
    for (int I = 0; I < Box->ControlCount(); ++I) ++Made[Box->Controls(I)->ClassName()];
    // Hidden panels count too, so the pool has to equal the peak and not the sum. A zone shows
    // three boolean panels and a beacon filtered by "i" four: after both there are four, not
    // seven. A child of Box that is no panel would fail here with a peak of zero.
    for (const auto& [Class, N] : Made) EXPECT_EQ(N, MostShown[Class]) << Class;
  }
  EXPECT_TRUE(Changes.empty());
}

}  // namespace
}  // namespace wardling::editor::test
