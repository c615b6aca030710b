# Half the usual runs: each input runs the cell-by-cell reference, so this target took the longest of
# the pass by far (the inputs found are kept in the work folder, so later passes go on from them).
ov_fuzz_target(NAME line_diff
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/line_diff.cpp ${PROJECT_SOURCE_DIR}/tests/Penmark/LineDiffReference.cpp
               LINK Penmark host CORPUS corpus/line_diff RUNS 10000)
