# Run after a test program is linked (cmake -P): lists its tests and writes the CTest file that registers
# them in shards, each shard one process running a slice of the program's tests through GoogleTest's own
# sharding. A process per test would spend most of the suite's time starting sanitized programs.
#
# Variables: BINARY, PREFIX, SHARD_SIZE, WHOLE_SUITES (each shard a run of whole suites, chosen by a test
# filter, in place of GoogleTest's dealing of the tests in turn), RESULTS_DIR, PROPERTIES_FILE (the shards'
# extra CTest properties, written at configure time), OUTPUT (the CTest file to write).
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

# With WHOLE_SUITES, filters[i] is the test filter of shard i: a suite goes to the shard its middle test
# falls in when the listing is cut into equal runs, so a shard holds whole suites in the listing's order.
set(filters "")
if(WHOLE_SUITES)
  string(REGEX MATCHALL "\n[^ \n][^\n]*(\n  [^\n]*)*" suites "\n${listing}")
  set(before 0)
  set(last_shard -1)
  foreach(suite IN LISTS suites)
    string(REGEX MATCH "^\n([^ \n#]*)" _ "${suite}")
    set(suite_name "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "\n  " suite_tests "${suite}")
    list(LENGTH suite_tests size)
    if(size EQUAL 0)
      continue()  # a line the program printed before its listing
    endif()
    math(EXPR shard "(2 * ${before} + ${size}) * ${shards} / (2 * ${count})")
    if(shard GREATER last_shard)
      list(APPEND filters "${suite_name}*")
      set(last_shard ${shard})
    else()
      list(POP_BACK filters filter)
      list(APPEND filters "${filter}:${suite_name}*")
    endif()
    math(EXPR before "${before} + ${size}")
  endforeach()
  # A suite larger than a shard leaves the shard before it without one.
  list(LENGTH filters shards)
endif()

file(READ ${PROPERTIES_FILE} properties)
set(content "# Written by vexilo_gtest_list_shards.cmake from ${BINARY}: ${count} tests in ${shards} shards.\n")
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(name "${PREFIX}.shard_${number}_of_${shards}")
  set(results "GTEST_OUTPUT=set:xml:${RESULTS_DIR}/${PREFIX}.${number}.xml")
  if(WHOLE_SUITES)
    list(GET filters ${index} filter)
    string(APPEND content  # test-programs: own build
      "add_test([=[${name}]=] [=[${BINARY}]=] [=[--gtest_filter=${filter}]=])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES ${properties}\n"
      "  ENVIRONMENT_MODIFICATION [=[${results}]=])\n")
  else()
    string(APPEND content  # test-programs: own build
      "add_test([=[${name}]=] [=[${BINARY}]=])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES ${properties}\n"
      "  ENVIRONMENT_MODIFICATION [=[GTEST_TOTAL_SHARDS=set:${shards};GTEST_SHARD_INDEX=set:${index};${results}]=])\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${content}")
