// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/work_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/path_text.h"

namespace fs = std::filesystem;

namespace {

// The path as the file system finds it, absolute, without a trailing separator.
fs::path resolved(const std::string& path)
{
    std::error_code error;
    // The part of the path that exists has its links resolved and the rest is only normalised, so
    // a folder not made yet can still be compared.
    fs::path found = fs::weakly_canonical(fs::absolute(pathOf(path), error), error);
    if (error) {
        // When that fails, "." and ".." are folded by text alone and links stay as written.
        found = fs::absolute(pathOf(path), error).lexically_normal();
    }
    // A trailing separator leaves an empty last element, which would keep "/w/midpics/" from
    // matching "/w/midpics/a.png"; a bare root has no relative path and stays whole.
    if (!found.has_filename() && found.has_relative_path()) {
        found = found.parent_path();
    }
    return found;
}

bool isSameOrInside(const fs::path& path, const fs::path& folder)
{
    // Whole path elements are compared, not characters, so "/w/midpics2" is not inside
    // "/w/midpics"; the folder itself counts, as its elements run out without a mismatch.
    const auto [inPath, inFolder] =
        std::mismatch(path.begin(), path.end(), folder.begin(), folder.end());
    return inFolder == folder.end();
}

}  // namespace

std::string ospath(const std::string& currentDir, bool backslashSeparates)
{
    if (!backslashSeparates) {
        return currentDir;
    }
    std::string path;
    path.reserve(currentDir.size());
    for (char c : currentDir) {
        if (c == '\\') {
            path += "//";
        } else {
            path += c;
        }
    }
    return path;
}

// Members are initialised in the order the struct declares them, so newvideodir must stay declared
// before the three paths built from it.
WorkFolders::WorkFolders(const std::string& workingFolder)
    : ospath(workingFolder),
      picsdir(fittedPicturesFolder(workingFolder)),
      newpicsdir(workingFolder + "/newpics"),
      newvideodir(workingFolder + "/newvideo"),
      backpic(workingFolder + "/backpic.png"),
      videopath(newvideodir + "/finalcut.mp4"),
      cutmusicpath(newvideodir + "/output.mp3"),
      finalvideopath(newvideodir + "/final.mp4"),
      videosdir(workingFolder + "/videos")
{
}

std::string fittedPicturesFolder(const std::string& workingFolder)
{
    return workingFolder + "/midpics";
}

std::string fittedPicturePath(const std::string& workingFolder, const std::string& stem)
{
    return fittedPicturesFolder(workingFolder) + "/" + stem + ".png";
}

std::string wordsLayerPath(const std::string& workingFolder, const std::string& stem)
{
    return fittedPicturesFolder(workingFolder) + "/" + stem + ".words";
}

std::string framePath(const std::string& newpicsdir, long long frameNumber)
{
    return newpicsdir + "/" + std::to_string(frameNumber) + ".png";
}

std::string keptVideoName(const std::tm& made, int nth)
{
    char stamp[64];
    // The time is written with dots because Windows allows no colon in a file name.
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &made);
    std::string name(stamp, length);
    if (nth > 1) {
        name += " (" + std::to_string(nth) + ")";
    }
    return name + ".mp4";
}

std::string scratchFolderHolding(const WorkFolders& folders, const std::string& path)
{
    const fs::path input = resolved(path);
    for (const std::string* scratch :
         {&folders.picsdir, &folders.newpicsdir, &folders.newvideodir}) {
        if (isSameOrInside(input, resolved(*scratch))) {
            // The folder is returned as folders spells it, not in its resolved form.
            return *scratch;
        }
    }
    return {};
}
