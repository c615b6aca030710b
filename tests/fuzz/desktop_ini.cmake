ov_fuzz_target(NAME desktop_ini SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/desktop_ini.cpp LINK hostapi
               CORPUS corpus/desktop_ini)
