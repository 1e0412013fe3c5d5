# Builds one example (SOURCE) into OUTPUT with the compiler CXX and nothing but
# what `pkg-config --cflags --libs velmar` says for the install in PREFIX (and
# the tree's own extra flags CXXFLAGS and LDFLAGS, when it has any).
cmake_policy(VERSION 3.20)
set(ENV{PKG_CONFIG_PATH} "${PREFIX}/lib/pkgconfig")
execute_process(COMMAND pkg-config --cflags --libs velmar
                OUTPUT_VARIABLE flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not find velmar in ${PREFIX}/lib/pkgconfig")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${CXXFLAGS} ${LDFLAGS}")
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${CXX}" -std=c++20 -Wall -Wextra ${extra} "${SOURCE}" -o "${OUTPUT}" ${flags}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building ${SOURCE} through pkg-config failed")
endif()
