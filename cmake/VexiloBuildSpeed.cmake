# What keeps a cold build within CI's budget on a 2-core machine: the compiler cache, the mold linker,
# line tables only under the sanitizers (cmake/VexiloSanitizers.cmake), unity batches, and one precompiled
# header of outside headers per family of units (below): the engine's folders, the app's folders, and the
# test programs of each.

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

# Unity batches: a target's sources compiled a few at a time in one translation unit. Every batch parses the
# same headers again and instantiates and emits the same templates again: in batches of 32 instead of 16 the
# app's test programs took a sixteenth to a sixth less compile time and a cold build 3 to 5 percent less CPU
# time (two batches of an app folder or test program merged by hand: an eighth less), and a 2-core build
# still keeps four jobs busy.
set(VEXILO_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch (0 turns unity builds off)")

# Targets whose sources each define file-local names (constants, helpers) that another of them defines too:
# in batches of 32 these met in one unit and clashed, so they keep the batches of 16 they compile in.
set(VEXILO_NARROW_UNITY_TARGETS vexilo_app_widgets vexilo_app_gpr_controller vexilo_app_pr_page
    engine_export_tools_tests engine_eye_tests engine_gpu_compute_tests)
set(VEXILO_NARROW_UNITY_BATCH_SIZE 16)

# Libraries of many sources compiled in batches twice as large again: each batch parses the same heavy
# headers again, and for these that was about a sixth of their compile time (the largest batch, of the
# group photo engine, takes under 2 GiB).
set(VEXILO_WIDE_UNITY_TARGETS vexilo_app_plain vexilo_app_services vexilo_engine_image
    vexilo_engine_optimal_group_photo vexilo_engine_portrait_retouching_stages)

# Compiles TARGET's sources in unity batches; SCALE multiplies the batch size. The engine's folders take
# batches twice as large: their units instantiate the same numeric templates again in every batch, and
# halving the batches saved about a sixth of their compile time (the app's gained nothing).
function(vexilo_unity target)
  cmake_parse_arguments(ARG "" "SCALE" "" ${ARGN})
  if(VEXILO_UNITY_BATCH_SIZE GREATER 0)
    set(size ${VEXILO_UNITY_BATCH_SIZE})
    if(ARG_SCALE)
      math(EXPR size "${size} * ${ARG_SCALE}")
    endif()
    if(target IN_LIST VEXILO_WIDE_UNITY_TARGETS)
      math(EXPR size "${size} * 2")
    endif()
    if(target IN_LIST VEXILO_NARROW_UNITY_TARGETS AND size GREATER VEXILO_NARROW_UNITY_BATCH_SIZE)
      set(size ${VEXILO_NARROW_UNITY_BATCH_SIZE})
    endif()
    vexilo_unity_batch_size_without_remnant(${target} ${size} size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# The batch size for TARGET's sources (those it has so far) that leaves no remnant batch of a quarter of SIZE
# or less: such a batch parsed the target's headers once more for one to a few sources (for the shell, Boost's
# networking headers a second time for one of its three listeners). The other batches then take up to a
# quarter more sources each.
function(vexilo_unity_batch_size_without_remnant target size result)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  set(count 0)
  foreach(source IN LISTS sources)
    get_source_file_property(skipped ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT skipped)
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  math(EXPR batches "(${count} + ${size} - 1) / ${size}")
  math(EXPR remnant "${count} - (${batches} - 1) * ${size}")
  math(EXPR quarter "${size} / 4")
  if(batches GREATER 1 AND remnant LESS_EQUAL quarter)
    math(EXPR batches "${batches} - 1")
    math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
  endif()
  set(${result} ${size} PARENT_SCOPE)
endfunction()

# Hot pixel loops that nearly every engine test runs (the resampler above all) are optimised in the Debug
# build: unoptimised and sanitized they took most of the slowest tests' time. The sanitizers still check
# every access they make, and -g1 still names file, line and function; other build types keep their level.
# They take no precompiled header: one made at -O0 is not valid in a unit optimised at -O2.
function(vexilo_hot_path_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Debug>:-O2>)
  set_property(SOURCE ${ARGN} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Precompiled outside headers for a folder's test programs. The app's test programs each compile one or two
# unity batches, and a third of such a batch's time went into parsing the same Qt, QCoro, GoogleTest and
# standard headers again for every program. vexilo_test_precompiled_headers(NAME HEADER LIBS...) makes the
# object library NAME that precompiles HEADER with the usage requirements of LIBS, and the test programs and
# test support libraries declared after it in the same folder (vexilo_gtest, vexilo_test_support) reuse it.
# Everything reusing it is compiled with the options it was made with (the tests' sanitizer options, the
# same macros for the headers in it); a mismatch fails the build (-Winvalid-pch with -Werror) instead of
# silently parsing everything again.
option(VEXILO_PRECOMPILED_HEADERS "Reuse one precompiled header of outside headers per family of units" ON)

function(vexilo_test_precompiled_headers name header)
  if(NOT VEXILO_PRECOMPILED_HEADERS)
    return()
  endif()
  vexilo_precompiled_headers(${name} ${header})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  vexilo_warnings(${name})
  vexilo_sanitize_test_code(${name})
  set(VEXILO_TEST_PCH ${name} PARENT_SCOPE)
endfunction()

# Makes the object library NAME that precompiles HEADER; the caller gives it the options and usage
# requirements of the units that reuse it. The engine's and the app's folders each parsed the standard
# library, fmt or Qt again in every unity batch: about a seventh of a batch's compile time.
function(vexilo_precompiled_headers name header)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled/anchor.cpp)
  target_precompile_headers(${name} PRIVATE ${header})
endfunction()

# TARGET reuses the precompiled header of the object library FROM, made with its options.
function(vexilo_reuse_precompiled_headers target from)
  if(VEXILO_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# TARGET reuses the precompiled header of the object library FROM, made for test code. A test program is then
# compiled as position-independent code for a library (-fPIC, the last such option wins), as the header
# was: for GCC a header made with -fPIC is not valid in a unit compiled with -fPIE.
function(vexilo_reuse_test_precompiled_headers_of target from)
  if(VEXILO_PRECOMPILED_HEADERS AND TARGET ${from})
    target_precompile_headers(${target} REUSE_FROM ${from})
    get_target_property(uninstrumented ${from} VEXILO_TEST_CODE_UNINSTRUMENTED)
    if(uninstrumented)
      vexilo_uninstrument_test_code(${target})
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
  endif()
endfunction()

# TARGET reuses the precompiled header of its folder's test programs, if the folder has one.
function(vexilo_reuse_test_precompiled_headers target)
  if(VEXILO_TEST_PCH)
    vexilo_reuse_test_precompiled_headers_of(${target} ${VEXILO_TEST_PCH})
  endif()
endfunction()
