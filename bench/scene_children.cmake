ov_bench(scene_children_bench LIBS WardlingRtl)
