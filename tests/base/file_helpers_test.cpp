// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/child_process.h"
#include "base/file_helpers.h"
#include "base/work_folders.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// A stand-in removal command that logs each call's arguments to a file.
RemovalCommand loggingRemovalCommand(const TempWorkFolder& folder)
{
    const auto script = folder / "log-removal.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" >> \""
                          << (folder / "removal.log").string() << "\"\necho >> \""
                          << (folder / "removal.log").string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return {script.string(), {"-q"}};
}

}  // namespace

TEST(WorkingFolderPath, BackslashesBecomeDoubleSlashesOnlyWhereTheySeparateFolders)
{
    struct Case {
        std::string currentDir;
        bool backslashSeparates;
        std::string expected;
    };
    const Case cases[] = {
        {R"(C:\Tools\Slides)", true, "C://Tools//Slides"},
        {"C:/Tools/Slides", true, "C:/Tools/Slides"},
        {R"(D:\我的 图片\x)", true, "D://我的 图片//x"},
        {"/home/ann/slides", false, "/home/ann/slides"},
        {R"(/home/ann/back\slash dir)", false, R"(/home/ann/back\slash dir)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ospath(c.currentDir, c.backslashSeparates), c.expected) << c.currentDir;
    }
}

TEST(WorkingFolderPath, WorkFolderPathsAreJoinedWithASlash)
{
    const WorkFolders folders("/w");
    EXPECT_EQ(folders.picsdir, "/w/midpics");
    EXPECT_EQ(folders.newpicsdir, "/w/newpics");
    EXPECT_EQ(folders.newvideodir, "/w/newvideo");
    EXPECT_EQ(folders.backpic, "/w/backpic.png");
    EXPECT_EQ(folders.videopath, "/w/newvideo/finalcut.mp4");
    EXPECT_EQ(folders.cutmusicpath, "/w/newvideo/output.mp3");
    EXPECT_EQ(folders.finalvideopath, "/w/newvideo/final.mp4");
    EXPECT_EQ(framePath(folders.newpicsdir, 10), "/w/newpics/10.png");
}

TEST(ListFolder, GivesFolderSlashNameInNaturalNameOrder)
{
    TempWorkFolder work;
    const fs::path midpics = work / "midpics";
    fs::create_directory(midpics);
    for (const auto* name : {"IMG_10.jpg", "图.png", "img_3.jpg", "b.png", "IMG_2.jpg"}) {
        writeBytes(midpics / name, std::string(1, 'x'));
    }
    std::vector<std::string> expected;
    for (const auto* name : {"b.png", "IMG_2.jpg", "img_3.jpg", "IMG_10.jpg", "图.png"}) {
        expected.push_back(midpics.string() + "/" + name);
    }
    EXPECT_EQ(listFolder(midpics.string()), expected);
    EXPECT_THROW(listFolder((work / "missing").string()), std::runtime_error);
}

TEST(HiddenEntryName, DotNamesAndWindowsSystemFilesInAnyCase)
{
    for (const char* hidden : {".DS_Store", "._IMG_1.jpg", ".thumbnails", ".hidden.png", ".", "..",
                               "Thumbs.db", "thumbs.db", "THUMBS.DB", "ehthumbs.db", "EhThumbs.DB",
                               "desktop.ini", "Desktop.ini", "DESKTOP.INI"}) {
        EXPECT_TRUE(isHiddenEntryName(hidden)) << hidden;
    }
    for (const char* visible :
         {"IMG_1.jpg", "a.DS_Store", "Thumbs.db.jpg", "thumbs.db~", "_Thumbs.db", "thumbs",
          "desktop.ini.txt", "desktop", "ehthumbs", "Thumbs_db", "图.png", ""}) {
        EXPECT_FALSE(isHiddenEntryName(visible)) << visible;
    }
}

TEST(ListVisibleEntries, PassesOverHiddenEntriesInNaturalNameOrder)
{
    TempWorkFolder work;
    const fs::path pics = work / "pics";
    fs::create_directories(pics / ".thumbnails");
    fs::create_directories(pics / "sub");
    for (const auto* name : {"IMG_10.jpg", ".DS_Store", "._IMG_2.jpg", "IMG_2.jpg", "Thumbs.db",
                             "DESKTOP.INI", "ehthumbs.db", "notes.txt"}) {
        writeBytes(pics / name, std::string(1, 'x'));
    }
    std::vector<std::string> expected;
    for (const auto* name : {"IMG_2.jpg", "IMG_10.jpg", "notes.txt", "sub"}) {
        expected.push_back(pics.string() + "/" + name);
    }
    EXPECT_EQ(listVisibleEntries(pics.string()), expected);
    EXPECT_EQ(listFolder(pics.string()).size(), 10u);  // listFolder passes over nothing
    EXPECT_THROW(listVisibleEntries((work / "missing").string()), std::runtime_error);
}

TEST(RemoveImg, RemovesAFolderTreeWithoutTheCommand)
{
    TempWorkFolder work;
    fs::create_directories(work / "midpics" / "sub");
    writeBytes(work / "midpics" / "sub" / "a.png", std::string(10, 'x'));

    removeImg((work / "midpics").string(), loggingRemovalCommand(work));

    EXPECT_FALSE(fs::exists(work / "midpics"));
    EXPECT_FALSE(fs::exists(work / "removal.log"));
}

TEST(RemoveImg, AMissingFolderRunsTheRemovalCommandOnceWithThePathAsOneArgument)
{
    TempWorkFolder work;
    const std::string missing = (work / "no such 'folder'").string();

    removeImg(missing, loggingRemovalCommand(work));

    EXPECT_EQ(readAll(work / "removal.log"), "-q|" + missing + "|\n");
}

TEST(RemoveImg, TheRealSystemCommandOnAMissingFolderReturnsNormally)
{
    TempWorkFolder work;
    EXPECT_NO_THROW(removeImg((work / "newvideo").string()));
}

TEST(RemoveImg, TheRealSystemCommandRemovesExactlyTheTreeItIsGiven)
{
    TempWorkFolder work;
    const fs::path tree = work / "new video 'x' *";
    fs::create_directories(tree / "sub");
    writeBytes(tree / "sub" / "1.png", std::string(3, 'x'));
    fs::create_directories(work / "new video 'x' 2");
    const RemovalCommand command = systemRemovalCommand();
    auto arguments = command.leadingArguments;
    arguments.push_back(tree.string());

    ChildProcess(command.program, arguments).waitForExit(std::chrono::milliseconds(-1));

    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"new video 'x' 2"});
}

TEST(RemoveImg, ACommandThatCannotStartIsIgnored)
{
    TempWorkFolder work;
    EXPECT_NO_THROW(
        removeImg((work / "missing").string(), {(work / "no-such-program").string(), {}}));
}

TEST(Removevd, RemovesAFileSilently)
{
    TempWorkFolder work;
    writeBytes(work / "finalcut.mp4", std::string(3, 'x'));
    std::ostringstream out;

    removevd((work / "finalcut.mp4").string(), out);

    EXPECT_FALSE(fs::exists(work / "finalcut.mp4"));
    EXPECT_EQ(out.str(), "");
}

TEST(Removevd, AFileThatCannotBeRemovedGivesOneNotFoundLine)
{
    TempWorkFolder work;
    const std::string missing = (work / "output.mp3").string();
    std::ostringstream out;

    EXPECT_NO_THROW(removevd(missing, out));

    EXPECT_EQ(out.str(), "not found:" + missing + "\n");
}

TEST(WaitSettled, PausesUntilTwoReadingsAgree)
{
    TempWorkFolder work;
    const auto file = work / "video.mp4";
    std::vector<double> pauses;
    auto recordPause = [&](double seconds) { pauses.push_back(seconds); };

    // Missing and empty files end the wait at once.
    waitSettled(file.string(), recordPause);
    EXPECT_TRUE(pauses.empty());
    writeBytes(file, "");
    waitSettled(file.string(), recordPause);
    EXPECT_TRUE(pauses.empty());

    // A complete file: two readings, one pause.
    writeBytes(file, std::string(100, 'x'));
    waitSettled(file.string(), recordPause);
    EXPECT_EQ(pauses, std::vector<double>{2.5});

    // A file that grows during the first two pauses: three pauses.
    pauses.clear();
    int grown = 0;
    waitSettled(file.string(), [&](double seconds) {
        pauses.push_back(seconds);
        if (grown < 2) {
            writeBytes(file, std::string(200 + 100 * ++grown, 'x'));
        }
    });
    EXPECT_EQ(pauses, (std::vector<double>{2.5, 2.5, 2.5}));
}

TEST(InterruptiblePause, EndsAtOnceWhenStopIsRequested)
{
    std::stop_source stop;
    auto pause = interruptiblePause(stop.get_token());
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
    });
    EXPECT_THROW(pause(3600), JobCancelled);
}

TEST(ReadWholeFile, ReadsARegularFileAndRefusesAnythingElseWithoutWaiting)
{
    TempWorkFolder work;
    writeBytes(work / "a.png", std::string(5000, 'x'));
    fs::create_directories(work / "folder");
    ASSERT_EQ(::mkfifo((work / "fifo.png").c_str(), 0600), 0);
    std::vector<unsigned char> bytes = {1, 2, 3};

    EXPECT_TRUE(readWholeFile((work / "a.png").string(), bytes));
    EXPECT_EQ(bytes.size(), 5000u);
    // A FIFO with no writer would block an ordinary open forever.
    for (const char* name : {"fifo.png", "folder", "missing.png"}) {
        EXPECT_FALSE(readWholeFile((work / name).string(), bytes)) << name;
    }
}
