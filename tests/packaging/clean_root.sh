#!/usr/bin/env bash
# The Debian packages installed as a new user gets them: into a clean Debian
# 12 root (debootstrap --variant=minbase, from this machine's own archive)
# with apt, which fetches their dependencies from the archive. There the game
# runs headless and in a window (on an Xvfb display of this machine) until
# the main game scene is loaded, every tool answers --version, the example
# consumer is built against libqn-dev with CMake (find_package(QN CONFIG))
# and with pkg-config and run against the installed servers; then the
# packages and what apt pulled in for them are purged, and nothing may be
# left.
#   clean_root.sh DEB_DIR WORK_DIR SOURCE_DIR
# Runs as root (chroot, mounts; every mount is undone on exit). The base root
# is cached outside the clone in QUORL_DEBOOTSTRAP_CACHE (default
# /var/cache/quorl-debootstrap), one per archive and day, with the packages
# apt downloaded.
set -euo pipefail
debs=$(cd "$1" && pwd) work=$2 source_dir=$(cd "$3" && pwd)
suite=bookworm
cache=${QUORL_DEBOOTSTRAP_CACHE:-/var/cache/quorl-debootstrap}

fail() { echo "clean-root: $*" >&2; exit 1; }
trap 'echo "clean-root: a command failed at line $LINENO" >&2' ERR
started=$SECONDS
step() { echo "== [$((SECONDS - started)) s] $*"; }
if [ "$(id -u)" -ne 0 ]; then
  echo "clean-root: skipped: needs root (chroot and mounts); CI runs as root"
  exit 77
fi
for tool in debootstrap chroot Xvfb flock python3; do
  command -v "$tool" >/dev/null || fail "needs $tool (scripts/setup installs it)"
done
shopt -s nullglob
packages=("$debs"/*.deb)
[ ${#packages[@]} -gt 0 ] || fail "no .deb files in $debs"

# The machine's own Debian archive and security archive, from its apt sources
# (one-line and deb822 formats).
read -r mirror security < <(python3 - "$suite" <<'EOF'
import glob, re, sys
suite = sys.argv[1]
entries = []  # (uri, suites)
files = glob.glob("/etc/apt/sources.list") + sorted(glob.glob("/etc/apt/sources.list.d/*.list"))
for path in files:
    for line in open(path):
        words = re.sub(r"\[[^\]]*\]", "", line.split("#")[0]).split()
        if len(words) >= 3 and words[0] == "deb":
            entries.append((words[1], words[2:3]))
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in open(path).read().split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if ":" in line and not line.startswith((" ", "#")):
                key, value = line.split(":", 1)
                fields[key.strip().lower()] = value.split()
        if "deb" in fields.get("types", []) and fields.get("enabled", ["yes"])[0] != "no":
            for uri in fields.get("uris", []):
                entries.append((uri, fields.get("suites", [])))
main = next((u for u, s in entries if suite in s), "")
sec = next((u for u, s in entries if suite + "-security" in s), "-")
print(main.rstrip("/"), sec.rstrip("/"))
EOF
)
[ -n "$mirror" ] || fail "no '$suite' archive in /etc/apt/sources.list*"

# --- the cached base root --------------------------------------------------
# Base root: minbase brought up to date from the archive (its updates and
# security suites too), its package lists, and what the checks themselves
# need (a compiler and CMake for the consumer builds).
key="$suite-$(printf '%s' "$mirror" | tr -c 'A-Za-z0-9' '_')-$(date -u +%Y%m%d)"
mkdir -p "$cache/archives"
base=$cache/$key.tar
helpers=(g++ make cmake pkgconf ca-certificates)

mounts=()
xvfb_pid=""
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${mounts[$i]}" 2>/dev/null || true
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
mount_in() { # mount_in ROOT ARGS... TARGET
  local target=${!#}
  mkdir -p "$target"
  mount "${@:2}" && mounts+=("$target")
}
mount_system() { # /proc, /sys, /dev and /dev/pts of a root
  mount_in "$1" -t proc proc "$1/proc"
  mount_in "$1" -t sysfs sys "$1/sys"
  mount_in "$1" --bind /dev "$1/dev"
  mount_in "$1" --bind /dev/pts "$1/dev/pts"
}
unmount_all() {
  cleanup
  mounts=()
}
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games \
  HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
# Packages apt downloaded, kept in the cache (hard links both ways, so runs
# side by side never share apt's own folder).
take_archives() { ln -f "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true; }
keep_archives() {
  local deb
  for deb in "$root"/var/cache/apt/archives/*.deb; do
    [ -e "$cache/archives/${deb##*/}" ] || cp "$deb" "$cache/archives/" || true
  done
}

root=$work/root
unmount_all
# Mounts left by a run that was killed (a timeout) go first; the removal never
# crosses into a mounted file system either way.
{ findmnt -rn -o TARGET | grep -F "$work/" || true; } | sort -r | xargs -r umount -l
rm -rf --one-file-system "$work"
mkdir -p "$work"
(
  trap cleanup EXIT
  flock 9
  if [ ! -f "$base" ]; then
    step "debootstrap --variant=minbase $suite from $mirror (cached as $base)"
    building=$cache/$key.building
    rm -rf --one-file-system "$building"
    debootstrap --variant=minbase "$suite" "$building" "$mirror" > "$cache/$key.log" 2>&1 ||
      { tail -20 "$cache/$key.log" >&2; fail "debootstrap failed (log: $cache/$key.log)"; }
    {
      echo "deb $mirror $suite main"
      echo "deb $mirror $suite-updates main"
      [ "$security" != "-" ] && echo "deb $security $suite-security main"
    } > "$building/etc/apt/sources.list"
    root=$building
    mount_system "$building"
    in_root apt-get update -qq
    take_archives
    in_root apt-get upgrade -y -qq > "$cache/$key.log" 2>&1 ||
      { tail -20 "$cache/$key.log" >&2; fail "apt-get upgrade failed"; }
    in_root apt-get install -y -qq --no-install-recommends "${helpers[@]}" >> "$cache/$key.log" 2>&1 ||
      { tail -20 "$cache/$key.log" >&2; fail "installing ${helpers[*]} failed"; }
    keep_archives
    in_root apt-get clean
    unmount_all
    tar -C "$building" -cf "$base.part" . && mv "$base.part" "$base"
    rm -rf --one-file-system "$building"
    # Downloaded packages unused for a month are superseded versions.
    find "$cache/archives" -name '*.deb' -atime +30 -delete
    # Older bases of this archive are of no further use.
    for old in "$cache/$suite-$(printf '%s' "$mirror" | tr -c 'A-Za-z0-9' '_')"-*.tar; do
      [ "$old" = "$base" ] || rm -f "$old"
    done
  fi
) 9> "$cache/lock"
root=$work/root
mkdir -p "$root"
tar -C "$root" -xf "$base"
# dpkg without a sync per file: the root is thrown away after the run.
echo force-unsafe-io > "$root/etc/dpkg/dpkg.cfg.d/quorl-test-unsafe-io"
mount_system "$root"

# Everything in the root but the files that change on their own (logs, apt's
# and debconf's caches, the package database, temporary files).
snapshot() {
  (cd "$root" && find . -xdev \
    \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./root \
       -o -path ./var/log -o -path ./var/cache/apt -o -path ./var/lib/apt -o -path ./var/cache/debconf \
       -o -path ./var/lib/dpkg -o -path ./var/cache/ldconfig -o -path ./etc/ld.so.cache \) -prune -o -print |
    LC_ALL=C sort)
}
snapshot > "$work/before.txt"

# --- install ------------------------------------------------------------
step "apt-get install ${packages[*]##*/}"
mkdir -p "$root/tmp/debs"
cp "${packages[@]}" "$root/tmp/debs/"
take_archives
names=() recommends=()
for deb in "${packages[@]}"; do
  names+=("$(dpkg-deb --field "$deb" Package)")
  for recommended in $(dpkg-deb --field "$deb" Recommends | tr ',|' '  '); do
    case "$recommended" in quorl* | libqn*) ;; [a-z]*) recommends+=("$recommended") ;; esac
  done
done
# The packages' own recommendations (the Japanese font) but none of their
# dependencies' (which would stay behind: apt keeps what the base system
# recommends); pulled in as dependencies, so the purge takes them away too.
in_root sh -c 'apt-get install -y --no-install-recommends /tmp/debs/*.deb "$@" && { [ $# -eq 0 ] || apt-mark auto "$@"; }' \
  install "${recommends[@]}" > "$work/install.log" 2>&1 ||
  { tail -30 "$work/install.log" >&2; fail "apt-get install failed (log: $work/install.log)"; }
keep_archives
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/install.log"

expect() { # expect LABEL TEXT NEEDLE
  grep -qF -- "$3" <<< "$2" || { printf '%s\n' "$2" >&2; fail "$1: '$3' not in the output above"; }
}

# --- the game -----------------------------------------------------------
step "the game headless, from its installed content"
out=$(in_root sh -c 'cd /tmp && SDL_AUDIODRIVER=dummy quorl --headless --frames 240 --data-dir /tmp/data-headless 2>&1') ||
  { printf '%s\n' "$out" >&2; fail "the headless game failed"; }
expect "headless game" "$out" "content '/usr/share/games/quorl/content'"
expect "headless game" "$out" "MainGame : SceneLoaded"
no_errors() { # no_errors LABEL TEXT: a run that went well logs no error or warning
  ! grep -E '\[(error|warning)\]' <<< "$2" || fail "$1 logged the errors above"
}
no_errors "the headless game" "$out"

step "the game in a window on Xvfb"
mkdir -p "$work/x11"
exec 8> "$work/display"
Xvfb -displayfd 8 -screen 0 720x1280x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=$(head -1 "$work/display")
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
mount_in "$root" --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
out=$(in_root sh -c "cd /tmp && DISPLAY=:$display SDL_AUDIODRIVER=dummy quorl --frames 240 --data-dir /tmp/data-window \
  --screenshot-at 200:/tmp/window.png 2>&1") || { printf '%s\n' "$out" >&2; fail "the game in a window failed"; }
expect "game in a window" "$out" "MainGame : SceneLoaded"
no_errors "the game in a window" "$out"
# A drawn stage, not an empty window: the screenshot has many colours.
colours=$(python3 - "$root/tmp/window.png" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, width, height = 8, b"", 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = len(raw) // height
print(len({raw[row * stride + 1 + i:row * stride + 4 + i] for row in range(0, height, 7)
           for i in range(0, stride - 4, 3 * 7)}))
EOF
)
[ "$colours" -ge 20 ] || fail "the window's screenshot has $colours colours: nothing was drawn"
echo "window screenshot: $colours colours"

# --- the tools ------------------------------------------------------------
step "every tool's --version"
for tool in qn quorl_solver quorl-gameserver quorl-assetserver quorl; do
  out=$(in_root "$tool" --version 2>&1) || fail "$tool --version failed: $out"
  [ "$out" = "$tool $(dpkg-deb --field "${packages[0]}" Version)" ] || fail "$tool --version says '$out'"
  echo "$out"
done

# --- the development package ---------------------------------------------
step "the example consumer against libqn-dev: find_package(QN CONFIG)"
cp -r "$source_dir/examples/qn_consumer" "$root/tmp/consumer"
in_root sh -c 'cmake -S /tmp/consumer -B /tmp/consumer-build -DCMAKE_BUILD_TYPE=Release > /tmp/consumer.log 2>&1 &&
  cmake --build /tmp/consumer-build -j 2 >> /tmp/consumer.log 2>&1' ||
  { tail -30 "$root/tmp/consumer.log" >&2; fail "the CMake consumer build failed"; }
step "the same consumer with pkg-config"
in_root sh -c 'g++ -std=c++20 -O1 -o /tmp/consumer-pc /tmp/consumer/main.cpp $(pkg-config --cflags --libs qn)' \
  > "$work/pkgconfig.log" 2>&1 || { tail -30 "$work/pkgconfig.log" >&2; fail "the pkg-config consumer build failed"; }
step "both consumers against the installed servers"
cp -r "$source_dir/tests/data/assetbundle/src" "$root/tmp/bundle-sources"
cp "$source_dir/tests/examples/run_consumer.sh" "$root/tmp/run_consumer.sh"
for consumer in /tmp/consumer-build/qn_consumer /tmp/consumer-pc; do
  out=$(in_root bash /tmp/run_consumer.sh "$consumer" /usr/bin/quorl-gameserver /usr/bin/quorl-assetserver \
    /usr/bin/qn /tmp/bundle-sources /tmp/run-"${consumer##*/}" 2>&1) || { printf '%s\n' "$out" >&2; fail "$consumer failed"; }
  expect "$consumer" "$out" "all steps ok"
  echo "$consumer: $(tail -1 <<< "$out")"
done

# --- purge ----------------------------------------------------------------
step "apt-get purge ${names[*]} and what was pulled in for them"
in_root apt-get purge -y -qq "${names[@]}" > "$work/purge.log" 2>&1 ||
  { tail -30 "$work/purge.log" >&2; fail "apt-get purge failed"; }
in_root apt-get autoremove --purge -y -qq >> "$work/purge.log" 2>&1 ||
  { tail -30 "$work/purge.log" >&2; fail "apt-get autoremove failed"; }
for name in "${names[@]}"; do
  ! in_root dpkg-query -W -f='${Status}\n' "$name" 2>/dev/null | grep -q . ||
    fail "$name is still known to dpkg: $(in_root dpkg-query -W -f='${Status}' "$name")"
done
snapshot > "$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt" > "$work/left.txt"; then
  cat "$work/left.txt" >&2
  fail "the root differs from before the install (above: < gone, > left)"
fi
echo "nothing left: $(wc -l < "$work/before.txt") paths as before the install"

unmount_all
rm -rf --one-file-system "$root"
echo "clean root: all steps ok in $((SECONDS - started)) s"
