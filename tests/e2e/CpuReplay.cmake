# Plays the same computer-against-computer headless stretch twice with one seed and checks that the two
# traces are identical byte for byte, and that both teams had a turn. Variables (pass with -D):
#   FLICK     the program
#   WORKDIR   where to write the traces
file(MAKE_DIRECTORY "${WORKDIR}")
set(args --headless --mute --seed 5 --period 60 --frames 600 --cpu 3 --cpu-team 1 --cpu2 1)
# The two runs go side by side (execute_process starts every COMMAND at once).
execute_process(
  COMMAND "${FLICK}" ${args} --trace "${WORKDIR}/first.trace"
  COMMAND "${FLICK}" ${args} --trace "${WORKDIR}/second.trace"
  RESULTS_VARIABLE statuses
  OUTPUT_QUIET ERROR_QUIET)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "flick exited with ${statuses}, expected 0;0")
endif()
file(READ "${WORKDIR}/first.trace" first)
file(READ "${WORKDIR}/second.trace" second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the two runs with seed 5 wrote different traces (${WORKDIR})")
endif()
foreach(team team1 team2)
  string(FIND "${first}" "\"${team}\":\"TeamPlayingState\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${team} never played in 600 frames")
  endif()
endforeach()
