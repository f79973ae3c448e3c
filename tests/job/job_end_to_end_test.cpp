// SPDX-License-Identifier: GPL-3.0-or-later

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "base/cancellation.h"
#include "job/job_driver.h"
#include "support/child_processes.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/video_facts.h"

namespace fs = std::filesystem;

namespace {

// A working folder with a 36 x 64 template and a picture folder.
class Job : public ::testing::Test {
protected:
    Job()
    {
        writeSolidPicture(work / "backpic.png", 36, 64, cv::Scalar(9, 9, 9));
        fs::create_directory(pics);
    }

    void addPictures()
    {
        writeSolidPicture(pics / "wide.jpg", 80, 45, cv::Scalar(0, 0, 255));
        writeSolidPicture(pics / "tall.png", 30, 90, cv::Scalar(0, 255, 0));
        writeSolidPicture(pics / "square.png", 50, 50, cv::Scalar(255, 0, 0));
    }

    void run(int videotime, int colorx)
    {
        mainexe({videotime, pics.string(), "", colorx}, status, work.env());
    }

    // A stand-in ffmpeg that runs mergeBody for the merge and cutBody for the cut; "$2" is
    // the merge's first input, the silent video, and "$last" the file to write.
    void writeStandInFfmpeg(const std::string& mergeBody,
                            const std::string& cutBody = "printf cut > \"$last\"")
    {
        const fs::path ffmpeg = work / "ffmpeg";
        std::ofstream(ffmpeg) << "#!/bin/sh\nfor last; do :; done\ncase \"$last\" in\n"
                              << "*/final.mp4) " << mergeBody << " ;;\n"
                              << "*) " << cutBody << " ;;\nesac\n";
        fs::permissions(ffmpeg, fs::perms::owner_all);
    }

    // Recorded pauses; the 2.5 s one after the merge wait also lets the stand-in exit, as
    // the product's real pause does.
    JobEnvironment envAwaitingChildren()
    {
        JobEnvironment env = work.env();
        env.pause = [record = env.pause](double seconds) {
            record(seconds);
            if (seconds == 2.5) {
                waitForChildProcesses();
            }
        };
        return env;
    }

    // A job stopped once its video was whole: newvideo's video of that name is kept in videos
    // as kept, runJob, the channel and one line on standard error say so, and the scratch
    // folders and the cut music are gone. withoutMusic: the line says the music was left out.
    void expectStoppedWithVideoKept(const std::string& kept, const char* video, bool withoutMusic)
    {
        ASSERT_EQ(fs::path(kept).parent_path(), work / "videos");
        EXPECT_TRUE(fs::equivalent(kept, work / "newvideo" / video));
        EXPECT_EQ(readVideo(kept).frames, 75);
        EXPECT_EQ(status.keptVideos, std::vector<std::string>{kept});
        const std::string err = work.err.str();
        EXPECT_TRUE(err.ends_with(
            (withoutMusic ? "vexilo: the job was stopped before its music was added; its video "
                            "without music is kept: "
                          : "vexilo: the job was stopped; its finished video is kept: ") +
            kept + "\n"))
            << err;
        EXPECT_FALSE(fs::exists(work / "midpics"));
        EXPECT_FALSE(fs::exists(work / "newpics"));
        EXPECT_FALSE(fs::exists(work / "newvideo" / "output.mp3"));
    }

    TempWorkFolder work;
    fs::path pics = work / "pics";
    RecordingStatus status;
};

}  // namespace

TEST_F(Job, MakesTheSilentVideoInBothOrientations)
{
    struct Case {
        int colorx;
        cv::Size frame;
    };
    for (const Case c : {Case{1, {36, 64}}, Case{0, {64, 36}}}) {
        SCOPED_TRACE(c.colorx);
        status.writes.clear();
        work.pauses.clear();
        if (fs::is_empty(pics)) {
            addPictures();
        }

        run(5, c.colorx);

        EXPECT_EQ(entryNames(work.path()),
                  (std::vector<std::string>{"backpic.png", "newvideo", "pics", "videos"}));
        ASSERT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"finalcut.mp4"});
        const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
        EXPECT_EQ(video.frames, 125);
        EXPECT_EQ(video.size, c.frame);
        EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
        EXPECT_EQ(work.pauses, (std::vector<double>{1.0, 2.5, 2.5}));
    }
}

TEST_F(Job, ADurationOfZeroWithPicturesMakesAVideoWithoutFrames)
{
    addPictures();
    run(0, 1);
    ASSERT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"finalcut.mp4"});
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 0);
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    EXPECT_FALSE(fs::exists(work / "midpics"));
    EXPECT_FALSE(fs::exists(work / "newpics"));
}

// Every entry is checked from its header before any picture is fitted.
TEST_F(Job, AnEntryThatIsNoPictureStopsTheFittingBeforeAnyPicture)
{
    addPictures();
    std::ofstream(pics / "stop.txt") << "not a picture";  // by name after square, before tall

    EXPECT_THROW(run(5, 1), std::runtime_error);

    EXPECT_EQ(status.writes, firstRows(9));  // ends with "图片处理~" after 30
    EXPECT_TRUE(fs::is_empty(work / "midpics"));
    EXPECT_TRUE(fs::is_empty(work / "newpics"));
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
}

// One second per picture, each of its own colour: the video's runs follow the names in
// natural order, whatever order the file system lists them in.
TEST_F(Job, TheVideoShowsThePicturesInNameOrder)
{
    const std::vector<std::string> byName = {"9.png",     "10a.png",    "a.b.png",   "IMG_2.png",
                                             "img_3.png", "IMG_10.png", "图片2.png", "图片10.png"};
    const cv::Scalar colours[] = {{0, 0, 255},   {0, 255, 0},   {255, 0, 0},     {0, 255, 255},
                                  {255, 0, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0}};
    for (std::size_t k = byName.size(); k-- > 0;) {  // made last to first
        writeSolidPicture(pics / byName[k], 36, 64, colours[k]);
    }

    // All of them; then fewer seconds than pictures: the first ones by name.
    for (const std::size_t shown : {byName.size(), std::size_t{3}}) {
        SCOPED_TRACE(shown);
        run(static_cast<int>(shown), 1);

        const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
        ASSERT_EQ(video.frames, static_cast<int>(shown) * 25);
        for (std::size_t k = 0; k < shown; ++k) {
            const cv::Scalar mean = video.meanColours[k * 25 + 12];  // mid-second
            EXPECT_LT(cv::norm(mean - colours[k], cv::NORM_INF), 24)
                << byName[k] << " shows " << mean;
        }
    }
}

TEST_F(Job, AnEmptyPictureFolderStopsBeforeAnyVideo)
{
    struct Case {
        int videotime;
        std::size_t rowsWritten;  // 12: "处理完成~" after 50; 17: "生成视频，耐心等待~" after 70
    };
    for (const Case c : {Case{5, 12}, Case{1, 12}, Case{0, 17}, Case{-3, 17}}) {
        SCOPED_TRACE(c.videotime);
        status.writes.clear();

        EXPECT_THROW(run(c.videotime, 1), std::runtime_error);

        EXPECT_EQ(status.writes, firstRows(c.rowsWritten));
        for (const char* folder : {"midpics", "newpics", "newvideo"}) {
            EXPECT_TRUE(fs::is_directory(work / folder) && fs::is_empty(work / folder)) << folder;
        }
    }
}

namespace {

const std::string kFfmpeg = "/usr/bin/ffmpeg -nostdin -v error";

// A merge by the system's ffmpeg of the silent video ("$2") and a second of tone, whose
// file appears at "$last" all at once, as a merge leaves it: the video stream copied, the
// sound as AAC.
const std::string kMergeWithSound =
    kFfmpeg +
    " -i \"$2\" -f lavfi -i sine=duration=1 -map 0:v -map 1:a -c:v copy -c:a aac -f mp4"
    " \"$last.part\" && mv \"$last.part\" \"$last\"";

}  // namespace

// With music: a stand-in ffmpeg in the working folder that writes its output file (its
// last argument) at once, so that the job's waits see finished runs. Its merge copies the
// silent video's stream and adds sound, as the real merge does.
TEST_F(Job, WithMusicLeavesTheMergedVideoAloneAfterTheSoundtracksWaits)
{
    addPictures();
    writeStandInFfmpeg(kMergeWithSound);
    std::ofstream(work / "song.mp3") << "music";

    mainexe({3, pics.string(), (work / "song.mp3").string(), 1}, status, envAwaitingChildren());

    EXPECT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"final.mp4"});
    EXPECT_EQ(readVideo(work / "newvideo" / "final.mp4").frames, 75);
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(true));
    // Encoding (1 + one settle interval), soundtrack (1, settle, one merge interval, 2.5),
    // end steps.
    EXPECT_EQ(work.pauses, (std::vector<double>{1.0, 2.5, 1.0, 2.5, 4.0, 2.5, 2.5}));
    EXPECT_EQ(work.out.str(), "musicpath=" + (work / "song.mp3").string() + "\n");
}

// The request's music effects reach the cut: looped, and faded at the end of the 4 s cut.
TEST_F(Job, TheMusicEffectsOfTheRequestReachTheCut)
{
    addPictures();
    const fs::path cutArguments = work / "cut-arguments.txt";
    writeStandInFfmpeg(kMergeWithSound, "printf '%s\\n' \"$@\" > '" + cutArguments.string() +
                                            "'; printf cut > \"$last\"");
    std::ofstream(work / "song.mp3") << "music";
    JobRequest request;
    request.videotime = 3;
    request.orpicsdir = pics.string();
    request.musicpath = (work / "song.mp3").string();
    request.musicEffects = {.fadeOut = true, .loop = true};

    mainexe(request, status, envAwaitingChildren());

    EXPECT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"final.mp4"});
    const std::string cut = readAll(cutArguments);
    EXPECT_EQ(cut.rfind("-stream_loop\n-1\n-i\n", 0), 0u) << cut;
    EXPECT_NE(cut.find("\n-af\nasetpts=N/SR/TB,afade=t=out:st=2.000000:d=2.000000\n"),
              std::string::npos)
        << cut;
}

// The merge writes a whole final.mp4 and then stays alive until it is ended: its file is
// judged, not how it ended, and the job ends made, with final.mp4 alone.
TEST_F(Job, AMergeThatStaysAliveAfterItsWholeFileIsEndedAndItsVideoKept)
{
    addPictures();
    const fs::path pidFile = work / "merge.pid";
    // The pid file appears whole, by a rename, so that ending the merge cannot leave it empty.
    writeStandInFfmpeg(kFfmpeg + " \"$@\" && echo $$ > '" + pidFile.string() + ".part' && mv '" +
                           pidFile.string() + ".part' '" + pidFile.string() + "' && exec sleep 30",
                       kFfmpeg + " -f lavfi -i sine=duration=4 -f mp3 \"$last\"");
    std::ofstream(work / "song.mp3") << "music";
    JobEnvironment env = work.env();
    // Recorded pauses; the first merge interval lasts until the real merge has made its file.
    env.pause = [record = env.pause, pidFile](double seconds) {
        record(seconds);
        for (int waited = 0; seconds == 4.0 && !fs::exists(pidFile) && waited < 3000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    EXPECT_TRUE(runJob({3, pics.string(), (work / "song.mp3").string(), 1}, status, env))
        << work.err.str();

    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(true));
    EXPECT_TRUE(status.reasons.empty()) << status.reasons.front();
    EXPECT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"final.mp4"});
    EXPECT_EQ(readVideo(work / "newvideo" / "final.mp4").frames, 75);
    const pid_t merge = std::stoi(readAll(pidFile));
    EXPECT_TRUE(kill(merge, 0) == -1 && errno == ESRCH) << "the merge " << merge << " still runs";
}

// The merge of a full disk: part of the video, no index, status 1.
TEST_F(Job, AMergeCutShortByAFullDiskLeavesTheSilentVideoWhole)
{
    addPictures();
    writeStandInFfmpeg("head -c 600 \"$2\" > \"$last\"; exit 1");
    std::ofstream(work / "song.mp3") << "music";
    const auto picturesBefore = entryNames(pics);

    EXPECT_TRUE(
        runJob({3, pics.string(), (work / "song.mp3").string(), 1}, status, envAwaitingChildren()));

    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(true, "添加音乐失败~"));
    EXPECT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"finalcut.mp4"});
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 75);
    EXPECT_EQ(entryNames(pics), picturesBefore);
    EXPECT_EQ(readAll(work / "song.mp3"), "music");
    ASSERT_EQ(status.reasons.size(), 1u);
    EXPECT_NE(status.reasons[0].find("exited with status 1"), std::string::npos)
        << status.reasons[0];
}

namespace {

// Makes newvideo/finalcut.mp4 a file that takes no byte, the way a full disk does, as the
// encoding starts.
class FullDiskAtEncoding : public RecordingStatus {
public:
    explicit FullDiskAtEncoding(fs::path video) : video_(std::move(video)) {}
    void setAlertx(const std::string& text) override
    {
        RecordingStatus::setAlertx(text);
        if (text == "生成视频，耐心等待~") {
            fs::create_symlink("/dev/full", video_);
        }
    }

private:
    fs::path video_;
};

}  // namespace

TEST_F(Job, AVideoThatCannotBeWrittenStopsTheJobAtTheEncoding)
{
    addPictures();
    const fs::path video = work / "newvideo" / "finalcut.mp4";
    FullDiskAtEncoding fullDisk(video);
    std::ofstream(work / "song.mp3") << "music";

    EXPECT_FALSE(runJob({3, pics.string(), (work / "song.mp3").string(), 1}, fullDisk, work.env()));

    EXPECT_EQ(fullDisk.writes, firstRows(17));  // ends with "生成视频，耐心等待~" after 70
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
    const std::string err = work.err.str();
    EXPECT_EQ(err, "vexilo: the job stopped: cannot write the video " + video.string() +
                       ": cannot write the header: No space left on device\n");
    EXPECT_EQ(fullDisk.reasons, std::vector<std::string>{err.substr(0, err.size() - 1)});
}

TEST_F(Job, WhenTheMusicCannotBeAddedTheSilentVideoStaysAndTheWindowSaysSo)
{
    addPictures();  // no ffmpeg in the working folder

    EXPECT_TRUE(runJob({3, pics.string(), (work / "song.mp3").string(), 0}, status, work.env()));

    EXPECT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"finalcut.mp4"});
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 75);
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(true, "添加音乐失败~"));
    const std::string err = work.err.str();
    EXPECT_NE(err.find("adding the music failed"), std::string::npos) << err;
    EXPECT_EQ(status.reasons, std::vector<std::string>{err.substr(0, err.find('\n'))});
}

namespace {

// A stop in the nth pause of seconds (counted from 1) of a job with three pictures, 3 s and,
// with music, a stand-in ffmpeg whose merge runs mergeBody.
struct StopCase {
    const char* name;
    bool music;
    std::string mergeBody;
    double seconds;
    int nth;
    const char* kept;   // the file of newvideo kept in videos
    bool withoutMusic;  // the silent video of a job whose music the stop left out
};

const std::string kLingeringMerge = "{ " + kFfmpeg +
                                    " -i \"$2\" -f lavfi -i sine=duration=1 -map 0:v -map 1:a "
                                    "-c:v copy -c:a aac -f mp4 \"$last\" && touch \"$last.made\" "
                                    "&& exec sleep 30; }";

}  // namespace

// Once the job's video is whole (the silent one judged complete, with music the merged one
// judged, or the silent one once the music is known to have failed), a stop in any pause
// left keeps it in videos and says so; a stop before the music's outcome is known keeps the
// silent video and says that its music was left out. Pauses: encoding 1.0 and 2.5; with
// music the cut's 1.0 and 2.5, the merge's 4.0 and the 2.5 after it; the end's 2.5.
TEST_F(Job, AStopOnceTheVideoIsWholeKeepsItInVideos)
{
    const std::string failingMerge = "head -c 600 \"$2\" > \"$last\"; exit 1";
    const StopCase cases[] = {
        {"after the encoder closed the file", false, "", 1.0, 1, "finalcut.mp4", false},
        {"while the silent video settles", false, "", 2.5, 1, "finalcut.mp4", false},
        {"in the end pause", false, "", 2.5, 2, "finalcut.mp4", false},
        {"with music, while the silent video settles", true, kMergeWithSound, 2.5, 1,
         "finalcut.mp4", true},
        {"with music, in the cut's pause", true, kMergeWithSound, 1.0, 2, "finalcut.mp4", true},
        {"with music, while the cut settles", true, kMergeWithSound, 2.5, 2, "finalcut.mp4", true},
        {"in the merge's wait once it has exited", true, kMergeWithSound, 4.0, 1, "final.mp4",
         false},
        {"in the pause after the merge", true, kMergeWithSound, 2.5, 3, "final.mp4", false},
        {"with music, in the end pause", true, kMergeWithSound, 2.5, 4, "final.mp4", false},
        {"after the merge, which still runs", true, kLingeringMerge, 2.5, 3, "final.mp4", false},
        {"once the music failed", true, failingMerge, 2.5, 4, "finalcut.mp4", false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"newvideo", "videos", "midpics", "newpics"}) {
            fs::remove_all(work / folder);
        }
        fs::remove(work / "ffmpeg");
        work.err.str("");
        status.keptVideos.clear();
        if (fs::is_empty(pics)) {
            addPictures();
            std::ofstream(work / "song.mp3") << "music";
        }
        writeStandInFfmpeg(c.mergeBody);
        std::stop_source stop;
        JobEnvironment env = work.env();
        env.stop = stop.get_token();
        int seen = 0;
        const bool lingering = c.mergeBody == kLingeringMerge;
        const fs::path made = work / "newvideo" / "final.mp4.made";
        env.pause = [&](double seconds) {
            if (lingering && seconds == 4.0) {
                for (int waited = 0; !fs::exists(made) && waited < 3000; ++waited) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            } else if (!lingering && seconds >= 2.5) {
                waitForChildProcesses();
            }
            if (seconds == c.seconds && ++seen == c.nth) {
                stop.request_stop();
            }
            // As the product's pause: it ends early, throwing, once a stop is requested.
            throwIfStopped(env.stop);
        };
        std::string kept;

        EXPECT_FALSE(runJob({3, pics.string(), c.music ? (work / "song.mp3").string() : "", 1},
                            status, env, &kept));

        ASSERT_EQ(seen, c.nth) << "the job ended before the pause";
        expectStoppedWithVideoKept(kept, c.kept, c.withoutMusic);
        waitForChildProcesses();  // an ended merge included
    }
}

// A stop while ffmpeg cuts the music or merges it, the silent video whole: ffmpeg is ended,
// what it wrote removed, and the silent video kept in videos, the job saying that its music
// was left out.
TEST_F(Job, AStopWhileFfmpegAddsTheMusicKeepsTheSilentVideo)
{
    addPictures();
    std::ofstream(work / "song.mp3") << "music";
    const fs::path started = work / "ffmpeg-started";
    const std::string hang = "touch '" + started.string() + "'; exec sleep 30";
    struct Case {
        const char* name;
        std::string cutBody;
        std::string mergeBody;
    };
    const Case cases[] = {
        {"while the cut runs", hang, kMergeWithSound},
        {"while the merge runs", "printf cut > \"$last\"",
         "touch '" + started.string() + "'; printf part > \"$last\"; exec sleep 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"newvideo", "videos"}) {
            fs::remove_all(work / folder);
        }
        fs::remove(started);
        fs::remove(work / "ffmpeg");
        work.err.str("");
        status.keptVideos.clear();
        writeStandInFfmpeg(c.mergeBody, c.cutBody);
        std::stop_source stop;
        JobEnvironment env = work.env();
        env.stop = stop.get_token();
        // Pauses are recorded; once ffmpeg has started, one lasts until the stop, as the
        // product's pause would.
        env.pause = [&, record = env.pause](double seconds) {
            record(seconds);
            for (int waited = 0; fs::exists(started) && !stop.stop_requested() && waited < 3000;
                 ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            throwIfStopped(env.stop);
        };
        std::thread stopper([&] {
            for (int waited = 0; !fs::exists(started) && waited < 3000; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            stop.request_stop();
        });
        std::string kept;

        const bool made =
            runJob({3, pics.string(), (work / "song.mp3").string(), 1}, status, env, &kept);
        stopper.join();

        EXPECT_FALSE(made);
        ASSERT_TRUE(fs::exists(started)) << "ffmpeg never ran";
        expectStoppedWithVideoKept(kept, "finalcut.mp4", true);
        EXPECT_FALSE(fs::exists(work / "newvideo" / "final.mp4"));
        waitForChildProcesses(work / "ffmpeg");
    }
}

// An encoding that takes a while (a dozen pictures of noise, each its own scene): the bar and
// its text move with the frames, rising between 70 and 100, strictly below 100 until the
// job's end writes it.
TEST(JobProgress, TheBarMovesWithTheFramesWhileTheVideoIsEncoded)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 540, 960, cv::Scalar(9, 9, 9));
    fs::create_directory(work / "pics");
    cv::RNG rng(7);
    for (int k = 10; k < 22; ++k) {
        cv::Mat noise(960, 540, CV_8UC3);
        rng.fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
        ASSERT_TRUE(cv::imwrite((work / "pics" / (std::to_string(k) + ".png")).string(), noise));
    }
    RecordingStatus status;

    mainexe({12, (work / "pics").string(), "", 1}, status, work.env());

    const std::vector<int> progress = encodingProgress(status.writes);
    EXPECT_FALSE(progress.empty()) << "the encoding took less than 200 ms";
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 12 * 25);
}
