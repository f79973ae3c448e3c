#!/usr/bin/env bash
# Installs the built tree into a DESTDIR, checks the installed menu entry and software-centre
# file, and starts the installed program by the entry's Exec line with an empty home folder
# and no display server: the working folder appears, prepared, and the window stays up.
# Usage: installed_program_test.sh BUILD-FOLDER
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$scratch/root/usr"
desktop="$usr/share/applications/vexilo.desktop"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml >/dev/null
[ -f "$usr/share/icons/hicolor/scalable/apps/vexilo.svg" ] || fail "no icon installed"

read -ra command <<<"$(sed -n 's/^Exec=//p' "$desktop")"
[ "${command[0]}" = vexilo ] || fail "the menu entry starts ${command[0]}"
command[0]="$usr/bin/vexilo"

home="$scratch/home"
mkdir "$home"
log="$scratch/program.log"

# Starts the program as the menu does, from the home folder; it must still run after 2 s.
start_from_menu() {
    (cd "$home" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u VEXILO_WORKING_FOLDER \
        HOME="$home" QT_QPA_PLATFORM=offscreen "${command[@]}") >"$log" 2>&1 &
    local pid=$!
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
        cat "$log" >&2
        fail "the window did not stay up"
    fi
    kill "$pid"
    wait "$pid" || true
}

start_from_menu
folder="$home/Vexilo"
cmp "$folder/backpic.png" "$usr/share/vexilo/backpic.png" || fail "the template was not copied in"
[ "$(readlink "$folder/ffmpeg")" = "$(command -v ffmpeg)" ] || fail "no link to ffmpeg"

# A template of the user's own survives the next start.
printf 'my own template' >"$folder/backpic.png"
start_from_menu
[ "$(cat "$folder/backpic.png")" = "my own template" ] || fail "the user's template was replaced"
echo "installed program: ok"
