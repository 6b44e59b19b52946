# Project-wide helpers: one way to declare a library, a test, a benchmark and a
# fuzz target, so every folder builds with the same flags, spells headers from
# the one source root, and stays on its floor (cmake/Floors.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/Floors.cmake)

add_library(quorl_warnings INTERFACE)
target_compile_options(quorl_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(QUORL_WERROR)
  target_compile_options(quorl_warnings INTERFACE -Werror)
endif()

# Content and tool locations baked into test binaries so they run from any
# working directory.
set(QUORL_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")
set(QUORL_TEST_DATA_DIR "${CMAKE_SOURCE_DIR}/tests/data")

# quorl_include_root(<target> <PUBLIC|PRIVATE|INTERFACE>)
# Every header is spelled by its path from the source root
# ("engine/core/Object.h", "qn/network/NetworkManager.h", "tests/..."), so an
# editor and a reader find it where it lives. Which headers a target may
# include is the include scan's rule (tests/layers), which links are allowed
# the configure-time check's (below).
function(quorl_include_root target scope)
  target_include_directories(${target} ${scope} "$<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>")
endfunction()

# quorl_library(NAME [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# Without SOURCES the library is header only (an INTERFACE library).
function(quorl_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  # Read by cmake/Install.cmake, which exports the framework's libraries.
  set_property(GLOBAL APPEND PROPERTY QUORL_LIBRARIES ${name})
  if(NOT A_SOURCES)
    # Header-only module.
    add_library(${name} INTERFACE)
    add_library(QN::${name} ALIAS ${name})
    quorl_include_root(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PRIVATE_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  add_library(QN::${name} ALIAS ${name})
  quorl_include_root(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE quorl_warnings ${A_PRIVATE_DEPS})
endfunction()

# quorl_executable(NAME SOURCES ... [DEPS ...])
function(quorl_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  quorl_include_root(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE quorl_warnings ${A_DEPS})
  # Every program answers --version with the project's version.
  target_compile_definitions(${name} PRIVATE QUORL_VERSION="${PROJECT_VERSION}")
endfunction()

# quorl_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# A GoogleTest binary registered test by test with CTest.
function(quorl_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  quorl_include_root(${name} PRIVATE)
  target_compile_definitions(${name} PRIVATE
    QUORL_CONTENT_DIR="${QUORL_CONTENT_DIR}"
    QUORL_TEST_DATA_DIR="${QUORL_TEST_DATA_DIR}"
    QUORL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE quorl_warnings ${A_DEPS} GTest::gmock GTest::gtest_main)
  # Programs above the engine start with the framework's hooks installed (its
  # configuration feeding the log and the save records), as the game and the
  # tools do in main; the tests of those floors start the same way.
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT rel MATCHES "^tests/(engine|layers)(/|$)")
    target_link_libraries(${name} PRIVATE tests_qn_startup)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}")
endfunction()

# quorl_bench(NAME SOURCES ... [DEPS ...])
function(quorl_bench name)
  if(NOT QUORL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  quorl_include_root(${name} PRIVATE)
  target_compile_definitions(${name} PRIVATE QUORL_CONTENT_DIR="${QUORL_CONTENT_DIR}")
  target_link_libraries(${name} PRIVATE quorl_warnings ${A_DEPS} benchmark::benchmark_main)
endfunction()

# quorl_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS dir])
# With QUORL_FUZZ (clang) a libFuzzer binary; otherwise a replay driver that
# runs every file of the corpus once as a CTest test, so the corpus stays green.
function(quorl_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(QUORL_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    if(A_CORPUS)
      add_test(NAME ${name}.corpus COMMAND ${name} ${A_CORPUS})
    endif()
  endif()
  quorl_include_root(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE quorl_warnings ${A_DEPS})
endfunction()

# Adds every folder below the given roots that has a CMakeLists.txt, parents
# before children. Module CMakeLists files never call add_subdirectory.
function(quorl_add_module_folders)
  foreach(root ${ARGN})
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}"
      "${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt" "${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt")
    list(SORT lists)
    foreach(list_file ${lists})
      get_filename_component(dir "${list_file}" DIRECTORY)
      add_subdirectory(${dir})
    endforeach()
  endforeach()
endfunction()

# Configuring fails on a link that runs up the floors, or on a platform
# library linked above the engine: checked over every target of the tree
# once all folders are read (the links may name targets defined later).
function(quorl_check_floors)
  set(problems "")
  set(dirs "${CMAKE_SOURCE_DIR}")
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    get_property(dir_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${subdirs})
    list(APPEND targets ${dir_targets})
  endwhile()
  foreach(target ${targets})
    _quorl_target_floor(floor where ${target})
    if(NOT floor OR floor STREQUAL "checks")
      continue()
    endif()
    quorl_floor_rank(rank ${floor})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(NOT TARGET "${dep}")
        continue()
      endif()
      if(dep IN_LIST QUORL_ENGINE_ONLY_LIBRARIES AND NOT floor STREQUAL "engine")
        list(APPEND problems
          "${target} (${floor} floor, ${where}) links ${dep}, which only the engine may use: call engine/ instead")
        continue()
      endif()
      get_target_property(aliased "${dep}" ALIASED_TARGET)
      if(aliased)
        set(dep "${aliased}")
      endif()
      _quorl_target_floor(dep_floor dep_where "${dep}")
      if(dep_floor)
        quorl_floor_rank(dep_rank ${dep_floor})
        if(dep_rank GREATER rank)
          list(APPEND problems
            "${target} (${floor} floor, ${where}) links ${dep} (${dep_floor} floor, ${dep_where}), a floor above its own: offer a hook on the ${floor} floor and install it from above")
        endif()
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(REMOVE_DUPLICATES problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Floor check (cmake/Floors.cmake) failed:\n  ${text}")
  endif()
endfunction()

# The floor of a target from its folder; empty for imported and outside targets.
function(_quorl_target_floor out_floor out_where target)
  get_target_property(imported ${target} IMPORTED)
  set(floor "")
  set(rel "")
  if(NOT imported)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
    if(NOT rel MATCHES "^\\.\\.")
      quorl_floor_of(floor "${rel}")
    endif()
  endif()
  set(${out_floor} "${floor}" PARENT_SCOPE)
  set(${out_where} "${rel}" PARENT_SCOPE)
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL quorl_check_floors)
