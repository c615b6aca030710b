ov_fuzz_target(NAME accuracy_project SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/accuracy_project.cpp LINK AccuracyReport
               CORPUS corpus/accuracy_project)
