# What keeps a cold build within CI's budget on a 2-core machine: the compiler cache, the mold linker,
# line tables only under the sanitizers (cmake/VexiloSanitizers.cmake), unity batches, and one precompiled
# header of outside headers per family of test programs (below). The product's own libraries take no
# precompiled header: their units include far fewer outside headers than a test program does.

# The compiler cache, with the settings a build needs wherever it is started from (not only the scripts):
# paths relative to the checkout, so that a fresh clone elsewhere reuses the cache.
find_program(VEXILO_CCACHE ccache)
if(VEXILO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_vexilo_launcher ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    # The cache may serve units that use a precompiled header: its own creation is cached too, so a warm
    # build restores the same header and the units that include it hit.
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${VEXILO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_vexilo_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_vexilo_launcher})
endif()

# The checkout's folder left out of what the compiler writes (__FILE__, debug information, the line
# markers of unity batches, which include their sources by absolute path), so that a clone in another
# folder produces the same output and hits the cache. Sanitizer reports name files from the checkout's top.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)

# GCC's collector starts only once a unit's heap passes 1 GiB (by default 128 MiB): the big units of the
# tests and the app spent about a tenth of their compile time collecting, for half again as much memory
# (under 2 GiB for the largest unit).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=1048576)
endif()

# mold links the test programs several times faster than ld.bfd.
find_program(VEXILO_MOLD mold)
if(VEXILO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Unity batches: a target's sources compiled a few at a time in one translation unit.
set(VEXILO_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch (0 turns unity builds off)")

# Libraries of many sources compiled in batches twice as large: each batch parses the same heavy headers
# again, and for these that was about a sixth of their compile time (a batch stays under 1.5 GiB).
set(VEXILO_WIDE_UNITY_TARGETS vexilo_app_plain vexilo_app_services vexilo_engine_image
    vexilo_engine_optimal_group_photo vexilo_engine_portrait_retouching_stages)

# Compiles TARGET's sources in unity batches.
function(vexilo_unity target)
  if(VEXILO_UNITY_BATCH_SIZE GREATER 0)
    set(size ${VEXILO_UNITY_BATCH_SIZE})
    if(target IN_LIST VEXILO_WIDE_UNITY_TARGETS)
      math(EXPR size "${size} * 2")
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# Hot pixel loops that nearly every engine test runs (the resampler above all) are optimised in the Debug
# build: unoptimised and sanitized they took most of the slowest tests' time. The sanitizers still check
# every access they make, and -g1 still names file, line and function; other build types keep their level.
function(vexilo_hot_path_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Debug>:-O2>)
endfunction()

# Precompiled outside headers for a folder's test programs. The app's test programs each compile one or two
# unity batches, and a third of such a batch's time went into parsing the same Qt, QCoro, GoogleTest and
# standard headers again for every program. vexilo_test_precompiled_headers(NAME HEADER LIBS...) makes the
# object library NAME that precompiles HEADER with the usage requirements of LIBS, and the test programs and
# test support libraries declared after it in the same folder (vexilo_gtest, vexilo_test_support) reuse it.
# Everything reusing it is compiled with the options it was made with (the tests' sanitizer options, the
# same macros for the headers in it); a mismatch fails the build (-Winvalid-pch with -Werror) instead of
# silently parsing everything again.
option(VEXILO_PRECOMPILED_HEADERS "Reuse one precompiled header of outside headers across test programs" ON)

function(vexilo_test_precompiled_headers name header)
  if(NOT VEXILO_PRECOMPILED_HEADERS)
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_header_anchor.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  vexilo_warnings(${name})
  vexilo_sanitize_test_code(${name})
  target_precompile_headers(${name} PRIVATE ${header})
  set(VEXILO_TEST_PCH ${name} PARENT_SCOPE)
endfunction()

# TARGET reuses the precompiled header of its folder's test programs, if the folder has one.
function(vexilo_reuse_test_precompiled_headers target)
  if(VEXILO_PRECOMPILED_HEADERS AND VEXILO_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM ${VEXILO_TEST_PCH})
  endif()
endfunction()
