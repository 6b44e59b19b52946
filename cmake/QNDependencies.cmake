# The outside libraries the engine, core and framework libraries link (Debian
# 12 packages). Read twice: by this build (cmake/Dependencies.cmake) and by
# QNConfig.cmake in projects that use the installed QN package. The includer
# defines quorl_find_dependency(<package> [args]) and
# quorl_find_pkg_module(<prefix> <module>) (an imported PkgConfig::<prefix>).
quorl_find_dependency(Threads)
quorl_find_dependency(SDL2)
quorl_find_dependency(SDL2_mixer)
quorl_find_dependency(glm)
quorl_find_dependency(OpenSSL)
quorl_find_dependency(ZLIB)
quorl_find_dependency(CURL)
quorl_find_dependency(SQLite3)
quorl_find_dependency(nlohmann_json)
# The C++ half of msgpack (target msgpackc-cxx): its config file has the C
# library's name, so the folder is named to tell the two apart.
quorl_find_dependency(msgpack-cxx CONFIG NAMES msgpackc-cxx CONFIGS msgpack-config.cmake)
quorl_find_dependency(spdlog)
quorl_find_dependency(CLI11 CONFIG)

quorl_find_pkg_module(IMGUI imgui)
quorl_find_pkg_module(STB stb)
quorl_find_pkg_module(EPOXY epoxy)
quorl_find_pkg_module(XXHASH libxxhash)
quorl_find_pkg_module(LIBZIP libzip)
quorl_find_pkg_module(BULLET bullet)
