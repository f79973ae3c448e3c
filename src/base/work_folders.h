// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <ctime>
#include <string>

#ifdef _WIN32
inline constexpr bool kBackslashSeparatesFolders = true;
#else
inline constexpr bool kBackslashSeparatesFolders = false;
#endif

// The working-folder path: the current directory, with every backslash written as "//"
// where backslashes separate folders. Elsewhere a backslash belongs to a folder's name
// and the directory is taken unchanged.
std::string ospath(const std::string& currentDir,
                   bool backslashSeparates = kBackslashSeparatesFolders);

// Every path the job uses, each the working-folder path joined with "/" and a name.
struct WorkFolders {
    explicit WorkFolders(const std::string& workingFolder);

    std::string ospath;
    std::string picsdir;         // midpics: the fitted pictures
    std::string newpicsdir;      // newpics: the numbered frame files
    std::string newvideodir;     // newvideo: the result
    std::string backpic;         // the template picture
    std::string videopath;       // newvideo/finalcut.mp4, the silent video
    std::string cutmusicpath;    // newvideo/output.mp3, the music cut to the video's length
    std::string finalvideopath;  // newvideo/final.mp4, the video with music
    std::string videosdir;       // videos: every video a job made, kept; no job removes it
};

// The scratch folder (picsdir, newpicsdir or newvideodir of folders) that path is or lies
// inside, which a job empties; empty when none. Both are compared as the file system finds
// them: "..", "." and links resolved as far as the path exists.
std::string scratchFolderHolding(const WorkFolders& folders, const std::string& path);

// midpics, the folder of the fitted pictures: working folder + "/midpics".
std::string fittedPicturesFolder(const std::string& workingFolder);

// The fitted picture of a source picture with the given stem: working folder + "/midpics/" +
// stem + ".png".
std::string fittedPicturePath(const std::string& workingFolder, const std::string& stem);

// The words drawn over the frames of the fitted picture of that stem, kept apart from it as a
// PNG with alpha: working folder + "/midpics/" + stem + ".words" (no fitted picture's name ends
// so).
std::string wordsLayerPath(const std::string& workingFolder, const std::string& stem);

// Frame file k (from 1), as written and as the encoder reads it: newpicsdir + "/" + k + ".png".
std::string framePath(const std::string& newpicsdir, long long frameNumber);

// The name a video made at the local time `made` is kept under in videosdir, e.g.
// "2026-12-16 14.30.05.mp4"; the nth (from 2) video named for the same second gets
// " (n)" before the extension, "2026-12-16 14.30.05 (2).mp4".
std::string keptVideoName(const std::tm& made, int nth = 1);
