ov_fuzz_target(NAME project_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/project_text.cpp LINK WardlingDesigner WardlingRtl fmx rtl
               CORPUS corpus/project_text)
