ov_fuzz_target(NAME debuggee_program SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/debuggee_program.cpp LINK host
               CORPUS corpus/debuggee_program)
