ov_bench(stored_project_bench LIBS WardlingRtl)
