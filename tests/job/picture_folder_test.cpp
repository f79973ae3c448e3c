// SPDX-License-Identifier: GPL-3.0-or-later

// The picture folder as a whole job takes it: which entries count, which are fitted, and the
// order the video shows them in.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "job/job_driver.h"
#include "support/dated_pictures.h"
#include "support/gui_application.h"
#include "support/heif_files.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/video_facts.h"

namespace fs = std::filesystem;

namespace {

// A picture's path as the job names it: its folder and "/" and its name.
std::string namedByTheJob(const fs::path& folder, const std::string& name)
{
    return folder.string() + "/" + name;
}

// Notes the names in midpics when the fitting is done ("处理完成~"): the job removes the
// folder at its end.
class MidpicsWatch : public RecordingStatus {
public:
    explicit MidpicsWatch(fs::path midpics) : midpics_(std::move(midpics)) {}
    void setAlertx(const std::string& text) override
    {
        RecordingStatus::setAlertx(text);
        if (text == "处理完成~") {
            fitted = entryNames(midpics_);
        }
    }
    std::vector<std::string> fitted;

private:
    fs::path midpics_;
};

const cv::Scalar kRed(0, 0, 255), kGreen(0, 255, 0), kBlue(255, 0, 0), kWhite(255, 255, 255),
    kBlack(0, 0, 0), kYellow(0, 255, 255), kMagenta(255, 0, 255), kCyan(255, 255, 0);

// A working folder with a 36 x 64 template and a picture folder; jobs in portrait.
class PictureFolder : public ::testing::Test {
protected:
    PictureFolder()
    {
        writeSolidPicture(work / "backpic.png", 36, 64, cv::Scalar(9, 9, 9));
        fs::create_directory(pics);
    }

    // Runs the job; true when it ran to its end.
    bool run(int videotime, PictureOrder order = PictureOrder::name, bool captions = false)
    {
        status.writes.clear();
        status.reasons.clear();
        status.notes.clear();
        status.fitted.clear();
        work.err.str("");
        JobRequest request{videotime, pics.string(), "", 1};
        request.pictureOrder = order;
        request.captions = captions;
        return runJob(request, status, work.env());
    }

    // The colour each second of the made video shows, mid-second, checked against expected.
    void expectVideoShows(const std::vector<cv::Scalar>& expected)
    {
        const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
        ASSERT_EQ(video.frames, static_cast<int>(expected.size()) * 25);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const cv::Scalar mean = video.meanColours[k * 25 + 12];
            EXPECT_LT(cv::norm(mean - expected[k], cv::NORM_INF), 24)
                << "second " << k << " shows " << mean << ", not " << expected[k];
        }
    }

    TempWorkFolder work;
    fs::path pics = work / "pics";
    MidpicsWatch status{work / "midpics"};
};

}  // namespace

// Fewer seconds than pictures: only the first pictures by name are fitted, and the video is
// the one every picture's fitting made.
TEST_F(PictureFolder, FewerSecondsThanPicturesFitOnlyTheFirstPicturesByName)
{
    const std::vector<std::string> byName = {"9.png",     "10a.png",    "a.b.png",   "IMG_2.jpg",
                                             "img_3.png", "IMG_10.png", "图片2.png", "图片10.png"};
    const std::vector<cv::Scalar> colours = {kRed,     kGreen, kBlue,  kYellow,
                                             kMagenta, kCyan,  kWhite, kBlack};
    for (std::size_t k = byName.size(); k-- > 0;) {  // made last to first
        writeSolidPicture(pics / byName[k], 36, 64, colours[k]);
    }

    ASSERT_TRUE(run(3)) << work.err.str();

    EXPECT_EQ(status.fitted, (std::vector<std::string>{"10a.png", "9.png", "a.b.png"}));
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    expectVideoShows({kRed, kGreen, kBlue});
    const std::string note = "5 pictures were left out: the video has room for 3";
    EXPECT_EQ(status.notes, std::vector<std::string>{note});
    EXPECT_EQ(work.err.str(), note + "\n");

    // Of pictures with one stem only one could be shown: the others are not left out.
    writeSolidPicture(pics / "9.jpg", 36, 64, kRed);
    ASSERT_TRUE(run(7)) << work.err.str();
    EXPECT_EQ(status.notes,
              std::vector<std::string>{"1 picture was left out: the video has room for 7"});
    ASSERT_TRUE(run(8)) << work.err.str();
    EXPECT_TRUE(status.notes.empty());
}

// In the order taken, the earliest photo is shown first whatever its name, and the video's room
// takes the first of that order; asked for nothing, the job keeps name order.
TEST_F(PictureFolder, InTheOrderTakenTheVideoShowsTheEarliestPhotosFirst)
{
    writeJpegWithExif(pics / "DSC_1.jpg", exifTakenAt("2024:05:01 05:00:00", "-05:00"), kRed);
    writeJpegWithExif(pics / "IMG_1.jpg", exifTakenAt("2024:05:01 10:00:00", "+02:00"), kGreen);
    writeJpegWithExif(pics / "A_chat.jpg", {}, kBlue);

    ASSERT_TRUE(run(2, PictureOrder::date)) << work.err.str();
    expectVideoShows({kGreen, kRed});
    EXPECT_EQ(status.notes,
              std::vector<std::string>{"1 picture was left out: the video has room for 2"});

    ASSERT_TRUE(run(2)) << work.err.str();
    expectVideoShows({kBlue, kRed});
}

// With captions, a picture's line of captions.txt is drawn into its frames above the bottom
// margin, a line naming no picture is named in the note, and captions.txt is never a picture:
// without captions it is passed over as the files beside photos are.
TEST_F(PictureFolder, CaptionsTxtGivesEachPictureItsWordsAndNamesWhatIsNotThere)
{
    needGuiApplication();
    writeSolidPicture(pics / "a.png", 36, 64, kWhite);
    writeSolidPicture(pics / "b.png", 36, 64, kWhite);
    writeBytes(pics / "captions.txt",
               "\xEF\xBB\xBF"
               "a.png: 湖边 lake\r\nIMG_9.jpg: gone\r\n");
    const cv::Rect band(4, 42, 28, 10);
    const auto bandShade = [&](int second) {
        const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4", true);
        return cv::mean(video.pictures[second * 25 + 12](band))[1];
    };

    ASSERT_TRUE(run(2, PictureOrder::name, true)) << work.err.str();
    EXPECT_LT(bandShade(0), 200);
    EXPECT_GT(bandShade(1), 240);
    EXPECT_EQ(status.notes, std::vector<std::string>{
                                "captions.txt names 1 picture that is not there: IMG_9.jpg"});

    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_GT(bandShade(0), 240);
    EXPECT_EQ(status.notes,
              std::vector<std::string>{"passed over 1 file that is not a picture: captions.txt"});
}

TEST_F(PictureFolder, AsManySecondsAsPicturesOrMoreFitEveryPicture)
{
    writeSolidPicture(pics / "b.jpg", 36, 64, kGreen);
    writeSolidPicture(pics / "a.png", 36, 64, kRed);
    writeSolidPicture(pics / "c.png", 36, 64, kBlue);

    ASSERT_TRUE(run(3)) << work.err.str();
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    expectVideoShows({kRed, kGreen, kBlue});

    ASSERT_TRUE(run(7)) << work.err.str();
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 7 * 25);
}

// Every entry is checked before any picture is fitted: one that no picture reader takes stops
// the job at "图片处理~" with its reason, also when the video would not show it.
TEST_F(PictureFolder, AnUnshownEntryThatIsNoPictureStillStopsTheJob)
{
    struct Case {
        std::string name;
        std::string reason;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"x-notes.txt", "it is not a picture that can be decoded",
         [](const fs::path& e) { std::ofstream(e) << "not a picture"; }},
        {"x-empty.jpg", "it is not a picture that can be decoded",
         [](const fs::path& e) { std::ofstream{e}; }},
        {"x-page.xml", "it is not a picture that can be decoded",
         [](const fs::path& e) { std::ofstream(e) << "<?xml version=\"1.0\"?><page/>"; }},
    };
    writeSolidPicture(pics / "a.png", 36, 64, kRed);
    writeSolidPicture(pics / "b.png", 36, 64, kGreen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(pics / c.name);  // after the pictures by name

        EXPECT_FALSE(run(1));

        EXPECT_EQ(status.writes, firstRows(9));  // ends with "图片处理~" after 30
        EXPECT_TRUE(fs::is_empty(work / "midpics"));
        EXPECT_TRUE(fs::is_empty(work / "newpics"));
        EXPECT_TRUE(fs::is_empty(work / "newvideo"));
        const std::string err = work.err.str();
        EXPECT_NE(err.find(namedByTheJob(pics, c.name) + ": " + c.reason), std::string::npos)
            << err;
        fs::remove_all(pics / c.name);
    }
}

// A picture whose header is fine but whose data is not stops the job only when it is shown:
// only the shown pictures are decoded.
TEST_F(PictureFolder, APictureDamagedAfterItsHeaderStopsTheJobOnlyWhenShown)
{
    writeSolidPicture(pics / "a.png", 36, 64, kRed);
    writeSolidPicture(pics / "b.png", 36, 64, kGreen);
    std::ofstream(pics / "c.png", std::ios::binary) << readAll(pics / "b.png").substr(0, 40);

    ASSERT_TRUE(run(2)) << work.err.str();
    expectVideoShows({kRed, kGreen});

    EXPECT_FALSE(run(3));
    EXPECT_EQ(status.writes, firstRows(9));
    EXPECT_EQ(entryNames(work / "midpics"), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_NE(work.err.str().find(namedByTheJob(pics, "c.png")), std::string::npos)
        << work.err.str();
}

// Of pictures with one stem the last by name is the one shown, and it takes its own place by
// name among the pictures the video shows.
TEST_F(PictureFolder, OfPicturesWithOneStemTheLastByNameIsShown)
{
    writeSolidPicture(pics / "a.jpg", 36, 64, kRed);
    writeSolidPicture(pics / "a.png", 36, 64, kGreen);
    writeSolidPicture(pics / "b.png", 36, 64, kBlue);
    writeSolidPicture(pics / "c.png", 36, 64, kWhite);

    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"a.png", "b.png"}));
    expectVideoShows({kGreen, kBlue});

    ASSERT_TRUE(run(3)) << work.err.str();
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    expectVideoShows({kGreen, kBlue, kWhite});
}

// What other computers and cameras leave beside the photos, which a file manager does not
// show, is passed over; a visible entry that is no picture still stops the job.
TEST_F(PictureFolder, HiddenEntriesAndSystemFilesArePassedOver)
{
    writeSolidPicture(pics / "IMG_1.jpg", 36, 64, kRed);
    writeSolidPicture(pics / "IMG_2.jpg", 36, 64, kGreen);
    writeBytes(pics / ".DS_Store", std::string("\0\0\0\1Bud1", 8));
    writeBytes(pics / "._IMG_1.jpg", std::string("\0\5\26\7\0\2\0\0", 8));
    writeBytes(pics / ".hidden.jpg", "");
    fs::create_directory(pics / ".thumbnails");
    writeSolidPicture(pics / ".thumbnails" / "IMG_1.png", 8, 8, kBlue);
    writeBytes(pics / "Thumbs.db", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    writeBytes(pics / "EHTHUMBS.DB", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    writeBytes(pics / "Desktop.ini", "[.ShellClassInfo]\r\n");

    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"IMG_1.png", "IMG_2.png"}));
    expectVideoShows({kRed, kGreen});

    // Seconds to spare: still only the visible pictures share them.
    ASSERT_TRUE(run(5)) << work.err.str();
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"IMG_1.png", "IMG_2.png"}));
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 5 * 25);

    for (const char* visible : {"desktop.ini.txt", "thumbs.db~", "_Thumbs.db"}) {
        SCOPED_TRACE(visible);
        writeBytes(pics / visible, "[.ShellClassInfo]\r\n");
        EXPECT_FALSE(run(2));
        EXPECT_EQ(status.writes, firstRows(9));
        EXPECT_NE(work.err.str().find(namedByTheJob(pics, visible)), std::string::npos)
            << work.err.str();
        fs::remove(pics / visible);
    }
}

// The order is that of the names the user gave, not of the fitted pictures' names:
// "party.jpg" comes before "party.old.jpg" although "party.old.png" sorts before "party.png".
TEST_F(PictureFolder, TheVideoFollowsThePicturesOwnNames)
{
    writeSolidPicture(pics / "party.old.jpg", 36, 64, kGreen);
    writeSolidPicture(pics / "party.jpg", 36, 64, kRed);
    writeSolidPicture(pics / "IMG_1.n.jpg", 36, 64, kWhite);
    writeSolidPicture(pics / "IMG_1.jpg", 36, 64, kBlue);

    // IMG_1.jpg, IMG_1.n.jpg, party.jpg, party.old.jpg
    ASSERT_TRUE(run(4)) << work.err.str();
    expectVideoShows({kBlue, kWhite, kRed, kGreen});

    ASSERT_TRUE(run(3)) << work.err.str();
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"IMG_1.n.png", "IMG_1.png", "party.png"}));
    expectVideoShows({kBlue, kWhite, kRed});
}

// A phone's export as it comes: HEIC and AVIF photos beside JPEGs, the phone's edit records
// and the moving parts of live photos, which share their photos' stems. The photos are shown
// in name order, the rest is passed over and named once, and the status is a plain job's.
TEST_F(PictureFolder, APhoneExportMakesAVideoOfItsPhotosAndNamesWhatItPassedOver)
{
    if (!canWriteHeif(heif_compression_HEVC) || !canWriteHeif(heif_compression_AV1)) {
        GTEST_SKIP() << "libheif here cannot write HEIC and AVIF";
    }
    const cv::Mat red(64, 36, CV_8UC3, kRed);
    writeHeif(pics / "IMG_0001.HEIC", red);
    writeBytes(pics / "IMG_0001.MOV", std::string("\0\0\0\x14"
                                                  "ftypqt  \0\0\0\0qt  ",
                                                  20));
    writeSolidPicture(pics / "IMG_0002.JPG", 36, 64, kGreen);
    writeBytes(pics / "IMG_0002.AAE", "<?xml version=\"1.0\"?><plist></plist>");
    writeHeif(pics / "IMG_0003.avif", cv::Mat(64, 36, CV_8UC3, kBlue),
              {heif_compression_AV1, heif_orientation_normal, 0, 90});
    writeBytes(pics / "IMG_0004.json", "{\"title\": \"IMG_0004.JPG\"}");

    ASSERT_TRUE(run(3)) << work.err.str();
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    EXPECT_EQ(status.fitted,
              (std::vector<std::string>{"IMG_0001.png", "IMG_0002.png", "IMG_0003.png"}));
    expectVideoShows({kRed, kGreen, kBlue});
    const std::string note =
        "passed over 3 files that are not pictures: IMG_0001.MOV, "
        "IMG_0002.AAE, IMG_0004.json";
    EXPECT_EQ(status.notes, std::vector<std::string>{note});
    EXPECT_EQ(work.err.str(), note + "\n");

    // More than three: the first three and an ellipsis.
    writeBytes(pics / "IMG_0005.xmp", "<x:xmpmeta/>");
    ASSERT_TRUE(run(3)) << work.err.str();
    EXPECT_EQ(status.notes,
              std::vector<std::string>{"passed over 4 files that are not pictures: IMG_0001.MOV, "
                                       "IMG_0002.AAE, IMG_0004.json, …"});
}

// A camera's card or a photo library's export as it comes: folders of originals and edits
// beside the photos, the camera's AVCHD clips (.MTS, .M2TS, known by their content whatever
// their name) and a drawing. The photos make the video; the rest is named once.
TEST_F(PictureFolder, FoldersClipsAndDrawingsBesideThePhotosArePassedOverAndNamed)
{
    std::string clip;
    for (int packet = 0; packet < 16; ++packet) {
        clip += std::string("\x00\x2A\x5C\x91\x47\x40\x00\x10", 8) + std::string(184, '\xFF');
    }
    fs::create_directories(pics / "edited");
    writeSolidPicture(pics / "edited" / "DSC_0002.jpg", 36, 64, kWhite);
    fs::create_directories(pics / "Originals" / "2026");
    writeSolidPicture(pics / "DSC_0001.jpg", 36, 64, kRed);
    writeBytes(pics / "00001.MTS", clip);
    writeSolidPicture(pics / "DSC_0002.jpg", 36, 64, kGreen);
    writeBytes(pics / "00002.m2ts", clip);
    writeBytes(pics / "clip", clip);
    writeBytes(pics / "logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");

    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"DSC_0001.png", "DSC_0002.png"}));
    expectVideoShows({kRed, kGreen});
    const std::string note =
        "passed over 4 files that are not pictures: 00001.MTS, 00002.m2ts, clip, …; "
        "passed over 2 folders: edited, Originals";
    EXPECT_EQ(status.notes, std::vector<std::string>{note});
    EXPECT_EQ(work.err.str(), note + "\n");

    fs::remove_all(pics / "Originals");
    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_EQ(status.notes,
              std::vector<std::string>{"passed over 4 files that are not pictures: 00001.MTS, "
                                       "00002.m2ts, clip, …; passed over 1 folder: edited"});
}

// The videos folder as the picture folder: the video the first job keeps there is passed over
// by the second, which makes the same video.
TEST_F(PictureFolder, TheVideosFolderWorksAsAPictureFolderOnEveryJob)
{
    pics = work / "videos";
    fs::create_directory(pics);
    writeSolidPicture(pics / "IMG_1.jpg", 36, 64, kRed);
    writeSolidPicture(pics / "IMG_2.jpg", 36, 64, kGreen);
    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_TRUE(status.notes.empty());
    std::vector<std::string> kept;
    for (const std::string& name : entryNames(pics)) {
        if (name.ends_with(".mp4")) {
            kept.push_back(name);
        }
    }
    ASSERT_EQ(kept.size(), 1u);

    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"IMG_1.png", "IMG_2.png"}));
    expectVideoShows({kRed, kGreen});
    EXPECT_EQ(status.notes, std::vector<std::string>{"passed over 1 file that is not a picture: " +
                                                     kept.front()});
}

// A JPEG copied off a card only in part is fitted, its top showing, and named in the note; a
// whole one with data after its end (as motion photos carry) is not.
TEST_F(PictureFolder, AJpegCutShortIsFittedAndNamed)
{
    cv::Mat picture(640, 360, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
    std::vector<unsigned char> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
    writeBytes(pics / "IMG_0007.JPG", std::string(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    writeBytes(pics / "IMG_0008.JPG",
               std::string(jpeg.begin(), jpeg.end()) + std::string("\0\0\0\x18"
                                                                   "ftypmp42",
                                                                   12));
    ASSERT_TRUE(run(2)) << work.err.str();
    EXPECT_EQ(withoutEncodingProgress(status.writes), fullStatusSequence(false));
    EXPECT_EQ(status.notes,
              std::vector<std::string>{"IMG_0007.JPG is cut short: its lower part is missing"});
    EXPECT_EQ(status.fitted, (std::vector<std::string>{"IMG_0007.png", "IMG_0008.png"}));
}
