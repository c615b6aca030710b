# Routes over path networks next to Boost Graph Library's Dijkstra on the same graph (headers only,
# used by this benchmark alone).
find_package(Boost 1.74 QUIET)
if(Boost_FOUND)
  ov_bench(route_finding_bench LIBS WardlingRtl Boost::headers)
endif()
