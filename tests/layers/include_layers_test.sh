#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes a header from a folder above its own:
#   app > job > soundtrack, measure > video > frames, pictures > storage, av > base
# Folders of one level stand side by side and share only what lies below them.
# Usage: include_layers_test.sh SOURCE-ROOT
set -euo pipefail
src="${1:?usage: include_layers_test.sh SOURCE-ROOT}"

declare -A level=([base]=0 [av]=1 [pictures]=2 [storage]=1 [frames]=2 [video]=3 [soundtrack]=4 [measure]=4 [job]=5 [app]=6)

faults=0
checked=0
while IFS= read -r -d '' file; do
    folder="${file#"$src"/}"
    folder="${folder%%/*}"
    [ -n "${level[$folder]+set}" ] || { echo "unknown folder: $file"; faults=$((faults + 1)); continue; }
    while IFS= read -r included; do
        checked=$((checked + 1))
        target="${included%%/*}"
        if [ -z "${level[$target]+set}" ]; then
            echo "$file includes $included from an unknown folder"
            faults=$((faults + 1))
        elif [ "$target" != "$folder" ] && [ "${level[$target]}" -ge "${level[$folder]}" ]; then
            echo "$file ($folder) includes $included ($target): includes must point down"
            faults=$((faults + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) -print0)

echo "$checked includes checked, $faults pointing up"
[ "$faults" -eq 0 ]
