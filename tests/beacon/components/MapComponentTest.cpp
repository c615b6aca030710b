// The run-time map painter and the map component on a stored three-map project: loading, map
// switching, markers and zone highlights in pixels, the life cycle and its order, the map-change
// check, zones, routes, beacon colours, and a threaded run on the simulated radio world.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BeaconUnitsTest.h"
#include "MapProjectSupport.h"
#include "beacon/components/System.Beacon.Wardling.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "bluetooth/BluetoothLE.h"
#include "bluetooth/RadioWorld.h"
#include "fmx/Graphics.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"

namespace wardling {

// Lets the tests call the component's inner steps directly, so that a tick, a map check or a radio
// event happens at a chosen moment, without a timer or a scan. It stands outside the unnamed
// namespace because a type in there would be a different one from any wardling type of this name
// declared in a header.
struct TBeaconMapWardlingTestAccess {
  static void Tick(TCustomBeaconMapWardling& C) { C.UpdateBeaconsPositionCalculator(nullptr); }
  static void CheckMapChange(TCustomBeaconMapWardling& C) { C.CheckMapChange(); }
  // Tests give positions in the map's metres, and the component's handler takes hundredths of
  // them, so {10, 5} goes in as {1000, 500}.
  static void Estimate(TCustomBeaconMapWardling& C, rtl::TPointF ARaw, rtl::TPointF APath) {
    C.OnEstimatePosition(ARaw * 100.0f, APath * 100.0f);
  }
  // The beacon is passed both as the one that entered and as the whole list of beacons in sight.
  static void Enter(TCustomBeaconMapWardling& C, const rtl::IPtr<bluetooth::IBeacon>& B) {
    C.BeaconEnterEvent(nullptr, B, {B});
  }
  static void Proximity(TCustomBeaconMapWardling& C, const rtl::IPtr<bluetooth::IBeacon>& B,
                        bluetooth::TBeaconProximity P) {
    C.BeaconProximityChangeEvent(nullptr, B, P);
  }
  static std::vector<TPositionCalculator*> Calculators(TCustomBeaconMapWardling& C) { return C.FPositionCalculator; }
  static TBeaconWardlingRuntimeMap& Painter(TCustomBeaconMapWardling& C) { return *C.FRuntimeMap; }
};

namespace {

using Access = TBeaconMapWardlingTestAccess;
using bluetooth::TBeaconProximity;

// Makes a radio beacon with the project's identifier, so that major and minor alone decide which
// stored beacon it matches. The default distance of -1 stands for one not measured yet.
rtl::IPtr<bluetooth::TReportedBeacon> Reported(int32_t AMajor, int32_t AMinor, double ADistance = -1) {
  auto B = rtl::New<bluetooth::TReportedBeacon>(bluetooth::TKindofBeacon::iBeacons, test::MapProjectUuid,
                                                static_cast<uint16_t>(AMajor), static_cast<uint16_t>(AMinor));
  B->SetDistance(ADistance);
  return B;
}

// Records the component's events in the order they come, with the thread they come on.
struct TRecorder {
  std::vector<std::string> Log;
  // The answer MapChange gives to the component. When it is false the change is refused, but the
  // request is logged all the same.
  bool AllowChange = true;
  bool OffMainThread = false;
  int32_t Estimates = 0;
  rtl::TPointF LastRaw, LastPath;

  // The log has no lock, so it depends on the events coming on the main thread. A call from
  // another thread is remembered in OffMainThread, which the threaded test checks at the end.
  void Note(const std::string& AText) {
    if (!rtl::IsMainThread()) OffMainThread = true;
    Log.push_back(AText);
  }
  void ZoneEnter(rtl::TObject*, const rtl::IPtr<IDesignZone>& Z) { Note("enter " + Z->GetName()); }
  void ZoneExit(rtl::TObject*, const rtl::IPtr<IDesignZone>& Z) { Note("exit " + Z->GetName()); }
  void MapChange(rtl::TObject*, int32_t From, int32_t To, bool& Allow) {
    Note("change " + std::to_string(From) + "->" + std::to_string(To));
    Allow = AllowChange;
  }
  void Arrived(rtl::TObject*, const TBeaconWardlingPOI& P) { Note("arrived " + P.Name); }
  // Counts estimates instead of logging them, so that the expected zone and arrival logs hold
  // nothing but those events.
  void Estimated(const rtl::TPointF& Raw, const rtl::TPointF& Path) {
    if (!rtl::IsMainThread()) OffMainThread = true;
    ++Estimates;
    LastRaw = Raw;
    LastPath = Path;
  }
  void BeaconEnter(rtl::TObject*, const TWardlingBeacon& B) { Note("beacon " + B.DesignBeacon->GetName()); }
  // Takes over the calculation by setting AManaged and answers in hundredths: {1000, 500} is the
  // point {10, 5} on the map.
  void Managed(rtl::TObject*, const TWardlingBeacons&, const TParticleFilterOptions&, rtl::TRectF, const TPathSegments&,
               bool& AManaged, rtl::TPointF& ANew, rtl::TPointF& ANewPath) {
    AManaged = true;
    ANew = {1000, 500};
    ANewPath = {1000, 1000};
  }
};

// Gives each test the project text and at most one component, which is held here so that a test
// can also destroy it halfway.
class MapComponent : public test::BeaconUnitsTest {
protected:
  void SetUp() override {
    test::BeaconUnitsTest::SetUp();
    InitializeSystemBeaconWardlingPositionCalculator();
    InitializeSystemBeaconWardling();
    Text = test::MakeMapProjectText();
  }
  void TearDown() override {
    // The component goes first, because its destructor frees the position calculators and that has
    // to happen before their unit is finalized.
    Component.reset();
    FinalizeSystemBeaconWardlingPositionCalculator();
    test::BeaconUnitsTest::TearDown();
  }
  // A component made in code, its project set through XMLMap.
  TCustomBeaconMapWardling& Make() {
    // The new component is built before the assignment destroys the former one. A reference
    // returned by an earlier call is dead after this line.
    Component = std::make_unique<TBeaconMapWardling>();
    Component->SetXMLMap(Text);
    return *Component;
  }
  std::string Text;
  std::unique_ptr<TBeaconMapWardling> Component;
};

TEST_F(MapComponent, PainterLoadsTheProjectAndSwitchesMaps) {
  auto& C = Make();
  TBeaconWardlingRuntimeMap& P = Access::Painter(C);
  // R is a copy of the record, but its maps are references to the painter's own objects. The
  // visibility checks after SetMapIndex therefore see the change through R, while the current
  // index has to be fetched again.
  const TWardlingProject R = P.GetProjectInformation();
  EXPECT_EQ(R.ProjectName, "Test project");
  ASSERT_EQ(R.Maps.size(), 3u);
  auto Visible = [&](std::size_t I) {
    return rtl::Supports<INode>(R.Maps[I].Map)->GetMode().Contains(TMode::Visible);
  };
  EXPECT_TRUE(Visible(0));
  EXPECT_FALSE(Visible(1));
  EXPECT_FALSE(Visible(2));
  // Points of interest: the path nodes, then per map its beacons and its zones.
  std::vector<std::string> Names;
  for (const auto& Poi : R.PoiList.PoiList) Names.push_back(Poi.Name);
  EXPECT_EQ(Names, (std::vector<std::string>{"g0", "g1", "g2", "s0", "s1", "G1", "G2", "G3", "West", "Middle",
                                             "East", "F1", "S1"}));
  // Two beacons of one major monitor that major; every map's identifier once.
  ASSERT_EQ(R.RegionsToMonitorize.size(), 1u);
  EXPECT_EQ(R.RegionsToMonitorize[0].Major, bluetooth::RegionAny);  // majors 1, 2, 3: the whole identifier

  C.SetMapIndex(2);
  EXPECT_FALSE(Visible(0));
  EXPECT_TRUE(Visible(2));
  EXPECT_EQ(C.GetMapIndex(), 2);
  EXPECT_EQ(C.GetProjectInformation().CurrentMapIndex, 2);
  try {
    // With three maps the valid indices are 0 to 2, so 3 is the first one refused.
    C.SetMapIndex(3);
    FAIL();
  } catch (const rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "3 is not a valid map index");
  }
  // The limits belong to the range: 180 is accepted, and one degree beyond on either side throws.
  EXPECT_THROW(C.SetRotation(181), rtl::Exception);
  EXPECT_THROW(C.SetRotation(-181), rtl::Exception);
  EXPECT_NO_THROW(C.SetRotation(180));
  // The same text again keeps the record, bindings included.
  C.GetBeaconManager();
  Access::Enter(C, Reported(1, 1, 2.0));
  C.SetXMLMap(Text);
  EXPECT_TRUE(C.GetProjectInformation().Maps[0].BeaconList[0].BTBeacon);
}

TEST_F(MapComponent, PainterMessagesWithoutProjectControlOrCanvas) {
  InitializeSystemBeaconWardlingRuntimePaint();
  // The painter is made through the registered class, not by naming one. The caller owns the
  // result, and the deleter releases it with Free.
  std::unique_ptr<TBeaconWardlingRuntimeMap, rtl::TObjectFree> P(TBeaconWardlingRuntimeMap::FCurrentPainterClass());
  // Runs a call and returns the text of its exception, or "no error", so that each refusal below
  // is one comparison.
  auto Message = [](auto&& F) {
    try {
      F();
    } catch (const rtl::Exception& E) {
      return E.Message();
    }
    return std::string("no error");
  };
  EXPECT_EQ(Message([&] { P->GetRawPosition(); }), "There is no map information loaded");
  // Index 0 would be valid in a loaded project. The missing project is reported before the index
  // is looked at, and the same goes for the angle below.
  EXPECT_EQ(Message([&] { P->SetMapIndex(0); }), "There is no map information loaded");
  EXPECT_EQ(Message([&] { P->SetRotation(0); }), "There is no map information loaded");
  // Control, project and canvas are all absent here, and the control is the one reported. The next
  // steps supply one at a time: with a control but no scene the paint returns quietly, and with a
  // scene the null canvas is refused.
  EXPECT_EQ(Message([&] { P->ControlPaint(nullptr, nullptr, {0, 0, 10, 10}); }), "Control property has not been set");
  std::unique_ptr<fmx::TControl, rtl::TObjectFree> Control(new fmx::TControl(nullptr));
  P->SetControl(Control.get());
  P->ControlPaint(nullptr, nullptr, {0, 0, 10, 10});  // no scene yet: nothing
  P->SetXmlData(Text);
  EXPECT_EQ(Message([&] { P->ControlPaint(nullptr, nullptr, {0, 0, 10, 10}); }), "Cannot paint to a nil canvas");
  EXPECT_EQ(Message([&] { P->SetRotation(-181); }), "Angle should be between -180 and 180 degrees");
  // The maps are children of one scene, so the parent of the first map is the scene that holds
  // them all.
  const auto Scene = rtl::Supports<IScene>(rtl::Supports<INode>(P->GetProjectInformation().Maps[0].Map)->GetParent());
  // This rectangle is read after the markers joined the scene, so it may differ a little from the
  // one used for placing. The checks below allow a difference of 1 for that.
  const rtl::TRectF S = Scene->GetRect();
  // Placed at the centre of the scene's rectangle as it was before the markers joined it.
  EXPECT_NEAR(P->GetRawPosition().X, (S.Left + S.Right) / 2, 1.0);
  EXPECT_NEAR(P->GetRawPosition().Y, (S.Top + S.Bottom) / 2, 1.0);
}

// Paints the component's control into a bitmap and answers pixels at global scene points.
struct TPicture {
  TPicture(fmx::TControl* AControl, TBeaconWardlingRuntimeMap* APainter) : Control(AControl), Painter(APainter) {}
  // Has the same size as the control in the pixel test, so one unit of the control is one pixel.
  fmx::TBitmap Bitmap{400, 200};
  fmx::TControl* Control;
  TBeaconWardlingRuntimeMap* Painter;
  void Paint() {
    // White removes the previous picture, so that a pixel read later cannot come from an earlier
    // paint.
    Bitmap.Clear(0xFFFFFFFF);
    Control->PaintTo(Bitmap.Canvas(), {0, 0, 400, 200});
  }
  // Converts a scene point to a pixel with the viewport as it is now, so it must be called after
  // Paint. Any map would lead to the shared scene. Ground has no displacement, so its own
  // coordinates are also global ones.
  uint32_t At(rtl::TPointF AGlobal) {
    const auto Scene = rtl::Supports<IScene>(rtl::Supports<INode>(Painter->GetProjectInformation().Maps[0].Map)->GetParent());
    const rtl::TPointF V = Scene->GlobalSpaceToViewportSpace(Scene->GetViewport(), AGlobal);
    return Bitmap.Pixel(static_cast<int>(V.X), static_cast<int>(V.Y));
  }
};

TEST_F(MapComponent, MarkersAndZoneHighlightsInPixels) {
  auto& C = Make();
  std::unique_ptr<fmx::TControl, rtl::TObjectFree> Control(new fmx::TControl(nullptr));
  Control->SetSize(400, 200);
  C.SetPaintControl(Control.get());  // set at run time: hooked
  C.SetMapOptions({TWardlingMapOption::ShowPosition, TWardlingMapOption::ShowPositionInPath,
                   TWardlingMapOption::ShowZones, TWardlingMapOption::HighlightZones});
  TPicture Pic(Control.get(), &Access::Painter(C));
  Pic.Paint();  // fits the whole scene; then Ground fills the picture
  // Map 0 is current from the start, so going to 2 and back makes this a real change of map.
  // Ground's 40 by 20 units then cover 400 by 200 pixels, ten pixels for each unit.
  C.SetMapIndex(2);
  C.SetMapIndex(0);
  Access::Estimate(C, {10, 5}, {10, 10});
  Pic.Paint();
  EXPECT_EQ(Pic.At({10, 5}), 0xFF000000u);   // the raw marker, black
  EXPECT_EQ(Pic.At({10, 10}), 0xFF8A2BE2u);  // the path marker, blue-violet
  // Both samples lie in one zone each, outside Middle (15 to 25), and away from the markers and
  // the path at height 10. Nothing but the zone highlight can make them differ.
  const uint32_t Highlighted = Pic.At({5, 15});  // inside West, which holds the estimate
  const uint32_t Plain = Pic.At({35, 15});       // East
  // The two colours are compared with each other and not with fixed values. Once the estimate has
  // moved to East they must have changed places exactly.
  EXPECT_NE(Highlighted, Plain);
  Access::Estimate(C, {35, 5}, {35, 10});
  Pic.Paint();
  EXPECT_EQ(Pic.At({35, 15}), Highlighted);
  EXPECT_EQ(Pic.At({5, 15}), Plain);
  EXPECT_NE(Pic.At({10, 5}), 0xFF000000u);  // the marker moved away
  // Cleared markers' options: nothing drawn there.
  C.SetMapOptions({});
  Pic.Paint();
  EXPECT_NE(Pic.At({35, 5}), 0xFF000000u);
  // Replacing the control unhooks the old one.
  std::unique_ptr<fmx::TControl, rtl::TObjectFree> Other(new fmx::TControl(nullptr));
  C.SetPaintControl(Other.get());
  EXPECT_FALSE(Control->OnPaint);
  EXPECT_TRUE(Other->OnPaint);
}

// A calculator that records, when freed, whether the component had stopped everything before.
struct TOrderLog {
  // Create has a fixed signature with no room for a context, so the calculators find the component
  // through this static. It must point to a living component whenever one of them is freed.
  static inline TCustomBeaconMapWardling* Component = nullptr;
  static inline std::vector<std::string> Log;
};
class TRecordingCalculator : public TTrilateration {
public:
  using TTrilateration::TTrilateration;
  // Runs while the component is being destroyed as well, so the timer state and the beacon manager
  // must still be readable when the calculators are released.
  ~TRecordingCalculator() override {
    auto* C = TOrderLog::Component;
    TOrderLog::Log.push_back(std::string("calculator freed: timer ") + (C->IsRunning() ? "running" : "stopped") +
                             ", scanning " + (C->GetBeaconManager()->IsScanning() ? "on" : "off"));
  }
  static TPositionCalculator* Create(const TParticleFilterOptions& O, const rtl::TRectF& R, const TPathSegments& P) {
    return new TRecordingCalculator(O, R, P);
  }
  // Stores the point instead of calibrating, so that the test can read the value after the
  // component has converted its units.
  void ManualCalibration(const rtl::TPointF& ACPoint) override { Calibrated.push_back(ACPoint); }
  std::vector<rtl::TPointF> Calibrated;
};

TEST_F(MapComponent, StartStopAndDestroyInOrder) {
  Component = std::make_unique<TBeaconMapWardling>();
  EXPECT_THROW(Component->SetEnabled(true), rtl::EComponentError);  // no project
  Component.reset();
  auto& C = Make();
  EXPECT_THROW(C.SetZoneEnteringError(-1), rtl::EComponentError);
  C.SetZoneEnteringError(100);
  // The class is a static shared by every component, so it is put back at the end for the tests
  // that follow. It must be replaced before the first start, which is when the calculators are
  // made.
  const TPositionCalculatorClass Saved = TPositionCalculator::FPositionCalculatorClass;
  TPositionCalculator::FPositionCalculatorClass = &TRecordingCalculator::Create;
  TOrderLog::Component = &C;
  TOrderLog::Log.clear();
  rtl::TManualClockScope Clock(1000);
  bluetooth::TBluetoothLEManager::Current()->SetAdapterPresent(false);
  EXPECT_THROW(C.SetEnabled(true), rtl::EComponentError);  // no LE adapter
  bluetooth::TBluetoothLEManager::Current()->SetAdapterPresent(true);
  // Enabled goes back to false first, so that the next line is a change of value whatever the
  // refused start left behind.
  C.SetEnabled(false);
  C.SetEnabled(true);
  EXPECT_TRUE(bluetooth::TBluetoothLEManager::Current()->HasCurrentLEAdapter());
  EXPECT_TRUE(C.IsRunning());
  EXPECT_TRUE(C.GetBeaconManager()->IsScanning());
  // One calculator is made for each of the three maps, in map order.
  const auto First = Access::Calculators(C);
  EXPECT_EQ(First.size(), 3u);
  C.SetEnabled(false);
  EXPECT_FALSE(C.IsRunning());
  EXPECT_FALSE(C.GetBeaconManager()->IsScanning());
  C.SetEnabled(true);
  // The pointers themselves are compared: equal ones mean that stopping and starting again created
  // no new calculators.
  EXPECT_EQ(Access::Calculators(C), First);  // kept for the same project
  C.SetEnabled(false);
  // A trailing space leaves the project the same but makes the text differ, and the text is what
  // decides. The three old calculators are freed, which gives the three log lines counted below.
  C.SetXMLMap(Text + " ");                   // another text: new calculators at the next start
  C.SetEnabled(true);
  EXPECT_EQ(TOrderLog::Log.size(), 3u);
  // Emptied so that the final count covers only the calculators freed by the destructor.
  TOrderLog::Log.clear();
  // Manual calibration points come in the map's units and reach the calculator in centimetres.
  auto* Ground = static_cast<TRecordingCalculator*>(Access::Calculators(C)[0]);
  const auto Map = rtl::Supports<IMap>(C.GetProjectInformation().Maps[0].Map);
  // The point {1, 2} is multiplied by 100 for metres, by 2.54 for inches and by 1 for centimetres.
  for (const auto& [Units, Expected] : {std::pair{TMeasureUnits::Meters, rtl::TPointF(100, 200)},
                                        std::pair{TMeasureUnits::Inches, rtl::TPointF(2.54f, 5.08f)},
                                        std::pair{TMeasureUnits::Centimeters, rtl::TPointF(1, 2)}}) {
    // The units are changed on the map between calls, so the component has to read them at each
    // calibration and not once at loading.
    Map->SetMeasureUnits(Units);
    C.ManualCalibration({1, 2});
    ASSERT_FALSE(Ground->Calibrated.empty());
    EXPECT_FLOAT_EQ(Ground->Calibrated.back().X, Expected.X);
    EXPECT_FLOAT_EQ(Ground->Calibrated.back().Y, Expected.Y);
  }
  Component.reset();  // destroy while running
  ASSERT_EQ(TOrderLog::Log.size(), 3u);
  // Every calculator must find the timer stopped and scanning off. Otherwise a late tick or beacon
  // event could reach one that is already gone.
  for (const auto& L : TOrderLog::Log) EXPECT_EQ(L, "calculator freed: timer stopped, scanning off");
  TPositionCalculator::FPositionCalculatorClass = Saved;
}

TEST_F(MapComponent, StoredTextDesignModeAndAFreedControl) {
  auto& C = Make();
  const std::string File = ::testing::TempDir() + "/map-component-project.xml";
  C.SaveProjectToXML(File);
  TBeaconMapWardling Other;
  // A missing file answers false without an exception and leaves the stored text empty.
  EXPECT_FALSE(Other.LoadProjectFromXML(File + ".missing"));
  EXPECT_EQ(Other.GetRawMap(), "");
  ASSERT_TRUE(Other.LoadProjectFromXML(File));
  EXPECT_EQ(Other.GetRawMap(), Text);
  EXPECT_TRUE(Other.GetProjectInformation().Maps.empty());  // the painter is not told
  // In the designer the text shows as a placeholder, cannot be typed into, and nothing starts.
  Other.SetDesigning(true);
  EXPECT_EQ(Other.GetXMLMAp(), "<Project>");
  // While designing, the setter ignores its input. The placeholder returned by the getter can
  // therefore be assigned back without replacing the real project.
  Other.SetXMLMap("typed");
  EXPECT_EQ(Other.GetRawMap(), Text);
  Other.SetEnabled(true);
  EXPECT_FALSE(Other.IsRunning());
  TBeaconMapWardling Empty;
  Empty.SetDesigning(true);
  EXPECT_EQ(Empty.GetXMLMAp(), "<Empty>");
  // A paint control that is freed leaves the component and the painter.
  auto* Control = new fmx::TControl(nullptr);
  C.SetPaintControl(Control);
  EXPECT_EQ(Access::Painter(C).GetControl(), Control);
  Control->Free();
  EXPECT_EQ(C.GetPaintControl(), nullptr);
  EXPECT_EQ(Access::Painter(C).GetControl(), nullptr);
}

TEST_F(MapComponent, MapChangesOnTheFifthCheckFindingTheSameOtherMap) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Nearest;  // the map of the nearest beacon at each check
    bool Allow;
    std::vector<std::string> Expected;
    int32_t FinalMap;
  };
  // A change needs five checks in a row that find the same other map. In the third case the 1
  // breaks the row after two, and the four that follow are too few; the fourth case adds the
  // fifth. A refusal starts the count again, so ten checks ask twice, at the fifth and the tenth.
  const std::vector<TCase> Cases = {
      {"four do not", {2, 2, 2, 2}, true, {}, 0},
      {"five do", {2, 2, 2, 2, 2}, true, {"change 0->2"}, 2},
      {"another map between restarts", {2, 2, 1, 2, 2, 2, 2}, true, {}, 0},
      {"and five after it do", {2, 2, 1, 2, 2, 2, 2, 2}, true, {"change 0->2"}, 2},
      {"refused, offered again five later", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, false, {"change 0->2", "change 0->2"}, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto& C = Make();
    TRecorder R;
    R.AllowChange = Case.Allow;
    C.OnBeforeMapChange = rtl::MakeMethod(&R, &TRecorder::MapChange);
    // One beacon for each map: majors 1, 2 and 3 belong to the maps with index 0, 1 and 2.
    const rtl::IPtr<bluetooth::TReportedBeacon> Beacons[3] = {Reported(1, 1), Reported(2, 1), Reported(3, 1)};
    for (const auto& B : Beacons) Access::Enter(C, B);  // no distances yet: no candidate
    for (int32_t Map : Case.Nearest) {
      // The map named by the case gets the beacon at distance 1 and the other two stay at 5, so
      // there is never a tie.
      for (int32_t I = 0; I < 3; ++I) Beacons[I]->SetDistance(I == Map ? 1.0 : 5.0);
      Access::CheckMapChange(C);
    }
    EXPECT_EQ(R.Log, Case.Expected);
    EXPECT_EQ(C.GetMapIndex(), Case.FinalMap);
  }
}

TEST_F(MapComponent, ZonesAreLeftThenEnteredAndAManagedTickGoesThroughTheSameHandling) {
  auto& C = Make();
  TRecorder R;
  C.OnZoneEnter = rtl::MakeMethod(&R, &TRecorder::ZoneEnter);
  C.OnZoneExit = rtl::MakeMethod(&R, &TRecorder::ZoneExit);
  C.OnPositionEstimated = rtl::MakeMethod(&R, &TRecorder::Estimated);
  // West runs from 0 to 20, Middle from 15 to 25 and East from 20 to 40. So 10 is in West, 18 in
  // West and Middle, and 22 in Middle and East.
  Access::Estimate(C, {10, 5}, {10, 10});   // West
  Access::Estimate(C, {18, 5}, {18, 10});   // West, Middle
  Access::Estimate(C, {22, 5}, {22, 10});   // Middle, East
  // The third step leaves one zone and enters another, and the exit comes first. Middle holds both
  // 18 and 22, so it raises no second event.
  EXPECT_EQ(R.Log, (std::vector<std::string>{"enter West", "enter Middle", "exit West", "enter East"}));
  // With the path method the zones are the path estimate's.
  R.Log.clear();
  TWardlingOptions PathMethod;
  PathMethod.SetZoneHighlightMetod(TZoneHighlightMetod::PathPosition);
  C.SetWardlingOptions(&PathMethod);
  // The raw point still lies in Middle and East, the path point in West. The log shows that the
  // path point now decides.
  Access::Estimate(C, {22, 5}, {5, 10});
  EXPECT_EQ(R.Log, (std::vector<std::string>{"exit Middle", "exit East", "enter West"}));
  // A managed position: no calculator, hundredths divided by 100 for the application.
  C.OnCalcPosition = rtl::MakeMethod(&R, &TRecorder::Managed);
  // The component was never started and has no calculators, yet this tick works because the
  // handler supplies the position. {1000, 500} reaches the application as {10, 5}, while
  // GetLastRawPosition keeps the hundredths.
  Access::Tick(C);
  EXPECT_EQ(R.LastRaw, rtl::TPointF(10, 5));
  EXPECT_EQ(R.LastPath, rtl::TPointF(10, 10));
  EXPECT_EQ(C.GetLastRawPosition(), rtl::TPointF(1000, 500));
}

TEST_F(MapComponent, ARouteEndsWithArrival) {
  auto& C = Make();
  TRecorder R;
  C.OnArrivedToPOI = rtl::MakeMethod(&R, &TRecorder::Arrived);
  // A route starts from the last estimate, so one is needed before any route is asked for.
  Access::Estimate(C, {2, 10}, {2, 10});  // at g0
  const auto Pois = C.GetProjectInformation().PoiList.PoiList;
  // Positions in the list of points of interest: five path nodes (0 to 4), Ground's three beacons
  // (5 to 7), its three zones (8 to 10), then F1. They shift when the project gets another node,
  // beacon or zone.
  const int32_t G2 = 2, East = 10, F1 = 11;
  ASSERT_EQ(Pois[G2].Name, "g2");
  EXPECT_FALSE(C.ShowPathToNodeIndex(F1));  // its map has no paths: no route (never a point of another map)
  ASSERT_TRUE(C.ShowPathToNodeIndex(G2));
  EXPECT_EQ(C.GetProjectInformation().Graph.LastCalculatedPath.size(), 3u);  // kept in the painter's record
  // Halfway, at g1, nothing is reported. Arrival comes at the last point of the route, and it also
  // ends the route.
  Access::Estimate(C, {20, 10}, {20, 10});
  EXPECT_TRUE(R.Log.empty());
  Access::Estimate(C, {38, 10}, {38, 10});
  EXPECT_EQ(R.Log, std::vector<std::string>{"arrived g2"});
  EXPECT_FALSE(C.IsShowingRoute());
  // Standing already on the target's nearest path point is a route too, and arrival follows.
  ASSERT_EQ(Pois[East].Name, "East");
  // East has its centre at {30, 10}, which is 8 from g2 and 10 from g1, so the route leads to g2.
  // The device already stands there.
  ASSERT_TRUE(C.ShowPathToNodeIndex(East));
  Access::Estimate(C, {30, 10}, {38, 10});
  EXPECT_EQ(R.Log.back(), "arrived East");
}

TEST_F(MapComponent, ProximityColoursTheBeacon) {
  auto& C = Make();
  C.SetMapOptions({TWardlingMapOption::ColorBeacon});
  const auto B = Reported(1, 1, 0.2);
  // Entering binds the radio beacon to the stored G1, which has the same major and minor. The
  // proximity events below find their map beacon through that pair.
  Access::Enter(C, B);
  const auto Design = rtl::Supports<INode>(C.GetProjectInformation().Maps[0].BeaconList[0].DesignBeacon);
  // Reads the property anew at each call, so that it shows the colour after the latest event.
  auto Fill = [&] { return static_cast<uint32_t>(Design->GetProperty("FillColor").AsOrdinal()); };
  const struct {
    TBeaconProximity Proximity;
    // Green, yellow, orange and red from near to far. Unknown shares red with Away.
    uint32_t Colour;
  } Cases[] = {{TBeaconProximity::Immediate, 0xFF008000}, {TBeaconProximity::Near, 0xFFFFFF00},
               {TBeaconProximity::Far, 0xFFFFA500},       {TBeaconProximity::Away, 0xFFFF0000},
               {TBeaconProximity::Unknown, 0xFFFF0000}};
  for (const auto& Case : Cases) {
    Access::Proximity(C, B, Case.Proximity);
    EXPECT_EQ(Fill(), Case.Colour);
  }
  // A beacon of another map changes nothing.
  Access::Proximity(C, Reported(2, 1, 1), TBeaconProximity::Immediate);
  // Red is what the last case left on G1. Had the event been applied to it, Immediate would have
  // turned it green.
  EXPECT_EQ(Fill(), 0xFFFF0000u);
}

TEST_F(MapComponent, RunsThreadedOnTheSimulatedRadio) {
  // The device walks along Ground's path; the manager, the timer and the workers are real threads.
  bluetooth::TRadioWorldConfig Config;
  Config.Seed = 7;
  auto World = std::make_shared<bluetooth::TRadioWorld>(Config);
  // Takes a copy of the project from a first component, which the later call to Make replaces. The
  // copy holds references to the map objects, so they outlive that component.
  const TWardlingProject Project = [&] {
    auto& C = Make();
    return C.GetProjectInformation();
  }();
  for (std::size_t M = 0; M < Project.Maps.size(); ++M)
    for (const auto& B : Project.Maps[M].BeaconList) {
      // The simulated beacons take identity and position from the stored ones, so that what the
      // radio reports matches the project the component loads.
      bluetooth::TSimBeacon S;
      S.Name = B.DesignBeacon->GetName();
      S.GUID = B.DesignBeacon->GetGUID();
      S.Major = static_cast<uint16_t>(B.DesignBeacon->GetMajor());
      S.Minor = static_cast<uint16_t>(B.DesignBeacon->GetMinor());
      S.Position = B.DesignBeacon->GetCenterInGlobalSpace();
      S.Map = static_cast<int32_t>(M);
      World->AddBeacon(S);
    }
  World->SetRoute(0, {{{2, 10}, 0}, {{38, 10}, 0}}, true);
  World->Start(rtl::GetTickCount64());
  // The world must be in place before the component is enabled, because scanning starts at that
  // point.
  bluetooth::SetRadioWorld(World);
  auto& C = Make();
  TRecorder R;
  C.OnPositionEstimated = rtl::MakeMethod(&R, &TRecorder::Estimated);
  C.OnBeaconEnter = rtl::MakeMethod(&R, &TRecorder::BeaconEnter);
  C.OnZoneEnter = rtl::MakeMethod(&R, &TRecorder::ZoneEnter);
  // Short intervals, so that several scans and at least five estimates fit into the three seconds
  // below.
  C.GetParticleFilterOptions()->SetUpdateInterval(100);
  C.GetBeaconManagerOptions()->SetScanningTime(100);
  C.GetBeaconManagerOptions()->SetScanningSleepingTime(50);
  C.SetEnabled(true);
  // Events from the workers wait until the main thread calls CheckSynchronize, so without this
  // loop none would arrive. It ends at the fifth estimate, or after three seconds if they do not
  // come.
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < Until && R.Estimates < 5) rtl::CheckSynchronize(20);
  C.SetEnabled(false);
  EXPECT_GE(R.Estimates, 5);
  EXPECT_FALSE(R.OffMainThread);
  EXPECT_FALSE(R.Log.empty());
  EXPECT_EQ(C.GetMapIndex(), 0);
  // The component is destroyed before the world is taken away, so that no scan is left running
  // without one.
  Component.reset();
  bluetooth::SetRadioWorld(nullptr);
}

}  // namespace
}  // namespace wardling
