#pragma once
// The beacon library of the platform: the value types of beacons (proximity, kind, Eddystone UID,
// regions, calculation and scan modes), the reported-beacon interface with its per-kind views, and
// TReportedBeacon, the object behind a beacon that the radio reports. A radio (the simulated world or a
// test) creates one per beacon it hears and keeps its distance, proximity and alive state current.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "rtl/InterfacedObject.h"
#include "rtl/Interface.h"
#include "rtl/TypeInfo.h"

namespace bluetooth {

// How near a beacon is, from near to far; Unknown until the first estimate.
enum class TBeaconProximity { Unknown, Immediate, Near, Far, Away };

// The advertising formats a beacon may use; the last one stands for either of the first two. Stored
// texts name them by these identifiers; the type information also reads the older stored names
// (iBeacon, AltBeacon, Eddystone, iBeaconAltBeacon) as aliases.
enum class TKindofBeacon { iBeacons, AltBeacons, Eddystones, iBAltBeacons };

// How the reported distance is derived from the signal: the last reading, or an average of readings.
enum class TBeaconCalcMode { Instant, Averaged };

// How the radio scans: in regular windows, alternating formats, or over every format at once.
enum class TBeaconScanMode { Regular, Alternating, Wide };

// An Eddystone beacon's identifier: a 10-byte namespace and a 6-byte instance, each written as
// hexadecimal text (20 and 12 digits, either letter case; read back in upper case). A part that was
// never set reads as the empty text.
class TEddystoneUID {
public:
  static constexpr std::size_t NamespaceSize = 10;
  static constexpr std::size_t InstanceSize = 6;

  // False, and nothing changes, for a text that is not exactly that many hexadecimal digits.
  bool SetNamespace(const std::string& AText);
  bool SetInstance(const std::string& AText);
  std::string GetNamespace() const;
  std::string GetInstance() const;
  bool IsEmpty() const { return !FNamespace && !FInstance; }

  friend bool operator==(const TEddystoneUID&, const TEddystoneUID&) = default;

private:
  std::optional<std::array<uint8_t, NamespaceSize>> FNamespace;
  std::optional<std::array<uint8_t, InstanceSize>> FInstance;
};

// A region to monitor: the beacons of one kind with one identifier, optionally narrowed to one major
// and one minor (RegionAny widens), or one Eddystone namespace, optionally narrowed to one instance
// (an empty instance widens). The identifier part has a kind of its own (iBAltBeacons, the default,
// hears both formats) and a manufacturer id that an AltBeacon must carry (RegionAny: any).
constexpr int32_t RegionAny = -1;
struct TBeaconsRegion {
  TKindofBeacon KindofBeacon = TKindofBeacon::iBeacons;
  rtl::TGUID GUID;
  int32_t Major = RegionAny;
  int32_t Minor = RegionAny;
  TKindofBeacon IDKind = TKindofBeacon::iBAltBeacons;
  int32_t ManufacturerId = RegionAny;
  TEddystoneUID EddyUID;

  // The identifier part: the whole identifier, one major of it, or one beacon. Clears the Eddystone part.
  void InitializeID(const rtl::TGUID& AGUID, TKindofBeacon AKind, int32_t AManufacturerId);
  void InitializeID(const rtl::TGUID& AGUID, int32_t AMajor, TKindofBeacon AKind, int32_t AManufacturerId);
  void InitializeID(const rtl::TGUID& AGUID, int32_t AMajor, int32_t AMinor, TKindofBeacon AKind,
                    int32_t AManufacturerId);
  // The Eddystone part: a whole namespace, or one instance of it (texts as TEddystoneUID takes them).
  void InitializeEddystone(const std::string& ANamespace);
  void InitializeEddystone(const std::string& ANamespace, const std::string& AInstance);
  std::string GetNamespace() const { return EddyUID.GetNamespace(); }
  std::string GetInstance() const { return EddyUID.GetInstance(); }

  friend bool operator==(const TBeaconsRegion&, const TBeaconsRegion&) = default;
};

// A beacon as the radio reports it. Its identifiers are fixed; distance (in metres, negative while
// unknown), proximity and alive state change as readings come in. Major and minor are the 16-bit
// values on the air; comparisons take any integer, and one outside 0..65535 matches no beacon.
struct IBeacon : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{6A3E1F52-8C0B-4B7D-9E21-3C5D7A9B0F14}");
  virtual TKindofBeacon GetKindofBeacon() = 0;
  virtual rtl::TGUID GetGUID() = 0;
  virtual uint16_t GetMajor() = 0;
  virtual uint16_t GetMinor() = 0;
  virtual double GetDistance() = 0;
  virtual TBeaconProximity GetProximity() = 0;
  virtual bool IsAlive() = 0;
  // The same beacon: the same object, or the same kind and identifiers.
  virtual bool IsEqualTo(IBeacon* ABeacon) = 0;
  virtual bool IsEqualTo(const rtl::TGUID& AGUID, int32_t AMajor, int32_t AMinor) = 0;
};

// The view of an iBeacon-format beacon (answered only by beacons of that kind).
struct IiBeacon : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{ABB5CEC4-459D-468C-B2A3-21C5B6FCF18B}");
  virtual rtl::TGUID GetGUID() = 0;
  virtual uint16_t GetMajor() = 0;
  virtual uint16_t GetMinor() = 0;
  virtual bool IsEqualTo(const rtl::TGUID& AGUID, int32_t AMajor, int32_t AMinor) = 0;
};

// The view of an AltBeacon-format beacon, which also carries its manufacturer id.
struct IAltBeacon : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{15F6C736-B968-4E3D-8FD3-EDED99723D09}");
  virtual rtl::TGUID GetGUID() = 0;
  virtual uint16_t GetMajor() = 0;
  virtual uint16_t GetMinor() = 0;
  virtual uint16_t GetManufacturerId() = 0;
  virtual bool IsEqualTo(const rtl::TGUID& AGUID, int32_t AMajor, int32_t AMinor) = 0;
};

// The view of an Eddystone beacon.
struct IEddystoneBeacon : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{5E33BD48-D0C1-4C8E-B6CD-28586995981D}");
  virtual TEddystoneUID GetEddystoneUID() = 0;
};

// A reported beacon. The kind decides which view it answers: iBeacon (and the combined kind)
// IiBeacon, AltBeacon IAltBeacon, Eddystone IEddystoneBeacon. Readings may be updated from the
// radio's thread while others read them.
class TReportedBeacon : public rtl::TInterfacedObject,
                        public IBeacon,
                        public IiBeacon,
                        public IAltBeacon,
                        public IEddystoneBeacon {
  OV_CLASS(TReportedBeacon, rtl::TInterfacedObject)
public:
  // An iBeacon- or AltBeacon-format beacon (or the combined kind).
  TReportedBeacon(TKindofBeacon AKind, const rtl::TGUID& AGUID, uint16_t AMajor, uint16_t AMinor,
                  uint16_t AManufacturerId = 0);
  // An Eddystone beacon.
  explicit TReportedBeacon(const TEddystoneUID& AUID);

  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  int32_t AddRef() override { return rtl::TInterfacedObject::AddRef(); }
  int32_t Release() override { return rtl::TInterfacedObject::Release(); }
  bool GetInterface(const rtl::TGUID& IID, void** Obj) override;

  TKindofBeacon GetKindofBeacon() override { return FKind; }
  rtl::TGUID GetGUID() override { return FGUID; }
  uint16_t GetMajor() override { return FMajor; }
  uint16_t GetMinor() override { return FMinor; }
  uint16_t GetManufacturerId() override { return FManufacturerId; }
  TEddystoneUID GetEddystoneUID() override { return FUID; }
  double GetDistance() override;
  TBeaconProximity GetProximity() override;
  bool IsAlive() override;
  bool IsEqualTo(IBeacon* ABeacon) override;
  bool IsEqualTo(const rtl::TGUID& AGUID, int32_t AMajor, int32_t AMinor) override;

  // Fed by the radio.
  void SetDistance(double AMetres);
  void SetProximity(TBeaconProximity AValue);
  void SetAlive(bool AValue);

private:
  const TKindofBeacon FKind;
  const rtl::TGUID FGUID;
  const uint16_t FMajor = 0;
  const uint16_t FMinor = 0;
  const uint16_t FManufacturerId = 0;
  const TEddystoneUID FUID;
  std::mutex FLock;
  double FDistance = -1;
  TBeaconProximity FProximity = TBeaconProximity::Unknown;
  bool FAlive = true;
};

}  // namespace bluetooth

OV_ENUM_INFO(bluetooth::TBeaconProximity, "TBeaconProximity", "Unknown", "Immediate", "Near", "Far", "Away");
// By hand rather than OV_ENUM_INFO: the type also reads the older stored names as aliases.
template <>
struct rtl::TTypeInfoOf<bluetooth::TKindofBeacon> {
  static const ::rtl::TTypeInfo* Get();
};
OV_ENUM_INFO(bluetooth::TBeaconCalcMode, "TBeaconCalcMode", "Instant", "Averaged");
OV_ENUM_INFO(bluetooth::TBeaconScanMode, "TBeaconScanMode", "Regular", "Alternating", "Wide");
