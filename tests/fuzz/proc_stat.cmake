ov_fuzz_target(NAME proc_stat SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/proc_stat.cpp LINK win CORPUS corpus/proc_stat)
