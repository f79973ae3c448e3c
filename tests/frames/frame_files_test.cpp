// SPDX-License-Identifier: GPL-3.0-or-later

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <stop_token>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "frames/frame_files.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "video/encoding.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> frameFileNames(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        names.push_back(std::to_string(i) + ".png");
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A link that the file system refuses with error, counting the tries.
LinkFile refusingLink(std::errc error, int* tries = nullptr)
{
    return [error, tries](const std::string&, const std::string&) {
        if (tries != nullptr) {
            ++*tries;
        }
        return std::make_error_code(error);
    };
}

// The real link on a file system that lets a file have at most `limit` names.
LinkFile linkWithLimit(std::uintmax_t limit)
{
    return [limit](const std::string& existing, const std::string& newName) {
        std::error_code ignored;
        if (fs::hard_link_count(existing, ignored) >= limit) {
            return std::make_error_code(std::errc::too_many_links);
        }
        return hardLink(existing, newName);
    };
}

class FrameFiles : public ::testing::Test {
protected:
    FrameFiles()
    {
        fs::create_directory(work / "midpics");
        fs::create_directory(work / "newpics");
        writeBytes(p, std::string("P picture \0 bytes", 17));
        writeBytes(q, "Q picture, longer than P's bytes");
    }

    void SetUp() override
    {
        const std::string probe = (work / "probe").string();
        if (hardLink(p, probe)) {
            GTEST_SKIP() << "the temporary folder's file system has no hard links";
        }
        fs::remove(probe);
    }

    fs::path frame(int k) const { return work / "newpics" / (std::to_string(k) + ".png"); }

    // Frames 1 to count are there, nothing else, each with its picture's bytes.
    void expectFrames(int count, const std::function<std::string(int)>& pictureOf) const
    {
        EXPECT_EQ(entryNames(work / "newpics"), frameFileNames(count));
        for (int k = 1; k <= count; ++k) {
            EXPECT_EQ(readAll(frame(k)), readAll(pictureOf(k))) << k;
        }
    }

    TempWorkFolder work;
    const std::string newpics = (work / "newpics").string();
    const std::string p = (work / "midpics" / "p.png").string();
    const std::string q = (work / "midpics" / "q.png").string();
};

}  // namespace

TEST_F(FrameFiles, AreLinksToTheirRunsPictureWhereTheFileSystemAllows)
{
    writeBytes(frame(2), "left over, to be replaced");

    writeFrameFiles({{p, 3}, {q, 2}}, newpics, {});

    const auto pictureOf = [&](int k) { return k <= 3 ? p : q; };
    expectFrames(5, pictureOf);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(fs::equivalent(frame(k), pictureOf(k))) << k;
    }
    EXPECT_EQ(readAll(p), std::string("P picture \0 bytes", 17));
}

TEST_F(FrameFiles, AreByteCopiesFromTheFirstRefusalOn)
{
    for (const std::errc refusal :
         {std::errc::operation_not_permitted, std::errc::cross_device_link,
          std::errc::operation_not_supported}) {
        fs::remove_all(newpics);
        fs::create_directory(newpics);
        writeBytes(frame(2), "left over, to be replaced");
        int tries = 0;

        writeFrameFiles({{p, 3}, {q, 2}}, newpics, {}, refusingLink(refusal, &tries));

        const auto pictureOf = [&](int k) { return k <= 3 ? p : q; };
        expectFrames(5, pictureOf);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_FALSE(fs::equivalent(frame(k), pictureOf(k))) << k;
        }
        EXPECT_EQ(tries, 1) << static_cast<int>(refusal);
    }
}

// With at most three names per file, p takes two links, then frame 3 is a fresh copy that
// frames 4 and 5 link to, and so on; q's frames are links again.
TEST_F(FrameFiles, APictureAtTheLinkLimitGetsAFreshCopyForItsNextFrames)
{
    writeFrameFiles({{p, 8}, {q, 2}}, newpics, {}, linkWithLimit(3));

    expectFrames(10, [&](int k) { return k <= 8 ? p : q; });
    const fs::path fileOf[] = {"",       p,        p,        frame(3), frame(3), frame(3),
                               frame(6), frame(6), frame(6), q,        q};
    for (int k = 1; k <= 10; ++k) {
        EXPECT_TRUE(fs::equivalent(frame(k), fileOf[k])) << k;
    }
    EXPECT_FALSE(fs::equivalent(frame(3), p));
    EXPECT_FALSE(fs::equivalent(frame(6), frame(3)));
}

// Frame 3 cannot be written: a folder is in its way, or the link fails for a reason that
// is no refusal of links.
TEST_F(FrameFiles, AFrameThatCanBeNeitherLinkNorCopyStopsNamingItAndKeepsTheFramesBeforeIt)
{
    const LinkFile failsAtFrame3 = [&](const std::string& existing, const std::string& newName) {
        return newName == frame(3).string() ? std::make_error_code(std::errc::no_space_on_device)
                                            : hardLink(existing, newName);
    };
    struct Case {
        const char* what;
        LinkFile link;
        bool folderInTheWay;
    } const cases[] = {
        {"link, folder in the way", hardLink, true},
        {"copy, folder in the way", refusingLink(std::errc::cross_device_link), true},
        {"link fails", failsAtFrame3, false},
    };
    for (const Case& c : cases) {
        fs::remove_all(newpics);
        fs::create_directory(newpics);
        if (c.folderInTheWay) {
            fs::create_directory(frame(3));
        }
        try {
            writeFrameFiles({{p, 40}}, newpics, {}, c.link);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find("newpics/3.png"), std::string::npos)
                << c.what << ": " << failure.what();
        }
        const std::vector<std::string> left =
            c.folderInTheWay ? frameFileNames(3) : std::vector<std::string>{"1.png", "2.png"};
        EXPECT_EQ(entryNames(newpics), left) << c.what;
        EXPECT_EQ(fs::is_directory(frame(3)), c.folderInTheWay) << c.what;
    }
    EXPECT_THROW(writeFrameFiles({{p, 1}}, (work / "missing").string(), {}), std::runtime_error);
}

TEST_F(FrameFiles, AStopRequestEndsTheWriting)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(writeFrameFiles({{p, 3}}, newpics, stop.get_token()), JobCancelled);
    EXPECT_TRUE(fs::is_empty(newpics));
}

// The encoder makes the same video whether the frame files are links or copies.
TEST_F(FrameFiles, LinksAndCopiesGiveTheSameVideo)
{
    const fs::path red = work / "midpics" / "red.png";
    const fs::path blue = work / "midpics" / "blue.png";
    writeSolidPicture(red, 36, 64, {0, 0, 255});
    writeSolidPicture(blue, 36, 64, {255, 0, 0});
    const FrameList frames = {{red.string(), 4}, {blue.string(), 3}};

    std::string videos[2];
    for (const bool links : {true, false}) {
        const TempWorkFolder job;
        fs::create_directory(job / "newpics");
        fs::create_directory(job / "newvideo");
        writeFrameFiles(frames, (job / "newpics").string(), {},
                        links ? hardLink : refusingLink(std::errc::operation_not_permitted));
        EXPECT_EQ(fs::equivalent(job / "newpics" / "7.png", blue), links);
        RecordingStatus status;
        JobEnvironment env;
        env.pause = [](double) {};
        encodeVideo((job / "newpics").string(), (job / "newvideo" / "finalcut.mp4").string(), 7, 25,
                    FrameSize{36, 64}, status, env);
        videos[links ? 0 : 1] = readAll(job / "newvideo" / "finalcut.mp4");
    }
    EXPECT_FALSE(videos[0].empty());
    EXPECT_TRUE(videos[0] == videos[1]);
}

TEST_F(FrameFiles, DiskSpaceIsCheckedBeforeTheFirstFrameAndLeavesNothingBehind)
{
    writeBytes(p, std::string(1000, 'x'));
    const LinkFile refused = refusingLink(std::errc::operation_not_supported);
    struct Case {
        const char* what;
        LinkFile link;
        long long absurd;
    } const cases[] = {
        {"copies", refused, 1'000'000'000'000LL},
        {"copies", refused, LLONG_MAX},
        {"links", hardLink, LLONG_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_NO_THROW(ensureSpaceForFrameFiles({{p, 1500}}, newpics, c.link)) << c.what;
        EXPECT_NO_THROW(ensureSpaceForFrameFiles({}, newpics, c.link)) << c.what;
        try {
            ensureSpaceForFrameFiles({{p, 25}, {p, c.absurd}}, newpics, c.link);
            ADD_FAILURE() << c.what << ": " << c.absurd << " frames fit";
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find("not enough free disk space"),
                      std::string::npos)
                << failure.what();
        }
    }
    EXPECT_TRUE(fs::is_empty(newpics));
    EXPECT_EQ(fs::hard_link_count(p), 1u);
}

// A frame file's name takes room in its folder even as a link, which decides for a video
// long enough: more names than the free space holds do not fit, however few copies.
TEST_F(FrameFiles, TheDiskCheckCountsTheFolderEntriesOfLinks)
{
    writeBytes(p, std::string(1000, 'x'));
    const std::uintmax_t free = fs::space(newpics).available;

    EXPECT_NO_THROW(
        ensureSpaceForFrameFiles({{p, static_cast<long long>(free / 64)}}, newpics, hardLink));
    EXPECT_THROW(ensureSpaceForFrameFiles({{p, static_cast<long long>(free / 32 + 100'000)}},
                                          newpics, hardLink),
                 std::runtime_error);
    EXPECT_TRUE(fs::is_empty(newpics));
}

// More frames than the free space holds as copies: as links they fit, as copies they do
// not. A run longer still needs a fresh copy each time the picture reaches the file
// system's link limit, and those copies count.
TEST_F(FrameFiles, TheDiskCheckCountsOnlyTheCopiesLinksStillNeed)
{
    writeBytes(p, std::string(1000, 'x'));
    const std::uintmax_t blocksFree = fs::space(newpics).available / 4096;
    const long long moreThanFitAsCopies = static_cast<long long>(blocksFree) + 1000;

    EXPECT_NO_THROW(ensureSpaceForFrameFiles({{p, moreThanFitAsCopies}}, newpics, hardLink));
    EXPECT_THROW(ensureSpaceForFrameFiles({{p, moreThanFitAsCopies}}, newpics,
                                          refusingLink(std::errc::operation_not_permitted)),
                 std::runtime_error);

    // 127 is glibc's answer for a file system it has no limit for (tmpfs, btrfs, ...).
    const long linkLimit = ::pathconf(newpics.c_str(), _PC_LINK_MAX);
    if (linkLimit > 0 && linkLimit != 127) {
        const long long moreThanFitAsCopiesAtTheLimit =
            static_cast<long long>((blocksFree + 1000) * static_cast<std::uintmax_t>(linkLimit));
        EXPECT_THROW(ensureSpaceForFrameFiles({{p, moreThanFitAsCopiesAtTheLimit}}, newpics),
                     std::runtime_error);
    }
    EXPECT_TRUE(fs::is_empty(newpics));
}

// glibc's pathconf answers 127 links for a file system it has no table entry for (tmpfs,
// btrfs, overlayfs, NFS, ZFS): that is no limit, and links count as links there. A picture
// as large as a 64th of the free space, shown for more frames than 127 times a copy per 64th
// would take, fits as links; a video whose folder entries alone do not fit is still refused.
TEST(FrameFilesOnTmpfs, LinksCountAsLinksWhereTheLinkLimitIsUnknown)
{
    struct statfs shm {};
    if (::statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC) {
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    }
    ASSERT_EQ(::pathconf("/dev/shm", _PC_LINK_MAX), 127);
    char name[] = "/dev/shm/vexilo-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const fs::path folder = name;
    struct Removal {
        fs::path folder;
        ~Removal() { fs::remove_all(folder); }
    } removal{folder};
    fs::create_directory(folder / "midpics");
    fs::create_directory(folder / "newpics");
    const std::string picture = (folder / "midpics" / "p.png").string();
    const std::string newpics = (folder / "newpics").string();
    const std::uintmax_t free = fs::space(newpics).available;
    const std::uintmax_t size = free / 64;
    writeBytes(picture, "");
    fs::resize_file(picture, size);  // sparse: it takes no room on its own
    const auto frames = static_cast<long long>(127 * (free / size + 2));

    EXPECT_NO_THROW(ensureSpaceForFrameFiles({{picture, frames}}, newpics));
    EXPECT_THROW(
        ensureSpaceForFrameFiles({{picture, static_cast<long long>(free / 32 + 100'000)}}, newpics),
        std::runtime_error);
    EXPECT_TRUE(fs::is_empty(newpics));
}
