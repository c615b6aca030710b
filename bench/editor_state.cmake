ov_bench(editor_state_bench LIBS Penmark host)
