ov_fuzz_target(NAME form_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/form_file.cpp LINK SharvelShapes fmx gfx rtl
               CORPUS corpus/form_file)
