# No test may touch the user's own settings. Every test runs with HOME and XDG_CONFIG_HOME inside
# OV_TEST_HOME, a folder of the build tree that the ctest test.home.Prepare empties before the tests
# and test.home.StaysEmpty checks after them: anything a test (or a program it starts) wrote to
# the default places of the registry, the desktop file or other settings shows there and fails the
# check. Tests declared with add_test also get a registry file and a desktop file of their own
# (OV_REGISTRY_FILE, OV_DESKTOP_FILE) unless they set one. Font caches go to OV_TEST_CACHE, since
# they are the system font library's, not settings.
set(OV_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
set(OV_TEST_CACHE ${PROJECT_BINARY_DIR}/test-cache)
set(OV_TEST_HOME_FIXTURE ov_test_home)
set(OV_TEST_ENVIRONMENT HOME=${OV_TEST_HOME} XDG_CONFIG_HOME=${OV_TEST_HOME}/.config XDG_CACHE_HOME=${OV_TEST_CACHE})

# ov_isolate_gtests(target): the same for a GoogleTest program. Its discovered cases get the fixture;
# the program sets the environment itself (tests/support/TestHome.cpp) before any case runs, since
# ctest cannot carry a list of variables onto every discovered name.
function(ov_isolate_gtests target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestHome.cpp)
  target_compile_definitions(${target} PRIVATE OV_TEST_HOME="${OV_TEST_HOME}" OV_TEST_CACHE="${OV_TEST_CACHE}")
endfunction()

# ov_isolate_tests(): gives every test the calling folder declares with add_test the environment
# above, when the folder has been read (so properties set after add_test are seen).
function(ov_isolate_tests)
  get_property(queued DIRECTORY PROPERTY OV_TESTS_ISOLATED)
  if(NOT queued)
    set_property(DIRECTORY PROPERTY OV_TESTS_ISOLATED ON)
    cmake_language(DEFER CALL ov_isolate_folder_tests)
  endif()
endfunction()

function(ov_isolate_folder_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} ENVIRONMENT environment)
    set(settings ${CMAKE_CURRENT_BINARY_DIR}/settings/${test})
    set(add ${OV_TEST_ENVIRONMENT})
    if(NOT "${environment}" MATCHES "OV_REGISTRY_FILE=")
      list(APPEND add OV_REGISTRY_FILE=${settings}/registry.txt)
    endif()
    if(NOT "${environment}" MATCHES "OV_DESKTOP_FILE=")
      list(APPEND add OV_DESKTOP_FILE=${settings}/desktop.ini)
    endif()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${add})
    get_test_property(${test} FIXTURES_SETUP setup)
    get_test_property(${test} FIXTURES_CLEANUP cleanup)
    if(NOT setup AND NOT cleanup)
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${OV_TEST_HOME_FIXTURE})
    endif()
  endforeach()
endfunction()
