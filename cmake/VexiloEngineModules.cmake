# The engine's folders as libraries. Each folder of engine/src is an OBJECT library that names the folders it
# uses. Its sources see headers, included as "<folder>/<file>.h", only through its include view: a folder in
# the build tree that links to its own source folder and to those of the folders it uses, nothing else.
# Usage requirements pass the views of the folders used on to their users, so a folder reaches what lies
# beneath it; the header of a folder not beneath it (a higher layer, another tool) is not found and the
# include fails to compile. vexilo_engine_core is an archive of every folder's objects: the engine library
# takes all of them (vexilo_engine_all_objects), while a test program or benchmark links only the objects it reaches, which keeps their
# links short and their files small.
add_library(vexilo_engine_core STATIC)
set_target_properties(vexilo_engine_core PROPERTIES LINKER_LANGUAGE CXX)

# The outside headers every folder includes, precompiled once with the options of a folder's units and the
# usage requirements of the lowest folder, runtime (LIBS), which every other folder passes on.
function(vexilo_engine_precompiled_headers)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  vexilo_precompiled_headers(vexilo_engine_precompiled_headers
    ${PROJECT_SOURCE_DIR}/cmake/precompiled/engine_precompiled.h)
  target_link_libraries(vexilo_engine_precompiled_headers PRIVATE ${ARG_LIBS})
  target_compile_definitions(vexilo_engine_precompiled_headers PRIVATE VEXILO_ENGINE_BUILDING)
  set_target_properties(vexilo_engine_precompiled_headers PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  vexilo_warnings(vexilo_engine_precompiled_headers)
  vexilo_optimise_sanitized_engine_code(vexilo_engine_precompiled_headers)
endfunction()

# Adds the engine folder NAME: SOURCES, the engine folders it USES, and the other LIBS it links.
function(vexilo_engine_module name)
  cmake_parse_arguments(ARG "" "" "USES;LIBS;SOURCES" ${ARGN})
  set(target vexilo_engine_${name})
  add_library(${target} OBJECT ${ARG_SOURCES})
  vexilo_engine_view(${target} ${name} ${ARG_USES})
  list(TRANSFORM ARG_USES PREPEND vexilo_engine_ OUTPUT_VARIABLE used)
  target_link_libraries(${target} PUBLIC ${used} ${ARG_LIBS})
  # Only the C entries carry default visibility; everything else stays inside the library.
  target_compile_definitions(${target} PRIVATE VEXILO_ENGINE_BUILDING)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  vexilo_warnings(${target})
  vexilo_optimise_sanitized_engine_code(${target})
  vexilo_unity(${target} SCALE 2)
  vexilo_reuse_precompiled_headers(${target} vexilo_engine_precompiled_headers)
  # Linked directly, an object library puts its objects into the archive and passes its usage on.
  target_link_libraries(vexilo_engine_core PUBLIC ${target})
  set_property(GLOBAL APPEND PROPERTY VEXILO_ENGINE_MODULES ${target})
endfunction()

# Makes TARGET's include view of the engine FOLDERS, dropping links a former configuration left.
function(vexilo_engine_view target)
  set(view ${CMAKE_BINARY_DIR}/engine/include_views/${target})
  file(MAKE_DIRECTORY ${view})
  file(GLOB stale LIST_DIRECTORIES true ${view}/*)
  if(stale)
    # Removes the links themselves, never what they point to.
    file(REMOVE ${stale})
  endif()
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/engine/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
endfunction()

# Puts every engine folder's objects into TARGET, the engine library: its C entries are what it is for,
# though nothing inside it calls them, so an archive would leave them out.
function(vexilo_engine_all_objects target)
  get_property(modules GLOBAL PROPERTY VEXILO_ENGINE_MODULES)
  foreach(module IN LISTS modules)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${module}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${modules})
endfunction()
