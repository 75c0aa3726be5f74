# GLSL compute shaders compiled to SPIR-V at build time. glslc writes each shader's words as a C initialiser
# list (<name>.spv.inc) that a source of TARGET includes; nothing compiles shaders at run time.
find_program(VEXILO_GLSLC glslc REQUIRED)

# Compiles SOURCES (.comp files) for TARGET and puts their .spv.inc outputs on its include path. Includes
# are looked up beside each shader and in INCLUDE_DIRS; GENERATED are generated includes to build first.
function(vexilo_compute_shaders target)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDE_DIRS;GENERATED" ${ARGN})
  set(include_flags "")
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    list(APPEND include_flags -I ${dir})
  endforeach()
  set(out_dir ${CMAKE_BINARY_DIR}/engine/generated/spirv)
  set(outputs "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(source_path ${source} ABSOLUTE)
    set(output ${out_dir}/${name}.spv.inc)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${VEXILO_GLSLC} --target-env=vulkan1.1 -O -Werror -mfmt=c -fshader-stage=compute
              ${include_flags} -MD -MF ${output}.d -o ${output} ${source_path}
      DEPENDS ${source_path} ${ARG_GENERATED}
      DEPFILE ${output}.d
      COMMENT "Compiling compute shader ${name}"
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_spirv DEPENDS ${outputs})
  add_dependencies(${target} ${target}_spirv)
  target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
