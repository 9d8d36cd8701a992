#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian's packages: both cross compilers (32- and
# 64-bit Windows), zlib for both, doctest, Wine (32- and 64-bit), Xvfb, xdotool, ImageMagick, a CJK font.
# Safe to run again: it only installs what is missing, and says one line.
set -euo pipefail

CACHE="${QUELLORIN_CACHE:-$HOME/.cache/quellorin-build}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Wine's 32-bit half needs the i386 architecture.
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386

for p in g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
         g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
         libz-mingw-w64-dev doctest-dev cmake ninja-build dpkg-dev \
         xvfb xauth xdotool imagemagick fonts-wqy-microhei wine wine32:i386 wine64 python3; do
  have "$p" || need+=("$p")
done

apt_updated=0
apt_update() { [ "$apt_updated" = 1 ] || { $SUDO apt-get update -qq >/dev/null; apt_updated=1; }; }

if [ "${#need[@]}" -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# minizip for the target comes from Debian's source package, unpacked outside the repository.
if [ ! -f "$CACHE/minizip/unzip.c" ]; then
  src=/etc/apt/sources.list.d/quellorin-debsrc.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    uri=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1 | awk '{print $2}')
    [ -n "$uri" ] || uri=$(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | head -n1 | awk '{print $2}')
    [ -n "$uri" ] || uri=http://deb.debian.org/debian
    suite=$(. /etc/os-release; echo "${VERSION_CODENAME:-bookworm}")
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" "$suite" | $SUDO tee "$src" >/dev/null
    apt_updated=0
  fi
  apt_update
  rm -rf "$CACHE/src"; mkdir -p "$CACHE/src"
  (cd "$CACHE/src" && apt-get source -qq minizip >/dev/null 2>&1)
  dir=$(find "$CACHE/src" -maxdepth 1 -mindepth 1 -type d -name 'minizip*' | head -n1)
  [ -f "$dir/unzip.c" ] || { echo "setup: minizip source not found" >&2; exit 1; }
  rm -rf "$CACHE/minizip"; cp -r "$dir" "$CACHE/minizip"
fi
echo "setup: ready (minizip in $CACHE/minizip)"
