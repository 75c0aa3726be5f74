# The app's folders as libraries, as in the engine (cmake/VexiloEngineModules.cmake): each layer of shared
# folders and each folder of a tool is an OBJECT library inside libApp.so that names the libraries it uses.
# Its sources see the app's headers, included as "<folder>/<file>.h", only through its include view: a
# folder in the build tree holding links to its own folders and, through the usage requirements of what it
# uses, those beneath it. A header of a higher layer, of another tool or of the tool's own pages from a
# controller is not found, and the include fails to compile. Tests and tools see the whole app.

# Adds the app library NAME (target vexilo_app_NAME) over the app FOLDERS (paths under app/), with its
# SOURCES and the app libraries it USES, and links its objects into App.
function(vexilo_app_module name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;USES;SOURCES" ${ARGN})
  set(target vexilo_app_${name})
  add_library(${target} OBJECT ${ARG_SOURCES})
  vexilo_app_view(${target} ${ARG_FOLDERS})
  list(TRANSFORM ARG_USES PREPEND vexilo_app_ OUTPUT_VARIABLE used)
  target_link_libraries(${target} PUBLIC ${used} vexilo_app_deps)
  # Compiled into libApp.so: APP_EXPORT marks what leaves it, everything else stays hidden.
  target_compile_definitions(${target} PRIVATE App_EXPORTS)
  set_target_properties(${target} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  vexilo_warnings(${target})
  vexilo_sanitize_widget_code(${target})
  vexilo_unity(${target})
  vexilo_reuse_precompiled_headers(${target} vexilo_app_precompiled_headers)
  target_link_libraries(App PRIVATE ${target})
endfunction()

# The outside headers most of the app's units include, precompiled once with the options of an app
# library's units and the usage requirements (vexilo_app_deps) that every app library has.
function(vexilo_app_precompiled_headers)
  set(target vexilo_app_precompiled_headers)
  vexilo_precompiled_headers(${target} ${PROJECT_SOURCE_DIR}/cmake/precompiled/app_precompiled.h)
  target_link_libraries(${target} PRIVATE vexilo_app_deps)
  target_compile_definitions(${target} PRIVATE App_EXPORTS)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  vexilo_warnings(${target})
  vexilo_sanitize_widget_code(${target})
endfunction()

# Makes TARGET's include view of the app FOLDERS, dropping what a former configuration left.
function(vexilo_app_view target)
  set(view ${CMAKE_BINARY_DIR}/app/include_views/${target})
  # Removes the links themselves, never what they point to.
  file(REMOVE_RECURSE ${view})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/app/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
endfunction()
