# The reference compares lines by keys, so long inputs (many windows, rests of thousands of lines) run
# at the usual rate and the target takes the usual number of runs.
ov_fuzz_target(NAME line_diff
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/line_diff.cpp ${CMAKE_SOURCE_DIR}/tests/Penmark/LineDiffReference.cpp
               LINK Penmark host CORPUS corpus/line_diff)
