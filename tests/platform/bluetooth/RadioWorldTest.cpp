// The simulated radio world: its parameter file, the device's walks, and what the antenna receives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "bluetooth/RadioWorld.h"

namespace bluetooth {
namespace {

TRadioWorldConfig Quiet() {
  TRadioWorldConfig C;
  C.NoiseDeviation = 0;
  C.DropOut = 0;
  return C;
}

TSimBeacon At(const char* AName, float X, float Y, int32_t ATx = -59) {
  TSimBeacon B;
  B.Name = AName;
  B.Position = {X, Y};
  B.TxPower = ATx;
  return B;
}

TEST(RadioWorldFile, ReadsEverySetting) {
  const auto C = ParseRadioWorld(R"(# a test world
seed 7
path-loss-exponent 2.5
noise-deviation 3   # dB
drop-out 0.25
advertising-interval 200
sensitivity -90
metres-per-unit 0.5
speed 1.4
tx-power -62
walk route map 1
route-loops yes
waypoint 0 0
waypoint 10 0 1500
beacon Door 5 5 kind=AltBeacon uuid={0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} major=3 minor=4 manufacturer=280 tx=-70 map=1
beacon Tag -1.5 2 kind=Eddystone namespace=00112233445566778899 instance=a1b2c3d4e5f6 url=https://x.example
outage Door 1000 2000
)");
  EXPECT_EQ(C.Seed, 7u);
  EXPECT_DOUBLE_EQ(C.PathLossExponent, 2.5);
  EXPECT_DOUBLE_EQ(C.NoiseDeviation, 3);
  EXPECT_DOUBLE_EQ(C.DropOut, 0.25);
  EXPECT_EQ(C.AdvertisingInterval, 200u);
  EXPECT_EQ(C.Sensitivity, -90);
  EXPECT_DOUBLE_EQ(C.MetresPerUnit, 0.5);
  EXPECT_DOUBLE_EQ(C.Speed, 1.4);
  EXPECT_EQ(C.Walk, TWalkKind::Route);
  EXPECT_EQ(C.WalkMap, 1);
  EXPECT_TRUE(C.RouteLoops);
  ASSERT_EQ(C.Route.size(), 2u);
  EXPECT_EQ(C.Route[1].Position, rtl::TPointF(10, 0));
  EXPECT_EQ(C.Route[1].PauseMs, 1500u);
  ASSERT_EQ(C.Beacons.size(), 2u);
  const TSimBeacon& Door = C.Beacons[0];
  EXPECT_EQ(Door.Kind, TKindofBeacon::AltBeacons);
  EXPECT_EQ(Door.GUID, OV_GUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
  EXPECT_EQ(Door.Major, 3);
  EXPECT_EQ(Door.Minor, 4);
  EXPECT_EQ(Door.ManufacturerId, 280);
  EXPECT_EQ(Door.TxPower, -70);
  EXPECT_EQ(Door.Map, 1);
  const TSimBeacon& Tag = C.Beacons[1];
  EXPECT_EQ(Tag.Position, rtl::TPointF(-1.5f, 2));
  EXPECT_EQ(Tag.EddyUID.GetInstance(), "A1B2C3D4E5F6");
  EXPECT_EQ(Tag.EddyURL, "https://x.example");
  EXPECT_EQ(Tag.TxPower, -62);  // the file's default
  ASSERT_EQ(C.Outages.size(), 1u);
  // Named outages bind when the beacon joins a world.
  TRadioWorld World(C);
  EXPECT_TRUE(World.BeaconAlive(0, 999));
  EXPECT_FALSE(World.BeaconAlive(0, 1000));
  EXPECT_TRUE(World.BeaconAlive(0, 2000));
}

TEST(RadioWorldFile, RefusesBadLinesNamingThem) {
  const struct {
    const char* Text;
    const char* Message;
  } Cases[] = {
      {"seed 1\nspeed fast", "line 2: 'fast' is not a number"},
      {"drop-out 1.5", "line 1: 1.5 is out of range"},
      {"speed 0", "line 1: 0 is out of range"},
      {"speed nan", "line 1: 'nan' is not a number"},
      {"seed 1 2", "line 1: too many values for 'seed'"},
      {"seed", "line 1: 'seed' needs more values"},
      {"colour red", "line 1: unknown setting 'colour'"},
      {"walk sideways", "line 1: unknown walk 'sideways'"},
      {"route-loops maybe", "line 1: 'maybe' is neither yes nor no"},
      {"beacon A 1", "line 1: 'beacon' needs more values"},
      {"beacon A 1 2 major=70000", "line 1: 70000 is out of range"},
      {"beacon A 1 2 kind=Bogus", "line 1: unknown kind of beacon 'Bogus'"},
      {"beacon A 1 2 uuid=nope", "line 1: 'nope' is not a UUID"},
      {"beacon A 1 2 namespace=123", "line 1: '123' is not an Eddystone namespace"},
      {"beacon A 1 2 colour=red", "line 1: unknown beacon setting 'colour'"},
      {"beacon A 1 2 tx", "line 1: 'tx' is not key=value"},
      {"beacon A 1 2\nbeacon A 3 4", "line 2: beacon 'A' is defined twice"},
      {"outage A 500 500", "line 1: an outage must end after it starts"},
      {"advertising-interval 1", "line 1: 1 is out of range"},
  };
  for (const auto& C : Cases) {
    try {
      ParseRadioWorld(C.Text);
      ADD_FAILURE() << C.Text;
    } catch (const ERadioWorldError& E) {
      EXPECT_EQ(E.Message(), C.Message) << C.Text;
    }
  }
}

// A folder once read as a world with no beacons; each case names the file.
TEST(RadioWorldFile, LoadRefusesWhatIsNoReadableFile) {
  std::vector<std::pair<std::string, std::string>> Cases = {
      {".", "'.' is a folder, not a radio world file"},
      {"/nonexistent/world.txt", "there is no radio world file '/nonexistent/world.txt'"},
  };
  const std::string Locked = (std::filesystem::temp_directory_path() / "ov-radio-world-locked.txt").string();
  if (::geteuid() != 0) {  // the superuser reads any file
    std::ofstream(Locked) << "seed 3\n";
    std::filesystem::permissions(Locked, std::filesystem::perms::none);
    Cases.push_back({Locked, "cannot read the radio world file '" + Locked + "': Permission denied"});
  }
  for (const auto& [File, Message] : Cases) {
    try {
      LoadRadioWorld(File);
      ADD_FAILURE() << File;
    } catch (const rtl::Exception& E) {
      EXPECT_EQ(E.Message(), Message);
    }
  }
  std::filesystem::remove(Locked);
}

TEST(RadioWorld, ReceptionDoesNotDependOnHowTimeIsCut) {
  TRadioWorldConfig C;  // noise and drop-outs on
  C.Seed = 11;
  TRadioWorld World(C);
  World.AddBeacon(At("A", 3, 4));
  World.AddBeacon(At("B", -6, 0, -65));
  World.SetRoute(0, {{{0, 0}, 0}, {{8, 0}, 500}, {{0, 8}, 0}}, true);
  std::vector<TAdvertisement> Whole, Cut;
  World.Receive(0, 20000, Whole);
  for (uint64_t T = 0; T < 20000; T += 37) World.Receive(T, std::min<uint64_t>(T + 37, 20000), Cut);
  ASSERT_EQ(Whole.size(), Cut.size());
  for (size_t I = 0; I < Whole.size(); ++I) {
    EXPECT_EQ(Whole[I].Beacon, Cut[I].Beacon);
    EXPECT_EQ(Whole[I].TimeMs, Cut[I].TimeMs);
    EXPECT_EQ(Whole[I].Rssi, Cut[I].Rssi);
  }
  // Another seed gives other noise; the same seed the same.
  C.Seed = 12;
  TRadioWorld Other(C);
  Other.AddBeacon(At("A", 3, 4));
  std::vector<TAdvertisement> A, B;
  Other.Receive(0, 5000, A);
  World.Receive(0, 5000, B);
  std::erase_if(B, [](const TAdvertisement& X) { return X.Beacon != 0; });
  bool Differs = A.size() != B.size();
  for (size_t I = 0; !Differs && I < A.size(); ++I) Differs = A[I].Rssi != B[I].Rssi;
  EXPECT_TRUE(Differs);
}

// Over many advertisements the received strength follows the model: its mean is the path loss at
// the distance, its spread the configured deviation, and the configured share is lost.
TEST(RadioWorld, StrengthFollowsTheModelWithItsNoiseAndLosses) {
  TRadioWorldConfig C;
  C.NoiseDeviation = 4;
  C.DropOut = 0.2;
  C.PathLossExponent = 2.2;
  C.MetresPerUnit = 0.5;  // the beacon stands 10 units = 5 m away
  C.Sensitivity = -200;
  TRadioWorld World(C);
  World.AddBeacon(At("A", 10, 0, -60));
  std::vector<TAdvertisement> Out;
  World.Receive(0, 2000 * 100, Out);  // 2,000 advertisements
  const double Share = static_cast<double>(Out.size()) / 2000;
  EXPECT_NEAR(Share, 0.8, 0.03);
  double Sum = 0, Sum2 = 0;
  for (const auto& A : Out) {
    Sum += A.Rssi;
    Sum2 += static_cast<double>(A.Rssi) * A.Rssi;
  }
  const double Mean = Sum / Out.size(), Dev = std::sqrt(Sum2 / Out.size() - Mean * Mean);
  EXPECT_NEAR(Mean, -60 - 22 * std::log10(5.0), 0.4);
  EXPECT_NEAR(Dev, 4, 0.3);
  // Without noise every reading is the model's, rounded; weaker than the sensitivity is not heard.
  TRadioWorldConfig Q = Quiet();
  Q.Sensitivity = -80;
  TRadioWorld Still(Q);
  Still.AddBeacon(At("Near", 2, 0));
  Still.AddBeacon(At("Far", 100, 0));
  Out.clear();
  Still.Receive(0, 1000, Out);
  ASSERT_EQ(Out.size(), 10u);
  for (const auto& A : Out) {
    EXPECT_EQ(A.Beacon, 0);
    EXPECT_EQ(A.Rssi, std::lround(-59 - 20 * std::log10(2.0)));
  }
}

// Shadowing is a smooth field per beacon of the set deviation, the same for every reading at a place;
// the transmit-power offset is fixed per beacon. Both come from the parameter file.
TEST(RadioWorld, ShadowingIsCorrelatedOverItsDistanceAndPowerSpreadIsPerBeacon) {
  TRadioWorldConfig C = ParseRadioWorld("shadowing-deviation 4\nshadowing-distance 3\ntx-power-spread 2\n");
  EXPECT_EQ(C.ShadowingDeviation, 4);
  EXPECT_EQ(C.ShadowingDistance, 3);
  EXPECT_EQ(C.TxPowerSpread, 2);
  EXPECT_THROW(ParseRadioWorld("shadowing-distance 0\n"), ERadioWorldError);
  EXPECT_THROW(ParseRadioWorld("tx-power-spread -1\n"), ERadioWorldError);
  TRadioWorld World(C);
  World.AddBeacon(At("A", 0, 0));
  World.AddBeacon(At("B", 0, 0));
  double Sum = 0, Sum2 = 0, NearDiff = 0, FarDiff = 0;
  constexpr int N = 4000;
  for (int I = 0; I < N; ++I) {
    const rtl::TPointF P(static_cast<float>(I % 200) * 1.7f, static_cast<float>(I / 200) * 2.3f);
    const double S = World.Shadowing(0, P);
    Sum += S;
    Sum2 += S * S;
    NearDiff += std::abs(World.Shadowing(0, {P.X + 0.3f, P.Y}) - S);   // a tenth of the distance
    FarDiff += std::abs(World.Shadowing(0, {P.X + 30.0f, P.Y}) - S);   // ten distances away
  }
  EXPECT_NEAR(std::sqrt(Sum2 / N - (Sum / N) * (Sum / N)), 4, 0.4);
  EXPECT_LT(NearDiff / N, 0.25 * FarDiff / N);
  EXPECT_EQ(World.Shadowing(0, {5, 5}), World.Shadowing(0, {5, 5}));
  EXPECT_NE(World.Shadowing(0, {5, 5}), World.Shadowing(1, {5, 5}));  // a field of its own per beacon
  EXPECT_NE(World.TxPowerOffset(0), World.TxPowerOffset(1));
  // Off by default: the readings are the model's.
  TRadioWorld Plain(Quiet());
  Plain.AddBeacon(At("A", 0, 0));
  EXPECT_EQ(Plain.Shadowing(0, {5, 5}), 0);
  EXPECT_EQ(Plain.TxPowerOffset(0), 0);
}

TEST(RadioWorld, OutagesAndOtherMapsAreSilent) {
  TRadioWorld World(Quiet());
  World.AddBeacon(At("A", 1, 0));
  TSimBeacon Upstairs = At("B", 1, 0);
  Upstairs.Map = 1;
  World.AddBeacon(Upstairs);
  World.AddOutage(0, 1000, 3000);
  std::vector<TAdvertisement> Out;
  World.Receive(0, 5000, Out);
  EXPECT_EQ(Out.size(), 30u);  // 50 advertisements, 20 of them during the outage
  for (const auto& A : Out) {
    EXPECT_EQ(A.Beacon, 0);
    EXPECT_TRUE(A.TimeMs < 1000 || A.TimeMs >= 3000) << A.TimeMs;
  }
  World.SetRoute(1, {{{0, 0}, 0}}, false);
  Out.clear();
  World.Receive(0, 1000, Out);
  ASSERT_EQ(Out.size(), 10u);
  EXPECT_EQ(Out[0].Beacon, 1);
}

TEST(RadioWorld, RouteIsWalkedAtTheSetSpeedWithItsPauses) {
  TRadioWorldConfig C = Quiet();
  C.Speed = 2;            // m/s
  C.MetresPerUnit = 0.5;  // so 4 units a second
  TRadioWorld World(C);
  World.SetRoute(0, {{{0, 0}, 1000}, {{8, 0}, 500}, {{8, 4}, 0}}, false);
  const struct {
    uint64_t Ms;
    rtl::TPointF At;
  } Cases[] = {{0, {0, 0}},    {1000, {0, 0}}, {1500, {2, 0}}, {3000, {8, 0}},
               {3500, {8, 0}}, {3750, {8, 1}}, {4500, {8, 4}}, {60000, {8, 4}}};
  for (const auto& Case : Cases) {
    const rtl::TPointF P = World.DevicePosition(Case.Ms);
    EXPECT_NEAR(P.X, Case.At.X, 1e-4) << Case.Ms;
    EXPECT_NEAR(P.Y, Case.At.Y, 1e-4) << Case.Ms;
  }
  // A looping route walks back to its first point and round again.
  World.SetRoute(0, {{{0, 0}, 0}, {{4, 0}, 0}}, true);
  EXPECT_NEAR(World.DevicePosition(1500).X, 2, 1e-4);  // on the way back
  EXPECT_NEAR(World.DevicePosition(2500).X, 2, 1e-4);  // out again
  // Points that coincide do not hang the walk.
  World.SetRoute(0, {{{1, 1}, 0}, {{1, 1}, 0}}, true);
  EXPECT_EQ(World.DevicePosition(5000), rtl::TPointF(1, 1));
}

// The random walk goes from node to node along the edges, at the set speed, and turns back only at a
// dead end.
TEST(RadioWorld, RandomWalkStaysOnThePaths) {
  TRadioWorldConfig C = Quiet();
  C.Seed = 5;
  C.Speed = 1;
  TRadioWorld World(C);
  // A square with a spur: 0-1-2-3-0 and 2-4.
  const std::vector<rtl::TPointF> Points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 10}};
  const std::vector<std::pair<int32_t, int32_t>> Edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}};
  World.SetPaths(0, Points, Edges);
  World.SetRandomWalk(0);
  auto OnAnEdge = [&](const rtl::TPointF& P) {
    for (const auto& [A, B] : Edges) {
      const rtl::TPointF PA = Points[A], PB = Points[B];
      const double Len = std::hypot(PB.X - PA.X, PB.Y - PA.Y);
      const double Cross = std::abs((PB.X - PA.X) * (P.Y - PA.Y) - (PB.Y - PA.Y) * (P.X - PA.X)) / Len;
      const double Along = ((P.X - PA.X) * (PB.X - PA.X) + (P.Y - PA.Y) * (PB.Y - PA.Y)) / Len;
      if (Cross < 1e-3 && Along > -1e-3 && Along < Len + 1e-3) return true;
    }
    return false;
  };
  rtl::TPointF Last = World.DevicePosition(0);
  std::vector<int32_t> NodesSeen(Points.size());
  for (uint64_t T = 100; T <= 600000; T += 100) {
    const rtl::TPointF P = World.DevicePosition(T);
    ASSERT_TRUE(OnAnEdge(P)) << T;
    ASSERT_LE(std::hypot(P.X - Last.X, P.Y - Last.Y), 0.1 + 1e-3) << T;  // 1 m/s, 100 ms
    for (size_t N = 0; N < Points.size(); ++N) NodesSeen[N] += P == Points[N];
    Last = P;
  }
  // Ten minutes reach every node, the spur's end too.
  for (size_t N = 0; N < Points.size(); ++N) EXPECT_GT(NodesSeen[N], 0) << N;
  // The walk is a function of the seed: asked in another order, it answers the same.
  TRadioWorld Again(C);
  Again.SetPaths(0, Points, Edges);
  Again.SetRandomWalk(0);
  const rtl::TPointF Late = Again.DevicePosition(600000);
  EXPECT_EQ(Late, World.DevicePosition(600000));
}

}  // namespace
}  // namespace bluetooth
