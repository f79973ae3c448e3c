// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stop_token>
#include <string>

#include "frames/schedule.h"
#include "storage/file_links.h"

// Throws when the frame files would not fit in the free space of the folder's file system.
// Whether they will be links is found by trying: frame 1 is linked to its picture and taken
// away again. When it links, only the copies the file system's link limit may call for
// count (none when the system does not know the limit: glibc's stand-in answer of 127 is
// no limit); when it does not link, every frame counts as a copy.
void ensureSpaceForFrameFiles(const FrameList& frames, const std::string& newpicsdir,
                              const LinkFile& link = hardLink);

// Writes frame files 1.png to N.png into newpicsdir, each a hard link to its picture, same
// bytes. Where the file system refuses links (no links there, another file system, no
// permission) every frame from then on is a byte copy; a picture at the file system's link
// limit gets a fresh copy as its next frame, which the frames after it link to. Throws on
// the first frame that can be neither, naming it and leaving the files written before it;
// throws JobCancelled when stop is requested.
void writeFrameFiles(const FrameList& frames, const std::string& newpicsdir,
                     const std::stop_token& stop, const LinkFile& link = hardLink);
