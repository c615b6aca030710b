#pragma once
// The scene classes of a beacon-zone project: indoor maps, beacons, zones of three shapes and the
// layers that group them, the default class loader of stored projects and the text form of the
// key-value description lists these objects carry. The class names, this unit's name and the
// published properties are the stored project format.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Resources.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "bluetooth/Beacons.h"

namespace wardling {

enum class TMeasureUnits { Centimeters, Meters, Inches };
enum class TBeaconVisualizationMode { SolidCircle, ThreeDistances, SignalDistance };
using TBeaconVisualizationSet = rtl::TSet<TBeaconVisualizationMode>;

inline constexpr char BeaconsResourceUnit[] = "System.Beacon.Wardling.Scene.Beacons";
OV_WARDLING_RESOURCESTRING(BeaconsResourceUnit, SInvalidManufacturerID, "Manufacturer ID should be -1 or a four digits hex value");
OV_WARDLING_RESOURCESTRING(BeaconsResourceUnit, SInvalidEddystoneName, "Invalid Eddystone namespace");
OV_WARDLING_RESOURCESTRING(BeaconsResourceUnit, SInvalidEddystoneInst, "Invalid Eddystone instance");

// A manufacturer id text: "-1" (any) or one to four hexadecimal digits; SInvalidManufacturerID otherwise.
void CheckManufacturerID(const std::string& AValue);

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


// --- Walkable paths, path nodes and links between maps -----------------------------------------------

using TDescriptionList = std::vector<TDescriptionPair>;

struct IMapPathNode : virtual IShape {
  static constexpr rtl::TGUID IID = OV_GUID("{C9F0A39F-B9E7-4074-B6DB-1A6C28D59C3E}");
  virtual std::string GetInformationItems() = 0;
  virtual void SetInformationItems(const std::string& AValue) = 0;
};

struct IMapPath : virtual IConnectedControlPointsShape {
  static constexpr rtl::TGUID IID = OV_GUID("{8C7D69FA-BBD6-48F0-8C43-31346BDA7C30}");
  virtual void SetHighLitPath(const std::vector<int32_t>& APath) = 0;
  virtual std::vector<int32_t> GetHighLitPath() = 0;
  virtual std::vector<rtl::TPointF> GetPathGlobalPoints() = 0;
  virtual std::vector<std::pair<int32_t, int32_t>> GetPathEdges() = 0;
  virtual std::vector<TDescriptionList> GetNodesDescriptionLists() = 0;
  virtual std::vector<std::pair<std::string, std::vector<std::pair<std::string, int32_t>>>> GetNodesDescriptionList() = 0;
};

struct IConnectingNodes : virtual ISceneNode {
  static constexpr rtl::TGUID IID = OV_GUID("{3ACCB10E-3AF8-47DF-9EC3-3C6D955DE2EA}");
  virtual void AddConnection(const std::string& A, const std::string& B) = 0;
  virtual void RemoveConnection(const std::string& A, const std::string& B) = 0;
  virtual std::vector<TStringPair> GetConnections() = 0;
  virtual void SetConnections(const std::vector<TStringPair>& AConnections) = 0;
  virtual bool ContainsNode(const std::string& AName) = 0;
  virtual void RemoveNode(const std::string& AName) = 0;
  virtual void UpdateNode(const std::string& AnOldName, const std::string& ANewName) = 0;
  virtual int32_t GetConnectionCount() = 0;
  virtual void HighLitPath(const std::vector<rtl::TPointF>& APoints) = 0;
};

class TMapPath;

// The companion node of one control point of a map path: its name, description list and handle.
class TMapPathNode : public TSceneNode, public virtual IMapPathNode, public virtual IPathNode, public IDesignShape {
  OV_CLASS(TMapPathNode, TSceneNode)
  OV_INTERFACES(TSceneNode, INode, ISceneNode, IShape, IPathNode, IMapPathNode, IDesignShape)
public:
  static void Dummy() {}

  int32_t GetControlPointIndex() override { return FControlPointIndex; }
  // Stores and repaints.
  void SetControlPointIndex(int32_t AnIndex) override;
  std::string GetInformationItems() override { return FDescriptionList; }
  void SetInformationItems(const std::string& AValue) override;

  // No geometry of its own: it stands on its control point.
  rtl::TRectF GetRect() override { return {-0.25f, -0.25f, 0.25f, 0.25f}; }
  void SetRect(const rtl::TRectF&) override {}
  rtl::TMatrix GetLocalMatrix() override;
  rtl::TPointF GetDisplacement() override;
  // Moves the parent path's control point (between will move and did move).
  void SetDisplacement(const rtl::TPointF& APoint) override;
  rtl::TPointF GetScaling() override { return {1, 1}; }
  void SetScaling(const rtl::TPointF&) override {}
  float GetRotation() override { return 0; }
  void SetRotation(float) override {}
  bool GetEnableFill() override { return false; }
  void SetEnableFill(bool) override {}
  bool GetAllowRectModification() override { return false; }
  bool ContainsRect() override { return false; }
  bool ContainsDisplacement() override { return true; }
  bool ContainsLocalPoint(const rtl::TPointF& ALocalPoint) override;
  // Removes its control point from the parent path first.
  void Detach() override;

  rtl::TPointF GetCenterInGlobalSpace() override { return TSceneNode::GetCenterInGlobalSpace(); }
  std::string GetName() override { return TSceneNode::GetName(); }
  rtl::TRectF GetGlobalRect() override { return TSceneNode::GetGlobalRect(); }

  // The stored index, written without the repaint (for the stored form).
  int32_t FControlPointIndex = -1;

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  // The parent when it is a map path, read from the parent link (none once the parent died).
  TMapPath* PathParent() const;
  std::string FDescriptionList;
};

// A polyline graph on one map: its control points are the walkable places, its connections the
// walkable segments; each control point has a TMapPathNode child.
class TMapPath : public TConnectedControlPointsShape, public virtual IMapPath, public IDesignMapPath {
  OV_CLASS(TMapPath, TConnectedControlPointsShape)
  OV_INTERFACES(TConnectedControlPointsShape, INode, ISceneNode, IShape, IControlPointsShape,
                IConnectedControlPointsShape, IMapPath, IDesignMapPath)
public:
  static void Dummy() {}

  bool AddControlPoint(const rtl::TPointF& APoint) override;
  bool BeginControlPointInsertion(int32_t AnIndex) override;
  void MovedControlPointOnePositionBack(int32_t AnOldIndex, int32_t ANewIndex) override;
  void EndControlPointInsertion(int32_t AnIndex) override;
  bool RemoveControlPoint(int32_t AnIndex) override;
  rtl::IPtr<IPathNode> GetControlPointNode(int32_t AnIndex) override;
  rtl::IPtr<IPathNode> GetControlPointNode(const std::string& AName) override {
    return TConnectedControlPointsShape::GetControlPointNode(AName);
  }
  int32_t GetControlPointNodeIndex(const rtl::IPtr<INode>& ANode) override;
  void AddNodeConnections(const std::vector<TStringPair>& AConnections) override;
  std::vector<TStringPair> GetNodeConnections() override;
  std::vector<rtl::IPtr<INode>> GetControlPointNodes() override;
  void AdjustNodes() override { FControlPointNodes.clear(); }
  // The nodes read with the children are matched with the points once reading them ends.
  void SetChildren(const std::vector<rtl::IPtr<INode>>& Nodes) override;
  // Matches the nodes with the control points again when their numbers differ (after loading).
  void CorrectChildren();

  void SetHighLitPath(const std::vector<int32_t>& APath) override;
  std::vector<int32_t> GetHighLitPath() override { return FHighLitPath; }
  std::vector<rtl::TPointF> GetPathGlobalPoints() override;
  std::vector<std::pair<int32_t, int32_t>> GetPathEdges() override;
  std::vector<TDescriptionList> GetNodesDescriptionLists() override;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, int32_t>>>> GetNodesDescriptionList() override;
  std::string GetName() override { return TConnectedControlPointsShape::GetName(); }

  void DoPaintBeforeChildren(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AMatrix) override;

protected:
  void AddedChild(const rtl::IPtr<INode>& ANode, bool AddedInFront) override;
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  rtl::IPtr<TMapPathNode> NewNode(int32_t AnIndex);
  // A path read from its stored form has its nodes but not yet their list: every change and every
  // read by index matches them first, or a removal would number the rest wrongly.
  void NodesInStep();

  std::vector<rtl::IPtr<IPathNode>> FControlPointNodes;
  std::vector<int32_t> FHighLitPath;
  bool FInserting = false;
};

// Links between path nodes of different maps, by the nodes' names.
class TConnectingNodes : public TSceneNode, public virtual IConnectingNodes {
  OV_CLASS(TConnectingNodes, TSceneNode)
  OV_INTERFACES(TSceneNode, INode, ISceneNode, IShape, IConnectingNodes)
public:
  TConnectingNodes();
  static void Dummy() {}

  void AddConnection(const std::string& A, const std::string& B) override;
  void RemoveConnection(const std::string& A, const std::string& B) override;
  std::vector<TStringPair> GetConnections() override { return FConnections; }
  void SetConnections(const std::vector<TStringPair>& AConnections) override;
  bool ContainsNode(const std::string& AName) override;
  void RemoveNode(const std::string& AName) override;
  void UpdateNode(const std::string& AnOldName, const std::string& ANewName) override;
  int32_t GetConnectionCount() override { return static_cast<int32_t>(FConnections.size()); }
  void HighLitPath(const std::vector<rtl::TPointF>& APoints) override;
  // Resolves every link's nodes in the scene; "Invalid Object" when a name finds no shape.
  // Each resolved node is watched: a rename renames the link's end, a freed node drops the resolved
  // nodes, a move repaints.
  void CorrectConnections();
  // Stops watching the resolved nodes and forgets them.
  void ClearConnectionObjects();
  void BeforeDestruction() override;
  int32_t GetResolvedCount() const { return static_cast<int32_t>(FConnectionObjects.size()); }

  rtl::TRectF GetRect() override;
  void SetRect(const rtl::TRectF&) override {}
  rtl::TPointF GetDisplacement() override { return {}; }
  void SetDisplacement(const rtl::TPointF&) override {}

protected:
  void DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) override;

private:
  void NodeChangedName(const rtl::IPtr<INode>& ANode, const std::string& AnOldName, const std::string& ANewName);
  void NodeDestroyed(const rtl::IPtr<INode>& ANode);
  void NodeMoved(const rtl::IPtr<ISceneNode>& ANode);

  std::vector<TStringPair> FConnections;
  std::vector<std::pair<rtl::TWeak<IShape>, rtl::TWeak<IShape>>> FConnectionObjects;
  std::vector<rtl::TPointF> FHighLitPath;
};

OV_WARDLING_RESOURCESTRING(BeaconsResourceUnit, SInvalidObject, "Invalid Object");

// The global graph of a scene: one vertex per path node (by name), the path connections and the links
// between maps as edges. A vertex's map index counts the scene's maps in the order they are met.
void GetAllPaths(const rtl::IPtr<IScene>& AScene, std::vector<TPathNodeInfo>& ANodes,
                 std::vector<TPathEdge>& AEdges);
std::vector<rtl::TPointF> FilterPositions(const std::vector<TPathNodeInfo>& ANodes);
// Three values of one record, as the class library's generic triple holds them.
template <class T1, class T2, class T3>
struct TTriple {
  T1 Value1{};
  T2 Value2{};
  T3 Value3{};
  friend bool operator==(const TTriple&, const TTriple&) = default;
};
// (map index, path index, node index) of each node, in order.
using TIndexTriple = TTriple<int32_t, int32_t, int32_t>;
void FilterPositions(const std::vector<TPathNodeInfo>& ANodes, std::vector<TIndexTriple>& ATriples);

// The class loader of stored projects: a new instance for the unit-qualified names of the project's
// classes (ASCII case ignored), nil for any other name.
TCreator GetDefaultClassLoader();

void InitializeSystemBeaconWardlingSceneBeacons();
void FinalizeSystemBeaconWardlingSceneBeacons();

}  // namespace wardling

OV_ENUM_INFO(wardling::TMeasureUnits, "TMeasureUnits", "Centimeters", "Meters", "Inches");
