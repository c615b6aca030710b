# Installs the build BUILD into WORK/install, configures and builds the project CONSUMER against it
# in WORK/build (generator GENERATOR, compiler CXX) and runs its program, which must report the
# shape classes of the installed package. SANITIZE: the sanitizers the build was made with, which the
# consumer's program must carry too.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE Code OUTPUT_VARIABLE Out ERROR_VARIABLE Err)
  if(NOT Code EQUAL 0)
    list(JOIN ARGV " " Command)
    message(FATAL_ERROR "${Command} failed (${Code})\n--- stdout:\n${Out}\n--- stderr:\n${Err}")
  endif()
  set(Out "${Out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/install)
foreach(Installed IN ITEMS include/orvane/rtl/Object.h include/orvane/shapes/Sharvel.Shapes.h
                           include/orvane/Penmark/OvPluginAPICommon.h lib/cmake/Orvane/OrvaneConfig.cmake
                           bin/hostrunner bin/hostkernel280.bpl bin/OrvanePenmark.dll bin/OrvaneDebugger.dll
                           bin/wardlingrtl.bpl bin/libbplwardlingrtl.so bin/libbplSharvelShapesFmx.so)
  if(NOT EXISTS ${WORK}/install/${Installed})
    message(FATAL_ERROR "the install lacks ${Installed}")
  endif()
endforeach()
set(Flags "")
if(SANITIZE)
  set(Flags -DCMAKE_CXX_FLAGS=-fsanitize=${SANITIZE} -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE})
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_PREFIX_PATH=${WORK}/install -DEXPECTED_VERSION=${VERSION} ${Flags})
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${WORK}/install/bin/hostrunner --version)
if(NOT Out MATCHES "^hostrunner \\(Orvane\\) ${VERSION}\n$")
  message(FATAL_ERROR "the installed hostrunner answered:\n${Out}")
endif()
# The installed host starts from its own folder: its libraries and core package are found there.
file(WRITE ${WORK}/start.scenario "# nothing but the start and the stop of the host\n")
run(${WORK}/install/bin/hostrunner --scenario ${WORK}/start.scenario)
run(${WORK}/build/consumer)
if(NOT Out MATCHES "^Orvane ${VERSION}: [1-9][0-9]* shape classes, a rectangle of 40 x 20 read back\n$")
  message(FATAL_ERROR "unexpected output of the consumer:\n${Out}")
endif()
