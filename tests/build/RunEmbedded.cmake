# Configures a project that adds the tree TREE with add_subdirectory, in WORK. The tree must
# configure without its tests and benchmarks, and put its outputs into its own binary folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source)
file(WRITE ${WORK}/source/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(Embedding LANGUAGES C CXX)
add_subdirectory(${TREE} orvane)
if(NOT TARGET rtl OR NOT TARGET OrvanePenmark OR NOT TARGET bplSharvelShapesFmx)
  message(FATAL_ERROR \"the tree's libraries are missing\")
endif()
if(TARGET host_tests OR TARGET shapes_bench)
  message(FATAL_ERROR \"the tree built its tests or benchmarks inside another project\")
endif()
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build -G ${GENERATOR}
                        -DCMAKE_BUILD_TYPE=Release
                RESULT_VARIABLE Code OUTPUT_VARIABLE Out ERROR_VARIABLE Err)
if(NOT Code EQUAL 0)
  message(FATAL_ERROR "configuring the embedding project failed (${Code})\n--- stdout:\n${Out}\n--- stderr:\n${Err}")
endif()
if(NOT EXISTS ${WORK}/build/orvane/bin)
  message(FATAL_ERROR "the embedded tree's outputs are not in its own binary folder (${WORK}/build/orvane/bin)")
endif()
