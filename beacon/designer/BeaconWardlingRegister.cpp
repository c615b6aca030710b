/*
 * Registers two components with the host's designer and supplies the map component's menu commands
 * for editing, clearing, saving and loading its project. The project is held as text in the
 * component: the commands read it with GetRawMap and replace it with SetXmlData, then report the
 * change through Modified. Text from a file, and stored text about to be edited, first passes
 * StoredProjectProblem, so unreadable text is reported and the stored project stays as it is.
 */
#include "beacon/designer/BeaconWardlingRegister.h"

#include <exception>
#include <memory>

#include "beacon/components/System.Beacon.Wardling.Zones.h"
#include "beacon/components/System.Beacon.Wardling.h"
#include "beacon/designer/BeaconWardlingEditor.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Streams.h"
#include "vcl/Dialogs.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TBeaconWardlingComponentEditor, "BeaconWardlingRegister") {}
OV_DEFINE_CLASS(TWardlingSelectionEditor, "BeaconWardlingRegister") {}
OV_DEFINE_CLASS(TMapWardlingSelectionEditor, "BeaconWardlingRegister") {}

namespace {

// The dialogs and the editor are created without an owner, so this pointer alone frees them, on
// early returns and exceptions too.
template <class T>
using TOwned = std::unique_ptr<T, rtl::TObjectFree>;

// Doing is a verb form that completes the sentence: "loading" and "a.xml" give "There was an error
// loading a.xml file".
void ShowFileError(const std::string& Doing, const std::string& FileName, const std::string& Reason) {
  vcl::MessageDlg("There was an error " + Doing + " " + FileName + " file\r\n\r\n" + Reason, vcl::TMsgDlgType::mtError,
                  {vcl::TMsgDlgBtn::mbOK});
}

// Shared by both selection editors, so that forms using either component are given the same units.
void AddBeaconUnits(const hostapi::TGetStrProc& Proc) {
  Proc("System.Beacon");
  Proc("System.Beacon.Wardling.Types");
}

}  // namespace

// An empty result means the text reads as a project; otherwise it is the reason to show to the
// user.
std::string StoredProjectProblem(const std::string& ABundleText) {
  return TFrBeaconWardlingMap::ProjectTextProblem(ABundleText);
}

// --- the component editor ---------------------------------------------------------------------------

std::string TBeaconWardlingComponentEditor::GetVerb(int Index) {
  // The indexes must agree with the cases in ExecuteVerb: a verb added or moved here has to change
  // there as well. An unknown index gives an empty caption.
  switch (Index) {
    case 0: return SEditWardlingMap;
    case 1: return SClearMap;
    case 2: return SSaveMapToFile;
    case 3: return SLoadMapFromFile;
    default: return {};
  }
}

void TBeaconWardlingComponentEditor::Modified() {
  // Without a designer there is nobody to notify, and the call does nothing.
  if (hostapi::IDesigner* Designer = GetDesigner()) Designer->Modified();
}

TCustomBeaconMapWardling* TBeaconWardlingComponentEditor::Map() const {
  return rtl::As<TCustomBeaconMapWardling>(GetComponent());
}

void TBeaconWardlingComponentEditor::ExecuteVerb(int Index) {
  inherited::ExecuteVerb(Index);
  switch (Index) {
    case 0: EditMap(); break;
    case 1:
      // Empty text stands for no project: EditMap then skips both the check and the load and opens
      // the editor as created.
      Map()->SetXmlData("");
      Modified();
      break;
    case 2: SaveMapToFile(); break;
    case 3: LoadMapFromFile(); break;
    default: break;
  }
}

void TBeaconWardlingComponentEditor::EditMap() {
  const std::string Raw = Map()->GetRawMap();
  // Opened on an empty project instead, the editor would ask to save and write that over this one.
  if (const std::string Problem = Raw.empty() ? std::string() : StoredProjectProblem(Raw); !Problem.empty()) {
    vcl::MessageDlg("There was an error loading the project\r\n\r\n" + Problem, vcl::TMsgDlgType::mtError,
                    {vcl::TMsgDlgBtn::mbOK});
    return;
  }
  const TOwned<TFrBeaconWardlingMap> Editor(rtl::Create<TFrBeaconWardlingMap>(nullptr));
  if (!Raw.empty()) Editor->LoadProjectFromXML(Raw, true, false);
  // Only the answer yes writes the project back; any other way of closing leaves the stored text
  // alone.
  if (Editor->ShowModal() == vcl::mrYes) Map()->SetXmlData(Editor->SaveProjectToBundle());
  Modified();
}

void TBeaconWardlingComponentEditor::SaveMapToFile() {
  const TOwned<vcl::TSaveDialog> Dialog(rtl::Create<vcl::TSaveDialog>(nullptr));
  // Cancelling the dialog ends the command before any file is touched.
  if (!Dialog->Execute()) return;
  try {
    Map()->SaveProjectToXML(Dialog->GetFileName());
  } catch (const rtl::Exception& E) {
    ShowFileError("saving", Dialog->GetFileName(), E.Message());
  }
}

void TBeaconWardlingComponentEditor::LoadMapFromFile() {
  const TOwned<vcl::TOpenDialog> Dialog(rtl::Create<vcl::TOpenDialog>(nullptr));
  if (!Dialog->Execute()) return;
  const std::string& FileName = Dialog->GetFileName();
  std::string Text;
  try {
    rtl::TMemoryStream File;
    File.LoadFromFile(FileName);
    // The bytes are taken as they are, with no conversion of encoding or line ends. The whole file
    // is read before the component is touched, so a failed read leaves the old project in place.
    Text.assign(File.Bytes().begin(), File.Bytes().end());
  } catch (const rtl::Exception& E) {
    ShowFileError("loading", FileName, E.Message());
    return;
  }
  // The stored project is what the components and the editor load: text that does not read as one
  // would replace a good project by nothing usable.
  if (const std::string Problem = StoredProjectProblem(Text); !Problem.empty()) {
    ShowFileError("loading", FileName, Problem);
    return;
  }
  // Reached only by text that was read completely and passed the check.
  Map()->SetXmlData(Text);
  Modified();
}

// --- selection editors and registration -------------------------------------------------------------

void TWardlingSelectionEditor::RequiresUnits(hostapi::TGetStrProc Proc) {
  inherited::RequiresUnits(Proc);
  AddBeaconUnits(Proc);
}

void TMapWardlingSelectionEditor::RequiresUnits(hostapi::TGetStrProc Proc) {
  inherited::RequiresUnits(Proc);
  AddBeaconUnits(Proc);
}

// Each component is registered before the editor tied to its class. Both share a palette page and
// get a selection editor, but the component editor with the menu commands is registered for the
// map component alone.
void Register() {
  hostapi::RegisterComponents(WardlingPalettePage, {TBeaconZonesWardling::StaticClass()});
  hostapi::RegisterSelectionEditor(TBeaconZonesWardling::StaticClass(),
                                   hostapi::SelectionEditorClassOf<TWardlingSelectionEditor>());
  hostapi::RegisterComponents(WardlingPalettePage, {TBeaconMapWardling::StaticClass()});
  hostapi::RegisterSelectionEditor(TBeaconMapWardling::StaticClass(),
                                   hostapi::SelectionEditorClassOf<TMapWardlingSelectionEditor>());
  hostapi::RegisterComponentEditor(TBeaconMapWardling::StaticClass(),
                                   hostapi::ComponentEditorClassOf<TBeaconWardlingComponentEditor>());
}

}  // namespace wardling::editor
