ov_bench(scene_bench LIBS WardlingRtl)
target_sources(scene_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/beacon/support/TestRectNode.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/beacon/support/RecordingCanvas.cpp)
target_include_directories(scene_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
