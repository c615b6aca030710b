// The run-time map painter reading a stored project text (a bundle whose "project" holds a scene):
// it loads it, builds the project record, switches to every map and paints. Whatever it cannot read
// must raise the readers' or the painter's errors (rtl::Exception) and nothing else, and a record it
// built must hold what its maps have.
#include <string>

#include "beacon/components/System.Beacon.Wardling.RuntimePaint.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "fmx/Controls.h"
#include "fmx/Graphics.h"
#include "rtl/Exceptions.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wardling::InitializeSystemBeaconWardlingSceneEvents();
  wardling::InitializeSystemBeaconWardlingSceneClasses();
  wardling::InitializeSystemBeaconWardlingSceneShapes();
  wardling::InitializeSystemBeaconWardlingSceneBeacons();
  wardling::InitializeSystemBeaconWardlingRuntimePaint();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Input(ovfuzz::Bytes(Data, Size));
  std::unique_ptr<wardling::TBeaconWardlingRuntimeMap, rtl::TObjectFree> Painter(
      wardling::TBeaconWardlingRuntimeMap::FCurrentPainterClass());
  fmx::TControl Control(nullptr);
  Control.SetSize(64, 48);
  Painter->SetControl(&Control);
  wardling::TWardlingOptions Options;
  Painter->SetWardlingOptions(&Options);
  try {
    Painter->SetXmlData(Input);
    Painter->SetMapOptions({wardling::TWardlingMapOption::ShowBeacons, wardling::TWardlingMapOption::ShowZones,
                            wardling::TWardlingMapOption::ShowPaths, wardling::TWardlingMapOption::ShowPosition});
    const wardling::TWardlingProject R = Painter->GetProjectInformation();
    size_t Pois = R.GlobalPath.size();
    for (const auto& M : R.Maps) Pois += M.BeaconList.size() + M.Zones.size();
    OV_FUZZ_CHECK(R.PoiList.PoiList.size() == Pois);
    fmx::TBitmap Picture(64, 48);
    for (int32_t I = static_cast<int32_t>(R.Maps.size()) - 1; I >= 0; --I) {
      Painter->SetMapIndex(I);
      Picture.Canvas()->BeginScene();
      Painter->ControlPaint(nullptr, Picture.Canvas(), {0, 0, 64, 48});
      Picture.Canvas()->EndScene();
    }
    OV_FUZZ_CHECK(R.Maps.empty() || Painter->GetProjectInformation().CurrentMapIndex == 0);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
