# Installing the library for programs outside this tree:
#   include/velmar/<module>/*.h   the public headers (velmar_headers.cmake)
#   lib/libvelmar.a               the library
#   lib/pkgconfig/velmar.pc       for pkg-config
#   lib/cmake/velmar/             for find_package(velmar): the target velmar::velmar
#   bin/demo, bin/demotool        the programs
#   share/velmar/data/            the show's data set (demo runs in share/velmar)
# Components: dev (headers, library, package files), runtime (programs), data.
include(${CMAKE_CURRENT_LIST_DIR}/velmar_headers.cmake)
include(CMakePackageConfigHelpers)

velmar_public_headers(VELMAR_PUBLIC_HEADERS)

# Everything the library links, as pkg-config module names (the modules
# CMakeLists.txt finds): velmar.pc and the CMake package hand them on.
set(VELMAR_PC_REQUIRES
  "sdl2 libavformat libavcodec libavutil libswresample libswscale libpng libjpeg zlib")

install(CODE "
  set(VELMAR_SOURCE_DIR \"${CMAKE_SOURCE_DIR}/src\")
  set(VELMAR_HEADERS \"${VELMAR_PUBLIC_HEADERS}\")
  set(VELMAR_STAGE_DIR \"${CMAKE_BINARY_DIR}/velmar-include\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/velmar_install_headers.cmake\")
" COMPONENT dev)

install(TARGETS velmar ARCHIVE DESTINATION lib COMPONENT dev)

configure_file(${CMAKE_CURRENT_LIST_DIR}/velmar.pc.in ${CMAKE_BINARY_DIR}/velmar.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/velmar.pc DESTINATION lib/pkgconfig COMPONENT dev)

configure_file(${CMAKE_CURRENT_LIST_DIR}/velmarConfig.cmake.in
  ${CMAKE_BINARY_DIR}/velmarConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/velmarConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/velmarConfig.cmake ${CMAKE_BINARY_DIR}/velmarConfigVersion.cmake
  DESTINATION lib/cmake/velmar COMPONENT dev)

install(TARGETS demo demotool RUNTIME DESTINATION bin COMPONENT runtime)

install(CODE "
  set(VELMAR_DEMOTOOL \"$<TARGET_FILE:demotool>\")
  set(VELMAR_SOURCE_DATA \"${CMAKE_SOURCE_DIR}/data\")
  set(VELMAR_DATA_STAGE \"${CMAKE_BINARY_DIR}/velmar-share\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/velmar_install_data.cmake\")
" COMPONENT data)

include(${CMAKE_CURRENT_LIST_DIR}/velmar_docs.cmake)
# The tests of the installed interface and of the reference come once the whole
# tree is read (the test switch, enable_testing and every target are known then).
set(VELMAR_INSTALL_TESTS ${CMAKE_CURRENT_LIST_DIR}/velmar_install_tests.cmake)
cmake_language(DEFER CALL include ${VELMAR_INSTALL_TESTS})
