# Helper functions for the suite's targets. Every target gets the same warnings
# and the GBK execution character set; shared objects export only what they mark.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/sanitize.cmake)

# lld links the suite's targets in a fraction of GNU ld's time, with the same
# options; GNU ld stays where lld is missing.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld SUITE_HAVE_LLD)
if(SUITE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The driver that turns a libFuzzer entry point into a replay program: the seed
# files, then thousands of mutations of them (for compilers without libFuzzer).
set(SUITE_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../tools/testkit/fuzz_replay_main.cpp)

set(SUITE_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter)
set(SUITE_EXEC_CHARSET -fexec-charset=GBK)

# A developer build of the fuzz entry points as real libFuzzer programs (clang;
# tools/fuzz/run). clang has no GBK execution character set, so literals stay
# UTF-8 there and its own warnings do not stop the build: only the fuzz programs
# are built from such a tree, never a deliverable.
option(SUITE_LIBFUZZER "Build the fuzz entry points as libFuzzer programs (clang only)" OFF)
if(SUITE_LIBFUZZER)
  set(SUITE_WARNINGS -Wall -Wno-unused-parameter)
  set(SUITE_EXEC_CHARSET "")
  # The kits a fuzz program links are fuzzed too: coverage and sanitizers in
  # every object, the runtimes linked into each program (shared objects take
  # them from it: tools/fuzz/libfuzzer.cmake lets them leave those unresolved).
  add_compile_options(-fsanitize=fuzzer-no-link ${SUITE_SANITIZE_FLAGS})
  add_link_options(${SUITE_SANITIZE_FLAGS})
endif()

function(_suite_common target)
  target_compile_options(${target} PRIVATE ${SUITE_WARNINGS} ${SUITE_EXEC_CHARSET})
  target_compile_features(${target} PUBLIC cxx_std_17)
endfunction()

# Shared objects: hidden visibility, own symbols bound locally, static kits kept
# out of the dynamic symbol table, so that copies in several modules stay apart.
function(_suite_shared_object target)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()

# suite_kit(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [INCLUDE <dir>])
# A static, position-independent kit compiled into each deliverable that uses it.
function(suite_kit name)
  cmake_parse_arguments(A "" "INCLUDE" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  _suite_common(${name})
  if(NOT A_INCLUDE)
    set(A_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PUBLIC ${A_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# suite_library(<name> SOURCES ... [DEPS ...]): a deliverable library <name>.so.
function(suite_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  _suite_common(${name})
  _suite_shared_object(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# suite_plugin(<name> ...): a feature plug-in; the same shape as a library.
function(suite_plugin name)
  suite_library(${name} ${ARGN})
endfunction()

# suite_program(<name> SOURCES ... [DEPS ...]): a program in the program directory.
function(suite_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _suite_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# A test on a virtual X display of its own:
#   add_test(... COMMAND ${XVFB_TEST} [-s "server arguments"] program ...)
# (the server takes a free number itself: X tests started together never meet).
find_program(XVFB Xvfb)
if(XVFB)
  set(XVFB_TEST ${CMAKE_SOURCE_DIR}/tools/testkit/xvfb-test)
endif()

# suite_test(<name> SOURCES ... [DEPS ...] [LABELS unit|peer|ui] [ENV ...])
# A GoogleTest program in build/tests; each TEST becomes a ctest case.
function(suite_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  add_executable(${name} ${A_SOURCES})
  _suite_common(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_DIR})
  target_compile_definitions(${name} PRIVATE
    SUITE_BIN_DIR="${SUITE_BIN_DIR}" SUITE_TEST_DIR="${SUITE_TEST_DIR}"
    SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  target_link_libraries(${name} PRIVATE ${A_DEPS} testkit GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # SUITE_WEB_PROFILE set but empty: each test process's browser profile lives
  # in memory, so the cases of one program never share one on disk.
  set(env QT_QPA_PLATFORM=offscreen SUITE_WEB_PROFILE= ${A_ENV})
  # The discovery expands the property list seven times on its way to each
  # case (counted for CMake 3.25's GoogleTest module); a plain ';' there would
  # end the environment at its first variable.
  string(REPEAT "\\" 7 escape)
  list(JOIN env "${escape};" env)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${A_LABELS}" TIMEOUT 120 ENVIRONMENT "${env}")
endfunction()

# suite_bench(<name> SOURCES ... [DEPS ...]): a Google Benchmark program in build/bench.
function(suite_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  _suite_common(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}" SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/include)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# suite_fuzz_replay(<name> SOURCES ... [DEPS ...] [INCLUDES ...] SEEDS ... [RUNS n])
# A libFuzzer entry point built with the testkit's replay driver as
# build/tests/<name>, every listed source under the sanitizers (so list the
# decoder's own sources, not a kit built without them). The ctest case <name>
# replays the seeds (files or folders), then RUNS mutations (20000 unless told).
function(suite_fuzz_replay name)
  cmake_parse_arguments(A "" "RUNS" "SOURCES;DEPS;INCLUDES;SEEDS" ${ARGN})
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  add_executable(${name} ${A_SOURCES} ${SUITE_FUZZ_REPLAY_MAIN})
  _suite_common(${name})
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  target_compile_options(${name} PRIVATE ${SUITE_SANITIZE_FLAGS})
  target_link_options(${name} PRIVATE ${SUITE_SANITIZE_FLAGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_DIR})
  add_test(NAME ${name} COMMAND ${name} -runs=${A_RUNS} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 120)
endfunction()
