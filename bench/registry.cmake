ov_bench(registry_bench LIBS win)
