# The reference compares lines by keys, so long inputs (many windows, rests of thousands of lines) run
# at about 150 a second; half the usual runs keep the target well within the pass's time on a loaded
# machine (20,000 took 420 s there), and the inputs found stay in the work folder for later passes.
# The reference is the oracle, not code under test: without coverage hooks in it, its table loops do
# not cost a hook per comparison, and what the fuzzer learns comes from the line diff alone.
set(line_diff_reference ${PROJECT_SOURCE_DIR}/tests/Penmark/LineDiffReference.cpp)
ov_fuzz_target(NAME line_diff
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/line_diff.cpp ${line_diff_reference}
               LINK Penmark host CORPUS corpus/line_diff RUNS 10000)
if(OV_FUZZ AND TARGET fuzz_line_diff)
  set_source_files_properties(${line_diff_reference} TARGET_DIRECTORY fuzz_line_diff PROPERTIES COMPILE_OPTIONS
                              "-fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table")
endif()
