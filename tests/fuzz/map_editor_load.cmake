# A tenth of the usual runs: every input builds the editor form twice (about 15 ms each time).
ov_fuzz_target(NAME map_editor_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/map_editor_load.cpp LINK WardlingDesigner
               CORPUS corpus/map_editor_load RUNS 2000)
