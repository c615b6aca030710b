# Install rules and the exported package (find_package(Orvane)).
#
# The installed tree keeps the build tree's layout where the system relies on it: programs, platform
# libraries, deliverables and packages share one folder (bin/), since the host looks for plug-ins,
# its core package and the editor library beside the program, and each finds the others through an
# rpath of $ORIGIN. Static libraries go to lib/, headers below include/orvane/ (included as in the
# tree: "rtl/Object.h", "Penmark/OvPluginAPICommon.h"), the package files to lib/cmake/Orvane/.
# The libraries are exported as Orvane::<name> (Orvane::rtl, Orvane::fmx, Orvane::SharvelShapes ...).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OV_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
set(OV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/orvane)
set(OV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orvane)
set(CMAKE_INSTALL_RPATH "$ORIGIN")

# ov_public_includes(target [<source folder> <folder below include/orvane>] ...): the include folders
# a library gives its users, each a source folder in the build tree and its copy below
# include/orvane/ once installed ("." for include/orvane itself). The tree's root is always one.
function(ov_public_includes target)
  set(pairs ${PROJECT_SOURCE_DIR} . ${ARGN})
  while(pairs)
    list(POP_FRONT pairs dir installed)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}>
                                                $<INSTALL_INTERFACE:${OV_INSTALL_INCLUDEDIR}/${installed}>)
  endwhile()
endfunction()

# ov_install_library(target [HEADERS <folder> <destination below include/orvane>]): installs a library
# into the exported package, and the headers of the folder with it.
function(ov_install_library target)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  install(TARGETS ${target} EXPORT OrvaneTargets
          LIBRARY DESTINATION ${OV_INSTALL_BINDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${OV_INSTALL_BINDIR})
  if(ARG_HEADERS)
    ov_install_headers(${ARG_HEADERS})
  endif()
endfunction()

# ov_install_headers(<folder> <destination>): every header below the folder, below include/orvane/.
function(ov_install_headers dir dest)
  if(IS_DIRECTORY ${dir})
    install(DIRECTORY ${dir}/ DESTINATION ${OV_INSTALL_INCLUDEDIR}/${dest} FILES_MATCHING PATTERN "*.h")
  endif()
endfunction()

# ov_install_module(target ...): modules loaded by file name and programs, which are not linked
# against: installed into bin/ only.
function(ov_install_module)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${OV_INSTALL_BINDIR} LIBRARY DESTINATION ${OV_INSTALL_BINDIR})
endfunction()

# The package configuration, once every library has joined the export set.
function(ov_install_package)
  install(EXPORT OrvaneTargets NAMESPACE Orvane:: FILE OrvaneTargets.cmake DESTINATION ${OV_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvaneConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/OrvaneConfig.cmake
                                INSTALL_DESTINATION ${OV_INSTALL_CMAKEDIR}
                                PATH_VARS OV_INSTALL_BINDIR OV_INSTALL_INCLUDEDIR)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrvaneConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/OrvaneConfig.cmake ${PROJECT_BINARY_DIR}/OrvaneConfigVersion.cmake
          DESTINATION ${OV_INSTALL_CMAKEDIR})
endfunction()
