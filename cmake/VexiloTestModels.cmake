# Test ONNX models generated at build time by a python3-onnx script, never committed.
#
#   vexilo_test_models(<name> SCRIPT <script.py> OUTPUTS <relative paths>...
#                      [FOR <targets>...] [KEY <key>] [DEPENDS <files>...])
#
# Runs `/usr/bin/python3 <script> <folder>` (Debian's interpreter, which has python3-onnx; the python3 on
# PATH may be another) with tools/test_models on PYTHONPATH, so that scripts can `import tiny_onnx`.
# The script writes OUTPUTS under <folder> = ${CMAKE_CURRENT_BINARY_DIR}/test_models/<name>; they are
# remade when the script or a DEPENDS file changes. Adds the target <name>, sets <name>_DIR in the
# caller's scope, and makes each FOR target depend on the models and find <folder> at run time as
# vexilo::test_path("<KEY>") (default VEXILO_TEST_MODELS_DIR).
set(VEXILO_TEST_MODEL_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with python3-onnx for test models")
set(_vexilo_test_model_helpers ${CMAKE_CURRENT_LIST_DIR}/../tools/test_models)

function(vexilo_test_models name)
  cmake_parse_arguments(ARG "" "SCRIPT;KEY" "OUTPUTS;FOR;DEPENDS" ${ARGN})
  if(NOT ARG_KEY)
    set(ARG_KEY VEXILO_TEST_MODELS_DIR)
  endif()
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  get_filename_component(helpers ${_vexilo_test_model_helpers} ABSOLUTE)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/test_models/${name})
  list(TRANSFORM ARG_OUTPUTS PREPEND ${folder}/ OUTPUT_VARIABLE outputs)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${helpers} ${VEXILO_TEST_MODEL_PYTHON} ${script} ${folder}
    DEPENDS ${script} ${helpers}/tiny_onnx.py ${ARG_DEPENDS}
    COMMENT "Generating test models ${name}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${outputs})
  foreach(target IN LISTS ARG_FOR)
    add_dependencies(${target} ${name})
    vexilo_test_paths(${target} ${ARG_KEY} ${folder})
  endforeach()
  set(${name}_DIR ${folder} PARENT_SCOPE)
endfunction()
