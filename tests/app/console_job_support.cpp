// SPDX-License-Identifier: GPL-3.0-or-later

#include "console_job_support.h"

#include <cstdio>
#include <sstream>

#include "base/status_channel.h"

// Helps the console job's tests compare what a job prints with what its status writes call for.
// One function turns recorded writes into the expected lines, the other takes the encoding's
// progress lines, whose number varies, out of the real output while checking their place and
// order; the two results can then be compared as whole strings. The fixture lays out the small
// working folder that such a job runs in.
std::string printedStatus(const std::vector<std::string>& writes)
{
    std::string printed;
    for (const std::string& write : writes) {
        for (const std::string prefix : {"alertx=", "lprog1="}) {
            if (write.starts_with(prefix)) {
                printed += write.substr(prefix.size()) + "\n";
            }
        }
    }
    return printed;
}

std::string withoutEncodingProgressLines(const std::string& printed)
{
    std::istringstream lines(printed);
    std::string line;
    std::string rest;
    bool afterEncodingStarts = false;
    int last = 70;
    while (std::getline(lines, line)) {
        int value = 0;
        // sscanf reports a match even when the percent sign is missing or more text follows, so
        // the line is also compared with the whole progress text. Values up to 70 and 100 are no
        // encoding progress and stay in the result.
        const bool progress = std::sscanf(line.c_str(), "当前进度%d%%", &value) == 1 &&
                              line == progressText(value) && value > 70 && value < 100;
        if (progress && afterEncodingStarts) {
            EXPECT_GT(value, last) << "the progress goes back to " << line;
            last = value;
            continue;
        }
        // A misplaced progress line fails the test but is still kept in the rest.
        EXPECT_FALSE(progress) << line << " out of place";
        // Progress lines skip this by continue, so the flag holds through a whole run of them,
        // until another line ends it.
        afterEncodingStarts = line == "生成视频，耐心等待~";
        last = 70;
        rest += line + "\n";
    }
    return rest;
}

SmallJobFolder::SmallJobFolder()
{
    writeSolidPicture(work / "backpic.png", 36, 64, cv::Scalar(9, 9, 9));
    std::filesystem::create_directory(pics);
    writeSolidPicture(pics / "wide.jpg", 80, 45, cv::Scalar(0, 0, 255));
    writeSolidPicture(pics / "tall.png", 30, 90, cv::Scalar(0, 255, 0));
}
