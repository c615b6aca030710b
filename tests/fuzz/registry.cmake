ov_fuzz_target(NAME registry SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/registry.cpp LINK win rtl CORPUS corpus/registry)
