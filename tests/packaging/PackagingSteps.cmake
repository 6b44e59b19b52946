# Shared steps of the packaging tests (cmake -P scripts).

# quorl_step(NAME <what> COMMAND ... [WORKING_DIRECTORY dir] [OUTPUT var])
# Runs a command; a failure stops the test naming the step, with its output.
function(quorl_step)
  cmake_parse_arguments(A "" "NAME;WORKING_DIRECTORY;OUTPUT" "COMMAND" ${ARGN})
  if(NOT A_WORKING_DIRECTORY)
    set(A_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  execute_process(COMMAND ${A_COMMAND} WORKING_DIRECTORY ${A_WORKING_DIRECTORY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${A_NAME} failed (${rc}): ${A_COMMAND}\n${out}")
  endif()
  message(STATUS "${A_NAME}: ok")
  if(A_OUTPUT)
    set(${A_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# quorl_expect_in(<text> <needle> <what>)
function(quorl_expect_in text needle what)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: '${needle}' not in the output:\n${text}")
  endif()
endfunction()
