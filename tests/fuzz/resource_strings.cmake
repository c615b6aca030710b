ov_fuzz_target(NAME resource_strings SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resource_strings.cpp LINK rtl
               CORPUS corpus/resource_strings)
