// The built program, started as a separate process the way a terminal or a script starts it.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "console_job_support.h"
#include "program_process.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/video_facts.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program in folder with no display of any kind, its arguments as bytes.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const fs::path& folder = fs::temp_directory_path())
{
    ProgramProcess program(arguments, folder);
    if (!program.waitFor(120s)) {
        return {};
    }
    return {program.exitCode(), program.out(), program.err()};
}

TEST(Program, HelpNamesEveryOptionAndTheEnvironment)
{
    const ProgramRun run = runProgram({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text : {"--working-folder <folder>", "--user-folder", "--pictures <folder>",
                             "--seconds <seconds>", "--portrait", "--landscape", "--music <file>",
                             "--version", "VEXILO_WORKING_FOLDER", "~/Vexilo", "Exit status"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(run.err, "");
}

TEST(Program, VersionIsTheProjectVersion)
{
    const ProgramRun run = runProgram({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "vexilo " VEXILO_VERSION "\n");
}

TEST(Program, AnUnknownOptionIsNamedAndEndsWithTwo)
{
    const ProgramRun run = runProgram({"--colour", "red"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "vexilo: Unknown option 'colour'.\nTry 'vexilo --help' for more information.\n");
}

// A terminal's working folder with a small template and a folder of pictures.
using ProgramJob = SmallJobFolder;

TEST_F(ProgramJob, MakesTheVideoInTheFolderItStartsInWithoutADisplay)
{
    const ProgramRun run = runProgram({"--pictures", "pics", "--seconds", "2"}, work.path());

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              printedStatus(fullStatusSequence(false)) + work.str() + "/newvideo/finalcut.mp4\n");
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "newvideo", "pics"}));

    const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
    EXPECT_EQ(video.size, cv::Size(64, 36));  // every frame landscape: the template on its side
    EXPECT_EQ(video.frames, 2 * 25);
}

TEST_F(ProgramJob, AFolderHoldingATextFileStopsTheJobWithOne)
{
    std::ofstream(pics / "notes.txt") << "not a picture";

    const ProgramRun run = runProgram({"--pictures", pics.string(), "--seconds", "2"}, work.path());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, printedStatus(firstRows(9)));  // up to "图片处理~"
    EXPECT_EQ(run.err.find("vexilo: the job stopped:"), 0u) << run.err;
    EXPECT_NE(run.err.find("notes.txt"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work / "newvideo" / "finalcut.mp4"));
}

// A video of no frames is no video: the command line refuses the length before anything is
// touched, the last video included.
TEST_F(ProgramJob, ALengthBelowOneSecondEndsWithTwoAndTouchesNothing)
{
    fs::create_directory(work / "newvideo");
    writeBytes(work / "newvideo" / "finalcut.mp4", "the last video");
    for (const char* seconds : {"0", "-5"}) {
        const ProgramRun run =
            runProgram({"--pictures", "pics", "--seconds", seconds}, work.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  std::string("vexilo: --seconds takes a length of 1 second or more, not '") +
                      seconds + "'.\nTry 'vexilo --help' for more information.\n");
    }
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "newvideo", "pics"}));
    EXPECT_EQ(readAll(work / "newvideo" / "finalcut.mp4"), "the last video");
}

// A mistyped picture folder or music file is found before the last video is cleared away
// and before a working folder is made.
TEST_F(ProgramJob, InputsThatCannotBeReadEndWithTwoAndTheReasonBeforeAnythingIsTouched)
{
    fs::create_directory(work / "newvideo");
    writeBytes(work / "newvideo" / "finalcut.mp4", "the last video");
    writeBytes(work / "notes.txt", "not a folder");
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"--pictures", "pcis", "--seconds", "2"},
         "--pictures " + work.str() + "/pcis: No such file or directory"},
        {{"--pictures", "notes.txt", "--seconds", "2"},
         "--pictures " + work.str() + "/notes.txt: not a folder"},
        {{"--pictures", "pics", "--seconds", "2", "--music", "snog.mp3"},
         "--music " + work.str() + "/snog.mp3: No such file or directory"},
        {{"--pictures", "pics", "--seconds", "2", "--music", "pics"},
         "--music " + work.str() + "/pics: a folder, not a file"},
        {{"--working-folder", "new", "--pictures", "pcis", "--seconds", "2"},
         "--pictures " + work.str() + "/pcis: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const ProgramRun run = runProgram(c.arguments, work.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vexilo: " + c.reason + "\n");
    }
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "newvideo", "notes.txt", "pics"}));
    EXPECT_EQ(readAll(work / "newvideo" / "finalcut.mp4"), "the last video");
}

// Folder names from other systems need not be valid UTF-8: the program makes and enters the
// working folder of exactly the bytes given, finds the picture folder of exactly its bytes,
// and names the video with them.
TEST_F(ProgramJob, PathsThatAreNotUtf8KeepTheirBytes)
{
    const std::string slides = "slides caf\xe9";
    const std::string trip = "trip \xe9t\xe9";
    fs::rename(pics, work / trip);

    const ProgramRun run =
        runProgram({"--working-folder", slides, "--pictures", trip, "--seconds", "1"}, work.path());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(entryNames(work.path()), (std::vector<std::string>{"backpic.png", slides, trip}));
    EXPECT_EQ(entryNames(work / slides),
              (std::vector<std::string>{"backpic.png", "ffmpeg", "newvideo"}));
    const fs::path video = work / slides / "newvideo" / "finalcut.mp4";
    EXPECT_TRUE(run.out.ends_with("\n" + video.string() + "\n")) << run.out;
    EXPECT_EQ(readVideo(video).frames, 25);
}

// A prepared working folder whose ffmpeg is a stand-in that writes its process number and
// sleeps: a job with music waits on it until it is stopped.
class ProgramStopped : public SmallJobFolder {
protected:
    ProgramStopped()
    {
        writeBytes(work / "ffmpeg",
                   "#!/bin/sh\necho $$ > '" + pidfile.string() + "'\nexec sleep 600\n");
        fs::permissions(work / "ffmpeg", fs::perms::owner_exec, fs::perm_options::add);
        writeBytes(work / "song.mp3", "music");
    }
    ~ProgramStopped() override
    {
        for (const pid_t standIn : standIns) {  // none outlives a failed test
            if (processRuns(standIn)) {
                ::kill(standIn, SIGKILL);
            }
        }
    }

    // Waits until the stand-in runs; its process number, or 0.
    pid_t waitForStandIn(ProgramProcess& program)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline && !program.waitFor(0ms)) {
            const std::string text = readAll(pidfile);
            if (text.ends_with("\n")) {
                standIns.push_back(std::stoi(text));
                return standIns.back();
            }
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    }

    fs::path pidfile = work / "standin.pid";
    std::vector<pid_t> standIns;
};

// SIGTERM (from `timeout`, `kill`, a logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal)
// end a job the way closing the window does: the job stops, its ffmpeg is ended, and the
// program exits at once with 128 + the signal's number.
TEST_F(ProgramStopped, ASignalEndsTheJobAndItsFfmpegPromptly)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(pidfile);
        ProgramProcess program({"--pictures", "pics", "--seconds", "1", "--music", "song.mp3"},
                               work.path());
        const pid_t standIn = waitForStandIn(program);
        ASSERT_NE(standIn, 0) << program.err();

        ::kill(program.pid(), signal);
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(program.waitFor(10s));
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
        EXPECT_EQ(program.endingSignal(), 0);
        EXPECT_EQ(program.exitCode(), 128 + signal);
        const std::string err = program.err();
        EXPECT_TRUE(err.ends_with(std::string("vexilo: the job was stopped by ") +
                                  (signal == SIGTERM  ? "SIGTERM"
                                   : signal == SIGINT ? "SIGINT"
                                                      : "SIGHUP") +
                                  "\n"))
            << err;
        EXPECT_TRUE(program.out().ends_with("开始添加音乐~\n")) << program.out();
        EXPECT_FALSE(processRuns(standIn)) << "the stand-in ffmpeg outlived the program";
    }
}

// The window closes on SIGTERM as when the user closes it, and the program ends with 143.
TEST_F(ProgramStopped, ASignalClosesTheWindow)
{
    ProgramProcess program({"--working-folder", "slides"}, work.path(),
                           {"QT_QPA_PLATFORM=offscreen"});
    // The handlers are set before the working folder is prepared.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(work / "slides" / "backpic.png") && !program.waitFor(0ms) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_FALSE(program.waitFor(0ms)) << program.err();

    ::kill(program.pid(), SIGTERM);
    ASSERT_TRUE(program.waitFor(10s));
    EXPECT_EQ(program.endingSignal(), 0);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
}

}  // namespace
