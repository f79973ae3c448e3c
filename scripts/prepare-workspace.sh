#!/usr/bin/env bash
# Makes a ready working folder: the template backpic.png (1080 x 1920), a link to the
# installed ffmpeg, a few sample pictures and a short sample song. Nothing that exists
# already is replaced, so a template of your own stays.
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

make_picture backpic.png "color=c=black:s=1080x1920"
[ -e ffmpeg ] || ln -s "$(command -v ffmpeg)" ffmpeg

make_picture sample-pictures/01-test-card.jpg "testsrc2=size=1600x1200"
make_picture sample-pictures/02-mandelbrot.jpg "mandelbrot=size=1200x1600"
make_picture sample-pictures/03-colour-bars.png "smptehdbars=size=1920x1080"
make_picture sample-pictures/04-gradient.jpg "gradients=size=800x800:seed=7"
make_picture sample-pictures/05-cells.png "cellauto=size=1000x400:rule=110"
[ -e sample-song.mp3 ] ||
    ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=330:duration=30" \
        -f lavfi -i "sine=frequency=495:duration=30" -filter_complex amix=inputs=2 \
        -acodec libmp3lame -q:a 4 sample-song.mp3
