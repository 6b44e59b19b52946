# Install rules. Two components:
#   Runtime      the game, qn, the solver and the two servers, the content
#                under share/quorl/, the desktop entry, AppStream metainfo,
#                icons, man pages, the copyright and changelog (debian/
#                splits them into the Debian packages);
#   Development  the engine, core and framework libraries with their headers
#                and the QN CMake package (find_package(QN CONFIG)).
# The rules are written once every module folder is read (a deferred call),
# so they see every target whatever the folder order.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
# Folders with the usual modes, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Floors whose libraries make the QN package (cmake/Floors.cmake). The
# helper targets they link (Bullet, CLI11, dtl wrappers) are exported with
# them, so the package is complete.
set(QUORL_PACKAGE_FLOORS engine qn)
set(QUORL_PROGRAMS quorl qn quorl_solver gameserver quorl_assetserver)
set(QUORL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(QUORL_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QN)
# The package's libraries and headers in their own folders: their names
# (core, persistence, engine/...) are too plain for lib/ and include/.
set(QUORL_PACKAGE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/qn)
set(QUORL_PACKAGE_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qn)
set(QUORL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorl)
set(QUORL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# Debug libraries carry a "d" (libengine_cored.a), so a Debug and a Release
# build install into one prefix side by side.
set(CMAKE_DEBUG_POSTFIX d)
# The pkg-config modules the package's libraries need (cmake/QNDependencies.cmake),
# for the Requires of qn.pc.
set(QUORL_PKGCONFIG_REQUIRES sdl2 SDL2_mixer glm openssl zlib libcurl sqlite3 nlohmann_json spdlog fmt
  CLI11 imgui stb epoxy libxxhash libzip bullet)

# Runtime data: content, desktop entry, metainfo, icons, copyright and
# changelog. The scripts that make content (content/Sounds, the ads'
# images) stay in the source tree.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorl/content
  COMPONENT Runtime PATTERN Sounds EXCLUDE PATTERN *.py EXCLUDE)
install(FILES ${QUORL_PACKAGING_DIR}/org.example.quorl.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT Runtime)
install(FILES ${QUORL_PACKAGING_DIR}/org.example.quorl.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT Runtime)
install(FILES ${QUORL_PACKAGING_DIR}/quorl.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  COMPONENT Runtime)
# The PNG sizes are drawn from the SVG by packaging/render-icon.
foreach(size 16 32 48 64 128 256)
  install(FILES ${QUORL_PACKAGING_DIR}/icons/${size}x${size}/quorl.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT Runtime)
endforeach()
install(FILES ${QUORL_PACKAGING_DIR}/copyright DESTINATION ${QUORL_DOCDIR} COMPONENT Runtime)

# Debian keeps changelogs compressed, reproducibly (no name or time stamp).
set(QUORL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${QUORL_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${QUORL_PACKAGING_DIR}/changelog > ${QUORL_CHANGELOG_GZ}
  DEPENDS ${QUORL_PACKAGING_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(quorl_changelog ALL DEPENDS ${QUORL_CHANGELOG_GZ})
install(FILES ${QUORL_CHANGELOG_GZ} DESTINATION ${QUORL_DOCDIR} COMPONENT Runtime)

# Man pages from each program's --help (help2man) and the sections of
# packaging/man/<program>.h2m (controls, files, environment, exit status),
# compressed. Without QUORL_MAN_PAGES none are made or installed; with it
# help2man is required.
option(QUORL_MAN_PAGES "Make and install the man pages (needs help2man)" ON)
if(QUORL_MAN_PAGES)
  find_program(QUORL_HELP2MAN help2man REQUIRED)
endif()

# quorl_man_page(TARGET SECTION "one-line description" [COMMANDS])
# COMMANDS: the program is made of command groups; the page documents each
# command (packaging/man/CommandSections.cmake).
function(quorl_man_page target section description)
  if(NOT QUORL_MAN_PAGES OR NOT TARGET ${target})
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(man_dir ${CMAKE_BINARY_DIR}/man)
  set(page ${man_dir}/${name}.${section})
  set(includes --include=${QUORL_PACKAGING_DIR}/man/${name}.h2m)
  set(depends ${target} ${QUORL_PACKAGING_DIR}/man/${name}.h2m)
  set(commands)
  if("COMMANDS" IN_LIST ARGN)
    set(commands COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUT=${man_dir}/${name}-commands.h2m
      -P ${QUORL_PACKAGING_DIR}/man/CommandSections.cmake)
    list(APPEND includes --include=${man_dir}/${name}-commands.h2m)
    list(APPEND depends ${QUORL_PACKAGING_DIR}/man/CommandSections.cmake)
  endif()
  # Run by name from its folder so the usage line says "qn", not a build path.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    ${commands}
    COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${target}>:$ENV{PATH}" SDL_VIDEODRIVER=offscreen
      ${QUORL_HELP2MAN} --no-info --no-discard-stderr --section=${section} --version-string=${PROJECT_VERSION}
      --name=${description} ${includes} --output=${page} ${name}
    COMMAND gzip -9nf ${page}
    DEPENDS ${depends}
    COMMENT "Man page of ${name}"
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT Runtime)
endfunction()

# The headers of a library folder without those of library folders below it.
function(quorl_library_headers dir out)
  file(GLOB_RECURSE headers RELATIVE ${dir} ${dir}/*.h ${dir}/*.hpp ${dir}/*.inl)
  set(own)
  foreach(header ${headers})
    get_filename_component(sub ${header} DIRECTORY)
    set(nested FALSE)
    while(sub)
      if(EXISTS ${dir}/${sub}/CMakeLists.txt)
        set(nested TRUE)
        break()
      endif()
      get_filename_component(sub ${sub} DIRECTORY)
    endwhile()
    if(NOT nested)
      list(APPEND own ${header})
    endif()
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# Makes a library exportable: its own headers are copied from the source tree
# to include/qn/ at their path from the source root (the spelling the build
# uses), the installed target includes that folder, and the private warning
# flags stay in the build. Helper targets of cmake/Dependencies.cmake (wrappers of outside libraries)
# have no headers of ours.
function(quorl_install_library lib)
  get_property(ours GLOBAL PROPERTY QUORL_LIBRARIES)
  if(lib IN_LIST ours)
    get_target_property(dir ${lib} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    quorl_library_headers(${dir} headers)
    foreach(header ${headers})
      get_filename_component(sub ${header} DIRECTORY)
      install(FILES ${dir}/${header} DESTINATION ${QUORL_PACKAGE_INCLUDEDIR}/${rel}/${sub}
        COMPONENT Development)
    endforeach()
    target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${QUORL_PACKAGE_INCLUDEDIR}>)
  endif()

  get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
  if(links)
    list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:quorl_warnings>$" "$<BUILD_INTERFACE:$<LINK_ONLY:quorl_warnings>>")
    set_property(TARGET ${lib} PROPERTY INTERFACE_LINK_LIBRARIES "${links}")
  endif()
  get_target_property(type ${lib} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_features(${lib} PUBLIC cxx_std_20)
  endif()
endfunction()

# The package's libraries: those on QUORL_PACKAGE_FLOORS and every target of
# this tree they link, directly or not.
function(quorl_package_libraries out)
  get_property(libraries GLOBAL PROPERTY QUORL_LIBRARIES)
  set(pending)
  foreach(lib ${libraries})
    get_target_property(dir ${lib} SOURCE_DIR)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    quorl_floor_of(floor "${rel}")
    if(floor IN_LIST QUORL_PACKAGE_FLOORS)
      list(APPEND pending ${lib})
    endif()
  endforeach()
  set(found)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST found)
      continue()
    endif()
    list(APPEND found ${lib})
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link} AND NOT link STREQUAL "quorl_warnings")
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# `libraries` ordered so each comes before the libraries it links (the
# order a static link needs).
function(quorl_link_order libraries out)
  set(order)
  set(visiting)
  function(_quorl_visit lib)
    if(lib IN_LIST order OR lib IN_LIST visiting)
      return()
    endif()
    list(APPEND visiting ${lib})
    set(visiting ${visiting} PARENT_SCOPE)
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST libraries)
        _quorl_visit(${link})
      endif()
    endforeach()
    list(APPEND order ${lib})
    set(order ${order} PARENT_SCOPE)
  endfunction()
  foreach(lib ${libraries})
    _quorl_visit(${lib})
  endforeach()
  list(REVERSE order)
  set(${out} ${order} PARENT_SCOPE)
endfunction()

# qn.pc (qnd.pc for a Debug build): the framework for builds without CMake,
#   g++ -std=c++20 app.cpp $(pkg-config --cflags --libs qn)
# Every library of the package, static, in link order.
function(quorl_pkgconfig_file libraries)
  quorl_link_order("${libraries}" ordered)
  set(libs "-L\${libdir}")
  foreach(lib ${ordered})
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      string(APPEND libs " -l$<TARGET_LINKER_FILE_BASE_NAME:${lib}>")
    endif()
  endforeach()
  list(JOIN QUORL_PKGCONFIG_REQUIRES ", " requires)
  set(pc ${CMAKE_BINARY_DIR}/packaging/qn$<$<CONFIG:Debug>:d>.pc)
  # The prefix from the file's own place, so the installed tree can move.
  file(RELATIVE_PATH up /prefix/${QUORL_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  file(GENERATE OUTPUT ${pc} CONTENT "prefix=\${pcfiledir}/${up}
libdir=\${prefix}/${QUORL_PACKAGE_LIBDIR}
includedir=\${prefix}/${QUORL_PACKAGE_INCLUDEDIR}

Name: QN
Description: The QN game framework with the engine and core libraries it is built on (C++20)
Version: ${PROJECT_VERSION}
Requires: ${requires}
Cflags: -I\${includedir} -DMSGPACK_DEFAULT_API_VERSION=3
Libs: ${libs} -pthread
")
  install(FILES ${pc} DESTINATION ${QUORL_PKGCONFIG_DIR} COMPONENT Development)
endfunction()

function(quorl_install_all)
  foreach(program ${QUORL_PROGRAMS})
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
    endif()
  endforeach()
  quorl_man_page(quorl 6 "one-shot physics puzzle game")
  quorl_man_page(qn 1 "the QN framework's data tool: cipher, save records, wire format, bundles, analytics" COMMANDS)
  quorl_man_page(quorl_solver 1 "play every Quorl stage over a grid of shots")
  quorl_man_page(gameserver 1 "reference game server for the QN network client")
  quorl_man_page(quorl_assetserver 1 "loopback asset-bundle server")

  quorl_package_libraries(libraries)
  foreach(lib ${libraries})
    quorl_install_library(${lib})
  endforeach()
  install(TARGETS ${libraries} EXPORT QNTargets
    ARCHIVE DESTINATION ${QUORL_PACKAGE_LIBDIR} COMPONENT Development
    LIBRARY DESTINATION ${QUORL_PACKAGE_LIBDIR} COMPONENT Development)
  install(EXPORT QNTargets NAMESPACE QN:: DESTINATION ${QUORL_CMAKE_PACKAGE_DIR} COMPONENT Development)
  quorl_pkgconfig_file("${libraries}")
endfunction()
cmake_language(DEFER CALL quorl_install_all)

configure_package_config_file(${QUORL_PACKAGING_DIR}/QNConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/QNConfig.cmake INSTALL_DESTINATION ${QUORL_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/QNConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/QNConfig.cmake ${CMAKE_BINARY_DIR}/packaging/QNConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/QNDependencies.cmake
  DESTINATION ${QUORL_CMAKE_PACKAGE_DIR} COMPONENT Development)
