#include "base/work_folders.h"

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

WorkFolders::WorkFolders(const std::string& workingFolder)
    : ospath(workingFolder),
      picsdir(fittedPicturesFolder(workingFolder)),
      newpicsdir(workingFolder + "/newpics"),
      newvideodir(workingFolder + "/newvideo"),
      backpic(workingFolder + "/backpic.png"),
      videopath(newvideodir + "/finalcut.mp4"),
      cutmusicpath(newvideodir + "/output.mp3"),
      finalvideopath(newvideodir + "/final.mp4")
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

std::string framePath(const std::string& newpicsdir, long long frameNumber)
{
    return newpicsdir + "/" + std::to_string(frameNumber) + ".png";
}
