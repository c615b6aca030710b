#pragma once
// The map component: an application drops it on a form to locate the device on the indoor maps of a
// stored project. It keeps the project text, hands it to the run-time map painter (which loads it and
// owns the project record), builds one position calculator per map, configures the platform beacon
// manager with the project's regions and runs an update-timer thread. Its life cycle and accessors are
// in System.Beacon.Wardling.cpp; the update tick, the beacon events and the estimate handling in
// System.Beacon.Wardling.Tick.cpp.
//
// Threads: the main thread creates, starts, stops and frees it. The timer thread runs the tick, the
// beacon manager's thread delivers beacon events, each calculator's worker delivers estimates. Every
// application event except OnCalcPosition, every painter and scene update, map switch and route is
// handed to the main thread (TThread::Synchronize), in event order.
#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Events.h"
#include "beacon/components/System.Beacon.Wardling.PositionCalculator.h"
#include "beacon/components/System.Beacon.Wardling.RuntimePaint.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "bluetooth/BeaconManager.h"
#include "fmx/Controls.h"
#include "rtl/Classes.h"
#include "rtl/Threads.h"

namespace wardling {

inline constexpr char WardlingResourceUnit[] = "System.Beacon.Wardling";
OV_WARDLING_RESOURCESTRING(WardlingResourceUnit, SNoWardlingMapInfo, "There is no wardling map information");
OV_WARDLING_RESOURCESTRING(WardlingResourceUnit, SNoPositionCalculatorClass, "Cannot continue, position calculator class not found");
OV_WARDLING_RESOURCESTRING(WardlingResourceUnit, SZoneEnteringError, "The value should be between -1 and 100");
OV_WARDLING_RESOURCESTRING(WardlingResourceUnit, SNoLEAdapter, "There is no Bluetooth LE adapter");

// The colours of a beacon by proximity (ColorBeacon).
inline constexpr TAlphaColor ImmediateBeaconColor = 0xFF008000;
inline constexpr TAlphaColor NearBeaconColor = 0xFFFFFF00;
inline constexpr TAlphaColor FarBeaconColor = 0xFFFFA500;
inline constexpr TAlphaColor AwayBeaconColor = 0xFFFF0000;

struct TBeaconMapWardlingTestAccess;

class TCustomBeaconMapWardling : public rtl::TComponent {
  OV_CLASS(TCustomBeaconMapWardling, rtl::TComponent)
public:
  // The update-timer thread: sleeps the interval (on the process clock), then calls OnIntervalPassed
  // on itself. Terminating it wakes the sleep.
  class TBeaconWardlingTimer : public rtl::TThread {
  public:
    TBeaconWardlingTimer();
    ~TBeaconWardlingTimer() override;
    void SetUpdateInterval(int32_t AValue) { FUpdateInterval.store(AValue); }
    int32_t GetUpdateInterval() const { return FUpdateInterval.load(); }
    void SetOnIntervalPassed(rtl::TNotifyEvent AValue);

  protected:
    void Execute() override;
    void TerminatedSet() override;

  private:
    rtl::TNotifyEvent GetOnIntervalPassed();
    std::atomic<int32_t> FUpdateInterval{500};
    std::mutex FLock;  // FOnIntervalPassed and the wake-up
    std::condition_variable FWake;
    rtl::TNotifyEvent FOnIntervalPassed;
  };

  explicit TCustomBeaconMapWardling(rtl::TComponent* AOwner = nullptr);
  ~TCustomBeaconMapWardling() override;

  virtual bool LoadProjectFromXML(const std::string& APath);
  virtual void SaveProjectToXML(const std::string& APath);
  void Loaded() override;

  // --- properties ---
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  std::string GetXMLMAp() const;
  void SetXMLMap(const std::string& Value);
  void SetXmlData(const std::string& AXml) { FXMLMap = AXml; }
  std::string GetRawMap() const { return FXMLMap; }
  fmx::TControl* GetPaintControl() const { return FControl; }
  void SetPaintControl(fmx::TControl* Value);
  TParticleFilterOptions* GetParticleFilterOptions() const { return FParticleFilterOptions; }
  void SetParticleFilterOptions(TParticleFilterOptions* Value);
  TBeaconManagerOptions* GetBeaconManagerOptions() const { return FBeaconManagerOptions; }
  void SetBeaconManagerOptions(TBeaconManagerOptions* Value);
  TWardlingMapOptions GetMapOptions() const { return FMapOptions.load(); }
  void SetMapOptions(TWardlingMapOptions Value);
  TWardlingOptions* GetWardlingOptions() const { return FWardlingOptions; }
  void SetWardlingOptions(TWardlingOptions* Value);
  // A snapshot of the painter's project record.
  TWardlingProject GetProjectInformation() const { return FRuntimeMap->GetProjectInformation(); }
  bluetooth::TBeaconList GetDetectedBeacons();
  rtl::TPointF GetLastRawPosition();
  rtl::TPointF GetLastPathPosition();
  double GetMotionAverage();
  int32_t GetZoneEnteringError() const { return FZoneEnteringError; }
  void SetZoneEnteringError(int32_t AValue);

  // --- operations ---
  void SetRotation(int32_t Angle) { FRuntimeMap->SetRotation(Angle); }
  void ManualCalibration(const rtl::TPointF& ACPoint);
  bool ShowPathToNodeIndex(int32_t AIndex);
  void SetMapIndex(int32_t AValue) { FRuntimeMap->SetMapIndex(AValue); }
  int32_t GetMapIndex() const;
  void ClearRoute();
  bool IsShowingRoute() const { return FShowingRoute.load(); }
  // The manager the component configured (none before the first start); the component owns it.
  bluetooth::TBeaconManager* GetBeaconManager() const { return FBeaconManager; }
  // Whether the update timer runs.
  bool IsRunning() const { return FWardlingTimer != nullptr; }

  // The paint control's paint event, as the component installs it.
  void ControlPaint(rtl::TObject* Sender, fmx::TCanvas* Canvas, const rtl::TRectF& ARect);

  // Events (see System.Beacon.Wardling.Events.h). Set them on the main thread while stopped.
  TWardlingZoneEnterEvent OnZoneEnter, OnZoneExit;
  TWardlingBeaconEnterExitEvent OnBeaconEnter, OnBeaconExit;
  TWardlingBeaconProximityEvent OnBeaconProximity;
  TWardlingEddyBeaconURLEvent OnBeaconEddyURL;
  TWardlingEddyBeaconTLMEvent OnBeaconEddyTLM;
  TCalcPositionEvent OnCalcPosition;
  TOnPaintEvent OnPaint;
  TEstimatedPositionApplicationEvent OnPositionEstimated;
  TWardlingMapChangeEvent OnBeforeMapChange;
  TArrivedToPOIEvent OnArrivedToPOI;

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  friend struct TBeaconMapWardlingTestAccess;

  bool Designing() const { return ComponentState().Contains(rtl::TComponentStateItem::csDesigning); }
  bool Loading() const { return ComponentState().Contains(rtl::TComponentStateItem::csLoading); }
  void ParticleFilterOptionsChanged(rtl::TObject* Sender);
  void WardlingOptionsChanged(rtl::TObject* Sender);
  void HookPaintControl(fmx::TControl* AControl);
  void UnhookPaintControl(fmx::TControl* AControl);
  void StartProcess();
  void StopProcess();
  void CreateParticlesFilter();
  void FreeCalculators();
  void ConfigureBeaconManager();
  void RegisterBeaconRegions();
  void UnregisterBeaconRegions();
  TMeasureUnits GetMeasureUnits();
  TPositionCalculator* CurrentCalculator();
  // A route to the point of interest, on the main thread; stores the route state when one is found.
  bool RouteToPoi(int32_t AIndex, const rtl::TPointF& AFrom);

  // --- update tick, beacon events, estimates (System.Beacon.Wardling.Tick.cpp) ---
  void UpdateBeaconsPositionCalculator(rtl::TObject* Sender);
  void CheckMapChange();
  void OnEstimatePosition(const rtl::TPointF& AEstimatedPoint, const rtl::TPointF& APointToPath);
  void CheckZonesEvent(const rtl::TPointF& APoint);
  void ProcessIncomingBeacon(const rtl::IPtr<bluetooth::IBeacon>& ABeacon);
  void ProcessOutgoingBeacon(const rtl::IPtr<bluetooth::IBeacon>& ABeacon);
  void BeaconEnterEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                        const bluetooth::TBeaconList& CurrentBeaconList);
  void BeaconExitEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                       const bluetooth::TBeaconList& CurrentBeaconList);
  void BeaconProximityChangeEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                  bluetooth::TBeaconProximity AProximity);
  void BeaconEddystoneURLEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                               const bluetooth::TEddystoneURL& AEddystoneURL);
  void BeaconEddystoneTLMEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                               const bluetooth::TEddystoneTLM& AEddystoneTLM);
  void BeaconCalcDistancesEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                int32_t ATxPower, int32_t ARssi, double& NewDistance);

  TBeaconWardlingTimer* FWardlingTimer = nullptr;
  fmx::TControl* FControl = nullptr;
  bluetooth::TBeaconManager* FBeaconManager = nullptr;
  bool FEnabled = false;
  std::string FXMLMap;
  int32_t FZoneEnteringError = -1;
  TParticleFilterOptions* FParticleFilterOptions = nullptr;
  TBeaconManagerOptions* FBeaconManagerOptions = nullptr;
  // One per map of the project they were built for (FCalculatorsProject), in map order.
  std::vector<TPositionCalculator*> FPositionCalculator;
  std::string FCalculatorsProject;
  std::mutex FStateLock;  // FCurrentBeaconList and the last positions
  bluetooth::TBeaconList FCurrentBeaconList;
  TWardlingOptions* FWardlingOptions = nullptr;
  std::atomic<TWardlingMapOptions> FMapOptions{TWardlingMapOptions()};
  TBeaconWardlingRuntimeMap* FRuntimeMap = nullptr;
  rtl::TPointF FLastCalculatedPosition;
  rtl::TPointF FLastPoint, FLastPathPoint;
  std::atomic<bool> FShowingRoute{false};
  std::atomic<int32_t> FLastNodeRouteTo{0};
  std::mutex FChangeMapLock;  // the map-change check
  int32_t FChangeMapAttempts = 0;
  int32_t FLastNearestMap = 0;
  std::mutex FEstimateLock;  // one estimate handled at a time (worker or managed tick)
  std::vector<rtl::IPtr<IDesignZone>> FLastZones;
};

class TBeaconMapWardling : public TCustomBeaconMapWardling {
  OV_CLASS(TBeaconMapWardling, TCustomBeaconMapWardling)
public:
  explicit TBeaconMapWardling(rtl::TComponent* AOwner = nullptr) : TCustomBeaconMapWardling(AOwner) {}
};

void InitializeSystemBeaconWardling();
void FinalizeSystemBeaconWardling();

}  // namespace wardling
