// mapwalk: runs the map component (its timer thread, the beacon manager's thread, the calculators'
// workers) on the simulated walk of the accuracy report's project, one walk per map, in manual time
// (mapwalk --help). For every map it writes a picture (mapwalk-<map>.png: the map as the component
// paints it, the true walked path in blue, the published estimates in red, the zones entered outlined
// in green) and prints each zone event with the zones the device was truly in at that moment. A beacon
// zones component runs on the same walk, its zones made from the map's (each zone lists the map's
// beacons that stand inside it, threshold Far); its zone events are printed beside the truth too, with
// the share of the walk's time it spent in a zone the device was truly in (or in none while the device
// was in none).
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AccuracyReport.h"
#include "OvProgram.h"
#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/components/System.Beacon.Wardling.Zones.h"
#include "beacon/components/System.Beacon.Wardling.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "bluetooth/RadioWorld.h"
#include "fmx/Graphics.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"

namespace {

using namespace wardling;

constexpr int PictureWidth = 800, PictureHeight = 600;

// What one walk saw: the truth at every step, the published estimates and the zone events.
struct TWalk {
  std::shared_ptr<bluetooth::TRadioWorld> World;
  TWardlingMap Map;  // the walk's map, for the true zones
  std::vector<rtl::TPointF> Truth, Estimates;
  std::set<std::string> Entered;
  uint64_t StartMs = 0;

  std::string TrueZones() const {
    const rtl::TPointF At = World->DevicePosition(World->WorldTime(rtl::GetTickCount64()));
    std::string Names;
    for (const auto& Z : Map.GetZonesOverPoint(At)) Names += (Names.empty() ? "" : ", ") + Z->GetName();
    return Names.empty() ? "none" : Names;
  }
  void Note(const char* AWhat, const rtl::IPtr<IDesignZone>& AZone) {
    const double Seconds = static_cast<double>(rtl::GetTickCount64() - StartMs) / 1000.0;
    std::printf("  %7.1f s  %-5s %-10s true zones: %s\n", Seconds, AWhat, AZone->GetName().c_str(), TrueZones().c_str());
  }
  void ZoneEnter(rtl::TObject*, const rtl::IPtr<IDesignZone>& AZone) {
    Entered.insert(AZone->GetName());
    Note("enter", AZone);
  }
  void ZoneExit(rtl::TObject*, const rtl::IPtr<IDesignZone>& AZone) { Note("exit", AZone); }
  void Estimated(const rtl::TPointF&, const rtl::TPointF& AOnPath) { Estimates.push_back(AOnPath); }

  // The zones component's events and its share of steps in a true zone.
  uint64_t Steps = 0, RightSteps = 0;
  void NoteZones(const char* AWhat, TBeaconZoneItem* AZone) {
    const double Seconds = static_cast<double>(rtl::GetTickCount64() - StartMs) / 1000.0;
    std::printf("  %7.1f s  zones component: %-5s %-10s true zones: %s\n", Seconds, AWhat,
                AZone->GetDisplayName().c_str(), TrueZones().c_str());
  }
  void ZonesEnter(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>&, TBeaconZoneItem* AZone) { NoteZones("enter", AZone); }
  void ZonesExit(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>&, TBeaconZoneItem* AZone) { NoteZones("exit", AZone); }
  void Sample(const TCustomBeaconZonesWardling& AZones, const rtl::TPointF& AAt) {
    const TBeaconZoneItem* Current = AZones.GetCurrentZone();
    const auto True = Map.GetZonesOverPoint(AAt);
    bool Right = !Current && True.empty();
    for (const auto& Z : True) Right = Right || (Current && Current->GetDisplayName() == Z->GetName());
    ++Steps;
    RightSteps += Right ? 1 : 0;
  }
};

// The map's zones as the zones component lists them: each with the map's beacons inside it.
void FillZones(TCustomBeaconZonesWardling& AComponent, const TWardlingMap& AMap) {
  for (const auto& Z : AMap.Zones) {
    TBeaconZoneItem* Zone = AComponent.GetZones()->Add();
    Zone->SetDisplayName(Z->GetName());
    // Near (3 m) is rarely reached through this radio's noise and shadowing; Far (10 m) is.
    Zone->SetBeaconProximity(TBeaconZoneItem::TBeaconEditProximity::Far);
    const rtl::TRectF R = Z->GetGlobalRect();
    for (const auto& Entry : AMap.BeaconList) {
      const auto& D = Entry.DesignBeacon;
      const rtl::TPointF At = D->GetCenterInGlobalSpace();
      if (At.X < R.Left || At.X > R.Right || At.Y < R.Top || At.Y > R.Bottom) continue;
      TBeaconItem* Item = Zone->GetBeaconList()->Add();
      Item->SetDisplayName(D->GetName());
      Item->SetKindofBeacon(D->GetKindofBeacon());
      if (D->GetKindofBeacon() == bluetooth::TKindofBeacon::Eddystones) {
        Item->SetEddyNamespace(D->GetEddyNamespace());
        Item->SetEddyInstance(D->GetEddyInstance());
      } else {
        Item->SetUUID(D->GetGUID().ToString());
        Item->SetMajor(static_cast<uint16_t>(D->GetMajor()));
        Item->SetMinor(static_cast<uint16_t>(D->GetMinor()));
      }
    }
  }
}

std::string BundleOf(const std::string& AObjectXml) {
  const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(CreateFMXCanvas());
  Bundle->AddString("project", AObjectXml, false);
  return Bundle->SerializeToXML();
}

// Serves the main thread's queue until the other threads have nothing more to hand over for a while.
void Settle() {
  while (rtl::CheckSynchronize(2)) {
  }
}

void DrawPicture(TCustomBeaconMapWardling& AComponent, fmx::TControl& AControl, int32_t AMap, const TWalk& AWalk,
                 const std::string& AFile) {
  fmx::TBitmap Picture(PictureWidth, PictureHeight);
  Picture.Clear(0xFFFFFFFF);
  AControl.PaintTo(Picture.Canvas(), {0, 0, PictureWidth, PictureHeight});  // fits the whole scene
  const TWardlingProject P = AComponent.GetProjectInformation();
  const auto& Map = P.Maps[static_cast<size_t>(AMap)];
  const auto Scene = rtl::Supports<IScene>(rtl::Supports<INode>(Map.Map)->GetParent());
  const rtl::TRectF R = Map.Map->GetGlobalRect();
  TCameraHelper::FocusRect(Scene->GetCamera(), Scene, R, 1.05f);
  Picture.Clear(0xFFFFFFFF);
  AControl.PaintTo(Picture.Canvas(), {0, 0, PictureWidth, PictureHeight});
  auto Screen = [&](rtl::TPointF AGlobal) { return Scene->GlobalSpaceToViewportSpace(Scene->GetViewport(), AGlobal); };
  fmx::TCanvas* C = Picture.Canvas();
  C->BeginScene();
  fmx::TStrokeBrush Green(fmx::TBrushKind::Solid, 0xFF00A000);
  Green.SetThickness(4);
  for (const auto& Z : Map.Zones)
    if (AWalk.Entered.count(Z->GetName())) {
      const rtl::TRectF G = Z->GetGlobalRect();
      C->DrawRect(rtl::TRectF(Screen(G.TopLeft()), Screen(G.BottomRight()), true), 1, &Green);
    }
  fmx::TStrokeBrush Blue(fmx::TBrushKind::Solid, 0xFF0050FF);
  Blue.SetThickness(2);
  for (size_t I = 1; I < AWalk.Truth.size(); ++I) C->DrawLine(Screen(AWalk.Truth[I - 1]), Screen(AWalk.Truth[I]), 1, &Blue);
  fmx::TBrush Red(fmx::TBrushKind::Solid, 0xFFE00000);
  for (const auto& E : AWalk.Estimates) {
    const rtl::TPointF S = Screen(E);
    C->FillEllipse({S.X - 3, S.Y - 3, S.X + 3, S.Y + 3}, 0.8f, &Red);
  }
  C->EndScene();
  Picture.SaveToFile(AFile);
}

const ovapp::TProgram Program{
    "mapwalk",
    "[options]",
    "Runs the map component on a simulated random walk along the paths of every map of a stored\n"
    "project, prints each zone event with the zones the device was truly in, and writes a picture per\n"
    "map: mapwalk-<map>.png (true path blue, published estimates red, zones entered green).",
    {{"--project <file>", "the stored project (object XML; default: the test project of the demo)"},
     {"--world <file>", "the radio world's parameters (default: the demo's radio world)"},
     {"--minutes <n>", "minutes walked per map, above 0 (default 2)"},
     {"--out-dir <dir>", "the folder the pictures go to, which must exist (default: the current folder)"}},
    "Exit code: 0 when every map was walked; 1 when a file could not be read or written; 2 for wrong\n"
    "options.\n"};

struct TOptions {
  std::string ProjectFile = std::string(OV_MAPWALK_DEMO_DIR) + "/office-project.xml";
  std::string WorldFile = std::string(OV_MAPWALK_DEMO_DIR) + "/radio-world.txt";
  std::string OutDir = ".";
  double Minutes = 2;
};

std::string Take(TOptions& O, const std::string& Name, const std::string& Value) {
  if (Name == "--project")
    O.ProjectFile = Value;
  else if (Name == "--world")
    O.WorldFile = Value;
  else if (Name == "--minutes")
    return ovapp::TakeMinutes(Value, O.Minutes);
  else if (Name == "--out-dir")
    O.OutDir = Value;
  else
    return "unexpected argument '" + Value + "'";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  TOptions O;
  if (const std::optional<int> Exit = ovapp::ParseCommandLine(
          Program, argc, argv, [&](const std::string& Name, const std::string& Value) { return Take(O, Name, Value); }))
    return *Exit;
  if (!std::filesystem::is_directory(O.OutDir)) return ovapp::UsageError(Program, "there is no folder '" + O.OutDir + "'");
  const accuracy::TProjectUnits Units;
  InitializeSystemBeaconWardlingPositionCalculator();
  InitializeSystemBeaconWardling();
  int Status = 0;
  try {
    const bluetooth::TRadioWorldConfig Config = bluetooth::LoadRadioWorld(O.WorldFile);
    // The project is read as a list of lines, which takes a folder for an empty project.
    if (const std::string Why = ovapp::UnreadableFileReason(O.ProjectFile, "project file"); !Why.empty())
      throw rtl::Exception(Why);
    const std::string Text = BundleOf(LoadStringFromPath(O.ProjectFile));
    for (int32_t M = 0;; ++M) {
      rtl::TManualClockScope Clock(1000);
      auto Component = std::make_unique<TBeaconMapWardling>();
      fmx::TControl Control(nullptr);
      Control.SetSize(PictureWidth, PictureHeight);
      Component->SetPaintControl(&Control);
      Component->SetXMLMap(Text);
      const TWardlingProject Project = Component->GetProjectInformation();
      if (M >= static_cast<int32_t>(Project.Maps.size())) {
        Component.reset();  // before the control it paints goes (it would tell a component that outlives it)
        break;
      }
      Component->SetMapOptions({TWardlingMapOption::ShowPosition, TWardlingMapOption::ShowPositionInPath,
                                TWardlingMapOption::ShowBeacons, TWardlingMapOption::ShowZones,
                                TWardlingMapOption::ShowPaths, TWardlingMapOption::HighlightZones});
      TWalk Walk;
      Walk.World = std::make_shared<bluetooth::TRadioWorld>(Config);
      Walk.Map = Project.Maps[static_cast<size_t>(M)];
      accuracy::AddProjectToWorld(*Walk.World, Project);
      Walk.World->SetRandomWalk(M);
      Walk.World->Start(rtl::GetTickCount64());
      Walk.StartMs = rtl::GetTickCount64();
      bluetooth::SetRadioWorld(Walk.World);
      Component->OnZoneEnter = rtl::MakeMethod(&Walk, &TWalk::ZoneEnter);
      Component->OnZoneExit = rtl::MakeMethod(&Walk, &TWalk::ZoneExit);
      Component->OnPositionEstimated = rtl::MakeMethod(&Walk, &TWalk::Estimated);
      std::printf("Map %s: %.1f min random walk; zone events of the component, with the true zones\n",
                  Walk.Map.Map->GetName().c_str(), O.Minutes);
      TBeaconZonesWardling Zones;
      FillZones(Zones, Walk.Map);
      std::printf("  zones component's zones (beacons in each, threshold Far):");
      for (int32_t Z = 0; Z < Zones.GetZones()->Count(); ++Z)
        std::printf(" %s (%d)", Zones.GetZones()->Items(Z)->GetDisplayName().c_str(),
                    Zones.GetZones()->Items(Z)->GetBeaconList()->Count());
      std::printf("\n");
      Zones.OnZoneEnter = rtl::MakeMethod(&Walk, &TWalk::ZonesEnter);
      Zones.OnZoneExit = rtl::MakeMethod(&Walk, &TWalk::ZonesExit);
      Component->SetEnabled(true);
      Zones.SetEnabled(true);
      const auto Steps = static_cast<uint64_t>(O.Minutes * 60000 / 50);
      for (uint64_t S = 0; S < Steps; ++S) {
        Clock.Advance(50);
        Settle();
        Walk.Truth.push_back(Walk.World->DevicePosition(Walk.World->WorldTime(rtl::GetTickCount64())));
        Walk.Sample(Zones, Walk.Truth.back());
      }
      Zones.SetEnabled(false);
      Component->SetEnabled(false);
      Settle();
      const std::string File = O.OutDir + "/mapwalk-" + Walk.Map.Map->GetName() + ".png";
      DrawPicture(*Component, Control, M, Walk, File);
      std::printf("  %zu estimates on map %s (component on map %d); picture: %s\n", Walk.Estimates.size(),
                  Walk.Map.Map->GetName().c_str(), Component->GetMapIndex(), File.c_str());
      std::printf("  zones component: in the right zone %.0f%% of the time\n\n",
                  Walk.Steps ? 100.0 * static_cast<double>(Walk.RightSteps) / static_cast<double>(Walk.Steps) : 0.0);
      Component.reset();
      bluetooth::SetRadioWorld(nullptr);
    }
  } catch (const rtl::Exception& E) {
    std::fprintf(stderr, "mapwalk: %s\n", E.Message().c_str());
    Status = 1;
  }
  FinalizeSystemBeaconWardlingPositionCalculator();
  return Status;
}
