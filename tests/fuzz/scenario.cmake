ov_fuzz_target(NAME scenario SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scenario.cpp LINK host CORPUS corpus/scenario)
