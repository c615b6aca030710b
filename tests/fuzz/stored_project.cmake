ov_fuzz_target(NAME stored_project SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stored_project.cpp LINK WardlingRtl rtl
               CORPUS corpus/stored_project)
