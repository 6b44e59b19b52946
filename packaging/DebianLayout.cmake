# CPack pre-build script of the Debian package: the game's executable moves
# from usr/bin to usr/games, where Debian keeps games.
file(GLOB_RECURSE games LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/quorl"
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/quorl")
message(STATUS "Debian layout in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}: ${games}")
foreach(game ${games})
  get_filename_component(bin ${game} DIRECTORY)
  get_filename_component(usr ${bin} DIRECTORY)
  file(MAKE_DIRECTORY ${usr}/games)
  file(RENAME ${game} ${usr}/games/quorl)
endforeach()
