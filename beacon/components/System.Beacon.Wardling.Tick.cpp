// The map component at work: the update tick (timer thread), the beacon manager's events (its
// thread), the estimates of the calculators (their workers) and what each hands to the main thread.
#include <limits>

#include "beacon/components/System.Beacon.Wardling.h"
#include "rtl/Exceptions.h"

namespace wardling {

namespace {

// The call returns only after AMethod has run on the main thread, so the lambdas below can capture
// locals by reference and hand results back through them. A lock held by the caller stays held for
// that whole wait.
void OnMainThread(const std::function<void()>& AMethod) { rtl::TThread::Synchronize(nullptr, AMethod); }

// Locks AMutex; on the main thread the queue is served while waiting, since the holder may be
// waiting for the main thread (a worker handing over under the lock).
std::unique_lock<std::mutex> LockServingMainThread(std::mutex& AMutex) {
  // The mutex is not taken yet: a worker then simply blocks, while the main thread polls with
  // try_lock and runs queued methods between attempts. If it blocked instead, it and a holder
  // waiting in OnMainThread would wait for each other forever.
  std::unique_lock<std::mutex> Lock(AMutex, std::defer_lock);
  if (!rtl::IsMainThread()) {
    Lock.lock();
    return Lock;
  }
  while (!Lock.try_lock()) rtl::CheckSynchronize(1);
  return Lock;
}

// AHasColor tells "no colour" apart from a colour whose value happens to be 0, so the result
// counts only when it is true.
TAlphaColor ProximityColor(bluetooth::TBeaconProximity AProximity, bool& AHasColor) {
  AHasColor = true;
  switch (AProximity) {
    case bluetooth::TBeaconProximity::Immediate:
      return ImmediateBeaconColor;
    case bluetooth::TBeaconProximity::Near:
      return NearBeaconColor;
    case bluetooth::TBeaconProximity::Far:
      return FarBeaconColor;
    case bluetooth::TBeaconProximity::Away:
      return AwayBeaconColor;
    case bluetooth::TBeaconProximity::Unknown:
      break;
  }
  AHasColor = false;
  return 0;
}

// The entry of the current map for the beacon; false when the beacon is not on that map.
bool CurrentMapBeacon(TWardlingProjectStore& AStore, bluetooth::IBeacon* ABeacon, TWardlingBeacon& AInfo) {
  return AStore.Locked([&](TWardlingProject& P) {
    // An index of -1 becomes the largest std::size_t, so the one comparison with the size rejects
    // both negative and too large indexes.
    const auto Index = static_cast<std::size_t>(P.CurrentMapIndex);
    return Index < P.Maps.size() && P.Maps[Index].GetWardlingBeaconFor(ABeacon, AInfo, false);
  });
}

// An Eddystone frame of a beacon of the current map, copied and handed to the main thread.
template <class TFrame, class TEvent>
void RaiseEddystoneFrame(TWardlingProjectStore& AStore, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                         const TFrame& AFrame, rtl::TObject* ASender, const TEvent& AEvent) {
  // The handler is tested first, so a frame nobody listens to costs no store lock. The lock is
  // already released when the event is raised, so the handler can use the store.
  TWardlingBeacon Info;
  if (!AEvent || !CurrentMapBeacon(AStore, ABeacon.Get(), Info)) return;
  const TFrame Frame = AFrame;
  OnMainThread([&] { AEvent(ASender, Info, Frame); });
}

// Time stamps are days (TTime); an entry never seen has 0.
constexpr double SeenWithinDays = 3000;

}  // namespace

// --- update tick --------------------------------------------------------------------------------------

void TCustomBeaconMapWardling::UpdateBeaconsPositionCalculator(rtl::TObject*) {
  TWardlingProjectStore& Store = FRuntimeMap->GetProjectStore();
  if (!Store.IsLoaded()) return;
  // Runs before the map index is read, so a switch decided here already applies to this tick.
  CheckMapChange();
  int32_t MapIndex = -1;
  TWardlingBeacons List;
  rtl::TRectF MapRect;
  TPathSegments Paths;
  // Everything the tick needs is copied out under one lock and so belongs to the same map. The
  // handler and the calculator then work on the copies without holding the store. The path
  // segments are fetched only for a handler, as the calculator is not given them.
  const bool HasMap = Store.Locked([&](const TWardlingProject& P) {
    MapIndex = P.CurrentMapIndex;
    if (MapIndex < 0 || static_cast<std::size_t>(MapIndex) >= P.Maps.size()) return false;
    const TWardlingMap& M = P.Maps[static_cast<std::size_t>(MapIndex)];
    List = M.OrderedBeaconList();
    MapRect = M.Map ? M.Map->GetGlobalRect() : rtl::TRectF();
    if (OnCalcPosition) Paths = P.GetPathSegmentsForMap(MapIndex);
    return true;
  });
  if (!HasMap) return;
  bool Managed = false;
  rtl::TPointF NewPosition, NewPathPosition;
  if (OnCalcPosition) {
    // Called directly on the tick's thread, not handed to the main thread. A handler that sets
    // Managed supplies both points itself: they take the same route as a calculator's estimate,
    // and the calculator is skipped for this tick.
    OnCalcPosition(this, List, *FParticleFilterOptions, MapRect, Paths, Managed, NewPosition, NewPathPosition);
    if (Managed) {
      OnEstimatePosition(NewPosition, NewPathPosition);
      return;
    }
  }
  if (static_cast<std::size_t>(MapIndex) >= FPositionCalculator.size()) return;
  TPositionCalculator* Calculator = FPositionCalculator[static_cast<std::size_t>(MapIndex)];
  if (!Calculator) return;
  // Ties the calculator's results to OnEstimatePosition, and must come before the step is
  // requested below.
  Calculator->SetOnEstimatingPosition(rtl::MakeMethod(this, &TCustomBeaconMapWardling::OnEstimatePosition));
  // The reference is the first entry seen (stamped) at all; a map without beacons has none, and the
  // calculator gets empty lists.
  TWardlingBeacons Nearest;
  if (!List.empty()) {
    const TTime Now = NowAsTime();
    // The first entry stays the reference when no beacon has been seen. With stamps 0, 0 and a
    // moment ago, the first two differ from Now by the whole of Now and are passed over, so the
    // third is taken.
    const TWardlingBeacon* Reference = &List.front();
    for (const auto& B : List)
      if (Now - B.TimeStasmp < SeenWithinDays) {
        Reference = &B;
        break;
      }
    if (Reference->DesignBeacon) {
      // Displacements are scaled up by 100 for the calculator and estimates are scaled back by
      // 0.01, so (1.5, 2) on the map is (150, 200) here. Without a design beacon there is no point
      // to order by, and Nearest stays empty.
      const rtl::TPointF At = Reference->DesignBeacon->GetDisplacement() * 100.0f;
      // The store was unlocked in between and the project may have changed, so the index is
      // checked again.
      Nearest = Store.Locked([&](const TWardlingProject& P) {
        return static_cast<std::size_t>(MapIndex) < P.Maps.size() ? P.Maps[static_cast<std::size_t>(MapIndex)].OrderedBeaconListTo(At)
                                                                  : TWardlingBeacons();
      });
    }
  }
  Calculator->DoCalculateStep(List, Nearest);  // a dropped request is not repeated
}

// Switches to the map holding the nearest live beacon, but only once that map has won five checks
// without another result between them. With map 0 current and map 1 nearest, the attempts go 1, 2,
// 3, 4 and the fifth check switches. One check that finds map 0 nearest, or no beacon at all,
// starts the count again, so a brief fluctuation in distance does not flip the map. Both the tick
// and the beacon events call this, hence the lock around the counters.
void TCustomBeaconMapWardling::CheckMapChange() {
  TWardlingProjectStore& Store = FRuntimeMap->GetProjectStore();
  std::unique_lock Lock = LockServingMainThread(FChangeMapLock);
  double Best = std::numeric_limits<double>::max();
  int32_t Candidate = -1, Current = -1;
  Store.Locked([&](const TWardlingProject& P) {
    Current = P.CurrentMapIndex;
    for (std::size_t I = 0; I < P.Maps.size(); ++I)
      for (const auto& B : P.Maps[I].BeaconList) {
        if (!B.BTBeacon || !B.BTBeacon->IsAlive()) continue;
        const double D = B.BTBeacon->GetDistance();
        // A distance of zero or less is not taken as a measurement. The strict comparison leaves a
        // tie with the map of the lower index.
        if (D > 0 && D < Best) {
          Best = D;
          Candidate = static_cast<int32_t>(I);
        }
      }
  });
  // This must precede the early return: a check won by the current map resets the count although
  // FLastNearestMap keeps its old value.
  if (Candidate != FLastNearestMap) FChangeMapAttempts = 0;
  if (Candidate == -1 || Candidate == Current) return;
  ++FChangeMapAttempts;
  FLastNearestMap = Candidate;
  if (FChangeMapAttempts <= 4) return;
  // Reset before asking, so after a refusal the candidate needs five more checks before the
  // handler is asked again.
  FChangeMapAttempts = 0;
  bool Allow = true;
  // The handler can veto through Allow, which is read only after it has returned. Without a
  // handler the change goes ahead.
  if (OnBeforeMapChange) OnMainThread([&] { OnBeforeMapChange(this, Current, Candidate, Allow); });
  if (Allow) OnMainThread([&] { SetMapIndex(Candidate); });
}

// --- estimates ----------------------------------------------------------------------------------------

void TCustomBeaconMapWardling::OnEstimatePosition(const rtl::TPointF& AEstimatedPoint, const rtl::TPointF& APointToPath) {
  // Held to the end, so estimates from different threads are handled one after another and their
  // events do not interleave. It also guards FLastZones, which CheckZonesEvent compares and
  // replaces.
  std::unique_lock Lock = LockServingMainThread(FEstimateLock);
  TWardlingProjectStore& Store = FRuntimeMap->GetProjectStore();
  {
    // Kept to a short block, because the steps below wait for the main thread and must not hold
    // the state lock meanwhile.
    std::lock_guard Guard(FStateLock);
    FLastPoint = AEstimatedPoint;
    FLastPathPoint = APointToPath;
  }
  if (FShowingRoute.load()) {
    const int32_t Target = FLastNodeRouteTo.load();
    const rtl::TPointF OnPath = APointToPath * 0.01f;
    TPOIType TargetType = TPOIType::poiPathNode;
    const bool Valid = Store.Locked([&](const TWardlingProject& P) {
      if (Target < 0 || static_cast<std::size_t>(Target) >= P.PoiList.PoiList.size()) return false;
      TargetType = P.PoiList.PoiList[static_cast<std::size_t>(Target)].PoiType;
      return true;
    });
    if (Valid) {
      // A position off the last route gets a new route from where the user is now, before arrival
      // is tested.
      if (!Store.Locked([&](const TWardlingProject& P) { return P.IsPointInLastRoute(OnPath); }))
        RouteToPoi(Target, OnPath);
      // A path node is compared with the position projected on the path, any other target with the
      // raw estimate. For an estimate of (150, 220) and a path point of (150, 200), a node is
      // tested against (1.5, 2) and another target against (1.5, 2.2).
      const rtl::TPointF Point = (TargetType == TPOIType::poiPathNode ? APointToPath : AEstimatedPoint) * 0.01f;
      TBeaconWardlingPOI Poi;
      const bool Arrived = Store.Locked([&](const TWardlingProject& P) {
        Poi = P.PoiList.PoiList[static_cast<std::size_t>(Target)];
        return P.IsCloseToPoi(Point, Target);
      });
      if (Arrived) {
        OnMainThread([&] {
          if (OnArrivedToPOI) OnArrivedToPOI(this, Poi);
        });
        ClearRoute();
      }
    }
  }
  const TWardlingMapOptions Options = FMapOptions.load();
  if (Options.Contains(TWardlingMapOption::ShowBeaconSignal)) {
    // The counted references keep the design beacons alive after the store is unlocked, so the
    // main thread can update them without that lock. A beacon without a BTBeacon gets distance 0.
    std::vector<std::pair<rtl::IPtr<IDesignBeacon>, float>> Signals;
    Store.Locked([&](const TWardlingProject& P) {
      const auto Index = static_cast<std::size_t>(P.CurrentMapIndex);
      if (Index >= P.Maps.size()) return;
      for (const auto& B : P.Maps[Index].BeaconList)
        if (B.DesignBeacon)
          Signals.emplace_back(B.DesignBeacon, B.BTBeacon ? static_cast<float>(B.BTBeacon->GetDistance()) : 0.0f);
    });
    OnMainThread([&] {
      for (const auto& [Beacon, Distance] : Signals) Beacon->SetSignalDistance(Distance);
    });
  }
  if (FControl && !Designing()) {
    OnMainThread([&] {
      if (Options.Contains(TWardlingMapOption::ShowPositionInPath)) FRuntimeMap->SetPathPosition(APointToPath * 0.01f);
      if (Options.Contains(TWardlingMapOption::ShowPosition)) FRuntimeMap->SetRawPosition(AEstimatedPoint * 0.01f);
    });
  }
  // The point goes in unscaled, since CheckZonesEvent applies the 0.01 itself.
  CheckZonesEvent(FWardlingOptions->GetZoneHighlightMetod() == TZoneHighlightMetod::RawPosition ? AEstimatedPoint
                                                                                                : APointToPath);
  const rtl::TPointF Raw = AEstimatedPoint * 0.01f, OnPath = APointToPath * 0.01f;
  OnMainThread([&] {
    if (OnPositionEstimated) OnPositionEstimated(Raw, OnPath);
  });
  std::lock_guard Guard(FStateLock);
  // Written last, so until the handlers above have finished, a proximity event still looks up its
  // zone with the previous estimate.
  FLastCalculatedPosition = AEstimatedPoint;
}

// Compares the zones under the point with those of the previous estimate. Going from A and B to B
// and C raises an exit for A, then an entry for C, and nothing for B. Without a valid current map
// the list is empty, so every previous zone is left.
void TCustomBeaconMapWardling::CheckZonesEvent(const rtl::TPointF& APoint) {
  const rtl::TPointF At = APoint * 0.01f;
  const std::vector<rtl::IPtr<IDesignZone>> Zones = FRuntimeMap->GetProjectStore().Locked([&](const TWardlingProject& P) {
    const auto Index = static_cast<std::size_t>(P.CurrentMapIndex);
    return Index < P.Maps.size() ? P.Maps[Index].GetZonesOverPoint(At) : std::vector<rtl::IPtr<IDesignZone>>();
  });
  if (FMapOptions.load().Contains(TWardlingMapOption::HighlightZones))
    OnMainThread([&] { FRuntimeMap->HighLightZones(Zones); });
  // Zones are matched by name, not by reference, so two zones of the same name count as one here.
  auto Names = [](const std::vector<rtl::IPtr<IDesignZone>>& AList, const std::string& AName) {
    for (const auto& Z : AList)
      if (Z->GetName() == AName) return true;
    return false;
  };
  for (const auto& Z : FLastZones)
    if (!Names(Zones, Z->GetName()))
      OnMainThread([&] {
        if (OnZoneExit) OnZoneExit(this, Z);
      });
  for (const auto& Z : Zones)
    if (!Names(FLastZones, Z->GetName()))
      OnMainThread([&] {
        if (OnZoneEnter) OnZoneEnter(this, Z);
      });
  // Replaced only after both loops, which need the previous list.
  FLastZones = Zones;
}

// --- beacon manager events ----------------------------------------------------------------------------

void TCustomBeaconMapWardling::ProcessIncomingBeacon(const rtl::IPtr<bluetooth::IBeacon>& ABeacon) {
  // The result is a copy, so the handler runs without the store lock. An entry without a BTBeacon
  // raises no event.
  const TWardlingBeacon Info =
      FRuntimeMap->GetProjectStore().Locked([&](TWardlingProject& P) { return P.AddBeaconInfo(ABeacon.Get()); });
  if (Info.BTBeacon && OnBeaconEnter) OnMainThread([&] { OnBeaconEnter(this, Info); });
}

void TCustomBeaconMapWardling::ProcessOutgoingBeacon(const rtl::IPtr<bluetooth::IBeacon>& ABeacon) {
  const TWardlingBeacon Info =
      FRuntimeMap->GetProjectStore().Locked([&](TWardlingProject& P) { return P.RemoveBeaconInfo(ABeacon.Get()); });
  if (Info.BTBeacon && OnBeaconExit) OnMainThread([&] { OnBeaconExit(this, Info); });
}

// The order matters: the project takes in the beacon first, so that the map check after it already
// counts its distance.
void TCustomBeaconMapWardling::BeaconEnterEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                const bluetooth::TBeaconList& CurrentBeaconList) {
  {
    std::lock_guard Guard(FStateLock);
    FCurrentBeaconList = CurrentBeaconList;
  }
  ProcessIncomingBeacon(ABeacon);
  CheckMapChange();
}

void TCustomBeaconMapWardling::BeaconExitEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                               const bluetooth::TBeaconList& CurrentBeaconList) {
  {
    std::lock_guard Guard(FStateLock);
    FCurrentBeaconList = CurrentBeaconList;
  }
  ProcessOutgoingBeacon(ABeacon);
  CheckMapChange();
}

// Beacons that are not on the current map are ignored entirely. For the others the calculator is
// told first, on this thread, then the colour changes, then the event is raised.
void TCustomBeaconMapWardling::BeaconProximityChangeEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                          bluetooth::TBeaconProximity AProximity) {
  TWardlingProjectStore& Store = FRuntimeMap->GetProjectStore();
  TWardlingBeacon Info;
  int32_t MapIndex = -1;
  rtl::TPointF Last;
  {
    std::lock_guard Guard(FStateLock);
    Last = FLastCalculatedPosition;
  }
  rtl::IPtr<IDesignZone> Zone;
  const bool OnCurrentMap = Store.Locked([&](TWardlingProject& P) {
    MapIndex = P.CurrentMapIndex;
    if (MapIndex < 0 || static_cast<std::size_t>(MapIndex) >= P.Maps.size()) return false;
    TWardlingMap& M = P.Maps[static_cast<std::size_t>(MapIndex)];
    if (!M.GetWardlingBeaconFor(ABeacon.Get(), Info, false)) return false;
    // The zero point stands for "no estimate yet", in which case the handler gets a nil zone.
    if (Last != rtl::TPointF()) Zone = M.PointBelongsZone(Last * 0.01f);
    return true;
  });
  if (!OnCurrentMap) return;
  if (static_cast<std::size_t>(MapIndex) < FPositionCalculator.size() && FPositionCalculator[static_cast<std::size_t>(MapIndex)])
    FPositionCalculator[static_cast<std::size_t>(MapIndex)]->DoBeaconProximityEvent(Info, AProximity);
  bool HasColor = false;
  const TAlphaColor Color = ProximityColor(AProximity, HasColor);
  // Unknown proximity has no colour and leaves the beacon's present one in place, but the event
  // below is still raised.
  if (FMapOptions.load().Contains(TWardlingMapOption::ColorBeacon) && HasColor)
    OnMainThread([&] { FRuntimeMap->ChangeBeaconColor(Info.DesignBeacon, Color); });
  OnMainThread([&] {
    if (OnBeaconProximity) OnBeaconProximity(this, Info, Zone, AProximity);
  });
}

void TCustomBeaconMapWardling::BeaconEddystoneURLEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                       const bluetooth::TEddystoneURL& AEddystoneURL) {
  RaiseEddystoneFrame(FRuntimeMap->GetProjectStore(), ABeacon, AEddystoneURL, this, OnBeaconEddyURL);
}

void TCustomBeaconMapWardling::BeaconEddystoneTLMEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                       const bluetooth::TEddystoneTLM& AEddystoneTLM) {
  RaiseEddystoneFrame(FRuntimeMap->GetProjectStore(), ABeacon, AEddystoneTLM, this, OnBeaconEddyTLM);
}

// Lets the calculator of the beacon's own map, which need not be the current one, replace the
// distance the manager worked out. It runs directly on the calling thread, because the caller
// reads NewDistance as soon as this returns.
void TCustomBeaconMapWardling::BeaconCalcDistancesEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                        int32_t ATxPower, int32_t ARssi, double& NewDistance) {
  if (FPositionCalculator.empty()) return;
  int32_t MapIndex = -1;
  TWardlingBeacon Info;
  // Stamped: the tick takes the first beacon seen as its reference.
  if (!FRuntimeMap->GetProjectStore().Locked(
          [&](TWardlingProject& P) { return P.BeaconBelognsToProject(ABeacon.Get(), MapIndex, Info, true); }))
    return;
  if (MapIndex < 0 || static_cast<std::size_t>(MapIndex) >= FPositionCalculator.size()) return;
  TPositionCalculator* C = FPositionCalculator[static_cast<std::size_t>(MapIndex)];
  // The calculator works on a copy, so NewDistance keeps the manager's value when the calculator
  // declines, even if it has altered its argument.
  double D = NewDistance;
  if (C && C->DoCalcutateBeaconDistance(ATxPower, ARssi, Info, D)) NewDistance = D;
}

}  // namespace wardling
