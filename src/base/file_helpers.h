// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "base/cancellation.h"
#include "base/file_access.h"

// The paths of a folder's entries, each the folder + "/" + the entry's name, in natural
// name order (job/name_order.h); nothing is filtered. Throws when the folder cannot be listed.
std::vector<std::string> listFolder(const std::string& folder);

// Whether a file manager hides an entry of this name, so that a user never sees it among their
// pictures: a name that starts with a dot (.DS_Store, ._IMG_1.jpg, .thumbnails) or one of the
// system files Windows writes beside pictures, Thumbs.db, ehthumbs.db and desktop.ini, in any
// letter case (Windows names are case-insensitive).
bool isHiddenEntryName(const std::string& name);

// As listFolder, with the entries whose names are hidden (isHiddenEntryName) passed over.
std::vector<std::string> listVisibleEntries(const std::string& folder);

// Whether an entry of this name is a file that phones and photo exports put beside photos and
// that holds no picture: by its suffix, in any letter case, an edit record (.AAE), a sidecar
// (.xmp), a thumbnail (.THM) or export metadata (.json).
bool isSidecarName(const std::string& name);

// Whether an entry of this name is an SVG drawing, plain (.svg) or compressed (.svgz), by its
// suffix in any letter case.
bool isSvgName(const std::string& name);

// The name of the file of a picture folder that gives its pictures' words, which is never taken
// for a picture: "captions.txt", in any letter case.
bool isCaptionsFileName(const std::string& name);

// The captions file of a picture folder: folder + "/captions.txt".
std::string captionsFilePath(const std::string& folder);

// A picture folder's entries as the pictures are taken from it.
struct PictureFolderListing {
    std::vector<std::string> entries;            // as listVisibleEntries gives them
    std::vector<std::string> passedOver;         // the names (no folder) of the files passed over
    std::vector<std::string> foldersPassedOver;  // the names of the folders passed over
};

// As listVisibleEntries, with what holds no picture the fitting can take passed over too:
// folders (and links to folders), sidecars (isSidecarName), SVG drawings by their name
// (isSvgName), the captions file (isCaptionsFileName), and regular files whose first bytes are a
// video's or an SVG drawing's (base/file_content.h), whatever their name. Every other entry stays,
// unreadable files among them.
PictureFolderListing listPictureEntries(const std::string& folder);

// Whether a regular file can be opened for reading. Opens it without blocking, so that a FIFO
// under the name cannot hold the caller.
bool canOpenToRead(const std::string& path);

// Reads the whole content of a regular file into bytes, reusing their storage; false when
// the file cannot be read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes);

// The same of the file's first atMost bytes at most.
bool readFilePrefix(const std::string& path, std::size_t atMost, std::vector<unsigned char>& bytes);

// Removes a folder with everything in it. When that fails for any reason, a missing folder
// included, runs the removal command (base/file_access.h) on it and waits for it, unless its
// program is empty. Never fails; whatever could not be removed stays.
void removeImg(const std::string& path, const RemovalCommand& command = systemRemovalCommand());

// Removes one file. When that fails for any reason, writes "not found:" and the path as
// one line to out. Never fails.
void removevd(const std::string& path, std::ostream& out);

// Returns once two readings of the file's size, 2.5 s apart, agree (the reading before
// the first counts as 0), or once the file is missing or unreadable.
void waitSettled(const std::string& path, const PauseFn& pause);

inline constexpr double kSettleInterval = 2.5;
