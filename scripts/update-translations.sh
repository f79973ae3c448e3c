#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings translations/*.ts up to date with the texts marked in src/ and lists what is left to
# translate. Usage: update-translations.sh [BUILD-FOLDER]   (default: build/)
#
# 1. lupdate, through the build's update_translations target, adds every new text to both
#    files, marked unfinished, and drops the texts that are gone.
# 2. A text already in a file's language (a Chinese source text in vexilo_zh_CN.ts, an
#    English one in vexilo_en.ts) is its own translation: it is filled in here.
# 3. What is left unfinished needs a translator: edit its <translation> (or open the file in
#    Qt Linguist, `linguist translations/vexilo_en.ts`) and drop its type="unfinished".
# The test translations_are_complete passes once nothing is left.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"

cmake --build "$build" --target update_translations >/dev/null
python3 - "$root"/translations/*.ts <<'PYTHON'
import re
import sys

han = re.compile("[\u3400-\u9fff]")
# A translator's comment (//: in the source) stands between a text and its translation.
comments = r"(?:<(?:extracomment|translatorcomment|comment)>[^<]*</[a-z]+>\s*)*"
unfinished = re.compile(
    r"(<source>([^<]*)</source>\s*" + comments +
    r")<translation type=\"unfinished\">\s*</translation>")
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as file:
        text = file.read()
    chinese = re.search(r'<TS [^>]*\slanguage="zh', text) is not None

    def fill(match):
        if bool(han.search(match.group(2))) != chinese:
            return match.group(0)
        return match.group(1) + "<translation>" + match.group(2) + "</translation>"

    text = unfinished.sub(fill, text)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    left = re.findall(r"<source>([^<]*)</source>\s*" + comments +
                      r"<translation type=\"unfinished\"", text)
    for source in left:
        print(f"{path}: to translate: {source}")
PYTHON
