# Each input opens, paints, saves and closes a module (135 to 250 inputs a second).
ov_fuzz_target(NAME editor_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_file.cpp LINK host vcl win rtl
               CORPUS corpus/editor_file RUNS 4000)
