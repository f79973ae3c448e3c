#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, running and testing need.
# Only missing packages are installed; a second run changes nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-qpa-plugins
  qt6-translations-l10n  # Qt's own texts (its choosers, its message boxes' buttons) in Chinese
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  libopencv-videoio-dev  # only for the benchmark, which sets OpenCV's old writer against the job
  libheif-dev libtiff-dev libwebp-dev
  ffmpeg
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libpng-dev  # the fitted pictures are written with libpng itself
  googletest libgtest-dev
  qt6-image-formats-plugins  # the tests read TIFFs where Qt's TIFF reader is installed too
  fonts-wqy-microhei
  xvfb xauth
  qt6-tools-dev qt6-l10n-tools
  desktop-file-utils appstream dpkg-dev file lintian python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
