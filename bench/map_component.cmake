# The map component's update tick with 50 beacons and its estimate handling with a route shown, next
# to the position calculator's step alone on the same beacons.
ov_bench(map_component_bench LIBS WardlingRtl fmx)
