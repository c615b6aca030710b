ov_fuzz_target(NAME line_diff
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/line_diff.cpp ${CMAKE_SOURCE_DIR}/tests/Penmark/LineDiffReference.cpp
               LINK Penmark host CORPUS corpus/line_diff)
