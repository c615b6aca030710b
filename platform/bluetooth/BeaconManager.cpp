/*
 * Turns the advertisements of a simulated radio world into beacon events: enter, exit, proximity
 * change and Eddystone frames. Time is cut into listening windows with pauses between them. A pass
 * takes the advertisements up to the current clock, filters them by kind and region, estimates
 * distances and queues notices, which Raise hands to the handlers afterwards. Passes come from the
 * manager's own thread or, when it is not threaded, from calls to Process; readings can also be
 * injected. FProcessLock keeps whole passes apart, while FLock guards the fields and is released
 * before a handler runs.
 */
#include "bluetooth/BeaconManager.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>

#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Threads.h"

namespace bluetooth {

OV_DEFINE_CLASS(TBeaconManager, "System.Beacon") {}

// Each bound belongs to the farther band: exactly 0.5 m is Near and exactly 3 m is Far. The
// negated test sends NaN to Unknown along with the negative distances; a plain AMetres < 0 would
// let it fall through to Away.
TBeaconProximity ProximityOfDistance(double AMetres) {
  if (!(AMetres >= 0)) return TBeaconProximity::Unknown;
  if (AMetres < 0.5) return TBeaconProximity::Immediate;
  if (AMetres < 3) return TBeaconProximity::Near;
  if (AMetres < 10) return TBeaconProximity::Far;
  return TBeaconProximity::Away;
}

namespace {

// The kinds a window listens for; the combined kind stands for both of its formats.
bool KindMatches(TKindofBeacon ABeacon, TKindofBeacon AListened) {
  if (ABeacon == AListened) return true;
  const auto Either = [](TKindofBeacon K) { return K == TKindofBeacon::iBeacons || K == TKindofBeacon::AltBeacons; };
  return (ABeacon == TKindofBeacon::iBAltBeacons && Either(AListened)) ||
         (AListened == TKindofBeacon::iBAltBeacons && Either(ABeacon));
}

// Eddystone is matched by UID, where a region without an instance takes every instance of its
// namespace. The other kinds need the same GUID, and RegionAny accepts any number: a region with
// Major 5 and Minor RegionAny takes 5/1 and 5/2 but not 6/1.
bool InRegion(const TSimBeacon& B, const TBeaconsRegion& R) {
  if (!KindMatches(B.Kind, R.KindofBeacon)) return false;
  if (B.Kind == TKindofBeacon::Eddystones || R.KindofBeacon == TKindofBeacon::Eddystones) {
    if (B.Kind != R.KindofBeacon || B.EddyUID.GetNamespace() != R.EddyUID.GetNamespace()) return false;
    return R.EddyUID.GetInstance().empty() || R.EddyUID.GetInstance() == B.EddyUID.GetInstance();
  }
  // A region holds two kinds, KindofBeacon tested above and IDKind here, and the beacon must agree
  // with both.
  if (!KindMatches(B.Kind, R.IDKind)) return false;
  // Only the AltBeacon format carries a manufacturer id on the air.
  if (R.ManufacturerId != RegionAny && B.Kind == TKindofBeacon::AltBeacons && B.ManufacturerId != R.ManufacturerId)
    return false;
  return B.GUID == R.GUID && (R.Major == RegionAny || R.Major == B.Major) && (R.Minor == RegionAny || R.Minor == B.Minor);
}

}  // namespace

// The manager's own thread: follows the rtl clock, woken when a manual clock moves or when it stops.
class TBeaconManager::TRadioThread : public rtl::TThread {
public:
  explicit TRadioThread(TBeaconManager* AOwner) : rtl::TThread(false), FOwner(AOwner) {}

protected:
  // Catches up with the clock, then sleeps until woken or for about 10 ms, so a clock that runs on
  // without sending a wake is still followed.
  void Execute() override {
    const auto Listener = rtl::AddClockListener([this] { Wake(); });
    while (!Terminated()) {
      FOwner->ProcessUntil(rtl::GetTickCount64());
      std::unique_lock Guard(FLock);
      // FWoken remembers a wake that arrives while ProcessUntil is running; the wait then returns
      // at once instead of losing it.
      FCond.wait_for(Guard, std::chrono::milliseconds(10), [this] { return FWoken || Terminated(); });
      FWoken = false;
    }
    // The listener captures this, so it must be gone before the thread object is.
    rtl::RemoveClockListener(Listener);
  }
  void TerminatedSet() override { Wake(); }

private:
  void Wake() {
    std::lock_guard Guard(FLock);
    FWoken = true;
    FCond.notify_all();
  }
  TBeaconManager* const FOwner;
  std::mutex FLock;
  std::condition_variable FCond;
  bool FWoken = false;
};

// One beacon of the current scan. It is listed from its first accepted advertisement but counts as
// detected only once Entered is set, which needs a distance; in Averaged mode that comes at the
// end of the window.
struct TBeaconManager::TTracked {
  int32_t WorldIndex = 0;  // -1: injected

  rtl::IPtr<TReportedBeacon> Beacon;
  uint64_t LastHeard = 0;
  bool Entered = false;
  TBeaconProximity Proximity = TBeaconProximity::Unknown;
  std::vector<double> Readings;  // this window's distances (Averaged mode)
};

// An event waiting to be raised. Only the members that its Kind uses are filled, and List holds
// the beacons detected when the event arose, not when the handler runs.
struct TBeaconManager::TNotice {
  enum { Enter, Exit, Proximity, URL, TLM } Kind;
  rtl::IPtr<IBeacon> Beacon;
  TBeaconList List;
  TBeaconProximity NewProximity = TBeaconProximity::Unknown;
  TEddystoneURL URLFrame;
  TEddystoneTLM TLMFrame;
};

TBeaconManager* TBeaconManager::GetBeaconManager(TBeaconScanMode AMode) { return rtl::Create<TBeaconManager>(AMode); }

TBeaconManager::TBeaconManager(TBeaconScanMode AMode) : FScanMode(AMode) {}

// StopScan returns early when scanning has already ended, yet a thread stopped from inside its own
// event is still held in FThread, so it is freed separately.
TBeaconManager::~TBeaconManager() {
  StopScan();
  if (FThread) FThread->Free();
}

namespace {
// The copy is made while the lock is held, so callers get a value and not a view of the shared
// field.
template <class T>
T ReadLocked(std::mutex& ALock, const T& AField) {
  std::lock_guard Guard(ALock);
  return AField;
}
template <class T>
void WriteLocked(std::mutex& ALock, T& AField, T AValue) {
  std::lock_guard Guard(ALock);
  AField = std::move(AValue);
}
}  // namespace

int32_t TBeaconManager::GetBeaconDeathTime() const { return ReadLocked(FLock, FBeaconDeathTime); }
void TBeaconManager::SetBeaconDeathTime(int32_t ASeconds) { WriteLocked(FLock, FBeaconDeathTime, ASeconds); }
double TBeaconManager::GetSPC() const { return ReadLocked(FLock, FSPC); }
void TBeaconManager::SetSPC(double AValue) { WriteLocked(FLock, FSPC, AValue); }
TBeaconCalcMode TBeaconManager::GetCalcMode() const { return ReadLocked(FLock, FCalcMode); }
void TBeaconManager::SetCalcMode(TBeaconCalcMode AValue) { WriteLocked(FLock, FCalcMode, AValue); }
TKindofBeacons TBeaconManager::GetKindofBeacons() const { return ReadLocked(FLock, FKinds); }
void TBeaconManager::SetKindofBeacons(TKindofBeacons AValue) { WriteLocked(FLock, FKinds, AValue); }
int32_t TBeaconManager::GetScanningTime() const { return ReadLocked(FLock, FScanningTime); }
// A window of no time would never end.
void TBeaconManager::SetScanningTime(int32_t AMs) { WriteLocked(FLock, FScanningTime, std::max(AMs, 1)); }
int32_t TBeaconManager::GetScanningSleepingTime() const { return ReadLocked(FLock, FScanningSleepingTime); }
// A negative pause would wrap when made unsigned: a window of 1000 with a pause of -200 gives a
// cycle of 800, and the next window would begin before this one ends.
void TBeaconManager::SetScanningSleepingTime(int32_t AMs) { WriteLocked(FLock, FScanningSleepingTime, std::max(AMs, 0)); }

// Regions may change during a scan, as Hears reads them under the same lock. With no region
// registered nothing is heard.
bool TBeaconManager::RegisterBeacons(const TBeaconsRegion& ARegion) {
  std::lock_guard Guard(FLock);
  if (std::find(FRegions.begin(), FRegions.end(), ARegion) != FRegions.end()) return false;
  FRegions.push_back(ARegion);
  return true;
}

// Beacons already tracked through the region are not dropped here. If no other region covers them
// they are simply no longer heard, and those of the radio world exit after the death time.
bool TBeaconManager::UnRegisterBeacons(const TBeaconsRegion& ARegion) {
  std::lock_guard Guard(FLock);
  auto It = std::find(FRegions.begin(), FRegions.end(), ARegion);
  if (It == FRegions.end()) return false;
  FRegions.erase(It);
  return true;
}

// StartScan reads this to decide whether to create the thread, so a change during a scan neither
// starts nor ends one; Process looks at the current value.
void TBeaconManager::SetThreaded(bool AValue) { WriteLocked(FLock, FThreaded, AValue); }
bool TBeaconManager::IsScanning() const { return ReadLocked(FLock, FScanning); }

// Returns false while a scan runs or while the thread of the last one has not finished, so a scan
// stopped by an event on the manager's thread cannot be started again within that event.
// FProcessLock is taken before FLock, as in the passes and injections; the reverse order could
// deadlock.
bool TBeaconManager::StartScan() {
  if (FThread && FThread->Finished()) {  // a thread stopped from inside its own event
    FThread->Free();
    FThread = nullptr;
  }
  bool Threaded;
  {
    std::lock_guard Pass(FProcessLock);
    std::lock_guard Guard(FLock);
    if (FScanning || FThread) return false;
    FWorld = GetRadioWorld();
    FScanning = true;
    // Raise compares this number, so notices gathered in an earlier scan are not delivered in this
    // one.
    ++FGeneration;
    FTracked.clear();
    // These are world times, not clock times. Without a world ProcessUntil returns at once, and
    // only injected readings can be heard.
    FProcessed = FWindowStart = FWorld ? FWorld->WorldTime(rtl::GetTickCount64()) : 0;
    FWindowIndex = 0;
    FWindowLength = static_cast<uint64_t>(FScanningTime);
    FCycleLength = FWindowLength + static_cast<uint64_t>(FScanningSleepingTime);
    Threaded = FThreaded;
  }
  if (Threaded) FThread = rtl::Create<TRadioThread>(this);
  return true;
}

// FScanning is cleared before the thread is asked to end, so a pass in progress raises nothing
// more after its next check. Beacons still detected get no exit event.
bool TBeaconManager::StopScan() {
  {
    std::lock_guard Guard(FLock);
    if (!FScanning) return false;
    FScanning = false;
  }
  if (FThread) {
    FThread->Terminate();
    // A thread cannot wait for its own end. When a handler on the manager's thread calls this, the
    // object stays in FThread for StartScan or the destructor to free.
    if (rtl::TThread::CurrentThread() != FThread) {
      FThread->Free();  // waits, serving the main thread's queue when called there
      FThread = nullptr;
    }
  }
  return true;
}

TBeaconList TBeaconManager::GetCurrentBeaconList() const {
  std::lock_guard Guard(FLock);
  return FScanning ? DetectedLocked() : TBeaconList();
}

// Needs FLock held. Beacons that were heard but have no distance yet are left out.
TBeaconList TBeaconManager::DetectedLocked() const {
  TBeaconList List;
  for (const auto& T : FTracked)
    if (T->Entered) List.push_back(rtl::IPtr<IBeacon>(static_cast<IBeacon*>(T->Beacon.Get())));
  return List;
}

// With FSPC 0.5, a TxPower of -59 and a signal of -79 give 20 * 0.5 / 10 = 1, hence 10 m. This
// undoes TRadioWorld::ModelRssi when FSPC is one over the path loss exponent. It takes FLock
// itself, so the caller must not hold it.
double TBeaconManager::ModelDistance(int32_t ATxPower, double ARssi) const {
  std::lock_guard Guard(FLock);
  return std::pow(10.0, (ATxPower - ARssi) * FSPC / 10.0);
}

void TBeaconManager::SetOnBeaconEnter(TBeaconEnterExitEvent AValue) { WriteLocked(FLock, FOnBeaconEnter, AValue); }
void TBeaconManager::SetOnBeaconExit(TBeaconEnterExitEvent AValue) { WriteLocked(FLock, FOnBeaconExit, AValue); }
void TBeaconManager::SetOnBeaconProximity(TBeaconProximityEvent AValue) { WriteLocked(FLock, FOnBeaconProximity, AValue); }
void TBeaconManager::SetOnBeaconEddystoneURL(TBeaconEddystoneURLEvent AValue) {
  WriteLocked(FLock, FOnBeaconEddystoneURL, AValue);
}
void TBeaconManager::SetOnBeaconEddystoneTLM(TBeaconEddystoneTLMEvent AValue) {
  WriteLocked(FLock, FOnBeaconEddystoneTLM, AValue);
}
void TBeaconManager::SetOnCalcDistance(TBeaconCalcDistanceEvent AValue) { WriteLocked(FLock, FOnCalcDistance, AValue); }

// Steps the scan by hand up to the present clock, and does nothing when the manager is set to be
// threaded.
void TBeaconManager::Process() {
  bool Stepped;
  {
    std::lock_guard Guard(FLock);
    Stepped = !FThreaded;
  }
  if (Stepped) ProcessUntil(rtl::GetTickCount64());
}

// Needs FLock held. An empty FKinds means every kind. In Alternating mode each window listens for
// one kind: with all three, window 4 has turn 4 % 3 = 1, AltBeacons. The combined kind adds a turn
// for each of its formats, so any set of the four kinds leaves Turns filled and the modulo
// defined.
bool TBeaconManager::Hears(const TSimBeacon& ABeacon, uint64_t AWindow) const {
  if (!FKinds.IsEmpty()) {
    bool Listened = false;
    for (TKindofBeacon K : {TKindofBeacon::iBeacons, TKindofBeacon::AltBeacons, TKindofBeacon::Eddystones,
                            TKindofBeacon::iBAltBeacons})
      Listened = Listened || (FKinds.Contains(K) && KindMatches(ABeacon.Kind, K));
    if (!Listened) return false;
  }
  if (FScanMode == TBeaconScanMode::Alternating) {
    std::vector<TKindofBeacon> Turns;
    for (TKindofBeacon K : {TKindofBeacon::iBeacons, TKindofBeacon::AltBeacons, TKindofBeacon::Eddystones})
      if (FKinds.IsEmpty() || FKinds.Contains(K) ||
          (K != TKindofBeacon::Eddystones && FKinds.Contains(TKindofBeacon::iBAltBeacons)))
        Turns.push_back(K);
    if (!KindMatches(ABeacon.Kind, Turns[AWindow % Turns.size()])) return false;
  }
  return std::any_of(FRegions.begin(), FRegions.end(), [&](const TBeaconsRegion& R) { return InRegion(ABeacon, R); });
}

// Walks from FProcessed to the present, window by window. With a window of 200 ms, a pause of 300
// and a start at 0, a call at 650 receives (0, 200], ends that window, jumps to 500 and receives
// (500, 650]; the second window stays open for a later call.
void TBeaconManager::ProcessUntil(uint64_t AClockMs) {
  std::lock_guard Pass(FProcessLock);
  std::shared_ptr<TRadioWorld> World;
  uint64_t Generation;
  {
    std::lock_guard Guard(FLock);
    if (!FScanning || !FWorld) return;
    World = FWorld;
    Generation = FGeneration;
  }
  const uint64_t Now = World->WorldTime(AClockMs);
  std::vector<TNotice> Notices;
  std::vector<TAdvertisement> Adverts;
  while (FProcessed < Now) {
    const uint64_t WindowEnd = FWindowStart + FWindowLength;
    if (FProcessed < WindowEnd) {
      const uint64_t To = std::min(Now, WindowEnd);
      Adverts.clear();
      World->Receive(FProcessed, To, Adverts);
      for (const TAdvertisement& A : Adverts) HandleAdvertisement(A, FWindowIndex, Notices);
      FProcessed = To;
      if (To == WindowEnd) EndWindow(WindowEnd, Notices);
    } else {
      const uint64_t NextStart = FWindowStart + FCycleLength;
      if (Now < NextStart) {
        // Time in the pause is passed over without asking the world, so advertisements sent then
        // are not heard.
        FProcessed = Now;
        break;
      }
      std::lock_guard Guard(FLock);
      FProcessed = FWindowStart = NextStart;
      ++FWindowIndex;
      // Both lengths are read only when a window starts, so a new scanning time leaves the running
      // window as it is.
      FWindowLength = static_cast<uint64_t>(FScanningTime);
      FCycleLength = FWindowLength + static_cast<uint64_t>(FScanningSleepingTime);
    }
  }
  Raise(Notices, Generation);
}

void TBeaconManager::HandleAdvertisement(const TAdvertisement& AAdvert, uint64_t AWindow, std::vector<TNotice>& ANotices) {
  // FWorld is read without FLock because StartScan replaces it only under FProcessLock, which the
  // running pass holds.
  const TSimBeacon Sim = FWorld->Beacon(AAdvert.Beacon);
  TBeaconCalcDistanceEvent OnCalc;
  rtl::IPtr<IBeacon> Reported;
  {
    std::lock_guard Guard(FLock);
    if (!FScanning || !Hears(Sim, AWindow)) return;
    OnCalc = FOnCalcDistance;
    auto It = std::find_if(FTracked.begin(), FTracked.end(), [&](const auto& T) { return T->WorldIndex == AAdvert.Beacon; });
    if (It == FTracked.end()) {
      auto T = std::make_unique<TTracked>();
      T->WorldIndex = AAdvert.Beacon;
      T->Beacon = Sim.Kind == TKindofBeacon::Eddystones
                      ? rtl::New<TReportedBeacon>(Sim.EddyUID)
                      : rtl::New<TReportedBeacon>(Sim.Kind, Sim.GUID, Sim.Major, Sim.Minor, Sim.ManufacturerId);
      FTracked.push_back(std::move(T));
      It = std::prev(FTracked.end());
    }
    Reported = rtl::IPtr<IBeacon>(static_cast<IBeacon*>((*It)->Beacon.Get()));
  }
  // FLock is free here: ModelDistance takes it, and the handler below may call the manager's own
  // methods. This event runs in the middle of the pass, unlike the queued ones.
  double Metres = ModelDistance(Sim.TxPower, AAdvert.Rssi);
  if (OnCalc) OnCalc(this, Reported, Sim.TxPower, AAdvert.Rssi, Metres);
  std::lock_guard Guard(FLock);
  // Looked up again: the handler may have stopped and restarted scanning.
  auto It = std::find_if(FTracked.begin(), FTracked.end(), [&](const auto& T) { return T->WorldIndex == AAdvert.Beacon; });
  if (!FScanning || It == FTracked.end()) return;
  TTracked& T = **It;
  T.LastHeard = AAdvert.TimeMs;
  if (FCalcMode == TBeaconCalcMode::Instant)
    Publish(T, Metres, ANotices);
  else
    T.Readings.push_back(Metres);
  // Frames wait until the beacon has entered, so its enter notice stands before them in the queue.
  if (Sim.Kind == TKindofBeacon::Eddystones && T.Entered) {
    // A beacon interleaves its frames: every tenth is a URL frame (when it has one), the fifth after
    // it a telemetry frame.
    if (AAdvert.Index % 10 == 0 && !Sim.EddyURL.empty()) {
      TNotice N{TNotice::URL, Reported, {}, {}, {Sim.EddyURL, Sim.TxPower}, {}};
      ANotices.push_back(std::move(N));
    } else if (AAdvert.Index % 10 == 5) {
      // The last two values are the advertisement's index and the world time in tenths of a
      // second: 12,340 ms gives 123.
      TEddystoneTLM Frame{3000, 20.0, static_cast<uint32_t>(AAdvert.Index), static_cast<uint32_t>(AAdvert.TimeMs / 100)};
      ANotices.push_back({TNotice::TLM, Reported, {}, {}, {}, Frame});
    }
  }
}

// Called with FLock held.
void TBeaconManager::Publish(TTracked& ATracked, double AMetres, std::vector<TNotice>& ANotices) {
  ATracked.Beacon->SetDistance(AMetres);
  const TBeaconProximity P = ProximityOfDistance(AMetres);
  ATracked.Beacon->SetProximity(P);
  const rtl::IPtr<IBeacon> Beacon(static_cast<IBeacon*>(ATracked.Beacon.Get()));
  if (!ATracked.Entered) {
    // Set before DetectedLocked is called, so the list in the enter notice includes this beacon.
    ATracked.Entered = true;
    ANotices.push_back({TNotice::Enter, Beacon, DetectedLocked(), {}, {}, {}});
  }
  // Tracked proximity starts as Unknown. A first distance of 2 m therefore queues an enter and
  // then a Near notice, while a following 2.5 m queues nothing.
  if (P != ATracked.Proximity) {
    ATracked.Proximity = P;
    ANotices.push_back({TNotice::Proximity, Beacon, {}, P, {}, {}});
  }
}

// Publishes the mean of each beacon's readings, so 1, 2 and 6 m count as 3 m, and then removes the
// beacons that have been silent too long. In Instant mode there are no readings and only the
// removal is left.
void TBeaconManager::EndWindow(uint64_t AWindowEndMs, std::vector<TNotice>& ANotices) {
  std::lock_guard Guard(FLock);
  for (auto& T : FTracked) {
    if (T->Readings.empty()) continue;
    double Sum = 0;
    for (double D : T->Readings) Sum += D;
    Publish(*T, Sum / static_cast<double>(T->Readings.size()), ANotices);
    T->Readings.clear();
  }
  // Widened before the multiplication, so a long death time in seconds cannot overflow 32 bits.
  const uint64_t Death = static_cast<uint64_t>(std::max(FBeaconDeathTime, 0)) * 1000;
  for (auto It = FTracked.begin(); It != FTracked.end();) {
    TTracked& T = **It;
    // Injected beacons stay until InjectExit or the next scan. With a death time of 3 s, a beacon
    // last heard at 7,200 stays at the window end 10,000 (2,800 ms) and exits at 11,000 (3,800
    // ms).
    if (!T.Entered || T.WorldIndex < 0 || AWindowEndMs - T.LastHeard < Death) {
      ++It;
      continue;
    }
    T.Beacon->SetAlive(false);
    const rtl::IPtr<IBeacon> Beacon(static_cast<IBeacon*>(T.Beacon.Get()));
    // Erased before the list is taken, so the exit notice no longer counts it; the reference above
    // keeps the object for the handler.
    It = FTracked.erase(It);
    ANotices.push_back({TNotice::Exit, Beacon, DetectedLocked(), {}, {}, {}});
  }
}

// Feeds a distance past the radio and the averaging, though the beacon must still pass the kind,
// turn and region tests of the current window. It returns false if it does not, or if no scan
// runs.
bool TBeaconManager::InjectReading(const rtl::IPtr<TReportedBeacon>& ABeacon, double AMetres) {
  if (!ABeacon) return false;
  std::lock_guard Pass(FProcessLock);
  std::vector<TNotice> Notices;
  uint64_t Generation;
  {
    TSimBeacon Heard;
    Heard.Kind = ABeacon->GetKindofBeacon();
    Heard.GUID = ABeacon->GetGUID();
    Heard.Major = ABeacon->GetMajor();
    Heard.Minor = ABeacon->GetMinor();
    Heard.ManufacturerId = ABeacon->GetManufacturerId();
    Heard.EddyUID = ABeacon->GetEddystoneUID();
    std::lock_guard Guard(FLock);
    if (!FScanning || !Hears(Heard, FWindowIndex)) return false;
    // Found by object, not by GUID or UID: two objects with equal identities are tracked as two
    // beacons.
    auto It = std::find_if(FTracked.begin(), FTracked.end(), [&](const auto& T) { return T->Beacon.Get() == ABeacon.Get(); });
    if (It == FTracked.end()) {
      auto T = std::make_unique<TTracked>();
      T->WorldIndex = -1;
      T->Beacon = ABeacon;
      FTracked.push_back(std::move(T));
      It = std::prev(FTracked.end());
    }
    ABeacon->SetAlive(true);
    Publish(**It, AMetres, Notices);
    Generation = FGeneration;
  }
  Raise(Notices, Generation);
  return true;
}

// Only a beacon that has entered can exit; for others this returns false and raises nothing.
bool TBeaconManager::InjectExit(const rtl::IPtr<TReportedBeacon>& ABeacon) {
  std::lock_guard Pass(FProcessLock);
  std::vector<TNotice> Notices;
  uint64_t Generation;
  {
    std::lock_guard Guard(FLock);
    auto It = std::find_if(FTracked.begin(), FTracked.end(), [&](const auto& T) { return T->Beacon.Get() == ABeacon.Get(); });
    if (!FScanning || !ABeacon || It == FTracked.end() || !(*It)->Entered) return false;
    ABeacon->SetAlive(false);
    FTracked.erase(It);
    Notices.push_back({TNotice::Exit, rtl::IPtr<IBeacon>(static_cast<IBeacon*>(ABeacon.Get())), DetectedLocked(), {}, {}, {}});
    Generation = FGeneration;
  }
  Raise(Notices, Generation);
  return true;
}

// Fills in the beacon and raises the notice, provided that very object is detected now.
bool TBeaconManager::InjectNotice(const rtl::IPtr<TReportedBeacon>& ABeacon, TNotice ANotice) {
  std::lock_guard Pass(FProcessLock);
  std::vector<TNotice> Notices;
  uint64_t Generation;
  {
    std::lock_guard Guard(FLock);
    const bool Detected = std::any_of(FTracked.begin(), FTracked.end(),
                                      [&](const auto& T) { return T->Entered && T->Beacon.Get() == ABeacon.Get(); });
    if (!FScanning || !ABeacon || !Detected) return false;
    ANotice.Beacon = rtl::IPtr<IBeacon>(static_cast<IBeacon*>(ABeacon.Get()));
    Notices.push_back(std::move(ANotice));
    Generation = FGeneration;
  }
  Raise(Notices, Generation);
  return true;
}

bool TBeaconManager::InjectFrame(const rtl::IPtr<TReportedBeacon>& ABeacon, const TEddystoneURL& AFrame) {
  return InjectNotice(ABeacon, {TNotice::URL, {}, {}, {}, AFrame, {}});
}

bool TBeaconManager::InjectFrame(const rtl::IPtr<TReportedBeacon>& ABeacon, const TEddystoneTLM& AFrame) {
  return InjectNotice(ABeacon, {TNotice::TLM, {}, {}, {}, {}, AFrame});
}

// Handlers are fetched again for each notice, so one replaced by an earlier handler already counts
// for the next. They run without FLock, but the calling pass still holds FProcessLock.
void TBeaconManager::Raise(std::vector<TNotice>& ANotices, uint64_t AGeneration) {
  for (TNotice& N : ANotices) {
    TBeaconEnterExitEvent OnEnter, OnExit;
    TBeaconProximityEvent OnProximity;
    TBeaconEddystoneURLEvent OnURL;
    TBeaconEddystoneTLMEvent OnTLM;
    {
      std::lock_guard Guard(FLock);
      if (!FScanning || FGeneration != AGeneration) return;  // stopped or restarted by an earlier handler
      OnEnter = FOnBeaconEnter;
      OnExit = FOnBeaconExit;
      OnProximity = FOnBeaconProximity;
      OnURL = FOnBeaconEddystoneURL;
      OnTLM = FOnBeaconEddystoneTLM;
    }
    switch (N.Kind) {
      case TNotice::Enter:
        if (OnEnter) OnEnter(this, N.Beacon, N.List);
        break;
      case TNotice::Exit:
        if (OnExit) OnExit(this, N.Beacon, N.List);
        break;
      case TNotice::Proximity:
        if (OnProximity) OnProximity(this, N.Beacon, N.NewProximity);
        break;
      case TNotice::URL:
        if (OnURL) OnURL(this, N.Beacon, N.URLFrame);
        break;
      case TNotice::TLM:
        if (OnTLM) OnTLM(this, N.Beacon, N.TLMFrame);
        break;
    }
  }
}

}  // namespace bluetooth
