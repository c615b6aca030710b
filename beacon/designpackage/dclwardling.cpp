// The design package's load and unload routine, and its entries for hosts: the runtime units are
// initialized when the package is loaded and finalized in reverse when it is unloaded, after the
// designer's units; the IDE calls
// Register once after loading it; the designing engine of a map editor is handed out by name, as a
// counted reference.
#include "beacon/designer/BeaconWardlingRegister.h"
#include "beacon/designer/Wardling.Editor.CustomControls.h"
#include "beacon/designer/Wardling.Editor.Scene.Beacons.h"
#include "beacon/package/WardlingRtlUnits.h"

extern "C" __attribute__((visibility("default"))) void Register() { wardling::editor::Register(); }

extern "C" __attribute__((visibility("default"))) void CreateDesigningEngine(wardling::editor::IDesignEngine** Out) {
  const rtl::IPtr<wardling::editor::TDesigningEngine> Engine = rtl::New<wardling::editor::TDesigningEngine>();
  *Out = rtl::IPtr<wardling::editor::IDesignEngine>(static_cast<wardling::editor::IDesignEngine*>(Engine.Get())).Detach();
}

namespace {
__attribute__((constructor)) void LoadDclWardlingPackage() { wardling::InitializeWardlingRtlUnits(); }

// The designer's units go first: their shared dialogs are components of the class library.
__attribute__((destructor)) void UnloadDclWardlingPackage() {
  wardling::editor::FinalizeWardlingEditorCustomControls();
  wardling::FinalizeWardlingRtlUnits();
}
}  // namespace
