// The built program, started as a separate process the way a terminal or a script starts it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include "app/status_text.h"
#include "console_job_support.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/video_facts.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

constexpr const char* kEnglish = "en_US.UTF-8";
constexpr const char* kChinese = "zh_CN.UTF-8";

// Runs the program in folder with no display of any kind, under the locale LANG names (no
// LANGUAGE, LC_ALL or LC_MESSAGES), plus any further variables.
ProgramRun runProgram(const QStringList& arguments, const char* lang,
                      const fs::path& folder = fs::temp_directory_path(),
                      const std::vector<std::pair<QString, QString>>& further = {})
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    for (const auto& [name, value] : further) {
        environment.insert(name, value);
    }
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(folder.string()));
    program.start(QStringLiteral(VEXILO_PROGRAM), arguments);
    if (!program.waitForFinished(120'000) || program.exitStatus() != QProcess::NormalExit) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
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
    const ProgramRun language =
        runProgram({"--pictures", "p"}, kEnglish, fs::temp_directory_path(),
                   {{QStringLiteral("LANGUAGE"), QStringLiteral("fr:zh_CN:en")}});
    EXPECT_EQ(language.err.find("vexilo: --pictures 需要 --seconds。"), 0u) << language.err;

    const ProgramRun lcAll = runProgram({"--pictures", "p"}, kChinese, fs::temp_directory_path(),
                                        {{QStringLiteral("LC_ALL"), QStringLiteral("C")}});
    EXPECT_EQ(lcAll.err.find("vexilo: --pictures needs --seconds."), 0u) << lcAll.err;
}

// A terminal's working folder with a small template and a folder of pictures.
using ProgramJob = SmallJobFolder;

TEST_F(ProgramJob, MakesTheVideoInTheFolderItStartsInWithoutADisplay)
{
    const ProgramRun run =
        runProgram({"--pictures", "pics", "--seconds", "2"}, kChinese, work.path());

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, printedStatus(fullStatusSequence(false)));  // the design's texts
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "newvideo", "pics"}));

    const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
    EXPECT_EQ(video.size, cv::Size(64, 36));  // every frame landscape: the template on its side
    EXPECT_EQ(video.frames, 2 * 25);
}

TEST_F(ProgramJob, AFolderHoldingATextFileStopsTheJobWithOne)
{
    std::ofstream(pics / "notes.txt") << "not a picture";

    const ProgramRun run =
        runProgram({"--pictures", QString::fromStdString(pics.string()), "--seconds", "2"},
                   kChinese, work.path());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, printedStatus(firstRows(9)));  // up to "图片处理~"
    EXPECT_EQ(run.err.find("vexilo: 任务已中止:"), 0u) << run.err;
    EXPECT_NE(run.err.find("notes.txt"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work / "newvideo" / "finalcut.mp4"));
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
    EXPECT_EQ(run.out, printedInEnglish(fullStatusSequence(false)));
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

}  // namespace
