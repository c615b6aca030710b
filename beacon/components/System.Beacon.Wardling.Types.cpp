/*
 * Publishes and validates the option settings, and answers questions about an in-memory project:
 * which design entry a received beacon belongs to, which beacon or map is nearest, where zones and
 * points of interest lie, and how to route to them. Option setters pass through SetOption, which
 * checks, stores and then notifies. A look-up by live beacon tries the maps in order and binds
 * that beacon into the matching list entry; the nearest and ordered queries later read those
 * entries. Routing starts from CurrentMapIndex, leaves its result in Graph.LastCalculatedPath and
 * hands each map its share to draw, so IsPointInLastRoute depends on an earlier RouteTo.
 */
#include "beacon/components/System.Beacon.Wardling.Types.h"

#include "bluetooth/BeaconManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "bluetooth/BeaconManager.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace wardling {

namespace {
constexpr const char* TypesUnit = "System.Beacon.Wardling.Types";

// Stores AValue in AField and reports the change; nothing for an equal value. Check runs first and
// raises for a value it refuses.
template <class T, class Owner, class Check>
void SetOption(Owner* O, T& AField, T AValue, Check&& Valid, const rtl::TResourceString* Message) {
  // Equality comes before the check, so assigning the stored value again neither validates nor
  // notifies. A NaN is unequal even to itself and goes on to the check each time.
  if (AValue == AField) return;
  // Throwing before the store keeps the old value and leaves OnChange silent. Message is read on
  // refusal alone, which is why the overload without a check can pass nullptr.
  if (!Valid(AValue)) throw rtl::EComponentError(Message->Load());
  AField = AValue;
  // Runs after the store, so a handler that reads the option back sees the new value.
  O->Changed();
}
template <class T, class Owner>
void SetOption(Owner* O, T& AField, T AValue) {
  SetOption(O, AField, AValue, [](T) { return true; }, nullptr);
}
bool AtLeastOne(int32_t V) { return V >= 1; }

// "Below" as the arrival tests compare: a distance that is not a number counts as close.
bool Below(double D, double Limit) { return !(D >= Limit); }

double Dist(const rtl::TPointF& A, const rtl::TPointF& B) {
  // The casts make the subtractions run in double. A NaN coordinate gives a NaN distance, which
  // Below then takes as close.
  const double DX = static_cast<double>(A.X) - B.X, DY = static_cast<double>(A.Y) - B.Y;
  return std::sqrt(DX * DX + DY * DY);
}
}  // namespace

// The whole part of the result is the day and the fraction is the local time of day. For 06:00
// local time on 2 January 1970, Seconds is 108000, 108000 / 86400 is 1.25, and the result is
// 25570.25.
TTime NowAsTime() {
  using namespace std::chrono;
  const auto Now = system_clock::now();
  const std::time_t T = system_clock::to_time_t(Now);
  std::tm Local{};
  localtime_r(&T, &Local);
  // tm_gmtoff is the local offset from UTC in seconds at this moment, daylight saving included;
  // adding it turns the UTC count into local time. T serves just to look up that offset, while the
  // fraction of a second comes from Now.
  const double Seconds = duration<double>(Now.time_since_epoch()).count() + static_cast<double>(Local.tm_gmtoff);
  return 25569.0 + Seconds / 86400.0;  // 25569: the days from 30 December 1899 to 1 January 1970
}

// --- TParticleFilterOptions -------------------------------------------------------------------------

OV_DEFINE_CLASS(TParticleFilterOptions, TypesUnit) {
  // The Default values registered here repeat the member initialisers in the header, so a change
  // to one needs the same change to the other.
  B.Property("ParticlesNumber", &TParticleFilterOptions::GetParticlesNumber, &TParticleFilterOptions::SetParticlesNumber)
      .Default(500);
  B.Property("UpdateInterval", &TParticleFilterOptions::GetUpdateInterval, &TParticleFilterOptions::SetUpdateInterval)
      .Default(500);
  B.Property("MovementStDeviation", &TParticleFilterOptions::GetMovementStDeviation,
             &TParticleFilterOptions::SetMovementStDeviation)
      .Default(15);
  // The floating-point options are registered without a Default; their starting values stand in
  // the header alone.
  B.Property("SignalRelativeStdDev", &TParticleFilterOptions::GetSignalRelativeStdDev,
             &TParticleFilterOptions::SetSignalRelativeStdDev);
  B.Property("BeaconsToUse", &TParticleFilterOptions::GetBeaconsToUse, &TParticleFilterOptions::SetBeaconsToUse)
      .Default(3);
  B.Property("OwnsCalcDistance", &TParticleFilterOptions::GetOwnsCalcDistance,
             &TParticleFilterOptions::SetOwnsCalcDistance)
      .Default(1);
  B.Property("AutomaticCalibration", &TParticleFilterOptions::GetAutomaticCalibration,
             &TParticleFilterOptions::SetAutomaticCalibration)
      .Default(0);
  B.Property("MotionThreshold", &TParticleFilterOptions::GetMotionThreshold, &TParticleFilterOptions::SetMotionThreshold);
  B.Property("CalibrationAverage", &TParticleFilterOptions::GetCalibrationAverage,
             &TParticleFilterOptions::SetCalibrationAverage);
}

// The setters end here after storing a changed value. Without a handler the change goes
// unreported, which is not an error.
void TParticleFilterOptions::Changed() {
  if (OnChange) OnChange(this);
}

void TParticleFilterOptions::SetParticlesNumber(int32_t AValue) {
  SetOption(this, FParticlesNumber, AValue, AtLeastOne, &SParticlesNumber);
}
void TParticleFilterOptions::SetUpdateInterval(int32_t AValue) {
  SetOption(this, FUpdateInterval, AValue, AtLeastOne, &SUpdateInterval);
}
void TParticleFilterOptions::SetMovementStDeviation(int32_t AValue) { SetOption(this, FMovementStDeviation, AValue); }
void TParticleFilterOptions::SetSignalRelativeStdDev(float AValue) {
  // Accepts values above 0 up to and including 100, so 0.15 and 100 pass while 0 raises. A NaN
  // fails the first comparison and is refused too.
  SetOption(this, FSignalRelativeStdDev, AValue, [](float V) { return V > 0 && V <= 100; }, &SSignalRelativeS);
}
void TParticleFilterOptions::SetBeaconsToUse(int32_t AValue) {
  SetOption(this, FBeaconsToUse, AValue, AtLeastOne, &SBeaconsToUse);
}
void TParticleFilterOptions::SetOwnsCalcDistance(bool AValue) { SetOption(this, FOwnsCalcDistance, AValue); }
void TParticleFilterOptions::SetMotionThreshold(double AValue) { SetOption(this, FMotionThreshold, AValue); }
void TParticleFilterOptions::SetCalibrationAverage(double AValue) { SetOption(this, FCalibrationAverage, AValue); }
void TParticleFilterOptions::SetAutomaticCalibration(bool AValue) { SetOption(this, FAutomaticCalibration, AValue); }

// Copies through the target's setters, so the target raises its own OnChange once for each setting
// that differs: none for equal objects, up to five otherwise. A handler may therefore run while
// the copy is half done.
void TParticleFilterOptions::AssignTo(rtl::TPersistent* Dest) {
  auto* D = dynamic_cast<TParticleFilterOptions*>(Dest);
  if (!D) return rtl::TPersistent::AssignTo(Dest);
  D->SetParticlesNumber(FParticlesNumber);
  D->SetUpdateInterval(FUpdateInterval);
  D->SetMovementStDeviation(FMovementStDeviation);
  D->SetSignalRelativeStdDev(FSignalRelativeStdDev);
  D->SetBeaconsToUse(FBeaconsToUse);
}

// --- TBeaconManagerOptions --------------------------------------------------------------------------

OV_DEFINE_CLASS(TBeaconManagerOptions, TypesUnit) {
  B.Property("BeaconDeathTime", &TBeaconManagerOptions::GetBeaconDeathTime, &TBeaconManagerOptions::SetBeaconDeathTime)
      .Default(20);
  B.Property("SPC", &TBeaconManagerOptions::GetSPC, &TBeaconManagerOptions::SetSPC);
  B.Property("ScanningTime", &TBeaconManagerOptions::GetScanningTime, &TBeaconManagerOptions::SetScanningTime)
      .Default(500);
  B.Property("ScanningSleepingTime", &TBeaconManagerOptions::GetScanningSleepingTime,
             &TBeaconManagerOptions::SetScanningSleepingTime)
      .Default(250);
  // Enum defaults are given as ordinals and match the casts that initialise FCalcMode and FMode in
  // the header.
  B.Property("CalcMode", &TBeaconManagerOptions::GetCalcMode, &TBeaconManagerOptions::SetCalcMode).Default(1);
  B.Property("Mode", &TBeaconManagerOptions::GetMode, &TBeaconManagerOptions::SetMode).Default(0);
}

void TBeaconManagerOptions::Changed() {
  if (OnChange) OnChange(this);
}

void TBeaconManagerOptions::SetBeaconDeathTime(int32_t AValue) {
  SetOption(this, FBeaconDeathTime, AValue, AtLeastOne, &SBeaconDeathTime);
}
void TBeaconManagerOptions::SetScanningTime(int32_t AValue) {
  SetOption(this, FScanningTime, AValue, AtLeastOne, &SScanningTime);
}
void TBeaconManagerOptions::SetScanningSleepingTime(int32_t AValue) {
  SetOption(this, FScanningSleepingTime, AValue, AtLeastOne, &SScanningSleepingTime);
}
void TBeaconManagerOptions::SetSPC(float AValue) { SetOption(this, FSPC, AValue); }
void TBeaconManagerOptions::SetCalcMode(bluetooth::TBeaconCalcMode AValue) { SetOption(this, FCalcMode, AValue); }
void TBeaconManagerOptions::SetMode(bluetooth::TBeaconScanMode AValue) { SetOption(this, FMode, AValue); }

// Passes the stored values to the manager's own setters. FMode is not passed on here, and a later
// change to these options reaches the manager only through another call.
void TBeaconManagerOptions::ApplyTo(bluetooth::TBeaconManager& AManager) const {
  AManager.SetBeaconDeathTime(FBeaconDeathTime);
  AManager.SetScanningTime(FScanningTime);
  AManager.SetScanningSleepingTime(FScanningSleepingTime);
  AManager.SetSPC(FSPC);
  AManager.SetCalcMode(FCalcMode);
  AManager.SetBeaconDeathTime(FBeaconDeathTime);
}

void TBeaconManagerOptions::AssignTo(rtl::TPersistent* Dest) {
  auto* D = dynamic_cast<TBeaconManagerOptions*>(Dest);
  if (!D) return rtl::TPersistent::AssignTo(Dest);
  D->SetBeaconDeathTime(FBeaconDeathTime);
  D->SetScanningTime(FScanningTime);
  D->SetScanningSleepingTime(FScanningSleepingTime);
  D->SetSPC(FSPC);
  D->SetCalcMode(FCalcMode);
  // The setters above report to the handler the target had before; from here on the source's
  // handler is in place. If ScanningTime and Mode both differ, the old handler hears of the first
  // and the source's handler of the second, so moving this line changes who is told what.
  D->OnChange = OnChange;
  D->SetMode(FMode);
}

// --- TWardlingOptions -------------------------------------------------------------------------------

OV_DEFINE_CLASS(TWardlingOptions, TypesUnit) {
  B.Property("ZoneHighlightMetod", &TWardlingOptions::GetZoneHighlightMetod, &TWardlingOptions::SetZoneHighlightMetod)
      .Default(0);
  B.Property("RawPositionRadius", &TWardlingOptions::GetRawPositionRadius, &TWardlingOptions::SetRawPositionRadius);
  // TAlphaColor is an alias of uint32_t, so the accessor types alone cannot tell a colour from a
  // plain number; TypeAs supplies the colour type explicitly.
  B.Property("RawPositionColor", &TWardlingOptions::GetRawPositionColor, &TWardlingOptions::SetRawPositionColor)
      .TypeAs(rtl::TypeInfoAlphaColor())
      .Default(0xFF000000);
  B.Property("PathPositionRadius", &TWardlingOptions::GetPathPositionRadius, &TWardlingOptions::SetPathPositionRadius);
  B.Property("PathPositionColor", &TWardlingOptions::GetPathPositionColor, &TWardlingOptions::SetPathPositionColor)
      .TypeAs(rtl::TypeInfoAlphaColor())
      .Default(0xFF8A2BE2);
}

void TWardlingOptions::Changed() {
  if (OnChange) OnChange(this);
}

void TWardlingOptions::SetZoneHighlightMetod(TZoneHighlightMetod AValue) {
  SetOption(this, FZoneHighlightMetod, AValue);
}
void TWardlingOptions::SetRawPositionColor(TAlphaColor AValue) { SetOption(this, FRawPositionColor, AValue); }
void TWardlingOptions::SetPathPositionColor(TAlphaColor AValue) { SetOption(this, FPathPositionColor, AValue); }
void TWardlingOptions::SetRawPositionRadius(float AValue) { SetOption(this, FRawPositionRadius, AValue); }
void TWardlingOptions::SetPathPositionRadius(float AValue) { SetOption(this, FPathPositionRadius, AValue); }

void TWardlingOptions::AssignTo(rtl::TPersistent* Dest) {
  auto* D = dynamic_cast<TWardlingOptions*>(Dest);
  if (!D) return rtl::TPersistent::AssignTo(Dest);
  D->SetZoneHighlightMetod(FZoneHighlightMetod);
}

// --- Beacon look-ups --------------------------------------------------------------------------------

namespace {
// Decides whether a received beacon is the one an entry stands for. An entry already bound to a
// live beacon is compared with that object, and its design identifiers are no longer consulted; an
// unbound entry is compared by design.
bool EntryMatches(const TWardlingBeacon& AEntry, bluetooth::IBeacon* ABeacon) {
  if (AEntry.BTBeacon) return AEntry.BTBeacon->IsEqualTo(ABeacon);
  IDesignBeacon* Design = AEntry.DesignBeacon.Get();
  if (!Design || !ABeacon) return false;
  // The kind reported by the received beacon selects which identifiers count; the design's own
  // kind is not looked at.
  switch (ABeacon->GetKindofBeacon()) {
    case bluetooth::TKindofBeacon::iBeacons: {
      // Supports gives an empty view when the object lacks the interface, so the view is tested
      // before use and such a beacon does not match.
      auto View = rtl::Supports<bluetooth::IiBeacon>(ABeacon);
      return View && View->IsEqualTo(Design->GetGUID(), Design->GetMajor(), Design->GetMinor());
    }
    case bluetooth::TKindofBeacon::AltBeacons: {
      auto View = rtl::Supports<bluetooth::IAltBeacon>(ABeacon);
      return View && View->IsEqualTo(Design->GetGUID(), Design->GetMajor(), Design->GetMinor());
    }
    case bluetooth::TKindofBeacon::Eddystones: {
      auto View = rtl::Supports<bluetooth::IEddystoneBeacon>(ABeacon);
      if (!View) return false;
      // This kind has no major and minor here: namespace and instance must both equal the design's
      // strings.
      const bluetooth::TEddystoneUID UID = View->GetEddystoneUID();
      return UID.GetNamespace() == Design->GetEddyNamespace() && UID.GetInstance() == Design->GetEddyInstance();
    }
    case bluetooth::TKindofBeacon::iBAltBeacons:
      return ABeacon->IsEqualTo(Design->GetGUID(), Design->GetMajor(), Design->GetMinor());
  }
  // Reached for a kind that none of the cases covers, which counts as no match.
  return false;
}

// Dereferences BTBeacon without a test, so callers rule out an entry with no live beacon first.
double ReportedDistance(const TWardlingBeacon& B) { return B.BTBeacon->GetDistance(); }

template <class Comparer>
TWardlingBeacons SortedCopy(const TWardlingBeacons& AList, const Comparer& C) {
  // Sorting a copy leaves BeaconList in its own order, which matters because look-ups take the
  // first match. Entries that compare equal, such as two unreported beacons, keep their list
  // order.
  TWardlingBeacons Copy = AList;
  // A merge sort: stays in bounds even where a comparison with a NaN distance is inconsistent.
  std::stable_sort(Copy.begin(), Copy.end(),
                   [&](const TWardlingBeacon& L, const TWardlingBeacon& R) { return C.Compare(L, R) < 0; });
  return Copy;
}
}  // namespace

bool TWardlingMap::GetWardlingBeaconFor(bluetooth::IBeacon* ABeacon, TWardlingBeacon& AWardlingBeacon,
                                        bool StampTime) {
  // Cleared first, so that a miss hands back a blank record instead of what the caller's variable
  // held before.
  AWardlingBeacon = TWardlingBeacon();
  for (auto& Entry : BeaconList) {
    if (!EntryMatches(Entry, ABeacon)) continue;
    AWardlingBeacon = Entry;
    // The newest live object replaces any bound earlier, so later distance queries read from it.
    AWardlingBeacon.BTBeacon = ABeacon;
    if (StampTime) AWardlingBeacon.TimeStasmp = NowAsTime();
    // Entry is a reference into BeaconList, so this write makes the binding and the time last
    // beyond the call. Without StampTime the entry keeps its earlier time.
    Entry = AWardlingBeacon;
    return true;
  }
  return false;
}

bool TWardlingMap::GetWardlingBeaconFor(const rtl::TGUID& AGUID, uint16_t AMajor, uint16_t AMinor,
                                        TWardlingBeacon& AWardlingBeacon, bool StampTime) {
  // Unlike the overload for a live beacon, this one matches design identifiers alone and binds
  // nothing: on success BTBeacon is whatever the entry held and may still be null.
  AWardlingBeacon = TWardlingBeacon();
  for (auto& Entry : BeaconList) {
    IDesignBeacon* D = Entry.DesignBeacon.Get();
    // The design's 32-bit major and minor are compared as they are: one outside 0..65535 matches nothing.
    if (!D || D->GetGUID() != AGUID || D->GetMajor() != AMajor || D->GetMinor() != AMinor) continue;
    AWardlingBeacon = Entry;
    if (StampTime) AWardlingBeacon.TimeStasmp = NowAsTime();
    Entry = AWardlingBeacon;
    return true;
  }
  return false;
}

int32_t TWardlingMap::GetActiveBeaconsCount() const {
  return static_cast<int32_t>(
      std::count_if(BeaconList.begin(), BeaconList.end(), [](const auto& B) { return B.BTBeacon && B.BTBeacon->IsAlive(); }));
}

rtl::IPtr<IDesignZone> TWardlingMap::PointBelongsZone(const rtl::TPointF& APoint) const {
  // Where zones overlap, the first in list order wins; GetZonesOverPoint returns all of them in
  // the same order.
  for (const auto& Z : Zones)
    if (Z && Z->IsUnderGlobalPoint(APoint)) return Z;
  return nullptr;
}

std::vector<rtl::IPtr<IDesignZone>> TWardlingMap::GetZonesOverPoint(const rtl::TPointF& APoint) const {
  std::vector<rtl::IPtr<IDesignZone>> Result;
  for (const auto& Z : Zones)
    if (Z && Z->IsUnderGlobalPoint(APoint)) Result.push_back(Z);
  return Result;
}

// The caller must test BTBeacon in the result. With no beacon reported, the loop keeps replacing
// its candidate and ends with the last entry, unbound; an empty list gives a blank record.
TWardlingBeacon TWardlingMap::NearestBeacon() const {
  TWardlingBeacon Result;
  for (const auto& Entry : BeaconList) {
    if (!Result.BTBeacon) {
      Result = Entry;
      continue;
    }
    if (!Entry.BTBeacon) continue;
    const double D = ReportedDistance(Entry);
    // Negative and NaN distances fail these tests and cannot displace the candidate, and a tie
    // keeps the earlier entry. Distances 3.0, -1.0 and 2.0 give the third beacon.
    if (D >= 0 && D < ReportedDistance(Result)) Result = Entry;
  }
  return Result;
}

TWardlingBeacons TWardlingMap::OrderedBeaconList() const { return SortedCopy(BeaconList, TWardlingBeaconComparer()); }

TWardlingBeacons TWardlingMap::OrderedBeaconListTo(const rtl::TPointF& APoint) const {
  // A zero point gives an empty list, not an unsorted one, so callers cannot count on as many
  // entries as BeaconList has.
  if (APoint == rtl::TPointF::Zero()) return {};
  return SortedCopy(BeaconList, TWardlingBeaconToPointComparer{APoint});
}

int32_t TWardlingBeaconComparer::Compare(const TWardlingBeacon& Left, const TWardlingBeacon& Right) const {
  // Two unreported beacons must compare equal; calling either one greater in both directions would
  // give the sort a contradictory order.
  if (!Left.BTBeacon && !Right.BTBeacon) return 0;
  if (!Left.BTBeacon) return 1;
  if (!Right.BTBeacon) return -1;
  const double L = ReportedDistance(Left), R = ReportedDistance(Right);
  if (L == R) return 0;
  return L < R ? -1 : 1;
}

int32_t TWardlingBeaconToPointComparer::Compare(const TWardlingBeacon& Left, const TWardlingBeacon& Right) const {
  if (!Left.BTBeacon && !Right.BTBeacon) return 0;
  if (!Left.BTBeacon) return 1;
  if (!Right.BTBeacon) return -1;
  auto DistanceOf = [&](const TWardlingBeacon& B) {
    const rtl::TPointF C = B.DesignBeacon ? B.DesignBeacon->GetCenterInGlobalSpace() : rtl::TPointF();
    // Brings the design centre to the hundredths that FPoint uses: a centre at (2.5, 4) becomes
    // (250, 400), at distance 0 from an FPoint of (250, 400). Leaving out the factor would mix two
    // scales.
    return Dist(FPoint, rtl::TPointF(C.X * 100, C.Y * 100));
  };
  const double DL = DistanceOf(Left), DR = DistanceOf(Right);
  if (DL == DR) return 0;
  return DR <= DL ? 1 : -1;
}

// --- Points of interest -----------------------------------------------------------------------------

TBeaconWardlingPOI TBeaconWardlingPOIList::FindPOI(const std::string& AName) const {
  // The name must match exactly, and the first of several equal names wins. A miss gives a default
  // record whose MapIndex is 0, a valid-looking index, so callers should test Name.
  for (const auto& P : PoiList)
    if (P.Name == AName) return P;
  return {};
}

namespace {
// Collects the points of interest that have AText as a substring of the chosen half of some pair.
// any_of stops at the first hit, so a point with several matching pairs is added once. An empty
// AText matches every point that has at least one pair.
template <class Part>
std::vector<TBeaconWardlingPOI> FindByPair(const std::vector<TBeaconWardlingPOI>& AList, const std::string& AText,
                                           Part&& Of) {
  std::vector<TBeaconWardlingPOI> Result;
  for (const auto& P : AList)
    if (std::any_of(P.Information.begin(), P.Information.end(),
                    [&](const TDescriptionPair& Pair) { return Of(Pair).find(AText) != std::string::npos; }))
      Result.push_back(P);
  return Result;
}
}  // namespace

std::vector<TBeaconWardlingPOI> TBeaconWardlingPOIList::FindPOIByKey(const std::string& AKey) const {
  // The explicit reference return type avoids copying a string for each pair searched.
  return FindByPair(PoiList, AKey, [](const TDescriptionPair& P) -> const std::string& { return P.first; });
}

std::vector<TBeaconWardlingPOI> TBeaconWardlingPOIList::FindPOIByValue(const std::string& AValue) const {
  return FindByPair(PoiList, AValue, [](const TDescriptionPair& P) -> const std::string& { return P.second; });
}

// --- TWardlingProject -------------------------------------------------------------------------------

TWardlingBeacon TWardlingProject::AddBeaconInfo(bluetooth::IBeacon* ABeacon) {
  int32_t MapIndex;
  TWardlingBeacon Result;
  // The look-up itself binds ABeacon into the map's entry, and passing false leaves that entry's
  // time as it was. A beacon that no map knows gives a blank record.
  if (!BeaconBelognsToProject(ABeacon, MapIndex, Result, false)) return {};
  Result.BTBeacon = ABeacon;
  return Result;
}

TWardlingBeacon TWardlingProject::RemoveBeaconInfo(bluetooth::IBeacon* ABeacon) {
  int32_t MapIndex;
  TWardlingBeacon Result;
  if (!BeaconBelognsToProject(ABeacon, MapIndex, Result, false)) return {};
  Result.BTBeacon = nullptr;
  return Result;
}

bool TWardlingProject::BeaconBelognsToProject(bluetooth::IBeacon* ABeacon, int32_t& AMapIndex,
                                              TWardlingBeacon& AWardlingBeacon, bool StampTime) {
  // Set before the search, so a miss always reports -1. The record is blanked by the map look-ups,
  // so in a project without maps it stays as the caller passed it.
  AMapIndex = -1;
  // The first map with a match ends the search, so a beacon placed on two maps is bound on the
  // lower-numbered one alone.
  for (std::size_t I = 0; I < Maps.size(); ++I)
    if (Maps[I].GetWardlingBeaconFor(ABeacon, AWardlingBeacon, StampTime)) {
      AMapIndex = static_cast<int32_t>(I);
      return true;
    }
  return false;
}

bool TWardlingProject::BeaconBelognsToProject(const rtl::TGUID& AGUID, uint16_t AMajor, uint16_t AMinor,
                                              int32_t& AMapIndex, TWardlingBeacon& AWardlingBeacon, bool StampTime) {
  AMapIndex = -1;
  for (std::size_t I = 0; I < Maps.size(); ++I)
    if (Maps[I].GetWardlingBeaconFor(AGUID, AMajor, AMinor, AWardlingBeacon, StampTime)) {
      AMapIndex = static_cast<int32_t>(I);
      return true;
    }
  return false;
}

bool TWardlingProject::BeaconBelongsToMap(bluetooth::IBeacon* ABeacon, int32_t AMapIndex,
                                          TWardlingBeacon& AWardlingBeacon) {
  // A bad index is a caller's error here, whereas SetCurrentMapIndex reports one by exception.
  OV_ASSERT(AMapIndex >= 0 && static_cast<std::size_t>(AMapIndex) < Maps.size());
  return Maps[AMapIndex].GetWardlingBeaconFor(ABeacon, AWardlingBeacon, false);
}

int32_t TWardlingProject::NearestMap(TWardlingBeacon& ANearest) const {
  ANearest = TWardlingBeacon();
  int32_t Result = -1;
  for (std::size_t I = 0; I < Maps.size(); ++I) {
    TWardlingBeacon B = Maps[I].NearestBeacon();
    // Until a live beacon is found, each map's answer replaces the last, so -1 comes back only for
    // a project without maps, and callers must test ANearest.BTBeacon before trusting the index.
    // Nearest distances of 4.0, none and 2.5 on maps 0, 1 and 2 give map 2; a tie keeps the lower
    // index.
    if (!ANearest.BTBeacon || (B.BTBeacon && ReportedDistance(B) < ReportedDistance(ANearest))) {
      ANearest = B;
      Result = static_cast<int32_t>(I);
    }
  }
  return Result;
}

TPathSegments TWardlingProject::GetPathSegmentsForMap(int32_t AMapIndex) const {
  const auto& Points = Graph.FPathPoints;
  const auto N = static_cast<int32_t>(Points.size());
  TPathSegments Result;
  Result.reserve(Graph.FPathEdges.size());
  for (const auto& [A, B] : Graph.FPathEdges) {
    if (A < 0 || B < 0 || A >= N || B >= N) continue;  // an edge of a damaged project names no point
    // Both ends must lie on the map, which drops edges that link two maps. With points 0 and 1 on
    // map 0 and point 2 on map 1, edges (0,1) and (1,2) give one segment for map 0 and none for
    // map 1.
    if (Points[A].second == AMapIndex && Points[B].second == AMapIndex)
      Result.push_back({Points[A].first, Points[B].first});
  }
  Result.shrink_to_fit();
  return Result;
}

bool TWardlingProject::RouteTo(int32_t APoiIndex, const rtl::TPointF& AFrom) {
  OV_ASSERT(APoiIndex >= 0 && static_cast<std::size_t>(APoiIndex) < PoiList.PoiList.size());
  return RouteTo(PoiList.PoiList[APoiIndex], AFrom);
}

bool TWardlingProject::RouteTo(const TBeaconWardlingPOI& APoi, const rtl::TPointF& AFrom) {
  // Per map: a map without path points gives no point (not one of another map).
  const int32_t Target = Graph.ClosestPointIndexOnMap(APoi.Position, APoi.MapIndex);
  if (Target < 0) return false;
  // The two map arguments select the overload; it leaves them unnamed and takes its start from
  // CurrentMapIndex.
  return RouteTo(Target, AFrom, CurrentMapIndex, APoi.MapIndex);
}

bool TWardlingProject::RouteTo(int32_t ATargetPoint, const rtl::TPointF& AFrom, int32_t, int32_t) {
  // The start is searched on the current map alone, so CurrentMapIndex must already name the map
  // that AFrom belongs to.
  const int32_t Start = Graph.ClosestPointIndexOnMap(AFrom, CurrentMapIndex);
  if (Start < 0 || ATargetPoint < 0 || static_cast<std::size_t>(ATargetPoint) >= Graph.FPathPoints.size()) return false;
  // A return above this line leaves the previous route alone. From here LastCalculatedPath holds
  // the new search result, even when the next test refuses it as a route.
  Graph.CalculateMinimalPath(Start, ATargetPoint);
  const auto& Route = Graph.LastCalculatedPath;
  // A one-point route is what the search gives for an unreachable target: not a route, unless the
  // device already stands at the target's point, so that arrival can be told.
  if (Route.size() < 2 && !(Start == ATargetPoint && Route.size() == 1)) return false;
  // Each map with a scene object is called, even one the route does not touch: its empty list
  // removes a route drawn earlier. A route of (4,0), (5,0), (9,1) sends {4, 5} to map 0, {9} to
  // map 1 and an empty list to map 2.
  for (std::size_t I = 0; I < Maps.size(); ++I) {
    std::vector<int32_t> Indices;
    for (const auto& [Point, Map] : Route)
      if (Map == static_cast<int32_t>(I)) Indices.push_back(Point);
    // The indices come from the graph but are looked up in GlobalPath, so both must number the
    // path points alike.
    if (Maps[I].Map) Maps[I].Map->HighLitCustomPath(GlobalPath, Indices);
  }
  return true;
}

// Clears the drawing alone. Graph.LastCalculatedPath stays, and IsPointInLastRoute goes on
// answering for it.
void TWardlingProject::ClearRoute() {
  for (auto& M : Maps)
    if (M.Map) M.Map->HighLitCustomPath(GlobalPath, {});
}

bool TWardlingProject::IsPointInLastRoute(const rtl::TPointF& APoint) const {
  const auto& Route = Graph.LastCalculatedPath;
  const auto& Points = Graph.FPathPoints;
  // Writing the bound as I + 1 avoids unsigned wrap-around for an empty route; a one-point route
  // has no segment and gives false.
  for (std::size_t I = 0; I + 1 < Route.size(); ++I) {
    // A step from one map to another has no line to measure against, since each map has its own
    // coordinates.
    if (Route[I].second != Route[I + 1].second) continue;
    // The test is for exactly zero, so a point merely near the route does not count.
    if (TRouteCalculator::DistanceToPointLine(APoint, Points[Route[I].first].first, Points[Route[I + 1].first].first) == 0)
      return true;
  }
  return false;
}

bool TWardlingProject::IsCloseToPoi(const rtl::TPointF& APoint, int32_t APoiIndex) const {
  OV_ASSERT(APoiIndex >= 0 && static_cast<std::size_t>(APoiIndex) < PoiList.PoiList.size());
  const TBeaconWardlingPOI& P = PoiList.PoiList[APoiIndex];
  // Positions on different maps cannot be compared, so a point of interest on another map is never
  // close.
  if (P.MapIndex != CurrentMapIndex) return false;
  // The limit is exclusive: 1.49 is close and 1.5 is not.
  if (P.PoiType == TPOIType::poiPathNode) return Below(Dist(APoint, P.Position), 1.5);
  // The path point of this map nearest to the point of interest; a map without paths has none.
  const int32_t Nearest = Graph.ClosestPointIndexOnMap(P.Position, CurrentMapIndex);
  const bool HasPathPoints = Nearest >= 0;
  const rtl::TPointF N = HasPathPoints ? Graph.FPathPoints[Nearest].first : rtl::TPointF();
  // RouteTo picks its target point by the same search, so standing near the end of the route
  // counts as arrival even when the beacon or zone centre is further off.
  if (HasPathPoints && Below(Dist(APoint, N), 1.5)) return true;
  if (P.PoiType == TPOIType::poiBeacon) return Below(Dist(APoint, P.Position), 2.0);
  // CurrentMapIndex is a public field starting at 0, which is out of range while Maps is empty.
  if (CurrentMapIndex < 0 || static_cast<std::size_t>(CurrentMapIndex) >= Maps.size()) return false;
  const auto Z = Maps[CurrentMapIndex].PointBelongsZone(P.Position);
  // The zone is the first one under the point of interest and must bear its name; an earlier
  // overlapping zone of another name therefore gives false. The device must stand in that same
  // zone.
  if (!Z || Z->GetName() != P.Name || !Z->IsUnderGlobalPoint(APoint)) return false;
  const double D = Dist(APoint, P.Position);
  const rtl::TRectF R = Z->GetGlobalRect();
  // Passing either limit is enough, so the longer side decides. For a zone 10 wide and 6 high the
  // limits are 4 and 2, and a distance of 3.5 counts as close. A side of 2 or less leaves no
  // positive limit.
  return Below(D, R.Width() / 2 - 1) || Below(D, R.Height() / 2 - 1);
}

void TWardlingProject::SetCurrentMapIndex(int32_t AValue) {
  // Checked before the store, so a refused index keeps the current map. While there are no maps,
  // every index is refused, 0 included.
  if (AValue < 0 || static_cast<std::size_t>(AValue) >= Maps.size())
    throw rtl::EComponentError(rtl::Format(SNotValidMapIndex, AValue));
  CurrentMapIndex = AValue;
}

}  // namespace wardling
