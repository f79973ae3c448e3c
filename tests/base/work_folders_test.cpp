// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/work_folders.h"

#include <ctime>
#include <string>

#include <gtest/gtest.h>

TEST(WorkFolders, VideosAreKeptInTheVideosFolderOfTheWorkingFolder)
{
    EXPECT_EQ(WorkFolders("/srv/slides").videosdir, "/srv/slides/videos");
}

// Local date and time, every field of two digits but the year, so that names sort by time;
// dots between hours, minutes and seconds, which every file system takes.
TEST(WorkFolders, AKeptVideoIsNamedByTheDateAndTimeItWasMade)
{
    struct Case {
        int year, month, day, hour, minute, second, nth;
        const char* name;
    };
    const Case cases[] = {
        {2026, 12, 16, 14, 30, 5, 1, "2026-12-16 14.30.05.mp4"},
        {2026, 12, 16, 14, 30, 5, 2, "2026-12-16 14.30.05 (2).mp4"},
        {2027, 1, 2, 3, 4, 5, 12, "2027-01-02 03.04.05 (12).mp4"},
        {2030, 10, 31, 23, 59, 59, 1, "2030-10-31 23.59.59.mp4"},
    };
    for (const Case& c : cases) {
        std::tm made{};
        made.tm_year = c.year - 1900;
        made.tm_mon = c.month - 1;
        made.tm_mday = c.day;
        made.tm_hour = c.hour;
        made.tm_min = c.minute;
        made.tm_sec = c.second;
        EXPECT_EQ(keptVideoName(made, c.nth), c.name);
    }
}
