# The browser client of remote picking and delivery: its npm packages (installed into the build tree only
# when the lock file changed), a type check, and the bundle written into the resources folder's web/,
# which the server serves and `cmake --install` copies.
find_program(VEXILO_NODE node)
find_program(VEXILO_NPM npm)
if(NOT VEXILO_NODE OR NOT VEXILO_NPM)
  message(FATAL_ERROR "node and npm build the web client: they come with the machine image (scripts/setup.sh)")
endif()

set(web_source ${CMAKE_CURRENT_LIST_DIR})
set(web_work ${CMAKE_BINARY_DIR}/web_client)
set(web_modules ${web_work}/node_modules)
set(web_out ${CMAKE_BINARY_DIR}/share/vexilo_ai/web)

add_custom_command(OUTPUT ${web_work}/npm_ci.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_work}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_source}/package.json ${web_source}/package-lock.json ${web_work}
  COMMAND ${VEXILO_NPM} ci --no-audit --no-fund --prefer-offline --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${web_work}/npm_ci.stamp
  WORKING_DIRECTORY ${web_work}
  DEPENDS ${web_source}/package.json ${web_source}/package-lock.json
  COMMENT "Installing the web client's npm packages")

# The type check covers the unit tests too, so that one run of the compiler checks everything.
file(GLOB web_sources CONFIGURE_DEPENDS ${web_source}/src/*)
file(GLOB web_unit_sources CONFIGURE_DEPENDS ${web_source}/tests/unit/*.ts)
add_custom_command(OUTPUT ${web_work}/web.stamp
  COMMAND ${VEXILO_NODE} ${web_modules}/typescript/bin/tsc --noEmit -p ${web_source} --typeRoots ${web_modules}/@types
  COMMAND ${VEXILO_NODE} ${web_source}/build.mjs --modules ${web_modules} --out ${web_out}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_work}/web.stamp
  DEPENDS ${web_work}/npm_ci.stamp ${web_sources} ${web_unit_sources} ${web_source}/build.mjs ${web_source}/tsconfig.json
  COMMENT "Checking and bundling the web client")
add_custom_target(web_client ALL DEPENDS ${web_work}/web.stamp)
install(DIRECTORY ${web_out}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vexilo_ai/web)

if(VEXILO_BUILD_TESTS)
  set(web_unit_out ${web_work}/unit)
  add_custom_command(OUTPUT ${web_work}/unit.stamp
    COMMAND ${VEXILO_NODE} ${web_source}/build.mjs --modules ${web_modules} --out ${web_unit_out} --tests
    COMMAND ${CMAKE_COMMAND} -E touch ${web_work}/unit.stamp
    DEPENDS ${web_work}/web.stamp
    COMMENT "Bundling the web client's unit tests")
  add_custom_target(web_client_unit_tests ALL DEPENDS ${web_work}/unit.stamp)
  add_test(NAME web_client.unit COMMAND ${VEXILO_NODE} --test ${web_unit_out}/)
  set_tests_properties(web_client.unit PROPERTIES
    ENVIRONMENT "VEXILO_PP_QUOTA_CASES=${PROJECT_SOURCE_DIR}/app/pick_photo/service/pp_pick_quota_cases.json")
endif()
