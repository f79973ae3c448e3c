#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and starts the window in the working folder (default: workspace/), which
# the program prepares with its template and a link to ffmpeg.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
workspace="${1:-$root/workspace}"

bash "$root/scripts/build.sh"
bash "$root/scripts/prepare-workspace.sh" "$workspace"
exec "$root/build/src/vexilo" --working-folder "$workspace"
