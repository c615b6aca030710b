/*
 * Draws and describes the pieces of a map scene, namely beacons, zones and the map area, and makes
 * scene objects from qualified class names. Property setters store a value and, where the look or
 * a listener depends on it, ask for a repaint or emit a change event; DoPaint later draws from the
 * stored state. What a beacon draws outside its square must also be covered by its repaint
 * rectangle. Description texts are kept as one packed string, which the two conversion functions
 * at the top write and read. The initialize and finalize functions register and unregister the
 * same list of classes.
 */
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"

#include <array>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/NetEncoding.h"
#include "rtl/SysUtils.h"

namespace wardling {

namespace {
constexpr const char* BeaconsUnit = "System.Beacon.Wardling.Scene.Beacons";

rtl::TRectF CenteredSquare(float AHalfSide) { return {-AHalfSide, -AHalfSide, AHalfSide, AHalfSide}; }

bool SameTextAscii(const std::string& A, const std::string& B) {
  return rtl::LowerCase(A) == rtl::LowerCase(B);
}
}  // namespace

// --- Description lists ------------------------------------------------------------------------------

std::string DescriptionListToString(const std::vector<TDescriptionPair>& AList) {
  // Keys and values are encoded in Base64, whose alphabet has no colon, so a colon in the data
  // cannot be taken for a separator. The pair (a, b) becomes ":YQ==:Yg==:", and an empty list
  // becomes ":".
  const rtl::TBase64Encoding Base64;
  std::string Text;
  for (const auto& [Key, Value] : AList) Text += ":" + Base64.Encode(Key) + ":" + Base64.Encode(Value);
  return Text + ":";
}

std::vector<TDescriptionPair> StringToDescriptionList(const std::string& AText) {
  // Splits at each colon and pairs up the pieces after the first, which is the empty text before
  // the leading colon. ":YQ==:Yg==:" gives an empty piece, YQ==, Yg== and an empty piece; the last
  // is dropped, and pieces 1 and 2 decode to (a, b). An empty text and a lone ":" both give an
  // empty list.
  std::vector<std::string> Pieces;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Colon = AText.find(':', Start);
    if (Colon == std::string::npos) {
      Pieces.push_back(AText.substr(Start));
      break;
    }
    Pieces.push_back(AText.substr(Start, Colon - Start));
    Start = Colon + 1;
  }
  // Only one piece is dropped, so an empty value survives: ":YQ==::" still yields the key a with
  // an empty value.
  if (!AText.empty() && AText.back() == ':') Pieces.pop_back();  // nothing after the last ":"
  const rtl::TBase64Encoding Base64;
  std::vector<TDescriptionPair> List;
  for (std::size_t I = 0; I < Pieces.size() / 2; ++I) {
    // A text without its final ":" has no value for its last key: that pair is not read.
    if (2 * I + 2 >= Pieces.size()) break;
    List.push_back({Base64.Decode(Pieces[2 * I + 1]), Base64.Decode(Pieces[2 * I + 2])});
  }
  return List;
}

// --- TBeacon ----------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TBeacon, BeaconsUnit) {
  B.Property("GUID", &TBeacon::GetGUID, &TBeacon::SetGUID);
  B.Property("Major", &TBeacon::GetMajor, &TBeacon::SetMajor);
  B.Property("Minor", &TBeacon::GetMinor, &TBeacon::SetMinor);
  B.Property("ManufacturerID", &TBeacon::GetManufacturerID, &TBeacon::SetManufacturerID);
  B.Property("EddyNamespace", &TBeacon::GetEddyNamespace, &TBeacon::SetEddyNamespace);
  B.Property("EddyInstance", &TBeacon::GetEddyInstance, &TBeacon::SetEddyInstance);
  B.Property("KindofBeacon", &TBeacon::GetKindofBeacon, &TBeacon::SetKindofBeacon);
  B.Property("DescriptionList", &TBeacon::GetInformationItems, &TBeacon::SetInformationItems);
  B.Property("UseToPositioning", &TBeacon::GetUseToPositioning, &TBeacon::SetUseToPositioning);
}

TBeacon::TBeacon() {
  // A square of side 1 centred on the node's origin, so the beacon's position is its middle and
  // the distance circles in DoPaint share that centre.
  FRect = CenteredSquare(0.5f);
  TRectangle::SetOpacity(0.9f);
  FBrush.SetFillColor(0xFFFFFFFF, this);
}

void TBeacon::SetInformationItems(const std::string& AValue) {
  const std::string Old = FDescriptionList;
  FDescriptionList = AValue;
  EmitPropertyChange(Self(), "DescriptionList", rtl::TValue::From(Old), rtl::TValue::From(AValue));
}

void TBeacon::SetVisualizationMode(TBeaconVisualizationSet AValue) {
  FVisualizationMode = AValue;
  Repaint();
}

// The repaint area depends on FSignalDistance, so it is needed once with each value. When the
// distance shrinks from 3 to 1, the second call alone would leave the outer circle on the screen.
void TBeacon::SetSignalDistance(float AValue) {
  Repaint();  // the old circle
  FSignalDistance = AValue;
  Repaint();
}

void TBeacon::SetEddyNamespace(const std::string& AValue) {
  // The text already held is accepted again without a check. For a different one SetNamespace
  // decides, and its refusal becomes an exception; SetEddyInstance works the same way.
  if (AValue == FEddyUUID.GetNamespace()) return;
  if (!FEddyUUID.SetNamespace(AValue)) throw rtl::EComponentError(SInvalidEddystoneName);
}

void TBeacon::SetEddyInstance(const std::string& AValue) {
  if (AValue == FEddyUUID.GetInstance()) return;
  if (!FEddyUUID.SetInstance(AValue)) throw rtl::EComponentError(SInvalidEddystoneInst);
}

// The ID is kept as hexadecimal text without a prefix; "$" marks it as hexadecimal for the
// conversion, so "00FF" gives 255. The text "-1" is handled first because it is not a hexadecimal
// number.
int32_t TBeacon::GetMID() {
  if (FManufacturerID == "-1") return -1;
  int32_t Value = -1;
  rtl::TryStrToInt("$" + FManufacturerID, Value);
  return Value;
}

// Accepts "-1" or one to four characters that read as a hexadecimal number, so the largest value
// is FFFF. "1A" passes as 26, while "10000" is refused for its length and an empty text is refused
// too.
void CheckManufacturerID(const std::string& AValue) {
  int32_t Value;
  // The order of the tests matters: Value is read only after TryStrToInt has succeeded and set it.
  const bool Valid = AValue.size() <= 4 && (AValue == "-1" || (!AValue.empty() && rtl::TryStrToInt("$" + AValue, Value) && Value >= 0));
  if (!Valid) throw rtl::EComponentError(SInvalidManufacturerID);
}

void TBeacon::SetManufacturerID(const std::string& AValue) {
  // The check comes before the assignment, so a refused text leaves the old ID in place.
  CheckManufacturerID(AValue);
  FManufacturerID = AValue;
}

// Refuses the listed names and any name that contains "clip", whatever the letter case; the base
// class decides on the rest.
bool TBeacon::AllowDesignProperty(const std::string& APropertyName) {
  for (const char* Refused : {"Width", "Height", "EnableFill", "Rotation"})
    if (SameTextAscii(APropertyName, Refused)) return false;
  if (rtl::LowerCase(APropertyName).find("clip") != std::string::npos) return false;
  return TRectangle::AllowDesignProperty(APropertyName);
}

// Widens the base rectangle by the circles that reach beyond the beacon's square. The 1.5 is the
// largest radius DoPaint draws for ThreeDistances, so the two have to change together, or parts of
// the circle would not be refreshed.
rtl::TRectF TBeacon::GetRepaintRect(bool WithChildren, float Inflate) {
  rtl::TRectF R = TRectangle::GetRepaintRect(WithChildren, Inflate);
  if (FVisualizationMode.Contains(TBeaconVisualizationMode::ThreeDistances))
    R = rtl::TRectF::Union(R, GetScreenRect(CenteredSquare(1.5f)));
  if (FVisualizationMode.Contains(TBeaconVisualizationMode::SignalDistance))
    R = rtl::TRectF::Union(R, GetScreenRect(CenteredSquare(FSignalDistance)));
  return R;
}

void TBeacon::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  const rtl::TMatrix NodeMatrix = AParentMatrix * GetLocalMatrix();
  TScene* S = GetSceneObject();
  // The circles are given in the node's own units and scaled by this matrix, so they grow and
  // shrink with the view. Without a scene only the node's matrix applies.
  ACanvas->SetMatrix(S ? NodeMatrix * S->FViewProjectionViewportMatrix : NodeMatrix);
  FBrush.SetupBrushes(ACanvas, this);
  // The modes form a set and are tested one by one, so several can be drawn together. The filled
  // shape comes first and the outlines lie on top of it.
  if (FVisualizationMode.Contains(TBeaconVisualizationMode::SolidCircle)) {
    // With a bitmap in the brush the whole square is filled; otherwise it is a disc of radius 0.5.
    if (FBrush.GetBitmap())
      ACanvas->DrawRectangle(CenteredSquare(0.5f));
    else
      ACanvas->DrawEllipse(CenteredSquare(0.5f));
  }
  if (FVisualizationMode.Contains(TBeaconVisualizationMode::ThreeDistances)) {
    ACanvas->SetStrokeColor(0xFF000000, GetOpacity());
    ACanvas->SetStrokePattern(TStrokePattern::Solid);
    for (float HalfSide : {0.1f, 0.5f, 1.5f}) ACanvas->StrokeEllipse(CenteredSquare(HalfSide));
  }
  if (FVisualizationMode.Contains(TBeaconVisualizationMode::SignalDistance)) {
    ACanvas->SetStrokeColor(0xFFFF0000, GetOpacity());
    ACanvas->SetStrokePattern(TStrokePattern::Solid);
    ACanvas->StrokeEllipse(CenteredSquare(FSignalDistance));
  }
  // The children get the node's matrix without the view part, because they apply the view matrix
  // in their own DoPaint, as TMapPathNode does. Passing the canvas matrix would apply the view
  // twice.
  PaintChildren(ACanvas, NodeMatrix);
}

// --- Zones ------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TZone, BeaconsUnit) {
  B.Property("DescriptionList", &TZone::GetInformationItems, &TZone::SetInformationItems);
}
OV_DEFINE_CLASS(TCircularZone, BeaconsUnit) {
  B.Property("DescriptionList", &TCircularZone::GetInformationItems, &TCircularZone::SetInformationItems);
}
OV_DEFINE_CLASS(TPathZone, BeaconsUnit) {
  B.Property("DescriptionList", &TPathZone::GetInformationItems, &TPathZone::SetInformationItems);
}

// --- TMap -------------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TMap, BeaconsUnit) {
  B.Property("RepresentationDisplacement", &TMap::GetRepresentationDisplacement, &TMap::SetRepresentationDisplacement);
  B.Property("DescriptionList", &TMap::GetInformationItems, &TMap::SetInformationItems);
  B.Property("MeasureUnits", &TMap::GetMeasureUnits, &TMap::SetMeasureUnits);
}

TMap::TMap() {
  // A new map is 10 by 10 with its origin at a corner, unlike the beacon, whose origin is its
  // centre.
  FRect = rtl::TRectF(0, 0, 10, 10);
  FBrush.SetFillColor(0xFFAA99BB, this);
}

void TMap::SetInformationItems(const std::string& AValue) {
  const std::string Old = FDescriptionList;
  FDescriptionList = AValue;
  EmitPropertyChange(Self(), "DescriptionList", rtl::TValue::From(Old), rtl::TValue::From(AValue));
}

void TMap::SetMeasureUnits(TMeasureUnits AValue) {
  // An unchanged unit causes neither a repaint nor a change event, whereas SetInformationItems
  // emits its event each time.
  if (AValue == FMeasureUnits) return;
  const TMeasureUnits Old = FMeasureUnits;
  FMeasureUnits = AValue;
  Repaint();
  EmitPropertyChange(Self(), "MeasureUnits", rtl::TValue::From(Old), rtl::TValue::From(AValue));
}

// Path lists indexes into Points, which may belong to several maps. This map keeps only the
// entries that are its own and starts a new run after each stretch on another map, so no line
// bridges the gap. For Path 4, 5, 9, 6 with 9 elsewhere, the points of 4, 5 and 6 are stored and
// the runs are {0, 1} and {2}.
void TMap::HighLitCustomPath(const std::vector<TPathNodeInfo>& Points, const std::vector<int32_t>& Path) {
  FCustomPathHighLitPoints.clear();
  FCustomPathHighLitPaths.clear();
  // Set at the start and whenever the route leaves this map; the run itself is opened only at the
  // next entry that belongs here. Several foreign entries in a row therefore leave no empty runs.
  bool RunDue = true;
  rtl::TObject* Self = this;
  for (int32_t Index : Path) {
    // An index outside Points is passed over without ending the current run.
    if (Index < 0 || static_cast<std::size_t>(Index) >= Points.size()) continue;
    const TPathNodeInfo& Entry = Points[Index];
    if (!Entry.Map || rtl::GetObjectOf(Entry.Map.Get()) != Self) {
      RunDue = true;
      continue;
    }
    if (RunDue) {
      FCustomPathHighLitPaths.emplace_back();
      RunDue = false;
    }
    FCustomPathHighLitPoints.push_back(Entry.GlobalPosition);
    // Runs hold positions in FCustomPathHighLitPoints, not the indexes from Path, so DoPaint does
    // not need the caller's lists.
    FCustomPathHighLitPaths.back().push_back(static_cast<int32_t>(FCustomPathHighLitPoints.size()) - 1);
  }
  Repaint();
}

void TMap::DoPaint(const rtl::IPtr<ICanvas>& ACanvas, const rtl::TMatrix& AParentMatrix) {
  // The base paints first, so the highlighted route lies on top of what it draws.
  TRectangle::DoPaint(ACanvas, AParentMatrix);
  if (FCustomPathHighLitPaths.empty()) return;
  TScene* S = GetSceneObject();
  ACanvas->SetStrokeColor(0xFF22AA33, GetOpacity());
  ACanvas->SetStrokePattern(TStrokePattern::Solid);
  ACanvas->SetStrokeWidth(4, true);
  // The stored points are already global, so only the view matrix is set. Including the parent
  // matrix would apply the map's own placement a second time.
  ACanvas->SetMatrix(S ? S->FViewProjectionViewportMatrix : rtl::TMatrix::Identity());
  for (const auto& Run : FCustomPathHighLitPaths) {
    // A run of one point has no line to draw.
    if (Run.size() < 2) continue;
    ACanvas->BeginPath(true, false);
    ACanvas->MoveTo(FCustomPathHighLitPoints[Run[0]]);
    for (std::size_t I = 1; I < Run.size(); ++I) ACanvas->LineTo(FCustomPathHighLitPoints[Run[I]]);
    ACanvas->EndPath();
  }
}

// --- Layers and the class loader --------------------------------------------------------------------

OV_DEFINE_CLASS(TBeaconsLayer, BeaconsUnit) {}
OV_DEFINE_CLASS(TZonesLayer, BeaconsUnit) {}
OV_DEFINE_CLASS(TPathsLayer, BeaconsUnit) {}
OV_DEFINE_CLASS(TBeaconsProperties, BeaconsUnit) {}

// Returns a function that makes an object from its qualified class name, compared without regard
// to letter case, and gives null for a name not in the table. A class added to the scene needs its
// own entry here before this loader can make it.
TCreator GetDefaultClassLoader() {
  return [](const std::string& AQualifiedName, TLoadedResource& AResource) -> rtl::TObject* {
    AResource = nullptr;
    struct TEntry {
      const char* Name;
      rtl::TObject* (*Make)();
    };
    // The table is static and so is built once; its lambdas capture nothing, which lets them be
    // stored as plain function pointers.
    static const TEntry Table[] = {
        {"System.Beacon.Wardling.Scene.Classes.TScene", [] { return static_cast<rtl::TObject*>(rtl::Create<TScene>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TConnectingNodes",
         [] { return static_cast<rtl::TObject*>(rtl::Create<TConnectingNodes>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TMap", [] { return static_cast<rtl::TObject*>(rtl::Create<TMap>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TBeacon", [] { return static_cast<rtl::TObject*>(rtl::Create<TBeacon>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TPathsLayer",
         [] { return static_cast<rtl::TObject*>(rtl::Create<TPathsLayer>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TZonesLayer",
         [] { return static_cast<rtl::TObject*>(rtl::Create<TZonesLayer>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TBeaconsLayer",
         [] { return static_cast<rtl::TObject*>(rtl::Create<TBeaconsLayer>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TMapPath", [] { return static_cast<rtl::TObject*>(rtl::Create<TMapPath>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TMapPathNode",
         [] { return static_cast<rtl::TObject*>(rtl::Create<TMapPathNode>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TPathZone", [] { return static_cast<rtl::TObject*>(rtl::Create<TPathZone>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TCircularZone",
         [] { return static_cast<rtl::TObject*>(rtl::Create<TCircularZone>()); }},
        {"System.Beacon.Wardling.Scene.Beacons.TZone", [] { return static_cast<rtl::TObject*>(rtl::Create<TZone>()); }},
        {"System.Beacon.Wardling.Scene.Classes.TCamera", [] { return static_cast<rtl::TObject*>(rtl::Create<TCamera>()); }},
    };
    for (const auto& E : Table)
      if (SameTextAscii(AQualifiedName, E.Name)) return E.Make();
    return nullptr;
  };
}

namespace {
// In the order the classes are made available.
std::array<rtl::TClass, 11> BeaconClasses() {
  return {TZone::StaticClass(),          TBeacon::StaticClass(),        TMapPath::StaticClass(),
          TMap::StaticClass(),           TBeaconsLayer::StaticClass(),  TZonesLayer::StaticClass(),
          TPathsLayer::StaticClass(),    TMapPathNode::StaticClass(),   TConnectingNodes::StaticClass(),
          TCircularZone::StaticClass(),  TPathZone::StaticClass()};
}
}  // namespace

void InitializeSystemBeaconWardlingSceneBeacons() {
  for (rtl::TClass C : BeaconClasses()) rtl::RegisterClass(C);
}

// Walks the same list as the initialization, so each class registered there is unregistered here.
void FinalizeSystemBeaconWardlingSceneBeacons() {
  for (rtl::TClass C : BeaconClasses()) rtl::UnRegisterClass(C);
}

}  // namespace wardling
