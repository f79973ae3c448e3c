// SPDX-License-Identifier: GPL-3.0-or-later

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

// Printed lines without the progress lines of the encoding ("当前进度71%" to "当前进度99%"
// right after "生成视频，耐心等待~"), which come as often as the encoding's speed allows. Adds a
// test failure unless their values rise, or where such a line stands anywhere else.
std::string withoutEncodingProgressLines(const std::string& printed);

// A working folder with a 36 x 64 template and a folder `pics` of two pictures; no ffmpeg.
class SmallJobFolder : public ::testing::Test {
protected:
    SmallJobFolder();

    TempWorkFolder work;
    std::filesystem::path pics = work / "pics";
};
