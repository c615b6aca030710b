// The design package in the host's form designer: what its Register puts on the palette, the
// selection editors' units, and the map component editor's file verbs on a component dropped on a
// form, the stored project read back through the component's published property.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/DesignSession.h"
#include "hostapi/HostDesign.h"
#include "rtl/NetEncoding.h"
#include "rtl/Object.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"
#include "tests/beacon/support/PackageLoading.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"

namespace {

constexpr const char* MapClass = "System.Beacon.Wardling.TBeaconMapWardling";
constexpr const char* ZonesClass = "System.Beacon.Wardling.TBeaconZonesWardling";

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// A scene holding an object of a class nothing can make.
const std::string AlienScene =
    "<object class = \"TScene\" qualified_class = \"System.Beacon.Wardling.Scene.Classes.TScene\"><Name>Scene</Name>"
    "<Children count = \"1\"><object class = \"TAlien\" qualified_class = \"Far.Away.TAlien\"></object></Children></object>";

std::string Bundle(const std::string& ProjectXml) {
  return "<bundle><file path = \"project\" id = \"00112233445566778899AABBCCDDEEFF\">" + rtl::Base64().Encode(ProjectXml) +
         "</file></bundle>";
}

// A form designer with the design package loaded and a map component dropped on its form.
class DesignedMap : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Templ = (std::filesystem::temp_directory_path() / "ov-dclwardling-XXXXXX").string();
    ASSERT_NE(mkdtemp(Templ.data()), nullptr);
    Dir = Templ;
    {
#ifdef OV_LSAN
      __lsan::ScopedDisabler ProcessLifetimeDescriptions;
#endif
      Design.LoadPackage("dclwardling.bpl");
    }
    Design.NewForm("MapForm");
    Map = Design.Place("TBeaconMapWardling");
  }
  void TearDown() override {
    Design.UnloadPackages();
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
  }
  std::string Stored() const { return rtl::GetPropValue(Map, "XMLMap").AsString(); }
  std::string WriteFile(const std::string& Name, const std::string& Text) const {
    const std::string Path = (Dir / Name).string();
    std::ofstream(Path, std::ios::binary) << Text;
    return Path;
  }
  void Verb(const std::string& Text) {
    const std::vector<std::string> Verbs = Design.Verbs(Map);
    const auto It = std::find(Verbs.begin(), Verbs.end(), Text);
    ASSERT_NE(It, Verbs.end()) << Text;
    Design.ExecuteVerb(Map, static_cast<int>(It - Verbs.begin()));
  }
  // Loads the file through the verb, the user choosing it in the open dialog (and answering the
  // message that matches Refusal, when one is given).
  void LoadFromFile(const std::string& Path, vcl::TScriptedResponder& User, const std::string& Refusal = {}) {
    User.ExpectFile(vcl::TDialogKind::dkOpenFile, "", Path);
    if (!Refusal.empty()) User.ExpectMessage(Refusal, vcl::mrOk);
    vcl::TDialogResponderScope Scope(&User);
    Verb("Load Map From File");
  }

  host::TDesignSession Design;
  rtl::TComponent* Map = nullptr;
  std::filesystem::path Dir;
  const std::string Office = ReadFile(OV_DESIGNPACKAGE_FIXTURES "/office-bundle.xml");
};

TEST_F(DesignedMap, RegisterPutsBothComponentsOnThePaletteWithTheirEditors) {
  const std::vector<hostapi::TPaletteEntry> Palette = hostapi::PaletteEntries();
  ASSERT_EQ(Palette.size(), 2u);
  EXPECT_EQ(Palette[0].Page, "Internet Of Things");
  EXPECT_EQ(Palette[0].ComponentClass->QualifiedName(), ZonesClass);
  EXPECT_EQ(Palette[1].Page, "Internet Of Things");
  EXPECT_EQ(Palette[1].ComponentClass->QualifiedName(), MapClass);

  EXPECT_EQ(Map->GetName(), "BeaconMapWardling1");
  EXPECT_EQ(Design.Verbs(Map),
            (std::vector<std::string>{"Edit Wardling Map", "Clear Map", "Save Map to file", "Load Map From File"}));
  rtl::TComponent* Zones = Design.Place(ZonesClass);
  EXPECT_TRUE(Design.Verbs(Zones).empty()) << "the zones component has no component editor";
  const std::vector<std::string> Units{"System.Beacon", "System.Beacon.Wardling.Types"};
  for (const std::vector<rtl::TComponent*>& Selection : {std::vector{Map}, std::vector{Zones}, std::vector{Map, Zones}}) {
    Design.Select(Selection);
    EXPECT_EQ(Design.RequiredUnits(), Units);
  }
  hostapi::TComponentEditor* Editor = hostapi::GetComponentEditor(Map, Design.GetDesigner());
  EXPECT_EQ(Editor->GetVerb(4), "");
  EXPECT_EQ(Editor->GetVerb(-1), "");
  Editor->Free();

  Design.UnloadPackages();
  EXPECT_TRUE(hostapi::PaletteEntries().empty());
  EXPECT_EQ(rtl::GetClass(MapClass), nullptr);
}

TEST_F(DesignedMap, AProjectFileIsLoadedSavedAndClearedAndTheDesignerHearsOfChanges) {
  vcl::TScriptedResponder User;
  const int Placed = Design.ModifiedCount();
  LoadFromFile(WriteFile("office.xml", Office), User);
  EXPECT_EQ(Stored(), Office);
  EXPECT_EQ(Design.ModifiedCount(), Placed + 1);

  // Saving overwrites a file that is there with the stored text as it is, and changes no design.
  const std::string Copy = WriteFile("copy.xml", "something older and longer than nothing");
  User.ExpectFile(vcl::TDialogKind::dkSaveFile, "", Copy);
  {
    vcl::TDialogResponderScope Scope(&User);
    Verb("Save Map to file");
  }
  EXPECT_EQ(ReadFile(Copy), Office);
  EXPECT_EQ(Design.ModifiedCount(), Placed + 1);

  // Cancelled dialogs do nothing.
  User.ExpectFile(vcl::TDialogKind::dkSaveFile, "", "", false).ExpectFile(vcl::TDialogKind::dkOpenFile, "", "", false);
  {
    vcl::TDialogResponderScope Scope(&User);
    Verb("Save Map to file");
    Verb("Load Map From File");
  }
  EXPECT_EQ(Stored(), Office);
  EXPECT_EQ(Design.ModifiedCount(), Placed + 1);

  Verb("Clear Map");
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(Design.ModifiedCount(), Placed + 2);
  EXPECT_TRUE(User.AllAnswered());
}

// Runs an action of the shown map editor by name, as its tool button or menu item would.
void RunAction(vcl::TCustomForm* Form, const std::string& Name) {
  auto* Action = dynamic_cast<vcl::TBasicAction*>(Form->FindComponent(Name));
  ASSERT_NE(Action, nullptr) << Name;
  Action->Execute();
}

// The editor on the stored project: only a close answered Yes stores what it wrote; the designer
// hears of every edit session; a project stored and opened again closes without a question.
TEST_F(DesignedMap, TheMapEditorStoresTheProjectOnlyWhenTheUserSavesIt) {
  vcl::TScriptedResponder User;
  vcl::TDialogResponderScope Scope(&User);
  const std::string Pending = "There are pending changes, do you want to save them?";
  int Notices = Design.ModifiedCount();
  // The editor shown with Act run on it, then closed; Answers answer the pending-change question in
  // turn (Cancel keeps the editor open, and it is closed again).
  const auto Edit = [&](std::function<void(vcl::TCustomForm*)> Act, std::vector<vcl::TModalResult> Answers) {
    User.ExpectForm("TFrBeaconWardlingMap", [Act](vcl::TCustomForm* F) {
      Act(F);
      return vcl::mrNone;
    });
    for (const vcl::TModalResult Answer : Answers) {
      User.ExpectMessage(Pending, Answer);
      if (Answer == vcl::mrCancel) User.ExpectForm("TFrBeaconWardlingMap", [](vcl::TCustomForm*) { return vcl::mrNone; });
    }
    Verb("Edit Wardling Map");
    EXPECT_TRUE(User.AllAnswered()) << (User.Pending().empty() ? "" : User.Pending()[0]);
    EXPECT_EQ(Design.ModifiedCount(), ++Notices);
  };

  // Nothing stored: even an untouched editor asks; No keeps nothing stored, Yes stores a project.
  Edit([](vcl::TCustomForm*) {}, {vcl::mrNo});
  EXPECT_EQ(Stored(), "");
  Edit(
      [](vcl::TCustomForm* F) {
        RunAction(F, "CreateMapAction");
        RunAction(F, "CreateMapAction");
      },
      {vcl::mrCancel, vcl::mrYes});
  const std::string Saved = Stored();
  EXPECT_NE(Saved.find("<bundle>"), std::string::npos);

  // Opened again and left alone: the stored text round-trips, so there is no question.
  std::vector<std::string> Tabs;
  Edit(
      [&](vcl::TCustomForm* F) {
        auto* Pages = dynamic_cast<vcl::TPageControl*>(F->FindComponent("PgMaps"));
        ASSERT_NE(Pages, nullptr);
        for (int I = 0; I < Pages->PageCount(); ++I) Tabs.push_back(Pages->Pages(I)->GetCaption());
      },
      {});
  EXPECT_EQ(Tabs, (std::vector<std::string>{"Map 0", "Map 1"}));
  EXPECT_EQ(Stored(), Saved);

  // An edit answered No leaves the stored project as it was.
  Edit([](vcl::TCustomForm* F) { RunAction(F, "CreateMapAction"); }, {vcl::mrNo});
  EXPECT_EQ(Stored(), Saved);

  // A stored project that does not read is reported, and no editor opens to write over it.
  try {
    rtl::SetPropValue(Map, "XMLMap", rtl::TValue(Bundle(AlienScene)));
  } catch (const rtl::Exception&) {
    // The component's run-time map refuses it too; the text is stored all the same.
  }
  ASSERT_EQ(Stored(), Bundle(AlienScene));
  User.ExpectMessage("There was an error loading the project", vcl::mrOk);
  Verb("Edit Wardling Map");
  EXPECT_TRUE(User.AllAnswered());
  EXPECT_EQ(Stored(), Bundle(AlienScene));
  EXPECT_EQ(Design.ModifiedCount(), Notices);
}

// What does not read as a project never replaces the stored one: the user is told why, and the
// designer hears of no change.
TEST_F(DesignedMap, LoadingRefusesFilesThatDoNotReadAsAProjectAndSaysWhy) {
  vcl::TScriptedResponder User;
  LoadFromFile(WriteFile("office.xml", Office), User);
  const int Loaded = Design.ModifiedCount();
  const struct {
    const char* Name;
    std::string Text;
    const char* Reason;
  } Cases[] = {
      {"notes.txt", "These are my notes about the floor.", ""},
      {"empty.xml", "", ""},
      {"bare.xml", ReadFile(OV_DESIGNPACKAGE_FIXTURES "/office-bundle.xml").substr(0, 300), ""},
      {"map.xml", Bundle("<object class = \"TMap\" qualified_class = \"System.Beacon.Wardling.Scene.Beacons.TMap\"></object>"),
       "No scene in the file"},
      {"alien.xml", Bundle(AlienScene), "Far.Away.TAlien"},
      {"noproject.xml", "<bundle></bundle>", "The bundle holds no project"},
  };
  for (const auto& C : Cases) {
    const std::string Path = WriteFile(C.Name, C.Text);
    LoadFromFile(Path, User, "There was an error loading " + Path + " file\r\n\r\n");
    EXPECT_NE(User.Seen().back().find(C.Reason), std::string::npos) << User.Seen().back();
    EXPECT_TRUE(User.AllAnswered()) << C.Name;
    EXPECT_EQ(Stored(), Office) << C.Name;
  }
  // A file that cannot be read at all says so too.
  LoadFromFile((Dir / "missing.xml").string(), User, "No such file");
  EXPECT_TRUE(User.AllAnswered());
  EXPECT_EQ(Design.ModifiedCount(), Loaded);

  // A file that cannot be written is reported, not passed to the IDE.
  User.ExpectFile(vcl::TDialogKind::dkSaveFile, "", (Dir / "no" / "such" / "folder.xml").string())
      .ExpectMessage("There was an error saving", vcl::mrOk);
  {
    vcl::TDialogResponderScope Scope(&User);
    Verb("Save Map to file");
  }
  EXPECT_TRUE(User.AllAnswered());
}

}  // namespace
