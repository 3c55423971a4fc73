# Installs the build tree into a scratch prefix, moves the installed tree
# elsewhere, and builds the example host against the moved tree twice, through
# pkg-config and through find_package(Telvano); both builds read a sample
# session written by the fixture writer.
#
# BUILD: the build tree; WORK: a scratch folder; SRC: the example's source;
# CONSUMER: the find_package host project; MAKE_SAMPLE: the fixture writer;
# CC, CFLAGS, LDFLAGS: compiler, compile and link flags of the host; PKG_CONFIG;
# GENERATOR: the CMake generator.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The example's output for the sample session.
function(check_output what text)
  foreach(line "vehicle: Car 12" "laps: 3" "channels: 3" "GPS channels: 11" "raw GPS channels: 9")
    string(FIND "${text}" "${line}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${what}: no \"${line}\" in the example's output:\n${text}")
    endif()
  endforeach()
endfunction()

separate_arguments(cflags UNIX_COMMAND "${CFLAGS}")
separate_arguments(ldflags UNIX_COMMAND "${LDFLAGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

run("installing" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/staged)
file(RENAME ${WORK}/staged ${WORK}/prefix)
set(prefix ${WORK}/prefix)
run("writing the sample" ${MAKE_SAMPLE} ${WORK}/sample.jvq)

# pkg-config, seeing only the installed tree.
file(GLOB_RECURSE pc_files ${prefix}/*/telvano.pc)
list(LENGTH pc_files n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one installed telvano.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
unset(ENV{PKG_CONFIG_PATH})
run("pkg-config --variable=prefix" ${PKG_CONFIG} --variable=prefix telvano)
string(STRIP "${out}" pc_prefix)
get_filename_component(pc_prefix ${pc_prefix} REALPATH)
get_filename_component(real_prefix ${prefix} REALPATH)
if(NOT pc_prefix STREQUAL real_prefix)
  message(FATAL_ERROR "telvano.pc names the prefix ${pc_prefix}, not ${real_prefix}")
endif()
run("pkg-config --variable=libdir" ${PKG_CONFIG} --variable=libdir telvano)
string(STRIP "${out}" libdir)
run("pkg-config --cflags --libs" ${PKG_CONFIG} --cflags --libs telvano)
separate_arguments(pc_flags UNIX_COMMAND "${out}")
run("compiling the example through pkg-config" ${CC} -std=c11 -Wall -Wextra -Werror ${cflags} ${SRC} ${pc_flags}
    ${ldflags} -o ${WORK}/example_pkg_config)
set(ENV{LD_LIBRARY_PATH} ${libdir})
run("the example built through pkg-config" ${WORK}/example_pkg_config ${WORK}/sample.jvq)
check_output("pkg-config" "${out}")
unset(ENV{LD_LIBRARY_PATH})

# find_package(Telvano), from the installed tree only.
run("configuring the find_package host" ${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/host -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${CC} "-DCMAKE_C_FLAGS=${CFLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LDFLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DEXAMPLE_SOURCE=${SRC})
if(NOT out MATCHES "telvano-library: ([^\n]*)")
  message(FATAL_ERROR "the find_package host did not name the library:\n${out}")
endif()
string(FIND "${CMAKE_MATCH_1}" "${prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "find_package found ${CMAKE_MATCH_1}, outside ${prefix}")
endif()
run("building the find_package host" ${CMAKE_COMMAND} --build ${WORK}/host)
run("the example built through find_package" ${WORK}/host/telvano_example ${WORK}/sample.jvq)
check_output("find_package" "${out}")

file(REMOVE_RECURSE ${WORK})
message(STATUS "the installed tree builds and runs the example through pkg-config and find_package")
