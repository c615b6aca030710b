ov_fuzz_target(NAME path_data SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/path_data.cpp LINK fmx gfx rtl
               CORPUS corpus/path_data)
