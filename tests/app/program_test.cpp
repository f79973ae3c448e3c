// SPDX-License-Identifier: GPL-3.0-or-later

// The built program, started as a separate process the way a terminal or a script starts it.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include "app/status_text.h"
#include "console_job_support.h"
#include "program_process.h"
#include "support/music_files.h"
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

constexpr const char* kEnglish = "en_US.UTF-8";
constexpr const char* kChinese = "zh_CN.UTF-8";

// The variables that say the program's language under the locale LANG names (no LANGUAGE,
// LC_ALL or LC_MESSAGES), plus any further NAME=value entries.
std::vector<std::string> localeVariables(const char* lang,
                                         const std::vector<std::string>& further = {})
{
    std::vector<std::string> variables = further;
    for (const std::string& variable : {std::string("LANGUAGE="), std::string("LC_ALL="),
                                        std::string("LC_MESSAGES="), "LANG=" + std::string(lang)}) {
        const std::string name = variable.substr(0, variable.find('=') + 1);
        if (std::none_of(further.begin(), further.end(),
                         [&](const std::string& given) { return given.starts_with(name); })) {
            variables.push_back(variable);
        }
    }
    return variables;
}

// Runs the program in folder with no display of any kind, its arguments as bytes, under the
// locale LANG names plus any further variables.
ProgramRun runProgram(const std::vector<std::string>& arguments, const char* lang,
                      const fs::path& folder = fs::temp_directory_path(),
                      const std::vector<std::string>& further = {})
{
    ProgramProcess program(arguments, folder, localeVariables(lang, further));
    if (!program.waitFor(120s)) {
        return {};
    }
    return {program.exitCode(), program.out(), program.err()};
}

TEST(Program, HelpNamesEveryOptionAndTheEnvironment)
{
    const ProgramRun run = runProgram({"--help"}, kEnglish);
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text : {"--working-folder <folder>", "--user-folder", "--pictures <folder>",
                             "--seconds <seconds>", "--portrait", "--landscape", "--music <file>",
                             "--version", "VEXILO_WORKING_FOLDER", "~/Vexilo", "Exit status"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(run.err, "");
}

// Every video made is kept in videos: the help names that folder, in both languages, and no
// longer the scratch folder newvideo, which the next job clears.
TEST(Program, HelpSaysTheVideoIsKeptInVideos)
{
    for (const char* lang : {kEnglish, kChinese}) {
        SCOPED_TRACE(lang);
        const ProgramRun run = runProgram({"--help"}, lang);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("videos/2026-12-16 14.30.05.mp4"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("newvideo"), std::string::npos) << run.out;
    }
}

TEST(Program, VersionIsTheProjectVersion)
{
    const ProgramRun run = runProgram({"--version"}, kEnglish);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "vexilo " VEXILO_VERSION "\n");
}

TEST(Program, AnUnknownOptionIsNamedAndEndsWithTwo)
{
    const ProgramRun run = runProgram({"--colour", "red"}, kEnglish);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "vexilo: Unknown option 'colour'.\nTry 'vexilo --help' for more information.\n");
}

TEST(Program, UnderAChineseLocaleHelpAndFaultsAreChinese)
{
    const ProgramRun help = runProgram({"--help"}, kChinese);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"用法：", "把一个文件夹的图片做成幻灯片视频。", "选项：",
                             "--pictures <folder>", "退出状态"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }

    const ProgramRun fault = runProgram({"--colour", "red"}, kChinese);
    EXPECT_EQ(fault.exitCode, 2);
    EXPECT_EQ(fault.err, "vexilo: 未知选项“colour”。\n运行“vexilo --help”查看更多信息。\n");
}

TEST(Program, LanguageAndLcAllComeBeforeLang)
{
    const ProgramRun language = runProgram({"--pictures", "p"}, kEnglish, fs::temp_directory_path(),
                                           {"LANGUAGE=fr:zh_CN:en"});
    EXPECT_EQ(language.err.find("vexilo: --pictures 需要 --seconds。"), 0u) << language.err;

    const ProgramRun lcAll =
        runProgram({"--pictures", "p"}, kChinese, fs::temp_directory_path(), {"LC_ALL=C"});
    EXPECT_EQ(lcAll.err.find("vexilo: --pictures needs --seconds."), 0u) << lcAll.err;
}

// A terminal's working folder with a small template and a folder of pictures.
using ProgramJob = SmallJobFolder;

TEST_F(ProgramJob, MakesTheVideoInTheFolderItStartsInWithoutADisplay)
{
    const ProgramRun run =
        runProgram({"--pictures", "pics", "--seconds", "2"}, kChinese, work.path());

    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string printed = withoutEncodingProgressLines(run.out);
    const std::string status = printedStatus(fullStatusSequence(false));
    ASSERT_EQ(printed.substr(0, status.size()), status);
    // The last line: the video kept in videos, named by the time it was made.
    const std::string kept = printed.substr(status.size(), printed.size() - status.size() - 1);
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_EQ(kept.rfind(work.str() + "/videos/20", 0), 0u) << kept;
    EXPECT_TRUE(kept.ends_with(".mp4")) << kept;
    EXPECT_TRUE(fs::equivalent(kept, work / "newvideo" / "finalcut.mp4"));
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "newvideo", "pics", "videos"}));

    const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
    EXPECT_EQ(video.size, cv::Size(64, 36));  // every frame landscape: the template on its side
    EXPECT_EQ(video.frames, 2 * 25);
}

TEST_F(ProgramJob, AFolderHoldingATextFileStopsTheJobWithOne)
{
    std::ofstream(pics / "notes.txt") << "not a picture";

    const ProgramRun run =
        runProgram({"--pictures", pics.string(), "--seconds", "2"}, kChinese, work.path());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, printedStatus(firstRows(9)));  // up to "图片处理~"
    EXPECT_EQ(run.err.find("vexilo: 任务已中止:"), 0u) << run.err;
    EXPECT_NE(run.err.find("notes.txt"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work / "newvideo" / "finalcut.mp4"));
}

// The note on what the job went on without is in the user's language, the names as they are.
TEST_F(ProgramJob, UnderAChineseLocaleTheNoteIsChinese)
{
    writeBytes(pics / "IMG_0001.AAE", "<plist/>");
    fs::create_directory(pics / "edited");

    const ProgramRun run =
        runProgram({"--pictures", "pics", "--seconds", "1"}, kChinese, work.path());

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "跳过了 1 个不是图片的文件：IMG_0001.AAE；跳过了 1 个文件夹：edited；"
              "1 张图片未放进视频：视频只放得下 1 张\n");
}

// What the program prints for the given status writes under English: each line as the English
// translation from the build tree gives it.
std::string printedInEnglish(const std::vector<std::string>& writes)
{
    QTranslator english;
    EXPECT_TRUE(english.load(QStringLiteral("vexilo_en"), QStringLiteral(VEXILO_TRANSLATIONS)));
    QCoreApplication::installTranslator(&english);
    std::string printed;
    std::istringstream lines(printedStatus(writes));
    for (std::string line; std::getline(lines, line);) {
        printed += shownStatus(line).toStdString() + "\n";
    }
    QCoreApplication::removeTranslator(&english);
    return printed;
}

TEST_F(ProgramJob, UnderAnEnglishLocaleAJobPrintsEnglishStatusLines)
{
    const ProgramRun run =
        runProgram({"--pictures", "pics", "--seconds", "2"}, kEnglish, work.path());

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The progress lines while the video is encoded (71% to 99%) are English too.
    const QString out = QString::fromStdString(run.out);
    EXPECT_EQ(QString(out)
                  .remove(QRegularExpression(QStringLiteral("^Progress (7[1-9]|[89]\\d)%\n"),
                                             QRegularExpression::MultilineOption))
                  .toStdString(),
              printedInEnglish(fullStatusSequence(false)) + work.str() + "/videos/" +
                  entryNames(work / "videos").at(0) + "\n");
    for (const char* line : {"Clearing out old files...\n", "Progress 10%\n",
                             "Encoding the video, please wait...\n", "Done\nProgress 100%\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(QString::fromStdString(run.out).indexOf(
                  QRegularExpression(QStringLiteral("[\\x{3400}-\\x{9fff}]"))),
              -1)
        << run.out;
}

TEST_F(ProgramJob, UnderAnEnglishLocaleAStoppedJobSaysWhyInEnglish)
{
    std::ofstream(pics / "notes.txt") << "not a picture";

    const ProgramRun run =
        runProgram({"--pictures", "pics", "--seconds", "2"}, kEnglish, work.path());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, printedInEnglish(firstRows(9)));
    EXPECT_EQ(run.err.find("vexilo: the job stopped:"), 0u) << run.err;
}

// A video of no frames is no video: the command line refuses the length before anything is
// touched, the last video included.
TEST_F(ProgramJob, ALengthBelowOneSecondEndsWithTwoAndTouchesNothing)
{
    fs::create_directory(work / "newvideo");
    writeBytes(work / "newvideo" / "finalcut.mp4", "the last video");
    for (const char* seconds : {"0", "-5"}) {
        const ProgramRun run =
            runProgram({"--pictures", "pics", "--seconds", seconds}, kEnglish, work.path());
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
    fs::copy_file(work / "backpic.png", work / "cover.mp3");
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
        {{"--pictures", "pics", "--seconds", "2", "--music", "cover.mp3"},
         "--music " + work.str() + "/cover.mp3: it holds no sound"},
        {{"--working-folder", "new", "--pictures", "pcis", "--seconds", "2"},
         "--pictures " + work.str() + "/pcis: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const ProgramRun run = runProgram(c.arguments, kEnglish, work.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vexilo: " + c.reason + "\n");
    }
    EXPECT_EQ(entryNames(work.path()), (std::vector<std::string>{"backpic.png", "cover.mp3",
                                                                 "newvideo", "notes.txt", "pics"}));
    EXPECT_EQ(readAll(work / "newvideo" / "finalcut.mp4"), "the last video");
}

// A text file named as music is refused before anything is touched, in the user's language,
// as any input that cannot be used.
TEST_F(ProgramJob, MusicThatIsNoSoundEndsWithTwoInTheUsersLanguage)
{
    writeBytes(work / "notes.mp3", "not music, only a few words\n");
    struct Case {
        const char* lang;
        std::string reason;
    };
    for (const Case& c : {Case{kEnglish, "FFmpeg cannot read it as sound: "},
                          Case{kChinese, "FFmpeg 无法把它当作声音读取: "}}) {
        SCOPED_TRACE(c.lang);
        const ProgramRun run = runProgram(
            {"--pictures", "pics", "--seconds", "2", "--music", "notes.mp3"}, c.lang, work.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        const std::string start = "vexilo: --music " + work.str() + "/notes.mp3: " + c.reason;
        EXPECT_TRUE(run.err.starts_with(start) && run.err.size() > start.size() + 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "notes.mp3", "pics"}));
}

// Folder names from other systems need not be valid UTF-8: the program makes and enters the
// working folder of exactly the bytes given, finds the picture folder of exactly its bytes,
// and names the video with them.
TEST_F(ProgramJob, PathsThatAreNotUtf8KeepTheirBytes)
{
    const std::string slides = "slides caf\xe9";
    const std::string trip = "trip \xe9t\xe9";
    fs::rename(pics, work / trip);

    const ProgramRun run = runProgram(
        {"--working-folder", slides, "--pictures", trip, "--seconds", "1"}, kChinese, work.path());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(entryNames(work.path()), (std::vector<std::string>{"backpic.png", slides, trip}));
    EXPECT_EQ(entryNames(work / slides),
              (std::vector<std::string>{"backpic.png", "ffmpeg", "newvideo", "videos"}));
    const fs::path video = work / slides / "newvideo" / "finalcut.mp4";
    ASSERT_EQ(entryNames(work / slides / "videos").size(), 1u);
    const fs::path kept = work / slides / "videos" / entryNames(work / slides / "videos")[0];
    EXPECT_TRUE(run.out.ends_with("\n" + kept.string() + "\n")) << run.out;
    EXPECT_TRUE(fs::equivalent(kept, video));
    EXPECT_EQ(readVideo(video).frames, 25);
}

// Jobs share nothing but their working folder: two started side by side, each in a working
// folder of its own (as `xargs -P 2` starts them), both make their videos and keep them, from
// the same picture folder.
TEST_F(ProgramJob, TwoJobsSideBySideInTwoWorkingFoldersKeepBothVideos)
{
    std::vector<std::unique_ptr<ProgramProcess>> jobs;
    for (const char* folder : {"first", "second"}) {
        fs::create_directory(work / folder);  // with the small template, which it keeps
        fs::copy_file(work / "backpic.png", work / folder / "backpic.png");
        jobs.push_back(std::make_unique<ProgramProcess>(
            std::vector<std::string>{"--working-folder", folder, "--pictures", pics.string(),
                                     "--seconds", "2"},
            work.path(), localeVariables(kEnglish)));
    }
    // Both run at once: neither has ended when the other starts.
    EXPECT_FALSE(jobs[0]->waitFor(0ms));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        ProgramProcess& job = *jobs[i];
        ASSERT_TRUE(job.waitFor(120s));
        EXPECT_EQ(job.exitCode(), 0) << job.err();
        const fs::path folder = work / (i == 0 ? "first" : "second");
        ASSERT_EQ(entryNames(folder / "videos").size(), 1u);
        const fs::path kept = folder / "videos" / entryNames(folder / "videos")[0];
        EXPECT_TRUE(job.out().ends_with("\n" + kept.string() + "\n")) << job.out();
        EXPECT_TRUE(fs::equivalent(kept, folder / "newvideo" / "finalcut.mp4"));
        EXPECT_EQ(readVideo(kept).frames, 2 * 25);
    }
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
        makeMusic(work / "song.mp3", 1);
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
// program exits at once with 128 + the signal's number. The silent video, whole by the time
// the music is cut, is kept, and its path is the last line on standard output.
TEST_F(ProgramStopped, ASignalEndsTheJobAndItsFfmpegPromptly)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(pidfile);
        fs::remove_all(work / "videos");
        ProgramProcess program({"--pictures", "pics", "--seconds", "1", "--music", "song.mp3"},
                               work.path(), localeVariables(kChinese));
        const pid_t standIn = waitForStandIn(program);
        ASSERT_NE(standIn, 0) << program.err();

        ::kill(program.pid(), signal);
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(program.waitFor(10s));
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
        EXPECT_EQ(program.endingSignal(), 0);
        EXPECT_EQ(program.exitCode(), 128 + signal);
        const std::string err = program.err();
        EXPECT_TRUE(err.ends_with(std::string("vexilo: 任务被 ") +
                                  (signal == SIGTERM  ? "SIGTERM"
                                   : signal == SIGINT ? "SIGINT"
                                                      : "SIGHUP") +
                                  " 中止\n"))
            << err;
        ASSERT_EQ(entryNames(work / "videos").size(), 1u);
        const fs::path kept = work / "videos" / entryNames(work / "videos")[0];
        EXPECT_TRUE(program.out().ends_with("开始添加音乐~\n" + kept.string() + "\n"))
            << program.out();
        EXPECT_TRUE(fs::equivalent(kept, work / "newvideo" / "finalcut.mp4"));
        EXPECT_NE(err.find("vexilo: 任务在添加音乐前已中止；没有音乐的视频已保存: " +
                           kept.string() + "\n"),
                  std::string::npos)
            << err;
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
