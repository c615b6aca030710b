ov_fuzz_target(NAME bitmap_stream SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bitmap_stream.cpp
               LINK WardlingRtl WardlingRtlGDIP fmx gdiplus gfx rtl CORPUS corpus/bitmap_stream)
