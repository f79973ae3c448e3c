#!/usr/bin/env bash
# Builds the Debian package build/vexilo_<version>_<arch>.deb, to be installed with
#   sudo apt install ./build/vexilo_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/build.sh"
cd "$root/build"
cpack -G DEB
