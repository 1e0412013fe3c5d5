# Install step of the public headers, run by `cmake --install`.
#
# Inside the tree the headers include each other as "module/header.h" from
# src/; installed, they sit under include/velmar/ and include each other as
# <velmar/module/header.h>. Each public header is copied to a staging folder of
# the build tree with its include lines rewritten so, then installed from there.
# A public header that includes a header outside the public list would not
# compile once installed: that stops the install with the two names.
#
# Expects VELMAR_SOURCE_DIR (src/), VELMAR_HEADERS (paths relative to it) and
# VELMAR_STAGE_DIR (the staging folder).
cmake_policy(VERSION 3.20)
foreach(h ${VELMAR_HEADERS})
  file(READ "${VELMAR_SOURCE_DIR}/${h}" text)
  string(REGEX MATCHALL "#include \"[^\"]+\"" quoted "${text}")
  foreach(line ${quoted})
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" target "${line}")
    if(NOT target IN_LIST VELMAR_HEADERS)
      message(FATAL_ERROR "public header ${h} includes ${target}, which is not installed")
    endif()
  endforeach()
  string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <velmar/\\1>" text "${text}")
  set(staged "${VELMAR_STAGE_DIR}/${h}")
  # Written only when changed, so that an unchanged header keeps its time stamp.
  set(old "")
  if(EXISTS "${staged}")
    file(READ "${staged}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${staged}" "${text}")
  endif()
  get_filename_component(dir "${h}" DIRECTORY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/include/velmar/${dir}" TYPE FILE FILES "${staged}")
endforeach()
