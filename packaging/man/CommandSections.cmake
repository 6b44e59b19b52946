# Writes a help2man include file (OUT) with a COMMANDS section: the --help of
# every command of a program made of command groups (PROGRAM, e.g. qn:
# "qn <group> <command>"), so its man page documents each one.
#   cmake -DPROGRAM=<path> -DOUT=<file> -P CommandSections.cmake

# The subcommand names listed under "Subcommands:" in a --help text.
function(subcommands_of help out)
  string(REPLACE "\n" ";" lines "${help}")
  set(names)
  set(listing FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Subcommands:")
      set(listing TRUE)
    elseif(listing AND line MATCHES "^  ([a-z][a-z0-9-]*)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(listing AND NOT line MATCHES "^ ")
      set(listing FALSE)
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(help_of out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${rc}):\n${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as literal roff lines: backslashes doubled, no line read as a request.
function(roff_literal text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(name ${PROGRAM} NAME)
help_of(top)
subcommands_of("${top}" groups)
if(NOT groups)
  message(FATAL_ERROR "${PROGRAM} --help lists no subcommands:\n${top}")
endif()
set(page "[COMMANDS]\n")
foreach(group ${groups})
  help_of(group_help ${group})
  subcommands_of("${group_help}" commands)
  foreach(command ${commands})
    help_of(help ${group} ${command})
    roff_literal("${help}" help)
    string(APPEND page ".SS \"${name} ${group} ${command}\"\n.nf\n${help}.fi\n")
  endforeach()
endforeach()
file(WRITE ${OUT} "${page}")
