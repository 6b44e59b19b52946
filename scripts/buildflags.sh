# Sourced by scripts/test and debian/rules (through scripts/package): the
# compiler and linker flags every build of the project shares, Debian's own
# (dpkg-buildflags) with every hardening feature: fortified libc calls, stack
# protector, read-only relocations and immediate binding. One set for both, so
# the packaging test makes its packages from the test build's objects.
# Without debug info, to keep the full test run short on small machines.
# Sets quorl_cmake_flags, the CMake arguments that carry them (and Debian's
# library folder).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
export DEB_CFLAGS_MAINT_STRIP="-g" DEB_CXXFLAGS_MAINT_STRIP="-g"
# Read in the source tree, so its path is the one mapped away (-ffile-prefix-map).
quorl_flag() { (cd "$(dirname "${BASH_SOURCE[0]}")/.." && dpkg-buildflags --get "$1"); }
quorl_cppflags=$(quorl_flag CPPFLAGS)
quorl_cmake_flags=(
  # Libraries, CMake package and pkg-config file in Debian's multiarch folder.
  "-DCMAKE_INSTALL_LIBDIR=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-DNDEBUG"
  "-DCMAKE_C_FLAGS=$quorl_cppflags $(quorl_flag CFLAGS)"
  "-DCMAKE_CXX_FLAGS=$quorl_cppflags $(quorl_flag CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(quorl_flag LDFLAGS)"
  "-DCMAKE_SHARED_LINKER_FLAGS=$(quorl_flag LDFLAGS)"
)
unset quorl_cppflags
unset -f quorl_flag
