ov_bench(pascal_parser_bench LIBS Penmark pasparser)
