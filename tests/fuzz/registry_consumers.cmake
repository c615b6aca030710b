ov_fuzz_target(NAME registry_consumers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/registry_consumers.cpp
               LINK Penmark Loomwatch vcl win rtl CORPUS corpus/registry_consumers)
