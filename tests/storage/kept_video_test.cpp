// SPDX-License-Identifier: GPL-3.0-or-later

#include "storage/kept_video.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixed_clock.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

LinkFile refusingLink(std::errc error)
{
    return [error](const std::string&, const std::string&) { return std::make_error_code(error); };
}

class KeptVideo : public ::testing::Test {
protected:
    KeptVideo()
    {
        fs::create_directory(work / "newvideo");
        writeBytes(video, "the video's bytes");
    }

    void SetUp() override
    {
        const std::string probe = (work / "probe").string();
        if (hardLink(video.string(), probe)) {
            GTEST_SKIP() << "the temporary folder's file system has no hard links";
        }
        fs::remove(probe);
    }

    std::string keep(const LinkFile& link = hardLink)
    {
        return keepVideo(video.string(), videos.string(), madeAt(), link);
    }

    // Expects keeping to fail with a reason naming the video and holding `naming`, the video
    // left as it was.
    void expectRefusal(const LinkFile& link, const std::string& naming)
    {
        const std::uintmax_t size = fs::file_size(video);
        try {
            keep(link);
            ADD_FAILURE() << "kept";
        } catch (const std::runtime_error& failure) {
            const std::string what = failure.what();
            EXPECT_EQ(
                what.rfind("cannot keep the video " + video.string() + " (it stays where it is): ",
                           0),
                0u)
                << what;
            EXPECT_NE(what.find(naming), std::string::npos) << what;
        }
        EXPECT_EQ(fs::file_size(video), size);
        EXPECT_EQ(fs::hard_link_count(video), 1u);
    }

    TempWorkFolder work;
    fs::path video = work / "newvideo" / "finalcut.mp4";
    fs::path videos = work / "videos";
};

// A further name of the video, named for the time it was made, the next free name of that
// second when one is taken; the videos there stay as they were.
TEST_F(KeptVideo, IsALinkNamedByTheTimeItWasMadeAndTheNextFreeName)
{
    const std::string first = keep();
    EXPECT_EQ(first, videos.string() + "/2026-12-16 14.30.05.mp4");
    EXPECT_TRUE(fs::equivalent(first, video));

    fs::create_directory(videos / "2026-12-16 14.30.05 (3).mp4");  // any entry takes a name
    writeBytes(work / "other.mp4", "another video");
    video = work / "other.mp4";
    EXPECT_EQ(keep(), videos.string() + "/2026-12-16 14.30.05 (2).mp4");
    EXPECT_EQ(keep(), videos.string() + "/2026-12-16 14.30.05 (4).mp4");

    EXPECT_EQ(readAll(first), "the video's bytes");
    EXPECT_EQ(readAll(videos / "2026-12-16 14.30.05 (4).mp4"), "another video");
    EXPECT_TRUE(fs::equivalent(videos / "2026-12-16 14.30.05 (2).mp4", video));
    EXPECT_TRUE(fs::equivalent(videos / "2026-12-16 14.30.05 (4).mp4", video));
}

// Where the file system makes no link, the video is copied: another file of the same bytes,
// also under the next free name.
TEST_F(KeptVideo, IsACopyWhereNoLinkCanBeMade)
{
    for (const std::errc refusal :
         {std::errc::cross_device_link, std::errc::operation_not_permitted,
          std::errc::operation_not_supported, std::errc::too_many_links}) {
        SCOPED_TRACE(std::make_error_code(refusal).message());
        fs::remove_all(videos);
        fs::create_directory(videos);
        writeBytes(videos / "2026-12-16 14.30.05.mp4", "kept before");

        const std::string kept = keep(refusingLink(refusal));

        EXPECT_EQ(kept, videos.string() + "/2026-12-16 14.30.05 (2).mp4");
        EXPECT_FALSE(fs::equivalent(kept, video));
        EXPECT_EQ(readAll(kept), "the video's bytes");
        EXPECT_EQ(readAll(videos / "2026-12-16 14.30.05.mp4"), "kept before");
        EXPECT_EQ(fs::hard_link_count(video), 1u);
    }
}

// A copy the disk has no room for is not begun: the reason says so and nothing is left in
// the videos folder. A link costs no room and is made whatever the free space.
TEST_F(KeptVideo, ACopyTheDiskHasNoRoomForIsRefusedBeforeItIsBegun)
{
    // A file that takes no room but reads as larger than the free space.
    std::error_code sparse;
    fs::resize_file(video, fs::space(work.path()).available + (std::uintmax_t{1} << 30), sparse);
    if (sparse) {
        GTEST_SKIP() << "no file larger than the free space can be made here: " << sparse.message();
    }

    expectRefusal(refusingLink(std::errc::cross_device_link),
                  "not enough free disk space for its copy: need ");
    EXPECT_TRUE(fs::is_empty(videos));

    EXPECT_TRUE(fs::equivalent(keep(), video));
}

TEST_F(KeptVideo, WhatCanBeNeitherLinkedNorCopiedIsRefusedNamingTheVideo)
{
    expectRefusal(refusingLink(std::errc::io_error),
                  "cannot link it to " + videos.string() + "/2026-12-16 14.30.05.mp4");
    EXPECT_TRUE(fs::is_empty(videos));
    EXPECT_EQ(readAll(video), "the video's bytes");

    fs::remove(videos);
    writeBytes(videos, "a file named videos");
    expectRefusal(hardLink, "cannot make the folder " + videos.string());
    EXPECT_EQ(readAll(videos), "a file named videos");
}

}  // namespace
