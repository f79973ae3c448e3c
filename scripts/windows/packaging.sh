# SPDX-License-Identifier: GPL-3.0-or-later
# What a Windows user downloads: the portable zip and the installer, made from the cross-built
# program. Sourced by scripts/windows.sh, which sets $root, $build, $prefix, $cache and
# $debian_sources.

mingw_runtime_folders=(
  "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
  /usr/x86_64-w64-mingw32/lib
)

project_version() {
  sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$root/CMakeLists.txt" | head -n 1
}

# copy_needed_dlls FOLDER FILE...: copies into FOLDER every DLL the files import, and the
# DLLs those import in turn, from the prefix and the MinGW runtime; the system's own DLLs
# are found in neither and stay out.
copy_needed_dlls() {
  local folder=$1 pending=("${@:2}") file name source
  while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r name; do
      [ -e "$folder/$name" ] && continue
      for source in "$prefix/bin" "${mingw_runtime_folders[@]}"; do
        if [ -e "$source/$name" ]; then
          cp "$source/$name" "$folder/$name"
          pending+=("$folder/$name")
          break
        fi
      done
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done
}

# The licence of each bundled component, and where its corresponding source comes from.
write_licences() {
  local folder=$1 entry name version
  mkdir -p "$folder/licences"
  cp "$root/LICENSE" "$folder/licences/vexilo.txt"
  {
    echo "Vexilo for Windows bundles these components, each built without change from Debian 12's"
    echo "source package named here (Debian's patches applied). Each one's licence is in the file"
    echo "of its name in this folder. On a Debian 12 system with deb-src entries, the source is"
    echo "  apt-get source NAME=VERSION"
    echo "and Debian keeps every version it published in its snapshot archive. Vexilo's own"
    echo "source, with the scripts that build all of this (scripts/windows.sh), is released with"
    echo "each version under the GPL-3.0-or-later."
    echo
    for entry in "${debian_sources[@]}"; do
      name=${entry%%=*}
      version=${entry#*=}
      printf '  %-16s %s\n' "$name" "$version"
      tar -xOf "$cache/sources/${name}_${version#*:}.debian.tar.xz" debian/copyright \
        >"$folder/licences/$name.txt"
    done
    echo
    echo "The MinGW-w64 runtime (libstdc++, libgcc, winpthreads) comes from Debian 12's"
    echo "gcc-mingw-w64 and mingw-w64 source packages:"
    for name in gcc-mingw-w64-base mingw-w64-common; do
      printf '  %-16s %s\n' "$name" "$(dpkg-query -W -f='${source:Package}=${source:Version}' "$name")"
      cp "/usr/share/doc/$name/copyright" "$folder/licences/$name.txt"
    done
  } >"$folder/licences/SOURCES.txt"
}

package_windows() {
  local version stage name
  version=$(project_version)
  name="vexilo-$version-win64"
  stage="$build/$name"
  rm -rf "$stage"
  cmake --install "$build" --prefix "$stage" >/dev/null
  # Qt's plugins: the Windows platform, its native look, and the JPEG reader whose header
  # (size, EXIF orientation) the job reads through Qt.
  mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/translations"
  cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
  cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
  cp "$prefix/plugins/imageformats/qjpeg.dll" "$stage/imageformats/"
  cp "$prefix/bin/ffmpeg.exe" "$stage/"
  # Qt's own texts (its dialogs' buttons) in Chinese, from Debian's qt6-translations-l10n.
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
  printf '[Paths]\r\nPrefix=.\r\nPlugins=.\r\nTranslations=translations\r\n' >"$stage/qt.conf"
  copy_needed_dlls "$stage" "$stage"/*.exe "$stage/vexilo.com" "$stage"/*/*.dll
  x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/vexilo.com "$stage"/*.dll \
    "$stage"/*/*.dll
  write_licences "$stage"

  rm -f "$build/$name.zip"
  (cd "$build" && zip -qr9 "$name.zip" "$name")
  makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/vexilo-$version-setup.exe" \
    "$root/scripts/windows/installer.nsi"
  ls -l "$build/$name.zip" "$build/vexilo-$version-setup.exe"
}
