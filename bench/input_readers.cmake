ov_bench(input_readers LIBS hostapi host bluetooth fmx rtl)
