# Shared build helpers.
include(GoogleTest)
include(OvSanitize)
include(OvInstall)
include(OvTestHome)

# ov_platform_library(name [LIBS ...]): a platform stand-in, a shared library exporting its API, built
# from every source in its folder.
function(ov_platform_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${name} SHARED ${sources})
  ov_public_includes(${name} ${CMAKE_CURRENT_SOURCE_DIR} .)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  # Its headers are the ones of its own folder platform/<name>/<name>/, included as "<name>/...".
  ov_install_library(${name} HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/${name} ${name})
endfunction()

# ov_system_library(name [LIBS ...]): system code shared by deliverables, a static PIC library with
# hidden visibility so every deliverable keeps its own copy and singletons.
function(ov_system_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  ov_public_includes(${name})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Its headers keep their folder below the tree's root ("Penmark/...", "Shared/...").
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  ov_install_library(${name} HEADERS ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
endfunction()

# ov_test(name [LIBS ...]): one GoogleTest executable for an area, from every test source in its folder.
function(ov_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  ov_isolate_tests()
  ov_isolate_gtests(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED ${OV_TEST_HOME_FIXTURE})
endfunction()

# ov_deliverable(name FILE_NAME <exact file name> SOURCES ... WHOLE ... LIBS ...): a deliverable shared
# object with the file name the system looks up (no "lib" prefix, the system's own suffix). WHOLE
# names static system libraries linked in whole, so their registrations and exports are kept.
function(ov_deliverable name)
  cmake_parse_arguments(ARG "" "FILE_NAME" "SOURCES;WHOLE;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  foreach(lib IN LISTS ARG_WHOLE)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic ${OV_NO_UNDEFINED})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME "${ARG_FILE_NAME}"
                                           CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  ov_install_module(${name})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(ov_add_child_dirs)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
include(OvVersion)
include(OvResources)
