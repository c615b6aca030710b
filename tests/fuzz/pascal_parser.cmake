ov_fuzz_target(NAME pascal_parser SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pascal_parser.cpp LINK Penmark pasparser rtl
               CORPUS ../platform/pasparser/corpus)
