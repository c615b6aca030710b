/*
 * Finds shortest routes over a network of path points. Initialize takes in points and edges, and
 * CreateGraphMatrix turns them into one array of arcs grouped by point, which the search walks.
 * CalculatePath turns two positions into point indices for CalculateMinimalPath, which notes a
 * predecessor for the points it reaches; ReconstructPath follows these back from the end and
 * stores the route in LastCalculatedPath. A route's indices therefore hold only for the points it
 * was computed on. Nearest-point lookups and distance measurements leave the route untouched.
 */
#include "beacon/components/System.Beacon.Wardling.PathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace wardling {

void TRouteCalculator::Initialize(std::vector<TPathPoint> APoints, std::vector<TPathEdge> AEdges) {
  FPathPoints = std::move(APoints);
  FPathEdges = std::move(AEdges);
  LastCalculatedPath.clear();
  CreateGraphMatrix();
}

void TRouteCalculator::CreateGraphMatrix() {
  const auto N = static_cast<int32_t>(FPathPoints.size());
  struct TKeyed {
    int32_t Lo, Hi;
    std::size_t Order;
    double Cost;
  };
  std::vector<TKeyed> Keyed;
  Keyed.reserve(FPathEdges.size());
  for (std::size_t K = 0; K < FPathEdges.size(); ++K) {
    const auto [A, B] = FPathEdges[K];
    if (A < 0 || B < 0 || A >= N || B >= N || A == B) continue;
    const auto& PA = FPathPoints[A];
    const auto& PB = FPathPoints[B];
    const double Cost = PA.second == PB.second ? Distance(PA.first, PB.first) : CrossMapCost;
    // With the lower index first, the edges (3, 1) and (1, 3) get the same key and count as one
    // pair; K remembers which came later.
    Keyed.push_back({std::min(A, B), std::max(A, B), K, Cost});
  }
  // The last edge between two points wins, as when each edge overwrote the matrix entry.
  std::sort(Keyed.begin(), Keyed.end(), [](const TKeyed& X, const TKeyed& Y) {
    return X.Lo != Y.Lo ? X.Lo < Y.Lo : X.Hi != Y.Hi ? X.Hi < Y.Hi : X.Order < Y.Order;
  });
  std::size_t Kept = 0;
  for (std::size_t I = 0; I < Keyed.size(); ++I) {
    const bool LastOfPair = I + 1 == Keyed.size() || Keyed[I + 1].Lo != Keyed[I].Lo || Keyed[I + 1].Hi != Keyed[I].Hi;
    // Compacts in place: Kept never exceeds I, so no write reaches Keyed[I + 1] before it has been
    // compared.
    if (LastOfPair && Keyed[I].Cost != 0) Keyed[Kept++] = Keyed[I];
  }
  Keyed.resize(Kept);

  FFirstArc.assign(static_cast<std::size_t>(N) + 1, 0);
  for (const auto& E : Keyed) {
    // Counts each point's arcs one slot to the right, so that the running sum below yields start
    // positions. With three points and the edges 0-1 and 1-2, the counts 0, 1, 2, 1 become 0, 1,
    // 3, 4: point 1 owns arcs 1 and 2.
    ++FFirstArc[E.Lo + 1];
    ++FFirstArc[E.Hi + 1];
  }
  for (int32_t I = 0; I < N; ++I) FFirstArc[I + 1] += FFirstArc[I];
  FArcs.assign(Keyed.size() * 2, TArc{0, 0});
  std::vector<int32_t> Fill(FFirstArc.begin(), FFirstArc.end() - 1);
  for (const auto& E : Keyed) {
    FArcs[Fill[E.Lo]++] = {E.Hi, E.Cost};
    FArcs[Fill[E.Hi]++] = {E.Lo, E.Cost};
  }
  FArcs.shrink_to_fit();
}

double TRouteCalculator::GetEdgeCost(int32_t A, int32_t B) const {
  // Before the lists are built FFirstArc is empty and the answer is 0. B needs no upper check, as
  // a point that does not exist matches no arc.
  if (A < 0 || B < 0 || static_cast<std::size_t>(A) + 1 >= FFirstArc.size()) return 0;
  for (int32_t I = FFirstArc[A]; I < FFirstArc[A + 1]; ++I)
    if (FArcs[I].To == B) return FArcs[I].Cost;
  return 0;
}

bool TRouteCalculator::CalculatePath(const rtl::TPointF& APoint1, const rtl::TPointF& APoint2, int32_t AMap1,
                                     int32_t AMap2) {
  int32_t Start = -1, End = -1;
  for (std::size_t I = 0; I < FPathPoints.size(); ++I) {
    const auto& [P, Map] = FPathPoints[I];
    // Until both ends are found, a later match replaces an earlier one. If points 0 and 2 share
    // the start position, an end at point 1 gives Start 0, an end at point 5 gives Start 2.
    if (P == APoint1 && Map == AMap1) Start = static_cast<int32_t>(I);
    if (P == APoint2 && Map == AMap2) End = static_cast<int32_t>(I);
    if (Start != -1 && End != -1) break;
  }
  if (Start == -1 || End == -1) return false;
  CalculateMinimalPath(Start, End);
  return true;
}

void TRouteCalculator::CalculateMinimalPath(int32_t AStart, int32_t AEnd) {
  const auto N = static_cast<int32_t>(FPathPoints.size());
  if (AStart < 0 || AEnd < 0 || AStart >= N || AEnd >= N) {
    LastCalculatedPath.clear();
    return;
  }
  // Compares only the number of points: after edges change or points move in place,
  // CreateGraphMatrix must be called explicitly.
  if (FFirstArc.size() != static_cast<std::size_t>(N) + 1) CreateGraphMatrix();  // points changed since
  std::vector<double> Distances(N, Unreached);
  std::vector<int32_t> Previous(N, -1);
  constexpr std::size_t Arity = 4;
  // A d-ary heap of reached, unvisited points ordered by (distance, index), with each point's place
  // kept so a shorter distance moves it up instead of adding a second entry. Entries carry their
  // distance, so ordering them reads the heap alone.
  // Equal distances are common (grid-like paths), so the order (distance, index) is compared without
  // branches, on integers: distances here are never negative or NaN, so the bits of a distance order
  // like the distance.
  struct TEntry {
    uint64_t Bits;
    int32_t P;
    int32_t Point() const { return P; }
    bool operator<(const TEntry& O) const {
      return static_cast<bool>((Bits < O.Bits) | ((Bits == O.Bits) & (P < O.P)));
    }
  };
  auto MakeEntry = [](double D, int32_t P) {
    uint64_t Bits;
    std::memcpy(&Bits, &D, sizeof Bits);
    return TEntry{Bits, P};
  };
  std::vector<TEntry> Heap;
  // Place: the point's heap slot; -1 not in the heap, Taken once visited.
  constexpr int32_t TakenMark = -2;
  std::vector<int32_t> Place(N, -1);
  // Writes a heap slot and Place together; if they disagreed, a later Up would start from the
  // wrong slot.
  auto Put = [&](std::size_t I, const TEntry& E) {
    Heap[I] = E;
    Place[E.Point()] = static_cast<int32_t>(I);
  };
  auto Up = [&](std::size_t I, const TEntry E) {
    while (I > 0 && E < Heap[(I - 1) / Arity]) {
      Put(I, Heap[(I - 1) / Arity]);
      I = (I - 1) / Arity;
    }
    Put(I, E);
  };
  auto PopFirst = [&]() {
    const int32_t First = Heap[0].Point();
    Place[First] = -1;
    // Copied before pop_back removes it. It then fills the gap at the root and sinks below smaller
    // children; if it was the only entry, no slot is left to fill.
    const TEntry Last = Heap.back();
    Heap.pop_back();
    if (Heap.empty()) return First;
    std::size_t I = 0;
    for (;;) {
      std::size_t Best = I;
      const TEntry* BestEntry = &Last;
      const std::size_t End = std::min(Arity * I + Arity + 1, Heap.size());
      for (std::size_t C = Arity * I + 1; C < End; ++C)
        if (Heap[C] < *BestEntry) {
          Best = C;
          BestEntry = &Heap[C];
        }
      if (Best == I) break;
      Put(I, *BestEntry);
      I = Best;
    }
    Put(I, Last);
    return First;
  };
  Distances[AStart] = 0;
  Heap.push_back(MakeEntry(0.0, AStart));
  Place[AStart] = 0;
  // At most N - 1 points are taken, as in the quadratic search; the last one's distance is final
  // anyway. Once nothing reachable is left the search ends: nothing more can change.
  for (int32_t Taken = 0; Taken < N - 1 && !Heap.empty(); ++Taken) {
    const int32_t U = PopFirst();
    Place[U] = TakenMark;
    // Costs are not negative, so a point taken from the heap has its final distance and the search
    // can stop here.
    if (U == AEnd) break;
    for (int32_t I = FFirstArc[U]; I < FFirstArc[U + 1]; ++I) {
      const auto& Arc = FArcs[I];
      const double Through = Distances[U] + Arc.Cost;
      // The strict comparison keeps the first predecessor when two routes are equally long.
      if (Place[Arc.To] != TakenMark && Distances[Arc.To] > Through) {
        Previous[Arc.To] = U;
        Distances[Arc.To] = Through;
        if (Place[Arc.To] == -1) {
          Heap.push_back(MakeEntry(Through, Arc.To));
          Up(Heap.size() - 1, MakeEntry(Through, Arc.To));
        } else {
          Up(static_cast<std::size_t>(Place[Arc.To]), MakeEntry(Through, Arc.To));
        }
      }
    }
  }
  ReconstructPath(Previous, AStart, AEnd);
}

void TRouteCalculator::ReconstructPath(const std::vector<int32_t>& APrev, int32_t, int32_t AEnd) {
  std::vector<TRouteElement> Route;
  // Stops at the first point without a predecessor: the start, or AEnd itself if it was never
  // reached. A route whose first element is not the start therefore means that no route exists.
  for (int32_t C = AEnd; C != -1; C = APrev[C]) Route.push_back({C, FPathPoints[C].second});
  std::reverse(Route.begin(), Route.end());
  LastCalculatedPath = std::move(Route);
}

int32_t TRouteCalculator::ClosestPointIndexOnMap(const rtl::TPointF& APoint, int32_t AMapIndex) const {
  double Best = std::numeric_limits<double>::max();
  int32_t Result = -1;
  for (std::size_t I = 0; I < FPathPoints.size(); ++I) {
    const auto& [P, Map] = FPathPoints[I];
    if (Map != AMapIndex) continue;
    const double DX = static_cast<double>(APoint.X) - P.X, DY = static_cast<double>(APoint.Y) - P.Y;
    const double D = std::sqrt(DX * DX + DY * DY);
    if (D < Best) {
      Best = D;
      Result = static_cast<int32_t>(I);
    }
  }
  return Result;
}

int32_t TRouteCalculator::ClosestPointIndex(const rtl::TPointF& APoint, int32_t AMapIndex) const {
  return std::max(ClosestPointIndexOnMap(APoint, AMapIndex), 0);
}

double TRouteCalculator::Distance(const rtl::TPointF& P1, const rtl::TPointF& P2) {
  const long double DX = static_cast<long double>(P1.X) - P2.X, DY = static_cast<long double>(P1.Y) - P2.Y;
  return static_cast<double>(std::sqrt(DX * DX + DY * DY));
}

int32_t TRouteCalculator::DistanceToPointLine(const rtl::TPointF& APoint, const rtl::TPointF& AP1,
                                              const rtl::TPointF& AP2) {
  const double L = Distance(AP2, AP1);
  if (L < 1e-12) return -1;
  const double U = ((static_cast<double>(APoint.X) - AP1.X) * (static_cast<double>(AP2.X) - AP1.X) +
                    (static_cast<double>(APoint.Y) - AP1.Y) * (static_cast<double>(AP2.Y) - AP1.Y)) /
                   (L * L);
  // The negated test rejects NaN too. For the segment (0, 0)-(10, 0) and the point (4.7, 3), U is
  // 0.47, the foot is cut to (4, 0) and the distance 3.08 becomes 3.
  if (!(U >= 1e-6 && U <= 1)) return -2;
  const rtl::TPointF Foot(static_cast<float>(std::trunc(AP1.X + (static_cast<double>(AP2.X) - AP1.X) * U)),
                          static_cast<float>(std::trunc(AP1.Y + (static_cast<double>(AP2.Y) - AP1.Y) * U)));
  const double D = std::trunc(Distance(APoint, Foot));
  // A distance beyond the integer range (far-off or infinite coordinates) is the largest one.
  if (!(D < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(D);
}

std::size_t TRouteCalculator::GraphBytes() const {
  // Counts reserved capacity, not used size; LastCalculatedPath is left out.
  return FPathPoints.capacity() * sizeof(TPathPoint) + FPathEdges.capacity() * sizeof(TPathEdge) +
         FFirstArc.capacity() * sizeof(int32_t) + FArcs.capacity() * sizeof(TArc);
}

}  // namespace wardling
