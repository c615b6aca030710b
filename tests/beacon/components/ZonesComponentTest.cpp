// The beacon zones component driven through the platform beacon manager: beacons injected
// synchronously (the events run on the test's thread, which is the main thread), the order of the
// events of an enter and an exit, the disabled component, matching by the reported kind, the regions
// registered for the zones, base values and defaults, the current zone as beacons move, and a
// threaded run on the simulated radio world.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Zones.h"
#include "bluetooth/RadioWorld.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "rtl/Threads.h"

namespace wardling {

struct TBeaconZonesWardlingTestAccess {
  // Calls the component's proximity callback directly, with no sender, so that a change can reach
  // a component that has not been enabled.
  static void Proximity(TCustomBeaconZonesWardling& C, const rtl::IPtr<bluetooth::IBeacon>& B,
                        bluetooth::TBeaconProximity P) {
    C.BeaconProximityChangeEvent(nullptr, B, P);
  }
};

namespace {

using bluetooth::TBeaconProximity;
using bluetooth::TKindofBeacon;
using bluetooth::TReportedBeacon;
using Access = TBeaconZonesWardlingTestAccess;
using TProx = TBeaconZoneItem::TBeaconEditProximity;

// Uuid and Other differ only in their first group, which is the part that Describe prints.
constexpr const char* Uuid = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* Other = "{AAAAAAAA-2222-3333-4444-555555555555}";
constexpr const char* Ns = "0102030405060708090A";

// Reports a plain iBeacon unless told otherwise, while AddBeacon lists its items under the
// combined kind by default.
rtl::IPtr<TReportedBeacon> IBeaconOf(const char* AUuid, uint16_t AMajor, uint16_t AMinor,
                                     TKindofBeacon AKind = TKindofBeacon::iBeacons, uint16_t AMID = 0) {
  return rtl::New<TReportedBeacon>(AKind, rtl::TGUID::FromString(AUuid), AMajor, AMinor, AMID);
}

rtl::IPtr<TReportedBeacon> EddyOf(const std::string& ANamespace, const std::string& AInstance) {
  bluetooth::TEddystoneUID UID;
  UID.SetNamespace(ANamespace);
  UID.SetInstance(AInstance);
  return rtl::New<TReportedBeacon>(UID);
}

// A short label for the log: the instance of an Eddystone, or "major.minor" for the other kinds.
// The identifier is not part of it, so two beacons that differ only there look the same.
std::string Name(bluetooth::IBeacon* B) {
  if (B->GetKindofBeacon() == TKindofBeacon::Eddystones)
    return rtl::Supports<bluetooth::IEddystoneBeacon>(B)->GetEddystoneUID().GetInstance();
  return std::to_string(B->GetMajor()) + "." + std::to_string(B->GetMinor());
}

std::string ProxName(TBeaconProximity P) {
  // Indexed by the enumerator's value, so the names must stay in the order of TBeaconProximity.
  static const char* Names[] = {"Unknown", "Immediate", "Near", "Far", "Away"};
  return Names[static_cast<int>(P)];
}

// Every event of the component, in order, as text; and whether one came off the main thread.
struct TRecorder {
  std::vector<std::string> Log;
  std::vector<std::string> Zones;  // the zone enters and exits only, never taken
  // Once set it stays set, so one check at the end of a test covers all its events.
  bool OffMainThread = false;
  // The start of the entry at which Note throws; empty means that it does not throw.
  std::string ThrowOn;

  void Note(const std::string& AText) {
    if (!rtl::IsMainThread()) OffMainThread = true;
    Log.push_back(AText);
    if (AText.rfind("zone enter", 0) == 0 || AText.rfind("zone exit", 0) == 0) Zones.push_back(AText);
    // Thrown after the entry is stored, so the log still shows the event whose handler failed.
    if (!ThrowOn.empty() && AText.rfind(ThrowOn, 0) == 0) throw rtl::Exception("handler failed");
  }
  // The number after "of" is the size of the list passed with the event. An enter already counts
  // the new beacon and an exit no longer counts the lost one: "of 1" and then "of 0" for a single
  // beacon.
  void BeaconEnter(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, const bluetooth::TBeaconList& L) {
    Note("beacon enter " + Name(B.Get()) + " of " + std::to_string(L.size()));
  }
  void BeaconExit(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, const bluetooth::TBeaconList& L) {
    Note("beacon exit " + Name(B.Get()) + " of " + std::to_string(L.size()));
  }
  void Proximity(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconProximity P) {
    Note("proximity " + Name(B.Get()) + " " + ProxName(P));
  }
  void ZoneBeaconProximity(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconZoneItem* Z, TBeaconItem* I,
                           TBeaconProximity P) {
    Note("zone beacon proximity " + Name(B.Get()) + " " + Z->GetDisplayName() + "/" + I->GetDisplayName() + " " +
         ProxName(P));
  }
  void ZoneBeaconEnter(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconZoneItem* Z, TBeaconItem* I) {
    Note("zone beacon enter " + Name(B.Get()) + " " + Z->GetDisplayName() + "/" + I->GetDisplayName());
  }
  void ZoneBeaconExit(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconZoneItem* Z, TBeaconItem* I) {
    Note("zone beacon exit " + Name(B.Get()) + " " + Z->GetDisplayName() + "/" + I->GetDisplayName());
  }
  void ZoneEnter(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconZoneItem* Z) {
    Note("zone enter " + Z->GetDisplayName() + " by " + Name(B.Get()));
  }
  void ZoneExit(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconZoneItem* Z) {
    Note("zone exit " + Z->GetDisplayName() + " by " + Name(B.Get()));
  }
  // The frame events are raised with the zone and the item; only the zone goes into the log.
  void URL(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconZoneItem* Z, TBeaconItem*,
           const bluetooth::TEddystoneURL& F) {
    Note("url " + Name(B.Get()) + " " + Z->GetDisplayName() + " " + F.URL);
  }
  void TLM(rtl::TObject*, const rtl::IPtr<bluetooth::IBeacon>& B, TBeaconZoneItem* Z, TBeaconItem*,
           const bluetooth::TEddystoneTLM& F) {
    Note("tlm " + Name(B.Get()) + " " + Z->GetDisplayName() + " " + std::to_string(F.BattVoltage));
  }

  void Attach(TCustomBeaconZonesWardling& C) {
    C.OnBeaconEnter = rtl::MakeMethod(this, &TRecorder::BeaconEnter);
    C.OnBeaconExit = rtl::MakeMethod(this, &TRecorder::BeaconExit);
    C.OnBeaconProximity = rtl::MakeMethod(this, &TRecorder::Proximity);
    C.OnZoneBeaconProximity = rtl::MakeMethod(this, &TRecorder::ZoneBeaconProximity);
    C.OnZoneBeaconEnter = rtl::MakeMethod(this, &TRecorder::ZoneBeaconEnter);
    C.OnZoneBeaconExit = rtl::MakeMethod(this, &TRecorder::ZoneBeaconExit);
    C.OnZoneEnter = rtl::MakeMethod(this, &TRecorder::ZoneEnter);
    C.OnZoneExit = rtl::MakeMethod(this, &TRecorder::ZoneExit);
    C.OnBeaconEddyURL = rtl::MakeMethod(this, &TRecorder::URL);
    C.OnBeaconEddyTLM = rtl::MakeMethod(this, &TRecorder::TLM);
  }
  // Hands over the log and leaves it empty, so each expectation sees only what happened since the
  // last call. Zones is not touched and keeps the whole test's sequence.
  std::vector<std::string> Take() { return std::exchange(Log, {}); }
};

using Lines = std::vector<std::string>;

// The item is in the zone's list before its values are set. The returned pointer lets a caller
// change it further and is not the caller's to delete.
TBeaconItem* AddBeacon(TBeaconZoneItem* Z, const std::string& AName, const char* AUuid, uint16_t AMajor, uint16_t AMinor,
                       TKindofBeacon AKind = TKindofBeacon::iBAltBeacons) {
  TBeaconItem* I = Z->GetBeaconList()->Add();
  I->SetDisplayName(AName);
  I->SetUUID(AUuid);
  I->SetMajor(AMajor);
  I->SetMinor(AMinor);
  I->SetKindofBeacon(AKind);
  return I;
}

// Sets only the Eddystone values, so the UUID, major and minor keep their defaults.
TBeaconItem* AddEddy(TBeaconZoneItem* Z, const std::string& AName, const std::string& ANs, const std::string& AInst) {
  TBeaconItem* I = Z->GetBeaconList()->Add();
  I->SetDisplayName(AName);
  I->SetKindofBeacon(TKindofBeacon::Eddystones);
  I->SetEddyNamespace(ANs);
  I->SetEddyInstance(AInst);
  return I;
}

// The threshold is the farthest proximity at which a beacon can bring its zone in.
TBeaconZoneItem* AddZone(TCustomBeaconZonesWardling& C, const std::string& AName, TProx AThreshold = TProx::Near) {
  TBeaconZoneItem* Z = C.GetZones()->Add();
  Z->SetDisplayName(AName);
  Z->SetBeaconProximity(AThreshold);
  return Z;
}

class ZonesComponent : public ::testing::Test {
protected:
  void SetUp() override {
    // No simulated world is installed, so readings come only from the tests themselves.
    bluetooth::SetRadioWorld(nullptr);
    C = std::make_unique<TBeaconZonesWardling>();
  }
  // Enabled with a stepped manager: nothing but injections reaches it.
  void Start() {
    // The manager does not exist until the component is enabled for the first time, and threading
    // has to be switched off on the manager. So the component is enabled, stopped, set to stepping
    // and enabled again. The tests fill their zones before they call this.
    C->SetEnabled(true);
    C->SetEnabled(false);
    C->GetBeaconManager()->SetThreaded(false);
    C->SetEnabled(true);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(C->GetBeaconManager()->IsScanning());
  }
  // Valid only once the component has been enabled, since the manager pointer is null until then.
  // Disabling the component keeps the manager.
  bluetooth::TBeaconManager& M() { return *C->GetBeaconManager(); }
  std::unique_ptr<TBeaconZonesWardling> C;
  TRecorder R;
};

TEST_F(ZonesComponent, AnEnterAndAnExitRaiseTheirEventsInOrderOnTheMainThread) {
  TBeaconZoneItem* Hall = AddZone(*C, "Hall");
  AddBeacon(Hall, "door", Uuid, 1, 1);
  R.Attach(*C);
  Start();
  const auto B = IBeaconOf(Uuid, 1, 1);
  ASSERT_TRUE(M().InjectReading(B, 1.0));  // Near: within the threshold
  // The enter works from the beacon in its zone outwards: the zone beacon's events, then the zone,
  // then the events for beacons in general.
  EXPECT_EQ(R.Take(), (Lines{"zone beacon enter 1.1 Hall/door", "zone beacon proximity 1.1 Hall/door Near",
                             "zone enter Hall by 1.1", "proximity 1.1 Near", "beacon enter 1.1 of 1",
                             // the manager's own proximity callback follows its enter: nothing changes
                             "zone beacon proximity 1.1 Hall/door Near", "proximity 1.1 Near"}));
  EXPECT_EQ(C->GetCurrentZone(), Hall);
  EXPECT_EQ(C->GetDetectedBeacons().size(), 1u);
  ASSERT_TRUE(M().InjectExit(B));
  // On an exit the proximity goes to Away first. That is what makes the zone be left before the
  // beacon's own exit events are raised.
  EXPECT_EQ(R.Take(), (Lines{"zone beacon proximity 1.1 Hall/door Away", "zone exit Hall by 1.1", "proximity 1.1 Away",
                             "zone beacon exit 1.1 Hall/door", "beacon exit 1.1 of 0"}));
  EXPECT_EQ(C->GetCurrentZone(), nullptr);
  EXPECT_FALSE(R.OffMainThread);
}

TEST_F(ZonesComponent, DisabledItRaisesNothingAndHearsNothing) {
  AddBeacon(AddZone(*C, "Hall"), "door", Uuid, 1, 1);
  R.Attach(*C);
  const auto B = IBeaconOf(Uuid, 1, 1);
  // A proximity change that reaches a disabled component raises nothing, not even OnBeaconProximity.
  Access::Proximity(*C, B, TBeaconProximity::Near);
  EXPECT_TRUE(R.Log.empty());
  Start();
  C->SetEnabled(false);
  EXPECT_FALSE(M().IsScanning());
  // A manager that is not scanning refuses the reading, which is why the result is false and no
  // event follows.
  EXPECT_FALSE(M().InjectReading(B, 1.0));
  EXPECT_TRUE(R.Log.empty());
  // Designing: Enabled is only stored.
  TBeaconZonesWardling Designed;
  Designed.SetDesigning(true);
  // While designing, the flag is set but no manager is created.
  Designed.SetEnabled(true);
  EXPECT_TRUE(Designed.GetEnabled());
  EXPECT_EQ(Designed.GetBeaconManager(), nullptr);
  // Loading: Loaded starts it.
  TBeaconZonesWardling Loaded;
  Loaded.SetLoading(true);
  // While loading, enabling also waits, because the zones may not have been read yet; the manager
  // appears only with the call of Loaded.
  Loaded.SetEnabled(true);
  EXPECT_EQ(Loaded.GetBeaconManager(), nullptr);
  Loaded.Loaded();
  ASSERT_NE(Loaded.GetBeaconManager(), nullptr);
  EXPECT_TRUE(Loaded.GetBeaconManager()->IsScanning());  // no zones: no region, scanning all the same
}

TEST_F(ZonesComponent, BeaconsOutsideZonesAndInTwoZones) {
  TBeaconZoneItem* A = AddZone(*C, "A");
  TBeaconZoneItem* B = AddZone(*C, "B");
  AddBeacon(A, "a1", Uuid, 1, 1);
  AddBeacon(B, "b1", Uuid, 1, 1);  // listed in both: the first zone has it
  AddBeacon(B, "b2", Uuid, 2, 1);
  R.Attach(*C);
  Start();
  ASSERT_TRUE(M().InjectReading(IBeaconOf(Uuid, 1, 1), 1.0));
  // Only the first entry matters here: it names zone A, although zone B lists the same beacon.
  EXPECT_EQ(R.Log[0], "zone beacon enter 1.1 A/a1");
  EXPECT_EQ(C->GetCurrentZone(), A);
  R.Take();
  // Major 2 minor 9 is heard (the region covers major 2) but lies in no zone: only the plain events.
  ASSERT_TRUE(M().InjectReading(IBeaconOf(Uuid, 2, 9), 0.2));
  // A beacon outside the zones gets one proximity event, and after its enter: it comes from the
  // manager's own callback. For a beacon in a zone the enter raises one itself, which is why the
  // test above sees two.
  EXPECT_EQ(R.Take(), (Lines{"beacon enter 2.9 of 2", "proximity 2.9 Immediate"}));
  EXPECT_EQ(C->GetCurrentZone(), A);
  EXPECT_EQ(Name(C->GetNearestBeacon().Get()), "1.1");  // the nearer one lies in no zone
  // Another identifier is not heard at all.
  EXPECT_FALSE(M().InjectReading(IBeaconOf(Other, 1, 1), 1.0));
}

TEST_F(ZonesComponent, MatchingFollowsTheReportedKind) {
  TBeaconZoneItem* Z = AddZone(*C, "Z");
  // This item is marked as an Eddystone but carries a UUID, major and minor, and it is found by
  // them.
  AddBeacon(Z, "ibeacon", Uuid, 1, 1, TKindofBeacon::Eddystones);  // the item's kind plays no part
  TBeaconItem* E = AddEddy(Z, "eddy", Ns, "000000000001");
  // Gives the Eddystone item iBeacon values too. Its minor keeps the default 0, so the beacon 7.0
  // in the last row matches it.
  E->SetUUID(Other);
  E->SetMajor(7);
  const struct {
    const char* Name;
    rtl::IPtr<TReportedBeacon> Beacon;
    const char* Expected;  // the item's name, or "" for none
  } Cases[] = {
      {"iBeacon by its ids", IBeaconOf(Uuid, 1, 1), "ibeacon"},
      {"AltBeacon by its ids", IBeaconOf(Uuid, 1, 1, TKindofBeacon::AltBeacons), "ibeacon"},
      {"the combined kind by its ids", IBeaconOf(Uuid, 1, 1, TKindofBeacon::iBAltBeacons), "ibeacon"},
      {"another minor", IBeaconOf(Uuid, 1, 2), ""},
      {"Eddystone by namespace and instance", EddyOf(Ns, "000000000001"), "eddy"},
      {"Eddystone of another instance", EddyOf(Ns, "000000000002"), ""},
      {"an Eddystone item's ids match an iBeacon too", IBeaconOf(Other, 7, 0), "eddy"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBeaconItem* Item = Z->GetBeaconList()->ContainsBeacon(Case.Beacon.Get());
    EXPECT_EQ(Item ? Item->GetDisplayName() : std::string(), Case.Expected);
    // The search over all zones must agree with the search in the list; the expected side is true
    // when the name is not empty.
    EXPECT_EQ(C->GetZones()->GetZoneForBeacon(Case.Beacon.Get()) != nullptr, *Case.Expected != 0);
  }
}

std::string Describe(const bluetooth::TBeaconsRegion& G) {
  // Indexed by the enumerator's value, so the order must follow TKindofBeacon.
  static const char* Kinds[] = {"iB", "Alt", "Eddy", "iBAlt"};
  std::string Text = Kinds[static_cast<int>(G.KindofBeacon)];
  if (G.KindofBeacon == TKindofBeacon::Eddystones) {
    // Keeps the last four of the 20 digits: "0102030405060708090A" becomes "090A".
    Text += " " + G.GetNamespace().substr(16);
    // Keeps the last four of the 12 digits, "000000000001" becoming "0001". An empty instance
    // means that the region covers the whole namespace.
    if (!G.GetInstance().empty()) Text += "/" + G.GetInstance().substr(8);
    return Text;
  }
  // Position 0 of the text is the opening brace, so the four characters from position 1 are "1111"
  // or "AAAA".
  Text += " " + G.GUID.ToString().substr(1, 4);
  if (G.Major != bluetooth::RegionAny) Text += " " + std::to_string(G.Major);
  if (G.Minor != bluetooth::RegionAny) Text += "." + std::to_string(G.Minor);
  // Printed in decimal, so the item's "004C" shows up as "mid 76".
  if (G.ManufacturerId != bluetooth::RegionAny) Text += " mid " + std::to_string(G.ManufacturerId);
  return Text;
}

TEST_F(ZonesComponent, RegionsAreMergedAcrossZonesAndCoverEveryListedBeacon) {
  struct TItem {
    // Index into the two zones that each case creates.
    int Zone;
    const char* Uuid;  // nullptr: an Eddystone item of namespace Ns
    uint16_t Major, Minor;
    const char* Instance = "";
    TKindofBeacon Kind = TKindofBeacon::iBAltBeacons;
    const char* MID = "-1";
  };
  // Regions are merged by widening. A second beacon of the same major drops the minor, even when
  // the minors are equal, and a second major drops the major too. For Eddystones, equal instances
  // keep the instance. A widened region is not narrowed again: after majors 1 and 2 have merged, a
  // further beacon of major 1 still leaves the whole identifier.
  const struct {
    const char* Name;
    std::vector<TItem> Items;
    Lines Expected;
  } Cases[] = {
      {"one beacon", {{0, Uuid, 1, 5}}, {"iBAlt 1111 1.5"}},
      {"one major, two minors", {{0, Uuid, 1, 5}, {0, Uuid, 1, 6}}, {"iBAlt 1111 1"}},
      {"the same beacon twice", {{0, Uuid, 1, 5}, {1, Uuid, 1, 5}}, {"iBAlt 1111 1"}},
      {"two majors, across zones", {{0, Uuid, 1, 5}, {1, Uuid, 2, 5}}, {"iBAlt 1111"}},
      {"a whole identifier stays whole", {{0, Uuid, 1, 5}, {0, Uuid, 2, 5}, {1, Uuid, 1, 6}}, {"iBAlt 1111"}},
      {"two identifiers", {{0, Uuid, 1, 5}, {0, Other, 1, 5}}, {"iBAlt 1111 1.5", "iBAlt AAAA 1.5"}},
      {"one namespace, two instances", {{0, nullptr, 0, 0, "000000000001"}, {1, nullptr, 0, 0, "000000000002"}},
       {"Eddy 090A"}},
      {"one namespace and instance twice", {{0, nullptr, 0, 0, "000000000001"}, {1, nullptr, 0, 0, "000000000001"}},
       {"Eddy 090A/0001"}},
      {"a whole namespace stays whole",
       {{0, nullptr, 0, 0, "000000000001"}, {0, nullptr, 0, 0, "000000000002"}, {0, nullptr, 0, 0, "000000000001"}},
       {"Eddy 090A"}},
      {"two kinds of one beacon widen to both", {{0, Uuid, 1, 5, "", TKindofBeacon::iBeacons}, {1, Uuid, 1, 6, "", TKindofBeacon::AltBeacons}},
       {"iBAlt 1111 1"}},
      {"two manufacturers widen to any", {{0, Uuid, 1, 5, "", TKindofBeacon::AltBeacons, "004C"}, {1, Uuid, 1, 6, "", TKindofBeacon::AltBeacons, "0118"}},
       {"Alt 1111 1"}},
      {"one manufacturer stays", {{0, Uuid, 1, 5, "", TKindofBeacon::AltBeacons, "004C"}, {1, Uuid, 1, 6, "", TKindofBeacon::AltBeacons, "004C"}},
       {"Alt 1111 1 mid 76"}},
      {"no zones", {}, {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts with a new component, so no zones, regions or manager carry over from the
    // one before.
    C = std::make_unique<TBeaconZonesWardling>();
    // Both zones exist in each case, also in the last one, where they simply hold no beacon.
    TBeaconZoneItem* Zones[2] = {AddZone(*C, "A"), AddZone(*C, "B")};
    std::vector<rtl::IPtr<TReportedBeacon>> Listed;
    for (const TItem& I : Case.Items) {
      if (!I.Uuid) {
        AddEddy(Zones[I.Zone], "e", Ns, I.Instance);
        Listed.push_back(EddyOf(Ns, I.Instance));
        continue;
      }
      AddBeacon(Zones[I.Zone], "b", I.Uuid, I.Major, I.Minor, I.Kind)->SetManufacturerID(I.MID);
      // An item of the combined kind is listed for either format, but the beacon injected for it
      // reports one of them, here iBeacon.
      const TKindofBeacon Reported = I.Kind == TKindofBeacon::iBAltBeacons ? TKindofBeacon::iBeacons : I.Kind;
      const std::string MID = I.MID;
      // The "$" makes StrToInt read hexadecimal, so "004C" is 76 and "0118" is 280. An item that
      // takes any manufacturer ("-1") gets a beacon that reports 0.
      Listed.push_back(IBeaconOf(I.Uuid, I.Major, I.Minor, Reported, static_cast<uint16_t>(MID == "-1" ? 0 : rtl::StrToInt("$" + MID))));
    }
    Lines Regions;
    for (const auto& G : C->GetBeaconRegionsToMonitorize()) Regions.push_back(Describe(G));
    EXPECT_EQ(Regions, Case.Expected);
    // What the merging is for: the manager hears every listed beacon.
    Start();
    for (const auto& B : Listed) EXPECT_TRUE(M().InjectReading(B, 2.0)) << Name(B.Get());
    // An identifier that no item lists is refused in each case. In the last one this shows that
    // having no regions means hearing nothing, not everything.
    EXPECT_FALSE(M().InjectReading(IBeaconOf("{BBBBBBBB-2222-3333-4444-555555555555}", 1, 5), 2.0));
  }
}

TEST_F(ZonesComponent, BaseValuesAreTakenOverAndRewritten) {
  // Defaults of a new zone and a new beacon.
  EXPECT_EQ(C->GetBaseManufacturerID(), "-1");
  EXPECT_EQ(C->GetBaseEddyNamespace(), "00000000000000000000");
  TBeaconZoneItem* Z = AddZone(*C, "Z");
  EXPECT_EQ(C->GetZones()->Add()->GetBeaconProximity(), TProx::Near);
  EXPECT_EQ(Z->GetSystemProximity(), TBeaconProximity::Near);
  // Added before any base value is set, so it holds the defaults and will follow the bases later.
  TBeaconItem* Fresh = Z->GetBeaconList()->Add();
  EXPECT_EQ(Fresh->GetManufacturerID(), "-1");
  EXPECT_EQ(Fresh->GetKindofBeacon(), TKindofBeacon::iBAltBeacons);
  EXPECT_EQ(Fresh->GetUUID(), rtl::TGUID().ToString());
  EXPECT_EQ(Fresh->GetEddyNamespace(), "");  // the collection's base namespace stays empty until set
  // A list of its own, without any base: any manufacturer, so its regions can be built.
  TBeaconInZoneList Loose(nullptr);
  EXPECT_EQ(Loose.Add()->GetMID(), -1);

  C->SetBaseBeaconGUID(Uuid);
  C->SetBaseManufacturerID("004C");
  C->SetBaseEddyNamespace(Ns);
  EXPECT_EQ(Fresh->GetUUID(), Uuid);  // it was at the old base
  EXPECT_EQ(Fresh->GetManufacturerID(), "004C");
  // The four digits are hexadecimal: 0x4C is 76.
  EXPECT_EQ(Fresh->GetMID(), 0x4C);
  TBeaconItem* Own = Z->GetBeaconList()->Add();  // takes the zone's new bases
  EXPECT_EQ(Own->GetUUID(), Uuid);
  EXPECT_EQ(Own->GetEddyNamespace(), Ns);
  // From here on Own differs from the bases in these three values, so the next change of the bases
  // must pass it by.
  Own->SetUUID(Other);
  Own->SetManufacturerID("0118");
  Own->SetEddyNamespace("FFFFFFFFFFFFFFFFFFFF");
  TBeaconZoneItem* Later = AddZone(*C, "Later");  // a zone made now starts from the component's bases
  EXPECT_EQ(Later->GetBeaconList()->Add()->GetManufacturerID(), "004C");

  const std::string NewUuid = "{99999999-2222-3333-4444-555555555555}";
  // The second change of the bases. An item whose value equals the old base moves to the new one,
  // and an item with a value of its own keeps it: Fresh follows and Own does not.
  C->SetBaseBeaconGUID(NewUuid);
  C->SetBaseManufacturerID("-1");
  C->SetBaseEddyNamespace("0A0A0A0A0A0A0A0A0A0A");
  EXPECT_EQ(Fresh->GetUUID(), NewUuid);
  EXPECT_EQ(Fresh->GetManufacturerID(), "-1");
  EXPECT_EQ(Fresh->GetEddyNamespace(), "0A0A0A0A0A0A0A0A0A0A");
  EXPECT_EQ(Own->GetUUID(), Other);  // not at the old base: kept
  EXPECT_EQ(Own->GetManufacturerID(), "0118");
  EXPECT_EQ(Own->GetEddyNamespace(), "FFFFFFFFFFFFFFFFFFFF");

  // Refused values change nothing, in the component and in the zones.
  EXPECT_THROW(C->SetBaseBeaconGUID("not a guid"), rtl::EConvertError);
  // The zones collection checks the value itself, since it can be set without going through the
  // component.
  EXPECT_THROW(C->GetZones()->SetBaseGUID("not a guid"), rtl::EConvertError);
  EXPECT_EQ(C->GetBaseBeaconGUID(), NewUuid);
  EXPECT_EQ(Z->GetBaseGUID(), NewUuid);
  // Apart from "-1" only four hex digits count: these are empty, five digits, not hex, another
  // negative number, and a value with a prefix.
  for (const char* Bad : {"", "12345", "xyz", "-2", "$12"}) {
    SCOPED_TRACE(Bad);
    try {
      C->SetBaseManufacturerID(Bad);
      ADD_FAILURE();
    } catch (const rtl::EComponentError& E) {
      EXPECT_EQ(E.Message(), "Manufacturer ID should be -1 or a four digits hex value");
    }
    // A single item applies the same rule as the component's base value.
    EXPECT_THROW(Fresh->SetManufacturerID(Bad), rtl::EComponentError);
  }
  EXPECT_EQ(C->GetBaseManufacturerID(), "-1");
  EXPECT_THROW(C->SetBaseEddyNamespace("0A"), rtl::EComponentError);
  EXPECT_THROW(C->GetZones()->SetBaseEddyNamespace("0A"), rtl::EComponentError);
  // The zone below still has its old base, so the refused value was not passed on to it.
  EXPECT_EQ(Z->GetBaseEddyNamespace(), "0A0A0A0A0A0A0A0A0A0A");
  EXPECT_THROW(Fresh->SetEddyInstance("12"), rtl::EComponentError);
  EXPECT_THROW(Fresh->SetUUID("{1"), rtl::EConvertError);
  EXPECT_EQ(Fresh->GetUUID(), NewUuid);
}

TEST_F(ZonesComponent, CopiesCarryZonesBeaconsAndChangesReachTheZones) {
  TBeaconZoneItem* Z = AddZone(*C, "Z", TProx::Far);
  TBeaconItem* I = AddBeacon(Z, "door", Uuid, 3, 4);
  I->SetManufacturerID("004C");
  int32_t Changes = 0;
  // The change event takes an object and one of its methods, so the counter is a small struct that
  // points to the local number.
  struct TCount {
    int32_t* N;
    void Changed(rtl::TObject*) { ++*N; }
  } Counter{&Changes};
  C->GetZones()->FOnChange = rtl::MakeMethod(&Counter, &TCount::Changed);
  I->SetMajor(5);  // a beacon's change reaches the zones collection
  EXPECT_EQ(Changes, 1);
  // Setting the value it already has is not a change and raises no event, so the count stays at 1.
  I->SetMajor(5);
  EXPECT_EQ(Changes, 1);

  TBeaconZonesWardling Copy;
  // The zones are copied into the component's own collection, down to the beacons in each zone.
  Copy.SetZones(C->GetZones());
  ASSERT_EQ(Copy.GetZones()->Count(), 1);
  TBeaconZoneItem* CZ = Copy.GetZones()->Items(0);
  EXPECT_EQ(CZ->GetDisplayName(), "Z");
  EXPECT_EQ(CZ->GetBeaconProximity(), TProx::Far);
  ASSERT_EQ(CZ->GetBeaconList()->Count(), 1);
  TBeaconItem* CI = CZ->GetBeaconList()->Items(0);
  EXPECT_EQ(CI->GetUUID(), Uuid);
  // The copy has the changed major 5, not the 3 that the beacon was added with.
  EXPECT_EQ(CI->GetMajor(), 5);
  EXPECT_EQ(CI->GetMinor(), 4);
  EXPECT_EQ(CI->GetManufacturerID(), "004C");
  EXPECT_THROW(CI->Assign(Z), rtl::EConvertError);  // a zone is not a beacon
}

TEST_F(ZonesComponent, TheCurrentZoneFollowsTheNearestBeaconWithinItsThreshold) {
  TBeaconZoneItem* A = AddZone(*C, "A");
  TBeaconZoneItem* B = AddZone(*C, "B");
  AddBeacon(A, "a", Uuid, 1, 1);
  AddBeacon(B, "b", Uuid, 2, 1);
  R.Attach(*C);
  Start();
  const auto Ba = IBeaconOf(Uuid, 1, 1), Bb = IBeaconOf(Uuid, 2, 1);
  M().InjectReading(Ba, -1);  // no estimate yet: Unknown is within no threshold
  EXPECT_EQ(C->GetCurrentZone(), nullptr);
  M().InjectReading(Ba, 1.0);
  EXPECT_EQ(C->GetCurrentZone(), A);
  M().InjectReading(Bb, 5.0);  // Far: beyond B's threshold, and A's beacon is nearer
  EXPECT_EQ(C->GetCurrentZone(), A);
  // The zone changes over within one reading: A is left and B is entered, both logged with beacon
  // 2.1.
  M().InjectReading(Bb, 0.3);  // nearer, within: B
  EXPECT_EQ(C->GetCurrentZone(), B);
  M().InjectReading(Bb, 5.0);  // beyond again: the nearest is A's, within A's threshold
  EXPECT_EQ(C->GetCurrentZone(), A);
  // The threshold is needed to enter a zone but not to stay in it: at 4.0 against 5.0 the beacon
  // of A is still the nearest.
  M().InjectReading(Ba, 4.0);  // A's beacon goes beyond, but it is still the nearest: A is kept
  EXPECT_EQ(C->GetCurrentZone(), A);
  M().InjectExit(Ba);  // gone; B's beacon is beyond its threshold: no zone
  EXPECT_EQ(C->GetCurrentZone(), nullptr);
  // The beacon named need not belong to the zone or to the last reading. A is left "by 2.1", the
  // beacon that displaced its own, and is entered again "by 1.1" although the reading that caused
  // it was of 2.1. The reading at 4.0 leaves no entry.
  EXPECT_EQ(R.Zones, (Lines{"zone enter A by 1.1", "zone exit A by 2.1", "zone enter B by 2.1", "zone exit B by 2.1",
                            "zone enter A by 1.1", "zone exit A by 1.1"}));
  // A zone taken out of the collection is no longer current.
  M().InjectReading(Bb, 0.3);
  EXPECT_EQ(C->GetCurrentZone(), B);
  // Index 1 is B, the current zone at this moment. The component must forget it, or GetCurrentZone
  // would return a pointer to a deleted item.
  C->GetZones()->Delete(1);
  EXPECT_EQ(C->GetCurrentZone(), nullptr);
}

TEST_F(ZonesComponent, NearestBeaconAmongZoneBeacons) {
  TBeaconZoneItem* Z = AddZone(*C, "Z");
  for (uint16_t Minor = 1; Minor <= 3; ++Minor) AddBeacon(Z, "b", Uuid, 1, Minor);
  Start();
  const auto B1 = IBeaconOf(Uuid, 1, 1), B2 = IBeaconOf(Uuid, 1, 2), B3 = IBeaconOf(Uuid, 1, 3);
  EXPECT_EQ(C->GetNearestBeacon(), nullptr);
  M().InjectReading(B1, -1);
  EXPECT_EQ(Name(C->GetNearestBeacon().Get()), "1.1");  // the only one, distance unknown
  M().InjectReading(B2, 2.0);
  EXPECT_EQ(Name(C->GetNearestBeacon().Get()), "1.2");  // a known distance is nearer than an unknown one
  M().InjectReading(B3, 2.0);
  EXPECT_EQ(Name(C->GetNearestBeacon().Get()), "1.2");  // equal: the earlier detected
  // Changes the distance on the beacon itself, with no reading through the manager. The answer
  // changes at once, so the nearest beacon is worked out at each call from the distances as they
  // are then.
  B3->SetDistance(1.5);
  EXPECT_EQ(Name(C->GetNearestBeacon().Get()), "1.3");
}

TEST_F(ZonesComponent, EddystoneFramesOfZoneBeaconsAndAFailingHandler) {
  TBeaconZoneItem* Z = AddZone(*C, "Z");
  AddEddy(Z, "e", Ns, "000000000001");
  AddEddy(Z, "f", Ns, "000000000002");
  R.Attach(*C);
  Start();
  // The two listed instances merge into a region for the whole namespace, so the unlisted third
  // one is heard as well.
  const auto E1 = EddyOf(Ns, "000000000001"), E3 = EddyOf(Ns, "000000000003");
  ASSERT_TRUE(M().InjectReading(E1, 1.0));
  ASSERT_TRUE(M().InjectReading(E3, 1.0));  // heard (the namespace), in no zone
  // Throws away the events of the two enters, so that only the frames are compared below.
  R.Take();
  M().InjectFrame(E1, bluetooth::TEddystoneURL{"https://example.org", -20});
  M().InjectFrame(E1, bluetooth::TEddystoneTLM{3100, 20.5, 1, 2});
  M().InjectFrame(E3, bluetooth::TEddystoneURL{"https://example.org", -20});
  // The third frame leaves no entry, because its beacon lies in no zone.
  EXPECT_EQ(R.Take(), (Lines{"url 000000000001 Z https://example.org", "tlm 000000000001 Z 3100"}));
  // A handler's error reaches the manager's callback, and the rest of that callback does not run.
  R.ThrowOn = "zone beacon exit";
  EXPECT_THROW(M().InjectExit(E1), rtl::Exception);
  const Lines Log = R.Take();
  // Normally "beacon exit" comes after this entry; its absence shows that the callback stopped at
  // the error.
  EXPECT_EQ(Log.back(), "zone beacon exit 000000000001 Z/e");
}

TEST_F(ZonesComponent, RunsThreadedOnTheSimulatedWalk) {
  // Three beacons along a corridor, one zone each; the device walks up and down it.
  bluetooth::TRadioWorldConfig Config;
  Config.Seed = 11;
  Config.Speed = 8;
  Config.NoiseDeviation = 1;
  auto World = std::make_shared<bluetooth::TRadioWorld>(Config);
  for (uint16_t I = 0; I < 3; ++I) {
    bluetooth::TSimBeacon S;
    S.Name = "b" + std::to_string(I);
    S.GUID = rtl::TGUID::FromString(Uuid);
    S.Major = 1;
    S.Minor = I;
    // The beacons stand at x = 0, 10 and 20, and the route below runs past all three at y = 0.5.
    S.Position = {static_cast<float>(I * 10), 0};
    World->AddBeacon(S);
    // Far is the wider threshold, so that a zone is entered even when the noisy distances come out
    // too large.
    AddBeacon(AddZone(*C, "Z" + std::to_string(I), TProx::Far), "b", Uuid, 1, I);
  }
  World->SetRoute(0, {{{0, 0.5f}, 0}, {{20, 0.5f}, 0}}, true);
  World->Start(rtl::GetTickCount64());
  // Installed before the component is enabled, so that its manager finds a world to scan.
  bluetooth::SetRadioWorld(World);
  R.Attach(*C);
  // The options are set while the component is still disabled, so the scan runs with them from the
  // start.
  C->GetBeaconManagerOptions()->SetScanningTime(100);
  C->GetBeaconManagerOptions()->SetScanningSleepingTime(20);
  C->GetBeaconManagerOptions()->SetBeaconDeathTime(1);
  C->SetEnabled(true);
  // The loop ends at the third enter or after four seconds, so a walk that raises too few events
  // fails the check below instead of hanging.
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  auto Entered = [&] {
    int N = 0;
    for (const auto& L : R.Zones) N += L.rfind("zone enter", 0) == 0;
    return N;
  };
  while (std::chrono::steady_clock::now() < Until && Entered() < 3) {
    // Runs on this thread the events that the manager's thread has queued. Without it they would
    // not be delivered during the loop, and because of it the recorder needs no lock.
    rtl::CheckSynchronize(20);
    C->GetCurrentZone();  // read while the manager's thread writes
    C->GetNearestBeacon();
  }
  // Scanning stops before the results are checked.
  C->SetEnabled(false);
  EXPECT_GE(Entered(), 3);
  EXPECT_FALSE(R.OffMainThread);
  // The component goes before the world is taken away, so its manager does not outlive the
  // installed world.
  C.reset();
  bluetooth::SetRadioWorld(nullptr);
}

}  // namespace
}  // namespace wardling
