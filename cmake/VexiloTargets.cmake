# Helpers that give the project's targets their common settings.

# A shared library of ours: strict warnings, RUNPATH $ORIGIN so that its neighbours in lib/ are found.
function(vexilo_shared_library target)
  vexilo_warnings(${target})
  set_target_properties(${target} PROPERTIES
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# An executable of ours: strict warnings, RUNPATH $ORIGIN/../lib, and under the sanitizers their defaults
# for this project (sanitizer_defaults.cpp).
function(vexilo_executable target)
  vexilo_warnings(${target})
  if(VEXILO_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  endif()
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib")
endfunction()

# A GoogleTest binary registered with CTest, its tests named PREFIX.Suite.Case (default: the target's
# name).
function(vexilo_gtest target)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX ${target})
  endif()
  add_executable(${target} ${ARG_SOURCES})
  vexilo_executable(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX ${ARG_PREFIX}.
    PROPERTIES LABELS ${ARG_PREFIX} ${ARG_PROPERTIES})
endfunction()
