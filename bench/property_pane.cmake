ov_bench(property_pane_bench LIBS WardlingDesigner WardlingRtl vcl win gfx rtl)
