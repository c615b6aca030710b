/*
 * Measures how closely position estimators follow a simulated walk through a stored project.
 * ReadReportProject turns the project's XML into maps, beacons, zones and a path graph; RunWalk
 * puts these into a simulated radio world, steps a manual clock and a beacon manager, and compares
 * the estimates with the device's simulated position. TRadioListener joins the two sides: it binds
 * the beacons heard to the walk's own copy of the project, which the estimators read. Summarize
 * condenses the errors, and FormatReport and ReportLegend turn the results into text. RunWalk
 * installs a shared radio world, so walks have to run one after another.
 */
#include "AccuracyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "bluetooth/BeaconManager.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"

namespace accuracy {

using namespace wardling;

// Raises EReadError when the text yields no object, when the object is not a scene, or when the
// scene has no map, so a returned project has at least one map.
TReportProject ReadReportProject(const std::string& AXML) {
  rtl::TObject* Read = nullptr;
  TReportProject R;
  if (!UnserializeFromXMLString(Read, R.Scene, AXML, {GetDefaultClassLoader()}) || !Read)
    throw rtl::EReadError("the stored project holds no object");
  auto* Scene = dynamic_cast<TScene*>(Read);
  if (!Scene) throw rtl::EReadError("the stored project is not a scene");
  // Holds a counted reference to the scene while its nodes are being searched.
  const rtl::IPtr<INode> Root(static_cast<INode*>(Scene));
  TWardlingProject& P = R.Project;
  for (const auto& M : TNodeHelper::GetNodesWithSupport<IMap>(Root)) {
    TWardlingMap Map;
    Map.Map = rtl::Supports<IDesignMap>(M);
    for (const auto& B : TNodeHelper::GetNodesWithSupport<IDesignBeacon>(rtl::Supports<INode>(M)))
      Map.BeaconList.push_back({nullptr, B, 0});
    Map.Zones = TNodeHelper::GetNodesWithSupport<IDesignZone>(rtl::Supports<INode>(M));
    P.Maps.push_back(std::move(Map));
  }
  if (P.Maps.empty()) throw rtl::EReadError("the stored project has no map");
  std::vector<TPathEdge> Edges;
  // The edges name their ends by index into GlobalPath. Points is filled in that same order below,
  // so the indexes hold for the graph as well.
  GetAllPaths(rtl::Supports<IScene>(Root), P.GlobalPath, Edges);
  std::vector<TPathPoint> Points;
  for (const auto& N : P.GlobalPath) Points.push_back({N.GlobalPosition, N.MapIndex});
  P.Graph.Initialize(std::move(Points), std::move(Edges));
  return R;
}

TReportProject LoadReportProject(const std::string& AFileName) { return ReadReportProject(LoadStringFromPath(AFileName)); }

// Map numbers in the world are the indexes in AProject.Maps, the same numbering that RunWalk's
// AMap uses.
void AddProjectToWorld(bluetooth::TRadioWorld& AWorld, const TWardlingProject& AProject) {
  for (int32_t M = 0; M < static_cast<int32_t>(AProject.Maps.size()); ++M) {
    for (const auto& Entry : AProject.Maps[static_cast<size_t>(M)].BeaconList) {
      const auto& D = Entry.DesignBeacon;
      bluetooth::TSimBeacon B;
      B.Name = D->GetName();
      B.Kind = D->GetKindofBeacon();
      B.GUID = D->GetGUID();
      B.Major = static_cast<uint16_t>(D->GetMajor());
      B.Minor = static_cast<uint16_t>(D->GetMinor());
      B.EddyUID.SetNamespace(D->GetEddyNamespace());
      B.EddyUID.SetInstance(D->GetEddyInstance());
      B.Position = D->GetCenterInGlobalSpace();
      B.Map = M;
      B.TxPower = 0;  // the world's
      AWorld.AddBeacon(std::move(B));
    }
    // The map's own part of the path graph (links to other maps are not walked).
    std::vector<rtl::TPointF> Points;
    // Maps an index in GlobalPath to the index in this map's Points. If the path points lie on
    // maps 0, 1, 0, 1, 1, then map 1 gets 1 to 0, 3 to 1 and 4 to 2.
    std::map<int32_t, int32_t> Local;
    for (int32_t I = 0; I < static_cast<int32_t>(AProject.GlobalPath.size()); ++I)
      if (AProject.GlobalPath[static_cast<size_t>(I)].MapIndex == M) {
        Local[I] = static_cast<int32_t>(Points.size());
        Points.push_back(AProject.GlobalPath[static_cast<size_t>(I)].GlobalPosition);
      }
    std::vector<std::pair<int32_t, int32_t>> Edges;
    // An edge is kept only when both ends lie on this map, and is renumbered: in that example edge
    // 3-4 becomes 1-2, while 2-3 is dropped.
    for (const auto& [A, B] : AProject.Graph.FPathEdges)
      if (Local.count(A) && Local.count(B)) Edges.emplace_back(Local[A], Local[B]);
    AWorld.SetPaths(M, std::move(Points), std::move(Edges));
  }
}

namespace {

// Gives -1 for a beacon that is not bound to a received one, so callers that test for a negative
// distance first may then use BTBeacon without a null check.
double Reported(const TWardlingBeacon& B) { return B.BTBeacon ? B.BTBeacon->GetDistance() : -1; }

// Places the device at the centre of the living beacon with the smallest reported distance; on a
// tie the earlier one in the list wins. Without such a beacon it returns false and leaves
// AEstimate alone.
class TNearestBeacon : public TEstimator {
public:
  std::string Name() const override { return "nearest beacon"; }
  bool Estimate(const TWardlingMap& AMap, rtl::TPointF& AEstimate) override {
    double Best = -1;
    for (const auto& B : AMap.BeaconList) {
      const double D = Reported(B);
      // A negative Best means none found yet. D >= 0 comes first because it also proves that
      // BTBeacon is set.
      if (D >= 0 && (Best < 0 || D < Best) && B.BTBeacon->IsAlive()) {
        Best = D;
        AEstimate = B.DesignBeacon->GetCenterInGlobalSpace();
      }
    }
    return Best >= 0;
  }
};

// Averages the places of the living beacons, the near ones pulling hardest. With beacons at x = 0
// and x = 10 reported 1 and 2 away, the weights are 1 and 0.25 and the estimate is 2.5 / 1.25 = 2.
class TWeightedCentroid : public TEstimator {
public:
  std::string Name() const override { return "weighted centroid"; }
  bool Estimate(const TWardlingMap& AMap, rtl::TPointF& AEstimate) override {
    double X = 0, Y = 0, Sum = 0;
    for (const auto& B : AMap.BeaconList) {
      const double D = Reported(B);
      if (D < 0 || !B.BTBeacon->IsAlive()) continue;
      // The floor of 0.01 limits a weight to 100 and avoids dividing by zero when a beacon is
      // reported at distance 0.
      const double W = 1.0 / std::max(D * D, 0.01);
      const rtl::TPointF P = B.DesignBeacon->GetCenterInGlobalSpace();
      X += W * P.X;
      Y += W * P.Y;
      Sum += W;
    }
    // No beacon contributed, so there is nothing to divide by.
    if (Sum <= 0) return false;
    AEstimate = {static_cast<float>(X / Sum), static_cast<float>(Y / Sum)};
    return true;
  }
};

// Binds the manager's beacons to the project as the map component does, and hands readings and
// proximity changes to the estimator.
struct TRadioListener {
  // Project and Estimator are borrowed: both have to outlive the manager that calls this listener.
  TWardlingProject* Project;
  TEstimator* Estimator;
  int32_t Map;

  void Enter(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, const bluetooth::TBeaconList&) {
    Project->AddBeaconInfo(B.Get());
  }
  void Exit(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, const bluetooth::TBeaconList&) {
    Project->RemoveBeaconInfo(B.Get());
  }
  // Only beacons of the measured map are passed on; Calc below looks through the whole project
  // instead.
  void Proximity(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, bluetooth::TBeaconProximity P) {
    TWardlingBeacon Info;
    if (Project->Maps[static_cast<size_t>(Map)].GetWardlingBeaconFor(B.Get(), Info, false))
      Estimator->ProximityChanged(Info, P);
  }
  // D goes on by reference, so the estimator can replace the distance. For a beacon foreign to the
  // project it stays as it came.
  void Calc(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, int32_t Tx, int32_t Rssi, double& D) {
    int32_t MapIndex = -1;
    TWardlingBeacon Info;
    if (Project->BeaconBelognsToProject(B.Get(), MapIndex, Info, false)) Estimator->CalcDistance(Info, Tx, Rssi, D);
  }
};

double Distance(const rtl::TPointF& A, const rtl::TPointF& B) {
  return std::hypot(static_cast<double>(A.X) - B.X, static_cast<double>(A.Y) - B.Y);
}

}  // namespace

std::unique_ptr<TEstimator> NewNearestBeaconEstimator() { return std::make_unique<TNearestBeacon>(); }
std::unique_ptr<TEstimator> NewWeightedCentroidEstimator() { return std::make_unique<TWeightedCentroid>(); }

// The filter variants get the same seed, so that they differ in their settings and not in their
// seed; the baselines take none.
std::vector<std::unique_ptr<TEstimator>> NewEstimators(uint64_t ASeed) {
  std::vector<std::unique_ptr<TEstimator>> List;
  List.push_back(NewFilterEstimator(false, false, ASeed));
  List.push_back(NewFilterEstimator(false, true, ASeed));
  List.push_back(NewFilterEstimator(true, false, ASeed));
  List.push_back(NewFilterEstimator(true, true, ASeed));
  List.push_back(NewTunedFilterEstimator(WalkingMovementStDeviation, false, ASeed));
  List.push_back(NewNearestBeaconEstimator());
  List.push_back(NewWeightedCentroidEstimator());
  List.push_back(NewSnappedCentroidEstimator());
  return List;
}

// Takes the errors by value because it sorts them. With no errors only Estimates is written, and
// the other figures keep what AResult held.
void Summarize(std::vector<double> AErrors, TAccuracy& AResult) {
  AResult.Estimates = AErrors.size();
  if (AErrors.empty()) return;
  std::sort(AErrors.begin(), AErrors.end());
  double Sum = 0;
  for (double E : AErrors) Sum += E;
  AResult.Mean = Sum / static_cast<double>(AErrors.size());
  auto Rank = [&](double Q) {
    // Nearest rank: the result is one of the measured errors, never a value between two. Of 10
    // errors, 0.5 picks the 5th smallest and 0.9 the 9th; the clamp keeps the rank within the
    // list.
    const auto K = static_cast<size_t>(std::ceil(Q * static_cast<double>(AErrors.size())));
    return AErrors[std::clamp<size_t>(K, 1, AErrors.size()) - 1];
  };
  AResult.Median = Rank(0.5);
  AResult.P90 = Rank(0.9);
}

// Runs one estimator over one walk on map AMap, which must be a valid index in the project's maps.
// AProject is left unbound, so it can serve the next walk too.
TAccuracy RunWalk(const bluetooth::TRadioWorldConfig& AConfig, const TReportProject& AProject, int32_t AMap,
                  TEstimator& AEstimator, const TRunSettings& ASettings) {
  // Time moves only when the loop advances this clock, so a long walk needs no real waiting.
  rtl::TManualClockScope Clock(1000);
  auto World = std::make_shared<bluetooth::TRadioWorld>(AConfig);
  AddProjectToWorld(*World, AProject.Project);
  // The configured walk is kept only when it is a route on the measured map; otherwise the device
  // would be walking on another map than the one being scored.
  if (AConfig.Walk != bluetooth::TWalkKind::Route || AConfig.WalkMap != AMap) World->SetRandomWalk(AMap);
  World->Start(rtl::GetTickCount64());
  bluetooth::SetRadioWorld(World);

  TWardlingProject Project = AProject.Project;  // bindings of this walk only
  const size_t MapIndex = static_cast<size_t>(AMap);
  TRadioListener Listener{&Project, &AEstimator, AMap};
  TAccuracy Result;
  Result.Estimator = AEstimator.Name();
  Result.Map = Project.Maps[MapIndex].Map->GetName();
  auto* Manager = bluetooth::TBeaconManager::GetBeaconManager(bluetooth::TBeaconScanMode::Regular);
  try {
    // Without a thread of its own the manager does its work in Process, in step with the manual
    // clock.
    Manager->SetThreaded(false);
    Manager->SetBeaconDeathTime(ASettings.BeaconDeathTime);
    Manager->SetScanningTime(ASettings.ScanningTime);
    Manager->SetScanningSleepingTime(ASettings.ScanningSleepingTime);
    Manager->SetSPC(ASettings.SPC);
    Manager->SetCalcMode(ASettings.CalcMode);
    // The handlers are set before StartScan, so no event of the scan is missed.
    Manager->SetOnBeaconEnter(rtl::MakeMethod(&Listener, &TRadioListener::Enter));
    Manager->SetOnBeaconExit(rtl::MakeMethod(&Listener, &TRadioListener::Exit));
    Manager->SetOnBeaconProximity(rtl::MakeMethod(&Listener, &TRadioListener::Proximity));
    Manager->SetOnCalcDistance(rtl::MakeMethod(&Listener, &TRadioListener::Calc));
    // Beacons of every map are registered, not just those of AMap, so signals from other maps take
    // part in the test.
    for (const auto& M : Project.Maps)
      for (const auto& B : M.BeaconList) {
        bluetooth::TBeaconsRegion R;
        R.KindofBeacon = B.DesignBeacon->GetKindofBeacon();
        R.GUID = B.DesignBeacon->GetGUID();
        R.Major = B.DesignBeacon->GetMajor();
        R.Minor = B.DesignBeacon->GetMinor();
        R.EddyUID.SetNamespace(B.DesignBeacon->GetEddyNamespace());
        R.EddyUID.SetInstance(B.DesignBeacon->GetEddyInstance());
        Manager->RegisterBeacons(R);
      }
    // The estimator is prepared before scanning starts, as the handlers may call it from then on.
    AEstimator.Begin(Project, AMap);
    Manager->StartScan();
    std::vector<double> Errors;
    const double MetresPerUnit = AConfig.MetresPerUnit;
    constexpr uint64_t Step = 50;
    for (uint64_t T = Step; T <= ASettings.DurationMs; T += Step) {
      Clock.Advance(Step);
      Manager->Process();
      // T runs in steps of 50, so an UpdateInterval of 500 lets every tenth step through; it must
      // not be 0.
      if (T % ASettings.UpdateInterval != 0) continue;
      const TWardlingMap& Map = Project.Maps[MapIndex];
      rtl::TPointF Estimate;
      // Estimators are also asked during the warm-up, so one that builds up state has settled by
      // the time its results count.
      const bool Have = AEstimator.Estimate(Map, Estimate);
      if (T < ASettings.WarmUpMs) continue;
      // Counted before the test for an estimate, so the report can show how many ticks went
      // without one.
      ++Result.Ticks;
      if (!Have) continue;
      // Read at the same clock time as the estimate, so the error contains no extra movement.
      const rtl::TPointF Truth = World->DevicePosition(World->WorldTime(rtl::GetTickCount64()));
      Errors.push_back(Distance(Truth, Estimate) * MetresPerUnit);
      const auto TruthZones = Map.GetZonesOverPoint(Truth);
      if (TruthZones.empty()) continue;
      // Reached only with an estimate and with the device inside a zone; this is what ZoneHits is
      // divided by.
      ++Result.ZoneTicks;
      const auto Zones = Map.GetZonesOverPoint(Estimate);
      const bool Hit = std::any_of(Zones.begin(), Zones.end(), [&](const auto& Z) {
        // Zones are matched by name, so being in a different zone of the same name is a hit.
        return std::any_of(TruthZones.begin(), TruthZones.end(), [&](const auto& TZ) { return TZ->GetName() == Z->GetName(); });
      });
      Result.ZoneHits += Hit;
    }
    AEstimator.End();
    Summarize(std::move(Errors), Result);
  } catch (...) {
    // The manager's handlers point to Listener and Project, which are local, so it is freed here
    // while they still exist; the normal path below does the same.
    Manager->Free();
    bluetooth::SetRadioWorld(nullptr);
    throw;
  }
  Manager->Free();
  bluetooth::SetRadioWorld(nullptr);
  return Result;
}

// Writes a heading and one row per result. The widths have to agree: the count pair takes 4 + 1 +
// 4 places under a heading of 9, and each metre figure 6 plus its unit under one of 7.
std::string FormatReport(const std::vector<TAccuracy>& AResults) {
  std::string Text;
  char Line[256];
  std::snprintf(Line, sizeof Line, "%-10s %-40s %9s %7s %7s %7s %8s\n", "map", "estimator", "estimates", "mean",
                "median", "p90", "in zone");
  Text += Line;
  for (const auto& R : AResults) {
    // The share is rounded to a whole percentage: 3 hits in 8 zone ticks are 37.5 and print as
    // 38%. The dash avoids a division by zero.
    const std::string Share =
        R.ZoneTicks ? std::to_string(static_cast<int>(std::lround(100.0 * R.ZoneHits / R.ZoneTicks))) + "%" : "-";
    std::snprintf(Line, sizeof Line, "%-10s %-40s %4zu/%-4zu %6.2fm %6.2fm %6.2fm %8s\n", R.Map.c_str(),
                  R.Estimator.c_str(), R.Estimates, R.Ticks, R.Mean, R.Median, R.P90, Share.c_str());
    Text += Line;
  }
  return Text;
}

// Only the update interval and the warm-up come from the settings, a WarmUpMs of 2500 showing as
// 2.5 s. The rest is fixed text that has to be kept in step with the list in NewEstimators and the
// columns of FormatReport.
std::string ReportLegend(const TRunSettings& ASettings) {
  char Ticks[160];
  std::snprintf(Ticks, sizeof Ticks, "ticks measured (one every %u ms, after the first %g s)\n", ASettings.UpdateInterval,
                ASettings.WarmUpMs / 1000.0);
  return "estimates  update ticks with a position estimate / " + std::string(Ticks) +
         "mean, median, p90\n"
         "           distance between estimate and simulated truth, in metres, over the ticks with an\n"
         "           estimate (p90: 9 in 10 estimates were at least this close)\n"
         "in zone    of the estimates made while the device was inside a zone, the share inside a zone of\n"
         "           the same name ('-': the walk never entered a zone)\n"
         "particle filter\n"
         "           the map component's position calculator with its default weighting and motion noise,\n"
         "           measured by its published estimate (refined and snapped to the paths)\n"
         "as first designed\n"
         "           the same filter with the weighting and motion noise it was first designed with\n"
         "movement 100\n"
         "           the default filter with a MovementStDeviation of 100, which lets it follow a walking\n"
         "           person\n"
         "raw        the filter's own estimate before refining and snapping: the mean of its particles,\n"
         "           clamped to the map\n"
         "nearest beacon, weighted centroid\n"
         "           baselines: the beacon reported nearest, and the mean of the reported beacons' places\n"
         "           weighted by 1 / distance squared\n"
         "on the paths\n"
         "           the weighted centroid snapped to the nearest point of the map's paths, as the filter's\n"
         "           published estimate is\n";
}

}  // namespace accuracy
