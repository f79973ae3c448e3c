# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by `cpack -G DEB` in the build folder (scripts/package.sh).
set(CPACK_PACKAGE_NAME vexilo)
set(CPACK_PACKAGE_VENDOR "Vexilo developers")
set(CPACK_PACKAGE_CONTACT "Vexilo developers <maintainers@users.noreply.c-seed-e3566a07.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Vexilo makes a slideshow video of a folder of pictures: every picture is
fitted onto a frame of fixed size over a blurred, stretched copy of itself and
shown for a whole number of seconds, and the frames are encoded at 25 frames
per second into an MP4 file. A music file can be cut to length and mixed in
with FFmpeg. It has a window and a command-line mode.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vexilo_<version>-<revision>_<arch>.deb
# Not a native package: the Debian revision follows the project's version, and the package
# holds changelog.Debian.gz beside the project's own changelog.gz (data/CMakeLists.txt).
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VEXILO_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The libraries are found by dpkg-shlibdeps; the programs and data it cannot see are named here:
# ffmpeg adds the music, the font shows the window's Chinese texts, and Qt's translations make
# its own texts Chinese beside them (the folder and file choosers, the message boxes' buttons),
# which Debian's Qt does not depend on. libheif decodes HEIC and
# AVIF through plugins it loads at run time since 1.16 (Debian 12's 1.15 has them built in):
# without them the pictures are silently no pictures.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "ffmpeg, fonts-wqy-microhei, qt6-translations-l10n, libheif-plugin-libde265 | libheif1 (<< 1.16), libheif-plugin-dav1d | libheif1 (<< 1.16)")

include(CPack)
