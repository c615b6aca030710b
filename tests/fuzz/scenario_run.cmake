ov_fuzz_target(NAME scenario_run SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scenario_run.cpp LINK host vcl win rtl
               CORPUS corpus/scenario_run)
