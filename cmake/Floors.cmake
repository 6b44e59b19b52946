# The floors of the tree, bottom up. Each floor is one top folder of the same
# name: engine/ (the platform), qn/ (the QN framework), quorl/ (the game),
# tools/. A target's floor is the top folder holding its CMakeLists.txt.
# Nothing links or includes a floor above its own; a lower floor offers a
# hook that an upper one installs at start-up. The configure-time check
# (cmake/Quorl.cmake) and the include scan (tests/layers) both read this file.
set(QUORL_FLOORS engine qn quorl tools)

# Folders outside the floors. The checks (tests, benchmarks, fuzz targets) may
# reach every floor. The framework's example consumer stands on the
# framework's floor, so it can link and include nothing of the game.
set(QUORL_CHECK_FOLDERS tests bench fuzz)
set(QUORL_EXAMPLE_FOLDERS examples)
set(QUORL_EXAMPLE_FLOOR qn)

# Outside libraries only the engine may link or include: the platform the
# floors above talk to through engine/. Benchmarks may include them, to time
# our code beside the bare library call. Dear ImGui is allowed above the
# engine for developer overlays.
set(QUORL_ENGINE_ONLY_LIBRARIES
  SDL2::SDL2 SDL2::SDL2main SDL2_mixer::SDL2_mixer PkgConfig::BULLET CURL::libcurl SQLite::SQLite3 PkgConfig::EPOXY)
# Include spellings of those libraries' headers (regular expressions on the
# text between <> or "").
set(QUORL_ENGINE_ONLY_HEADERS
  "^SDL2?/" "^SDL[_a-z]*\\.h$" "^GL/" "^GLES[0-9]*/" "^EGL/" "^epoxy/" "^glad/" "^curl/" "^sqlite3\\.h$"
  "^btBullet" "^BulletCollision/" "^BulletDynamics/" "^LinearMath/" "^BulletSoftBody/" "^bullet/")

# quorl_floor_of(<out> <path relative to the source root>): the floor name
# ("checks" for tests, benchmarks and fuzz targets), or empty for a path
# outside every floor.
function(quorl_floor_of out path)
  string(REGEX REPLACE "/.*" "" top "${path}")
  set(floor "")
  if(top IN_LIST QUORL_FLOORS)
    set(floor ${top})
  elseif(top IN_LIST QUORL_CHECK_FOLDERS)
    set(floor checks)
  elseif(top IN_LIST QUORL_EXAMPLE_FOLDERS)
    set(floor ${QUORL_EXAMPLE_FLOOR})
  endif()
  set(${out} "${floor}" PARENT_SCOPE)
endfunction()

# quorl_floor_rank(<out> <floor>): its position bottom up (0 = engine); the
# checks stand above every floor.
function(quorl_floor_rank out floor)
  list(FIND QUORL_FLOORS "${floor}" rank)
  if(floor STREQUAL "checks")
    list(LENGTH QUORL_FLOORS rank)
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()
