#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the pictures of doc/screenshots/ from the built program (build/src/vexilo):
#   window-en.png, window-zh.png  the window while a video is made, under LANG=en_US.UTF-8 and
#                                 LANG=zh_CN.UTF-8, on a virtual display (Xvfb), driven by
#                                 keys through xdotool;
#   video-frames.jpg              one frame of each picture of a 5 s portrait video;
#   effect-frames.jpg             a plain frame, a crossfade's and a zoom's, from two photographs
#                                 of Debian's mate-backgrounds package (GPL-2+), fetched with
#                                 apt-get download, not installed;
#   caption-frames.jpg            frames with words: a landscape video with a title, Chinese and
#                                 English captions from captions.txt, a photo's own EXIF
#                                 description and the dates taken, and a portrait one, from
#                                 photographs of the same package (exiftool writes the EXIF).
# Needs xvfb, xdotool and imagemagick besides what scripts/install-deps.sh installs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$root/build/src/vexilo"
out="$root/doc/screenshots"
scratch="$(mktemp -d /tmp/vxXXXX)"  # a short path: the window shows it
mkdir -p "$scratch/Pictures" "$scratch/Music" "$out"
trap 'rm -rf "$scratch"' EXIT

bash "$root/scripts/prepare-workspace.sh" "$scratch/samples" >/dev/null
mv "$scratch/samples/sample-pictures" "$scratch/Pictures/trip"
mv "$scratch/samples/sample-song.mp3" "$scratch/Music/song.mp3"

# One shot: the folder and the music chosen through the file dialogs, 5 seconds typed, two
# effects ticked, the job started, and the screen taken while the video is encoded. The keys
# follow the window's focus chain, row by row: ls1, ls2, b1, b8, e1, r1, r2, b2, the effects
# (an active window's Tab passes over r2; without a window manager the window is not active
# again once a dialog has closed). The
# window's remembered settings live in the scratch folder, so that every shot starts with the
# effects off and the user's own settings stay untouched.
shoot() {  # shoot LANG FILE
    xvfb-run -a -s '-screen 0 1280x900x24' bash -c '
        set -euo pipefail
        env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" XDG_CONFIG_HOME="$3/config" "$2" \
            --working-folder "$3/work" >/dev/null 2>&1 &
        pid=$!
        keys() { sleep 1.5; xdotool key --delay 150 "$@"; }
        # Without a window manager nothing gives the window the keyboard: a click on ls1 does.
        xdotool search --sync --name "^Vexilo\$" >/dev/null
        sleep 1; xdotool mousemove 20 60 click 1
        keys Tab Tab space                                   # b1: the folder dialog
        sleep 1; xdotool type --delay 20 "$3/Pictures/trip"; keys Return Return
        keys Tab space                                       # b8: the music dialog
        sleep 1; xdotool type --delay 20 "$3/Music/song.mp3"; keys Return
        keys Tab ctrl+a; xdotool type 5                      # e1
        keys Tab Tab Tab Tab space Tab Tab space             # crossfade, fade-out
        keys shift+Tab shift+Tab shift+Tab space             # b2: start
        sleep 4
        import -window root "$4"
        kill "$pid"; wait "$pid" 2>/dev/null || true
    ' shoot "$1" "$program" "$scratch" "$scratch/screen.png"
    rm -rf "$scratch/config"
    convert "$scratch/screen.png" -trim +repage "$2"
}
shoot en_US.UTF-8 "$out/window-en.png"
shoot zh_CN.UTF-8 "$out/window-zh.png"

# The frames: five pictures, one second each, portrait; a frame from the middle of each second.
"$program" --working-folder "$scratch/work" --pictures "$scratch/Pictures/trip" --seconds 5 \
    --portrait >/dev/null 2>&1
frames=()
for second in 0 1 2 3 4; do
    ffmpeg -nostdin -loglevel error -ss "$second.5" -i "$scratch/work/newvideo/finalcut.mp4" \
        -frames:v 1 -vf scale=216:384 "$scratch/frame$second.png"
    frames+=("$scratch/frame$second.png")
done
montage "${frames[@]}" -tile 5x1 -geometry +6+0 -background white "$scratch/frames.png"
convert "$scratch/frames.png" -quality 85 "$out/video-frames.jpg"
# The effects: two photographs, one second each, portrait. The plain video's first frame, the
# crossfade's frame just past the middle of the change, and the zoom's last frame of the first
# picture (8 % larger than its first).
(cd "$scratch" && apt-get download -qq mate-backgrounds 2>/dev/null && dpkg -x mate-backgrounds_*.deb mate)
photos="$scratch/mate/usr/share/backgrounds/mate/nature"
mkdir -p "$scratch/Pictures/photos"
cp "$photos/LadyBird.jpg" "$scratch/Pictures/photos/1 ladybird.jpg"
cp "$photos/Dune.jpg" "$scratch/Pictures/photos/2 dune.jpg"
effect_frame() {  # effect_frame FRAME-NUMBER OUT [OPTION...]
    "$program" --working-folder "$scratch/work" --pictures "$scratch/Pictures/photos" \
        --seconds 2 --portrait "${@:3}" >/dev/null 2>&1
    ffmpeg -nostdin -loglevel error -i "$scratch/work/newvideo/finalcut.mp4" \
        -vf "select=eq(n\\,$1),scale=324:576" -frames:v 1 "$2"
}
effect_frame 0 "$scratch/plain.png"
effect_frame 25 "$scratch/crossfade.png" --crossfade
effect_frame 24 "$scratch/zoom.png" --zoom
montage "$scratch/plain.png" "$scratch/crossfade.png" "$scratch/zoom.png" -tile 3x1 \
    -geometry +6+0 -background white "$scratch/effects.png"
convert "$scratch/effects.png" -quality 85 "$out/effect-frames.jpg"
# The words: four photographs with a captions.txt as Notepad saves it (a byte-order mark, CRLF),
# one of them with its own EXIF description instead, each with the day it was taken. Frames from
# the middle of each second, landscape then portrait.
mkdir -p "$scratch/Pictures/words"
cp "$photos/Dune.jpg" "$scratch/Pictures/words/1 dune.jpg"
cp "$photos/LadyBird.jpg" "$scratch/Pictures/words/2 ladybird.jpg"
cp "$photos/Storm.jpg" "$scratch/Pictures/words/3 storm.jpg"
cp "$photos/YellowFlower.jpg" "$scratch/Pictures/words/4 flower.jpg"
exiftool -q -overwrite_original -DateTimeOriginal="2023:08:15 18:05:00" \
    "$scratch/Pictures/words/1 dune.jpg"
exiftool -q -overwrite_original -ImageDescription="Yellow flower in the morning sun" \
    -DateTimeOriginal="2024:05:01 09:30:00" "$scratch/Pictures/words/4 flower.jpg"
printf '\xEF\xBB\xBF# holiday\r\n1 dune.jpg: 沙丘上的黄昏，风很大\r\n2 ladybird.jpg: A ladybird on a leaf\r\n3 storm.jpg: 暴风雨要来了 A storm rolls in over the hills\r\n' \
    >"$scratch/Pictures/words/captions.txt"
caption_frames() {  # caption_frames OUT SCALE TILE [OPTION...]
    "$program" --working-folder "$scratch/work" --pictures "$scratch/Pictures/words" \
        --seconds 4 --captions --date --title "夏天 Summer 2024" "${@:4}" >/dev/null 2>&1
    local shots=()
    for second in 0 1 2 3; do
        ffmpeg -nostdin -loglevel error -y -ss "$second.5" \
            -i "$scratch/work/newvideo/finalcut.mp4" -frames:v 1 -vf "scale=$2" \
            "$scratch/words$second.png"
        shots+=("$scratch/words$second.png")
    done
    montage "${shots[@]}" -tile "$3" -geometry +6+6 -background white "$1"
}
caption_frames "$scratch/words-landscape.png" 480:270 2x2 --landscape
caption_frames "$scratch/words-portrait.png" 216:384 4x1 --portrait
convert "$scratch/words-landscape.png" "$scratch/words-portrait.png" -background white \
    +append -quality 85 "$out/caption-frames.jpg"
ls -l "$out"
