/*
 * Simulates beacons, a device moving among them and the signals it receives. The device's path is
 * a list of legs in world time, extended on demand; Receive works out each advertisement in a span
 * of time, finds the device's place at that moment and derives the signal strength from distance,
 * shadowing and noise. Random values are hashes of the seed and what they belong to, not a running
 * sequence, so the same setup gives the same signals however the time is sliced into calls. One
 * world at a time is installed for scans to pick up.
 */
#include "bluetooth/RadioWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bluetooth {

namespace {

// Marks a leg without an end.
constexpr uint64_t Never = std::numeric_limits<uint64_t>::max();

// The streams of draws; each draw is the hash of (seed, stream, A, B).
enum TStream : uint64_t { DropStream = 1, NoiseStream1, NoiseStream2, PhaseStream, WalkStream, ShadowStream, TxStream };

// The SplitMix64 step: every input bit affects the whole result, so neighbouring indices give
// unrelated values.
uint64_t Mix(uint64_t X) {
  X += 0x9E3779B97F4A7C15ull;
  X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
  X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
  return X ^ (X >> 31);
}

// A and B are mixed in one after the other, so swapping them gives another draw.
uint64_t Draw(uint64_t Seed, TStream Stream, uint64_t A, uint64_t B) {
  return Mix(Mix(Mix(Seed ^ (Stream * 0xD1B54A32D192ED03ull)) ^ A) ^ B);
}

// Uniform in [0, 1).
double Uniform(uint64_t Seed, TStream Stream, uint64_t A, uint64_t B) {
  // The shift keeps 53 bits, as many as a double holds exactly, so the largest result is (2^53 -
  // 1) / 2^53 and never rounds up to 1.
  return static_cast<double>(Draw(Seed, Stream, A, B) >> 11) * 0x1.0p-53;
}

// Standard normal by Box-Muller; the first uniform is taken from (0, 1] so the logarithm is defined.
double Gaussian(uint64_t Seed, uint64_t A, uint64_t B) {
  const double U1 = 1.0 - Uniform(Seed, NoiseStream1, A, B);
  const double U2 = Uniform(Seed, NoiseStream2, A, B);
  return std::sqrt(-2.0 * std::log(U1)) * std::cos(2.0 * M_PI * U2);
}

// Standard normal of a stream other than the advertisements' noise (its two uniforms from the stream
// and the one after it).
double GaussianOf(uint64_t Seed, TStream AStream, uint64_t A, uint64_t B) {
  const double U1 = 1.0 - Uniform(Seed, AStream, A, B);
  // Both uniforms come from AStream; the changed B gives the second a draw of its own.
  const double U2 = Uniform(Seed, AStream, A, B ^ 0x5DEECE66Dull);
  return std::sqrt(-2.0 * std::log(U1)) * std::cos(2.0 * M_PI * U2);
}

double Distance(const rtl::TPointF& A, const rtl::TPointF& B) {
  return std::hypot(static_cast<double>(A.X) - B.X, static_cast<double>(A.Y) - B.Y);
}

std::mutex& InstalledLock() {
  static std::mutex* Lock = new std::mutex;  // never freed: managers may stop during process exit
  return *Lock;
}
// Use the reference only with InstalledLock held.
std::shared_ptr<TRadioWorld>& Installed() {
  static auto* World = new std::shared_ptr<TRadioWorld>;
  return *World;
}

}  // namespace

TRadioWorld::TRadioWorld(TRadioWorldConfig AConfig)
    : FConfig(std::move(AConfig)),
      FWalk(FConfig.Walk),
      FWalkMap(FConfig.WalkMap),
      FRoute(FConfig.Route),
      FRouteLoops(FConfig.RouteLoops) {
  for (const TSimBeacon& B : FConfig.Beacons) AddBeacon(B);
}

// Returns the index by which the beacon is known from now on. The index also feeds the random
// draws, so adding beacons in another order changes their signals. A TxPower of 0 takes the
// configured one, and configured outages are attached by name.
int32_t TRadioWorld::AddBeacon(TSimBeacon ABeacon) {
  std::lock_guard Guard(FLock);
  if (ABeacon.TxPower == 0) ABeacon.TxPower = FConfig.TxPower;
  for (const auto& O : FConfig.Outages)
    if (O.Beacon == ABeacon.Name) ABeacon.Outages.emplace_back(O.From, O.To);
  FBeacons.push_back(std::move(ABeacon));
  return static_cast<int32_t>(FBeacons.size()) - 1;
}

int32_t TRadioWorld::BeaconCount() const {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FBeacons.size());
}

TSimBeacon TRadioWorld::Beacon(int32_t AIndex) const {
  std::lock_guard Guard(FLock);
  return FBeacons.at(static_cast<size_t>(AIndex));
}

// An outage covers AFromMs but not AToMs. An unknown index throws out_of_range.
void TRadioWorld::AddOutage(int32_t ABeacon, uint64_t AFromMs, uint64_t AToMs) {
  std::lock_guard Guard(FLock);
  FBeacons.at(static_cast<size_t>(ABeacon)).Outages.emplace_back(AFromMs, AToMs);
}

// Replaces the paths of one map. Edges run both ways; those with a bad index or equal ends are
// skipped.
void TRadioWorld::SetPaths(int32_t AMap, std::vector<rtl::TPointF> APoints,
                           std::vector<std::pair<int32_t, int32_t>> AEdges) {
  std::lock_guard Guard(FLock);
  TPaths P;
  P.Neighbours.resize(APoints.size());
  const auto Count = static_cast<int32_t>(APoints.size());
  for (const auto& [A, B] : AEdges) {
    if (A < 0 || B < 0 || A >= Count || B >= Count || A == B) continue;
    auto& NA = P.Neighbours[static_cast<size_t>(A)];
    auto& NB = P.Neighbours[static_cast<size_t>(B)];
    // A repeated edge, in either direction, would make that turn likelier in the random walk. One
    // list is enough to check, as both are always filled together.
    if (std::find(NA.begin(), NA.end(), B) != NA.end()) continue;
    NA.push_back(B);
    NB.push_back(A);
  }
  P.Points = std::move(APoints);
  auto It = std::find_if(FPaths.begin(), FPaths.end(), [&](const auto& E) { return E.first == AMap; });
  if (It != FPaths.end())
    It->second = std::move(P);
  else
    FPaths.emplace_back(AMap, std::move(P));
  // The walk remembers nodes by index, which would be wrong for the new points.
  ResetWalk();
}

void TRadioWorld::SetRoute(int32_t AMap, std::vector<TWaypoint> ARoute, bool ALoops) {
  std::lock_guard Guard(FLock);
  FWalk = TWalkKind::Route;
  FWalkMap = AMap;
  FRoute = std::move(ARoute);
  FRouteLoops = ALoops;
  ResetWalk();
}

void TRadioWorld::SetRandomWalk(int32_t AMap) {
  std::lock_guard Guard(FLock);
  FWalk = TWalkKind::RandomWalk;
  FWalkMap = AMap;
  ResetWalk();
}

void TRadioWorld::Start(uint64_t AClockMs) {
  std::lock_guard Guard(FLock);
  FOrigin = AClockMs;
}

uint64_t TRadioWorld::WorldTime(uint64_t AClockMs) const {
  std::lock_guard Guard(FLock);
  // Clock values before the start give 0; the unsigned subtraction would wrap to a huge time.
  return AClockMs > FOrigin ? AClockMs - FOrigin : 0;
}

int32_t TRadioWorld::DeviceMap() const {
  std::lock_guard Guard(FLock);
  return FWalkMap;
}

// Needs FLock held. The next ExtendWalk lays legs from world time 0 again, so a new route counts
// as walked from the start and not from the present moment. Clearing FTurns makes a random walk
// repeat its draws.
void TRadioWorld::ResetWalk() {
  FLegs.clear();
  FTurns = 0;
  FWalkNode = FWalkPrevious = -1;
  FRouteNext = 0;
}

// Appends legs until they cover AUntilMs. Each kind of walk ends in a leg that lasts for ever when it
// has nowhere further to go.
void TRadioWorld::ExtendWalk(uint64_t AUntilMs) {
  const double MetresPerMs = FConfig.Speed / 1000.0;
  // Each leg starts where the last one ended, which keeps the list gapless and in order. At 1.4
  // m/s a stretch of 14 m takes 10,000 ms.
  auto Walk = [&](const rtl::TPointF& From, const rtl::TPointF& To) {
    const uint64_t Start = FLegs.empty() ? 0 : FLegs.back().End;
    // A leg longer than some thirty years is cut there, so times stay far from overflowing.
    const double Exact = Distance(From, To) * FConfig.MetresPerUnit / MetresPerMs;
    const auto Ms = static_cast<uint64_t>(std::llround(std::min(Exact, 1e12)));
    FLegs.push_back({From, To, Start, Start + Ms});
  };
  auto Stay = [&](const rtl::TPointF& At, uint64_t Ms) {
    const uint64_t Start = FLegs.empty() ? 0 : FLegs.back().End;
    FLegs.push_back({At, At, Start, Ms == Never ? Never : Start + Ms});
  };
  // Legs that take no time (points that coincide) could be appended for ever; after many in a row the
  // device stays where it is.
  size_t Idle = 0;
  // The last leg must end after AUntilMs, not at it, because a leg does not cover its own end
  // time.
  while (FLegs.empty() || (FLegs.back().End != Never && FLegs.back().End <= AUntilMs)) {
    const uint64_t Before = FLegs.empty() ? 0 : FLegs.back().End;
    // The first leg is always a stay, so a speed of zero or less stops here before Walk could
    // divide by it.
    if (!FLegs.empty() && (!(MetresPerMs > 0) || Idle > 10000)) {
      Stay(FLegs.back().To, Never);
      break;
    }
    switch (FWalk) {
      case TWalkKind::Still:
        Stay(FRoute.empty() ? rtl::TPointF() : FRoute.front().Position, Never);
        break;
      case TWalkKind::Route: {
        if (FRoute.empty()) {
          Stay(rtl::TPointF(), Never);
          break;
        }
        if (FRouteNext >= FRoute.size()) {
          // A loop needs two points; with one the device just stays.
          if (!FRouteLoops || FRoute.size() < 2) {
            Stay(FRoute.back().Position, Never);
            break;
          }
          FRouteNext = 0;
        }
        const TWaypoint& Next = FRoute[FRouteNext];
        if (!FLegs.empty()) Walk(FLegs.back().To, Next.Position);
        if (Next.PauseMs > 0) Stay(Next.Position, Next.PauseMs);
        // Without a pause at the first waypoint a leg of no length records where the walk starts.
        // After a pause the list is no longer empty and this is skipped.
        if (FLegs.empty()) Stay(Next.Position, 0);
        ++FRouteNext;
        break;
      }
      case TWalkKind::RandomWalk: {
        auto It = std::find_if(FPaths.begin(), FPaths.end(), [&](const auto& E) { return E.first == FWalkMap; });
        if (It == FPaths.end() || It->second.Points.empty()) {
          Stay(rtl::TPointF(), Never);
          break;
        }
        const TPaths& P = It->second;
        // The starting node is drawn too. Its draw uses A = 0 and the turns use A = 1, so they
        // never share a value.
        if (FWalkNode < 0) {
          FWalkNode = static_cast<int32_t>(Draw(FConfig.Seed, WalkStream, 0, 0) % P.Points.size());
          Stay(P.Points[static_cast<size_t>(FWalkNode)], 0);
          break;
        }
        std::vector<int32_t> Choices;
        // Leaves out the node just come from, so the device does not turn round in mid-path.
        for (int32_t N : P.Neighbours[static_cast<size_t>(FWalkNode)])
          if (N != FWalkPrevious) Choices.push_back(N);
        if (Choices.empty()) Choices = P.Neighbours[static_cast<size_t>(FWalkNode)];  // a dead end: turn back
        if (Choices.empty()) {
          Stay(P.Points[static_cast<size_t>(FWalkNode)], Never);
          break;
        }
        const int32_t Next = Choices[Draw(FConfig.Seed, WalkStream, 1, FTurns++) % Choices.size()];
        Walk(P.Points[static_cast<size_t>(FWalkNode)], P.Points[static_cast<size_t>(Next)]);
        FWalkPrevious = FWalkNode;
        FWalkNode = Next;
        break;
      }
    }
    Idle = FLegs.back().End == Before ? Idle + 1 : 0;
  }
}

// Needs FLock held. Takes the first leg that ends after the time asked for, which also skips legs
// of no length, so the division below is defined. On a leg from x = 0 to 10 lasting from 0 to
// 10,000 ms, time 2,500 gives F = 0.25 and x = 2.5. Old legs are kept, so earlier times can be
// asked for again.
rtl::TPointF TRadioWorld::PositionLocked(uint64_t AWorldMs) {
  ExtendWalk(AWorldMs);
  auto It = std::upper_bound(FLegs.begin(), FLegs.end(), AWorldMs, [](uint64_t T, const TLeg& L) { return T < L.End; });
  if (It == FLegs.end()) return FLegs.back().To;
  if (It->End == Never || It->From == It->To) return It->From;
  const double F = static_cast<double>(AWorldMs - It->Start) / static_cast<double>(It->End - It->Start);
  return {static_cast<float>(It->From.X + (It->To.X - It->From.X) * F),
          static_cast<float>(It->From.Y + (It->To.Y - It->From.Y) * F)};
}

rtl::TPointF TRadioWorld::DevicePosition(uint64_t AWorldMs) {
  std::lock_guard Guard(FLock);
  return PositionLocked(AWorldMs);
}

bool TRadioWorld::BeaconAlive(int32_t ABeacon, uint64_t AWorldMs) const {
  std::lock_guard Guard(FLock);
  for (const auto& [From, To] : FBeacons.at(static_cast<size_t>(ABeacon)).Outages)
    if (AWorldMs >= From && AWorldMs < To) return false;
  return true;
}

// With a TxPower of -59 and an exponent of 2, 10 m gives -59 - 20 = -79.
double TRadioWorld::ModelRssi(int32_t ATxPower, double AMetres) const {
  // Closer than 10 cm the model would climb without bound; a real receiver saturates.
  return ATxPower - 10.0 * FConfig.PathLossExponent * std::log10(std::max(AMetres, 0.1));
}

double TRadioWorld::Shadowing(int32_t ABeacon, const rtl::TPointF& AAt) const {
  if (FConfig.ShadowingDeviation <= 0) return 0;
  // Independent normal values on a lattice of that spacing, interpolated bilinearly and rescaled by
  // the weights' norm: a field of unit deviation everywhere, correlated over about one spacing.
  const double X = AAt.X * FConfig.MetresPerUnit / FConfig.ShadowingDistance;
  const double Y = AAt.Y * FConfig.MetresPerUnit / FConfig.ShadowingDistance;
  // Rounds down, not towards zero, so the lattice runs evenly through negative coordinates.
  const double FX = std::floor(X), FY = std::floor(Y);
  const double TX = X - FX, TY = Y - FY;
  const auto CX = static_cast<int64_t>(FX), CY = static_cast<int64_t>(FY);
  auto Node = [&](int64_t DX, int64_t DY) {
    const uint64_t Cell = (static_cast<uint64_t>(CX + DX) << 32) ^ static_cast<uint64_t>(static_cast<uint32_t>(CY + DY));
    return GaussianOf(FConfig.Seed, ShadowStream, static_cast<uint64_t>(ABeacon), Cell);
  };
  const double W[4] = {(1 - TX) * (1 - TY), TX * (1 - TY), (1 - TX) * TY, TX * TY};
  const double V = W[0] * Node(0, 0) + W[1] * Node(1, 0) + W[2] * Node(0, 1) + W[3] * Node(1, 1);
  // Without this the field would be weaker between nodes: at the centre of a cell all weights are
  // 0.25 and their norm is only 0.5, while on a node it is 1.
  const double Norm = std::sqrt(W[0] * W[0] + W[1] * W[1] + W[2] * W[2] + W[3] * W[3]);
  return FConfig.ShadowingDeviation * V / Norm;
}

// A fixed error for each beacon. It enters the signal but not the TxPower the manager calculates
// with, so the estimated distance is off by a constant factor.
double TRadioWorld::TxPowerOffset(int32_t ABeacon) const {
  if (FConfig.TxPowerSpread <= 0) return 0;
  return FConfig.TxPowerSpread * GaussianOf(FConfig.Seed, TxStream, static_cast<uint64_t>(ABeacon), 0);
}

// Spreads the beacons over the interval so that they do not all send at once. AdvertisingInterval
// must not be 0.
uint64_t TRadioWorld::Phase(int32_t ABeacon) const {
  return Draw(FConfig.Seed, PhaseStream, static_cast<uint64_t>(ABeacon), 0) % FConfig.AdvertisingInterval;
}

// Appends to AOut without clearing it. The span leaves out its start and includes its end, so
// calls that follow on from each other neither miss nor repeat an advertisement.
void TRadioWorld::Receive(uint64_t AFromMs, uint64_t AToMs, std::vector<TAdvertisement>& AOut) {
  std::lock_guard Guard(FLock);
  const size_t First = AOut.size();
  const uint64_t Interval = FConfig.AdvertisingInterval;
  for (int32_t I = 0; I < static_cast<int32_t>(FBeacons.size()); ++I) {
    const TSimBeacon& B = FBeacons[static_cast<size_t>(I)];
    if (B.Map != FWalkMap || AToMs <= AFromMs) continue;
    const uint64_t P = Phase(I);
    if (AToMs < P) continue;
    // Advertisement K goes out at P + K * Interval; take those in (AFromMs, AToMs].
    uint64_t K = AFromMs < P ? 0 : (AFromMs - P) / Interval + 1;
    // With P = 30, an interval of 100 and a span from 130, K starts at (130 - 30) / 100 + 1 = 2,
    // sent at 230; the one at 130 belonged to the span before.
    for (uint64_t T = P + K * Interval; T <= AToMs; T += Interval, ++K) {
      bool Off = false;
      for (const auto& [From, To] : B.Outages) Off = Off || (T >= From && T < To);
      if (Off || Uniform(FConfig.Seed, DropStream, static_cast<uint64_t>(I), K) < FConfig.DropOut) continue;
      const rtl::TPointF At = PositionLocked(T);
      const double Metres = Distance(At, B.Position) * FConfig.MetresPerUnit;
      const double Rssi = ModelRssi(B.TxPower, Metres) + TxPowerOffset(I) - Shadowing(I, At) +
                          FConfig.NoiseDeviation * Gaussian(FConfig.Seed, static_cast<uint64_t>(I), K);
      const auto Rounded = static_cast<int32_t>(std::lround(Rssi));
      // Compared after rounding, so the limit applies to the value that is reported.
      if (Rounded < FConfig.Sensitivity) continue;
      AOut.push_back({I, T, K, Rounded});
    }
  }
  // The loop goes beacon by beacon, but the manager needs time order. Only the newly added part is
  // sorted, and the index settles ties so the order is repeatable.
  std::sort(AOut.begin() + static_cast<std::ptrdiff_t>(First), AOut.end(), [](const auto& A, const auto& B) {
    return A.TimeMs != B.TimeMs ? A.TimeMs < B.TimeMs : A.Beacon < B.Beacon;
  });
}

// A running scan holds the world it took at StartScan, so a new one counts from the next scan on.
void SetRadioWorld(std::shared_ptr<TRadioWorld> AWorld) {
  std::lock_guard Guard(InstalledLock());
  Installed() = std::move(AWorld);
}

std::shared_ptr<TRadioWorld> GetRadioWorld() {
  std::lock_guard Guard(InstalledLock());
  return Installed();
}

}  // namespace bluetooth
