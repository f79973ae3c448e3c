#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package build-package/vexilo_<version>-<revision>_<arch>.deb, to be
# installed with
#   sudo apt install ./build-package/vexilo_*.deb
# It builds only what the package holds (no tests, no benchmark), in a build folder of its own
# with Debian's build flags, and leaves build/ to development.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"

bash "$root/scripts/install-deps.sh"
# Debian's hardening and optimisation flags (CXXFLAGS, LDFLAGS, ...), as a Debian build has them.
eval "$(dpkg-buildflags --export=sh)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DVEXILO_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" --quiet
cd "$build"
rm -f vexilo_*.deb
cpack -G DEB >/dev/null
ls "$build"/vexilo_*.deb
