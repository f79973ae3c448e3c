#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the built tree and checks what it holds and depends on.
# Usage: debian_package_test.sh BUILD-FOLDER VERSION   (the package's, with its revision)
set -euo pipefail
build="$1"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >/dev/null
debs=("$scratch"/vexilo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single vexilo_*.deb was made"
deb="${debs[0]}"

[ "$(dpkg-deb --field "$deb" Package)" = vexilo ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "version is not $version"

contents="$(dpkg-deb --contents "$deb")"
for file in ./usr/bin/vexilo ./usr/share/applications/vexilo.desktop \
    ./usr/share/icons/hicolor/scalable/apps/vexilo.svg ./usr/share/vexilo/backpic.png \
    ./usr/share/metainfo/io.github.vexilo.vexilo.metainfo.xml ./usr/share/man/man1/vexilo.1.gz \
    ./usr/share/doc/vexilo/copyright ./usr/share/doc/vexilo/changelog.gz \
    ./usr/share/doc/vexilo/changelog.Debian.gz ./usr/share/vexilo/translations/vexilo_en.qm \
    ./usr/share/vexilo/translations/vexilo_zh_CN.qm; do
    grep -qE " $file\$" <<<"$contents" || fail "$file is missing from the package"
done

# Each dependency alone, without its version: "libqt6core6 (>= 6.4.0)" -> "libqt6core6".
depends="$(dpkg-deb --field "$deb" Depends | sed 's/ *([^)]*)//g; s/, */\n/g')"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libopencv-core406 \
    libavformat59 libavcodec59 libswscale6 libavutil57 ffmpeg fonts-wqy-microhei \
    qt6-translations-l10n; do
    grep -qx "$package" <<<"$depends" || fail "Depends does not name $package: $depends"
done
# The decoders of HEIC and AVIF, in libheif1 itself up to 1.15 and in its plugins since.
raw_depends="$(dpkg-deb --field "$deb" Depends)"
for decoder in libde265 dav1d; do
    grep -qF "libheif-plugin-$decoder | libheif1 (<< 1.16)" <<<"$raw_depends" ||
        fail "Depends does not bring libheif's $decoder decoder: $raw_depends"
done
grep -qx libheif1 <<<"$depends" || fail "Depends does not name libheif1: $depends"
# FFmpeg's libraries write the video: OpenCV's video module is not needed.
! grep -qx libopencv-videoio406 <<<"$depends" || fail "Depends names libopencv-videoio406: $depends"

# Debian's own judge: no error and no warning (the package's overrides, with their reasons, are
# in data/lintian-overrides).
command -v lintian >/dev/null || fail "no lintian (scripts/install-deps.sh installs it)"
lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian finds errors or warnings"; }
echo "debian package: ok"
