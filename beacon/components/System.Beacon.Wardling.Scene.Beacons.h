#pragma once
// The scene classes of a beacon-zone project: indoor maps, beacons, zones of three shapes and the
// layers that group them, the default class loader of stored projects and the text form of the
// key-value description lists these objects carry. The class names, this unit's name and the
// published properties are the stored project format.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "bluetooth/Beacons.h"

namespace wardling {

enum class TMeasureUnits { Centimeters, Meters, Inches };
enum class TBeaconVisualizationMode { SolidCircle, ThreeDistances, SignalDistance };
using TBeaconVisualizationSet = rtl::TSet<TBeaconVisualizationMode>;

inline constexpr const char* SInvalidManufacturerID = "Manufacturer ID should be -1 or a four digits hex value";
inline constexpr const char* SInvalidEddystoneName = "Invalid Eddystone namespace";
inline constexpr const char* SInvalidEddystoneInst = "Invalid Eddystone instance";

struct IBeacon : virtual IShape {
  static constexpr rtl::TGUID IID = OV_GUID("{1720C2D1-61BE-4192-B092-4980F4FDFBB5}");
  virtual void SetAlertRaius(bluetooth::TBeaconProximity AValue) = 0;
  virtual void SetGUID(const rtl::TGUID& AValue) = 0;
  virtual void SetMajor(int32_t AValue) = 0;
  virtual void SetMinor(int32_t AValue) = 0;
  virtual bluetooth::TBeaconProximity GetAlertRaius() = 0;
  virtual rtl::TGUID GetGUID() = 0;
  virtual int32_t GetMajor() = 0;
  virtual int32_t GetMinor() = 0;
  virtual std::string GetInformationItems() = 0;
  virtual void SetInformationItems(const std::string& AValue) = 0;
  virtual std::string GetDescription() = 0;
  virtual TBeaconVisualizationSet GetVisualizationMode() = 0;
  virtual void SetVisualizationMode(TBeaconVisualizationSet AValue) = 0;
  virtual void SetSignalDistance(float AValue) = 0;
  virtual float GetSignalDistance() = 0;
  virtual std::string GetEddyNamespace() = 0;
  virtual void SetEddyNamespace(const std::string& AValue) = 0;
  virtual std::string GetEddyInstance() = 0;
  virtual void SetEddyInstance(const std::string& AValue) = 0;
  virtual bluetooth::TKindofBeacon GetKindofBeacon() = 0;
  virtual std::string GetManufacturerID() = 0;
  virtual int32_t GetMID() = 0;
  virtual void SetManufacturerID(const std::string& AValue) = 0;
  virtual bool GetUseToPositioning() = 0;
  virtual void SetUseToPositioning(bool AValue) = 0;
};

struct IZone : virtual IShape {
  static constexpr rtl::TGUID IID = OV_GUID("{D8006A19-D40C-4B35-BB74-75351711806D}");
  virtual std::string GetInformationItems() = 0;
  virtual void SetInformationItems(const std::string& AValue) = 0;
};

struct IMap : virtual IShape {
  static constexpr rtl::TGUID IID = OV_GUID("{8A08F2E7-C66C-41F7-BC07-D8C0112EB133}");
  virtual std::string GetInformationItems() = 0;
  virtual void SetInformationItems(const std::string& AValue) = 0;
  virtual void SetRepresentationDisplacement(const rtl::TPointF& AValue) = 0;
  virtual rtl::TPointF GetRepresentationDisplacement() = 0;
  virtual void HighLitCustomPath(const std::vector<TPathNodeInfo>& Points, const std::vector<int32_t>& Path) = 0;
  virtual void SetMeasureUnits(TMeasureUnits AValue) = 0;
  virtual TMeasureUnits GetMeasureUnits() = 0;
};

struct IInformationPoint : virtual ISceneNode {
  static constexpr rtl::TGUID IID = OV_GUID("{3E19282B-2CE5-41E6-A679-09A44031DE9B}");
};

// ":" + Base64(key) + ":" + Base64(value) per pair, then one final ":".
std::string DescriptionListToString(const std::vector<TDescriptionPair>& AList);
// The empty text and ":" are the empty list.
std::vector<TDescriptionPair> StringToDescriptionList(const std::string& AText);

class TBeacon : public TRectangle, public virtual IBeacon, public IDesignBeacon {
  OV_CLASS(TBeacon, TRectangle)
  OV_INTERFACES(TRectangle, INode, ISceneNode, IShape, IBeacon, IDesignBeacon)
public:
  TBeacon();
  static void Dummy() {}

  void SetAlertRaius(bluetooth::TBeaconProximity AValue) override { FAlertRaius = AValue; }
  bluetooth::TBeaconProximity GetAlertRaius() override { return FAlertRaius; }
  void SetGUID(const rtl::TGUID& AValue) override { FGUID = AValue; }
  rtl::TGUID GetGUID() override { return FGUID; }
  void SetMajor(int32_t AValue) override { FMajor = AValue; }
  int32_t GetMajor() override { return FMajor; }
  void SetMinor(int32_t AValue) override { FMinor = AValue; }
  int32_t GetMinor() override { return FMinor; }
  std::string GetInformationItems() override { return FDescriptionList; }
  void SetInformationItems(const std::string& AValue) override;
  std::string GetDescription() override { return {}; }
  TBeaconVisualizationSet GetVisualizationMode() override { return FVisualizationMode; }
  void SetVisualizationMode(TBeaconVisualizationSet AValue) override;
  void SetSignalDistance(float AValue) override;
  float GetSignalDistance() override { return FSignalDistance; }
  std::string GetEddyNamespace() override { return FEddyUUID.GetNamespace(); }
  void SetEddyNamespace(const std::string& AValue) override;
  std::string GetEddyInstance() override { return FEddyUUID.GetInstance(); }
  void SetEddyInstance(const std::string& AValue) override;
  bluetooth::TKindofBeacon GetKindofBeacon() override { return FKindOfBeacon; }
  void SetKindofBeacon(bluetooth::TKindofBeacon AValue) { FKindOfBeacon = AValue; }
  std::string GetManufacturerID() override { return FManufacturerID; }
  // -1 for "-1", else the text read as hexadecimal.
  int32_t GetMID() override;
  void SetManufacturerID(const std::string& AValue) override;
  bool GetUseToPositioning() override { return FUseToPositioning; }
  void SetUseToPositioning(bool AValue) override { FUseToPositioning = AValue; }

  // The design interface's view of the node.
  rtl::TPointF GetDisplacement() override { return TRectangle::GetDisplacement(); }
  rtl::TPointF GetCenterInGlobalSpace() override { return TRectangle::GetCenterInGlobalSpace(); }
  std::string GetName() override { return TRectangle::GetName(); }
  rtl::TRectF GetGlobalRect() override { return TRectangle::GetGlobalRect(); }

  bool AllowDesignProperty(const std::string& APropertyName) override;
  bool GetAllowRectModification() override { return false; }
  rtl::TRectF GetRepaintRect(bool WithChildren, float Inflate) override;

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  int32_t FMinor = 0;
  bluetooth::TBeaconProximity FAlertRaius{};
  int32_t FMajor = 0;
  rtl::TGUID FGUID;
  bluetooth::TEddystoneUID FEddyUUID;
  std::string FManufacturerID = "-1";
  std::string FDescriptionList;
  TBeaconVisualizationSet FVisualizationMode{TBeaconVisualizationMode::SolidCircle, TBeaconVisualizationMode::ThreeDistances};
  float FSignalDistance = 0;
  bluetooth::TKindofBeacon FKindOfBeacon = static_cast<bluetooth::TKindofBeacon>(3);
  bool FUseToPositioning = true;
};

// What the three zone classes share: a description list, the design view, opacity 0.5 and fill
// $FFAA1122.
template <class TBase>
class TZoneOf : public TBase, public virtual IZone, public IDesignZone {
public:
  TZoneOf() {
    TBase::SetOpacity(0.5f);
    TBase::SetFillColor(0xFFAA1122);
  }
  std::string GetInformationItems() override { return FDescriptionList; }
  void SetInformationItems(const std::string& AValue) override {
    const std::string Old = FDescriptionList;
    FDescriptionList = AValue;
    this->EmitPropertyChange(this->Self(), "DescriptionList", rtl::TValue::From(Old), rtl::TValue::From(AValue));
  }
  rtl::TPointF GetCenterInGlobalSpace() override { return TBase::GetCenterInGlobalSpace(); }
  std::string GetName() override { return TBase::GetName(); }
  bool IsUnderGlobalPoint(const rtl::TPointF& APoint) override { return TBase::IsUnderGlobalPoint(APoint); }
  rtl::TRectF GetGlobalRect() override { return TBase::GetGlobalRect(); }

protected:
  std::string FDescriptionList;
};

class TZone : public TZoneOf<TRectangle> {
  OV_CLASS(TZone, TRectangle)
  OV_INTERFACES(TRectangle, INode, ISceneNode, IShape, IZone, IDesignZone)
public:
  static void Dummy() {}
};

class TCircularZone : public TZoneOf<TEllipse> {
  OV_CLASS(TCircularZone, TEllipse)
  OV_INTERFACES(TEllipse, INode, ISceneNode, IShape, IZone, IDesignZone)
public:
  TCircularZone() { SetFitIntoRect(true); }
  static void Dummy() {}
};

class TPathZone : public TZoneOf<TPolygonShape> {
  OV_CLASS(TPathZone, TPolygonShape)
  OV_INTERFACES(TPolygonShape, INode, ISceneNode, IShape, IControlPointsShape, IPolygonShape, IZone, IDesignZone)
public:
  static void Dummy() {}
};

class TMap : public TRectangle, public virtual IMap, public IDesignMap {
  OV_CLASS(TMap, TRectangle)
  OV_INTERFACES(TRectangle, INode, ISceneNode, IShape, IMap, IDesignMap)
public:
  TMap();
  static void Dummy() {}

  std::string GetInformationItems() override { return FDescriptionList; }
  void SetInformationItems(const std::string& AValue) override;
  void SetRepresentationDisplacement(const rtl::TPointF& AValue) override { FRepresentationDisplacement = AValue; }
  rtl::TPointF GetRepresentationDisplacement() override { return FRepresentationDisplacement; }
  // Keeps, per visit of the route to this map, one run of the visited vertices' global positions.
  void HighLitCustomPath(const std::vector<TPathNodeInfo>& Points, const std::vector<int32_t>& Path) override;
  void SetMeasureUnits(TMeasureUnits AValue) override;
  TMeasureUnits GetMeasureUnits() override { return FMeasureUnits; }
  std::string GetName() override { return TRectangle::GetName(); }
  rtl::TRectF GetGlobalRect() override { return TRectangle::GetGlobalRect(); }

  const std::vector<rtl::TPointF>& GetHighLitPoints() const { return FCustomPathHighLitPoints; }
  const std::vector<std::vector<int32_t>>& GetHighLitPaths() const { return FCustomPathHighLitPaths; }

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  TMeasureUnits FMeasureUnits = TMeasureUnits::Centimeters;
  std::string FDescriptionList;
  rtl::TPointF FRepresentationDisplacement;
  std::vector<rtl::TPointF> FCustomPathHighLitPoints;
  std::vector<std::vector<int32_t>> FCustomPathHighLitPaths;
};

class TBeaconsLayer : public TLayer {
  OV_CLASS(TBeaconsLayer, TLayer)
public:
  static void Dummy() {}
  std::string GetAlias() override { return "Beacons"; }
};

class TZonesLayer : public TLayer {
  OV_CLASS(TZonesLayer, TLayer)
public:
  static void Dummy() {}
  std::string GetAlias() override { return "Zones"; }
};

class TPathsLayer : public TLayer {
  OV_CLASS(TPathsLayer, TLayer)
public:
  static void Dummy() {}
  std::string GetAlias() override { return "Paths"; }
};

class TBeaconsProperties : public rtl::TObject {
  OV_CLASS(TBeaconsProperties, rtl::TObject)
};

// The class loader of stored projects: a new instance for the unit-qualified names of the project's
// classes (ASCII case ignored), nil for any other name.
TCreator GetDefaultClassLoader();

void InitializeSystemBeaconWardlingSceneBeacons();
void FinalizeSystemBeaconWardlingSceneBeacons();

}  // namespace wardling

OV_ENUM_INFO(wardling::TMeasureUnits, "TMeasureUnits", "Centimeters", "Meters", "Inches");
