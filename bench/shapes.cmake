# The shapes painted through the framework next to Cairo filling the same outlines, and form files of
# 1,000 shapes. It has a main of its own (it registers one benchmark per shape class).
pkg_check_modules(BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo)
add_executable(shapes_bench ${CMAKE_CURRENT_SOURCE_DIR}/shapes_bench.cpp)
target_link_libraries(shapes_bench PRIVATE SharvelShapes fmx gfx rtl PkgConfig::BENCH_CAIRO benchmark::benchmark)
target_include_directories(shapes_bench PRIVATE ${PROJECT_SOURCE_DIR})
