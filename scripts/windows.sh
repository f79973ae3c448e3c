#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build: cross-compiled here with MinGW-w64 from Debian 12's source packages, and
# tried under Wine.
#   bash scripts/windows.sh             the dependencies, vexilo.exe, the zip and the installer,
#                                       in build-win64/
#   bash scripts/windows.sh deps [N...] only the dependencies (all, or the named ones)
#   bash scripts/windows.sh test        the above, then the test suite under Wine
# The dependencies are kept in ~/.cache/vexilo/win64 (VEXILO_WIN64_CACHE for another folder)
# and built again only when their recipe changes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${VEXILO_WIN64_CACHE:-$HOME/.cache/vexilo}"
prefix="$cache/win64"
toolchain="$root/scripts/windows/mingw-w64.cmake"
jobs="${VEXILO_JOBS:-$(nproc)}"
build="$root/build-win64"
source "$root/scripts/windows/dependencies.sh"
source "$root/scripts/windows/packaging.sh"

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

install_tools() {
  local packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
    cmake ninja-build meson nasm pkg-config dpkg-dev make perl python3 zip
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    googletest nsis wine wine64 xvfb xauth xdotool imagemagick fonts-wqy-microhei ffmpeg
    libheif-examples libimage-exiftool-perl bc
  )
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Source packages come from the archives the machine already uses: a deb-src twin of each
# configured deb822 source, unless some deb-src entry exists.
add_source_entries() {
  if grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local listing
  for listing in /etc/apt/sources.list.d/*.sources; do
    [ -e "$listing" ] || continue
    sed 's/^Types: deb$/Types: deb-src/' "$listing" |
      "${sudo[@]}" tee "/etc/apt/sources.list.d/vexilo-src-$(basename "$listing")" >/dev/null
  done
  if [ -e /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${sudo[@]}" tee /etc/apt/sources.list.d/vexilo-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
}

build_vexilo() {
  export VEXILO_WIN64_PREFIX="$prefix" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
  cmake -S "$root" -B "$build" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DPKG_CONFIG_ARGN=--static \
    -DCMAKE_INSTALL_BINDIR=. -DCMAKE_INSTALL_DATADIR=share -DVEXILO_BUILD_BENCH=OFF >/dev/null
  ninja -C "$build" -j"$jobs" --quiet "$@"
}

command="${1:-build}"
shift || true
case "$command" in
  deps)
    install_tools
    add_source_entries
    build_dependencies "$@"
    ;;
  build | test)
    install_tools
    add_source_entries
    build_dependencies
    if [ "$command" = test ]; then build_vexilo; else build_vexilo vexilo vexilo_console; fi
    package_windows
    if [ "$command" = test ]; then
      bash "$root/scripts/windows/wine-tests.sh" "$build"
    fi
    ;;
  *)
    echo "usage: windows.sh [build | deps [NAME...] | test]" >&2
    exit 2
    ;;
esac
