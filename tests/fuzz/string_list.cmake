ov_fuzz_target(NAME string_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/string_list.cpp LINK rtl
               CORPUS corpus/string_list)
