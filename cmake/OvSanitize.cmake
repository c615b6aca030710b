# Instrumented builds, chosen at configure time:
#   OV_SANITIZE=address,undefined   every target built and linked with these sanitizers (scripts/test's
#                                   second pass, gcc, in build-asan/); any report stops the program
#   OV_SANITIZE=thread              ThreadSanitizer (scripts/test's tsan pass, gcc, in build-tsan/): the
#                                   suites declared with ov_tsan_suite, as ctests labelled "tsan" built
#                                   by the target ov_tsan_tests
#   OV_FUZZ=ON                      clang only: the libFuzzer targets of tests/fuzz, with the code they
#                                   reach instrumented for coverage, ASan and UBSan (build-fuzz/)
set(OV_SANITIZE "" CACHE STRING "Sanitizers for every target, as for -fsanitize= (e.g. address,undefined)")
option(OV_FUZZ "Build the libFuzzer targets of tests/fuzz (clang) instead of the tests and benchmarks" OFF)

set(OV_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(OV_CLANG ON)
endif()

if(OV_FUZZ)
  if(NOT OV_CLANG)
    message(FATAL_ERROR "OV_FUZZ needs clang with libFuzzer: configure with CC=clang CXX=clang++")
  endif()
  if(NOT OV_SANITIZE)
    set(OV_SANITIZE address,undefined)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(OV_SANITIZE)
  add_compile_options(-fsanitize=${OV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${OV_SANITIZE})
  # gcc's flow analysis loses track of the instrumented code and reports values it cannot follow as
  # maybe uninitialized; the plain build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# clang links the sanitizer runtimes into programs only, so a sanitized shared library has undefined
# runtime symbols until a program loads it: --no-undefined cannot hold there.
set(OV_NO_UNDEFINED -Wl,--no-undefined)
if(OV_SANITIZE AND OV_CLANG)
  set(OV_NO_UNDEFINED "")
endif()

# ov_no_unique_symbols(target): a module that must really unload when its last reference goes. gcc
# marks some inline statics STB_GNU_UNIQUE, which pins a module in memory; clang never does.
function(ov_no_unique_symbols target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# ov_tsan_suite(<test target> <gtest filter>): the tests of a GoogleTest program that run threads,
# run again under ThreadSanitizer as the ctest tsan.<target> (label "tsan"). Declared for every build;
# they exist only in a ThreadSanitizer build, where ov_tsan_tests builds the programs they need.
set(OV_TSAN OFF)
if(OV_SANITIZE MATCHES "(^|,)thread(,|$)")
  set(OV_TSAN ON)
  add_custom_target(ov_tsan_tests)
endif()
function(ov_tsan_suite target filter)
  if(NOT OV_TSAN)
    return()
  endif()
  add_test(NAME tsan.${target} COMMAND $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(tsan.${target} PROPERTIES LABELS tsan TIMEOUT 900)
  add_dependencies(ov_tsan_tests ${target})
endfunction()
