#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole command-line job of the Windows program under Wine, as a user on a Chinese system
# would run it: a picture folder whose name is Chinese and has a space, JPEG, PNG and HEIC
# photos among them one portrait photo that is stored on its side with an EXIF orientation,
# and a song with a Chinese name. The video must be H.264 High, 1080 x 1920, 25 fps, with
# AAC sound, the photos upright and in name order. Prints the job's time.
# Usage: wine-job-test.sh STAGE-FOLDER (the unpacked zip); WINEPREFIX set, a display running.
set -euo pipefail
stage="${1:?usage: wine-job-test.sh STAGE-FOLDER}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
pictures="$scratch/图片/2024 春节"
song="$scratch/我们的歌 (现场版).mp3"
mkdir -p "$pictures"

lavfi() {  # lavfi SOURCE FILE: one frame of a lavfi source
  ffmpeg -nostdin -loglevel error -f lavfi -i "$1" -frames:v 1 "$2"
}
# Four pictures of four colours, named so that name order is 1 to 4.
lavfi "color=c=red:size=1600x1200" "$pictures/01 红.jpg"
lavfi "color=c=lime:size=900x1200" "$scratch/green.png"
cp "$scratch/green.png" "$pictures/02 绿.png"
lavfi "color=c=blue:size=1200x1600" "$scratch/blue.png"
heif-enc -q 90 -o "$pictures/03 蓝.heic" "$scratch/blue.png" >/dev/null
# Stored 1600 x 800 on its side: the left half yellow, the right half magenta; turned upright
# (a quarter turn clockwise) yellow is on top.
lavfi "color=c=yellow:size=800x800" "$scratch/left.png"
lavfi "color=c=magenta:size=800x800" "$scratch/right.png"
convert "$scratch/left.png" "$scratch/right.png" +append "$pictures/04 竖.jpg"
exiftool -q -overwrite_original -n -Orientation=6 "$pictures/04 竖.jpg"
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=20" -q:a 4 "$song"

win() { winepath -w "$1" 2>/dev/null; }
work="$scratch/工作 folder"
start=$(date +%s.%N)
video=$(wine "$stage/vexilo.com" --working-folder "$(win "$work")" --pictures "$(win "$pictures")" \
  --seconds 8 --portrait --music "$(win "$song")" | tail -n 1 | tr -d '\r')
end=$(date +%s.%N)
echo "job: $(echo "$end - $start" | bc) s"
file="$(winepath -u "$video" 2>/dev/null)"
[ -f "$file" ] || { echo "no video at $video"; exit 1; }

facts=$(ffprobe -v error -show_entries stream=codec_name,profile,width,height,avg_frame_rate \
  -of csv=p=0 "$file")
echo "$facts"
grep -qx "h264,High,1080,1920,25/1" <<<"$facts" || { echo "not H.264 High 1080x1920 25 fps"; exit 1; }
grep -q "^aac," <<<"$facts" || { echo "no AAC sound"; exit 1; }

# colour_at SECONDS Y: the mean colour (R G B) of a 40 x 40 patch at the frame's centre
# column and height Y.
colour_at() {
  ffmpeg -nostdin -loglevel error -ss "$1" -i "$file" -frames:v 1 \
    -vf "crop=40:40:520:$2,scale=1:1" -f rawvideo -pix_fmt rgb24 - | od -An -tu1 | xargs
}
near() {  # near "R G B" "R G B": each within 40 levels
  local a=($1) b=($2) i
  for i in 0 1 2; do
    [ $((a[i] > b[i] ? a[i] - b[i] : b[i] - a[i])) -le 40 ] || return 1
  done
}
# The pictures' order by the colour at each picture's first frame (each is shown at least
# one second, in name order, the extra seconds spread at random).
seen=""
for second in $(seq 0 7); do
  colour=$(colour_at "$second.5" 560)
  for named in "red:255 0 0" "lime:0 255 0" "blue:0 0 255" "yellow:255 255 0"; do
    if near "$colour" "${named#*:}" && [[ "$seen" != *"${named%%:*}" ]]; then
      seen="$seen ${named%%:*}"
    fi
  done
done
echo "order:$seen"
[ "$seen" = " red lime blue yellow" ] || { echo "not in name order"; exit 1; }
# The portrait photo upright: yellow above magenta at its last second.
top=$(colour_at 7.5 560)
bottom=$(colour_at 7.5 1320)
near "$top" "255 255 0" && near "$bottom" "255 0 255" ||
  { echo "the portrait photo is not upright: top $top, bottom $bottom"; exit 1; }
echo "wine job: 1 passed, 0 failed"
