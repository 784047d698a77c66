# Installs the build into a fresh prefix and uses it as a host developer
# would: a host project configured with find_package(Tolvaren CONFIG), the
# same host compiled with pkg-config's flags, and the installed levelview
# without --plugin. Each imports an example file.
#
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=...
#       -DGENERATOR=... -DLIBDIR=... -DVERSION=... -P run_consumer_test.cmake
set(prefix ${WORK_DIR}/prefix)
set(example ${SOURCE_DIR}/examples/plain-run.sdr)
set(expected_host_output "package ${VERSION}, plug-in Tolvaren (*.txt;*.sdr)
begin 1, end 1, runs 1 (last \"HARBOUR ROAD - BM01\"), points 9, sights 8
")

# Runs a command; stops the test with its output unless it exits with 0.
function(run_checked output_var)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${output}${errors}")
  endif()
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n--- expected\n${expected}\n--- got\n${actual}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_checked(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file
    bin/levelview
    ${LIBDIR}/tolvaren/tolvaren.so
    include/tolvaren/tolvaren.h
    include/tolvaren/tolvaren_host.h
    ${LIBDIR}/cmake/Tolvaren/TolvarenConfig.cmake
    ${LIBDIR}/cmake/Tolvaren/TolvarenConfigVersion.cmake
    ${LIBDIR}/pkgconfig/tolvaren.pc
    share/man/man1/levelview.1
    share/doc/tolvaren/README.md
    share/doc/tolvaren/LICENSE
    share/doc/tolvaren/CHANGELOG.md)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# find_package(Tolvaren CONFIG): Tolvaren::headers and Tolvaren::plugin.
run_checked(ignored ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
run_checked(ignored ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run_checked(output ${WORK_DIR}/build/consumer_host ${example})
expect_equal("host built with find_package" "${output}" "${expected_host_output}")

# pkg-config: the include flags, the link flags and the plug-in's path.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig ${PKG_CONFIG})
run_checked(pc_version ${pkg_config} --modversion tolvaren)
string(STRIP "${pc_version}" pc_version)
run_checked(pc_plugin ${pkg_config} --variable=plugin tolvaren)
string(STRIP "${pc_plugin}" pc_plugin)
run_checked(pc_flags ${pkg_config} --cflags --libs tolvaren)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run_checked(ignored ${CXX_COMPILER} -std=c++17 ${SOURCE_DIR}/tests/consumer/consumer_host.cpp
  -DTOLVAREN_PLUGIN="${pc_plugin}" -DTOLVAREN_PACKAGE_VERSION="${pc_version}" ${pc_flags}
  -o ${WORK_DIR}/pkg_config_host)
run_checked(output ${WORK_DIR}/pkg_config_host ${example})
expect_equal("host built with pkg-config" "${output}" "${expected_host_output}")

# The installed levelview finds the installed plug-in by itself.
run_checked(output ${prefix}/bin/levelview --version)
string(FIND "${output}" "levelview ${VERSION}," at)
string(FIND "${output}" "library: ${prefix}/bin/../${LIBDIR}/tolvaren/tolvaren.so" library_at)
if(NOT at EQUAL 0 OR library_at EQUAL -1)
  message(FATAL_ERROR "installed levelview --version:\n${output}")
endif()
run_checked(output ${prefix}/bin/levelview ${example})
string(FIND "${output}" "plain-run.sdr: 1 run, 9 points, 17 lines read" at)
if(at EQUAL -1)
  message(FATAL_ERROR "installed levelview on ${example}:\n${output}")
endif()
