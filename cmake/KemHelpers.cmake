# Warnings apply to our own code only; third-party headers come in as SYSTEM.
set(KEM_WARNINGS -Wall -Wextra)
# The tests' own code (their bodies, fixtures and the end-to-end driver) is
# optimized with -Og in the optimized builds; the code under test keeps the
# build's flags. GoogleTest's macros make large functions whose -O2 passes
# cost a fifth to a third of a test object's compile time, and test objects
# are two thirds of the build; no test body runs long enough for -O2 to
# matter.
set(KEM_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)

# GoogleTest's header, parsed once: every test object includes it, and its
# templates cost a test object a second or two of the compiler's front end.
# One executable builds it with the tests' own flags and every test
# executable reuses it. GCC takes a precompiled header only where the flags
# it was made with match, the position-independent executable's and the
# thread macro's included: every test compiles with -pthread, as those that
# use OGRE or SDL do anyway. GCC only: clang refuses a header made where a
# macro (each test's source folder) differed.
set(KEM_TEST_PCH "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND TAVIRELO_TESTS AND NOT TAVIRELO_SANITIZE)
  set(KEM_TEST_PCH kem_test_pch)
endif()
function(kem_test_pch_target)
  if(NOT KEM_TEST_PCH OR TARGET ${KEM_TEST_PCH})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/kem_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${KEM_TEST_PCH} ${source})
  target_compile_options(${KEM_TEST_PCH} PRIVATE ${KEM_WARNINGS} ${KEM_TEST_CODE_OPTIONS} -pthread)
  target_link_libraries(${KEM_TEST_PCH} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${KEM_TEST_PCH} PRIVATE <gtest/gtest.h>)
endfunction()

# kem_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(kem_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KEM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(TAVIRELO_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endif()
endfunction()

# kem_test(<name> SOURCES ... LIBS ... [DISPLAY] [E2E] [COST seconds]) - a GoogleTest executable.
# DISPLAY tests need an X server and run under xvfb-run from scripts/test.
# E2E tests start the game on X servers of their own, so they run side by side.
# COST lets ctest start a long test first on a fresh tree, which has no timings yet.
function(kem_test name)
  cmake_parse_arguments(ARG "DISPLAY;E2E" "COST" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT TAVIRELO_TESTS)
    return()
  endif()
  # A shared test source comes in as its object library's objects.
  get_property(shared GLOBAL PROPERTY KEM_SHARED_TEST_SOURCES)
  set(sources)
  set(objects)
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    if(path IN_LIST shared)
      get_filename_component(stem ${source} NAME_WE)
      list(APPEND objects kem_test_shared_${stem})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${KEM_WARNINGS} ${KEM_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${objects} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(KEM_TEST_PCH)
    kem_test_pch_target()
    target_compile_options(${name} PRIVATE -pthread)
    target_precompile_headers(${name} REUSE_FROM ${KEM_TEST_PCH})
  endif()
  target_compile_definitions(${name} PRIVATE
    KEM_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    KEM_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    KEM_STAGE_DIR="${TAVIRELO_STAGE_DIR}"
    KEM_SOURCE_MEDIA="${TAVIRELO_SOURCE_MEDIA}")
  if(ARG_E2E)
    set(labels e2e)
  elseif(ARG_DISPLAY)
    set(labels display)
  else()
    set(labels unit)
  endif()
  # Each executable lists its tests once it is linked, beside the rest of the
  # build; listed by ctest instead, the hundred and twenty executables ran one
  # after another before the first unit test (a minute on a loaded machine).
  # The sanitized tree lists them where its runtime options are set: at the
  # test run. A loaded machine may take a while to start one.
  set(discovery POST_BUILD)
  if(TAVIRELO_SANITIZE)
    set(discovery PRE_TEST)
  endif()
  # Tests never wait on a message box, display or not.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE ${discovery}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${labels}"
      COST ${ARG_COST}
      ENVIRONMENT "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/xdg-cache"
      ENVIRONMENT_MODIFICATION "TAVIRELO_NO_MESSAGEBOX=set:1")
endfunction()

# kem_shared_test_source(<source> LIBS ... [DEFINITIONS ...]) - a test source
# that many test executables list (an engine set up as a global test
# environment, twenty times over) is compiled once, as an object library
# whose objects kem_test links in its place. Its macros must be the same in
# every executable that lists it (its header's inline code sees them too).
function(kem_shared_test_source source)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFINITIONS" ${ARGN})
  if(NOT TAVIRELO_TESTS)
    return()
  endif()
  get_filename_component(path ${source} ABSOLUTE)
  get_filename_component(stem ${source} NAME_WE)
  set(name kem_test_shared_${stem})
  add_library(${name} OBJECT ${path})
  target_compile_options(${name} PRIVATE ${KEM_WARNINGS} ${KEM_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS}
    KEM_STAGE_DIR="${TAVIRELO_STAGE_DIR}"
    KEM_SOURCE_MEDIA="${TAVIRELO_SOURCE_MEDIA}")
  set_property(GLOBAL APPEND PROPERTY KEM_SHARED_TEST_SOURCES ${path})
endfunction()

# kem_fuzzer(<name> SOURCES ... LIBS ...) - a libFuzzer harness, built only
# in the clang fuzz tree. scripts/test runs each one for a bounded number of inputs.
function(kem_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TAVIRELO_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KEM_FUZZERS ${name})
  add_dependencies(fuzzers ${name})
endfunction()

# kem_benchmark(<name> SOURCES ... LIBS ...) - a Google Benchmark executable.
function(kem_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TAVIRELO_BENCHMARKS OR TAVIRELO_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KEM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
