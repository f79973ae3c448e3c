// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include <QString>

// The dc:description of an XMP packet: its x-default alternative, else its first; empty when it
// has none or is no XML.
QString xmpDescription(const std::vector<unsigned char>& xmp);

// The ImageDescription of IFD0 in an EXIF block's TIFF structure, read as UTF-8 where it is
// that, else as Latin-1; empty when it has none.
QString exifDescription(const std::vector<unsigned char>& tiff);

// The words a photo carries about itself, as photo managers write them, read from its headers
// alone; the first of these that is more than blanks: the XMP dc:description (a JPEG's APP1
// packet, a HEIF file's XMP item, a PNG's "XML:com.adobe.xmp" text chunk), the EXIF
// ImageDescription (JPEG, HEIF), a PNG's "Description" text chunk, the "description" of its
// Google Takeout companion. Empty when none says anything. Never throws for a file it cannot
// read.
QString pictureDescription(const std::string& path);
