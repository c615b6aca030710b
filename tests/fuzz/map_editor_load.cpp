// The map editor's project load: a stored text read as bundle text into the editing scene (maps get
// their tabs, missing layers and the links object are added) or refused with a message and an empty
// project. What loads must write back a text that loads again into the same text, so that reopening
// the editor on what it stored asks no pending-changes question.
#include <string>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/designer/BeaconWardlingEditor.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "support/FuzzSupport.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

// The failures the load reports are answered OK, and counted.
class TOkResponder : public vcl::TDialogResponder {
public:
  int Messages = 0;
  vcl::TDialogAnswer Answer(const vcl::TDialogRequest&) override {
    ++Messages;
    return {vcl::mrOk, {}};
  }
};

TOkResponder Responder;
wardling::editor::TFrBeaconWardlingMap* Form = nullptr;

wardling::editor::TFrBeaconWardlingMap* NewForm() {
  auto* F = rtl::Create<wardling::editor::TFrBeaconWardlingMap>(nullptr);
  F->Show();
  vcl::Application->ProcessMessages();
  return F;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wardling::InitializeSystemBeaconWardlingSceneEvents();
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
  vcl::SetDialogResponder(&Responder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Input(ovfuzz::Bytes(Data, Size));
  // One form at a time, as the component editor opens it: the scene registry is the process's.
  Form = NewForm();
  Responder.Messages = 0;
  Form->LoadProjectFromXML(Input, true, false);
  const bool Loaded = Responder.Messages == 0;
  const std::string Stored = Form->SaveProjectToBundle();
  Form->Free();
  vcl::Application->ProcessMessages();
  if (Loaded) {
    Form = NewForm();
    Form->LoadProjectFromXML(Stored, true, false);
    OV_FUZZ_CHECK(Responder.Messages == 0);
    OV_FUZZ_CHECK(Form->SaveProjectToBundle() == Stored);
    OV_FUZZ_CHECK(Form->GetLastXml() == Stored);
    Form->Free();
    vcl::Application->ProcessMessages();
  }
  Form = nullptr;
  return 0;
}
