#pragma once
// What the positioning side of the beacon-zone components shares: the option objects of the map
// component, the in-memory project (maps, beacons, points of interest, route graph) with its queries,
// and the design interfaces through which this code sees the project's scene objects.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include "beacon/components/System.Beacon.Wardling.PathFinder.h"
#include "bluetooth/Beacons.h"
#include "rtl/Classes.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"
#include "rtl/Set.h"

namespace bluetooth {
class TBeaconManager;
}

namespace wardling {

using TAlphaColor = uint32_t;
using TTime = double;  // days, as the class library counts date and time

// Messages of the unit's component errors.
inline constexpr char TypesResourceUnit[] = "System.Beacon.Wardling.Types";
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SParticlesNumber, "Particles number should be greater than 0");
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SUpdateInterval, "Update interval should be greater than 0");
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SSignalRelativeS, "Signal Relative standard deviation should be Between 1 and 100");
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SBeaconsToUse, "Number of beacons to use should be greater than 0");
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SBeaconDeathTime, "Beacon death time should be greater than 0");
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SScanningTime, "Scanning time should be greater than 0");
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SScanningSleepingTime, "Scanning sleeping time should be greater than 0");
OV_WARDLING_RESOURCESTRING(TypesResourceUnit, SNotValidMapIndex, "%d is not a valid map index");

enum class TZoneHighlightMetod { RawPosition, PathPosition };
enum class TPOIType { poiPathNode, poiBeacon, poiZone };
enum class TWardlingMapOption {
  ColorBeacon,
  HighlightZones,
  ShowPosition,
  ShowPositionInPath,
  ShowBeacons,
  ShowBeaconSignal,
  ShowZones,
  ShowPaths
};
using TWardlingMapOptions = rtl::TSet<TWardlingMapOption>;

// --- Option objects ----------------------------------------------------------------------------------
// Each setter does nothing for an unchanged value; otherwise it validates, stores and calls Changed,
// which raises OnChange. A rejected value raises EComponentError and keeps the stored one.

class TParticleFilterOptions : public rtl::TPersistent {
  OV_CLASS(TParticleFilterOptions, rtl::TPersistent)
public:
  TParticleFilterOptions() = default;
  virtual void Changed();

  int32_t GetParticlesNumber() const { return FParticlesNumber; }
  void SetParticlesNumber(int32_t AValue);
  int32_t GetUpdateInterval() const { return FUpdateInterval; }
  void SetUpdateInterval(int32_t AValue);
  int32_t GetMovementStDeviation() const { return FMovementStDeviation; }
  void SetMovementStDeviation(int32_t AValue);
  float GetSignalRelativeStdDev() const { return FSignalRelativeStdDev; }
  void SetSignalRelativeStdDev(float AValue);
  int32_t GetBeaconsToUse() const { return FBeaconsToUse; }
  void SetBeaconsToUse(int32_t AValue);
  bool GetOwnsCalcDistance() const { return FOwnsCalcDistance; }
  void SetOwnsCalcDistance(bool AValue);
  double GetMotionThreshold() const { return FMotionThreshold; }
  void SetMotionThreshold(double AValue);
  double GetCalibrationAverage() const { return FCalibrationAverage; }
  void SetCalibrationAverage(double AValue);
  bool GetAutomaticCalibration() const { return FAutomaticCalibration; }
  void SetAutomaticCalibration(bool AValue);

  // Plain fields: SPC is copied in by the map component and calls no Changed.
  rtl::TNotifyEvent OnChange;
  float SPC = 0;

protected:
  // Copies the five filter settings; the others are not copied (the map component sets them itself).
  void AssignTo(rtl::TPersistent* Dest) override;

private:
  int32_t FParticlesNumber = 500;
  int32_t FUpdateInterval = 500;
  int32_t FMovementStDeviation = 15;
  float FSignalRelativeStdDev = 0.15f;
  int32_t FBeaconsToUse = 3;
  bool FOwnsCalcDistance = true;
  double FMotionThreshold = 4.0;
  double FCalibrationAverage = 0.33;
  bool FAutomaticCalibration = false;
};

class TBeaconManagerOptions : public rtl::TPersistent {
  OV_CLASS(TBeaconManagerOptions, rtl::TPersistent)
public:
  TBeaconManagerOptions() = default;
  virtual void Changed();

  int32_t GetBeaconDeathTime() const { return FBeaconDeathTime; }
  void SetBeaconDeathTime(int32_t AValue);
  int32_t GetScanningTime() const { return FScanningTime; }
  void SetScanningTime(int32_t AValue);
  int32_t GetScanningSleepingTime() const { return FScanningSleepingTime; }
  void SetScanningSleepingTime(int32_t AValue);
  float GetSPC() const { return FSPC; }
  void SetSPC(float AValue);
  bluetooth::TBeaconCalcMode GetCalcMode() const { return FCalcMode; }
  void SetCalcMode(bluetooth::TBeaconCalcMode AValue);
  bluetooth::TBeaconScanMode GetMode() const { return FMode; }
  void SetMode(bluetooth::TBeaconScanMode AValue);
  // Sets a manager's timings, signal constant and calculation mode from these options (the death time
  // last once more, after the mode, as the components configure it).
  void ApplyTo(bluetooth::TBeaconManager& AManager) const;

  rtl::TNotifyEvent OnChange;

protected:
  // Copies the settings and also the source's OnChange handler (between CalcMode and Mode), so the
  // target reports the last change to the source's handler.
  void AssignTo(rtl::TPersistent* Dest) override;

private:
  int32_t FBeaconDeathTime = 20;
  int32_t FScanningTime = 500;
  int32_t FScanningSleepingTime = 250;
  float FSPC = 0.5f;
  bluetooth::TBeaconCalcMode FCalcMode = static_cast<bluetooth::TBeaconCalcMode>(1);
  bluetooth::TBeaconScanMode FMode = static_cast<bluetooth::TBeaconScanMode>(0);
};

class TWardlingOptions : public rtl::TPersistent {
  OV_CLASS(TWardlingOptions, rtl::TPersistent)
public:
  TWardlingOptions() = default;
  virtual void Changed();

  TZoneHighlightMetod GetZoneHighlightMetod() const { return FZoneHighlightMetod; }
  void SetZoneHighlightMetod(TZoneHighlightMetod AValue);
  TAlphaColor GetRawPositionColor() const { return FRawPositionColor; }
  void SetRawPositionColor(TAlphaColor AValue);
  TAlphaColor GetPathPositionColor() const { return FPathPositionColor; }
  void SetPathPositionColor(TAlphaColor AValue);
  float GetRawPositionRadius() const { return FRawPositionRadius; }
  void SetRawPositionRadius(float AValue);
  float GetPathPositionRadius() const { return FPathPositionRadius; }
  void SetPathPositionRadius(float AValue);

  rtl::TNotifyEvent OnChange;

protected:
  // Copies ZoneHighlightMetod only.
  void AssignTo(rtl::TPersistent* Dest) override;

private:
  TZoneHighlightMetod FZoneHighlightMetod = TZoneHighlightMetod::RawPosition;
  TAlphaColor FRawPositionColor = 0xFF000000;
  TAlphaColor FPathPositionColor = 0xFF8A2BE2;
  float FRawPositionRadius = 2.0f;
  float FPathPositionRadius = 1.4f;
};

// --- Design interfaces: how positioning sees the project's scene objects ------------------------------

struct TPathNodeInfo;

struct IDesignShape : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{BE60CA98-952C-4CFE-8C70-137C4CBE75A4}");
  virtual rtl::TPointF GetDisplacement() = 0;
  virtual rtl::TPointF GetCenterInGlobalSpace() = 0;
  virtual std::string GetName() = 0;
  virtual rtl::TRectF GetGlobalRect() = 0;
  virtual std::string GetInformationItems() = 0;
};

struct IDesignZone : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{00B59535-0CC5-4D3E-84F5-973CE4BA46D1}");
  virtual rtl::TPointF GetCenterInGlobalSpace() = 0;
  virtual std::string GetName() = 0;
  virtual bool IsUnderGlobalPoint(const rtl::TPointF& APoint) = 0;
  virtual rtl::TRectF GetGlobalRect() = 0;
  virtual std::string GetInformationItems() = 0;
};

struct IDesignMap : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{9B15B097-3B19-4674-9053-D577122805D5}");
  virtual std::string GetName() = 0;
  virtual rtl::TRectF GetGlobalRect() = 0;
  // Shows the route through the listed vertices of Points that lie on this map; an empty Path shows none.
  virtual void HighLitCustomPath(const std::vector<TPathNodeInfo>& Points, const std::vector<int32_t>& Path) = 0;
};

struct IDesignMapPath : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{B707BD39-D754-4EDA-AD53-2D871C71D79E}");
  virtual std::vector<rtl::TPointF> GetPathGlobalPoints() = 0;
  virtual std::vector<std::pair<int32_t, int32_t>> GetPathEdges() = 0;
  virtual std::string GetName() = 0;
};

struct IDesignBeacon : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{0C9D28DA-2ED8-4107-BFBC-C3F2D6D571DD}");
  virtual rtl::TGUID GetGUID() = 0;
  virtual int32_t GetMajor() = 0;
  virtual int32_t GetMinor() = 0;
  virtual std::string GetManufacturerID() = 0;
  virtual int32_t GetMID() = 0;
  virtual bluetooth::TKindofBeacon GetKindofBeacon() = 0;
  virtual std::string GetEddyNamespace() = 0;
  virtual std::string GetEddyInstance() = 0;
  virtual std::string GetInformationItems() = 0;
  virtual void SetSignalDistance(float ADistance) = 0;
  virtual float GetSignalDistance() = 0;
  virtual rtl::TPointF GetDisplacement() = 0;
  virtual rtl::TPointF GetCenterInGlobalSpace() = 0;
  virtual std::string GetName() = 0;
  virtual rtl::TRectF GetGlobalRect() = 0;
  virtual bool GetUseToPositioning() = 0;
  virtual void SetUseToPositioning(bool AValue) = 0;
};

// --- Value records ----------------------------------------------------------------------------------

struct TPathNodeInfo {
  rtl::TPointF GlobalPosition;
  int32_t MapIndex = -1;
  rtl::IPtr<IDesignMap> Map;
  int32_t PathIndex = -1;
  rtl::IPtr<IDesignMapPath> Path;
  int32_t NodeIndex = -1;
  rtl::IPtr<IDesignShape> Node;
};

struct TWardlingBeacon {
  rtl::IPtr<bluetooth::IBeacon> BTBeacon;  // nil until the platform reports this beacon
  rtl::IPtr<IDesignBeacon> DesignBeacon;
  TTime TimeStasmp = 0;
};
using TWardlingBeacons = std::vector<TWardlingBeacon>;

struct TWardlingMap {
  rtl::IPtr<IDesignMap> Map;
  TWardlingBeacons BeaconList;
  std::vector<rtl::IPtr<IDesignZone>> Zones;

  bool GetWardlingBeaconFor(bluetooth::IBeacon* ABeacon, TWardlingBeacon& AWardlingBeacon, bool StampTime);
  bool GetWardlingBeaconFor(const rtl::TGUID& AGUID, uint16_t AMajor, uint16_t AMinor,
                            TWardlingBeacon& AWardlingBeacon, bool StampTime);
  int32_t GetActiveBeaconsCount() const;
  rtl::IPtr<IDesignZone> PointBelongsZone(const rtl::TPointF& APoint) const;
  std::vector<rtl::IPtr<IDesignZone>> GetZonesOverPoint(const rtl::TPointF& APoint) const;
  TWardlingBeacon NearestBeacon() const;
  TWardlingBeacons OrderedBeaconList() const;
  TWardlingBeacons OrderedBeaconListTo(const rtl::TPointF& APoint) const;
};

using TDescriptionPair = std::pair<std::string, std::string>;

struct TBeaconWardlingPOI {
  std::string Name;
  rtl::TPointF Position;  // global scene coordinates of its map
  std::vector<TDescriptionPair> Information;
  int32_t MapIndex = 0;
  TPOIType PoiType = TPOIType::poiPathNode;
};

struct TBeaconWardlingPOIList {
  std::vector<TBeaconWardlingPOI> PoiList;

  void AddPOI(const TBeaconWardlingPOI& APOI) { PoiList.push_back(APOI); }
  TBeaconWardlingPOI FindPOI(const std::string& AName) const;
  std::vector<TBeaconWardlingPOI> FindPOIByKey(const std::string& AKey) const;
  std::vector<TBeaconWardlingPOI> FindPOIByValue(const std::string& AValue) const;
};

struct TParticle {
  rtl::TPointF Position;
  double P = 0;
};

// A path segment of this unit; its own namespace keeps it apart from the scene's segment shape of the
// same name, as the two units keep them apart.
namespace types {
struct TSegment {
  rtl::TPointF P1, P2;
};
}  // namespace types
using TPathSegments = std::vector<types::TSegment>;

struct TWardlingProject {
  std::string ProjectName;
  std::vector<TWardlingMap> Maps;
  int32_t CurrentMapIndex = 0;
  std::vector<bluetooth::TBeaconsRegion> RegionsToMonitorize;
  TBeaconWardlingPOIList PoiList;
  TRouteCalculator Graph;
  std::vector<TPathNodeInfo> GlobalPath;

  TWardlingBeacon AddBeaconInfo(bluetooth::IBeacon* ABeacon);
  TWardlingBeacon RemoveBeaconInfo(bluetooth::IBeacon* ABeacon);
  bool BeaconBelognsToProject(bluetooth::IBeacon* ABeacon, int32_t& AMapIndex, TWardlingBeacon& AWardlingBeacon,
                              bool StampTime);
  bool BeaconBelognsToProject(const rtl::TGUID& AGUID, uint16_t AMajor, uint16_t AMinor, int32_t& AMapIndex,
                              TWardlingBeacon& AWardlingBeacon, bool StampTime);
  bool BeaconBelongsToMap(bluetooth::IBeacon* ABeacon, int32_t AMapIndex, TWardlingBeacon& AWardlingBeacon);
  int32_t NearestMap(TWardlingBeacon& ANearest) const;
  TPathSegments GetPathSegmentsForMap(int32_t AMapIndex) const;
  // A route from the path point of the current map nearest to AFrom to the path point of the target's
  // map nearest to the target. Standing on that point already is the one-point route (true); a map
  // without path points has no route.
  bool RouteTo(int32_t APoiIndex, const rtl::TPointF& AFrom);
  bool RouteTo(const TBeaconWardlingPOI& APoi, const rtl::TPointF& AFrom);
  bool RouteTo(int32_t ATargetPoint, const rtl::TPointF& AFrom, int32_t AFromMap, int32_t AToMap);
  void ClearRoute();
  bool IsPointInLastRoute(const rtl::TPointF& APoint) const;
  bool IsCloseToPoi(const rtl::TPointF& APoint, int32_t APoiIndex) const;
  void SetCurrentMapIndex(int32_t AValue);
};

// Orders beacons by their reported distance, beacons not reported yet last.
struct TWardlingBeaconComparer {
  int32_t Compare(const TWardlingBeacon& Left, const TWardlingBeacon& Right) const;
};

// Orders reported beacons by the distance of their design beacon from FPoint (given in hundredths of a
// scene unit), beacons not reported yet last.
struct TWardlingBeaconToPointComparer {
  rtl::TPointF FPoint;
  int32_t Compare(const TWardlingBeacon& Left, const TWardlingBeacon& Right) const;
};

// The current local date and time in days since 30 December 1899.
TTime NowAsTime();

}  // namespace wardling

OV_ENUM_INFO(wardling::TZoneHighlightMetod, "TZoneHighlightMetod", "RawPosition", "PathPosition");
OV_ENUM_INFO(wardling::TPOIType, "TPOIType", "poiPathNode", "poiBeacon", "poiZone");
OV_ENUM_INFO(wardling::TWardlingMapOption, "TWardlingMapOption", "ColorBeacon", "HighlightZones", "ShowPosition",
             "ShowPositionInPath", "ShowBeacons", "ShowBeaconSignal", "ShowZones", "ShowPaths");
