#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts a few sample pictures and a short sample song into a working folder, to try a job at
# once. The program itself gives the folder its template and its ffmpeg link
# (--working-folder). Nothing that exists already is replaced.
set -euo pipefail
workspace="${1:?usage: prepare-workspace.sh FOLDER}"
mkdir -p "$workspace/sample-pictures"
cd "$workspace"

make_picture() {  # make_picture FILE LAVFI-SOURCE, always in colour
    local format=rgb24
    [[ "$1" == *.jpg ]] && format=yuvj444p
    [ -e "$1" ] ||
        ffmpeg -nostdin -loglevel error -f lavfi -i "$2" -frames:v 1 -q:v 2 -pix_fmt "$format" "$1"
}

make_picture sample-pictures/01-test-card.jpg "testsrc2=size=1600x1200"
make_picture sample-pictures/02-mandelbrot.jpg "mandelbrot=size=1200x1600"
make_picture sample-pictures/03-colour-bars.png "smptehdbars=size=1920x1080"
make_picture sample-pictures/04-gradient.jpg "gradients=size=800x800:seed=7"
make_picture sample-pictures/05-cells.png "cellauto=size=1000x400:rule=110"
[ -e sample-song.mp3 ] ||
    ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=330:duration=30" \
        -f lavfi -i "sine=frequency=495:duration=30" -filter_complex amix=inputs=2 \
        -acodec libmp3lame -q:a 4 sample-song.mp3
