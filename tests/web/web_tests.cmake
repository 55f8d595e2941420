# The tests that run under node in the web build (web/CMakeLists.txt
# includes this; the native build does not, as this folder has no
# CMakeLists.txt): the page's console parts, and the unit and equality tests
# of the other folders compiled to 32-bit WebAssembly, where GMP's limbs and
# `long` have 32 bits. In the form with threads only: the tests start
# threads of their own.
if(NOT TARNOVIK_WEB_THREADS)
  return()
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

set(tests ${TARNOVIK_ROOT}/tests)

# The tests' shared support, with the failure report's check made in the
# test's own process: WebAssembly has no fork, so no death tests.
add_library(tarnovik_test_support STATIC
  ${tests}/support/console/memory_console.cpp
  ${tests}/support/console/run_scope.cpp
  ${tests}/support/random_seed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expect_report_in_process.cpp
)
target_include_directories(tarnovik_test_support PUBLIC ${tests})
target_link_libraries(tarnovik_test_support PUBLIC tarnovik_console GTest::gtest)

# Each test program runs main on a thread of its own, so that the threads it
# starts can begin while it waits for them.
function(tarnovik_web_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  target_link_options(${name} PRIVATE
    -sPROXY_TO_PTHREAD=1 -sEXIT_RUNTIME=1 -sPTHREAD_POOL_SIZE=2
    -sINITIAL_MEMORY=256MB -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB
    -sTOTAL_STACK=8MB -sDEFAULT_PTHREAD_STACK_SIZE=8MB -sENVIRONMENT=node,worker
    -Wno-pthreads-mem-growth)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
endfunction()

tarnovik_web_test(web_page_parts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_parts_test.cpp
  LIBRARIES tarnovik_page_parts tarnovik_test_support)

tarnovik_web_test(web_bignum_tests
  SOURCES ${tests}/bignum/operations_test.cpp
  LIBRARIES tarnovik_bignum tarnovik_test_support)

file(GLOB console_tests ${tests}/console/*_test.cpp)
list(FILTER console_tests EXCLUDE REGEX "failure_report_test\\.cpp$")  # a death test
# Replaces the C library's iconv_open and finds it again through dlsym.
list(FILTER console_tests EXCLUDE REGEX "cp437_without_converter_test\\.cpp$")
tarnovik_web_test(web_console_tests
  SOURCES ${console_tests}
  LIBRARIES tarnovik_console tarnovik_test_support)

# Whole runs in the test's own process; the end-to-end tests start the
# native program and stay with the native build.
file(GLOB dialogue_tests ${tests}/dialogue/*_test.cpp)
list(FILTER dialogue_tests EXCLUDE REGEX "end_to_end_test\\.cpp$")
tarnovik_web_test(web_dialogue_tests
  SOURCES ${dialogue_tests}
  LIBRARIES tarnovik_dialogue tarnovik_test_support)

# The pi tests' shared references (the step-by-step evaluation, the exact
# one on GMP, the engines' comparison with them).
add_subdirectory(${tests}/support/pi test_pi)

tarnovik_web_test(web_pi_tests
  SOURCES ${tests}/pi/series_test.cpp ${tests}/pi/reference_test.cpp
  LIBRARIES tarnovik_test_pi)

# The engines against the step-by-step evaluation: every count from -11 to
# 3000, the table's edge counts up to 20000 and random ones.
tarnovik_web_test(web_engine_equality_tests
  SOURCES ${tests}/pi/engine/equality_test.cpp
  LIBRARIES tarnovik_test_pi)

# Products split across threads, with 32-bit limbs and threads of std::async.
tarnovik_web_test(web_engine_multiply_tests
  SOURCES ${tests}/pi/engine/multiply_test.cpp
  LIBRARIES tarnovik_test_pi)
