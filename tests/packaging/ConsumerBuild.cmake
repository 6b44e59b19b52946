# Installs the project into a fresh prefix, then configures and builds the
# framework's example consumer on its own against it (find_package(QN
# CONFIG)) and runs it against the installed game and asset servers.
include(${CMAKE_CURRENT_LIST_DIR}/PackagingSteps.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
quorl_step(NAME "install" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
file(GLOB config ${prefix}/lib/cmake/QN/QNConfig.cmake ${prefix}/lib/*/cmake/QN/QNConfig.cmake)
if(NOT config)
  message(FATAL_ERROR "no QNConfig.cmake under ${prefix}/lib")
endif()
get_filename_component(config_dir ${config} DIRECTORY)

# The package stands alone: real header files, no path into this tree.
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${prefix}/include/*)
list(LENGTH installed header_count)
if(header_count EQUAL 0)
  message(FATAL_ERROR "no headers under ${prefix}/include")
endif()
foreach(file ${installed})
  if(IS_SYMLINK ${file})
    message(FATAL_ERROR "installed header ${file} is a link, not a file")
  endif()
endforeach()
# The framework carries nothing of the game: no header of the game's folder,
# nothing declared in the game's namespace, no include of a game header.
if(EXISTS ${prefix}/include/qn/quorl)
  message(FATAL_ERROR "the game's headers were installed with the framework: ${prefix}/include/qn/quorl")
endif()
foreach(file ${installed})
  file(STRINGS ${file} game_lines REGEX "^[ \t]*(namespace[ \t]+Quorl|#[ \t]*include[ \t]*\"quorl/)")
  if(game_lines)
    list(GET game_lines 0 first)
    message(FATAL_ERROR "installed header ${file} holds game code: ${first}")
  endif()
endforeach()
# Nor into this machine's folders: outside libraries are found by the
# consumer (find_dependency, pkg-config), not named by path; no helper target
# of the build is exported.
file(GLOB package_files ${config_dir}/*.cmake ${prefix}/lib/*/pkgconfig/qn.pc ${prefix}/lib/pkgconfig/qn.pc)
foreach(file ${package_files})
  file(READ ${file} text)
  foreach(tree ${BUILD_DIR} ${SOURCE_DIR} "\"/usr/" " /usr/" "QN::quorl_")
    string(FIND "${text}" "${tree}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} refers to ${tree}")
    endif()
  endforeach()
endforeach()

set(link_flags)
if(LINK_FLAGS)
  set(link_flags "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
endif()
quorl_step(NAME "configure the consumer"
  COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${link_flags})
quorl_step(NAME "build the consumer" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
quorl_step(NAME "run the consumer against the installed servers"
  COMMAND bash ${RUN_CONSUMER} ${WORK_DIR}/build/qn_consumer ${prefix}/bin/quorl-gameserver
    ${prefix}/bin/quorl-assetserver ${prefix}/bin/qn ${BUNDLE_SOURCES} ${WORK_DIR}/run
  OUTPUT out)
quorl_expect_in("${out}" "all steps ok" "the consumer")
