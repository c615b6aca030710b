// The beacon manager scanning the simulated world: windows, regions, distances in both calculation
// modes, proximity, beacons that die and come back, Eddystone frames, and the threaded manager on a
// manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

#include "bluetooth/BeaconManager.h"
#include "rtl/Clock.h"

namespace bluetooth {
namespace {

const rtl::TGUID Uuid = OV_GUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

// Records what the manager reports, as text, plus the readings the distance callback saw.
struct TRecorder {
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<std::string> Events;
  std::vector<int32_t> Readings;  // RSSI values, in order
  double Override = -1;           // a distance the callback reports instead, when set

  static std::string Name(const rtl::IPtr<IBeacon>& B) {
    if (B->GetKindofBeacon() == TKindofBeacon::Eddystones)
      return rtl::Supports<IEddystoneBeacon>(B)->GetEddystoneUID().GetInstance();
    return std::to_string(B->GetMinor());
  }
  void Add(std::string S) {
    std::lock_guard G(Lock);
    Events.push_back(std::move(S));
    Changed.notify_all();
  }
  void Enter(rtl::TObject*, const rtl::IPtr<IBeacon>& B, const TBeaconList& L) {
    Add("enter " + Name(B) + " of " + std::to_string(L.size()));
  }
  void Exit(rtl::TObject*, const rtl::IPtr<IBeacon>& B, const TBeaconList& L) {
    Add("exit " + Name(B) + " of " + std::to_string(L.size()) + (B->IsAlive() ? " alive" : " dead"));
  }
  void Proximity(rtl::TObject*, const rtl::IPtr<IBeacon>& B, TBeaconProximity P) {
    static const char* Names[] = {"Unknown", "Immediate", "Near", "Far", "Away"};
    Add("proximity " + Name(B) + " " + Names[static_cast<int>(P)]);
  }
  void URL(rtl::TObject*, const rtl::IPtr<IBeacon>& B, const TEddystoneURL& U) { Add("url " + U.URL); }
  void TLM(rtl::TObject*, const rtl::IPtr<IBeacon>& B, const TEddystoneTLM& T) {
    Add("tlm " + std::to_string(T.AdvPDUCount));
  }
  void Calc(rtl::TObject*, const rtl::IPtr<IBeacon>& B, int32_t Tx, int32_t Rssi, double& D) {
    std::lock_guard G(Lock);
    Readings.push_back(Rssi);
    if (Override >= 0) D = Override;
  }
  bool WaitFor(const std::string& AEvent) {
    std::unique_lock G(Lock);
    return Changed.wait_for(G, std::chrono::seconds(10), [&] {
      return std::find(Events.begin(), Events.end(), AEvent) != Events.end();
    });
  }
};

class BeaconManagerTest : public ::testing::Test {
protected:
  void SetUp() override { Config.NoiseDeviation = 0, Config.DropOut = 0; }
  void TearDown() override {
    if (Manager) Manager->Free();
    SetRadioWorld(nullptr);
  }

  TSimBeacon& Beacon(uint16_t AMinor, float X, float Y) {
    TSimBeacon B;
    B.Name = "B" + std::to_string(AMinor);
    B.GUID = Uuid;
    B.Major = 1;
    B.Minor = AMinor;
    B.Position = {X, Y};
    Config.Beacons.push_back(B);
    return Config.Beacons.back();
  }

  // Installs the world and a stepped manager listening to the whole UUID.
  void Start(TBeaconScanMode AMode = TBeaconScanMode::Regular, bool AThreaded = false) {
    World = std::make_shared<TRadioWorld>(Config);
    SetRadioWorld(World);
    Manager = TBeaconManager::GetBeaconManager(AMode);
    Manager->SetThreaded(AThreaded);
    Manager->SetOnBeaconEnter(rtl::MakeMethod(&Rec, &TRecorder::Enter));
    Manager->SetOnBeaconExit(rtl::MakeMethod(&Rec, &TRecorder::Exit));
    Manager->SetOnBeaconProximity(rtl::MakeMethod(&Rec, &TRecorder::Proximity));
    Manager->SetOnBeaconEddystoneURL(rtl::MakeMethod(&Rec, &TRecorder::URL));
    Manager->SetOnBeaconEddystoneTLM(rtl::MakeMethod(&Rec, &TRecorder::TLM));
    Manager->SetOnCalcDistance(rtl::MakeMethod(&Rec, &TRecorder::Calc));
    Manager->SetCalcMode(CalcMode);
    TBeaconsRegion R;
    R.GUID = Uuid;
    EXPECT_TRUE(Manager->RegisterBeacons(R));
    EXPECT_FALSE(Manager->RegisterBeacons(R));
    ASSERT_TRUE(Manager->StartScan());
  }

  void Run(uint64_t AMs, uint64_t AStep = 10) {
    for (uint64_t T = 0; T < AMs; T += AStep) {
      Clock.Advance(AStep);
      Manager->Process();
    }
  }

  rtl::TManualClockScope Clock;
  TRadioWorldConfig Config;
  TBeaconCalcMode CalcMode = TBeaconCalcMode::Instant;
  std::shared_ptr<TRadioWorld> World;
  TBeaconManager* Manager = nullptr;
  TRecorder Rec;
};

// Only advertisements inside the scanning windows are heard: a 100 ms beacon gives five readings a
// 500 ms window, none in the 250 ms sleep between windows.
TEST_F(BeaconManagerTest, HearsOnlyInsideScanningWindows) {
  Beacon(1, 2, 0);
  Start();
  Run(7500);
  EXPECT_EQ(Rec.Readings.size(), 50u);
  Manager->StopScan();
  Manager->SetScanningTime(200);
  Manager->SetScanningSleepingTime(800);
  Rec.Readings.clear();
  ASSERT_TRUE(Manager->StartScan());
  Run(10000);
  EXPECT_EQ(Rec.Readings.size(), 20u);
}

// Stepping the clock finely or coarsely gives the same readings and events.
TEST_F(BeaconManagerTest, ResultsDoNotDependOnHowOftenItRuns) {
  Config.NoiseDeviation = 5;
  Config.DropOut = 0.3;
  Beacon(1, 2, 0);
  Beacon(2, 0, 7);
  Config.Route = {{{0, 0}, 0}, {{20, 0}, 0}};
  Config.Walk = TWalkKind::Route;
  CalcMode = TBeaconCalcMode::Averaged;
  Start();
  Run(20000, 10);
  const auto Fine = Rec.Events;
  const auto FineReadings = Rec.Readings;
  Manager->StopScan();
  Rec.Events.clear();
  Rec.Readings.clear();
  World->Start(rtl::GetTickCount64());  // the walk and the noise begin again
  ASSERT_TRUE(Manager->StartScan());
  Run(20000, 1250);
  EXPECT_EQ(Rec.Events, Fine);
  EXPECT_EQ(Rec.Readings, FineReadings);
  EXPECT_FALSE(Fine.empty());
}

TEST_F(BeaconManagerTest, DistancesInBothModes) {
  Config.NoiseDeviation = 3;
  Beacon(1, 4, 0);
  // Instant: the distance is the last reading's, the model's unless the callback replaces it.
  Start();
  Run(300);
  ASSERT_FALSE(Rec.Readings.empty());
  const TBeaconList List = Manager->GetCurrentBeaconList();
  ASSERT_EQ(List.size(), 1u);
  EXPECT_DOUBLE_EQ(List[0]->GetDistance(), Manager->ModelDistance(-59, Rec.Readings.back()));
  EXPECT_NEAR(Manager->ModelDistance(-59, -59 - 20 * std::log10(4.0)), 4.0, 1e-9);  // SPC 0.5 inverts n = 2
  Rec.Override = 1.25;
  Run(200);
  EXPECT_DOUBLE_EQ(List[0]->GetDistance(), 1.25);
  Rec.Override = -1;
  // Averaged: the mean of one window's distances, published at the window's end.
  Manager->StopScan();
  Manager->SetCalcMode(TBeaconCalcMode::Averaged);
  Rec.Readings.clear();
  Rec.Events.clear();
  ASSERT_TRUE(Manager->StartScan());
  Run(490);
  EXPECT_TRUE(Manager->GetCurrentBeaconList().empty());  // nothing published inside the first window
  Run(10);
  ASSERT_EQ(Rec.Readings.size(), 5u);
  double Sum = 0;
  for (int32_t R : Rec.Readings) Sum += Manager->ModelDistance(-59, R);
  const TBeaconList After = Manager->GetCurrentBeaconList();
  ASSERT_EQ(After.size(), 1u);
  EXPECT_NEAR(After[0]->GetDistance(), Sum / 5, 1e-12);
  EXPECT_EQ(Rec.Events.front(), "enter 1 of 1");
}

// Walking up to a beacon passes through the proximities, each reported once.
TEST_F(BeaconManagerTest, ProximityFollowsTheWalk) {
  Beacon(1, 0, 0);
  Config.Walk = TWalkKind::Route;
  Config.Route = {{{15, 0}, 0}, {{0.2f, 0}, 0}};
  Config.Speed = 1.5;
  Start();
  Run(12000);
  EXPECT_EQ(Rec.Events, (std::vector<std::string>{"enter 1 of 1", "proximity 1 Away", "proximity 1 Far",
                                                  "proximity 1 Near", "proximity 1 Immediate"}));
  const struct {
    double Metres;
    TBeaconProximity P;
  } Cases[] = {{-1, TBeaconProximity::Unknown}, {0, TBeaconProximity::Immediate}, {0.49, TBeaconProximity::Immediate},
               {0.5, TBeaconProximity::Near},   {2.99, TBeaconProximity::Near},    {3, TBeaconProximity::Far},
               {10, TBeaconProximity::Away},    {NAN, TBeaconProximity::Unknown}};
  for (const auto& C : Cases) EXPECT_EQ(ProximityOfDistance(C.Metres), C.P) << C.Metres;
}

// A beacon silent for the death time leaves, dead, and the others stay; when it comes back it enters
// again as a new beacon.
TEST_F(BeaconManagerTest, BeaconsDieAndComeBack) {
  Beacon(1, 1, 0);
  Beacon(2, 2, 0).Outages = {{1000, 8000}};
  Start();
  Manager->SetBeaconDeathTime(3);
  Run(900);
  auto Find = [&](const TBeaconList& L, uint16_t AMinor) {
    for (const auto& B : L)
      if (B->GetMinor() == AMinor) return B;
    return rtl::IPtr<IBeacon>();
  };
  ASSERT_EQ(Manager->GetCurrentBeaconList().size(), 2u);
  const rtl::IPtr<IBeacon> One = Find(Manager->GetCurrentBeaconList(), 1);
  const rtl::IPtr<IBeacon> Two = Find(Manager->GetCurrentBeaconList(), 2);
  Run(4000);  // heard last just before 1000; dead at the first window end 3 s later
  ASSERT_EQ(Manager->GetCurrentBeaconList().size(), 1u);
  EXPECT_FALSE(Two->IsAlive());
  EXPECT_TRUE(One->IsAlive());
  Run(5000);
  const TBeaconList Back = Manager->GetCurrentBeaconList();
  ASSERT_EQ(Back.size(), 2u);
  const rtl::IPtr<IBeacon> Again = Find(Back, 2);
  ASSERT_TRUE(Again);
  EXPECT_NE(rtl::GetObjectOf(Again.Get()), rtl::GetObjectOf(Two.Get()));  // reported afresh
  EXPECT_TRUE(Again->IsEqualTo(Two.Get()));                               // as the same beacon
  EXPECT_TRUE(Again->IsAlive());
  std::vector<std::string> Entries;
  for (const auto& E : Rec.Events)
    if (E.rfind("proximity", 0) != 0) Entries.push_back(E);
  ASSERT_EQ(Entries.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(Entries.begin() + 2, Entries.end()),
            (std::vector<std::string>{"exit 2 of 1 dead", "enter 2 of 2"}));
}

// Only registered regions are reported; a region narrowed to a major or minor, or to another UUID,
// leaves the others out; the kinds set narrows further.
TEST_F(BeaconManagerTest, RegionsAndKindsChooseTheBeacons) {
  Beacon(1, 1, 0);
  Beacon(2, 1, 0).Major = 9;
  TSimBeacon& Alt = Beacon(3, 1, 0);
  Alt.Kind = TKindofBeacon::AltBeacons;
  Start();
  Run(600);
  EXPECT_EQ(Manager->GetCurrentBeaconList().size(), 2u);  // the AltBeacon is outside the iBeacon region

  auto Count = [&](const std::vector<TBeaconsRegion>& ARegions, TKindofBeacons AKinds) {
    Manager->StopScan();
    TBeaconsRegion All;
    All.GUID = Uuid;
    Manager->UnRegisterBeacons(All);
    for (const auto& R : ARegions) Manager->RegisterBeacons(R);
    Manager->SetKindofBeacons(AKinds);
    Manager->StartScan();
    Run(600);
    const size_t N = Manager->GetCurrentBeaconList().size();
    for (const auto& R : ARegions) EXPECT_TRUE(Manager->UnRegisterBeacons(R));
    return N;
  };
  TBeaconsRegion Major1;
  Major1.GUID = Uuid;
  Major1.Major = 1;
  TBeaconsRegion Minor2 = Major1;
  Minor2.Major = 9;
  Minor2.Minor = 2;
  TBeaconsRegion Other;
  Other.GUID = OV_GUID("{11111111-2222-3333-4444-555555555555}");
  TBeaconsRegion AltRegion;
  AltRegion.KindofBeacon = TKindofBeacon::AltBeacons;
  AltRegion.GUID = Uuid;
  EXPECT_EQ(Count({Major1}, {}), 1u);  // the AltBeacon has major 1 too, but the region is iBeacon
  EXPECT_EQ(Count({Minor2}, {}), 1u);
  EXPECT_EQ(Count({Other}, {}), 0u);
  EXPECT_EQ(Count({}, {}), 0u);
  EXPECT_EQ(Count({Major1, AltRegion}, {}), 2u);
  EXPECT_EQ(Count({Major1, AltRegion}, TKindofBeacons{TKindofBeacon::AltBeacons}), 1u);
  EXPECT_FALSE(Manager->UnRegisterBeacons(Other));
  // The identifier part's manufacturer id: an AltBeacon must carry it (the simulated one carries 0).
  TBeaconsRegion AltOfMaker = AltRegion;
  AltOfMaker.InitializeID(Uuid, TKindofBeacon::iBAltBeacons, 0x0118);
  EXPECT_EQ(Count({AltOfMaker}, {}), 0u);
  AltOfMaker.InitializeID(Uuid, TKindofBeacon::iBAltBeacons, 0);
  EXPECT_EQ(Count({AltOfMaker}, {}), 1u);
  // An identifier part of one format only.
  TBeaconsRegion IBeaconsOnly = AltRegion;
  IBeaconsOnly.InitializeID(Uuid, TKindofBeacon::iBeacons, bluetooth::RegionAny);
  EXPECT_EQ(Count({IBeaconsOnly}, {}), 0u);
}

// Alternating windows take turns over the kinds: each kind is heard in every other window only.
TEST_F(BeaconManagerTest, AlternatingWindowsTakeTurns) {
  Beacon(1, 1, 0);
  Beacon(2, 1, 0).Kind = TKindofBeacon::AltBeacons;
  Start(TBeaconScanMode::Alternating);
  TBeaconsRegion Alt;
  Alt.KindofBeacon = TKindofBeacon::AltBeacons;
  Alt.GUID = Uuid;
  Manager->RegisterBeacons(Alt);
  Manager->SetKindofBeacons(TKindofBeacons{TKindofBeacon::iBeacons, TKindofBeacon::AltBeacons});
  Run(7500);                                // ten windows
  EXPECT_EQ(Rec.Readings.size(), 50u);      // 5 readings a window, one beacon each
  EXPECT_EQ(Manager->GetCurrentBeaconList().size(), 2u);
}

TEST_F(BeaconManagerTest, EddystoneFramesAndIdentity) {
  TSimBeacon E;
  E.Name = "E";
  E.Kind = TKindofBeacon::Eddystones;
  ASSERT_TRUE(E.EddyUID.SetNamespace("00112233445566778899"));
  ASSERT_TRUE(E.EddyUID.SetInstance("0000000000AB"));
  E.EddyURL = "https://b.example";
  E.Position = {1, 1};
  Config.Beacons.push_back(E);
  Start();
  TBeaconsRegion R;
  R.KindofBeacon = TKindofBeacon::Eddystones;
  ASSERT_TRUE(R.EddyUID.SetNamespace("00112233445566778899"));
  Manager->RegisterBeacons(R);
  Run(2000);
  int32_t Urls = 0, Tlms = 0;
  for (const auto& Ev : Rec.Events) {
    Urls += Ev == "url https://b.example";
    Tlms += Ev.rfind("tlm ", 0) == 0;
  }
  EXPECT_EQ(Rec.Events.front(), "enter 0000000000AB of 1");
  // Two seconds bring 20 frames; the windows hear two thirds of them, one in ten is a URL frame and
  // one in ten a telemetry frame.
  EXPECT_GE(Urls, 1);
  EXPECT_GE(Tlms, 1);
  EXPECT_LE(Urls + Tlms, 4);
}

// Threaded, the manager follows the clock on its own thread: advancing a manual clock is enough, and
// stopping it ends the thread at once.
TEST_F(BeaconManagerTest, ThreadedManagerFollowsTheClock) {
  Beacon(1, 1, 0);
  Start(TBeaconScanMode::Regular, true);
  Clock.Advance(300);
  EXPECT_TRUE(Rec.WaitFor("enter 1 of 1"));
  EXPECT_TRUE(Manager->StopScan());
  EXPECT_FALSE(Manager->StopScan());
  const size_t Seen = Rec.Readings.size();
  Clock.Advance(5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(Rec.Readings.size(), Seen);
  // Freed while scanning, it stops first.
  ASSERT_TRUE(Manager->StartScan());
  Clock.Advance(1000);
}

TEST_F(BeaconManagerTest, NoWorldHearsNothing) {
  Beacon(1, 1, 0);
  Start();
  SetRadioWorld(nullptr);  // the running scan keeps its world
  Run(600);
  EXPECT_EQ(Manager->GetCurrentBeaconList().size(), 1u);
  Manager->StopScan();
  ASSERT_TRUE(Manager->StartScan());
  Run(600);
  EXPECT_TRUE(Manager->GetCurrentBeaconList().empty());
}

// Injected beacons: heard only as the regions allow, reported at once on the caller's thread, kept
// beside the world's beacons and never timed out by the radio; they leave by InjectExit.
TEST_F(BeaconManagerTest, InjectedBeaconsAreHeardAsTheRegionsAllow) {
  Beacon(1, 1, 0);
  Config.Outages.push_back({"B1", 0, 1000000});  // the world's beacon stays silent
  Start();
  const auto In = rtl::New<TReportedBeacon>(TKindofBeacon::iBeacons, Uuid, 7, 9);
  const auto Out = rtl::New<TReportedBeacon>(TKindofBeacon::iBeacons, rtl::TGUID::NewGuid(), 7, 9);
  EXPECT_FALSE(Manager->InjectReading(Out, 1.0));
  EXPECT_FALSE(Manager->InjectFrame(In, TEddystoneURL{"u", 0}));  // not detected yet
  ASSERT_TRUE(Manager->InjectReading(In, 1.0));
  EXPECT_EQ(Rec.Events, (std::vector<std::string>{"enter 9 of 1", "proximity 9 Near"}));
  EXPECT_TRUE(Manager->InjectReading(In, 1.5));  // same proximity: nothing
  EXPECT_TRUE(Manager->InjectReading(In, -1));   // no estimate
  EXPECT_EQ(Rec.Events.back(), "proximity 9 Unknown");
  EXPECT_DOUBLE_EQ(In->GetDistance(), -1);
  Run(30000);  // longer than the death time: the radio does not drop it
  ASSERT_EQ(Manager->GetCurrentBeaconList().size(), 1u);
  ASSERT_TRUE(Manager->InjectExit(In));
  EXPECT_EQ(Rec.Events.back(), "exit 9 of 0 dead");
  EXPECT_FALSE(Manager->InjectExit(In));
  Manager->StopScan();
  EXPECT_FALSE(Manager->InjectReading(In, 1.0));
}

}  // namespace
}  // namespace bluetooth
