# The floors of the tree, bottom up, and which folder stands on which. A
# target's floor is the floor of the top folder holding its CMakeLists.txt.
# Nothing links or includes a floor above its own; a lower floor offers a
# hook that an upper one installs at start-up. The configure-time check
# (cmake/Quorl.cmake) and the include scan (tests/layers) both read this file.
#
# The checks floor holds the tests, benchmarks and fuzz targets: they may
# reach every floor. The framework's example consumer stands on the framework
# floor, so it can link and include nothing of the game.
set(QUORL_FLOORS engine core framework game tools checks)

set(QUORL_FOLDER_FLOORS
  engine=engine
  core=core
  framework=framework
  persistence=framework
  devtools=framework
  examples=framework
  app=game
  game=game
  assets=game
  audio=game
  services=game
  ui=game
  tools=tools
  tests=checks
  bench=checks
  fuzz=checks)

# Outside libraries only the engine may link or include: the platform the
# floors above talk to through engine/. Benchmarks may include them, to time
# our code beside the bare library call. Dear ImGui is allowed above the
# engine for developer overlays.
set(QUORL_ENGINE_ONLY_LIBRARIES
  SDL2::SDL2 SDL2::SDL2main SDL2_mixer::SDL2_mixer quorl_bullet CURL::libcurl SQLite::SQLite3 PkgConfig::EPOXY)
# Include spellings of those libraries' headers (regular expressions on the
# text between <> or "").
set(QUORL_ENGINE_ONLY_HEADERS
  "^SDL2?/" "^SDL[_a-z]*\\.h$" "^GL/" "^GLES[0-9]*/" "^EGL/" "^epoxy/" "^glad/" "^curl/" "^sqlite3\\.h$"
  "^btBullet" "^BulletCollision/" "^BulletDynamics/" "^LinearMath/" "^BulletSoftBody/" "^bullet/")

# quorl_floor_of(<out> <path relative to the source root>): the floor name,
# or empty for a path outside every listed folder.
function(quorl_floor_of out path)
  string(REGEX REPLACE "/.*" "" top "${path}")
  set(floor "")
  foreach(pair ${QUORL_FOLDER_FLOORS})
    string(REPLACE "=" ";" kv "${pair}")
    list(GET kv 0 folder)
    list(GET kv 1 name)
    if(folder STREQUAL top)
      set(floor ${name})
    endif()
  endforeach()
  set(${out} "${floor}" PARENT_SCOPE)
endfunction()

# quorl_floor_rank(<out> <floor>): its position bottom up (0 = engine).
function(quorl_floor_rank out floor)
  list(FIND QUORL_FLOORS "${floor}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()
