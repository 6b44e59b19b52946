# The Debian package of the game: `cpack` in the build folder writes
# quorl_<version>_amd64.deb with the Runtime component (cmake/Install.cmake).
# Its library dependencies are computed from the installed programs by
# dpkg-shlibdeps; the framework's libraries and headers are installed with
# cmake --install.
set(QUORL_PACKAGE_MAINTAINER "Quorl developers <quorl@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorl developers")
set(CPACK_PACKAGE_CONTACT "${QUORL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-shot physics puzzle game with numbered balls")
set(CPACK_PACKAGE_DESCRIPTION
  "Drag back like a slingshot and release: a numbered ball rolls over a\n"
  "mini-golf green, merges with balls of its own number (2, 4, ... 2048) and\n"
  "drops into the hole. Stages follow one another, and progress is\n"
  "saved encrypted on the device.\n"
  "\n"
  "The package also holds qn, the framework's data tool (cipher, save\n"
  "records, wire format, asset bundles, analytics), the level solver and the\n"
  "reference game and asset servers.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Quorl;Runtime;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the computed libraries: the fonts the game opens by path (DejaVu for
# all text; VL Gothic for Japanese text, which falls back without it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian keeps games in /usr/games: the game moves there in the package (its
# content is found the same way, ../share/quorl/content).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/DebianLayout.cmake)

include(CPack)
