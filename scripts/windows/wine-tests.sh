#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's tests under Wine, on a virtual display: the test programs through CTest
# (Wine is the build's emulator), a whole job of the command-line program, and the window
# driven to make a video, with a screenshot.
# Usage: wine-tests.sh BUILD-FOLDER (scripts/windows.sh test runs it after the build)
set -euo pipefail
build="${1:?usage: wine-tests.sh BUILD-FOLDER}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-prefix.sh"

prepare_wine_prefix "$build/wine"
# The test programs find Qt's and the runtime's DLLs beside the installed program, and Qt's
# plugins (the image readers, and the offscreen platform of the window's tests) in the prefix
# through QT_PLUGIN_PATH: most tests make no QCoreApplication, so a qt.conf would go unread.
# Wine passes no QT_* variable of the caller on to Windows programs, so it is set in the
# prefix's user environment for the CTest run alone; the program's own runs below find the
# plugins it bundles.
stage="$(find "$build" -maxdepth 1 -type d -name 'vexilo-*-win64' | head -n 1)"
WINEPATH="$(winepath -w "$stage" 2>/dev/null)"
export WINEPATH
plugins="$(winepath -w "$VEXILO_WIN64_PREFIX/plugins" 2>/dev/null)"
# The test programs that make a QCoreApplication read a qt.conf beside them: Qt's own
# translations are those the program bundles.
printf '[Paths]\nPrefix=%s\nPlugins=%s\nTranslations=translations\n' \
  "$(winepath -w "$stage" 2>/dev/null | tr '\\' /)" "$(tr '\\' / <<<"$plugins")" \
  >"$build/tests/qt.conf"

# Each part runs whatever the one before found; the exit status says whether all passed.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  failed=0
  wine reg add "HKCU\\Environment" /v QT_PLUGIN_PATH /d "$4" /f >/dev/null 2>&1
  (cd "$1" && ctest --output-on-failure -j2 --timeout 600) || failed=1
  wine reg delete "HKCU\\Environment" /v QT_PLUGIN_PATH /f >/dev/null 2>&1
  wineserver -w
  bash "$2/wine-job-test.sh" "$3" || failed=1
  bash "$2/wine-window-test.sh" "$3" || failed=1
  exit "$failed"
' sh "$build" "$here" "$stage" "$plugins"
