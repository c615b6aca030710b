ov_bench(line_diff_bench LIBS Penmark)
