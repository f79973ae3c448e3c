// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/working_folder.h"

#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

#include "base/path_text.h"
#include "soundtrack/ffmpeg_runs.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// An installation to prepare from: a template and an ffmpeg program, both stand-ins.
class Preparing : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so what one test changes in the installation
    // or the supplies is not seen by the next.
    Preparing()
    {
        fs::create_directories(installed);
        writeBytes(supplies.templatePicture, "installed template");
        writeBytes(supplies.ffmpeg, "#!/bin/sh\n");
    }

    // Gives the message of the failure, or an empty string when nothing is thrown, in which a
    // search for the expected text then fails. Filesystem errors are caught as well, since they
    // derive from std::runtime_error; other exceptions pass through and fail the test.
    std::string thrownBy(const fs::path& folder) const
    {
        try {
            prepareWorkingFolder(folder, supplies);
        } catch (const std::runtime_error& failure) {
            return failure.what();
        }
        return "";
    }

    // Members are initialised in the order they are declared, and each path here is built from one
    // above it, so this order must stay.
    TempWorkFolder scratch;
    fs::path installed = scratch / "usr";
    WorkingFolderSupplies supplies{installed / "backpic.png", installed / "ffmpeg"};
    // Neither "home" nor "Vexilo" exists at first, so a first start has to make both levels.
    fs::path folder = scratch / "home" / "Vexilo";
    // ffmpeg, or on Windows ffmpeg.exe
    fs::path ffmpegLink = pathOf(ffmpegPath(textOf(folder)));
};

TEST_F(Preparing, AFirstStartMakesTheFolderWithTheTemplateAndTheFfmpegLink)
{
    prepareWorkingFolder(folder, supplies);

    // The whole list is compared, so a file left behind by the preparation would fail this too.
    EXPECT_EQ(entryNames(folder),
              (std::vector<std::string>{"backpic.png", ffmpegLink.filename().string()}));
    EXPECT_FALSE(fs::is_symlink(folder / "backpic.png"));  // a copy the user may replace
    EXPECT_EQ(readAll(folder / "backpic.png"), "installed template");
    EXPECT_EQ(readAll(ffmpegLink), "#!/bin/sh\n");
#ifndef _WIN32  // where only a hard link or a copy may be made
    ASSERT_TRUE(fs::is_symlink(ffmpegLink));
    EXPECT_EQ(fs::read_symlink(ffmpegLink), supplies.ffmpeg);
#endif
}

TEST_F(Preparing, WhatIsThereAlreadyStays)
{
    fs::create_directories(folder / "newvideo");
    writeBytes(folder / "backpic.png", "my own template");
    writeBytes(ffmpegLink, "my own ffmpeg");
    writeBytes(folder / "newvideo" / "final.mp4", "last video");

    // The second call covers a start on a folder that has already been through a preparation.
    prepareWorkingFolder(folder, supplies);
    prepareWorkingFolder(folder, supplies);

    EXPECT_EQ(readAll(folder / "backpic.png"), "my own template");
    EXPECT_EQ(readAll(ffmpegLink), "my own ffmpeg");
    EXPECT_EQ(readAll(folder / "newvideo" / "final.mp4"), "last video");
}

// Links that lead nowhere stay as they are: they are neither replaced nor written through.
TEST_F(Preparing, LinksThatLeadNowhereStay)
{
    fs::create_directories(folder);
    // With an error code, a system that refuses symbolic links skips the test instead of failing
    // it with an exception.
    std::error_code refused;
    fs::create_symlink(scratch / "elsewhere.png", folder / "backpic.png", refused);
    if (refused) {
        GTEST_SKIP() << "no symbolic link can be made here: " << refused.message();
    }
    fs::create_symlink("/opt/ffmpeg-7/ffmpeg", ffmpegLink);

    prepareWorkingFolder(folder, supplies);

    // Copying the template through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(scratch / "elsewhere.png"));
    EXPECT_EQ(fs::read_symlink(ffmpegLink), "/opt/ffmpeg-7/ffmpeg");
}

TEST_F(Preparing, WithoutAKnownFfmpegNoLinkIsMade)
{
    supplies.ffmpeg.clear();
    prepareWorkingFolder(folder, supplies);
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"backpic.png"});
}

TEST_F(Preparing, FailuresNameTheFileAtFault)
{
    fs::create_directories(folder.parent_path());
    writeBytes(folder, "a file where the folder should be");
    const std::string fileInTheWay = thrownBy(folder);
    EXPECT_NE(fileInTheWay.find("cannot make the working folder " + folder.string()),
              std::string::npos)
        << fileInTheWay;

    // A fresh folder is used below because a plain file still blocks the first one, and that
    // failure would come before the template is needed.
    fs::remove(supplies.templatePicture);
    const std::string missingTemplate = thrownBy(scratch / "other");
    EXPECT_NE(missingTemplate.find("cannot copy the template picture " +
                                   supplies.templatePicture.string()),
              std::string::npos)
        << missingTemplate;
}

}  // namespace
