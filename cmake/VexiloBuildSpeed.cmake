# What keeps a cold build within CI's budget on a 2-core machine: the compiler cache, the mold linker,
# line tables only under the sanitizers (cmake/VexiloSanitizers.cmake) and unity batches. No precompiled
# headers: with unity batches they saved little, and a .gch names the folder it was made in, so every
# file that used one missed the compiler cache in a clone in another folder (as CI's is).

# The compiler cache, with the settings a build needs wherever it is started from (not only the scripts):
# paths relative to the checkout, so that a fresh clone elsewhere reuses the cache.
find_program(VEXILO_CCACHE ccache)
if(VEXILO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_vexilo_launcher ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${VEXILO_CCACHE})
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
