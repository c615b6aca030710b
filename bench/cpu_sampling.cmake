ov_bench(cpu_sampling_bench LIBS Loomwatch win)
