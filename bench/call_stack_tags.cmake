ov_bench(call_stack_tags_bench LIBS Loomwatch Penmark host)
