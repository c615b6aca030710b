#pragma once
// The beacon zones component: works without a map or project. The application lists zones, each a
// named set of beacons (UUID, Major, Minor and manufacturer, or Eddystone namespace and instance) with
// a proximity threshold. While enabled, the component registers with the platform beacon manager the
// regions that cover every listed beacon (merged across zones), keeps the manager scanning and turns
// its callbacks into zone-aware events: the zone a detected beacon belongs to, the one zone the device
// is in, and the beacon events with the zone and the zone's beacon entry.
//
// Threads: the manager calls the callbacks on its own thread (the caller's when stepped or injected).
// They update the detected list and the current zone there, under the component's state lock, and
// hand every application event to the main thread (TThread::Synchronize), waiting for each, so the
// events of one callback come in order. The lock is never held while an event runs. Zones are edited
// on the main thread; edits made while scanning take effect at the next start.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "bluetooth/BeaconManager.h"
#include "rtl/Classes.h"
#include "rtl/Collection.h"
#include "rtl/Guid.h"
#include "rtl/Method.h"

namespace wardling {

class TBeaconZoneItem;
class TBeaconItem;

// The zone events (all are methods of an object; the sender is the component).
using TZoneEnterEvent = rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                          TBeaconZoneItem* AZoneBeacons)>;
using TBeaconZoneEnterExitEvent = rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                    TBeaconZoneItem* AZone, TBeaconItem* ABeaconItem)>;
using TBeaconZoneProximityEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon, TBeaconZoneItem* AZone,
                      TBeaconItem* ABeaconItem, bluetooth::TBeaconProximity Proximity)>;
using TBeaconZoneEddystoneURLEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon, TBeaconZoneItem* AZone,
                      TBeaconItem* ABeaconItem, const bluetooth::TEddystoneURL& AEddystoneURL)>;
using TBeaconZoneEddystoneTLMEvent =
    rtl::TMethod<void(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon, TBeaconZoneItem* AZone,
                      TBeaconItem* ABeaconItem, const bluetooth::TEddystoneTLM& AEddystoneTLM)>;

// A proximity within a threshold: as near or nearer. Unknown (no estimate yet) is within none.
bool ProximityWithin(bluetooth::TBeaconProximity AProximity, bluetooth::TBeaconProximity AThreshold);

// One beacon of a zone.
class TBeaconItem : public rtl::TCollectionItem {
  OV_CLASS(TBeaconItem, rtl::TCollectionItem)
public:
  // Takes over the list's base UUID, manufacturer id and Eddystone namespace where they are set.
  explicit TBeaconItem(rtl::TCollection* Collection);

  std::string GetDisplayName() const override;
  void SetDisplayName(const std::string& Value) override;
  std::string GetUUID() const { return FUUID.ToString(); }
  void SetUUID(const std::string& Value);  // EConvertError for a text that is not a GUID
  const rtl::TGUID& GetGUID() const { return FUUID; }
  uint16_t GetMajor() const { return FMajor; }
  void SetMajor(uint16_t Value);
  uint16_t GetMinor() const { return FMinor; }
  void SetMinor(uint16_t Value);
  std::string GetManufacturerID() const { return FManufacturerID; }
  // "-1" (any) or one to four hexadecimal digits; EComponentError otherwise.
  void SetManufacturerID(const std::string& Value);
  // The manufacturer id as a number (-1: any).
  int32_t GetMID() const;
  std::string GetEddyNamespace() const { return FEddyUID.GetNamespace(); }
  void SetEddyNamespace(const std::string& Value);  // EComponentError for a text the identifier refuses
  std::string GetEddyInstance() const { return FEddyUID.GetInstance(); }
  void SetEddyInstance(const std::string& Value);
  bluetooth::TKindofBeacon GetKindofBeacon() const { return FKindofBeacon; }
  void SetKindofBeacon(bluetooth::TKindofBeacon Value) { FKindofBeacon = Value; }
  rtl::TObject* GetContext() const { return FContext; }
  void SetContext(rtl::TObject* Value) { FContext = Value; }

protected:
  void AssignTo(rtl::TPersistent* Dest) override;

private:
  std::string FName;
  uint16_t FMinor = 0;
  uint16_t FMajor = 0;
  rtl::TGUID FUUID;
  bluetooth::TEddystoneUID FEddyUID;
  rtl::TObject* FContext = nullptr;
  bluetooth::TKindofBeacon FKindofBeacon = bluetooth::TKindofBeacon::iBAltBeacons;
  std::string FManufacturerID;
};

// The beacons of one zone; owned by its zone item.
class TBeaconInZoneList : public rtl::TOwnedCollection {
  OV_CLASS(TBeaconInZoneList, rtl::TOwnedCollection)
public:
  explicit TBeaconInZoneList(rtl::TPersistent* AOwner);
  TBeaconItem* Items(int32_t Index) const { return static_cast<TBeaconItem*>(GetItem(Index)); }
  TBeaconItem* Add() { return static_cast<TBeaconItem*>(rtl::TCollection::Add()); }
  // The first item matching the beacon by the kind it reports (nullptr: none).
  TBeaconItem* ContainsBeacon(bluetooth::IBeacon* ABeacon) const;

  rtl::TNotifyEvent FOnChange;
  std::string FBaseGUID, FBaseEddyNamespace, FBaseManufacturerID;

protected:
  void Update(rtl::TCollectionItem* Item) override;
};

// One zone.
class TBeaconZoneItem : public rtl::TCollectionItem {
  OV_CLASS(TBeaconZoneItem, rtl::TCollectionItem)
public:
  enum class TBeaconEditProximity { Immediate, Near, Far, Away };

  explicit TBeaconZoneItem(rtl::TCollection* Collection);
  ~TBeaconZoneItem() override;

  void Assign(rtl::TPersistent* Source) override;
  std::string GetDisplayName() const override;
  void SetDisplayName(const std::string& Value) override;
  TBeaconInZoneList* GetBeaconList() const { return FBeaconList; }
  void SetBeaconList(TBeaconInZoneList* Value);
  TBeaconEditProximity GetBeaconProximity() const { return FBeaconProximity; }
  void SetBeaconProximity(TBeaconEditProximity Value);
  // The threshold as the platform's proximity.
  bluetooth::TBeaconProximity GetSystemProximity() const;
  std::string GetBaseGUID() const { return FBaseGUID; }
  void SetBaseGUID(const std::string& Value);
  std::string GetBaseEddyNamespace() const { return FBaseEddyNamespace; }
  void SetBaseEddyNamespace(const std::string& Value);
  std::string GetBaseManufacturerID() const { return FBaseManufacturerID; }
  void SetBaseManufacturerID(const std::string& Value);
  rtl::TObject* GetContext() const { return FContext; }
  void SetContext(rtl::TObject* Value) { FContext = Value; }

protected:
  void AssignTo(rtl::TPersistent* Dest) override;

private:
  void ItemsChanged(rtl::TObject* Sender);

  std::string FName;
  TBeaconInZoneList* FBeaconList = nullptr;
  std::string FBaseGUID, FBaseEddyNamespace, FBaseManufacturerID;
  TBeaconEditProximity FBeaconProximity = TBeaconEditProximity::Near;
  rtl::TObject* FContext = nullptr;
};

// The zones; owned by the component.
class TBeaconZones : public rtl::TOwnedCollection {
  OV_CLASS(TBeaconZones, rtl::TOwnedCollection)
public:
  explicit TBeaconZones(rtl::TPersistent* AOwner);
  TBeaconZoneItem* Items(int32_t Index) const { return static_cast<TBeaconZoneItem*>(GetItem(Index)); }
  TBeaconZoneItem* Add() { return static_cast<TBeaconZoneItem*>(rtl::TCollection::Add()); }
  // The first zone, in order, whose list contains the beacon (nullptr: none; ABeaconItem then unset).
  TBeaconZoneItem* GetZoneForBeacon(bluetooth::IBeacon* ABeacon) const;
  TBeaconZoneItem* GetZoneForBeacon(bluetooth::IBeacon* ABeacon, TBeaconItem*& ABeaconItem) const;

  std::string GetBaseGUID() const { return FBaseGUID.ToString(); }
  // Beacons whose value equals the old base take the new one; then each zone's base follows.
  void SetBaseGUID(const std::string& Value);
  std::string GetBaseEddyNamespace() const { return FBaseEddyNamespace; }
  void SetBaseEddyNamespace(const std::string& Value);
  std::string GetBaseManufacturerID() const { return FBaseManufacturerID; }
  void SetBaseManufacturerID(const std::string& Value);

  rtl::TNotifyEvent FOnChange;
  // Told when a zone leaves the collection, before it is gone.
  rtl::TMethod<void(TBeaconZoneItem* AZone)> FOnZoneRemoved;
  rtl::TGUID FBaseGUID;
  std::string FBaseManufacturerID;
  std::string FBaseEddyNamespace;

protected:
  void Update(rtl::TCollectionItem* Item) override;
  void Notify(rtl::TCollectionItem* Item, rtl::TCollectionNotification Action) override;
};

struct TBeaconZonesWardlingTestAccess;

class TCustomBeaconZonesWardling : public rtl::TComponent {
  OV_CLASS(TCustomBeaconZonesWardling, rtl::TComponent)
public:
  explicit TCustomBeaconZonesWardling(rtl::TComponent* AOwner = nullptr);
  ~TCustomBeaconZonesWardling() override;
  void Loaded() override;

  bool GetEnabled() const { return FEnabled.load(); }
  void SetEnabled(bool Value);
  TBeaconZones* GetZones() const { return FZones; }
  void SetZones(TBeaconZones* Value);
  TBeaconManagerOptions* GetBeaconManagerOptions() const { return FBeaconManagerOptions; }
  void SetBeaconManagerOptions(TBeaconManagerOptions* Value);
  std::string GetBaseBeaconGUID() const { return FBaseGUID.ToString(); }
  void SetBaseBeaconGUID(const std::string& Value);
  std::string GetBaseManufacturerID() const { return FManufacturerID; }
  void SetBaseManufacturerID(const std::string& Value);
  std::string GetBaseEddyNamespace() const { return FBaseEddyNamespace; }
  void SetBaseEddyNamespace(const std::string& Value);

  // Read under the state lock: the zone the device is in (nullptr: none), a copy of the detected
  // list as the last enter or exit brought it, and the nearest detected beacon that lies in a zone.
  TBeaconZoneItem* GetCurrentZone() const;
  bluetooth::TBeaconList GetDetectedBeacons() const;
  rtl::IPtr<bluetooth::IBeacon> GetNearestBeacon() const;

  // The regions that cover every listed beacon, merged across zones.
  std::vector<bluetooth::TBeaconsRegion> GetBeaconRegionsToMonitorize() const;
  // The manager (none before the first start); the component owns it.
  bluetooth::TBeaconManager* GetBeaconManager() const { return FBeaconManager; }

  bluetooth::TBeaconEnterExitEvent OnBeaconEnter, OnBeaconExit;
  bluetooth::TBeaconProximityEvent OnBeaconProximity;
  TBeaconZoneEddystoneURLEvent OnBeaconEddyURL;
  TBeaconZoneEddystoneTLMEvent OnBeaconEddyTLM;
  TBeaconZoneProximityEvent OnZoneBeaconProximity;
  TBeaconZoneEnterExitEvent OnZoneBeaconEnter, OnZoneBeaconExit;
  TZoneEnterEvent OnZoneEnter, OnZoneExit;

private:
  friend struct TBeaconZonesWardlingTestAccess;
  bool Designing() const { return ComponentState().Contains(rtl::TComponentStateItem::csDesigning); }
  bool Loading() const { return ComponentState().Contains(rtl::TComponentStateItem::csLoading); }
  void StartWardlingScanning();
  void StopScanning();
  void CheckBeaconManager();
  void DisconnectBeaconManagerEvents();
  void RegisterZones();
  void UnRegisterZones();
  void ZoneRemoved(TBeaconZoneItem* AZone);
  rtl::IPtr<bluetooth::IBeacon> NearestOf(const bluetooth::TBeaconList& AList) const;
  // Runs the handler that the field holds when the main thread gets to it.
  template <class E, class... A>
  void Raise(E TCustomBeaconZonesWardling::*AEvent, const A&... AArgs);

  void BeaconEnterEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                        const bluetooth::TBeaconList& ACurrentList);
  void BeaconExitEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                       const bluetooth::TBeaconList& ACurrentList);
  void BeaconProximityChangeEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                  bluetooth::TBeaconProximity AProximity);
  void BeaconEddystoneURLEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                               const bluetooth::TEddystoneURL& AEddystoneURL);
  void BeaconEddystoneTLMEvent(rtl::TObject* Sender, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                               const bluetooth::TEddystoneTLM& AEddystoneTLM);

  std::atomic<bool> FEnabled{false};
  bluetooth::TBeaconManager* FBeaconManager = nullptr;
  TBeaconManagerOptions* FBeaconManagerOptions = nullptr;
  TBeaconZones* FZones = nullptr;
  rtl::TGUID FBaseGUID;
  std::string FManufacturerID;
  std::string FBaseEddyNamespace;
  std::vector<bluetooth::TBeaconsRegion> FLastRegisteredRegions;
  mutable std::mutex FStateLock;  // FCurrentZone, FCurrentBeaconList
  TBeaconZoneItem* FCurrentZone = nullptr;
  bluetooth::TBeaconList FCurrentBeaconList;
};

class TBeaconZonesWardling : public TCustomBeaconZonesWardling {
  OV_CLASS(TBeaconZonesWardling, TCustomBeaconZonesWardling)
public:
  explicit TBeaconZonesWardling(rtl::TComponent* AOwner = nullptr) : TCustomBeaconZonesWardling(AOwner) {}
};

// The component is creatable by name while the unit is initialized.
void InitializeSystemBeaconWardlingZones();
void FinalizeSystemBeaconWardlingZones();

}  // namespace wardling

OV_ENUM_INFO(wardling::TBeaconZoneItem::TBeaconEditProximity, "TBeaconEditProximity", "Immediate", "Near", "Far",
             "Away");
