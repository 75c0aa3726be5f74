# The engine's folders as libraries. Each folder of engine/src is an OBJECT library that names the folders it
# uses. Its sources see headers, included as "<folder>/<file>.h", only through its include view: a folder in
# the build tree that links to its own source folder and to those of the folders it uses, nothing else.
# Usage requirements pass the views of the folders used on to their users, so a folder reaches what lies
# beneath it; the header of a folder not beneath it (a higher layer, another tool) is not found and the
# include fails to compile. vexilo_engine_core gathers every folder's objects for the engine library and
# the tests.
add_library(vexilo_engine_core INTERFACE)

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
  vexilo_unity(${target})
  target_link_libraries(vexilo_engine_core INTERFACE ${target})
  target_sources(vexilo_engine_core INTERFACE $<TARGET_OBJECTS:${target}>)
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
