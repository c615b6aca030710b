# Each input runs its lines on the host with a pass of the main loop after each (35 to 75 inputs a
# second), so the fuzz pass gives it fewer inputs than the readers.
ov_fuzz_target(NAME scenario_run SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scenario_run.cpp LINK host vcl win rtl
               CORPUS corpus/scenario_run RUNS 2000)
