// The built program, started as a separate process the way a terminal or a script starts it.
#include <filesystem>
#include <fstream>

#include <QProcess>

#include <gtest/gtest.h>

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

// Runs the program in folder with no display of any kind.
ProgramRun runProgram(const QStringList& arguments,
                      const fs::path& folder = fs::temp_directory_path())
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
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
    EXPECT_EQ(withoutEncodingProgressLines(run.out), printedStatus(fullStatusSequence(false)));
    EXPECT_EQ(entryNames(work.path()),
              (std::vector<std::string>{"backpic.png", "newvideo", "pics"}));

    const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
    EXPECT_EQ(video.size, cv::Size(64, 36));  // every frame landscape: the template on its side
    EXPECT_EQ(video.frames, 2 * 25);
}

TEST_F(ProgramJob, AFolderHoldingATextFileStopsTheJobWithOne)
{
    std::ofstream(pics / "notes.txt") << "not a picture";

    const ProgramRun run = runProgram(
        {"--pictures", QString::fromStdString(pics.string()), "--seconds", "2"}, work.path());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, printedStatus(firstRows(9)));  // up to "图片处理~"
    EXPECT_EQ(run.err.find("vexilo: the job stopped:"), 0u) << run.err;
    EXPECT_NE(run.err.find("notes.txt"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work / "newvideo" / "finalcut.mp4"));
}

}  // namespace
