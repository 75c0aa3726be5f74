# Helpers that give the project's targets their common settings.

include(VexiloTestCosts)

# A shared library of ours: strict warnings, RUNPATH $ORIGIN so that its neighbours in lib/ are found.
function(vexilo_shared_library target)
  vexilo_warnings(${target})
  set_target_properties(${target} PROPERTIES
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# An executable of ours: strict warnings, RUNPATH $ORIGIN/../lib, and under the sanitizers their defaults
# for this project (sanitizer_defaults.cpp, sanitizer_memmove.cpp).
function(vexilo_executable target)
  vexilo_warnings(${target})
  if(VEXILO_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp
                                     ${PROJECT_SOURCE_DIR}/cmake/sanitizer_memmove.cpp)
    # Their dlclose and memmove stand in for the C library's and the sanitizer's, also for the libraries the
    # program opens at run time.
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose -Wl,--export-dynamic-symbol=memmove)
  endif()
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib")
endfunction()

# Test support used by several test programs, compiled once: an object library whose objects go into each
# program that links it. LIBS are its own dependencies, passed on to those programs. OWN_HEADERS: it does not
# reuse its folder's precompiled header, made for units that link what it does not (other macros).
function(vexilo_test_support name)
  cmake_parse_arguments(ARG "OWN_HEADERS" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  vexilo_warnings(${name})
  vexilo_sanitize_test_code(${name})
  if(NOT ARG_OWN_HEADERS)
    vexilo_reuse_test_precompiled_headers(${name})
  endif()
endfunction()

# TARGET is test code that is no test program (a helper program a test starts, a stand-in's client, a window
# run): compiled as the tests are, in batches with the precompiled header of its folder's test programs, or
# with that of the object library HEADERS_OF. That header holds GoogleTest's headers, so TARGET takes
# GoogleTest's usage requirements (its macros) too.
function(vexilo_test_code target)
  cmake_parse_arguments(ARG "" "HEADERS_OF" "" ${ARGN})
  vexilo_sanitize_test_code(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest)
  vexilo_unity(${target})
  if(ARG_HEADERS_OF)
    vexilo_reuse_test_precompiled_headers_of(${target} ${ARG_HEADERS_OF})
  else()
    vexilo_reuse_test_precompiled_headers(${target})
  endif()
endfunction()

# A test program is linked at a fixed address: the engine's test programs hold the whole engine, and as
# position-independent executables each carried about 70 MB of relocations that the loader applied at every
# start, a third of the time a sanitized test process took to start.
function(vexilo_test_executable target)
  vexilo_executable(${target})
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

# A helper program NAME of SOURCES that a test starts as a second process.
function(vexilo_test_helper_program name)
  add_executable(${name} ${ARGN})
  vexilo_test_executable(${name})
  vexilo_test_code(${name})
endfunction()

# A GoogleTest binary registered with CTest in shards of SHARD_SIZE tests (default VEXILO_TEST_SHARD_SIZE),
# each named PREFIX.shard_I_of_N (default prefix: the target's name); PROPERTIES are CTest properties of
# every shard, as KEY VALUE pairs. OWN_HEADERS as for vexilo_test_support. WHOLE_SUITES keeps each test suite
# in one shard (about SHARD_SIZE tests a shard, runs of whole suites in the program's order), for programs
# whose suites build costly inputs once for all their tests; otherwise GoogleTest deals the tests out in turn.
function(vexilo_gtest target)
  cmake_parse_arguments(ARG "OWN_HEADERS;WHOLE_SUITES" "PREFIX;SHARD_SIZE" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX ${target})
  endif()
  if(NOT ARG_SHARD_SIZE)
    set(ARG_SHARD_SIZE ${VEXILO_TEST_SHARD_SIZE})
  endif()
  add_executable(${target} ${ARG_SOURCES})
  vexilo_test_executable(${target})
  vexilo_sanitize_test_code(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  vexilo_unity(${target})
  if(NOT ARG_OWN_HEADERS)
    vexilo_reuse_test_precompiled_headers(${target})
  endif()
  if(ARG_WHOLE_SUITES)
    set_property(TARGET ${target} PROPERTY VEXILO_SHARD_WHOLE_SUITES ON)
  endif()
  vexilo_gtest_shards(${target} ${ARG_PREFIX} ${ARG_SHARD_SIZE} LABELS ${ARG_PREFIX} ${ARG_PROPERTIES})
endfunction()

# A sanitized test process takes about a quarter of a CPU second to start and end (an engine test program of
# over 200 MB is mapped and relocated, the sanitizers set up, the leak check run): with 16 tests a process that
# was about a tenth of the suite's time on two cores.
set(VEXILO_TEST_SHARD_SIZE 32 CACHE STRING "Tests a test process runs (1: a process per test)")
set(VEXILO_TEST_SHARD_TIMEOUT 900 CACHE STRING "Seconds a shard of tests may take")

# Lists TARGET's tests once it is linked and registers them as CTest tests in shards of SIZE (of whole
# suites when the target's VEXILO_SHARD_WHOLE_SUITES is set); the remaining arguments are the shards' CTest
# properties as KEY VALUE pairs.
function(vexilo_gtest_shards target prefix size)
  get_target_property(whole_suites ${target} VEXILO_SHARD_WHOLE_SUITES)
  set(properties "TIMEOUT ${VEXILO_TEST_SHARD_TIMEOUT}")
  vexilo_test_cost(${prefix} cost)
  if(cost)
    string(APPEND properties " COST ${cost}")
  endif()
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs key value)
    string(APPEND properties " ${key} [==[${value}]==]")
  endwhile()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(CONFIGURE OUTPUT ${base}_shard_properties.txt CONTENT "${properties}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
      ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${target}> -DPREFIX=${prefix} -DSHARD_SIZE=${size}
      -DWHOLE_SUITES=$<BOOL:${whole_suites}>
      -DRESULTS_DIR=${CMAKE_BINARY_DIR}/test_results -DPROPERTIES_FILE=${base}_shard_properties.txt
      -DOUTPUT=${base}_shards.cmake -P ${PROJECT_SOURCE_DIR}/cmake/vexilo_gtest_list_shards.cmake
    VERBATIM)
  file(CONFIGURE OUTPUT ${base}_shards_include.cmake CONTENT [==[
if(EXISTS "@base@_shards.cmake")
  include("@base@_shards.cmake")
else()
  # test-programs: own build
  add_test(@prefix@_NOT_BUILT @prefix@_NOT_BUILT)
endif()
]==] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_shards_include.cmake)
endfunction()

# Gives TARGET absolute paths it reads at run time with vexilo::test_path("KEY") (cmake/test_paths), as
# KEY VALUE pairs; VALUE may hold generator expressions. They are compiled into one small generated file
# per target instead of compile definitions: a checkout's folder on a compile line would make the compiler
# cache miss for every file of the target in any other clone.
function(vexilo_test_paths target)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs key value)
    set_property(TARGET ${target} APPEND PROPERTY VEXILO_TEST_PATHS "{\"${key}\", R\"vexilo_path(${value})vexilo_path\"}")
  endwhile()
  get_target_property(generated ${target} VEXILO_TEST_PATHS_SOURCE)
  if(generated)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_test_paths.cpp)
  file(GENERATE OUTPUT ${source} INPUT ${PROJECT_SOURCE_DIR}/cmake/test_paths/vexilo_test_paths.cpp.in
       TARGET ${target})
  target_sources(${target} PRIVATE ${source})
  # It includes only <map> and <string>: loading the program's precompiled header took it four times longer.
  set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
    SKIP_PRECOMPILE_HEADERS ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/test_paths)
  set_property(TARGET ${target} PROPERTY VEXILO_TEST_PATHS_SOURCE ${source})
endfunction()

# Tests that a mistake fails the build: SOURCE is compiled as is, with the usage requirements of LIBS, as
# part of the normal build, and once more per case with VEXILO_MISMATCH_<case> defined, by a CTest test
# that passes when that compile fails with a message matching EXPECT. Since the file without a case
# compiles, each case's failure comes from the lines it swaps in.
function(vexilo_compile_fail_tests name)
  cmake_parse_arguments(ARG "" "SOURCE;EXPECT" "LIBS;CASES" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  vexilo_warnings(${name})
  foreach(case IN LISTS ARG_CASES)
    set(target ${name}_${case})
    add_library(${target} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCE})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_compile_definitions(${target} PRIVATE VEXILO_MISMATCH_${case})
    vexilo_warnings(${target})
    add_test(NAME ${name}.${case} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target})
    # One build at a time in the build tree.
    set_tests_properties(${name}.${case} PROPERTIES PASS_REGULAR_EXPRESSION "${ARG_EXPECT}" RESOURCE_LOCK build_tree
                                                    LABELS compile_fail)
  endforeach()
endfunction()
