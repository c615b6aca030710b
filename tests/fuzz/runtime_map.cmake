ov_fuzz_target(NAME runtime_map SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/runtime_map.cpp LINK WardlingRtl fmx rtl
               CORPUS corpus/runtime_map)
