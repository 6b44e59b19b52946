# Every outside library, found once for the whole tree (Debian 12 packages,
# installed by scripts/setup). Modules link the imported targets below.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(Bullet REQUIRED MODULE)
find_package(glm REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(msgpack REQUIRED CONFIG PATHS /usr/lib/x86_64-linux-gnu/cmake/msgpackc-cxx NO_DEFAULT_PATH)
find_package(CLI11 QUIET)
find_package(spdlog REQUIRED)

pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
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
