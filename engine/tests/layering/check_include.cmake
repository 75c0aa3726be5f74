# Preprocesses a one-line source that includes HEADER with the include directories and definitions of an
# engine folder's library, as its own sources are compiled. EXPECT is "found" (the header and all it
# includes resolve) or "missing" (the include fails because HEADER is not on that library's include path).
# INCLUDES and DEFINITIONS come joined with "|"; PROBE names the probe source in WORK_DIR.
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" definitions "${DEFINITIONS}")
list(TRANSFORM includes PREPEND -I)
list(TRANSFORM definitions PREPEND -D)
set(probe ${WORK_DIR}/${PROBE}.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
execute_process(
  COMMAND ${COMPILER} -std=gnu++23 -E ${definitions} ${includes} ${probe} -o ${probe}.i
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(EXPECT STREQUAL "found")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should be reachable and was not:\n${errors}")
  endif()
elseif(EXPECT STREQUAL "missing")
  if(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should be out of reach and was found")
  endif()
  string(FIND "${errors}" "${HEADER}: No such file or directory" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${HEADER} failed for another reason than a missing header:\n${errors}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is found or missing, not '${EXPECT}'")
endif()
