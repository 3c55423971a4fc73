# Compiles the example host as C with only the public header and the shared
# library, then runs it without a file, on a missing file and on the sample
# legacy run file with its GPS stream.
get_filename_component(libdir ${LIB} DIRECTORY)
execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror -pedantic -I${INCLUDE} ${SRC} ${LIB} -o ${OUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compiling the example as C failed:\n${o}${e}")
endif()
set(ENV{LD_LIBRARY_PATH} "${libdir}")
execute_process(COMMAND ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT rc EQUAL 0 OR NOT o MATCHES "Jan 24 2020 16:36:19")
  message(FATAL_ERROR "the example without a file: ${rc}\n${o}${e}")
endif()
execute_process(COMMAND ${OUT} /nonexistent/session.jvq RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(rc EQUAL 0)
  message(FATAL_ERROR "the example accepted a missing file:\n${o}${e}")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MAKE_SAMPLE} ${WORK}/sample.mvq RESULT_VARIABLE rc ERROR_VARIABLE e)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sample run file was not written:\n${e}")
endif()
execute_process(COMMAND ${OUT} ${WORK}/sample.mvq WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE o
  ERROR_VARIABLE e)
if(NOT rc EQUAL 0 OR NOT o MATCHES "Water" OR NOT o MATCHES "A. Driver")
  message(FATAL_ERROR "the example on the sample run file: ${rc}\n${o}${e}")
endif()
file(REMOVE_RECURSE ${WORK})
