# `make docs` (the target docs): the reference of the public headers, rendered by
# Doxygen into build/docs/html. The settings are the project's Doxyfile; the
# header list and the folders are added here, so that the reference always
# shows exactly the installed interface. A warning fails the target.
find_program(VELMAR_DOXYGEN doxygen)
velmar_public_headers(VELMAR_DOC_HEADERS)
set(doc_inputs ${CMAKE_SOURCE_DIR}/docs/reference.md ${CMAKE_SOURCE_DIR}/docs/modules.dox)
foreach(h ${VELMAR_DOC_HEADERS})
  list(APPEND doc_inputs ${CMAKE_SOURCE_DIR}/src/${h})
endforeach()
list(JOIN doc_inputs " \\\n  " doc_input_lines)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/Doxyfile.velmar CONTENT
"@INCLUDE = ${CMAKE_SOURCE_DIR}/Doxyfile
PROJECT_NUMBER = ${PROJECT_VERSION}
OUTPUT_DIRECTORY = ${CMAKE_BINARY_DIR}/docs
STRIP_FROM_PATH = ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/docs
STRIP_FROM_INC_PATH = ${CMAKE_SOURCE_DIR}/src
INPUT_FILTER = \"awk -f ${CMAKE_SOURCE_DIR}/docs/doxygen-filter.awk\"
INPUT = ${doc_input_lines}
")
if(VELMAR_DOXYGEN)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
    COMMAND ${VELMAR_DOXYGEN} ${CMAKE_BINARY_DIR}/Doxyfile.velmar
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Reference of the public headers in ${CMAKE_BINARY_DIR}/docs/html"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: doxygen is missing (scripts/install-deps installs it)"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

