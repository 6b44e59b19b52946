# Project-wide helpers: one way to declare a library, a test, a benchmark and a
# fuzz target, so every folder builds with the same flags.

add_library(quorl_warnings INTERFACE)
target_compile_options(quorl_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(QUORL_WERROR)
  target_compile_options(quorl_warnings INTERFACE -Werror)
endif()

# Content and tool locations baked into test binaries so they run from any
# working directory.
set(QUORL_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")
set(QUORL_TEST_DATA_DIR "${CMAKE_SOURCE_DIR}/tests/data")

# quorl_library(NAME [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# Without SOURCES the library is header only (an INTERFACE library).
function(quorl_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  # Read by cmake/Install.cmake, which exports the framework's libraries.
  set_property(GLOBAL APPEND PROPERTY QUORL_LIBRARIES ${name})
  if(NOT A_SOURCES)
    # Header-only module.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PRIVATE_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE quorl_warnings ${A_PRIVATE_DEPS})
endfunction()

# quorl_executable(NAME SOURCES ... [DEPS ...])
function(quorl_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE quorl_warnings ${A_DEPS})
endfunction()

# quorl_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# A GoogleTest binary registered test by test with CTest.
function(quorl_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    QUORL_CONTENT_DIR="${QUORL_CONTENT_DIR}"
    QUORL_TEST_DATA_DIR="${QUORL_TEST_DATA_DIR}"
    QUORL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE quorl_warnings ${A_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}")
endfunction()

# quorl_bench(NAME SOURCES ... [DEPS ...])
function(quorl_bench name)
  if(NOT QUORL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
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
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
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
