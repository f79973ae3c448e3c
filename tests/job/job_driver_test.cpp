// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "base/working_folder_lock.h"
#include "job/job_driver.h"
#include "support/fixed_clock.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/unprivileged.h"
#include "support/video_facts.h"

namespace fs = std::filesystem;

TEST(JobDriver, NoPictureFolderWritesNothingAndTouchesNoFile)
{
    TempWorkFolder work;
    fs::create_directories(work / "newvideo");
    std::ofstream(work / "newvideo" / "finalcut.mp4") << "previous result";
    RecordingStatus status;

    EXPECT_TRUE(runJob({10, "", "/music/song.mp3", 1}, status, work.env()));

    EXPECT_TRUE(status.writes.empty());
    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"newvideo"});
    EXPECT_TRUE(fs::exists(work / "newvideo" / "finalcut.mp4"));
    EXPECT_EQ(work.out.str(), "");
    EXPECT_TRUE(work.pauses.empty());
}

TEST(JobDriver, MusicIsAnnouncedOnStandardOutputBeforeAnyStatusWrite)
{
    // Status writes land in the same log as the standard output, so their order shows.
    struct LoggedStatus : RecordingStatus {
        explicit LoggedStatus(std::ostream& log) : log(log) {}
        void setAlertx(const std::string& text) override
        {
            log << "alertx=" << text << "\n";
            RecordingStatus::setAlertx(text);
        }
        std::ostream& log;
    };
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    LoggedStatus status(work.out);

    runJob({10, (work / "pictures").string(), "/my music/歌 'one'.mp3", 0}, status, work.env());

    EXPECT_EQ(work.out.str().substr(0, work.out.str().find("alertx=清理完成~")),
              "musicpath=/my music/歌 'one'.mp3\nalertx=清理文件残留~\n");
    EXPECT_EQ(status.writes, firstRows(9));  // no picture folder: up to "图片处理~"
}

TEST(JobDriver, AMissingPictureFolderStopsAtPictureProcessingWithThreeEmptyFolders)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    RecordingStatus status;

    EXPECT_FALSE(runJob({10, (work / "no pictures").string(), "", 1}, status, work.env()));

    EXPECT_EQ(status.writes, firstRows(9));
    for (const char* folder : {"midpics", "newpics", "newvideo"}) {
        EXPECT_TRUE(fs::is_directory(work / folder)) << folder;
        EXPECT_TRUE(fs::is_empty(work / folder)) << folder;
    }
    EXPECT_NE(work.err.str().find("no pictures"), std::string::npos) << work.err.str();
}

TEST(JobDriver, AStopRequestEndsTheJobQuietly)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    std::stop_source stop;
    auto env = work.env();
    env.stop = stop.get_token();
    RecordingStatus status;
    stop.request_stop();

    EXPECT_FALSE(runJob({10, (work / "pictures").string(), "", 1}, status, env));

    EXPECT_TRUE(status.writes.empty());
    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"backpic.png"});
    EXPECT_EQ(work.err.str(), "");
    EXPECT_TRUE(status.reasons.empty());
}

// 2147483647 seconds: the schedule is made at once and the job stops at the disk check,
// before any frame file, saying why.
TEST(JobDriver, TheLongestDurationStopsAtTheDiskCheck)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    fs::create_directories(work / "pictures");
    for (const char* name : {"a.png", "b.png"}) {
        writeSolidPicture(work / "pictures" / name, 8, 8, {0, 0, 255});
    }
    RecordingStatus status;

    EXPECT_FALSE(runJob({INT_MAX, (work / "pictures").string(), "", 1}, status, work.env()));

    EXPECT_EQ(status.writes, firstRows(13));  // ends with "源文件生成~"
    EXPECT_TRUE(fs::is_empty(work / "newpics"));
    EXPECT_NE(work.err.str().find("not enough free disk space"), std::string::npos)
        << work.err.str();
}

// Only the template's header counts: a template cut off after it still sets the frame size.
TEST(JobDriver, ATemplateDamagedAfterItsHeaderSetsTheFrameSize)
{
    TempWorkFolder work;
    cv::Mat noise(64, 36, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    std::vector<unsigned char> png;
    ASSERT_TRUE(cv::imencode(".png", noise, png));
    std::ofstream(work / "backpic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size() / 2));
    fs::create_directories(work / "pictures");
    writeSolidPicture(work / "pictures" / "a.png", 8, 8, {0, 0, 255});
    RecordingStatus status;

    EXPECT_TRUE(runJob({1, (work / "pictures").string(), "", 0}, status, work.env()))
        << work.err.str();

    const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
    ASSERT_GT(video.frames, 0);
    EXPECT_EQ(video.size, cv::Size(64, 36));  // landscape: the template turned
}

namespace {

// A working folder with a 36 x 64 template and a folder "pictures" of two pictures.
void prepareJob(const TempWorkFolder& work)
{
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    fs::create_directories(work / "pictures");
    writeSolidPicture(work / "pictures" / "a.png", 8, 8, {0, 0, 255});
    writeSolidPicture(work / "pictures" / "b.png", 8, 8, {0, 255, 0});
}

// Every path under folder with its type, size or link target and change time: what a job
// that touches nothing leaves as it was.
std::string snapshot(const fs::path& folder)
{
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::ostringstream line;
        line << entry.path().string() << " ";
        if (entry.is_symlink()) {
            line << "-> " << fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            line << "folder";
        } else {
            line << entry.file_size() << " bytes, changed "
                 << entry.last_write_time().time_since_epoch().count();
        }
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

}  // namespace

// Two jobs in one working folder, the second started while the first is under way (held in
// its first pause): the second starts nothing, touches nothing and says why; the first
// runs to its end, and the folder is free again after it.
TEST(JobDriver, ASecondJobInTheSameWorkingFolderTouchesNothingAndSaysWhy)
{
    TempWorkFolder work;
    prepareJob(work);
    const JobRequest request{3, (work / "pictures").string(), "", 1};
    std::latch firstPaused(1);
    std::latch secondEnded(1);
    JobEnvironment firstEnv = work.env();
    firstEnv.pause = [&, held = false](double) mutable {
        if (!held) {
            held = true;
            firstPaused.count_down();
            secondEnded.wait();
        }
    };
    RecordingStatus first;
    bool firstMade = false;
    std::thread firstJob([&] { firstMade = runJob(request, first, firstEnv); });
    firstPaused.wait();

    const std::string before = snapshot(work.path());
    TempWorkFolder elsewhere;  // takes the second job's pauses and output
    JobEnvironment secondEnv = elsewhere.env();
    secondEnv.currentDir = work.str();
    RecordingStatus second;
    const bool secondMade = runJob(request, second, secondEnv);
    const std::string after = snapshot(work.path());
    secondEnded.count_down();
    firstJob.join();

    EXPECT_FALSE(secondMade);
    EXPECT_EQ(second.writes, std::vector<std::string>{"alertx=另一个任务正在使用此文件夹~"});
    EXPECT_EQ(after, before);
    EXPECT_NE(before.find(kLockFileName), std::string::npos) << before;
    EXPECT_TRUE(elsewhere.pauses.empty());
    const std::string err = elsewhere.err.str();
    EXPECT_EQ(
        err.rfind("vexilo: the job stopped: another job is using the working folder " + work.str(),
                  0),
        0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(second.reasons, std::vector<std::string>{err.substr(0, err.size() - 1)});

    EXPECT_TRUE(firstMade) << work.err.str();
    EXPECT_EQ(first.writes, fullStatusSequence(false));
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 75);
    EXPECT_FALSE(fs::exists(work / kLockFileName));
    RecordingStatus next;
    EXPECT_TRUE(runJob(request, next, work.env())) << work.err.str();
    EXPECT_EQ(next.writes, fullStatusSequence(false));
}

// Pictures or music in midpics, newpics or newvideo, which the cleanup empties, however the
// path reaches them: the job stops at the cleanup before anything is removed, saying why.
TEST(JobDriver, InputsInTheScratchFoldersAreRefusedBeforeAnythingIsRemoved)
{
    TempWorkFolder work;
    prepareJob(work);
    for (const char* folder : {"midpics/album", "newpics/album", "newvideo"}) {
        fs::create_directories(work / folder);
    }
    writeSolidPicture(work / "midpics" / "album" / "c.png", 8, 8, {255, 0, 0});
    writeSolidPicture(work / "newpics" / "album" / "d.png", 8, 8, {255, 0, 0});
    writeBytes(work / "newvideo" / "finalcut.mp4", "the last video");
    writeBytes(work / "newvideo" / "song.mp3", "music");
    fs::create_directory_symlink(work / "midpics", work / "shortcut");
    const std::string pictures = (work / "pictures").string();
    struct Case {
        std::string pictures;
        std::string music;
        std::string refused;  // the input the reason names
        const char* scratch;
    };
    const Case cases[] = {
        {(work / "midpics").string(), "", (work / "midpics").string(), "midpics"},
        {(work / "midpics" / "album").string(), "", (work / "midpics" / "album").string(),
         "midpics"},
        {(work / "newpics" / "album").string() + "/", "",
         (work / "newpics" / "album").string() + "/", "newpics"},
        {(work / "pictures" / ".." / "midpics" / "album").string(), "",
         (work / "pictures" / ".." / "midpics" / "album").string(), "midpics"},
        {(work / "shortcut" / "album").string(), "", (work / "shortcut" / "album").string(),
         "midpics"},
        {pictures, (work / "newvideo" / "song.mp3").string(),
         (work / "newvideo" / "song.mp3").string(), "newvideo"},
        {pictures, (work / "newpics" / ".." / "newvideo" / "song.mp3").string(),
         (work / "newpics" / ".." / "newvideo" / "song.mp3").string(), "newvideo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures + " | " + c.music);
        TempWorkFolder elsewhere;
        JobEnvironment env = elsewhere.env();
        env.currentDir = work.str();
        RecordingStatus status;
        const std::string before = snapshot(work.path());

        EXPECT_FALSE(runJob({3, c.pictures, c.music, 1}, status, env));

        EXPECT_EQ(snapshot(work.path()), before);
        EXPECT_EQ(status.writes, firstRows(1));  // "清理文件残留~"
        const std::string err = elsewhere.err.str();
        EXPECT_NE(err.find(" " + c.refused + " is in the scratch folder " + work.str() + "/" +
                           c.scratch + ","),
                  std::string::npos)
            << err;
        EXPECT_EQ(status.reasons.size(), 1u);
    }
}

// A folder that is only named like a scratch folder, elsewhere, is the user's own.
TEST(JobDriver, APictureFolderNamedLikeAScratchFolderElsewhereIsUsed)
{
    TempWorkFolder work;
    prepareJob(work);
    for (const char* folder : {"album/midpics", "midpics2"}) {
        fs::create_directories(work / folder);
        writeSolidPicture(work / folder / "a.png", 8, 8, {0, 0, 255});
        RecordingStatus status;
        EXPECT_TRUE(runJob({2, (work / folder).string(), "", 1}, status, work.env()))
            << work.err.str();
        EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false)) << folder;
    }
}

namespace {

// A job that cannot set up its working folder stops where the set-up is shown: at
// "设置文件夹 ~", with the bar at 10.
const std::vector<std::string> kStoppedAtSettingUp = {"prog1=10", "lprog1=当前进度10%",
                                                      "alertx=设置文件夹 ~"};

// What an earlier job left in the scratch folders, which a job that runs removes.
void leaveScratchFolders(const TempWorkFolder& work)
{
    for (const char* folder : {"midpics", "newpics", "newvideo"}) {
        fs::create_directories(work / folder);
        writeBytes(work / folder / "left.mp4", "left by an earlier job, or the user's own");
    }
}

// The reason is one line on standard error, which the window shows when its status is hovered.
void expectOneReasonLine(const TempWorkFolder& work, const RecordingStatus& status,
                         const std::string& naming)
{
    const std::string err = work.err.str();
    EXPECT_EQ(err.rfind("vexilo: the job stopped: ", 0), 0u) << err;
    EXPECT_NE(err.find(naming), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(status.reasons, std::vector<std::string>{err.substr(0, err.size() - 1)});
}

}  // namespace

// A folder is known to be a working folder by its template: where there is none, or none
// that serves, the job removes nothing (the window started in a terminal's own folder, say).
TEST(JobDriver, AFolderWithoutAUsableTemplateStopsAtSettingUpAndTouchesNothing)
{
    struct Case {
        const char* kind;
        std::function<void(const fs::path&)> make;
        const char* naming;  // what the reason says
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, "cannot read the template picture"},
        {"no picture", [](const fs::path& f) { writeBytes(f, "not a picture"); },
         "cannot read the template picture"},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); },
         "cannot read the template picture"},
        {"1 x 1",
         [](const fs::path& f) {
             writeSolidPicture(f, 1, 1, {0, 0, 0});
         },
         "is 1 x 1 pixels; it must be at least 2 x 2"},
        {"one pixel high",
         [](const fs::path& f) {
             writeSolidPicture(f, 36, 1, {0, 0, 0});
         },
         "is 36 x 1 pixels"},
        {"one pixel wide",
         [](const fs::path& f) {
             writeSolidPicture(f, 1, 64, {0, 0, 0});
         },
         "is 1 x 64 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempWorkFolder work;
        c.make(work / "backpic.png");
        fs::create_directories(work / "pictures");
        writeSolidPicture(work / "pictures" / "a.png", 8, 8, {0, 0, 255});
        leaveScratchFolders(work);
        const std::string before = snapshot(work.path());
        RecordingStatus status;

        EXPECT_FALSE(runJob({10, (work / "pictures").string(), "", 1}, status, work.env()));

        EXPECT_EQ(status.writes, kStoppedAtSettingUp);
        EXPECT_EQ(snapshot(work.path()), before);
        expectOneReasonLine(work, status, (work / "backpic.png").string());
        expectOneReasonLine(work, status, c.naming);
    }
}

// A working folder the job cannot write in: the lock file cannot be made, and the job says
// so where the set-up is shown instead of seeming to do nothing.
TEST(JobDriver, AWorkingFolderWhereTheLockFileCannotBeMadeStopsAtSettingUpAndSaysWhy)
{
    TempWorkFolder work;
    prepareJob(work);
    leaveScratchFolders(work);
    fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::remove);
    const std::string before = snapshot(work.path());
    RecordingStatus status;
    bool made = true;

    runUnprivileged([&] {
        made = runJob({3, (work / "pictures").string(), "", 1}, status, work.env());
    });
    fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::add);

    EXPECT_FALSE(made);
    EXPECT_EQ(status.writes, kStoppedAtSettingUp);
    EXPECT_EQ(snapshot(work.path()), before);
    expectOneReasonLine(work, status,
                        "cannot make the lock file " + work.str() + "/" + kLockFileName);
}

// Every video made is kept in `videos` under the time it was made, a further name of the
// video in newvideo; the next job empties newvideo and keeps its own beside it. A picture
// folder in `videos` is the user's own and stays.
TEST(JobDriver, EveryVideoMadeIsKeptInTheVideosFolderUnderItsTime)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    fs::create_directories(work / "videos" / "album");
    writeSolidPicture(work / "videos" / "album" / "a.png", 8, 8, {0, 0, 255});
    JobEnvironment env = work.env();
    env.now = madeAt;
    const JobRequest request{3, (work / "videos" / "album").string(), "", 1};

    std::string first;
    RecordingStatus status;
    ASSERT_TRUE(runJob(request, status, env, &first)) << work.err.str();
    EXPECT_EQ(status.writes.back(), "lprog1=当前进度100%");
    EXPECT_EQ(first, work.str() + "/videos/2026-12-16 14.30.05.mp4");
    // The channel is told once the video is whole, before the job's end, and where it is kept.
    EXPECT_EQ(status.videoWhole, std::vector<std::size_t>{status.writes.size() - 3});
    EXPECT_EQ(status.keptVideos, std::vector<std::string>{first});
    EXPECT_TRUE(fs::equivalent(first, work / "newvideo" / "finalcut.mp4"));

    std::string second;
    RecordingStatus next;
    ASSERT_TRUE(runJob(request, next, env, &second)) << work.err.str();
    EXPECT_EQ(next.writes, status.writes);
    EXPECT_EQ(second, work.str() + "/videos/2026-12-16 14.30.05 (2).mp4");
    EXPECT_TRUE(fs::equivalent(second, work / "newvideo" / "finalcut.mp4"));
    EXPECT_EQ(entryNames(work / "videos"),
              (std::vector<std::string>{"2026-12-16 14.30.05 (2).mp4", "2026-12-16 14.30.05.mp4",
                                        "album"}));
    EXPECT_EQ(readVideo(first).frames, 75);
    EXPECT_EQ(entryNames(work / "videos" / "album"), std::vector<std::string>{"a.png"});
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "newvideo", "videos"}));
}

// A video that cannot be kept is no success: the job stops before "生成完成~", says why, and
// the video stays in newvideo.
TEST(JobDriver, AVideoThatCannotBeKeptStopsTheJobAndStaysInNewvideo)
{
    TempWorkFolder work;
    prepareJob(work);
    writeBytes(work / "videos", "a file where the folder of kept videos belongs");
    RecordingStatus status;
    std::string kept = "unset";

    EXPECT_FALSE(runJob({3, (work / "pictures").string(), "", 1}, status, work.env(), &kept));

    EXPECT_EQ(kept, "unset");
    EXPECT_EQ(withoutEncodingProgress(status.writes), firstRows(17));  // "生成视频，耐心等待~"
    expectOneReasonLine(work, status,
                        "cannot keep the video " + work.str() +
                            "/newvideo/finalcut.mp4 (it stays where it is): cannot make the "
                            "folder " +
                            work.str() + "/videos");
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 75);
    EXPECT_EQ(readAll(work / "videos"), "a file where the folder of kept videos belongs");
}

// The encoder writes over a file of its output's name in place. A newvideo the cleanup cannot
// remove may hold a further name of a kept video: the job stops rather than write over it.
TEST(JobDriver, ANewvideoTheCleanupCannotRemoveStopsTheJobAndTheKeptVideoStaysWhole)
{
    TempWorkFolder work;
    prepareJob(work);
    fs::create_directories(work / "newvideo");
    fs::create_directories(work / "videos");
    writeBytes(work / "newvideo" / "finalcut.mp4", "the last video");
    fs::create_hard_link(work / "newvideo" / "finalcut.mp4",
                         work / "videos" / "2026-12-16 14.30.05.mp4");
    // The job's user may write in the working folder and in the video, but not in newvideo,
    // so the cleanup cannot remove it.
    fs::permissions(work.path(), fs::perms::all);
    fs::permissions(work / "newvideo" / "finalcut.mp4", fs::perms::all);
    fs::permissions(work / "newvideo", fs::perms::owner_write, fs::perm_options::remove);
    RecordingStatus status;

    const UnprivilegedRun run = runInUnprivilegedProcess([&](std::ostream& err) {
        JobEnvironment env = work.env();
        env.err = &err;
        return runJob({5, (work / "pictures").string(), "", 1}, status, env) ? 0 : 1;
    });
    fs::permissions(work / "newvideo", fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("vexilo: the job stopped: cannot make the folder " + work.str() +
                              "/newvideo anew"),
              std::string::npos)
        << run.output;
    // Compared whole, not printed: a video written over in place would fill the log.
    EXPECT_TRUE(readAll(work / "videos" / "2026-12-16 14.30.05.mp4") == "the last video")
        << "the kept video was written over";
}
