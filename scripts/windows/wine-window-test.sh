#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program's window under Wine, as a Chinese user would use it: the folder chosen in
# the system's folder dialog, 3 seconds typed, the job started with the keyboard, in a working
# folder with a Chinese name. Passes when
# the video is kept in the working folder's videos/; the screen while the video is made is
# saved as window-wine-zh.png in the build folder.
# Usage: wine-window-test.sh STAGE-FOLDER; WINEPREFIX set, a display running (DISPLAY).
set -euo pipefail
stage="${1:?usage: wine-window-test.sh STAGE-FOLDER}"
shot="$(dirname "$stage")/window-wine-zh.png"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
pictures="$scratch/图片 2024"
mkdir -p "$pictures"
for colour in red lime blue; do
  ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc2=size=1600x1200" \
    -vf "drawbox=c=$colour:t=fill:w=400:h=300" -frames:v 1 "$pictures/$colour.jpg"
done
work="$scratch/工作"

# Chinese for the program; the host's UTF-8 for Wine's own conversions of names, whether or not
# the host has a Chinese locale.
LANG=zh_CN.UTF-8 LC_CTYPE=C.UTF-8 wine "$stage/vexilo.exe" --working-folder "$(winepath -w "$work" 2>/dev/null)" &
program=$!
keys() { sleep 1.5; xdotool key --delay 150 "$@"; }
window=$(xdotool search --sync --name "^Vexilo\$" | head -n 1)
sleep 3
# Without a window manager nothing gives the window the keyboard: a click on ls1 does. Tab then
# goes row by row: ls2, b1, b8, e1.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 20)) $((Y + 40)) click 1
keys Tab Tab space # b1: the folder dialog
sleep 3
xdotool type --delay 120 "$(winepath -w "$pictures" 2>/dev/null)"
keys Return
sleep 2
keys Return # the folder itself, not one inside it
window=$(xdotool search --name "^Vexilo\$" | head -n 1)
xdotool windowfocus "$window" 2>/dev/null || true
keys Tab Tab ctrl+a
xdotool type 3 # e1
keys Return # Enter in e1 starts the job
sleep 4
import -window root "$shot"
for _ in $(seq 60); do
  compgen -G "$work/videos/*.mp4" >/dev/null && break
  sleep 1
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
if compgen -G "$work/videos/*.mp4" >/dev/null; then
  echo "wine window: 1 passed, 0 failed"
else
  echo "wine window: 0 passed, 1 failed (no video in $work/videos; the screen is in $shot)"
  exit 1
fi
