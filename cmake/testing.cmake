# lm_add_gtest(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [SERIAL])
# SERIAL: the tests run alone (real X input, timing-sensitive work).
# One GoogleTest executable, registered with CTest test by test. Tests sit on top of every
# layer: they include "launcher/...", "renderer/...", "platform/..." from the source root, the
# engine's "core/...", "foundation/..." through the libraries they link, and "support/..." and
# their own area's "<area>/..." from tests/. Every test is labelled with its folder's name (the
# area) as well as the LABELS given here.
include(GoogleTest)
function(lm_add_gtest name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests find the tree and the build through these two definitions.
  target_compile_definitions(${name} PRIVATE
    LM_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LM_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set(props TIMEOUT 300)
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    TEST_LIST ${name}_TESTS
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  lm_label_gtests(${name}_TESTS ${T_LABELS})
endfunction()

# lm_test_area(out): the area of the tests the calling CMakeLists.txt registers, the name of its
# folder under tests/.
function(lm_test_area out)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" area "${relative}")
  set(${out} ${area} PARENT_SCOPE)
endfunction()

# lm_label_gtests(list [label ...]): labels the tests of a gtest_discover_tests call, whose
# TEST_LIST is `list`, with the folder's area and the labels given. The labels are set by a
# file of their own that CTest reads after the discovered tests: a list of labels handed to
# the discovery's PROPERTIES arrives as separate words, and the folder's label (a directory
# property) does not reach tests with a WORKING_DIRECTORY.
function(lm_label_gtests list)
  lm_test_area(area)
  set(labels ${area} ${ARGN})
  list(REMOVE_DUPLICATES labels)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_labels.cmake)
  file(WRITE ${file}
    "if(DEFINED ${list})\n  set_tests_properties(\${${list}} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# lm_add_benchmark(name SOURCES ... LIBS ...): a program under bench/ that prints its figures.
# Like a test it sits on top of every layer, and shares the tests' doubles ("support/...").
function(lm_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
