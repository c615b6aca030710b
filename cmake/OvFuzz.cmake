# ov_fuzz_target(NAME <name> SOURCES <files> [LINK <libraries>] CORPUS <folder> [RUNS <n>])
#
# One fuzz target: SOURCES define LLVMFuzzerTestOneInput (and may define LLVMFuzzerInitialize), CORPUS
# is the folder of seed inputs (relative to the calling folder). The program is fuzz_<name>.
#   OV_FUZZ builds (clang, build-fuzz/): a libFuzzer program; the ctest fuzz.<name> runs it for RUNS
#     inputs (default OV_FUZZ_RUNS) from the seeds, writing what it finds new to a work folder in the
#     build tree and a crashing input to artifacts/ there.
#   Other builds (the normal and the sanitizer pass): the same entry point behind a small driver that
#     feeds it every seed once; the ctest fuzz.<name>.seeds fails when one of them throws or crashes.
set(OV_FUZZ_RUNS 20000 CACHE STRING "Inputs each fuzz target runs in scripts/test's fuzz pass")
set(OV_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/support/ReplayMain.cpp)

function(ov_fuzz_target)
  cmake_parse_arguments(ARG "" "NAME;CORPUS;RUNS" "SOURCES;LINK" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_SOURCES OR NOT ARG_CORPUS)
    message(FATAL_ERROR "ov_fuzz_target needs NAME, SOURCES and CORPUS")
  endif()
  foreach(lib IN LISTS ARG_LINK)
    if(NOT TARGET ${lib})
      message(STATUS "fuzz target ${ARG_NAME} skipped: ${lib} is not part of this build")
      return()
    endif()
  endforeach()
  if(NOT ARG_RUNS)
    set(ARG_RUNS ${OV_FUZZ_RUNS})
  endif()
  get_filename_component(corpus ${ARG_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(target fuzz_${ARG_NAME})
  if(OV_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${ARG_SOURCES} ${OV_FUZZ_REPLAY_MAIN})
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  ov_isolate_tests()
  if(TARGET ov_fuzz_targets)
    add_dependencies(ov_fuzz_targets ${target})
  endif()
  if(OV_FUZZ)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/work/${ARG_NAME})
    set(artifacts ${CMAKE_CURRENT_BINARY_DIR}/artifacts)
    file(MAKE_DIRECTORY ${work} ${artifacts})
    set(test fuzz.${ARG_NAME})
    add_test(NAME ${test}
             COMMAND ${target} -runs=${ARG_RUNS} -seed=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536
                     -print_final_stats=1 -artifact_prefix=${artifacts}/${ARG_NAME}- ${work} ${corpus})
  else()
    set(test fuzz.${ARG_NAME}.seeds)
    add_test(NAME ${test} COMMAND ${target} ${corpus})
  endif()
  set_tests_properties(${test} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
