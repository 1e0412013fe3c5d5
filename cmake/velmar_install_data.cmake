# Install step of the data set, run by `cmake --install`: the show's files as
# share/velmar/data. They come from the source tree's data/ when `make data`
# has made it since demotool was last built; otherwise `demotool mkdata`
# generates them into the build tree (again only when demotool is newer).
#
# Expects VELMAR_DEMOTOOL (the built binary), VELMAR_SOURCE_DATA (the source
# tree's data/) and VELMAR_DATA_STAGE (the build tree's folder for its own data/).
cmake_policy(VERSION 3.20)
set(data "${VELMAR_DATA_STAGE}/data")
if(EXISTS "${VELMAR_SOURCE_DATA}" AND NOT "${VELMAR_DEMOTOOL}" IS_NEWER_THAN "${VELMAR_SOURCE_DATA}")
  set(data "${VELMAR_SOURCE_DATA}")
elseif(NOT EXISTS "${data}" OR "${VELMAR_DEMOTOOL}" IS_NEWER_THAN "${data}")
  file(REMOVE_RECURSE "${data}" "${data}.new")
  execute_process(COMMAND "${VELMAR_DEMOTOOL}" mkdata "${data}.new"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "demotool mkdata failed (${rc})")
  endif()
  file(RENAME "${data}.new" "${data}")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/velmar" TYPE DIRECTORY FILES "${data}")
