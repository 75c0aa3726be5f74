# Run after a test program is linked (cmake -P): lists its tests and writes the CTest file that registers
# them in shards, each shard one process running a slice of the program's tests through GoogleTest's own
# sharding. A process per test would spend most of the suite's time starting sanitized programs.
#
# Variables: BINARY, PREFIX, SHARD_SIZE, RESULTS_DIR, PROPERTIES_FILE (the shards' extra CTest
# properties, written at configure time), OUTPUT (the CTest file to write).
execute_process(COMMAND ${BINARY} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${BINARY} failed (${status}):\n${listing}\n${errors}")
endif()

# Test names are the indented lines under each "Suite." line.
string(REGEX MATCHALL "\n  [^ \n][^\n]*" tests "\n${listing}")
list(LENGTH tests count)
if(count EQUAL 0)
  message(FATAL_ERROR "${BINARY} lists no test")
endif()
math(EXPR shards "(${count} + ${SHARD_SIZE} - 1) / ${SHARD_SIZE}")

file(READ ${PROPERTIES_FILE} properties)
set(content "# Written by vexilo_gtest_list_shards.cmake from ${BINARY}: ${count} tests in ${shards} shards.\n")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(name "${PREFIX}.shard_${number}_of_${shards}")
  string(APPEND content  # test-programs: own build
    "add_test([=[${name}]=] [=[${BINARY}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES ${properties}\n"
    "  ENVIRONMENT_MODIFICATION [=[GTEST_TOTAL_SHARDS=set:${shards};GTEST_SHARD_INDEX=set:${index};"
    "GTEST_OUTPUT=set:xml:${RESULTS_DIR}/${PREFIX}.${number}.xml]=])\n")
endforeach()
file(WRITE ${OUTPUT} "${content}")
