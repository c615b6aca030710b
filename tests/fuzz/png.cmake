ov_fuzz_target(NAME png SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/png.cpp LINK gfx rtl CORPUS corpus/png)
