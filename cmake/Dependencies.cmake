# Every outside library, found once for the whole tree (Debian 12 packages,
# installed by scripts/setup). Modules link the imported targets below.
find_package(PkgConfig REQUIRED)
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  if(QUORL_BENCHMARKS)
    find_package(benchmark REQUIRED)
  endif()
endif()

macro(quorl_find_dependency)
  find_package(${ARGN} REQUIRED)
endmacro()
macro(quorl_find_pkg_module prefix module)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})
endmacro()
include(${CMAKE_CURRENT_LIST_DIR}/QNDependencies.cmake)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# dtl (text diffs, qn/network) is header only and needs no target.
