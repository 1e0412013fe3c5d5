# A clean install of the build tree BUILD into PREFIX (what was there is removed
# first, so a header dropped from the interface does not linger); with
# COMPONENT, only that part (dev: headers, library and package files).
cmake_policy(VERSION 3.20)
file(REMOVE_RECURSE "${PREFIX}")
set(only "")
if(COMPONENT)
  set(only --component "${COMPONENT}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" ${only}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed (${rc})")
endif()
