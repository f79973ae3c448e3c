#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built tree into a DESTDIR, checks the installed menu entry, software-centre
# file, documents and translations, and starts the installed program by the entry's Exec line with an empty home folder
# and no display server: the working folder appears, prepared, and the window stays up.
# Usage: installed_program_test.sh BUILD-FOLDER VERSION
set -euo pipefail
build="$1"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$scratch/root/usr"
desktop="$usr/share/applications/vexilo.desktop"
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml >/dev/null
[ -f "$usr/share/icons/hicolor/scalable/apps/vexilo.svg" ] || fail "no icon installed"

# The package's documents as Debian wants them: the machine-readable copyright under the GPL,
# the manual page and the changelogs compressed with gzip.
doc="$usr/share/doc/vexilo"
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright file names no GPL-3+"
for file in "$usr/share/man/man1/vexilo.1.gz" "$doc/changelog.gz" "$doc/changelog.Debian.gz"; do
    gzip -t "$file" 2>/dev/null || fail "$file is missing or not gzip"
done
[ ! -e "$usr/share/man/man1/vexilo.1" ] || fail "the manual page is installed uncompressed too"
zcat "$usr/share/man/man1/vexilo.1.gz" | grep -q '^\.TH VEXILO 1' || fail "the manual page"
zcat "$doc/changelog.gz" | grep -q "^## $version " || fail "changelog.gz has no entry for $version"
zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^vexilo ($version-[0-9]*) " ||
    fail "changelog.Debian.gz does not start with $version"
for language in en zh_CN; do
    [ -s "$usr/share/vexilo/translations/vexilo_$language.qm" ] ||
        fail "no translation vexilo_$language.qm installed"
done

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
