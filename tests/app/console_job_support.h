#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_work_folder.h"

// What the job without the window prints for the given status writes (as RecordingStatus
// records them): each status text and progress text on a line of its own, the bar's values
// left out.
std::string printedStatus(const std::vector<std::string>& writes);

// A working folder with a 36 x 64 template and a folder `pics` of two pictures; no ffmpeg.
class SmallJobFolder : public ::testing::Test {
protected:
    SmallJobFolder();

    TempWorkFolder work;
    std::filesystem::path pics = work / "pics";
};
