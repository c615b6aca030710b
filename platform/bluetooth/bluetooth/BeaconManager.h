#pragma once
// The beacon manager: scans the installed radio world (RadioWorld.h) and reports the beacons of the
// registered regions. It listens in scanning windows of ScanningTime ms separated by
// ScanningSleepingTime ms; each advertisement heard in a window is turned into a distance (its own
// signal model, which an OnCalcDistance handler may replace), the beacon's distance and proximity are
// kept current (at once in Instant mode; as the mean of the window's readings at the window's end in
// Averaged mode), and a beacon not heard for BeaconDeathTime seconds leaves (it dies, OnBeaconExit).
//
// Threaded (the default, as the platform runs it) the manager's own thread follows the rtl clock and
// raises the events; stepped (SetThreaded(false), for tests) Process() does the same on the calling
// thread up to the clock's present. Either way the result depends only on the clock, not on how often
// it is looked at.
//
// Proximity from the reported distance: Immediate below 0.5 m, Near below 3 m, Far below 10 m, Away
// beyond. Alternating scan mode gives each window to one kind of the manager's set in turn (iBeacon,
// AltBeacon, Eddystone); Regular and Wide hear every kind of the set in every window. An empty set of
// kinds hears every kind.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bluetooth/Beacons.h"
#include "bluetooth/RadioWorld.h"
#include "rtl/Method.h"
#include "rtl/Object.h"
#include "rtl/Set.h"

namespace rtl {
class TThread;
}

namespace bluetooth {

using TBeaconList = std::vector<rtl::IPtr<IBeacon>>;
using TKindofBeacons = rtl::TSet<TKindofBeacon>;

// An Eddystone URL frame.
struct TEddystoneURL {
  std::string URL;
  int32_t TxPower = 0;
};

// An Eddystone telemetry frame.
struct TEddystoneTLM {
  uint16_t BattVoltage = 0;       // mV
  double BeaconTemp = 0;          // degrees Celsius
  uint32_t AdvPDUCount = 0;       // frames sent since power-on
  uint32_t TimeSincePowerOn = 0;  // tenths of a second
};

using TBeaconEnterExitEvent = rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<IBeacon>& ABeacon,
                                                const TBeaconList& CurrentBeaconList)>;
using TBeaconProximityEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<IBeacon>& ABeacon, TBeaconProximity Proximity)>;
using TBeaconEddystoneURLEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<IBeacon>& ABeacon, const TEddystoneURL& AEddystoneURL)>;
using TBeaconEddystoneTLMEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<IBeacon>& ABeacon, const TEddystoneTLM& AEddystoneTLM)>;
// Asked for every reading; NewDistance comes in as the manager's own estimate (metres).
using TBeaconCalcDistanceEvent = rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<IBeacon>& ABeacon,
                                                   int32_t ATxPower, int32_t ARssi, double& NewDistance)>;

TBeaconProximity ProximityOfDistance(double AMetres);

class TBeaconManager : public rtl::TObject {
  OV_CLASS(TBeaconManager, rtl::TObject)
public:
  // A manager for the scan mode; the caller owns it.
  static TBeaconManager* GetBeaconManager(TBeaconScanMode AMode);

  explicit TBeaconManager(TBeaconScanMode AMode);
  ~TBeaconManager() override;  // stops scanning

  TBeaconScanMode GetScanMode() const { return FScanMode; }

  // Settings; they take effect at the next scanning window.
  int32_t GetBeaconDeathTime() const;
  void SetBeaconDeathTime(int32_t ASeconds);
  int32_t GetScanningTime() const;
  void SetScanningTime(int32_t AMs);
  int32_t GetScanningSleepingTime() const;
  void SetScanningSleepingTime(int32_t AMs);
  double GetSPC() const;
  void SetSPC(double AValue);
  TBeaconCalcMode GetCalcMode() const;
  void SetCalcMode(TBeaconCalcMode AValue);
  TKindofBeacons GetKindofBeacons() const;
  void SetKindofBeacons(TKindofBeacons AValue);

  // Regions: only beacons of a registered region are reported. False for a region already
  // registered (respectively not registered).
  bool RegisterBeacons(const TBeaconsRegion& ARegion);
  bool UnRegisterBeacons(const TBeaconsRegion& ARegion);

  // Starting takes the installed radio world and starts the first window now; false when scanning
  // already (respectively not scanning). Stopping forgets the detected beacons without exit events.
  bool StartScan();
  bool StopScan();
  bool IsScanning() const;

  // The beacons detected and alive, in order of detection.
  TBeaconList GetCurrentBeaconList() const;

  void SetThreaded(bool AValue);  // before StartScan
  // Stepped use: runs the radio up to the clock's present on the calling thread.
  void Process();

  // Synchronous injection, for tests and programs that script what the radio hears: a reading of the
  // beacon at AMetres now (negative: no estimate, proximity Unknown). A beacon the manager would not
  // hear (not scanning, outside every registered region or the set of kinds) is ignored: false.
  // Otherwise its distance and proximity are set, it enters when new, and the enter and proximity
  // events run on the calling thread before this returns. Injected beacons leave only by InjectExit.
  bool InjectReading(const rtl::IPtr<TReportedBeacon>& ABeacon, double AMetres);
  // An injected beacon dies now: no longer alive or detected, OnBeaconExit on the calling thread;
  // false for a beacon that is not detected.
  bool InjectExit(const rtl::IPtr<TReportedBeacon>& ABeacon);
  // An Eddystone frame of a detected beacon, raised on the calling thread; false when not detected.
  bool InjectFrame(const rtl::IPtr<TReportedBeacon>& ABeacon, const TEddystoneURL& AFrame);
  bool InjectFrame(const rtl::IPtr<TReportedBeacon>& ABeacon, const TEddystoneTLM& AFrame);

  // The distance the manager's own model gives (metres): 10 ^ ((Tx - Rssi) * SPC / 10).
  double ModelDistance(int32_t ATxPower, double ARssi) const;

  // Events, called on the manager's thread (the caller's when stepped), never under a lock.
  void SetOnBeaconEnter(TBeaconEnterExitEvent AValue);
  void SetOnBeaconExit(TBeaconEnterExitEvent AValue);
  void SetOnBeaconProximity(TBeaconProximityEvent AValue);
  void SetOnBeaconEddystoneURL(TBeaconEddystoneURLEvent AValue);
  void SetOnBeaconEddystoneTLM(TBeaconEddystoneTLMEvent AValue);
  void SetOnCalcDistance(TBeaconCalcDistanceEvent AValue);

private:
  class TRadioThread;
  struct TTracked;
  struct TNotice;

  void ProcessUntil(uint64_t AClockMs);
  void HandleAdvertisement(const TAdvertisement& AAdvert, uint64_t AWindow, std::vector<TNotice>& ANotices);
  void EndWindow(uint64_t AWindowEndMs, std::vector<TNotice>& ANotices);
  void Publish(TTracked& ATracked, double AMetres, std::vector<TNotice>& ANotices);
  bool Hears(const TSimBeacon& ABeacon, uint64_t AWindow) const;
  void Raise(std::vector<TNotice>& ANotices, uint64_t AGeneration);
  TBeaconList DetectedLocked() const;
  bool InjectNotice(const rtl::IPtr<TReportedBeacon>& ABeacon, TNotice ANotice);

  const TBeaconScanMode FScanMode;
  mutable std::mutex FLock;     // settings, regions, tracked beacons
  std::recursive_mutex FProcessLock;  // one pass over the radio at a time (handlers may restart it)
  uint64_t FGeneration = 0;     // counts StartScan calls, so a restart drops the old pass's events
  int32_t FBeaconDeathTime = 20;
  int32_t FScanningTime = 500;
  int32_t FScanningSleepingTime = 250;
  double FSPC = 0.5;
  TBeaconCalcMode FCalcMode = TBeaconCalcMode::Averaged;
  TKindofBeacons FKinds;
  std::vector<TBeaconsRegion> FRegions;
  bool FThreaded = true;
  bool FScanning = false;
  std::shared_ptr<TRadioWorld> FWorld;
  rtl::TThread* FThread = nullptr;
  uint64_t FProcessed = 0;      // world time processed so far
  uint64_t FWindowStart = 0;    // world time at which the current cycle's window opens
  uint64_t FWindowIndex = 0;
  uint64_t FWindowLength = 500, FCycleLength = 750;  // taken over at the start of each window
  std::vector<std::unique_ptr<TTracked>> FTracked;
  TBeaconEnterExitEvent FOnBeaconEnter, FOnBeaconExit;
  TBeaconProximityEvent FOnBeaconProximity;
  TBeaconEddystoneURLEvent FOnBeaconEddystoneURL;
  TBeaconEddystoneTLMEvent FOnBeaconEddystoneTLM;
  TBeaconCalcDistanceEvent FOnCalcDistance;
};

}  // namespace bluetooth
