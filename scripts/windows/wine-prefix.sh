# SPDX-License-Identifier: GPL-3.0-or-later
# prepare_wine_prefix FOLDER: a Wine prefix of our own in FOLDER, made once, with a CJK font
# in its Fonts folder so that the Chinese texts draw whatever the host has; exported as
# WINEPREFIX, with Wine's own messages and its offers to install Mono and Gecko turned off.
prepare_wine_prefix() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver -w
  fi
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp -n /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/"
}
