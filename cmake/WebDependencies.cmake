# The outside libraries of the browser build (emscripten), under the same
# target names as the desktop's Debian packages, so module CMakeLists files
# read the same on both. Compiled libraries come from the prefix that
# scripts/web-deps builds from Debian's source packages (QUORL_WEB_DEPS);
# header-only ones (GLM, JSON, msgpack, spdlog/fmt, CLI11, stb, dtl) are
# Debian's installed headers, architecture-independent, linked into one
# folder so the rest of /usr/include stays out of the browser's compile.
if(NOT QUORL_WEB_DEPS OR NOT EXISTS "${QUORL_WEB_DEPS}/.complete")
  message(FATAL_ERROR "QUORL_WEB_DEPS must name the library prefix scripts/web-deps built "
                      "(got '${QUORL_WEB_DEPS}'): run scripts/web, which builds it first")
endif()
set(web_lib "${QUORL_WEB_DEPS}/lib")
set(web_inc "${QUORL_WEB_DEPS}/include")

set(web_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(entry glm nlohmann msgpack.hpp msgpack spdlog fmt CLI stb dtl)
  if(NOT EXISTS "${web_headers}/${entry}")
    file(CREATE_LINK "/usr/include/${entry}" "${web_headers}/${entry}" SYMBOLIC)
  endif()
endforeach()

# QUORL_WEB_DEBUG: runtime checks and function names in stack traces.
option(QUORL_WEB_DEBUG "Browser build with emscripten's assertions and function names" OFF)
if(QUORL_WEB_DEBUG)
  add_link_options(-sASSERTIONS=2 --profiling-funcs)
endif()

# Exceptions on in every object (the game throws and catches).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

function(quorl_web_library name)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES;DEFINES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${A_LIBS})
    list(APPEND libs "${web_lib}/lib${lib}.a")
  endforeach()
  target_link_libraries(${name} INTERFACE ${libs} ${A_LINK})
  target_include_directories(${name} SYSTEM INTERFACE ${A_INCLUDES})
  target_compile_definitions(${name} INTERFACE ${A_DEFINES})
endfunction()

quorl_web_library(Threads::Threads)
quorl_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES "${web_inc}/SDL2" "${web_inc}")
quorl_web_library(SDL2::SDL2main)
quorl_web_library(SDL2_mixer::SDL2_mixer LIBS SDL2_mixer LINK SDL2::SDL2 INCLUDES "${web_inc}/SDL2")
quorl_web_library(glm::glm INCLUDES "${web_headers}")
quorl_web_library(OpenSSL::Crypto LIBS crypto INCLUDES "${web_inc}")
quorl_web_library(ZLIB::ZLIB LIBS z INCLUDES "${web_inc}")
quorl_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES "${web_inc}")
quorl_web_library(nlohmann_json::nlohmann_json INCLUDES "${web_headers}")
quorl_web_library(msgpackc-cxx INCLUDES "${web_headers}" DEFINES MSGPACK_DEFAULT_API_VERSION=3 MSGPACK_NO_BOOST)
quorl_web_library(spdlog::spdlog INCLUDES "${web_headers}" DEFINES SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY=1)
quorl_web_library(PkgConfig::IMGUI LIBS imgui INCLUDES "${web_inc}/imgui")
# stb is headers with their code inside: compiled once here.
add_library(quorl_web_stb STATIC "${CMAKE_SOURCE_DIR}/engine/platform/web/StbImplementation.c")
target_include_directories(quorl_web_stb SYSTEM PUBLIC "${web_headers}/stb")
target_compile_options(quorl_web_stb PRIVATE -w)
quorl_web_library(PkgConfig::STB LINK quorl_web_stb)
# The engine's GL: WebGL 2 from emscripten's own OpenGL ES 3 library.
quorl_web_library(PkgConfig::EPOXY LINK -sUSE_WEBGL2=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
quorl_web_library(PkgConfig::XXHASH LIBS xxhash INCLUDES "${web_inc}")
quorl_web_library(PkgConfig::LIBZIP LIBS zip LINK ZLIB::ZLIB INCLUDES "${web_inc}")

quorl_web_library(PkgConfig::BULLET INCLUDES "${web_inc}/bullet"
  LINK "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")
# Header only: CLI11 (a target) and dtl (its include folder).
quorl_web_library(CLI11::CLI11 INCLUDES "${web_headers}")
include_directories(SYSTEM "${web_headers}")

# What libc++ 13 of the browser toolchain lacks of C++20 (defined only there).
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/engine/platform/web/LibcxxCompat.h")
# <coroutine>, which that libc++ has only under experimental/.
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/engine/platform/web/include")
