# Runs the flick program once and checks what it did. Variables (pass with -D):
#   FLICK     the program
#   ARGS      its arguments, separated by '|'
#   WORKDIR   where to run it
#   EXPECT    "success" (exit 0) or "failure" (any other exit)
#   OUTPUT    regular expressions separated by '|', found in this order in stdout+stderr
#   FILES     files (relative to WORKDIR) that must exist afterwards and not be empty, separated by '|'
string(REPLACE "|" ";" args "${ARGS}")
file(MAKE_DIRECTORY "${WORKDIR}")
string(REPLACE "|" ";" files "${FILES}")
foreach(f IN LISTS files)
  file(REMOVE "${WORKDIR}/${f}")
endforeach()
execute_process(COMMAND "${FLICK}" ${args}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(all "${out}${err}")
if(EXPECT STREQUAL "success" AND NOT status EQUAL 0)
  message(FATAL_ERROR "flick exited with ${status}, expected 0:\n${all}")
endif()
if(EXPECT STREQUAL "failure" AND status EQUAL 0)
  message(FATAL_ERROR "flick exited with 0, expected a failure:\n${all}")
endif()
string(REPLACE "|" ";" patterns "${OUTPUT}")
set(rest "${all}")
foreach(p IN LISTS patterns)
  string(REGEX MATCH "${p}" found "${rest}")
  if(NOT found)
    message(FATAL_ERROR "not found (in order): ${p}\n--- output ---\n${all}")
  endif()
  string(FIND "${rest}" "${found}" at)
  string(LENGTH "${found}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
endforeach()
foreach(f IN LISTS files)
  if(NOT EXISTS "${WORKDIR}/${f}")
    message(FATAL_ERROR "flick did not write ${f}:\n${all}")
  endif()
  file(SIZE "${WORKDIR}/${f}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${f} is empty")
  endif()
endforeach()
