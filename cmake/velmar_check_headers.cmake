# Compiles every header installed under PREFIX/include/velmar with the compiler
# CXX, each in a translation unit that includes only it, at C++20 with
# -Wall -Wextra -pedantic and warnings as errors. WORK holds the sources.
cmake_policy(VERSION 3.20)
file(GLOB_RECURSE headers RELATIVE "${PREFIX}/include" "${PREFIX}/include/velmar/*.h")
if(NOT headers)
  message(FATAL_ERROR "no headers under ${PREFIX}/include/velmar")
endif()
file(MAKE_DIRECTORY "${WORK}")
set(failed "")
foreach(h ${headers})
  string(REGEX REPLACE "[/.]" "_" stem "${h}")
  set(tu "${WORK}/${stem}.cpp")
  file(WRITE "${tu}" "#include <${h}>\n")
  execute_process(
    COMMAND "${CXX}" -std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only
            -I "${PREFIX}/include" "${tu}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message("${h}:\n${out}")
    list(APPEND failed ${h})
  endif()
endforeach()
list(LENGTH headers total)
if(failed)
  list(LENGTH failed count)
  message(FATAL_ERROR "${count} of ${total} installed headers do not compile alone with ${CXX}: ${failed}")
endif()
message("${total} installed headers compile alone with ${CXX}")
