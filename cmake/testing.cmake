# lm_add_gtest(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [SERIAL])
# SERIAL: the tests run alone (real X input, timing-sensitive work).
# One GoogleTest executable, registered with CTest test by test. Tests sit on top of every
# layer: they include "launcher/...", "renderer/...", "platform/..." from the source root, the
# engine's "core/...", "foundation/..." through the libraries they link, and "support/..." and
# their own area's "<area>/..." from tests/. Every test gets its folder's name as a label too
# (tests/CMakeLists.txt gives each folder's tests that label), besides the LABELS given here.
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
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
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
