/*
 * Builds the stored project that the map component's tests load: one scene with three maps side by
 * side, filled by small helpers that add one item each in a layer of its own. The finished scene
 * is written to XML, and that text is put into a bundle under the name "project", whose own XML is
 * the result. Names, order and coordinates are fixed, and the tests rely on them.
 */
#include "MapProjectSupport.h"

#include <vector>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"

namespace wardling::test {

namespace {

// The cast selects the INode base explicitly, and the new pointer shares ownership with P.
template <class T>
rtl::IPtr<INode> AsNode(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

rtl::IPtr<TMap> AddMap(const rtl::IPtr<TScene>& AScene, const std::string& AName, float AX) {
  const auto Map = rtl::New<TMap>();
  Map->SetName(AName);
  Map->SetRect({0, 0, 40, 20});
  // Maps are 40 wide and placed at 0, 100 and 200, so they never overlap in the scene.
  Map->SetDisplacement({AX, 0});
  Map->SetMeasureUnits(TMeasureUnits::Meters);
  AScene->AddChild(AsNode(Map));
  return Map;
}

void AddBeacon(const rtl::IPtr<TMap>& AMap, const std::string& AName, rtl::TPointF AAt, int32_t AMajor, int32_t AMinor) {
  const auto Layer = rtl::New<TBeaconsLayer>();
  AMap->AddChild(AsNode(Layer));
  const auto B = rtl::New<TBeacon>();
  B->SetName(AName);
  B->SetGUID(MapProjectUuid);
  B->SetMajor(AMajor);
  B->SetMinor(AMinor);
  B->SetDisplacement(AAt);
  Layer->AddChild(AsNode(B));
}

void AddZone(const rtl::IPtr<TMap>& AMap, const std::string& AName, const rtl::TRectF& ARect) {
  const auto Layer = rtl::New<TZonesLayer>();
  AMap->AddChild(AsNode(Layer));
  const auto Z = rtl::New<TZone>();
  Z->SetName(AName);
  Z->SetRect(ARect);
  Layer->AddChild(AsNode(Z));
}

}  // namespace

void AddPath(const rtl::IPtr<TMap>& AMap, const std::vector<rtl::TPointF>& APoints, const std::string& Prefix) {
  const auto Layer = rtl::New<TPathsLayer>();
  AMap->AddChild(AsNode(Layer));
  const auto Path = rtl::New<TMapPath>();
  Layer->AddChild(AsNode(Path));
  for (const auto& P : APoints) Path->AddControlPoint(P);
  // Links neighbours, so three points give two segments. The points must exist first, as they are
  // addressed by index, and an empty list links nothing.
  for (int32_t I = 0; I + 1 < static_cast<int32_t>(APoints.size()); ++I) Path->ConnectControlPoints(I, I + 1);
  for (int32_t I = 0; I < static_cast<int32_t>(APoints.size()); ++I)
    Path->GetControlPointNode(I)->SetName(Prefix + std::to_string(I));
}

std::string MakeMapProjectText() {
  const auto Scene = rtl::New<TScene>();
  Scene->SetName("Test project");
  const auto Ground = AddMap(Scene, "Ground", 0);
  AddPath(Ground, {{2, 10}, {20, 10}, {38, 10}}, "g");
  AddBeacon(Ground, "G1", {2, 2}, 1, 1);
  AddBeacon(Ground, "G2", {38, 2}, 1, 2);
  AddBeacon(Ground, "G3", {20, 18}, 1, 3);
  AddZone(Ground, "West", {0, 0, 20, 20});
  // Overlaps West from 15 to 20 and East from 20 to 25, which gives positions that lie in two
  // zones.
  AddZone(Ground, "Middle", {15, 0, 25, 20});
  AddZone(Ground, "East", {20, 0, 40, 20});
  const auto First = AddMap(Scene, "First", 100);
  // First gets a beacon but no path, so no route can lead there.
  AddBeacon(First, "F1", {20, 10}, 2, 1);
  const auto Second = AddMap(Scene, "Second", 200);
  AddPath(Second, {{2, 10}, {38, 10}}, "s");
  AddBeacon(Second, "S1", {20, 10}, 3, 1);
  const std::string Xml = SerializeToXML(Scene.Get(), {"RefCount", "Parent"});
  const rtl::IPtr<IBundle> Bundle = CreateBundleForCanvas(CreateFMXCanvas());
  Bundle->AddString("project", Xml, false);
  return Bundle->SerializeToXML();
}

}  // namespace wardling::test
