# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's dependencies, each cross-built from Debian 12's own source package into
# one prefix that is kept between runs. Sourced by scripts/windows.sh, which sets $cache,
# $prefix, $toolchain and $jobs.
#
# A dependency is built again only when its recipe, its version, the toolchain or a dependency
# it builds on changed: its stamp file in $prefix/stamps is named after a hash of all of these.

# Debian 12's source packages, in build order: name=version (the main archive's version where
# a security update's source is not served).
debian_sources=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  libjpeg-turbo=1:2.1.5-2
  tiff=4.5.0-6+deb12u4
  libwebp=1.2.4-0.2+deb12u1
  opencv=4.6.0+dfsg-12
  libde265=1.0.11-1+deb12u2
  dav1d=1.0.0-2+deb12u1
  libheif=1.15.1-1+deb12u1
  x264=2:0.164.3095+gitbaee400-3
  ffmpeg=7:5.1.9-0+deb12u1
  qt6-base=6.4.2+dfsg-10
)

# What each dependency builds on, of the ones above.
declare -A builds_on=(
  [libpng1.6]="zlib"
  [tiff]="zlib libjpeg-turbo"
  [opencv]="zlib libpng1.6 libjpeg-turbo tiff libwebp"
  [libheif]="libde265 dav1d"
  [ffmpeg]="x264 zlib"
)

host=x86_64-w64-mingw32
cross_cc=$host-gcc-posix
cross_cxx=$host-g++-posix

# cross_cmake [CMAKE ARGUMENTS...]: configures the source in the current folder, builds and
# installs it into the prefix, static unless asked otherwise.
cross_cmake() {
  cmake -S . -B vexilo-build -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DBUILD_SHARED_LIBS=OFF "$@"
  ninja -C vexilo-build -j"$jobs" install
}

recipe_zlib() {
  # Debian's tarball lacks zlib's win32/ files; its configure script knows MinGW by $CHOST.
  CHOST=$host CC=$cross_cc AR=$host-ar RANLIB=$host-ranlib ./configure --static \
    --prefix="$prefix"
  make -j"$jobs" install
}

recipe_libpng1.6() {
  cross_cmake -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix"
}

recipe_libjpeg-turbo() {
  cross_cmake -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON
}

recipe_tiff() {
  cross_cmake -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dcxx=OFF -Djbig=OFF -Dlerc=OFF -Dlibdeflate=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF
}

recipe_libwebp() {
  cross_cmake -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}

recipe_opencv() {
  # Debian's tarball has no 3rdparty/ folder: every codec library comes from the prefix.
  cross_cmake -DBUILD_LIST=core,imgproc,imgcodecs -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_opencv_apps=OFF -DBUILD_DOCS=OFF -DBUILD_JAVA=OFF \
    -DBUILD_opencv_python3=OFF -DENABLE_PRECOMPILED_HEADERS=OFF \
    -DBUILD_ZLIB=OFF -DBUILD_PNG=OFF -DBUILD_JPEG=OFF -DBUILD_TIFF=OFF -DBUILD_WEBP=OFF \
    -DWITH_PNG=ON -DWITH_JPEG=ON -DWITH_TIFF=ON -DWITH_WEBP=ON -DWITH_OPENJPEG=OFF \
    -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_IMGCODEC_HDR=ON -DWITH_FFMPEG=OFF \
    -DWITH_GSTREAMER=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_OPENCL=OFF -DWITH_EIGEN=OFF \
    -DWITH_LAPACK=OFF -DWITH_PROTOBUF=OFF -DWITH_ADE=OFF -DWITH_QUIRC=OFF -DWITH_DSHOW=OFF \
    -DWITH_MSMF=OFF -DWITH_WIN32UI=OFF -DWITH_QT=OFF -DWITH_GTK=OFF -DWITH_VTK=OFF \
    -DWITH_OPENMP=OFF -DWITH_TBB=OFF -DWITH_VA=OFF -DWITH_1394=OFF \
    -DOPENCV_GENERATE_PKGCONFIG=OFF -DZLIB_ROOT="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
  # (A relative library folder: OpenCV finds its prefix from its CMake files by it.)
}

recipe_libde265() {
  cross_cmake -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
}

recipe_dav1d() {
  cat >vexilo-cross.txt <<EOF
[binaries]
c = '$cross_cc'
cpp = '$cross_cxx'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'
exe_wrapper = 'wine'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  meson setup vexilo-build --cross-file vexilo-cross.txt --prefix="$prefix" --libdir=lib \
    --buildtype=release -Ddefault_library=static -Denable_tools=false -Denable_tests=false
  ninja -C vexilo-build -j"$jobs" install
}

recipe_libheif() {
  cross_cmake -DWITH_LIBDE265=ON -DWITH_DAV1D=ON -DWITH_X265=OFF -DWITH_AOM_DECODER=OFF \
    -DWITH_AOM_ENCODER=OFF -DWITH_RAV1E=OFF -DWITH_SvtEnc=OFF -DWITH_EXAMPLES=OFF \
    -DWITH_GDK_PIXBUF=OFF -DENABLE_PLUGIN_LOADING=OFF -DBUILD_TESTING=OFF
}

recipe_x264() {
  # 8-bit only: the video is yuv420p.
  CC=$cross_cc ./configure --host=$host --cross-prefix=$host- --prefix="$prefix" \
    --enable-static --disable-cli --bit-depth=8 --disable-opencl --disable-lavf \
    --disable-swscale --disable-ffms --disable-gpac --disable-lsmash
  make -j"$jobs" install
}

recipe_ffmpeg() {
  # The libraries link into vexilo.exe; ffmpeg.exe cuts and merges the music.
  ./configure --target-os=mingw32 --arch=x86_64 --cross-prefix=$host- --cc=$cross_cc \
    --cxx=$cross_cxx --pkg-config=pkg-config --pkg-config-flags=--static \
    --prefix="$prefix" --enable-gpl --enable-libx264 --enable-static --disable-shared \
    --disable-doc --disable-debug --disable-ffplay --disable-ffprobe --disable-network \
    --disable-indevs --disable-outdevs --disable-hwaccels --disable-postproc \
    --extra-ldflags=-static
  make -j"$jobs" install
}

recipe_qt6-base() {
  # Core, Gui and Widgets with the Windows platform plugin, as DLLs; the host's Qt of the same
  # version runs moc, rcc and uic. Debian's tarball lacks wintab, hence no tablet events.
  cross_cmake -DBUILD_SHARED_LIBS=ON -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_testlib=OFF -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
}

# dependency_hash NAME: the hash its stamp is named after.
dependency_hash() {
  local name=$1 version
  version=$(printf '%s\n' "${debian_sources[@]}" | grep "^$name=")
  {
    echo "$version"
    declare -f cross_cmake "recipe_$name"
    cat "$toolchain"
    for d in ${builds_on[$name]:-}; do dependency_hash "$d"; done
  } | sha256sum | cut -c1-16
}

# build_dependency NAME: unpacks Debian's source with its patches and builds it, unless its
# stamp says the same recipe was built already.
build_dependency() {
  local name=$1 version stamp work
  version=$(printf '%s\n' "${debian_sources[@]}" | grep "^$name=" | cut -d= -f2)
  stamp="$prefix/stamps/$name.$(dependency_hash "$name")"
  [ -e "$stamp" ] && return 0
  echo "== $name $version"
  mkdir -p "$cache/sources" "$prefix/stamps"
  local dsc="$cache/sources/${name}_${version#*:}.dsc"
  [ -e "$dsc" ] || (cd "$cache/sources" && apt-get source --download-only -qq "$name=$version")
  work="$cache/build/$name"
  rm -rf "$work"
  mkdir -p "$cache/build"
  dpkg-source --no-check -x "$dsc" "$work" >/dev/null
  (cd "$work" && "recipe_$name") >"$cache/build/$name.log" 2>&1 || {
    echo "building $name failed; the end of $cache/build/$name.log:" >&2
    tail -n 30 "$cache/build/$name.log" >&2
    return 1
  }
  rm -f "$prefix/stamps/$name".*
  touch "$stamp"
  rm -rf "$work" "$cache/build/${name}_"*
}

# build_dependencies [NAME...]: the named dependencies, or all, in build order.
build_dependencies() {
  local names=("$@") entry
  if [ ${#names[@]} -eq 0 ]; then
    for entry in "${debian_sources[@]}"; do names+=("${entry%%=*}"); done
  fi
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= VEXILO_WIN64_PREFIX="$prefix"
  for entry in "${names[@]}"; do build_dependency "$entry"; done
}
