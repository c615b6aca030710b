ov_bench(scene_bench LIBS WardlingRtl)
target_sources(scene_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/beacon/support/TestRectNode.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/beacon/support/RecordingCanvas.cpp)
target_include_directories(scene_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
