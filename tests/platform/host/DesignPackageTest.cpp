/*
 * Tests what the host offers to packages at design time: the desktop ini file with its stored form
 * states, the options dialog with pages from plug-ins, the scenario runner's screenshots and
 * scripted dialog answers, and the loading of a design package. Much of this lives in global
 * registries, so the tests take their own registrations back before they end. Dialogs are modal,
 * so a test queues the answers first and then makes the call that opens the dialog. The options
 * pages write to a log, which shows the order in which the dialog calls them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "HostTestSupport.h"
#include "gfx/Image.h"
#include "host/OptionsDialog.h"
#include "host/Scenario.h"
#include "host/DesignSession.h"
#include "hostapi/HostDesign.h"
#include "hostapi/HostOptions.h"
#include "hostapi/HostPanels.h"
#include "rtl/ClassBuilder.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Frames.h"
#include "vcl/StdCtrls.h"

namespace {

using namespace hostapi;
using DesignPackageTest = hosttest::HostTest;

// A form that takes part in saving the desktop. The desk section names the ini section its state
// goes to, which is where the test later looks up Width.
class TToolWindow : public TDockableForm {
  OV_CLASS(TToolWindow, TDockableForm)
public:
  explicit TToolWindow(rtl::TComponent* AOwner = nullptr) : TDockableForm(AOwner) {
    SetName("ToolWindow");
    SetDeskSection("ToolWindow");
    SetSaveStateNecessary(true);
  }
};
OV_DEFINE_CLASS(TToolWindow, "DesignPackageTest") {}

// Registered below as the field that belongs to ToolWindow, so that freeing the desktop forms sets
// it back to null and it does not keep pointing to a dead form.
TToolWindow* ToolWindowGlobal = nullptr;

TEST_F(DesignPackageTest, TheDesktopIniKeepsValuesAndFormStatesInItsFile) {
  const std::string File = (FDir / "sub" / "desktop.ini").string();
  SetIDEIniFileName(File);
  TIDEIniFile* Ini = IDEIniFile();
  EXPECT_TRUE(Ini->ReadBool("TOrvaneThreadListForm", "Toolbar", true));  // nothing stored: the default
  Ini->WriteBool("TOrvaneThreadListForm", "TextLabels", true);
  Ini->WriteString("Other", "Name", "two\nlines");
  ASSERT_TRUE(std::filesystem::exists(File));  // written at once

  // A form of the desktop writes its state when it dies and takes it back when made again.
  RegisterDesktopFormClass(TToolWindow::StaticClass(), "TToolWindow", "ToolWindow");
  RegisterFieldAddress("ToolWindow", &ToolWindowGlobal);
  ToolWindowGlobal = rtl::Create<TToolWindow>(nullptr);
  ToolWindowGlobal->SetBounds(40, 50, 300, 200);
  ToolWindowGlobal->ForceShow();
  // Writes the form's bounds and visibility before it goes, which is why both are set first.
  FreeDesktopForms();
  EXPECT_EQ(ToolWindowGlobal, nullptr);

  // A fresh read of the file (as the next session does) sees all of it.
  SetIDEIniFileName(File);
  Ini = IDEIniFile();
  EXPECT_TRUE(Ini->ReadBool("torvanethreadlistform", "textlabels", false));
  // A value ends with its line, so of the text with a line break only the first part comes back.
  EXPECT_EQ(Ini->ReadString("Other", "Name", ""), "two");
  EXPECT_EQ(Ini->ReadInteger("ToolWindow", "Width", 0), 300);
  auto* Again = rtl::Create<TToolWindow>(nullptr);
  Again->FormCreate(Again);
  // The rectangle holds edges, not sizes: 40 + 300 = 340 and 50 + 200 = 250.
  EXPECT_EQ(Again->GetBoundsRect(), rtl::TRect(40, 50, 340, 250));
  EXPECT_TRUE(Again->GetVisible());
  Again->Free();
  EXPECT_EQ(FindDesktopFormClass("ttoolwindow"), TToolWindow::StaticClass());
  UnregisterFieldAddress(&ToolWindowGlobal);
  UnregisterDesktopFormClass("TToolWindow");

  // Unreadable lines are dropped, numbers read as the class library reads them.
  TIDEIniFile Loose("");
  Loose.SetText("stray=1\n[A]\nX=$1F\nnot a line\nY=abc\n[B]\n=3\n");
  EXPECT_EQ(Loose.ReadInteger("A", "X", 0), 31);
  EXPECT_EQ(Loose.ReadInteger("A", "Y", 7), 7);
  // The key before the first section, the line without an equals sign and the one with an empty
  // key are gone. Values keep their spelling: $1F stays as text although it reads as 31, and abc
  // stays although ReadInteger falls back to its default 7. A blank line closes each section, even
  // an empty one.
  EXPECT_EQ(Loose.Text(), "[A]\nX=$1F\nY=abc\n\n[B]\n\n");
  SetIDEIniFileName("");
}

// An options page that logs the protocol and refuses once to validate.
class TPageFrame : public vcl::TFrame {
  OV_CLASS(TPageFrame, vcl::TFrame)
public:
  explicit TPageFrame(rtl::TComponent* AOwner = nullptr) : vcl::TFrame(AOwner) {}
};
OV_DEFINE_CLASS(TPageFrame, "DesignPackageTest") {}

class TPage : public rtl::TInterfacedObject, public IHSNAddInOptions {
  OV_INTERFACES(rtl::TInterfacedObject, IHSNAddInOptions)
public:
  TPage(hosttest::TLog* ALog, std::string ACaption) : Log(ALog), Caption(std::move(ACaption)) {}
  std::string GetArea() override { return ""; }
  std::string GetCaption() override { return Caption; }
  rtl::TClass GetFrameClass() override { return TPageFrame::StaticClass(); }
  void FrameCreated(vcl::TCustomFrame* AFrame) override {
    Log->push_back(Caption + ": created " + AFrame->ClassName());
    Frame = AFrame;
  }
  void DialogClosed(bool Accepted) override { Log->push_back(Caption + (Accepted ? ": accepted" : ": cancelled")); }
  bool ValidateContents() override {
    Log->push_back(Caption + ": validate");
    // Refuses exactly once: while Valid is false, the comma expression sets it and yields false;
    // from the second call on, Valid is true and the right side is not evaluated.
    return Valid || (Valid = true, false);
  }
  int32_t GetHelpContext() override { return 0; }
  bool IncludeInIDEInsight() override { return true; }
  hosttest::TLog* Log;
  std::string Caption;
  vcl::TCustomFrame* Frame = nullptr;
  bool Valid = false;
};

TEST_F(DesignPackageTest, TheOptionsDialogCreatesFramesOnFirstShowAndValidatesOnOk) {
  auto Services = rtl::Supports<IHSNAddInOptionsServices>(VantrellIDEServices());
  ASSERT_TRUE(Services);
  auto General = rtl::New<TPage>(&Log, "General");
  auto Debugger = rtl::New<TPage>(&Log, "Orvane.Debugger");
  Services->RegisterAddInOptions(General.Get());
  Services->RegisterAddInOptions(Debugger.Get());
  Services->RegisterAddInOptions(Debugger.Get());  // once only
  EXPECT_EQ(host::AddInOptionsCount(), 2);

  vcl::TScriptedResponder User;
  // First OK: the shown page refuses to validate and the dialog stays; the second OK closes it.
  auto PressOk = [](vcl::TCustomForm* F) {
    static_cast<host::TEnvironmentOptionsDialog*>(F)->GetOkButton()->Click();
    return vcl::mrNone;
  };
  // Two answers are queued because the dialog asks again when it is still open after the first.
  // PressOk returns mrNone so that the click alone decides whether the form closes; returning mrOk
  // would get round the validation under test.
  User.ExpectForm("EnvironmentOptionsDialog", PressOk).ExpectForm("EnvironmentOptionsDialog", PressOk);
  {
    vcl::TDialogResponderScope Scope(&User);
    auto Env = rtl::Supports<IHSNEnvironmentOptionsServices>(VantrellIDEServices());
    Env->ShowOptionsPage("Orvane.Debugger");
  }
  // The frame is created once and kept for the second attempt. General was not shown, so it was
  // neither given a frame nor validated nor told of the closing.
  EXPECT_EQ(Log, (hosttest::TLog{"Orvane.Debugger: created TPageFrame", "Orvane.Debugger: validate",
                                 "Orvane.Debugger: validate", "Orvane.Debugger: accepted"}));

  // Cancel: the page shown is told it was not accepted; the other page never had a frame.
  Log.clear();
  vcl::TScriptedResponder Cancel;
  Cancel.ExpectForm("", [](vcl::TCustomForm*) { return vcl::mrCancel; });
  {
    vcl::TDialogResponderScope Scope(&Cancel);
    EXPECT_FALSE(host::ExecuteOptionsDialog("general"));
  }
  EXPECT_EQ(Log, (hosttest::TLog{"General: created TPageFrame", "General: cancelled"}));
  Services->UnregisterAddInOptions(General.Get());
  Services->UnregisterAddInOptions(Debugger.Get());
  EXPECT_EQ(host::AddInOptionsCount(), 0);
}

TEST_F(DesignPackageTest, TheRunnerTakesPicturesOfNamedFormsAndAnswersScriptedDialogs) {
  auto* Form = rtl::Create<vcl::TForm>(nullptr);
  Form->SetName("PictureForm");
  Form->SetBounds(0, 0, 120, 80);
  auto* Panel = rtl::Create<vcl::TPanel>(Form);
  Panel->SetParent(Form);
  Panel->SetName("RedPanel");
  Panel->SetBounds(10, 10, 50, 30);
  Panel->SetColor(vcl::clRed);
  std::ostringstream Out;
  host::TScenario Scenario(*Host, Out);
  const std::string Shot = (FDir / "form.png").string();
  Scenario.RunLine("screenshot PictureForm \"" + Shot + "\"");
  const gfx::TImage Image = gfx::TImage::LoadPNG(Shot);
  EXPECT_EQ(Image.Width(), 120);
  // The panel covers 10 to 60 across and 10 to 40 down, so 20, 20 lies inside it.
  EXPECT_EQ(Image.Pixel(20, 20), 0xFFFF0000u);
  // A control on a form can be named as well, in any case, and the picture is then as wide as the
  // control: 50 instead of 120.
  Scenario.RunLine("screenshot redpanel \"" + Shot + "\"");
  EXPECT_EQ(gfx::TImage::LoadPNG(Shot).Width(), 50);
  EXPECT_THROW(Scenario.RunLine("screenshot NoSuchForm x.png"), host::EScenarioError);

  Scenario.RunLine("dialog message Overwrite yes");
  EXPECT_EQ(vcl::MessageDlg("Overwrite map.xml?", vcl::TMsgDlgType::mtConfirmation,
                            {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}),
            vcl::mrYes);
  // The one scripted answer is used up, so a further message raises an exception instead of
  // waiting for a user.
  EXPECT_THROW(vcl::ShowMessage("Not expected"), vcl::EUnexpectedDialog);
  Scenario.RunLine("print dialogs");
  EXPECT_NE(Out.str().find("answered message \"Confirm\": Overwrite map.xml?"), std::string::npos);
  EXPECT_THROW(Scenario.RunLine("dialog message x maybe"), host::EScenarioError);
  // The responder is global and would otherwise stay in place for later tests.
  vcl::SetDialogResponder(nullptr);
  Form->Free();
}

TEST_F(DesignPackageTest, ADesignPackageRegistersItsComponentsAndEditorsUntilItIsUnloaded) {
  host::TDesignSession& Design = Host->GetDesignSession();
  Design.LoadPackage("OvHostTestDesign.bpl");
  const std::vector<TPaletteEntry> Palette = PaletteEntries();
  ASSERT_EQ(Palette.size(), 1u);
  EXPECT_EQ(Palette[0].Page, "Test Gauges");
  EXPECT_NE(rtl::GetClass("Test.Gauges.TTestGauge"), nullptr);  // creatable by name, as the form reader needs

  vcl::TForm* Form = Design.NewForm("GaugeForm");
  // The class is found in spite of the case. The new name is the class name without its T and with
  // a number: TTestGauge gives TestGauge1.
  rtl::TComponent* Gauge = Design.Place("ttestgauge", 30, 40);
  EXPECT_EQ(Gauge->GetName(), "TestGauge1");
  EXPECT_EQ(Gauge->GetOwner(), Form);
  EXPECT_EQ(static_cast<vcl::TControl*>(Gauge)->GetParent(), Form);
  EXPECT_EQ(Design.ModifiedCount(), 1);
  EXPECT_EQ(Design.Verbs(Gauge), (std::vector<std::string>{"Set Caption", "Clear"}));

  vcl::TScriptedResponder User;
  User.ExpectInput("Caption", "Left boiler");
  vcl::TDialogResponderScope Scope(&User);
  Design.ExecuteVerb(Gauge, 0);
  EXPECT_EQ(static_cast<vcl::TControl*>(Gauge)->GetCaption(), "Left boiler");
  EXPECT_EQ(Design.ModifiedCount(), 2);
  EXPECT_THROW(Design.ExecuteVerb(Gauge, 2), host::EDesignError);
  EXPECT_EQ(Design.RequiredUnits(), (std::vector<std::string>{"Test.Gauges", "Test.Gauges.Types"}));

  // A component without an editor of its own gets the base one: no verbs.
  auto* Plain = rtl::Create<vcl::TPanel>(Form);
  EXPECT_TRUE(Design.Verbs(Plain).empty());

  struct TBad {
    const char* File;
    const char* Message;
  } Bad[] = {{"NoSuchPackage.bpl", "Cannot load the design package NoSuchPackage.bpl"},
             {"OvWinPlainModule.dll", "The design package OvWinPlainModule.dll exports no Register"}};
  for (const TBad& B : Bad) {
    try {
      Design.LoadPackage(B.File);
      ADD_FAILURE() << B.File;
    } catch (const host::EDesignError& E) {
      // Searching backwards from position 0 can match only at the start, so this tests the
      // beginning of the message and leaves room for further detail after it.
      EXPECT_EQ(E.Message().rfind(B.Message, 0), 0u) << E.Message();
    }
  }
  EXPECT_EQ(Design.PackageCount(), 1);
  EXPECT_THROW(Design.Place("TNoSuchThing"), host::EDesignError);

  // Unloading frees the designed form first, then takes the package's registrations with it.
  Design.UnloadPackages();
  // Gauge and Plain are owned by the form and went with it, so none of the three pointers may be
  // used from here on.
  EXPECT_EQ(Design.GetForm(), nullptr);
  EXPECT_TRUE(PaletteEntries().empty());
  EXPECT_EQ(rtl::GetClass("Test.Gauges.TTestGauge"), nullptr);
  EXPECT_THROW(Design.Place("TTestGauge"), host::EDesignError);
}

}  // namespace
