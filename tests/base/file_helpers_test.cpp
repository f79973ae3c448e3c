// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/child_process.h"
#include "base/file_content.h"
#include "base/file_helpers.h"
#include "base/work_folders.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// A stand-in removal command that logs each call's arguments to a file.
RemovalCommand loggingRemovalCommand(const TempWorkFolder& folder)
{
    // The script appends one line per call: printf repeats its format for each argument, so a call
    // with -q and /x logs "-q|/x|". The bars show where one argument ends and the next begins,
    // which a log separated by blanks could not.
    const auto script = folder / "log-removal.sh";
    // The stream is a temporary, so the script is written out and closed at the end of this
    // statement, before anything tries to run it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" >> \""
                          << (folder / "removal.log").string() << "\"\necho >> \""
                          << (folder / "removal.log").string() << "\"\n";
    // A newly written file has no execute permission, and without it the script could not be
    // started as a program.
    fs::permissions(script, fs::perms::owner_all);
    return {script.string(), {"-q"}};
}

}  // namespace

// The flag is a parameter, not read from the platform, so both behaviours are checked on whatever
// system runs the test.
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
    // The frame number goes into the name without padding, so the tenth frame is 10.png and not
    // 0010.png.
    EXPECT_EQ(framePath(folders.newpicsdir, 10), "/w/newpics/10.png");
}

// Runs of digits compare as numbers and letters without regard to case, so img_3 falls between
// IMG_2 and IMG_10. A plain byte order would give IMG_10, IMG_2, b, img_3 instead.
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
    // EXPECT_THROW also accepts a type derived from the one named, so a
    // std::filesystem::filesystem_error would satisfy this too.
    EXPECT_THROW(listFolder((work / "missing").string()), std::runtime_error);
}

TEST(HiddenEntryName, DotNamesAndWindowsSystemFilesInAnyCase)
{
    // A leading dot is enough to hide a name, whatever follows it; the Windows names have to match
    // as a whole, in any mix of case.
    for (const char* hidden : {".DS_Store", "._IMG_1.jpg", ".thumbnails", ".hidden.png", ".", "..",
                               "Thumbs.db", "thumbs.db", "THUMBS.DB", "ehthumbs.db", "EhThumbs.DB",
                               "desktop.ini", "Desktop.ini", "DESKTOP.INI"}) {
        EXPECT_TRUE(isHiddenEntryName(hidden)) << hidden;
    }
    // Near misses that must stay visible: a dot that is not the first character, a system name
    // with something before or after it, and the empty name, which has no first character to look
    // at.
    for (const char* visible :
         {"IMG_1.jpg", "a.DS_Store", "Thumbs.db.jpg", "thumbs.db~", "_Thumbs.db", "thumbs",
          "desktop.ini.txt", "desktop", "ehthumbs", "Thumbs_db", "图.png", ""}) {
        EXPECT_FALSE(isHiddenEntryName(visible)) << visible;
    }
}

// Hidden folders are passed over like hidden files, but an ordinary folder such as sub stays in
// this list, unlike in the one listPictureEntries gives.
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
    // Ten is the eight files written above plus the two folders, .thumbnails and sub.
    EXPECT_EQ(listFolder(pics.string()).size(), 10u);  // listFolder passes over nothing
    EXPECT_THROW(listVisibleEntries((work / "missing").string()), std::runtime_error);
}

namespace {

// The start of an MPEG transport stream of packets of packetBytes (188, or 192 with the time
// stamp that AVCHD and Blu-ray clips put before each sync byte), with sync as each packet's
// sync byte.
std::string transportStream(std::size_t packetBytes, std::size_t packets, char sync = 0x47)
{
    std::string stream;
    for (std::size_t k = 0; k < packets; ++k) {
        // The sync byte stands at offset 0 in a packet of 188 bytes and at offset 4 in one of 192.
        // packetBytes must not be below 188, or this unsigned subtraction wraps round; the four
        // bytes of the time stamp below allow no more than 192.
        const std::size_t syncAt = packetBytes - 188;
        // The filler must not be 0x47, so that the sync bytes placed on purpose are the sole ones
        // in the stream.
        std::string packet(packetBytes, '\xFF');
        // The length is given because the text begins with a zero byte, at which a plain C string
        // would end. For packets of 188 bytes the length is 0 and nothing is replaced.
        packet.replace(0, syncAt, std::string("\x00\x2A\x5C\x91", syncAt));  // the time stamp
        packet.replace(syncAt, 4, std::string{sync, '\x01', '\x00', '\x10'});
        stream += packet;
    }
    return stream;
}

}  // namespace

// The first bytes of the files phones and cameras write, each judged as a whole.
TEST(ContentOf, TellsHeifPicturesFromVideosAndDrawingsByTheirFirstBytes)
{
    using namespace std::string_literals;
    // Builds a ftyp box followed by the bare header of an mdat box. The size counts the 8 bytes of
    // size and type, then the major brand, four zero bytes for the minor version and the
    // compatible brands: "heic" with "mif1heic" gives 8 + 4 + 4 + 8 = 24. It is written into the
    // last byte of a big-endian 32-bit number, so the whole box must stay below 256 bytes.
    const auto ftyp = [](const std::string& major, const std::string& compatible) {
        const std::string box = major + "\0\0\0\0"s + compatible;
        const char size = static_cast<char>(8 + box.size());
        return "\0\0\0"s + size + "ftyp" + box + "\0\0\0\x08mdat"s;
    };
    // The s suffix keeps the zero bytes inside the literals, which would otherwise cut them short.
    // The transport stream rows set the limits: four packets are enough and three are not, and
    // five good packets do not outweigh later ones whose sync byte is wrong. The GIF row has the
    // letter G, which is 0x47, at offsets 0, 188 and 376 (6 + 182 = 188), so it looks like a
    // stream as far as three packets go.
    const struct {
        std::string bytes;
        FileContent content;
    } cases[] = {
        {ftyp("heic", "mif1heic"), FileContent::heifPicture},      // an iPhone photo
        {ftyp("mif1", "mif1heicmiaf"), FileContent::heifPicture},  // an Android one
        {ftyp("avif", "avifmif1miaf"), FileContent::heifPicture},
        {ftyp("mp42", "isommp42avif"), FileContent::heifPicture},  // an image brand among others
        {ftyp("qt  ", "qt  "), FileContent::video},                // an iPhone video
        {ftyp("mp42", "isommp42"), FileContent::video},
        {ftyp("3gp4", "isom3gp4"), FileContent::video},
        {"\0\0\0\x08wide\0\0\0\x10mdat"s, FileContent::video},  // QuickTime without ftyp
        {"\0\0\x01\x00moov"s, FileContent::video},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01webm"s, FileContent::video},  // Matroska, WebM
        {"RIFF\x10\0\0\0AVI LIST"s, FileContent::video},
        {transportStream(192, 8), FileContent::video},  // a camera's .MTS or .M2TS clip
        {transportStream(188, 8), FileContent::video},
        {transportStream(192, 4), FileContent::video},
        {transportStream(192, 3), FileContent::other},  // too short to tell
        {transportStream(188, 5) + transportStream(188, 3, '\0'), FileContent::other},
        {transportStream(192, 5) + transportStream(192, 3, '\0'), FileContent::other},
        {"GIF89a"s + std::string(182, '\0') + "G"s + std::string(187, '\0') + "G"s,
         FileContent::other},
        {"<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg xmlns=\"http://www.w3.org/2000/svg\">"s,
         FileContent::svgDrawing},
        {"\xEF\xBB\xBF\r\n  <svg width=\"10\">"s, FileContent::svgDrawing},
        {"<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\""s,
         FileContent::svgDrawing},
        {"<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"s, FileContent::other},
        {"a text that mentions <svg>"s, FileContent::other},
        {"RIFF\x10\0\0\0WEBPVP8 "s, FileContent::other},
        {"\xFF\xD8\xFF\xE1\0\x10"s + "Exif\0\0ftyp"s, FileContent::other},
        {"\x89PNG\r\n\x1A\n"s, FileContent::other},
        {"ftyp"s, FileContent::other},
        {"The free software\n"s, FileContent::other},  // texts that only look like boxes
        {"abcdftypisom\n"s, FileContent::other},
        {""s, FileContent::other},
    };
    for (const auto& c : cases) {
        // The size goes along with the pointer because the samples contain zero bytes; for the
        // empty sample it is 0, and no byte may be read.
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(contentOf(bytes, c.bytes.size()), c.content) << c.bytes;
    }
}

// An iPhone export, a camera's card and a second job's kept video: the files beside the
// photos are passed over, by suffix or by content whatever their name, and so are folders;
// anything else stays for the check.
TEST(ListPictureEntries, PassesOverTheFilesBesidePhotosAndFolders)
{
    using namespace std::string_literals;
    TempWorkFolder work;
    const fs::path pics = work / "pics";
    fs::create_directories(pics / "sub");
    fs::create_directories(pics / "Originals" / "edited");
    // A link to a folder counts as a folder and is passed over, while a link whose target is
    // missing stays among the entries, where the later check can report it.
    fs::create_directory_symlink(pics / "Originals", pics / "link to Originals");
    fs::create_symlink(pics / "missing", pics / "dangling link");
    const std::string jpeg = "\xFF\xD8\xFF\xE0"s;
    // The literals are split after the size byte because a hex escape takes in every hex digit
    // that follows: written in one piece, \x18 would swallow the f of ftyp. The sizes are those of
    // the whole box, 24 bytes here and 20 for the MOV below.
    const std::string heic = "\0\0\0\x18"s + "ftypheic\0\0\0\0mif1heic"s;
    const std::string mov = "\0\0\0\x14"s + "ftypqt  \0\0\0\0qt  "s;
    const std::string mp4 = "\0\0\0\x18"s + "ftypisom\0\0\0\0isommp42"s;
    // The rows separate the two grounds for passing a file over. MVI_0004.THM holds JPEG bytes and
    // goes by its suffix; clip.jpg, 00003 and drawing go by their content. A video suffix alone is
    // not enough: movie.mp4 holds plain text and stays.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"IMG_0001.HEIC", heic},
        {"IMG_0001.MOV", mov},
        {"IMG_0002.JPG", jpeg},
        {"IMG_0002.AAE", "<plist>"},
        {"IMG_0003.xmp", "<x:xmp"},
        {"MVI_0004.THM", jpeg},
        {"IMG_0005.json", "{}"},
        {"2026-12-16 21.00.mp4", mp4},
        {"clip.jpg", mp4},
        {"film.mkv", "\x1A\x45\xDF\xA3"s},
        {"notes.txt", "text"},
        {".DS_Store", "x"},
        {"movie.mp4", "not really a video"},
        {"00001.MTS", transportStream(192, 16)},
        {"00002.m2ts", transportStream(192, 16)},
        {"00003", transportStream(188, 16)},
        {"logo.svg", "<svg/>"},
        {"LOGO.SVGZ", "\x1F\x8B\x08"s},
        {"drawing", "<?xml version=\"1.0\"?>\n<svg>"},
        {"page.xml", "<?xml version=\"1.0\"?>\n<page/>"},
    };
    for (const auto& f : files) {
        writeBytes(pics / f.name, f.bytes);
    }
    const PictureFolderListing listing = listPictureEntries(pics.string());
    std::vector<std::string> expected;
    for (const auto* name :
         {"dangling link", "IMG_0001.HEIC", "IMG_0002.JPG", "movie.mp4", "notes.txt", "page.xml"}) {
        expected.push_back(pics.string() + "/" + name);
    }
    // Entries are full paths, whereas the two lists of what was passed over hold bare names.
    // .DS_Store is in none of the three: a hidden file is dropped without being reported.
    EXPECT_EQ(listing.entries, expected);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    EXPECT_EQ(listing.passedOver,
              (std::vector<std::string>{"00001.MTS", "00002.m2ts", "00003", "2026-12-16 21.00.mp4",
                                        "clip.jpg", "drawing", "film.mkv", "IMG_0001.MOV",
                                        "IMG_0002.AAE", "IMG_0003.xmp", "IMG_0005.json", "logo.svg",
                                        "LOGO.SVGZ", "MVI_0004.THM"}));
    EXPECT_EQ(listing.foldersPassedOver,
              (std::vector<std::string>{"link to Originals", "Originals", "sub"}));
}

// The missing log is the proof that the command was not run, since the script would have created
// it on its first call.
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
    // The blanks and quotes in the name would split or alter the argument if it passed through a
    // shell unquoted. The log then has a single line, so there was a single call.
    const std::string missing = (work / "no such 'folder'").string();

    removeImg(missing, loggingRemovalCommand(work));

    EXPECT_EQ(readAll(work / "removal.log"), "-q|" + missing + "|\n");
}

TEST(RemoveImg, TheRealSystemCommandOnAMissingFolderReturnsNormally)
{
    TempWorkFolder work;
    // No command is passed, so this runs the default one, on a folder that does not exist.
    EXPECT_NO_THROW(removeImg((work / "newvideo").string()));
}

TEST(RemoveImg, TheRealSystemCommandRemovesExactlyTheTreeItIsGiven)
{
    TempWorkFolder work;
    // If a shell expanded the star, this name would also match the sibling folder made below, and
    // that would be deleted too. The sibling's survival shows that the path is taken literally.
    const fs::path tree = work / "new video 'x' *";
    fs::create_directories(tree / "sub");
    writeBytes(tree / "sub" / "1.png", std::string(3, 'x'));
    fs::create_directories(work / "new video 'x' 2");
    // The command is run directly because removeImg deletes an existing tree without it, as the
    // first of these tests shows. The path goes after the leading arguments, the order the logging
    // script sees as well.
    const RemovalCommand command = systemRemovalCommand();
    auto arguments = command.leadingArguments;
    arguments.push_back(tree.string());

    // The temporary object lives to the end of this statement, so the wait returns before it is
    // destroyed.
    ChildProcess(command.program, arguments).waitForExit(std::chrono::milliseconds(-1));

    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"new video 'x' 2"});
}

TEST(RemoveImg, ACommandThatCannotStartIsIgnored)
{
    TempWorkFolder work;
    // The folder has to be missing, since that is the case in which removeImg turns to the command
    // at all.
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

    // The failure is told through the stream handed in and not by an exception, so a caller goes
    // on after a file that was not there.
    EXPECT_EQ(out.str(), "not found:" + missing + "\n");
}

TEST(WaitSettled, PausesUntilTwoReadingsAgree)
{
    TempWorkFolder work;
    const auto file = work / "video.mp4";
    std::vector<double> pauses;
    // The pause is handed in, so the test records the lengths asked for and takes no real time.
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
    // The file starts at 100 bytes. The first pause makes it 300 (200 + 100 * 1), the second 400,
    // and the third leaves it alone, so the readings are 100, 300, 400, 400 and the last two
    // agree.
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
    // Declared after the stop source, the thread is joined before the source is destroyed. The
    // request may come before or during the pause, and either way the pause has to end with the
    // exception.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
    });
    // The length is far beyond what a test may take, so a pause that ignored the request would
    // show up as a hang.
    EXPECT_THROW(pause(3600), JobCancelled);
}

TEST(ReadWholeFile, ReadsARegularFileAndRefusesAnythingElseWithoutWaiting)
{
    TempWorkFolder work;
    writeBytes(work / "a.png", std::string(5000, 'x'));
    fs::create_directories(work / "folder");
    ASSERT_EQ(::mkfifo((work / "fifo.png").c_str(), 0600), 0);
    // The vector starts with three bytes so that the size of 5000 below shows the old content was
    // replaced; appending would give 5003.
    std::vector<unsigned char> bytes = {1, 2, 3};

    EXPECT_TRUE(readWholeFile((work / "a.png").string(), bytes));
    EXPECT_EQ(bytes.size(), 5000u);
    // A FIFO with no writer would block an ordinary open forever.
    for (const char* name : {"fifo.png", "folder", "missing.png"}) {
        EXPECT_FALSE(readWholeFile((work / name).string(), bytes)) << name;
    }
}
