/*
 * Turns the XML text of a beacon map project into a scene and paints that scene on an FMX control.
 * A new text drops the cached project data, rebuilds canvas, layer and bundle, and unserializes
 * the project; the scene is caught on the way by a handler in the scene registry, and the two
 * position markers are then added to it. Project data (maps, beacons, zones, points of interest,
 * path graph, regions to monitor) is gathered from the scene on first request and kept in a store.
 * The display options, zone highlighting, map selection and rotation work from a copy of that
 * data, whose references still lead to the live nodes. Painting needs a control to be set first,
 * and the painter class is reachable from outside only between the unit's initialization and
 * finalization.
 */
#include "beacon/components/System.Beacon.Wardling.RuntimePaint.h"

#include <thread>

#include "beacon/components/System.Beacon.Wardling.Bundle.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.FMX.h"
#include "beacon/scene/System.Beacon.Wardling.Math.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling {

OV_DEFINE_CLASS(TBeaconWardlingRuntimeMap, "System.Beacon.Wardling.RuntimePaint") {}

// Holds a function that makes a painter, not an object; it is nil before the unit is initialized
// and after it is finalized.
TBeaconWardlingRuntimeMapClass TBeaconWardlingRuntimeMap::FCurrentPainterClass = nullptr;

namespace {

// The nodes of ANode's subtree that answer T, in visit order (pre-order, edit children included).
template <class T>
std::vector<rtl::IPtr<T>> GetImplementingNodes(const rtl::IPtr<INode>& ANode) {
  return TNodeHelper::GetNodesWithSupport<T>(ANode);
}

template <class T>
rtl::IPtr<INode> NodeOf(const rtl::IPtr<T>& AIntf) {
  return rtl::Supports<INode>(AIntf);
}

// ARadius becomes the full side of the square: 10 gives -5 to 5 on both axes. The rectangle is
// centred on the origin, so a marker's displacement is the position of its centre.
rtl::TRectF MarkerRect(float ARadius) { return {-0.5f * ARadius, -0.5f * ARadius, 0.5f * ARadius, 0.5f * ARadius}; }

// The value carries the colour type's own type information instead of passing as a plain integer.
rtl::TValue ColorValue(TAlphaColor AColor) { return rtl::TValue::FromOrdinal(rtl::TypeInfoAlphaColor(), AColor); }

// A nil node is ignored, so options can be applied while there are no markers.
void SetVisible(const rtl::IPtr<INode>& ANode, bool AVisible) {
  if (!ANode) return;
  if (AVisible)
    ANode->EnableMode(TMode::Visible);
  else
    ANode->DisableMode(TMode::Visible);
}

// The scene, camera, bundle, canvas, layer and markers belong together and are replaced by a load.
// The control and the options object are plain pointers that the painter does not own, and either
// may be nil.
class TBeaconWardlingMapPainter : public TBeaconWardlingRuntimeMap {
  OV_CLASS(TBeaconWardlingMapPainter, TBeaconWardlingRuntimeMap)
public:
  TBeaconWardlingMapPainter() = default;
  ~TBeaconWardlingMapPainter() override;
  static TBeaconWardlingRuntimeMap* CreateInstance() { return new TBeaconWardlingMapPainter(); }

  // The positions are stored nowhere but in the displacement of the markers. Reading or writing
  // one without a marker raises SNoMapInfo, and a new load starts both again at the centre of the
  // scene.
  rtl::TPointF GetPathPosition() override { return Marker(FPathPosition)->GetDisplacement(); }
  void SetPathPosition(const rtl::TPointF& Value) override { MoveMarker(FPathPosition, Value); }
  rtl::TPointF GetRawPosition() override { return Marker(FPosition)->GetDisplacement(); }
  void SetRawPosition(const rtl::TPointF& Value) override { MoveMarker(FPosition, Value); }
  std::string GetXmlData() override { return FXmlData; }
  void SetXmlData(const std::string& Value) override;
  TWardlingMapOptions GetMapOptions() override { return FMapOptions; }
  void SetMapOptions(TWardlingMapOptions Value) override;
  TWardlingOptions* GetWardlingOptions() override { return FWardlingOptions; }
  void SetWardlingOptions(TWardlingOptions* Value) override;
  fmx::TControl* GetControl() override { return FControl; }
  void SetControl(fmx::TControl* Value) override;
  void SetRotation(int32_t Angle) override;
  void SetMapIndex(int32_t AValue) override;
  void ControlPaint(rtl::TObject* Sender, fmx::TCanvas* Canvas, const rtl::TRectF& ARect) override;
  void ChangeBeaconColor(const rtl::IPtr<IDesignBeacon>& ABeacon, TAlphaColor NewColor) override;
  void HighLightZone(const rtl::IPtr<IDesignZone>& AZone) override;
  void HighLightZones(const std::vector<rtl::IPtr<IDesignZone>>& AZones) override;
  TWardlingProject GetProjectInformation() override;
  TWardlingProjectStore& GetProjectStore() override { return FProjectInformation; }

private:
  // Tells only that there is XML text, not that it produced a scene; code that needs the scene or
  // the markers has to test those as well.
  bool Loaded() const { return !FXmlData.empty(); }
  // The marker, or SNoMapInfo when there is none.
  static const rtl::IPtr<IShape>& Marker(const rtl::IPtr<IShape>& AMarker);
  static void MoveMarker(const rtl::IPtr<IShape>& AMarker, const rtl::TPointF& AValue);
  void CreatedObject(const rtl::IPtr<INode>& ANewNode);
  void ReloadScene();
  void LoadXmlInBundle(const rtl::IPtr<IBundle>& ABundle, const std::string& AText);
  rtl::IPtr<IShape> CreatePositionMarker(const rtl::TRectF& ARect, TAlphaColor AColor);
  static void FitCameraToScene(const rtl::TRectF& ARect, const rtl::IPtr<IScene>& AScene,
                               const rtl::IPtr<ICamera>& ACamera);
  void ApplyMapOptions();
  void ApplyWardlingOptions();
  void BuildProjectInformation();
  void AddBeaconRegion(TWardlingProject& R, const rtl::IPtr<IDesignBeacon>& B);
  // Sets every zone of the project to 0.75 when AHighlighted says so, 0.5 otherwise.
  template <class Pred>
  void SetZoneOpacities(Pred&& AHighlighted);

  rtl::IPtr<IScene> FScene;
  rtl::IPtr<ICamera> FCamera;
  rtl::IPtr<IBundle> FBundle;
  rtl::IPtr<ICanvas> FCanvas;
  rtl::IPtr<ILayer> FLayer;
  // The rectangle of the last completed paint; ControlPaint focuses the camera again only when it
  // differs.
  rtl::TRectF FLastRect;
  rtl::IPtr<IShape> FPosition;
  rtl::IPtr<IShape> FPathPosition;
  fmx::TControl* FControl = nullptr;
  std::string FXmlData;
  // The maps in visit order as of the last build of the project data; the position in this list is
  // the map index used everywhere else.
  std::vector<rtl::IPtr<IDesignMap>> FMapList;
  // FProjectInformationLoaded is the store's IsLoaded.
  TWardlingProjectStore FProjectInformation;
  TWardlingMapOptions FMapOptions;
  // Not owned; while it is nil, new markers take the values of a default TWardlingOptions.
  TWardlingOptions* FWardlingOptions = nullptr;
  // The registry handler takes only the first scene made by this painter's own load, on its thread.
  bool FLoading = false;
  bool FSceneTaken = false;
  std::thread::id FLoadingThread;
};

OV_DEFINE_CLASS(TBeaconWardlingMapPainter, "System.Beacon.Wardling.RuntimePaint") {}

TBeaconWardlingMapPainter::~TBeaconWardlingMapPainter() {
  if (FScene) FScene->SetInvalidator(nullptr);  // the control may die before the scene
  FScene = nullptr;
  FCamera = nullptr;
  FBundle = nullptr;
  FCanvas = nullptr;
  FLayer = nullptr;
  FPosition = nullptr;
  FPathPosition = nullptr;
  FControl = nullptr;
  FMapList.clear();
  // Removes the handlers registered for this object, so the registry cannot call into a destroyed
  // painter.
  TSceneRegistry::Disconnect(this);
}

const rtl::IPtr<IShape>& TBeaconWardlingMapPainter::Marker(const rtl::IPtr<IShape>& AMarker) {
  if (!AMarker) throw rtl::Exception(SNoMapInfo);
  return AMarker;
}

// Marker raises for a nil marker before the comparison, so AMarker is set once SetDisplacement is
// reached. An unchanged position causes no write.
void TBeaconWardlingMapPainter::MoveMarker(const rtl::IPtr<IShape>& AMarker, const rtl::TPointF& AValue) {
  if (Marker(AMarker)->GetDisplacement() != AValue) AMarker->SetDisplacement(AValue);
}

// The order matters. The text is stored first because ReloadScene reads it back, and the store is
// cleared before the load because its data refers to nodes of the previous scene. ApplyMapOptions
// comes last: it builds the project data of the new scene and gives its nodes the current
// visibility. Assigning the same text again does nothing.
void TBeaconWardlingMapPainter::SetXmlData(const std::string& Value) {
  if (Value == FXmlData) return;
  FXmlData = Value;
  FProjectInformation.Clear();
  ReloadScene();
  ApplyMapOptions();
}

// The options are kept even with nothing loaded; ApplyMapOptions then returns at once, and
// SetXmlData applies them after the next load.
void TBeaconWardlingMapPainter::SetMapOptions(TWardlingMapOptions Value) {
  if (Value == FMapOptions) return;
  FMapOptions = Value;
  ApplyMapOptions();
}

// There is no test for the same object, so assigning it again after changing its fields brings the
// markers up to date. Nil leaves the markers as they are.
void TBeaconWardlingMapPainter::SetWardlingOptions(TWardlingOptions* Value) {
  FWardlingOptions = Value;
  if (FWardlingOptions) ApplyWardlingOptions();
}

void TBeaconWardlingMapPainter::SetControl(fmx::TControl* Value) {
  if (Value == FControl) return;
  FControl = Value;
  // The control may be set before the first load, when there is no layer or scene yet; ReloadScene
  // and CreatedObject then connect it themselves.
  if (FLayer) FLayer->UpdateCanvasObject(FControl ? FControl->Canvas() : nullptr);
  // Without a control the scene loses its invalidator, so no repaint reaches a control that is gone.
  if (FScene) FScene->SetInvalidator(FControl ? TFMXInvlaidator::Create(FControl) : nullptr);
}

// Runs inside UnserializeFromXMLString, as the registry reports new nodes, so FBundle must already
// be the bundle of this load.
void TBeaconWardlingMapPainter::CreatedObject(const rtl::IPtr<INode>& ANewNode) {
  if (!FLoading || FSceneTaken || std::this_thread::get_id() != FLoadingThread) return;
  rtl::IPtr<IScene> Scene = rtl::Supports<IScene>(ANewNode);
  if (!Scene) return;
  FSceneTaken = true;
  // Others may still hold the previous scene, which must no longer ask this control to repaint.
  if (FScene) FScene->SetInvalidator(nullptr);
  FScene = Scene;
  if (FControl) FScene->SetInvalidator(TFMXInvlaidator::Create(FControl));
  // A rotation set with SetRotation lives in the camera, so it does not carry over to the next
  // scene.
  FCamera = rtl::NewAs<ICamera, TCamera>();
  FScene->SetCamera(FCamera);
  FScene->SetBundle(FBundle);
}

void TBeaconWardlingMapPainter::ReloadScene() {
  // The handler is registered for this load only: scenes made elsewhere never become the painter's.
  const TCreatedObjectEvent Handler = rtl::MakeMethod(this, &TBeaconWardlingMapPainter::CreatedObject);
  TSceneRegistry::Connect(Handler);
  FLoading = true;
  FSceneTaken = false;
  FLoadingThread = std::this_thread::get_id();
  // The destructor ends the load on every way out, including the early return and an exception
  // from parsing, so the handler never stays connected.
  struct TEndLoad {
    TBeaconWardlingMapPainter* Self;
    TCreatedObjectEvent Handler;
    ~TEndLoad() {
      Self->FLoading = false;
      TSceneRegistry::Disconnect(Handler);
    }
  } EndLoad{this, Handler};
  FCanvas = CreateFMXCanvas();
  FLayer = rtl::NewAs<ILayer, TFMXLayer>();
  if (FControl) FLayer->UpdateCanvasObject(FControl->Canvas());
  // Must come before the XML is read, because CreatedObject hands this bundle to the scene as soon
  // as the scene appears.
  FBundle = CreateBundleForCanvas(FCanvas);
  LoadXmlInBundle(FBundle, GetXmlData());
  // FCamera was created together with FScene in CreatedObject, so testing the scene covers both.
  if (FControl && FScene) FitCameraToScene(FControl->LocalRect(), FScene, FCamera);
  // Markers of an earlier scene must not survive here; with nil markers the position properties
  // raise SNoMapInfo.
  if (!Loaded() || !FScene) {
    FPosition = nullptr;
    FPathPosition = nullptr;
    return;
  }
  const float RawRadius = FWardlingOptions ? FWardlingOptions->GetRawPositionRadius() : TWardlingOptions().GetRawPositionRadius();
  const float PathRadius = FWardlingOptions ? FWardlingOptions->GetPathPositionRadius() : TWardlingOptions().GetPathPositionRadius();
  const TAlphaColor RawColor = FWardlingOptions ? FWardlingOptions->GetRawPositionColor() : TWardlingOptions().GetRawPositionColor();
  const TAlphaColor PathColor = FWardlingOptions ? FWardlingOptions->GetPathPositionColor() : TWardlingOptions().GetPathPositionColor();
  FPosition = CreatePositionMarker(MarkerRect(RawRadius), RawColor);
  FPathPosition = CreatePositionMarker(MarkerRect(PathRadius), PathColor);
}

// The text is unserialized in two steps: the outer XML fills the bundle, and the bundle's
// "project" string is itself XML that describes the scene's objects. An empty text leaves the
// bundle empty and creates nothing.
void TBeaconWardlingMapPainter::LoadXmlInBundle(const rtl::IPtr<IBundle>& ABundle, const std::string& AText) {
  if (AText.empty()) return;
  ABundle->UnserializeFromXML(AText);
  const std::string Project = ABundle->GetStringForKey("project");
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  // The scene reaches the painter through the registry handler only.
  UnserializeFromXMLString(Object, Intf, Project, {GetDefaultClassLoader()});
}

// Needs FScene, which ReloadScene has checked before calling. The marker becomes a child of the
// scene and starts at its centre: a scene from 0,0 to 200,100 puts it at 100,50.
rtl::IPtr<IShape> TBeaconWardlingMapPainter::CreatePositionMarker(const rtl::TRectF& ARect, TAlphaColor AColor) {
  const rtl::IPtr<IShape> Marker = rtl::NewAs<IShape, TEllipse>();
  Marker->SetRect(ARect);
  Marker->SetParent(NodeOf(FScene));
  const rtl::TRectF S = FScene->GetRect();
  Marker->SetDisplacement({(S.Left + S.Right) * 0.5f, (S.Top + S.Bottom) * 0.5f});
  Marker->SetProperty("FillColor", ColorValue(AColor));
  return Marker;
}

// Places the camera on the centre of the scene with a frustum of the scene's size around it. For a
// scene from 0,0 to 200,100 the displacement is 100,50 and the frustum runs from -100,-50 to
// 100,50.
void TBeaconWardlingMapPainter::FitCameraToScene(const rtl::TRectF& ARect, const rtl::IPtr<IScene>& AScene,
                                                 const rtl::IPtr<ICamera>& ACamera) {
  const rtl::TRectF S = AScene->GetRect();
  AScene->GetViewport()->SetScreenSize(ARect.Width(), ARect.Height());
  ACamera->SetDisplacement({(S.Left + S.Right) * 0.5f, (S.Top + S.Bottom) * 0.5f});
  ACamera->SetFrustum({-0.5f * S.Width(), -0.5f * S.Height(), 0.5f * S.Width(), 0.5f * S.Height()});
  TCameraHelper::FocusRect(ACamera, AScene, S, 1.01f);
}

// A missing control raises even when there is nothing to paint, while a nil canvas raises only
// when there is a scene. The layer is pointed at the canvas passed in, which replaces the one
// taken from the control earlier.
void TBeaconWardlingMapPainter::ControlPaint(rtl::TObject*, fmx::TCanvas* Canvas, const rtl::TRectF& ARect) {
  if (!FControl) throw rtl::Exception(SControlNotSet);
  if (!FScene) return;
  if (!Canvas) throw rtl::Exception(SNilCanvas);
  FLayer->UpdateCanvasObject(Canvas);
  // Focusing on the whole scene happens only when the rectangle changes. Doing it at each paint
  // would undo the focus on a single map that SetMapIndex and SetRotation set; a resize does
  // return the view to the whole scene.
  if (ARect.Left != FLastRect.Left || ARect.Top != FLastRect.Top || ARect.Right != FLastRect.Right ||
      ARect.Bottom != FLastRect.Bottom) {
    FScene->GetViewport()->SetScreenSize(ARect.Width(), ARect.Height());
    TCameraHelper::FocusRect(FCamera, FScene, FScene->GetRect(), 1.01f);
  }
  FLayer->UpdateCanvasObject(Canvas);
  FScene->PaintScene(FLayer, FCanvas);
  // Recorded only after the scene is painted, so if painting raises, the next call focuses again.
  FLastRect = ARect;
}

// Changes the nodes of all maps, not just the current one, so a later change of map needs no
// second pass. Without loaded text it does nothing.
void TBeaconWardlingMapPainter::ApplyMapOptions() {
  if (!Loaded()) return;
  const TWardlingProject R = GetProjectInformation();
  TBeaconVisualizationSet Mode;
  // The signal distance depends on ShowBeacons: ShowBeaconSignal alone leaves the set empty, and
  // the beacons get no visualization mode.
  if (FMapOptions.Contains(TWardlingMapOption::ShowBeacons)) {
    Mode.Include(TBeaconVisualizationMode::SolidCircle);
    if (FMapOptions.Contains(TWardlingMapOption::ShowBeaconSignal)) Mode.Include(TBeaconVisualizationMode::SignalDistance);
  }
  const bool ShowZones = FMapOptions.Contains(TWardlingMapOption::ShowZones);
  const bool ShowPaths = FMapOptions.Contains(TWardlingMapOption::ShowPaths);
  for (const auto& M : R.Maps) {
    for (const auto& B : M.BeaconList)
      if (auto Beacon = rtl::Supports<IBeacon>(B.DesignBeacon)) Beacon->SetVisualizationMode(Mode);
    for (const auto& Z : M.Zones)
      if (auto Zone = rtl::Supports<IZone>(Z)) SetVisible(NodeOf(Zone), ShowZones);
    // The paths are not taken from the project data, so they are searched for in each map's
    // subtree.
    for (const auto& P : GetImplementingNodes<IMapPath>(NodeOf(M.Map))) SetVisible(NodeOf(P), ShowPaths);
  }
  SetVisible(NodeOf(FPosition), FMapOptions.Contains(TWardlingMapOption::ShowPosition));
  SetVisible(NodeOf(FPathPosition), FMapOptions.Contains(TWardlingMapOption::ShowPositionInPath));
  if (FControl) FControl->Repaint();
}

// The caller must have checked that FWardlingOptions is set. Without markers nothing happens,
// since the next load reads colours and radii from the options itself. The new rectangles are
// again centred on the origin, so the markers keep their positions.
void TBeaconWardlingMapPainter::ApplyWardlingOptions() {
  if (!Loaded() || !FPosition || !FPathPosition) return;
  FPosition->SetProperty("FillColor", ColorValue(FWardlingOptions->GetRawPositionColor()));
  FPathPosition->SetProperty("FillColor", ColorValue(FWardlingOptions->GetPathPositionColor()));
  FPosition->SetRect(MarkerRect(FWardlingOptions->GetRawPositionRadius()));
  FPathPosition->SetRect(MarkerRect(FWardlingOptions->GetPathPositionRadius()));
  if (FControl) FControl->Repaint();
}

// A beacon that does not answer IBeacon is ignored.
void TBeaconWardlingMapPainter::ChangeBeaconColor(const rtl::IPtr<IDesignBeacon>& ABeacon, TAlphaColor NewColor) {
  if (auto Beacon = rtl::Supports<IBeacon>(ABeacon)) Beacon->SetProperty("FillColor", ColorValue(NewColor));
}

template <class Pred>
void TBeaconWardlingMapPainter::SetZoneOpacities(Pred&& AHighlighted) {
  const TWardlingProject R = GetProjectInformation();
  for (const auto& M : R.Maps)
    for (const auto& Z : M.Zones)
      if (auto Zone = rtl::Supports<IZone>(Z)) Zone->SetOpacity(AHighlighted(Z) ? 0.75f : 0.5f);
}

// Zones are compared by interface pointer, not by name. The other zones are set back to 0.5, so an
// earlier highlight does not remain.
void TBeaconWardlingMapPainter::HighLightZone(const rtl::IPtr<IDesignZone>& AZone) {
  SetZoneOpacities([&](const rtl::IPtr<IDesignZone>& Z) { return Z.Get() == AZone.Get(); });
}

// An empty list matches nothing and so clears the highlight of all zones.
void TBeaconWardlingMapPainter::HighLightZones(const std::vector<rtl::IPtr<IDesignZone>>& AZones) {
  SetZoneOpacities([&](const rtl::IPtr<IDesignZone>& Z) {
    for (const auto& A : AZones)
      if (A.Get() == Z.Get()) return true;
    return false;
  });
}

// Selecting the current map returns before the range check and does not focus the camera again.
// With three maps, 0 to 2 are accepted and 3 raises SNotValidMapIndex before any node is touched.
void TBeaconWardlingMapPainter::SetMapIndex(int32_t AValue) {
  if (!Loaded()) throw rtl::Exception(SNoMapInfo);
  const TWardlingProject R = GetProjectInformation();
  if (AValue == R.CurrentMapIndex) return;
  if (AValue < 0 || static_cast<std::size_t>(AValue) >= R.Maps.size())
    throw rtl::Exception(rtl::Format(SNotValidMapIndex, AValue));
  const int32_t Current = R.CurrentMapIndex;
  if (Current >= 0 && static_cast<std::size_t>(Current) < R.Maps.size())
    if (auto Map = rtl::Supports<IMap>(R.Maps[Current].Map)) NodeOf(Map)->DisableModes({TMode::Visible, TMode::Active});
  if (auto Map = rtl::Supports<IMap>(R.Maps[AValue].Map)) NodeOf(Map)->EnableModes({TMode::Visible, TMode::Active});
  // R is only a copy, so the new index has to be written to the store itself; R still holds the
  // old one.
  FProjectInformation.Locked([&](TWardlingProject& P) { P.SetCurrentMapIndex(AValue); });
  TCameraHelper::FocusRect(FCamera, FScene, R.Maps[AValue].Map->GetGlobalRect(), 1.0f);
}

void TBeaconWardlingMapPainter::SetRotation(int32_t Angle) {
  if (FXmlData.empty()) throw rtl::Exception(SNoMapInfo);
  if (Angle < -180 || Angle > 180) throw rtl::Exception(SInvalidAngle);
  if (!FCamera) throw rtl::Exception(SNoMapInfo);
  const TWardlingProject R = GetProjectInformation();
  FCamera->SetRotation(DegreesToRadians(static_cast<float>(Angle)));
  // A negative index turns into a very large unsigned number, so the single comparison with the
  // size rejects it too.
  const auto Index = static_cast<std::size_t>(R.CurrentMapIndex);
  if (Index < R.Maps.size() && R.Maps[Index].Map)
    TCameraHelper::FocusRect(FCamera, FScene, R.Maps[Index].Map->GetGlobalRect(), 1.0f);
}

// Builds the data on the first call after a load and answers from the store afterwards. Without
// text or scene it returns an empty project and does not store it, so a later call tries again.
// Callers get a copy: changing its fields does not change the store.
TWardlingProject TBeaconWardlingMapPainter::GetProjectInformation() {
  if (FProjectInformation.IsLoaded()) return FProjectInformation.Snapshot();
  if (!Loaded() || !FScene) return {};
  BuildProjectInformation();
  return FProjectInformation.Snapshot();
}

// Collects everything in a local project and hands it to the store in the last step, so an
// exception on the way leaves no half-filled data there. It also changes the scene, by switching
// map modes.
void TBeaconWardlingMapPainter::BuildProjectInformation() {
  TWardlingProject R;
  R.ProjectName = FScene->GetName();
  std::vector<TPathEdge> Edges;
  GetAllPaths(FScene, R.GlobalPath, Edges);
  std::vector<TPathPoint> Points;
  Points.reserve(R.GlobalPath.size());
  for (const auto& E : R.GlobalPath) {
    // A path entry without a node still counts: it uses its own global position and gets an empty
    // name and description.
    const rtl::TPointF Centre = E.Node ? E.Node->GetCenterInGlobalSpace() : E.GlobalPosition;
    R.PoiList.AddPOI({E.Node ? E.Node->GetName() : std::string(), Centre,
                      StringToDescriptionList(E.Node ? E.Node->GetInformationItems() : std::string()), E.MapIndex,
                      TPOIType::poiPathNode});
    // One point is added per entry of GlobalPath, in the same order, so both lists share their
    // indexes.
    Points.push_back({Centre, E.MapIndex});
  }
  R.Graph.Initialize(std::move(Points), std::move(Edges));
  FMapList = GetImplementingNodes<IDesignMap>(NodeOf(FScene));
  R.Maps.resize(FMapList.size());
  R.RegionsToMonitorize.clear();
  for (std::size_t I = 0; I < FMapList.size(); ++I) {
    TWardlingMap& M = R.Maps[I];
    M.Map = FMapList[I];
    const rtl::IPtr<INode> MapNode = NodeOf(FMapList[I]);
    const auto Index = static_cast<int32_t>(I);
    for (const auto& B : GetImplementingNodes<IDesignBeacon>(MapNode)) M.BeaconList.push_back({nullptr, B, 0});
    for (const auto& Entry : M.BeaconList) {
      const auto& B = Entry.DesignBeacon;
      AddBeaconRegion(R, B);
      R.PoiList.AddPOI({B->GetName(), B->GetCenterInGlobalSpace(), StringToDescriptionList(B->GetInformationItems()),
                        Index, TPOIType::poiBeacon});
    }
    M.Zones = GetImplementingNodes<IDesignZone>(MapNode);
    for (const auto& Z : M.Zones)
      R.PoiList.AddPOI({Z->GetName(), Z->GetCenterInGlobalSpace(), StringToDescriptionList(Z->GetInformationItems()),
                        Index, TPOIType::poiZone});
  }
  // Brings the nodes in line with the index 0 set below: the first map becomes visible and active,
  // the others neither.
  for (std::size_t I = 0; I < R.Maps.size(); ++I)
    if (auto Map = rtl::Supports<IMap>(R.Maps[I].Map)) {
      if (I == 0)
        NodeOf(Map)->EnableModes({TMode::Visible, TMode::Active});
      else
        NodeOf(Map)->DisableModes({TMode::Visible, TMode::Active});
    }
  R.SetCurrentMapIndex(0);  // a scene without any map is refused here, and nothing is cached
  FProjectInformation.Assign(std::move(R));
}

// Keeps the region list short by widening a region instead of adding one per beacon. When the
// kinds match, a region for GUID X, major 1, minor 5 that meets a beacon X, 1, 6 is rebuilt
// without a minor; one that meets a beacon with major 2 is rebuilt from the GUID alone. A beacon
// that matches no region gets its own, as narrow as its identifiers allow.
void TBeaconWardlingMapPainter::AddBeaconRegion(TWardlingProject& R, const rtl::IPtr<IDesignBeacon>& B) {
  using bluetooth::TKindofBeacon;
  const TKindofBeacon Kind = B->GetKindofBeacon();
  bool Found = false;
  for (auto& G : R.RegionsToMonitorize) {
    if (G.KindofBeacon != Kind) continue;
    if (Kind == TKindofBeacon::Eddystones) {
      if (B->GetEddyNamespace() != G.GetNamespace()) continue;
      // A second instance in the same namespace widens the region to the whole namespace; an equal
      // instance leaves it as it is.
      if (G.GetInstance() != B->GetEddyInstance()) G.InitializeEddystone(B->GetEddyNamespace());
      Found = true;
    } else {
      if (B->GetGUID() != G.GUID) continue;
      if (B->GetMajor() != G.Major)
        G.InitializeID(G.GUID, TKindofBeacon::iBAltBeacons, B->GetMID());
      else
        G.InitializeID(G.GUID, G.Major, TKindofBeacon::iBAltBeacons, B->GetMID());
      Found = true;
    }
  }
  if (Found) return;
  bluetooth::TBeaconsRegion G;
  G.KindofBeacon = Kind;
  if (Kind == TKindofBeacon::Eddystones)
    G.InitializeEddystone(B->GetEddyNamespace(), B->GetEddyInstance());
  else
    G.InitializeID(B->GetGUID(), B->GetMajor(), B->GetMinor(), TKindofBeacon::iBAltBeacons, B->GetMID());
  R.RegionsToMonitorize.push_back(G);
}

}  // namespace

// Must run before a painter is requested through FCurrentPainterClass.
void InitializeSystemBeaconWardlingRuntimePaint() {
  TBeaconWardlingRuntimeMap::FCurrentPainterClass = &TBeaconWardlingMapPainter::CreateInstance;
}

// Stops new painters from being made through the variable; existing ones are not affected.
void FinalizeSystemBeaconWardlingRuntimePaint() { TBeaconWardlingRuntimeMap::FCurrentPainterClass = nullptr; }

}  // namespace wardling
