# Every outside library, found once for the whole tree (Debian 12 packages,
# installed by scripts/setup). Modules link the imported targets below.
find_package(PkgConfig REQUIRED)
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  if(QUORL_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
endif()
find_package(Bullet REQUIRED MODULE)
find_package(CLI11 QUIET)

macro(quorl_find_dependency)
  find_package(${ARGN} REQUIRED)
endmacro()
macro(quorl_find_pkg_module prefix module)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})
endmacro()
include(${CMAKE_CURRENT_LIST_DIR}/QNDependencies.cmake)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Bullet through CMake's own module: plain variables, wrapped in one target.
add_library(quorl_bullet INTERFACE)
target_include_directories(quorl_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(quorl_bullet INTERFACE ${BULLET_LIBRARIES})

# CLI11 and dtl are header-only.
add_library(quorl_cli11 INTERFACE)
if(TARGET CLI11::CLI11)
  target_link_libraries(quorl_cli11 INTERFACE CLI11::CLI11)
endif()
add_library(quorl_dtl INTERFACE)
