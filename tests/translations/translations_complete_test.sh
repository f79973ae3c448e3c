#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs lupdate over src/ into copies of translations/*.ts and checks that it finds every text
# there already and translated: lrelease reports no unfinished entry and nothing untranslated.
# Usage: translations_complete_test.sh LUPDATE LRELEASE SOURCE-FOLDER "LUPDATE-OPTIONS"
set -euo pipefail
lupdate="$1"
lrelease="$2"
source="$3"
read -ra options <<<"$4"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$source"/translations/*.ts "$scratch/"
ts=("$scratch"/*.ts)
[ ${#ts[@]} -eq 2 ] || fail "expected vexilo_en.ts and vexilo_zh_CN.ts, found ${#ts[@]} files"
"$lupdate" "${options[@]}" "$source/src" -ts "${ts[@]}" >"$scratch/lupdate.log" 2>&1 ||
    { cat "$scratch/lupdate.log" >&2; fail "lupdate failed"; }

how="run scripts/update-translations.sh and translate what it lists"
for file in "${ts[@]}"; do
    name="$(basename "$file")"
    cmp -s "$file" "$source/translations/$name" ||
        fail "translations/$name is not up to date with the texts in src/: $how
$(diff "$source/translations/$name" "$file" | head -40)"
    report="$("$lrelease" "$file" -qm "$scratch/${name%.ts}.qm" 2>&1)"
    if ! grep -q ' 0 unfinished' <<<"$report" || grep -qi 'untranslated' <<<"$report"; then
        fail "$name: $report
without a translation ($how):
$(grep -B1 'type="unfinished"' "$file" | sed -n 's/.*<source>\(.*\)<\/source>.*/  \1/p')"
    fi
    echo "$name: $(grep -o 'Generated.*' <<<"$report")"
done
echo "translations: complete"
