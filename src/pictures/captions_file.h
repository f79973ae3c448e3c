// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <QString>

// What a picture folder's captions file (captionsFilePath, base/file_helpers.h) says.
//
// It is UTF-8, with or without a byte-order mark, its lines ended by LF or CRLF. Each line names
// a picture file of the folder and gives its words, split from them at the first tab or, without
// a tab, at a ": " whose left part names a picture of the folder (the first such, so that a name
// holding ": " itself is found whole); a name is the file's name, or its name without the suffix
// where that stem is one picture's only. Blanks around the name and the words are dropped. Empty
// lines and lines starting with "#" are passed over.
struct CaptionsFile {
    // The words of each picture the file names, by the picture's file name.
    std::map<std::string, QString> words;
    // What the lines that name no picture of the folder name, in the file's order (a line
    // without a separator names itself whole).
    std::vector<std::string> unknownNames;
    // The first line (from 1) that is not UTF-8, for which the whole file is passed over (words
    // and unknownNames are then empty); 0 when the file is UTF-8 or not there.
    std::size_t lineNotUtf8 = 0;
};

// The captions file of folder, for the folder's pictures of the given file names. A folder
// without the file gives an empty CaptionsFile.
CaptionsFile readCaptionsFile(const std::string& folder, const std::vector<std::string>& names);

// The same for the file's bytes.
CaptionsFile parseCaptions(const std::string& bytes, const std::vector<std::string>& names);
