/*
 * Groups Bluetooth beacons into zones and tells the application when beacons and zones are
 * entered, left or come nearer. The component owns a collection of zones, and each zone owns a
 * list of beacon items; base identifiers set on the component flow down to both levels. Starting a
 * scan turns the items into regions, registers them with the beacon manager and attaches the
 * callbacks. Those callbacks match a reported beacon to a zone, update the current zone and the
 * detected list under one lock, and raise the events through Synchronize.
 */
#include "beacon/components/System.Beacon.Wardling.Zones.h"

#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "bluetooth/BluetoothLE.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"

namespace wardling {

using bluetooth::TBeaconProximity;
using bluetooth::TKindofBeacon;

OV_DEFINE_CLASS(TBeaconItem, "System.Beacon.Wardling") {
  B.Property("DisplayName", &TBeaconItem::GetDisplayName, &TBeaconItem::SetDisplayName);
  B.Property("UUID", &TBeaconItem::GetUUID, &TBeaconItem::SetUUID);
  B.Property("Major", &TBeaconItem::GetMajor, &TBeaconItem::SetMajor);
  B.Property("Minor", &TBeaconItem::GetMinor, &TBeaconItem::SetMinor);
  B.Property("ManufacturerID", &TBeaconItem::GetManufacturerID, &TBeaconItem::SetManufacturerID);
  B.Property("EddyNamespace", &TBeaconItem::GetEddyNamespace, &TBeaconItem::SetEddyNamespace);
  B.Property("EddyInstance", &TBeaconItem::GetEddyInstance, &TBeaconItem::SetEddyInstance);
  B.Property("KindofBeacon", &TBeaconItem::GetKindofBeacon, &TBeaconItem::SetKindofBeacon).Default(3);
}
OV_DEFINE_CLASS(TBeaconInZoneList, "System.Beacon.Wardling") {}
OV_DEFINE_CLASS(TBeaconZoneItem, "System.Beacon.Wardling") {
  B.Property("DisplayName", &TBeaconZoneItem::GetDisplayName, &TBeaconZoneItem::SetDisplayName);
  B.Property("BeaconList", &TBeaconZoneItem::GetBeaconList, &TBeaconZoneItem::SetBeaconList);
  B.Property("BeaconProximity", &TBeaconZoneItem::GetBeaconProximity, &TBeaconZoneItem::SetBeaconProximity).Default(1);
}
OV_DEFINE_CLASS(TBeaconZones, "System.Beacon.Wardling") {}
OV_DEFINE_CLASS(TCustomBeaconZonesWardling, "System.Beacon.Wardling") {}
OV_DEFINE_CLASS(TBeaconZonesWardling, "System.Beacon.Wardling") {
  using C = TBeaconZonesWardling;
  B.Property("Enabled", &C::GetEnabled, &C::SetEnabled).Default(0);
  B.Property("Zones", &C::GetZones, &C::SetZones);
  B.Property("BeaconManagerOptions", &C::GetBeaconManagerOptions, &C::SetBeaconManagerOptions);
  B.Property("BaseBeaconGUID", &C::GetBaseBeaconGUID, &C::SetBaseBeaconGUID);
  B.Property("BaseManufacturerID", &C::GetBaseManufacturerID, &C::SetBaseManufacturerID);
  B.Property("BaseEddyNamespace", &C::GetBaseEddyNamespace, &C::SetBaseEddyNamespace);
  // The event fields serve as both getter and setter here, so assigning a handler runs no further
  // code.
  B.Property("OnBeaconEnter", &C::OnBeaconEnter, &C::OnBeaconEnter);
  B.Property("OnBeaconExit", &C::OnBeaconExit, &C::OnBeaconExit);
  B.Property("OnBeaconProximity", &C::OnBeaconProximity, &C::OnBeaconProximity);
  B.Property("OnBeaconEddyURL", &C::OnBeaconEddyURL, &C::OnBeaconEddyURL);
  B.Property("OnBeaconEddyTLM", &C::OnBeaconEddyTLM, &C::OnBeaconEddyTLM);
  B.Property("OnZoneBeaconProximity", &C::OnZoneBeaconProximity, &C::OnZoneBeaconProximity);
  B.Property("OnZoneBeaconEnter", &C::OnZoneBeaconEnter, &C::OnZoneBeaconEnter);
  B.Property("OnZoneBeaconExit", &C::OnZoneBeaconExit, &C::OnZoneBeaconExit);
  B.Property("OnZoneEnter", &C::OnZoneEnter, &C::OnZoneEnter);
  B.Property("OnZoneExit", &C::OnZoneExit, &C::OnZoneExit);
}

// A lower enumerator value means nearer, so the threshold itself still counts as within. Unknown
// is ruled out by name, so a beacon without an estimate is never inside a zone.
bool ProximityWithin(TBeaconProximity AProximity, TBeaconProximity AThreshold) {
  return AProximity != TBeaconProximity::Unknown && static_cast<int>(AProximity) <= static_cast<int>(AThreshold);
}

namespace {

// The text is tried on a throwaway UID, so a refused namespace throws before the caller has
// changed anything.
void CheckEddystoneNamespace(const std::string& AValue) {
  bluetooth::TEddystoneUID Scratch;
  if (!Scratch.SetNamespace(AValue)) throw rtl::EComponentError(SInvalidEddystoneName);
}

bool SameBeacon(bluetooth::IBeacon* A, bluetooth::IBeacon* B) { return A && B && A->IsEqualTo(B); }

// Distances are negative while unknown: such a beacon is never nearer than one with a distance.
bool Nearer(double ADistance, double AThan) {
  // Nearer(2, -1) is true, Nearer(-1, 5) is false, and Nearer(2, 2) is false, so on a tie the
  // earlier beacon stays.
  if (ADistance < 0) return false;
  return AThan < 0 || ADistance < AThan;
}

}  // namespace

// --- beacon item --------------------------------------------------------------------------------------

TBeaconItem::TBeaconItem(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {
  // An item of a list without a base manufacturer stands for any manufacturer.
  FManufacturerID = "-1";
  // An item made inside a beacon list starts from the list's base values; with another collection,
  // or none, it keeps the plain defaults. Empty bases are skipped because the setters would have
  // to parse or check them.
  if (auto* List = dynamic_cast<TBeaconInZoneList*>(Collection)) {
    if (!List->FBaseGUID.empty()) SetUUID(List->FBaseGUID);
    if (!List->FBaseManufacturerID.empty()) SetManufacturerID(List->FBaseManufacturerID);
    if (!List->FBaseEddyNamespace.empty()) SetEddyNamespace(List->FBaseEddyNamespace);
  }
}

std::string TBeaconItem::GetDisplayName() const { return FName.empty() ? rtl::TCollectionItem::GetDisplayName() : FName; }

void TBeaconItem::SetDisplayName(const std::string& Value) {
  rtl::TCollectionItem::SetDisplayName(Value);
  if (Value == FName) return;
  FName = Value;
  Changed(true);
}

// The text is parsed before the field is assigned, so a parse that throws leaves the old
// identifier in place.
void TBeaconItem::SetUUID(const std::string& Value) {
  if (Value == GetUUID()) return;
  FUUID = rtl::TGUID::FromString(Value);
  Changed(false);
}

void TBeaconItem::SetMajor(uint16_t Value) {
  if (Value == FMajor) return;
  FMajor = Value;
  Changed(false);
}

void TBeaconItem::SetMinor(uint16_t Value) {
  if (Value == FMinor) return;
  FMinor = Value;
  Changed(false);
}

// GetMID relies on this check: the stored text is either "-1" or something it reads as a
// hexadecimal number.
void TBeaconItem::SetManufacturerID(const std::string& Value) {
  CheckManufacturerID(Value);
  FManufacturerID = Value;
}

// The "$" prefix makes StrToInt read hexadecimal: "00FF" becomes 255. The value "-1", which stands
// for any manufacturer, is answered first because it is not a hexadecimal text.
int32_t TBeaconItem::GetMID() const { return FManufacturerID == "-1" ? -1 : rtl::StrToInt("$" + FManufacturerID); }

// SetNamespace reports a bad text through its result, which is turned into an exception here; the
// change is announced only for an accepted value.
void TBeaconItem::SetEddyNamespace(const std::string& Value) {
  if (!FEddyUID.SetNamespace(Value)) throw rtl::EComponentError(SInvalidEddystoneName);
  Changed(false);
}

void TBeaconItem::SetEddyInstance(const std::string& Value) {
  if (!FEddyUID.SetInstance(Value)) throw rtl::EComponentError(SInvalidEddystoneInst);
  Changed(false);
}

// A destination that is not a beacon item is left to the base class. The manufacturer and the
// Eddystone identifier are copied as fields, without another check, because this item accepted
// them through its own setters.
void TBeaconItem::AssignTo(rtl::TPersistent* Dest) {
  auto* To = dynamic_cast<TBeaconItem*>(Dest);
  if (!To) {
    rtl::TCollectionItem::AssignTo(Dest);
    return;
  }
  To->SetUUID(GetUUID());
  To->SetMajor(FMajor);
  To->SetMinor(FMinor);
  To->FContext = FContext;
  To->FEddyUID = FEddyUID;
  To->FManufacturerID = FManufacturerID;
  Changed(true);
}

// --- beacon list --------------------------------------------------------------------------------------

TBeaconInZoneList::TBeaconInZoneList(rtl::TPersistent* AOwner)
    : rtl::TOwnedCollection(AOwner, rtl::ItemClassOf<TBeaconItem>()) {}

// Passes a change on to whoever owns the list. For a zone that is ItemsChanged, which marks the
// zone itself as changed, so an edited beacon is reported up to the zone collection.
void TBeaconInZoneList::Update(rtl::TCollectionItem* Item) {
  rtl::TOwnedCollection::Update(Item);
  if (FOnChange) FOnChange(this);
}

// Returns the first item in list order that has the beacon's identifiers, or null when there is
// none or ABeacon is null. The manufacturer plays no part in the match.
TBeaconItem* TBeaconInZoneList::ContainsBeacon(bluetooth::IBeacon* ABeacon) const {
  if (!ABeacon) return nullptr;
  // The kind the beacon reports decides how it is compared, not the item's own kind.
  const TKindofBeacon Kind = ABeacon->GetKindofBeacon();
  // All three numbers must be equal; an item has no wildcard for major or minor here, although the
  // registered regions may be wider than the items.
  auto ById = [&](const rtl::TGUID& G, uint16_t Major, uint16_t Minor, const TBeaconItem* I) {
    return G == I->GetGUID() && Major == I->GetMajor() && Minor == I->GetMinor();
  };
  for (int32_t Index = 0; Index < Count(); ++Index) {
    TBeaconItem* Item = Items(Index);
    bool Match = false;
    switch (Kind) {
      case TKindofBeacon::iBeacons:
      case TKindofBeacon::iBAltBeacons:
        // A beacon that reports a kind but does not offer the matching interface leaves Match
        // false and is treated as not listed.
        if (auto View = rtl::Supports<bluetooth::IiBeacon>(ABeacon))
          Match = ById(View->GetGUID(), View->GetMajor(), View->GetMinor(), Item);
        break;
      case TKindofBeacon::AltBeacons:
        if (auto View = rtl::Supports<bluetooth::IAltBeacon>(ABeacon))
          Match = ById(View->GetGUID(), View->GetMajor(), View->GetMinor(), Item);
        break;
      case TKindofBeacon::Eddystones:
        if (auto View = rtl::Supports<bluetooth::IEddystoneBeacon>(ABeacon)) {
          const bluetooth::TEddystoneUID UID = View->GetEddystoneUID();
          // The namespace alone is not enough: two beacons sharing it but differing in instance
          // are different items.
          Match = UID.GetNamespace() == Item->GetEddyNamespace() && UID.GetInstance() == Item->GetEddyInstance();
        }
        break;
    }
    if (Match) return Item;
  }
  return nullptr;
}

// --- zone item ----------------------------------------------------------------------------------------

TBeaconZoneItem::TBeaconZoneItem(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {
  // The list has to exist before the base setters below run, because each of them also writes its
  // value into the list.
  FBeaconList = new TBeaconInZoneList(this);
  FBeaconList->FOnChange = rtl::MakeMethod(this, &TBeaconZoneItem::ItemsChanged);
  // A zone created inside a zone collection inherits the bases in force at that moment; later
  // changes reach it through RewriteBase.
  if (auto* Zones = dynamic_cast<TBeaconZones*>(Collection)) {
    SetBaseGUID(Zones->GetBaseGUID());
    SetBaseEddyNamespace(Zones->GetBaseEddyNamespace());
    SetBaseManufacturerID(Zones->GetBaseManufacturerID());
  }
  FBeaconProximity = TBeaconEditProximity::Near;
}

TBeaconZoneItem::~TBeaconZoneItem() {
  // Out of the collection first, so the collection's change report does not reach a freed list.
  SetCollection(nullptr);
  // The list belongs to the zone alone, so it is released here and not by the collection.
  FBeaconList->Free();
}

void TBeaconZoneItem::ItemsChanged(rtl::TObject*) { Changed(false); }

std::string TBeaconZoneItem::GetDisplayName() const {
  return FName.empty() ? rtl::TCollectionItem::GetDisplayName() : FName;
}

void TBeaconZoneItem::SetDisplayName(const std::string& Value) {
  rtl::TCollectionItem::SetDisplayName(Value);
  if (Value == FName) return;
  FName = Value;
  Changed(false);
}

// The value is kept twice: on the zone, so that AssignTo can copy it, and on the list, where new
// beacon items read it in their constructor. Beacons already in the list are not touched; adapting
// them is the job of RewriteBase.
void TBeaconZoneItem::SetBaseGUID(const std::string& Value) {
  if (Value == FBaseGUID) return;
  FBaseGUID = Value;
  FBeaconList->FBaseGUID = Value;
}

void TBeaconZoneItem::SetBaseEddyNamespace(const std::string& Value) {
  if (Value == FBaseEddyNamespace) return;
  FBaseEddyNamespace = Value;
  FBeaconList->FBaseEddyNamespace = Value;
}

void TBeaconZoneItem::SetBaseManufacturerID(const std::string& Value) {
  if (Value == FBaseManufacturerID) return;
  FBaseManufacturerID = Value;
  FBeaconList->FBaseManufacturerID = Value;
}

// Copies the contents into the zone's own list and does not take over Value, which stays with the
// caller. Null and the zone's own list are ignored, so assigning a list to itself cannot disturb
// it.
void TBeaconZoneItem::SetBeaconList(TBeaconInZoneList* Value) {
  if (!Value || Value == FBeaconList) return;
  FBeaconList->Assign(Value);
  Changed(false);
}

void TBeaconZoneItem::SetBeaconProximity(TBeaconEditProximity Value) {
  if (Value == FBeaconProximity) return;
  FBeaconProximity = Value;
  Changed(false);
}

// The editable enumeration sits one step below the system one, so an editable value of 1 becomes
// the system value 2. Inserting or reordering enumerators in either type would shift the
// thresholds of all zones.
TBeaconProximity TBeaconZoneItem::GetSystemProximity() const {
  return static_cast<TBeaconProximity>(static_cast<int>(FBeaconProximity) + 1);
}

void TBeaconZoneItem::AssignTo(rtl::TPersistent* Dest) {
  auto* To = dynamic_cast<TBeaconZoneItem*>(Dest);
  if (!To) {
    rtl::TCollectionItem::AssignTo(Dest);
    return;
  }
  To->FName = FName;
  // Through the setters, so the destination's list takes the bases too (its new beacons start from them).
  To->SetBaseGUID(FBaseGUID);
  To->SetBaseManufacturerID(FBaseManufacturerID);
  To->SetBaseEddyNamespace(FBaseEddyNamespace);
  To->FContext = FContext;
  // Only the contents are copied. The destination keeps its own list object, and with it the owner
  // and the change handler set in its constructor.
  To->FBeaconList->Assign(FBeaconList);
  To->FBeaconProximity = FBeaconProximity;
  Changed(true);
}

// The inherited call copies the fields through the source's AssignTo. The name and the list then
// go through the setters, which report a change to the collection.
void TBeaconZoneItem::Assign(rtl::TPersistent* Source) {
  rtl::TCollectionItem::Assign(Source);
  if (auto* Item = dynamic_cast<rtl::TCollectionItem*>(Source)) SetDisplayName(Item->GetDisplayName());
  if (auto* Zone = dynamic_cast<TBeaconZoneItem*>(Source)) SetBeaconList(Zone->FBeaconList);
}

// --- zones --------------------------------------------------------------------------------------------

TBeaconZones::TBeaconZones(rtl::TPersistent* AOwner) : rtl::TOwnedCollection(AOwner, rtl::ItemClassOf<TBeaconZoneItem>()) {}

void TBeaconZones::Update(rtl::TCollectionItem* Item) {
  rtl::TOwnedCollection::Update(Item);
  if (FOnChange) FOnChange(this);
}

// Everything but an addition counts as a removal, so the owner can drop its pointer while the zone
// still exists. The cast relies on the constructor, which fixes TBeaconZoneItem as the item class.
void TBeaconZones::Notify(rtl::TCollectionItem* Item, rtl::TCollectionNotification Action) {
  rtl::TOwnedCollection::Notify(Item, Action);
  if (Action != rtl::TCollectionNotification::cnAdded && FOnZoneRemoved)
    FOnZoneRemoved(static_cast<TBeaconZoneItem*>(Item));
}

TBeaconZoneItem* TBeaconZones::GetZoneForBeacon(bluetooth::IBeacon* ABeacon) const {
  TBeaconItem* Unused = nullptr;
  return GetZoneForBeacon(ABeacon, Unused);
}

// The first zone in collection order wins: a beacon listed in zones 0 and 2 belongs to zone 0.
// ABeaconItem is written only on success, so callers set it to null beforehand.
TBeaconZoneItem* TBeaconZones::GetZoneForBeacon(bluetooth::IBeacon* ABeacon, TBeaconItem*& ABeaconItem) const {
  for (int32_t I = 0; I < Count(); ++I)
    if (TBeaconItem* Item = Items(I)->GetBeaconList()->ContainsBeacon(ABeacon)) {
      ABeaconItem = Item;
      return Items(I);
    }
  return nullptr;
}

// The three base values share one walk: every beacon still at the old base takes the new one, then
// each zone's base follows. The new text is checked first, so a refused one changes nothing.
namespace {
template <class Get, class Set, class SetZone>
void RewriteBase(const TBeaconZones& AZones, const std::string& AOld, const std::string& ANew, Get AGet, Set ASet,
                 SetZone ASetZone) {
  for (int32_t Z = 0; Z < AZones.Count(); ++Z) {
    TBeaconZoneItem* Zone = AZones.Items(Z);
    TBeaconInZoneList* List = Zone->GetBeaconList();
    // Only beacons that still carry the old base follow. With old base A and beacons at A and B,
    // the first moves to the new value and the second keeps B as its own setting.
    for (int32_t I = 0; I < List->Count(); ++I)
      if ((List->Items(I)->*AGet)() == AOld) (List->Items(I)->*ASet)(ANew);
    (Zone->*ASetZone)(ANew);
  }
}
}  // namespace

void TBeaconZones::SetBaseGUID(const std::string& Value) {
  if (Value == GetBaseGUID()) return;
  const rtl::TGUID New = rtl::TGUID::FromString(Value);
  RewriteBase(*this, GetBaseGUID(), Value, &TBeaconItem::GetUUID, &TBeaconItem::SetUUID, &TBeaconZoneItem::SetBaseGUID);
  // The field changes after the walk, since the walk needs the old base to recognise the beacons
  // that follow it.
  FBaseGUID = New;
}

void TBeaconZones::SetBaseEddyNamespace(const std::string& Value) {
  if (Value == FBaseEddyNamespace) return;
  CheckEddystoneNamespace(Value);
  RewriteBase(*this, FBaseEddyNamespace, Value, &TBeaconItem::GetEddyNamespace, &TBeaconItem::SetEddyNamespace,
              &TBeaconZoneItem::SetBaseEddyNamespace);
  // AOld in the walk refers to this very field, so storing the new value earlier would make the
  // comparison look for the new base and miss the beacons at the old one. The manufacturer setter
  // below depends on the same order.
  FBaseEddyNamespace = Value;
}

void TBeaconZones::SetBaseManufacturerID(const std::string& Value) {
  if (Value == FBaseManufacturerID) return;
  CheckManufacturerID(Value);
  RewriteBase(*this, FBaseManufacturerID, Value, &TBeaconItem::GetManufacturerID, &TBeaconItem::SetManufacturerID,
              &TBeaconZoneItem::SetBaseManufacturerID);
  FBaseManufacturerID = Value;
}

// --- component: life cycle and properties ---------------------------------------------------------------

TCustomBeaconZonesWardling::TCustomBeaconZonesWardling(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  FBeaconManagerOptions = new TBeaconManagerOptions();
  bluetooth::TBluetoothLEManager::Current();
  FBaseEddyNamespace = "00000000000000000000";
  FManufacturerID = "-1";
  FZones = new TBeaconZones(this);
  // Written straight into the field, because the collection is still empty and there is nothing to
  // walk. It has to agree with FManufacturerID above: the walk compares items with the
  // collection's own base.
  FZones->FBaseManufacturerID = "-1";
  FZones->FOnZoneRemoved = rtl::MakeMethod(this, &TCustomBeaconZonesWardling::ZoneRemoved);
}

TCustomBeaconZonesWardling::~TCustomBeaconZonesWardling() {
  // Scanning stops while the manager, the options and the zones all still exist; StopScanning
  // needs the manager to detach the callbacks and unregister the regions.
  StopScanning();
  if (FBeaconManager) FBeaconManager->Free();
  FBeaconManager = nullptr;
  delete FBeaconManagerOptions;
  FBeaconManagerOptions = nullptr;
  {
    std::lock_guard Guard(FStateLock);
    FCurrentZone = nullptr;
  }
  // The removal handler is detached before the zones are freed, so their removal does not call
  // back into a component that is being destroyed.
  FZones->FOnZoneRemoved = {};
  FZones->Free();
  FZones = nullptr;
}

// SetEnabled only stores the flag while the component is loading, so a component saved as enabled
// starts here, once its zones and options have been read. At design time it does not scan.
void TCustomBeaconZonesWardling::Loaded() {
  rtl::TComponent::Loaded();
  if (!Designing() && FEnabled.load()) StartWardlingScanning();
}

void TCustomBeaconZonesWardling::SetEnabled(bool Value) {
  if (Value == FEnabled.load()) return;
  // The flag changes before scanning does. On start, the first callbacks already find it set; on
  // stop, a proximity callback still under way returns early.
  FEnabled.store(Value);
  if (Designing() || Loading()) return;
  if (Value)
    StartWardlingScanning();
  else
    StopScanning();
}

// Copies the zones into the component's own collection, which keeps its removal handler; null and
// the collection itself are ignored.
void TCustomBeaconZonesWardling::SetZones(TBeaconZones* Value) {
  if (Value && Value != FZones) FZones->Assign(Value);
}

void TCustomBeaconZonesWardling::SetBeaconManagerOptions(TBeaconManagerOptions* Value) {
  if (Value) FBeaconManagerOptions->Assign(Value);
}

void TCustomBeaconZonesWardling::SetBaseBeaconGUID(const std::string& Value) {
  if (Value == GetBaseBeaconGUID()) return;
  // Parsing comes first, so a text that fails there reaches neither the component's copy nor the
  // zones.
  FBaseGUID = rtl::TGUID::FromString(Value);
  FZones->SetBaseGUID(Value);
}

void TCustomBeaconZonesWardling::SetBaseManufacturerID(const std::string& Value) {
  if (Value == FManufacturerID) return;
  // The check precedes both assignments, so the component and its collection cannot end up with
  // different bases after a refused value.
  CheckManufacturerID(Value);
  FManufacturerID = Value;
  FZones->SetBaseManufacturerID(Value);
}

void TCustomBeaconZonesWardling::SetBaseEddyNamespace(const std::string& Value) {
  if (Value == FBaseEddyNamespace) return;
  CheckEddystoneNamespace(Value);
  FBaseEddyNamespace = Value;
  FZones->SetBaseEddyNamespace(Value);
}

// A zone that leaves the collection is no longer the current one (the pointer would dangle).
void TCustomBeaconZonesWardling::ZoneRemoved(TBeaconZoneItem* AZone) {
  std::lock_guard Guard(FStateLock);
  if (FCurrentZone == AZone) FCurrentZone = nullptr;
}

// The lock covers reading the pointer only. The zone stays owned by the collection, so the result
// is not to be freed or kept beyond the zone's removal.
TBeaconZoneItem* TCustomBeaconZonesWardling::GetCurrentZone() const {
  std::lock_guard Guard(FStateLock);
  return FCurrentZone;
}

// Returns a copy taken under the lock, so callers can walk it without holding the lock while
// callbacks store a newer list.
bluetooth::TBeaconList TCustomBeaconZonesWardling::GetDetectedBeacons() const {
  std::lock_guard Guard(FStateLock);
  return FCurrentBeaconList;
}

rtl::IPtr<bluetooth::IBeacon> TCustomBeaconZonesWardling::GetNearestBeacon() const { return NearestOf(GetDetectedBeacons()); }

rtl::IPtr<bluetooth::IBeacon> TCustomBeaconZonesWardling::NearestOf(const bluetooth::TBeaconList& AList) const {
  rtl::IPtr<bluetooth::IBeacon> Nearest;
  double NearestDistance = -1;
  for (const auto& B : AList) {
    // Beacons outside the zones are passed over, however near they are.
    if (!FZones->GetZoneForBeacon(B.Get())) continue;
    const double D = B->GetDistance();
    // The first zone beacon is taken even if its distance is unknown, and a known distance then
    // replaces it. Distances -1, 3.0 and 1.5 end at 1.5; if all are unknown, the first one stays.
    if (!Nearest || Nearer(D, NearestDistance)) {
      Nearest = B;
      NearestDistance = D;
    }
  }
  return Nearest;
}

// --- scanning -----------------------------------------------------------------------------------------

void TCustomBeaconZonesWardling::StartWardlingScanning() {
  // Stopping first makes a restart clean up its old registrations. The remaining order matters
  // too: regions can be registered only once the manager exists, and they are in place before the
  // scan begins.
  StopScanning();
  CheckBeaconManager();
  RegisterZones();
  FBeaconManager->StartScan();
}

void TCustomBeaconZonesWardling::StopScanning() {
  if (!FBeaconManager) return;
  // The callbacks are detached before the scan stops, so the manager has no handler of this
  // component to call during the shutdown.
  DisconnectBeaconManagerEvents();
  FBeaconManager->StopScan();
  UnRegisterZones();
}

void TCustomBeaconZonesWardling::CheckBeaconManager() {
  const bluetooth::TBeaconScanMode Mode = FBeaconManagerOptions->GetMode();
  if (!FBeaconManager) FBeaconManager = bluetooth::TBeaconManager::GetBeaconManager(Mode);
  // A different scan mode is handled by replacing the manager. The old one can go because
  // StartWardlingScanning has already called StopScanning, so no region of this component is still
  // registered with it.
  if (FBeaconManager->GetScanMode() != Mode) {
    FBeaconManager->Free();
    FBeaconManager = bluetooth::TBeaconManager::GetBeaconManager(Mode);
  }
  bluetooth::TBeaconManager* M = FBeaconManager;
  // The handlers are attached on each start, both because StopScanning clears them and because the
  // manager may be a new object.
  M->SetOnBeaconEnter(rtl::MakeMethod(this, &TCustomBeaconZonesWardling::BeaconEnterEvent));
  M->SetOnBeaconExit(rtl::MakeMethod(this, &TCustomBeaconZonesWardling::BeaconExitEvent));
  M->SetOnBeaconProximity(rtl::MakeMethod(this, &TCustomBeaconZonesWardling::BeaconProximityChangeEvent));
  M->SetOnBeaconEddystoneURL(rtl::MakeMethod(this, &TCustomBeaconZonesWardling::BeaconEddystoneURLEvent));
  M->SetOnBeaconEddystoneTLM(rtl::MakeMethod(this, &TCustomBeaconZonesWardling::BeaconEddystoneTLMEvent));
  // The manager's one further callback; the component keeps the manager's own distances.
  M->SetOnCalcDistance({});
  FBeaconManagerOptions->ApplyTo(*M);
}

void TCustomBeaconZonesWardling::DisconnectBeaconManagerEvents() {
  bluetooth::TBeaconManager* M = FBeaconManager;
  M->SetOnBeaconEnter({});
  M->SetOnBeaconExit({});
  M->SetOnBeaconProximity({});
  M->SetOnBeaconEddystoneURL({});
  M->SetOnBeaconEddystoneTLM({});
  M->SetOnCalcDistance({});
}

void TCustomBeaconZonesWardling::RegisterZones() {
  UnRegisterZones();
  // The list is kept so that exactly these regions are unregistered later, even if the zones have
  // been edited in the meantime.
  FLastRegisteredRegions = GetBeaconRegionsToMonitorize();
  for (const auto& R : FLastRegisteredRegions) {
    // Each region's kind is added to the set the manager already has, so kinds enabled earlier, by
    // the options for instance, stay enabled.
    bluetooth::TKindofBeacons Kinds = FBeaconManager->GetKindofBeacons();
    Kinds.Include(R.KindofBeacon);
    FBeaconManager->SetKindofBeacons(Kinds);
    FBeaconManager->RegisterBeacons(R);
  }
}

void TCustomBeaconZonesWardling::UnRegisterZones() {
  for (const auto& R : FLastRegisteredRegions) FBeaconManager->UnRegisterBeacons(R);
  // Clearing the list makes a second call harmless: StopScanning and RegisterZones may both come
  // here without unregistering a region twice.
  FLastRegisteredRegions.clear();
}

// Builds as few regions as the items allow: one per GUID and one per Eddystone namespace, across
// all zones. A region may therefore report beacons that no item names; ContainsBeacon does the
// exact matching afterwards.
std::vector<bluetooth::TBeaconsRegion> TCustomBeaconZonesWardling::GetBeaconRegionsToMonitorize() const {
  std::vector<bluetooth::TBeaconsRegion> R;
  for (int32_t Z = 0; Z < FZones->Count(); ++Z) {
    const TBeaconInZoneList* List = FZones->Items(Z)->GetBeaconList();
    for (int32_t I = 0; I < List->Count(); ++I) {
      const TBeaconItem* B = List->Items(I);
      const bool Eddy = B->GetKindofBeacon() == TKindofBeacon::Eddystones;
      bool Found = false;
      for (auto& G : R) {
        // Eddystone regions and GUID regions have different keys, so they are never merged with
        // each other.
        if ((G.KindofBeacon == TKindofBeacon::Eddystones) != Eddy) continue;
        if (Eddy) {
          if (G.GetNamespace() != B->GetEddyNamespace()) continue;
          Found = true;
          // A second instance in the same namespace widens the region to the whole namespace; an
          // equal instance leaves it as it is.
          if (G.GetInstance() != B->GetEddyInstance()) G.InitializeEddystone(G.GetNamespace());
          continue;
        }
        if (G.GUID != B->GetGUID()) continue;
        Found = true;
        // A merged region hears every beacon of the items in it: items of another kind or manufacturer
        // widen it to both formats or to any manufacturer rather than narrowing it to the last item's.
        const TKindofBeacon Kind = G.KindofBeacon == B->GetKindofBeacon() ? G.KindofBeacon : TKindofBeacon::iBAltBeacons;
        // Once widened, a region stays wide: a later item with a specific manufacturer differs
        // from RegionAny and gives RegionAny again.
        const int32_t MID = G.ManufacturerId == B->GetMID() ? G.ManufacturerId : bluetooth::RegionAny;
        // Items 1/1 and 1/2 (major/minor) under one GUID give a region for major 1 without a
        // minor; a further item 2/1 drops the major as well, leaving the GUID alone.
        if (G.Major != B->GetMajor())
          G.InitializeID(B->GetGUID(), Kind, MID);
        else
          G.InitializeID(B->GetGUID(), B->GetMajor(), Kind, MID);
        G.KindofBeacon = Kind;
      }
      // Items merged into an existing region need none of their own; the rest start with a region
      // as narrow as the item itself.
      if (Found) continue;
      bluetooth::TBeaconsRegion New;
      New.KindofBeacon = B->GetKindofBeacon();
      if (Eddy)
        New.InitializeEddystone(B->GetEddyNamespace(), B->GetEddyInstance());
      else
        New.InitializeID(B->GetGUID(), B->GetMajor(), B->GetMinor(), B->GetKindofBeacon(), B->GetMID());
      R.push_back(New);
    }
  }
  return R;
}

// --- callbacks ----------------------------------------------------------------------------------------

template <class E, class... A>
void TCustomBeaconZonesWardling::Raise(E TCustomBeaconZonesWardling::*AEvent, const A&... AArgs) {
  // Synchronize runs the handler on the main thread and waits for it, so FStateLock must not be
  // held when Raise is called: a handler that asks for the current zone or the detected beacons
  // takes the same lock and both threads would wait forever. The arguments are captured by copy,
  // and the event field is read on the main thread, so a handler changed before then is respected.
  rtl::TThread::Synchronize(nullptr, [this, AEvent, AArgs...] {
    const E Handler = this->*AEvent;
    if (Handler) Handler(this, AArgs...);
  });
}

void TCustomBeaconZonesWardling::BeaconEnterEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                  const bluetooth::TBeaconList& ACurrentList) {
  {
    // The new list is stored before the events, because the proximity step below looks for the
    // nearest beacon in it. The block ends the lock before a handler can run.
    std::lock_guard Guard(FStateLock);
    FCurrentBeaconList = ACurrentList;
  }
  TBeaconItem* Item = nullptr;
  if (TBeaconZoneItem* Zone = FZones->GetZoneForBeacon(ABeacon.Get(), Item)) {
    // The beacon's own entry is announced before the proximity step, which may in turn raise
    // OnZoneEnter for the zone.
    Raise(&TCustomBeaconZonesWardling::OnZoneBeaconEnter, ABeacon, Zone, Item);
    BeaconProximityChangeEvent(this, ABeacon, ABeacon->GetProximity());
  }
  // Raised last and for beacons outside the zones too. The handler gets the list as it stands when
  // it runs, which may be newer than ACurrentList.
  rtl::TThread::Synchronize(nullptr, [this, ABeacon] {
    if (const auto Handler = OnBeaconEnter) Handler(this, ABeacon, GetDetectedBeacons());
  });
}

void TCustomBeaconZonesWardling::BeaconExitEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                 const bluetooth::TBeaconList& ACurrentList) {
  {
    std::lock_guard Guard(FStateLock);
    FCurrentBeaconList = ACurrentList;
  }
  TBeaconItem* Item = nullptr;
  if (TBeaconZoneItem* Zone = FZones->GetZoneForBeacon(ABeacon.Get(), Item)) {
    // The reverse order of entering: the proximity step runs first with Away, so a zone left
    // because of this beacon is reported before the beacon's own exit.
    BeaconProximityChangeEvent(this, ABeacon, TBeaconProximity::Away);
    Raise(&TCustomBeaconZonesWardling::OnZoneBeaconExit, ABeacon, Zone, Item);
  }
  rtl::TThread::Synchronize(nullptr, [this, ABeacon] {
    if (const auto Handler = OnBeaconExit) Handler(this, ABeacon, GetDetectedBeacons());
  });
}

void TCustomBeaconZonesWardling::BeaconProximityChangeEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                            TBeaconProximity AProximity) {
  if (!FEnabled.load()) return;
  // The lock is held only for the write, since events are raised between the changes of the
  // current zone.
  auto SetCurrent = [this](TBeaconZoneItem* AZone) {
    std::lock_guard Guard(FStateLock);
    FCurrentZone = AZone;
  };
  TBeaconItem* Item = nullptr;
  if (TBeaconZoneItem* Zone = FZones->GetZoneForBeacon(ABeacon.Get(), Item)) {
    Raise(&TCustomBeaconZonesWardling::OnZoneBeaconProximity, ABeacon, Zone, Item, AProximity);
    // One snapshot serves both the nearest beacon and the check of the other beacons below, so
    // both judge the same set.
    const bluetooth::TBeaconList Detected = GetDetectedBeacons();
    const rtl::IPtr<bluetooth::IBeacon> Nearest = NearestOf(Detected);
    TBeaconZoneItem* NearestZone = Nearest ? FZones->GetZoneForBeacon(Nearest.Get()) : nullptr;
    const TBeaconProximity Threshold = Zone->GetSystemProximity();
    if (ProximityWithin(AProximity, Threshold)) {
      // Nothing changes if the zone is already current and this beacon is the nearest one or no
      // nearer than it. A report within the threshold from any other zone always switches to that
      // zone.
      const bool Unchanged = Zone == GetCurrentZone() &&
                             (!Nearest || SameBeacon(ABeacon.Get(), Nearest.Get()) ||
                              !Nearer(ABeacon->GetDistance(), Nearest->GetDistance()));
      if (!Unchanged) {
        // The old zone is still current while its exit handler runs, and the new one is already
        // current when OnZoneEnter follows.
        if (TBeaconZoneItem* Old = GetCurrentZone()) Raise(&TCustomBeaconZonesWardling::OnZoneExit, ABeacon, Old);
        SetCurrent(Zone);
        Raise(&TCustomBeaconZonesWardling::OnZoneEnter, ABeacon, Zone);
      }
    } else {
      if (Zone == GetCurrentZone()) {
        // The zone survives the loss of this beacon if the nearest beacon belongs to it or another
        // live beacon of it is within the threshold. With a threshold of Near, one beacon moving
        // out of range does not end the zone while a second one is still Near.
        bool Kept = Zone == NearestZone;
        for (const auto& D : Detected)
          if (!SameBeacon(D.Get(), ABeacon.Get()) && D->IsAlive() && Zone->GetBeaconList()->ContainsBeacon(D.Get()) &&
              ProximityWithin(D->GetProximity(), Threshold))
            Kept = true;
        if (!Kept) {
          Raise(&TCustomBeaconZonesWardling::OnZoneExit, ABeacon, Zone);
          SetCurrent(nullptr);
        }
      }
      // The nearest beacon's zone takes over, judged by its own threshold and not by that of the
      // reporting beacon's zone. This also fills the gap when the current zone has just been left
      // above.
      if (NearestZone && NearestZone != GetCurrentZone() &&
          ProximityWithin(Nearest->GetProximity(), NearestZone->GetSystemProximity())) {
        // A current zone is found here only if it was kept above or belongs to a beacon other than
        // the reporting one; it is left before the new one is entered.
        if (TBeaconZoneItem* Old = GetCurrentZone()) {
          Raise(&TCustomBeaconZonesWardling::OnZoneExit, ABeacon, Old);
          SetCurrent(nullptr);
        }
        SetCurrent(NearestZone);
        // The entry names the nearest beacon, since that one and not the reporting beacon led to
        // the zone.
        Raise(&TCustomBeaconZonesWardling::OnZoneEnter, Nearest, NearestZone);
      }
    }
  }
  // Raised for beacons outside the zones as well, and after the zone events, so a handler already
  // sees the updated current zone.
  Raise(&TCustomBeaconZonesWardling::OnBeaconProximity, ABeacon, AProximity);
}

void TCustomBeaconZonesWardling::BeaconEddystoneURLEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                         const bluetooth::TEddystoneURL& AEddystoneURL) {
  // Without a handler the zone lookup and the wait for the main thread are skipped; Raise tests
  // the handler again when it gets there. Frames from beacons outside the zones raise no event.
  if (!FEnabled.load() || !OnBeaconEddyURL) return;
  TBeaconItem* Item = nullptr;
  if (TBeaconZoneItem* Zone = FZones->GetZoneForBeacon(ABeacon.Get(), Item))
    Raise(&TCustomBeaconZonesWardling::OnBeaconEddyURL, ABeacon, Zone, Item, AEddystoneURL);
}

void TCustomBeaconZonesWardling::BeaconEddystoneTLMEvent(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& ABeacon,
                                                         const bluetooth::TEddystoneTLM& AEddystoneTLM) {
  // Telemetry frames follow the same rules as the URL frames above: enabled, with a handler, and
  // from a beacon listed in a zone.
  if (!FEnabled.load() || !OnBeaconEddyTLM) return;
  TBeaconItem* Item = nullptr;
  if (TBeaconZoneItem* Zone = FZones->GetZoneForBeacon(ABeacon.Get(), Item))
    Raise(&TCustomBeaconZonesWardling::OnBeaconEddyTLM, ABeacon, Zone, Item, AEddystoneTLM);
}

// Registration lets the streaming system find the component class by its name, so it has to come
// before a stored form with this component is loaded; the function below undoes it.
void InitializeSystemBeaconWardlingZones() { rtl::RegisterClass(TBeaconZonesWardling::StaticClass()); }

void FinalizeSystemBeaconWardlingZones() { rtl::UnRegisterClass(TBeaconZonesWardling::StaticClass()); }

}  // namespace wardling
