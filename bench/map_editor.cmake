ov_bench(map_editor_bench LIBS WardlingDesigner WardlingRtlGDIP WardlingRtl gdiplus vcl gfx win rtl)
