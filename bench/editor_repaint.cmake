ov_bench(editor_repaint_bench LIBS Penmark host)
