ov_bench(line_diff_bench LIBS Penmark)
# Loads two files and compares them as the line-change tracker does; the benchmark runs it as a whole
# process next to diff -i -w.
add_executable(line_diff_files ${CMAKE_CURRENT_SOURCE_DIR}/line_diff_bench_files.cpp)
target_link_libraries(line_diff_files PRIVATE OvProgram Penmark)
target_include_directories(line_diff_files PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(line_diff_bench line_diff_files)
# The line-change tracker's tick, against the host doubles of its tests.
ov_bench(line_diff_bench_tick LIBS Penmark host)
