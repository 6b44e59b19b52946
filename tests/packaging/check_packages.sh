#!/usr/bin/env bash
# Checks of the Debian packages in DEB_DIR (scripts/package's output):
#   check_packages.sh lintian   DEB_DIR WORK  lintian --pedantic; errors and warnings fail
#   check_packages.sh hardening DEB_DIR WORK BUILD_DIR
#                                             hardening-check on every program and shared library:
#                                             PIE, stack protector, fortify, relro, bindnow (Debian
#                                             12's dpkg-buildflags; its hardening=+all has no
#                                             control-flow protection, which is not checked)
#   check_packages.sh appstream DEB_DIR WORK  appstreamcli validate on the metainfo
# Prints the tool's report either way.
set -euo pipefail
check=$1 debs=$2 work=$3
shopt -s nullglob
packages=("$debs"/*.deb)
[ ${#packages[@]} -gt 0 ] || { echo "no .deb files in $debs" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

unpack() {
  local deb
  for deb in "${packages[@]}"; do dpkg-deb -x "$deb" "$work/root"; done
}

case "$check" in
  lintian)
    changes=("$debs"/*.changes)
    [ ${#changes[@]} -eq 1 ] || { echo "expected one .changes file in $debs" >&2; exit 1; }
    # lintian's helpers leave their scratch files in TMPDIR: give them one of
    # the check's own, removed with the work folder.
    mkdir -p "$work/tmp"
    TMPDIR="$work/tmp" lintian --pedantic --display-experimental --fail-on error,warning "${changes[0]}"
    rm -rf "$work/tmp"
    echo "lintian: no errors or warnings"
    ;;
  hardening)
    # The build's compiler flags (its CMakeCache.txt), when BUILD_DIR is given.
    build_flags=$(grep -h '^CMAKE_CXX_FLAGS:' "${4:-/nonexistent}/CMakeCache.txt" 2>/dev/null || true)
    unpack
    count=0
    while IFS= read -r -d '' file; do
      case "$(file --brief --mime-type "$file")" in
        application/x-pie-executable | application/x-executable | application/x-sharedlib)
          if ! report=$(hardening-check --nocfprotection "$file"); then
            # "only unprotected functions found": none of the binary's calls
            # has a size known when compiling (they are all in inlined
            # standard-library code), which hardening-check cannot tell from
            # a build without fortify. The build's flags show fortify is on.
            grep -q "Fortify Source functions: no, only unprotected functions found" <<< "$report" &&
              hardening-check --nocfprotection --nofortify --quiet "$file" > /dev/null &&
              grep -q -- "-D_FORTIFY_SOURCE=2" <<< "$build_flags" ||
              { echo "$report"; echo "hardening-check fails on $file" >&2; exit 1; }
            report="$report"$'\n'" (fortify: compiled with -D_FORTIFY_SOURCE=2, no call of a known size)"
          fi
          echo "$report"
          count=$((count + 1)) ;;
      esac
    done < <(find "$work/root" -type f -print0 | sort -z)
    [ "$count" -gt 0 ] || { echo "no programs in the packages" >&2; exit 1; }
    echo "hardening-check: $count binaries pass"
    ;;
  appstream)
    unpack
    metainfo=("$work"/root/usr/share/metainfo/*.xml)
    [ ${#metainfo[@]} -gt 0 ] || { echo "no AppStream metainfo in the packages" >&2; exit 1; }
    appstreamcli validate --no-net --pedantic --explain "${metainfo[@]}"
    ;;
  *)
    echo "check_packages.sh: unknown check '$check' (lintian, hardening or appstream)" >&2
    exit 2 ;;
esac
