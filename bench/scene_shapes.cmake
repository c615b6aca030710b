# Dragging one control point of a large polygon zone (the crossing check runs on every move), next to
# the plain neighbour check of the moved point's two edges.
ov_bench(scene_shapes_bench LIBS WardlingRtl)
