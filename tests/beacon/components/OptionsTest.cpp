// The map component's option objects: validation texts, change events, assignment and the published
// properties the component streams.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "rtl/Exceptions.h"
#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace wardling {
namespace {

// Method events bind to the address of this object, so a counter has to live as long as the
// options object may still raise its event.
struct ChangeCounter {
  int Count = 0;
  void Changed(rtl::TObject*) { ++Count; }
};

// Reads the property list from the class alone, without an instance, and keeps its order, so a
// comparison with the result fails on a moved property as well as on a missing one.
template <class T>
std::vector<std::string> PublishedNames() {
  std::vector<std::string> Names;
  for (const auto* P : rtl::GetPropList(T::StaticClass())) Names.push_back(P->Name);
  return Names;
}

TEST(Options, IntegerSettingsRejectValuesBelowOne) {
  struct Case {
    const char* Name;
    std::function<void(int32_t)> Set;
    std::function<int32_t()> Get;
    int32_t Initial;
    const char* Message;
  };
  TParticleFilterOptions F;
  TBeaconManagerOptions M;
  ChangeCounter FC, MC;
  F.OnChange = rtl::MakeMethod(&FC, &ChangeCounter::Changed);
  M.OnChange = rtl::MakeMethod(&MC, &ChangeCounter::Changed);
  // The lambdas hold F and M by reference, so all cases work on the same two objects, and each
  // case leaves its property at 1 for the ones after it.
  const Case Cases[] = {
      {"ParticlesNumber", [&](int32_t V) { F.SetParticlesNumber(V); }, [&] { return F.GetParticlesNumber(); }, 500, SParticlesNumber.Text},
      {"UpdateInterval", [&](int32_t V) { F.SetUpdateInterval(V); }, [&] { return F.GetUpdateInterval(); }, 500, SUpdateInterval.Text},
      {"BeaconsToUse", [&](int32_t V) { F.SetBeaconsToUse(V); }, [&] { return F.GetBeaconsToUse(); }, 3, SBeaconsToUse.Text},
      {"BeaconDeathTime", [&](int32_t V) { M.SetBeaconDeathTime(V); }, [&] { return M.GetBeaconDeathTime(); }, 20, SBeaconDeathTime.Text},
      {"ScanningTime", [&](int32_t V) { M.SetScanningTime(V); }, [&] { return M.GetScanningTime(); }, 500, SScanningTime.Text},
      {"ScanningSleepingTime", [&](int32_t V) { M.SetScanningSleepingTime(V); }, [&] { return M.GetScanningSleepingTime(); }, 250,
       SScanningSleepingTime.Text},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Both counters are summed so that one check serves either object. Events of earlier cases
    // stay in the sum: the third case starts at 2 and has to end at 3.
    const int Before = FC.Count + MC.Count;
    EXPECT_EQ(C.Get(), C.Initial);
    // 0 is the value just below the lowest accepted one. A rejected value must leave the old one
    // in place, and the count compared further down also shows that it raised no event.
    for (int32_t Bad : {0, -5}) {
      try {
        C.Set(Bad);
        // Records the failure and goes on, so the remaining values and cases still run.
        ADD_FAILURE() << "accepted " << Bad;
      } catch (const rtl::EComponentError& E) {
        EXPECT_EQ(E.Message(), C.Message);
      }
      EXPECT_EQ(C.Get(), C.Initial);
    }
    C.Set(C.Initial);  // unchanged: no event
    EXPECT_EQ(FC.Count + MC.Count, Before);
    C.Set(1);
    EXPECT_EQ(C.Get(), 1);
    EXPECT_EQ(FC.Count + MC.Count, Before + 1);
  }
}

TEST(Options, SignalRelativeStdDevRange) {
  TParticleFilterOptions F;
  ChangeCounter C;
  F.OnChange = rtl::MakeMethod(&C, &ChangeCounter::Changed);
  F.SetSignalRelativeStdDev(0.15f);  // the initial value: nothing happens
  EXPECT_EQ(C.Count, 0);
  F.SetSignalRelativeStdDev(100);
  EXPECT_EQ(F.GetSignalRelativeStdDev(), 100);
  // 100 was accepted above, so 100.5 tests the upper limit from just outside.
  for (float Bad : {0.0f, 100.5f, -1.0f}) {
    EXPECT_THROW(
        try { F.SetSignalRelativeStdDev(Bad); } catch (const rtl::EComponentError& E) {
          EXPECT_EQ(E.Message(), "Signal Relative standard deviation should be Between 1 and 100");
          // Thrown again so that EXPECT_THROW still sees the exception after its text has been
          // compared.
          throw;
        },
        rtl::EComponentError);
    EXPECT_EQ(F.GetSignalRelativeStdDev(), 100);
  }
  // The single event comes from the change to 100; neither the unchanged value nor the three
  // rejected ones added any.
  EXPECT_EQ(C.Count, 1);
}

TEST(Options, AssignCopiesWhatEachClassCopies) {
  TParticleFilterOptions Source, Target;
  Source.SetParticlesNumber(900);
  Source.SetBeaconsToUse(5);
  Source.SetOwnsCalcDistance(false);
  Source.SetMotionThreshold(9);
  Source.SetAutomaticCalibration(true);
  Source.SPC = 3;
  ChangeCounter C;
  Target.OnChange = rtl::MakeMethod(&C, &ChangeCounter::Changed);
  Target.Assign(&Source);
  // ParticlesNumber goes from 500 to 900 and BeaconsToUse from 3 to 5. The target's own handler
  // counts them, so this class does not hand over OnChange.
  EXPECT_EQ(C.Count, 2);  // one event per property that changed
  EXPECT_EQ(Target.GetParticlesNumber(), 900);
  EXPECT_EQ(Target.GetBeaconsToUse(), 5);
  EXPECT_TRUE(Target.GetOwnsCalcDistance());  // not copied
  EXPECT_EQ(Target.GetMotionThreshold(), 4.0);
  EXPECT_FALSE(Target.GetAutomaticCalibration());
  EXPECT_EQ(Target.SPC, 0);

  TBeaconManagerOptions MS, MT;
  ChangeCounter SourceHandler, TargetHandler;
  MS.OnChange = rtl::MakeMethod(&SourceHandler, &ChangeCounter::Changed);
  MT.OnChange = rtl::MakeMethod(&TargetHandler, &ChangeCounter::Changed);
  MS.SetScanningTime(700);
  MS.SetMode(bluetooth::TBeaconScanMode::Wide);
  // Setting the source up raised events here too; starting again from 0 leaves only those that
  // Assign causes.
  SourceHandler.Count = 0;
  MT.Assign(&MS);
  // The handler is handed over before Mode, so the Mode change already reaches the source's handler.
  EXPECT_EQ(TargetHandler.Count, 1);
  // From here on both objects report to this handler, so the source's handler must also outlive
  // the target's use of it.
  EXPECT_EQ(SourceHandler.Count, 1);
  EXPECT_EQ(MT.GetScanningTime(), 700);
  EXPECT_EQ(MT.GetMode(), bluetooth::TBeaconScanMode::Wide);
  EXPECT_TRUE(MT.OnChange == MS.OnChange);

  TWardlingOptions WS, WT;
  WS.SetZoneHighlightMetod(TZoneHighlightMetod::PathPosition);
  WS.SetRawPositionColor(0xFF112233);
  WT.Assign(&WS);
  EXPECT_EQ(WT.GetZoneHighlightMetod(), TZoneHighlightMetod::PathPosition);
  // The colour is not copied: the target keeps its own value although the source holds 0xFF112233.
  EXPECT_EQ(WT.GetRawPositionColor(), 0xFF000000u);

  // A source of another options class and a null source both end in an exception instead of being
  // ignored.
  EXPECT_THROW(WT.Assign(&MS), rtl::EConvertError);
  EXPECT_THROW(Target.Assign(nullptr), rtl::EConvertError);
}

TEST(Options, PublishedPropertiesInStreamingOrderWithDefaults) {
  // SPC is absent although the class has such a member, so it is not published here, while the
  // manager options do publish theirs.
  EXPECT_EQ(PublishedNames<TParticleFilterOptions>(),
            (std::vector<std::string>{"ParticlesNumber", "UpdateInterval", "MovementStDeviation", "SignalRelativeStdDev",
                                      "BeaconsToUse", "OwnsCalcDistance", "AutomaticCalibration", "MotionThreshold",
                                      "CalibrationAverage"}));
  EXPECT_EQ(PublishedNames<TBeaconManagerOptions>(),
            (std::vector<std::string>{"BeaconDeathTime", "SPC", "ScanningTime", "ScanningSleepingTime", "CalcMode", "Mode"}));
  EXPECT_EQ(PublishedNames<TWardlingOptions>(),
            (std::vector<std::string>{"ZoneHighlightMetod", "RawPositionRadius", "RawPositionColor", "PathPositionRadius",
                                      "PathPositionColor"}));
  // Every published default is the initial value, so a fresh object streams nothing but its floats.
  TParticleFilterOptions F;
  TBeaconManagerOptions M;
  TWardlingOptions W;
  // The element type is spelled out because three different pointer types give the compiler no
  // common one to deduce.
  for (rtl::TObject* O : std::initializer_list<rtl::TObject*>{&F, &M, &W})
    for (const auto* P : rtl::GetPropList(O->ClassType())) {
      // Properties without a declared default are skipped; the others are compared as ordinals,
      // which lets integers, booleans and enumerations share one check.
      if (P->Default) {
        EXPECT_EQ(P->GetValue(O).AsOrdinal(), *P->Default) << P->Name;
      }
    }
  EXPECT_EQ(rtl::GetPropInfo(&W, "RawPositionColor")->PropType, rtl::TypeInfoAlphaColor());
  EXPECT_EQ(M.GetCalcMode(), bluetooth::TBeaconCalcMode::Averaged);
  EXPECT_EQ(F.GetCalibrationAverage(), 0.33);
}

}  // namespace
}  // namespace wardling
