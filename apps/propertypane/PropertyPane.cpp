// The map editor's property pane for a zone and for a beacon, and the information editor it opens,
// saved as PNG files. The pane is built by the property list from the objects' properties; the user's
// keys and clicks go through the same paths as in the editor: a width typed in centimetres and
// committed with Enter, the key/value button opening the information editor, in which the scripted
// user types two pairs with Tab and confirms. The beacon's pane is shown to a user who writes numbers
// with a decimal comma. Prints the file names (propertypane --help).
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "OvProgram.h"
#include "beacon/components/System.Beacon.Wardling.RttiUtils.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/BeaconWardlingInformationEditor.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "rtl/Method.h"
#include "rtl/SysUtils.h"
#include "vcl/ControlPicture.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Frames.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

namespace {

using namespace wardling;
using namespace wardling::editor;

void Pump() { vcl::Application->ProcessMessages(); }

// A pane as the map editor shows it: the filter box over the scroll box, the object's name in a box
// of its own, lengths in centimetres, and each edit written back into the object.
class TPane {
public:
  TPane(const std::string& AName, rtl::TObject* AnObject) : FObject(AnObject) {
    Form = rtl::Create<vcl::TForm>(nullptr);
    Form->SetName(AName);
    Form->SetCaption("Properties");
    Form->SetBounds(0, 0, 280, 1010);
    auto* NameBox = rtl::Create<vcl::TEdit>(Form);
    NameBox->SetParent(Form);
    NameBox->SetAlign(vcl::TAlign::alTop);
    NameBox->SetAlignWithMargins(true);
    NameBox->SetText(GetObjectPropertyValue(AnObject, "Name").AsString());
    Filter = rtl::Create<vcl::TEdit>(Form);
    Filter->SetParent(Form);
    Filter->SetAlign(vcl::TAlign::alTop);
    Filter->SetAlignWithMargins(true);
    Box = rtl::Create<vcl::TScrollBox>(Form);
    Box->SetParent(Form);
    Box->SetAlign(vcl::TAlign::alClient);
    Form->Show();
    List = new TPropertyList(Box, Filter);
  }
  ~TPane() {
    delete List;
    Form->Free();
  }

  void Fill(const TPropertyList::TFilterProperty& AllowProperty) {
    List->FillDynamicProperties({"Children", "Parent", "LoadingChildren", "RefCount", "Mode", "ClipChildren"},
                                {"Width", "Height", "Displacement", "Rotation"}, {FObject}, Centimetres,
                                AllowProperty, rtl::MakeMethod(this, &TPane::Changed));
    Pump();
  }

  vcl::TForm* Form;
  vcl::TEdit* Filter;
  vcl::TScrollBox* Box;
  TPropertyList* List;

private:
  static void Centimetres(const std::string& AName, const std::string&, float& AScale, float&, float& AMin, float&) {
    if (AName == "Width" || AName == "Height" || AName == "Displacement") AScale = 100;
    if (AName == "Width" || AName == "Height") AMin = 0;
  }
  // Writes the committed value back, as the editor's command would.
  void Changed(TPropertyControl* Sender) {
    const std::string Name = Sender->GetLabelString();
    if (auto* S = dynamic_cast<TSinglePropertyControl*>(Sender))
      SetObjectPropertyValue(FObject, Name, rtl::TValue(S->GetValue()));
    else if (auto* D = dynamic_cast<TDescriptionListPropertyControl*>(Sender))
      SetObjectPropertyValue(FObject, Name, rtl::TValue(DescriptionListToString(D->GetValue())));
  }
  rtl::TObject* FObject;
};

void TypeInto(vcl::TWinControl* AControl, const std::string& AText) {
  AControl->SetFocus();
  Pump();
  for (size_t I = rtl::Utf8Length(AControl->GetText()); I > 0; --I) win::SendKeyPress(win::VK_BACK);
  win::SendText(AText);
  win::SendKeyPress(win::VK_RETURN);
  Pump();
}

}  // namespace

const ovapp::TProgram Program{
    "propertypane",
    "[options]",
    "Builds the map editor's property pane for a zone and for a beacon, edits a width and a zone's\n"
    "description list (in the information editor) through the user's keys, saves propertypane-zone.png,\n"
    "propertypane-beacon.png and information-editor.png and prints the file names.",
    {{"--out-dir <dir>", "the folder the pictures go to, which must exist (default: the current folder)"}},
    "Exit code: 0 when the pictures were saved; 1 when they could not be; 2 for wrong options.\n"};

int main(int argc, char** argv) {
  std::string Dir = ".";
  if (const std::optional<int> Exit = ovapp::ParseOutDirCommandLine(Program, argc, argv, Dir)) return *Exit;
  InitializeSystemBeaconWardlingSceneClasses();
  InitializeSystemBeaconWardlingSceneShapes();
  InitializeSystemBeaconWardlingSceneBeacons();
  int Code = 0;
  try {
    std::vector<std::string> Files;
    vcl::TScriptedResponder User;
    const vcl::TDialogResponderScope Scope(&User);

    const auto Zone = rtl::New<TZone>();
    Zone->SetName("Hall");
    Zone->SetRect(rtl::TRectF(0, 0, 4, 3));
    Zone->SetDisplacement(rtl::TPointF(2.5f, 1));
    {
      TPane Pane("ZonePane", Zone.Get());
      Pane.Fill([](int32_t, const std::string& Name) { return Name != "Id"; });
      TypeInto(static_cast<TSinglePropertyControl*>(Pane.List->FindControl("Width"))->GetEdit(), "520");
      const std::string Editor = Dir + "/information-editor.png";
      User.ExpectForm("Information editor", [&](vcl::TCustomForm* F) {
        for (const char* Text : {"floor", "\t", "ground", "\t", "use", "\t", "reception"}) {
          if (Text[0] == '\t')
            win::SendKeyPress(win::VK_TAB);
          else
            win::SendText(Text);
          Pump();
        }
        vcl::PaintToPNG(F, Editor);
        return vcl::mrOk;
      });
      static_cast<TDescriptionListPropertyControl*>(Pane.List->FindControl("DescriptionList"))->GetButton()->Click();
      Files.push_back(Editor);
      Pane.Fill([](int32_t, const std::string& Name) { return Name != "Id"; });  // the pane after the edits
      Files.push_back(Dir + "/propertypane-zone.png");
      vcl::PaintToPNG(Pane.Form, Files.back());
    }

    const auto Beacon = rtl::New<TBeacon>();
    Beacon->SetName("B0");
    Beacon->SetGUID(OV_GUID("{1720C2D1-61BE-4192-B092-4980F4FDFBB5}"));
    Beacon->SetMajor(7);
    Beacon->SetMinor(3);
    Beacon->SetDisplacement(rtl::TPointF(12, 4.5f));
    {
      // This user writes numbers with a decimal comma.
      const rtl::TFormatSettings Saved = rtl::FormatSettings();
      rtl::TFormatSettings Comma = Saved;
      Comma.DecimalSeparator = ',';
      Comma.ThousandSeparator = '.';
      rtl::SetFormatSettings(Comma);
      struct TRestore {
        rtl::TFormatSettings S;
        ~TRestore() { rtl::SetFormatSettings(S); }
      } Restore{Saved};
      TPane Pane("BeaconPane", Beacon.Get());
      TBeacon* B = Beacon.Get();
      Pane.Fill([B](int32_t, const std::string& Name) { return Name != "Id" && B->AllowDesignProperty(Name); });
      Files.push_back(Dir + "/propertypane-beacon.png");
      vcl::PaintToPNG(Pane.Form, Files.back());
    }
    if (!User.AllAnswered()) throw rtl::Exception("the information editor did not open");
    for (const std::string& F : Files) std::cout << F << '\n';
  } catch (const std::exception& E) {
    std::cerr << "propertypane: " << E.what() << '\n';
    Code = 1;
  }
  FinalizeWardlingEditorCustomControls();
  FinalizeSystemBeaconWardlingSceneBeacons();
  FinalizeSystemBeaconWardlingSceneShapes();
  FinalizeSystemBeaconWardlingSceneClasses();
  return Code;
}
