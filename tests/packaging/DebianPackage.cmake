# Builds the Debian package with CPack, unpacks it into a fresh root with
# dpkg-deb and runs what it installed: the game headless until the main game
# scene is loaded, from its installed content, and qn --help.
include(${CMAKE_CURRENT_LIST_DIR}/PackagingSteps.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
quorl_step(NAME "cpack" COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
  WORKING_DIRECTORY ${BUILD_DIR})
set(deb ${WORK_DIR}/quorl_${VERSION}_amd64.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${WORK_DIR}/*.deb)
  message(FATAL_ERROR "cpack did not write ${deb} (found: ${made})")
endif()

# The library dependencies are computed from the programs' shared libraries;
# the font the game opens by path is declared.
quorl_step(NAME "read the control fields" COMMAND dpkg-deb --field ${deb} Depends OUTPUT depends)
foreach(needed fonts-dejavu-core libc6 libsdl2 libcurl libsqlite3 libssl libbullet)
  quorl_expect_in("${depends}" "${needed}" "Depends")
endforeach()

set(root ${WORK_DIR}/root)
quorl_step(NAME "unpack" COMMAND dpkg-deb -x ${deb} ${root})
foreach(file usr/games/quorl usr/bin/qn usr/bin/quorl_solver usr/bin/gameserver usr/bin/quorl_assetserver
    usr/share/quorl/content/Scenes usr/share/applications/quorl.desktop
    usr/share/icons/hicolor/scalable/apps/quorl.svg usr/share/icons/hicolor/256x256/apps/quorl.png
    usr/share/man/man1/qn.1.gz usr/share/man/man6/quorl.6.gz usr/share/doc/quorl/copyright usr/share/doc/quorl/changelog.gz)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "the package has no ${file}")
  endif()
endforeach()

# Run from an empty folder without --content: the game must find its
# installed content beside its executable.
file(MAKE_DIRECTORY ${WORK_DIR}/run)
quorl_step(NAME "run the installed game headless"
  COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
    ${root}/usr/games/quorl --headless --frames 240 --data-dir ${WORK_DIR}/data
  WORKING_DIRECTORY ${WORK_DIR}/run OUTPUT game)
quorl_expect_in("${game}" "content '${root}/usr/share/quorl/content'" "the installed game")
quorl_expect_in("${game}" "MainGame : SceneLoaded" "the installed game")

quorl_step(NAME "qn --help" COMMAND ${root}/usr/bin/qn --help OUTPUT help)
quorl_expect_in("${help}" "Subcommands:" "qn --help")
