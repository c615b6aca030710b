ov_fuzz_target(NAME radio_world SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/radio_world.cpp LINK bluetooth
               CORPUS corpus/radio_world)
