/*
 * Holds the identities of beacons and of the regions that select them, and the object handed to
 * event handlers for a beacon. Eddystone UIDs are parsed from hex text and written back as hex,
 * with an unset part reading as an empty string. A reported beacon keeps the identity given at
 * construction, while its distance, proximity and alive flag are updated by the beacon manager and
 * guarded by its own lock. Which interfaces it answers to depends on its kind.
 */
#include "bluetooth/Beacons.h"

#include "rtl/ClassBuilder.h"

namespace bluetooth {

namespace {
// Takes exactly two digits for each byte, in either case, and gives nothing on a wrong length or a
// foreign character. "7F" becomes 7 * 16 + 15 = 127.
template <std::size_t N>
std::optional<std::array<uint8_t, N>> ParseHex(const std::string& AText) {
  if (AText.size() != 2 * N) return std::nullopt;
  auto Digit = [](char C) -> int {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  };
  std::array<uint8_t, N> Bytes{};
  for (std::size_t I = 0; I < N; ++I) {
    const int Hi = Digit(AText[2 * I]), Lo = Digit(AText[2 * I + 1]);
    if (Hi < 0 || Lo < 0) return std::nullopt;
    Bytes[I] = static_cast<uint8_t>(Hi * 16 + Lo);
  }
  return Bytes;
}

// Writes capitals whatever the case of the parsed text, so texts compared after a round trip
// agree. No bytes gives an empty string, which region matching reads as no instance.
template <std::size_t N>
std::string HexText(const std::optional<std::array<uint8_t, N>>& ABytes) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Text;
  if (!ABytes) return Text;
  for (uint8_t B : *ABytes) {
    Text += Digits[B >> 4];
    Text += Digits[B & 15];
  }
  return Text;
}
}  // namespace

// Text that does not parse leaves the earlier value in place.
bool TEddystoneUID::SetNamespace(const std::string& AText) {
  auto Bytes = ParseHex<NamespaceSize>(AText);
  if (!Bytes) return false;
  FNamespace = Bytes;
  return true;
}

bool TEddystoneUID::SetInstance(const std::string& AText) {
  auto Bytes = ParseHex<InstanceSize>(AText);
  if (!Bytes) return false;
  FInstance = Bytes;
  return true;
}

std::string TEddystoneUID::GetNamespace() const { return HexText(FNamespace); }
std::string TEddystoneUID::GetInstance() const { return HexText(FInstance); }

void TBeaconsRegion::InitializeID(const rtl::TGUID& AGUID, TKindofBeacon AKind, int32_t AManufacturerId) {
  InitializeID(AGUID, RegionAny, RegionAny, AKind, AManufacturerId);
}

void TBeaconsRegion::InitializeID(const rtl::TGUID& AGUID, int32_t AMajor, TKindofBeacon AKind,
                                  int32_t AManufacturerId) {
  InitializeID(AGUID, AMajor, RegionAny, AKind, AManufacturerId);
}

// The shorter forms end here with RegionAny for what they lack. KindofBeacon is not touched; the
// kind goes to IDKind.
void TBeaconsRegion::InitializeID(const rtl::TGUID& AGUID, int32_t AMajor, int32_t AMinor, TKindofBeacon AKind,
                                  int32_t AManufacturerId) {
  GUID = AGUID;
  Major = AMajor;
  // A minor number has meaning only within a major one, so RegionAny for Major widens Minor too:
  // RegionAny with 7 is stored as RegionAny twice.
  Minor = AMajor == RegionAny ? RegionAny : AMinor;
  IDKind = AKind;
  ManufacturerId = AManufacturerId;
  // Clears what an earlier InitializeEddystone may have left.
  EddyUID = TEddystoneUID();
}

// The UID is emptied first, so a namespace that does not parse ends up unset and not as the
// previous one.
void TBeaconsRegion::InitializeEddystone(const std::string& ANamespace) {
  EddyUID = TEddystoneUID();
  EddyUID.SetNamespace(ANamespace);
}

// The namespace form must run first, because it clears the whole UID, instance included.
void TBeaconsRegion::InitializeEddystone(const std::string& ANamespace, const std::string& AInstance) {
  InitializeEddystone(ANamespace);
  EddyUID.SetInstance(AInstance);
}

OV_DEFINE_CLASS(TReportedBeacon, "System.Bluetooth.Beacon") {}

TReportedBeacon::TReportedBeacon(TKindofBeacon AKind, const rtl::TGUID& AGUID, uint16_t AMajor, uint16_t AMinor,
                                 uint16_t AManufacturerId)
    : FKind(AKind), FGUID(AGUID), FMajor(AMajor), FMinor(AMinor), FManufacturerId(AManufacturerId) {}

TReportedBeacon::TReportedBeacon(const TEddystoneUID& AUID) : FKind(TKindofBeacon::Eddystones), FUID(AUID) {}

rtl::HRESULT TReportedBeacon::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  return rtl::TInterfacedObject::QueryInterface(IID, Obj);
}

// Answers for the special interfaces only when the kind fits: a combined beacon gives IiBeacon but
// not IAltBeacon. Anything else goes to the base class.
bool TReportedBeacon::GetInterface(const rtl::TGUID& IID, void** Obj) {
  auto Answer = [&](auto* Intf) {
    *Obj = Intf;
    // The caller receives a counted reference and has to release it.
    Intf->AddRef();
    return true;
  };
  if (IID == IBeacon::IID) return Answer(static_cast<IBeacon*>(this));
  if (IID == IiBeacon::IID && (FKind == TKindofBeacon::iBeacons || FKind == TKindofBeacon::iBAltBeacons))
    return Answer(static_cast<IiBeacon*>(this));
  if (IID == IAltBeacon::IID && FKind == TKindofBeacon::AltBeacons) return Answer(static_cast<IAltBeacon*>(this));
  if (IID == IEddystoneBeacon::IID && FKind == TKindofBeacon::Eddystones)
    return Answer(static_cast<IEddystoneBeacon*>(this));
  return rtl::TInterfacedObject::GetInterface(IID, Obj);
}

// Locked because the manager's thread may be writing while a handler or another thread reads.
double TReportedBeacon::GetDistance() {
  std::lock_guard Guard(FLock);
  return FDistance;
}

TBeaconProximity TReportedBeacon::GetProximity() {
  std::lock_guard Guard(FLock);
  return FProximity;
}

bool TReportedBeacon::IsAlive() {
  std::lock_guard Guard(FLock);
  return FAlive;
}

void TReportedBeacon::SetDistance(double AMetres) {
  std::lock_guard Guard(FLock);
  FDistance = AMetres;
}

void TReportedBeacon::SetProximity(TBeaconProximity AValue) {
  std::lock_guard Guard(FLock);
  FProximity = AValue;
}

void TReportedBeacon::SetAlive(bool AValue) {
  std::lock_guard Guard(FLock);
  FAlive = AValue;
}

// The same object is equal at once; otherwise the kinds must agree, so a combined beacon never
// equals a plain iBeacon of the same numbers. Eddystone compares UIDs, the rest GUID, major and
// minor; the manufacturer id plays no part.
bool TReportedBeacon::IsEqualTo(IBeacon* ABeacon) {
  if (!ABeacon) return false;
  if (rtl::GetObjectOf(ABeacon) == this) return true;
  if (ABeacon->GetKindofBeacon() != FKind) return false;
  if (FKind == TKindofBeacon::Eddystones) {
    auto Other = rtl::Supports<IEddystoneBeacon>(ABeacon);
    return Other && Other->GetEddystoneUID() == FUID;
  }
  return IsEqualTo(ABeacon->GetGUID(), ABeacon->GetMajor(), ABeacon->GetMinor());
}

// A major of 65537 does not match a beacon with major 1, though their low 16 bits agree.
bool TReportedBeacon::IsEqualTo(const rtl::TGUID& AGUID, int32_t AMajor, int32_t AMinor) {
  // Compared as integers, so a value that does not fit 16 bits matches nothing rather than its low bits.
  return FKind != TKindofBeacon::Eddystones && AGUID == FGUID && AMajor == FMajor && AMinor == FMinor;
}

}  // namespace bluetooth

// Names go by position and the pairs by number, so both lists must keep step with the order of the
// enum: iBAltBeacons and iBeaconAltBeacon both mean 3.
const rtl::TTypeInfo* rtl::TTypeInfoOf<bluetooth::TKindofBeacon>::Get() {
  static const rtl::TTypeInfo* Info =
      rtl::MakeEnumTypeInfo("TKindofBeacon", {"iBeacons", "AltBeacons", "Eddystones", "iBAltBeacons"},
                            {{"iBeacon", 0}, {"AltBeacon", 1}, {"Eddystone", 2}, {"iBeaconAltBeacon", 3}});
  return Info;
}
