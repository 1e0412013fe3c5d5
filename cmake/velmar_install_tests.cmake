# Tests of the installed interface: the tree is installed into build/install-test,
# every installed header must compile alone, the examples are built against the
# install (find_package and pkg-config) and each is run briefly, headless; and
# the reference must render without a warning. Read at the end of the top-level
# CMakeLists.txt (velmar_install.cmake defers it there).
if(NOT VELMAR_TESTS)
  return()
endif()
set(VELMAR_TEST_PREFIX ${CMAKE_BINARY_DIR}/install-test)
set(VELMAR_EXAMPLES_BUILD ${CMAKE_BINARY_DIR}/examples-test)
set(VELMAR_TEST_DATA ${VELMAR_TEST_PREFIX}/share/velmar/data)
set(VELMAR_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME install_tree
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${VELMAR_TEST_PREFIX}
          -P ${VELMAR_SCRIPTS}/velmar_fresh_install.cmake)
set_tests_properties(install_tree PROPERTIES FIXTURES_SETUP velmar_installed)

# Each installed header in a translation unit of its own, with every compiler at hand.
set(header_compilers "")
foreach(name g++ clang++)
  find_program(VELMAR_${name}_PATH ${name})
  if(VELMAR_${name}_PATH)
    list(APPEND header_compilers ${VELMAR_${name}_PATH})
  endif()
endforeach()
list(APPEND header_compilers ${CMAKE_CXX_COMPILER})
set(seen "")
foreach(cxx ${header_compilers})
  get_filename_component(real ${cxx} REALPATH)
  get_filename_component(label ${cxx} NAME)
  if(NOT real IN_LIST seen AND NOT TEST installed_headers_${label})
    list(APPEND seen ${real})
    add_test(NAME installed_headers_${label}
      COMMAND ${CMAKE_COMMAND} -DCXX=${cxx} -DPREFIX=${VELMAR_TEST_PREFIX}
              -DWORK=${CMAKE_BINARY_DIR}/header-check/${label}
              -P ${VELMAR_SCRIPTS}/velmar_check_headers.cmake)
    set_tests_properties(installed_headers_${label} PROPERTIES FIXTURES_REQUIRED velmar_installed)
  endif()
endforeach()

# Flags the whole tree is compiled and linked with (CMAKE_CXX_FLAGS and the
# top directory's options: a checked build's sanitizers, say) reach the
# libvelmar.a that is installed, so the examples are built with them too.
get_directory_property(tree_compile_options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
get_directory_property(tree_link_options DIRECTORY ${CMAKE_SOURCE_DIR} LINK_OPTIONS)
list(JOIN tree_compile_options " " tree_cxxflags)
list(JOIN tree_link_options " " tree_ldflags)
string(STRIP "${CMAKE_CXX_FLAGS} ${tree_cxxflags}" tree_cxxflags)
string(STRIP "${CMAKE_EXE_LINKER_FLAGS} ${tree_ldflags}" tree_ldflags)

add_test(NAME examples_build
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${VELMAR_TEST_PREFIX} -DBUILD=${VELMAR_EXAMPLES_BUILD}
          -DSOURCE=${CMAKE_SOURCE_DIR}/examples -DCXX=${CMAKE_CXX_COMPILER}
          "-DCXXFLAGS=${tree_cxxflags}" "-DLDFLAGS=${tree_ldflags}"
          -P ${VELMAR_SCRIPTS}/velmar_build_examples.cmake)
set_tests_properties(examples_build PROPERTIES
  FIXTURES_REQUIRED velmar_installed FIXTURES_SETUP velmar_examples)

add_test(NAME examples_pkgconfig
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${VELMAR_TEST_PREFIX} -DCXX=${CMAKE_CXX_COMPILER}
          -DSOURCE=${CMAKE_SOURCE_DIR}/examples/image_combine.cpp
          -DOUTPUT=${CMAKE_BINARY_DIR}/pkgconfig-test/image_combine
          "-DCXXFLAGS=${tree_cxxflags}" "-DLDFLAGS=${tree_ldflags}"
          -P ${VELMAR_SCRIPTS}/velmar_pkgconfig_example.cmake)
set_tests_properties(examples_pkgconfig PROPERTIES FIXTURES_REQUIRED velmar_installed)

# Each example once, briefly and headless, on the installed data set.
set(ex ${VELMAR_EXAMPLES_BUILD})
set(example_runs
  "plasma_tunnel|${ex}/plasma_tunnel --headless --frames 90 ${VELMAR_TEST_DATA}/music/DuskPlume1.mp3"
  "scene_view|${ex}/scene_view ${VELMAR_TEST_DATA}/3d/xtorins4.3ds --headless --frames 90"
  "image_combine|${ex}/image_combine ${VELMAR_TEST_DATA}/part1/velmar.png ${ex}/combined.png"
  "classic_asc|${ex}/classic_asc ${VELMAR_TEST_DATA}/asc/cube.asc --headless --frames 360"
  "pack_scene|${ex}/pack_scene ${ex}/scene.vepak 3d/xtorins4.3ds --png ${ex}/pack_scene.png")
foreach(run ${example_runs})
  string(REPLACE "|" ";" parts "${run}")
  list(GET parts 0 name)
  list(GET parts 1 line)
  separate_arguments(line UNIX_COMMAND "${line}")
  add_test(NAME example_${name} COMMAND ${line} WORKING_DIRECTORY ${ex})
  set_tests_properties(example_${name} PROPERTIES
    FIXTURES_REQUIRED velmar_examples ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endforeach()
# The archive of the pack example, made by the installed demotool from the installed data.
add_test(NAME example_pack_archive
  COMMAND ${VELMAR_TEST_PREFIX}/bin/demotool pak create ${ex}/scene.vepak 3d/xtorins4.3ds
  WORKING_DIRECTORY ${VELMAR_TEST_DATA})
set_tests_properties(example_pack_archive PROPERTIES
  FIXTURES_REQUIRED velmar_examples FIXTURES_SETUP velmar_pack_archive)
set_tests_properties(example_pack_scene PROPERTIES FIXTURES_REQUIRED "velmar_examples;velmar_pack_archive")

# The reference must render without a warning: `make test` renders it once into
# build/docs-test (a header comment Doxygen cannot read fails this test).
if(VELMAR_DOXYGEN)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/Doxyfile.test CONTENT
"@INCLUDE = ${CMAKE_BINARY_DIR}/Doxyfile.velmar
OUTPUT_DIRECTORY = ${CMAKE_BINARY_DIR}/docs-test
")
  add_test(NAME reference_docs COMMAND ${VELMAR_DOXYGEN} ${CMAKE_BINARY_DIR}/Doxyfile.test
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()
