#pragma once
// Shortest routes over a project's path network: path points on maps, undirected edges between them.
// An edge inside one map costs its length, an edge between two maps a fixed 1000. The network is held
// as adjacency lists (memory linear in points and edges) and searched with a heap-ordered Dijkstra that
// visits points in exactly the order of the quadratic search over a dense cost matrix: lowest distance
// first, lowest index on ties, a point's predecessor changed only by a strictly shorter distance.
#include <cstdint>
#include <utility>
#include <vector>

#include "rtl/Geometry.h"

namespace wardling {

using TPathPoint = std::pair<rtl::TPointF, int32_t>;  // position (global scene units), map index
using TPathEdge = std::pair<int32_t, int32_t>;        // two point indices
using TRouteElement = std::pair<int32_t, int32_t>;    // point index, map index of that point

struct TRouteCalculator {
  static constexpr double CrossMapCost = 1000.0;
  static constexpr double Unreached = 2147483647.0;

  std::vector<TPathPoint> FPathPoints;
  std::vector<TPathEdge> FPathEdges;
  // The last route found, start to end.
  std::vector<TRouteElement> LastCalculatedPath;

  // Takes over both arrays and builds the adjacency lists; the last route is forgotten (its indices
  // belong to the old points).
  void Initialize(std::vector<TPathPoint> APoints, std::vector<TPathEdge> AEdges);
  // Rebuilds the adjacency lists from the points and edges. Of several edges between the same two
  // points the last one sets the cost; an edge of cost 0 (two points at one place) is no edge; an edge
  // naming a point that does not exist is skipped.
  void CreateGraphMatrix();
  // The cost of the edge between A and B, 0 when there is none (what the dense matrix held).
  double GetEdgeCost(int32_t A, int32_t B) const;

  // The route from the path point APoint1 on map AMap1 to APoint2 on AMap2 (positions compared
  // exactly). False, and the last route unchanged, when either is not a path point of that map.
  bool CalculatePath(const rtl::TPointF& APoint1, const rtl::TPointF& APoint2, int32_t AMap1, int32_t AMap2);
  // The shortest route between two point indices into LastCalculatedPath. An unreachable end gives the
  // one-element route (AEnd); an index outside the network gives the empty route.
  void CalculateMinimalPath(int32_t AStart, int32_t AEnd);
  void ReconstructPath(const std::vector<int32_t>& APrev, int32_t AStart, int32_t AEnd);
  // The index of the path point of map AMapIndex nearest to APoint (lower index on ties); 0 when the
  // map has no path point.
  int32_t ClosestPointIndex(const rtl::TPointF& APoint, int32_t AMapIndex) const;
  // The same, but -1 when the map has no path point (never a point of another map).
  int32_t ClosestPointIndexOnMap(const rtl::TPointF& APoint, int32_t AMapIndex) const;

  static double Distance(const rtl::TPointF& P1, const rtl::TPointF& P2);
  // The distance from APoint to the segment AP1-AP2, the foot and the result truncated to whole
  // numbers; -1 for a segment shorter than 1e-12, -2 when the foot lies outside the segment (or before
  // the projection parameter 1e-6).
  static int32_t DistanceToPointLine(const rtl::TPointF& APoint, const rtl::TPointF& AP1, const rtl::TPointF& AP2);

  // Bytes held by the network (points, edges and adjacency lists), for measurements.
  std::size_t GraphBytes() const;

private:
  struct TArc {
    int32_t To;
    double Cost;
  };
  std::vector<int32_t> FFirstArc;  // per point, the index of its first arc; one more at the end
  std::vector<TArc> FArcs;
};

}  // namespace wardling
