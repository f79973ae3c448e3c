// SPDX-License-Identifier: GPL-3.0-or-later

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/child_process.h"
#include "base/work_folders.h"
#include "pictures/date_taken.h"
#include "pictures/fitting_folder.h"
#include "pictures/picture_order.h"
#include "support/dated_pictures.h"
#include "support/heif_files.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// More than the pictures listed in these tests, so that a call given this many leaves none out for
// want of room.
constexpr std::size_t kAll = 1000;

// 2024-05-01 at the given UTC time.
TakenAt mayDay(int hour, int minute = 0, int second = 0)
{
    // The parts are added as durations, so the sum is an instant in UTC whatever time zone the
    // machine is set to.
    return sys_days{year{2024} / May / 1} + hours{hour} + minutes{minute} + seconds{second};
}

// Drops the folders, which differ from run to run with the temporary folder, so that expected
// orders can be written as bare names.
std::vector<std::string> namesOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        names.push_back(fs::path(path).filename().string());
    }
    return names;
}

// Keeps the order of the names, which matters where a test hands over a list sorted or reversed on
// purpose. It does not look whether the files exist.
std::vector<std::string> pathsIn(const fs::path& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back((folder / name).string());
    }
    return paths;
}

// Binary mode keeps line ends and zero bytes as given. The stream is a temporary, so the file is
// closed when the statement ends and can be read straight after.
void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// The timestamp goes into the JSON just as given, so the caller chooses its type: 1714564800 makes
// a number, and the same digits passed with quotes around them make a string. The tests below use
// both.
std::string takeout(const std::string& timestamp)
{
    return R"({"title": "x.jpg", "photoTakenTime": {"timestamp": )" + timestamp +
           R"(, "formatted": "1 May 2024"}})";
}

}  // namespace

// An offset is taken away from the time written to reach UTC: 10:00 at +02:00 is 08:00, and 04:00
// at -05:30 is 09:30. Without a readable offset the written time stands as if it were UTC, while a
// date that is blank, impossible or incomplete gives no instant at all.
TEST(ExifDateTaken, ReadsTheDateWithItsOffsetInEitherByteOrder)
{
    struct Case {
        const char* what;
        // The bytes are held as data, not as a file, so a case can also be broken or empty.
        std::vector<unsigned char> exif;
        std::optional<TakenAt> taken;
    };
    const Case cases[] = {
        {"no offset: the local time as written", exifTakenAt("2024:05:01 10:20:30"),
         mayDay(10, 20, 30)},
        {"little-endian", exifTakenAt("2024:05:01 10:20:30", {}, false), mayDay(10, 20, 30)},
        {"east of UTC", exifTakenAt("2024:05:01 10:00:00", "+02:00"), mayDay(8)},
        {"west of UTC, little-endian", exifTakenAt("2024:05:01 04:00:00", "-05:30", false),
         mayDay(9, 30)},
        {"an unreadable offset is none", exifTakenAt("2024:05:01 10:00:00", "+2h"), mayDay(10)},
        {"a blank date", exifTakenAt("    :  :     :  :  "), std::nullopt},
        {"a zero date", exifTakenAt("0000:00:00 00:00:00"), std::nullopt},
        {"no such day", exifTakenAt("2024:02:30 10:00:00"), std::nullopt},
        {"no such hour", exifTakenAt("2024:05:01 25:00:00"), std::nullopt},
        {"a date only", exifTakenAt("2024:05:01"), std::nullopt},
        {"no TIFF structure", {'E', 'x', 'i', 'f', 0, 0, 'M', 'M'}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exifDateTaken(c.exif), c.taken);
    }
}

TEST(ExifDateTaken, NeverReadsBeyondTheBytes)
{
    const std::vector<unsigned char> whole = exifTakenAt("2024:05:01 10:00:00", "+02:00");
    // The loop stops one byte short of the whole, because the complete bytes have a readable
    // offset and would give 08:00, which the check below does not allow.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        // Each cut is copied into a vector of just that size, so a read past its end leaves the
        // vector's own elements instead of landing on the rest of the whole EXIF, where it would
        // go unnoticed.
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + long(size));
        // The check's message reads the value of the result, which is sound because it is only
        // built on failure, and the check can only fail when there is a value.
        const std::optional<TakenAt> taken = exifDateTaken(cut);
        // Cut inside the offset's text, the date stands alone; cut before, there is none.
        EXPECT_TRUE(!taken || *taken == mayDay(10)) << taken->time_since_epoch().count();
    }
}

// Two cameras in two time zones, one naming its photos IMG_, the other DSC_: taken turn about,
// they interleave by the instant, not by the clock time written or the name.
TEST(TakenOrder, InterleavesPhotosOfTwoTimeZones)
{
    TempWorkFolder work;
    writeJpegWithExif(work / "DSC_1.jpg", exifTakenAt("2024:05:01 04:00:00", "-05:00"));  // 09Z
    writeJpegWithExif(work / "DSC_2.jpg", exifTakenAt("2024:05:01 06:00:00", "-05:00"));  // 11Z
    writeJpegWithExif(work / "IMG_1.jpg", exifTakenAt("2024:05:01 10:00:00", "+02:00"));  // 08Z
    // Written little-endian and worth 10Z. The four instants are then 08Z, 09Z, 10Z and 11Z,
    // alternating between the cameras, whereas sorting by the written clock (04, 06, 10, 12) or by
    // name would put both DSC photos first.
    writeJpegWithExif(work / "IMG_2.jpg", exifTakenAt("2024:05:01 12:00:00", "+02:00", false));

    EXPECT_EQ(dateTaken((work / "DSC_1.jpg").string()), mayDay(9));
    EXPECT_EQ(namesOf(inTakenOrder(
                  pathsIn(work.path(), {"DSC_1.jpg", "DSC_2.jpg", "IMG_1.jpg", "IMG_2.jpg"}))),
              (std::vector<std::string>{"IMG_1.jpg", "DSC_1.jpg", "IMG_2.jpg", "DSC_2.jpg"}));
}

// The day a caption shows is the one the camera's clock said where the photo was taken, though
// the instant fell on the day before in UTC; a companion's instant is a day in local time.
TEST(DayTaken, IsTheDayWrittenWhereThePhotoWasTaken)
{
    TempWorkFolder work;
    // One in the morning at +09:00 is 16:00 on 30 April in UTC, so a day worked out from the
    // instant alone would be one too early.
    writeJpegWithExif(work / "tokyo.jpg", exifTakenAt("2024:05:01 01:00:00", "+09:00"));
    writeJpegWithExif(work / "takeout.jpg", {});
    // Noon in UTC falls on 1 May in local time for offsets from -12:00 up to just under +12:00, so
    // the expected day holds on machines set to those zones.
    writeText(work / "takeout.jpg.json", takeout("1714564800"));  // 2024-05-01 12:00 UTC
    writeJpegWithExif(work / "none.jpg", exifTakenAt("0000:00:00 00:00:00"));

    EXPECT_EQ(dayTaken((work / "tokyo.jpg").string()), year{2024} / May / 1);
    EXPECT_EQ(dayTaken((work / "takeout.jpg").string()), year{2024} / May / 1);
    EXPECT_EQ(dayTaken((work / "none.jpg").string()), std::nullopt);
}

// Undated pictures follow the dated ones in name order, an unreadable date counting as none;
// pictures of one instant go by name.
TEST(TakenOrder, PutsUndatedPicturesLastAndTiesByName)
{
    TempWorkFolder work;
    writeJpegWithExif(work / "a.jpg", {});
    // A PNG written without a date, so being undated is not tied to the JPEG format.
    writeSolidPicture(work / "b.png", 8, 8, cv::Scalar(1, 2, 3));
    writeJpegWithExif(work / "c.jpg", exifTakenAt("0000:00:00 00:00:00"));
    writeJpegWithExif(work / "d10.jpg", exifTakenAt("2024:05:01 12:00:00"));
    // 14:00 at +02:00 is 12:00 UTC, the same instant as d10.jpg. The tie goes by name with numbers
    // compared by value: d9 comes before d10, though plain text order would turn them round.
    writeJpegWithExif(work / "d9.jpg", exifTakenAt("2024:05:01 14:00:00", "+02:00"));
    writeJpegWithExif(work / "e.jpg", exifTakenAt("2024:05:01 11:00:00"));
    writeText(work / "f.jpg", "not a picture");
    // A JPEG start and an EXIF segment that claims 65535 bytes in a file of 14: the length must
    // not be believed. The literal is in two pieces because the E of "Exif" is a hex digit and
    // would otherwise be taken into the escape before it. The 14 is given since the text holds
    // zero bytes.
    writeText(work / "g.jpg", std::string("\xFF\xD8\xFF\xE1\xFF\xFF"
                                          "Exif\0\0MM",
                                          14));

    // This list is itself in name order, d9 before d10, which the last check of the test relies
    // on.
    const std::vector<std::string> byName = {"a.jpg",   "b.png", "c.jpg", "d9.jpg",
                                             "d10.jpg", "e.jpg", "f.jpg", "g.jpg"};
    // Asked one by one as well, because the sorted order alone would not show whether a broken
    // file was read as undated or given some late date.
    for (const char* name : {"a.jpg", "b.png", "c.jpg", "f.jpg", "g.jpg"}) {
        EXPECT_EQ(dateTaken((work / name).string()), std::nullopt) << name;
    }
    // Given in any order, the result is the same.
    const std::vector<std::string> expected = {"e.jpg", "d9.jpg", "d10.jpg", "a.jpg",
                                               "b.png", "c.jpg",  "f.jpg",   "g.jpg"};
    EXPECT_EQ(namesOf(inTakenOrder(pathsIn(work.path(), byName))), expected);
    // The reversed list brings the tied and the undated pictures in the opposite order, so a sort
    // that merely kept equal ones as they came would fail here.
    EXPECT_EQ(namesOf(inTakenOrder(pathsIn(work.path(), {byName.rbegin(), byName.rend()}))),
              expected);
    // The list goes in already in name order, so this shows that ordering by name leaves it as it
    // is and takes no account of the dates.
    EXPECT_EQ(inPictureOrder(pathsIn(work.path(), byName), PictureOrder::name),
              pathsIn(work.path(), byName));
}

// Photos renamed by a chat app carry no EXIF; a Takeout companion beside them may say when
// they were taken. The photo's own EXIF comes first.
TEST(TakenOrder, ReadsGoogleTakeoutCompanions)
{
    TempWorkFolder work;
    // A Takeout timestamp counts seconds since 1970 in UTC, and so does the instant's own count,
    // so it can be written out as it is.
    const std::int64_t nine = mayDay(9).time_since_epoch().count();
    writeJpegWithExif(work / "chat-a.jpg", {});
    writeText(work / "chat-a.jpg.json", takeout('"' + std::to_string(nine) + '"'));
    writeJpegWithExif(work / "chat-b.jpg", {});
    // The companion may be named after the whole file name, as for chat-a, or after its stem, as
    // here. This one says 08:00, an hour before chat-a, so the right order is not the name order.
    writeText(work / "chat-b.json", takeout('"' + std::to_string(nine - 3600) + '"'));
    writeJpegWithExif(work / "chat-c.jpg", exifTakenAt("2024:05:01 10:00:00"));
    // The companion says 07:00 and the EXIF 10:00. If the companion won, chat-c would come first
    // instead of third.
    writeText(work / "chat-c.jpg.json", takeout('"' + std::to_string(nine - 7200) + '"'));
    writeJpegWithExif(work / "chat-d.jpg", {});
    // A timestamp that is no number, and below it JSON that ends too early, both leave the photo
    // undated: it sorts last by name and the ordering of the others goes on.
    writeText(work / "chat-d.jpg.json", R"({"photoTakenTime": {"timestamp": "soon"}})");
    writeJpegWithExif(work / "chat-e.jpg", {});
    writeText(work / "chat-e.jpg.json", "{ cut short");

    const std::vector<std::string> names = {"chat-a.jpg", "chat-b.jpg", "chat-c.jpg", "chat-d.jpg",
                                            "chat-e.jpg"};
    EXPECT_EQ(takeoutDateTaken((work / "chat-a.jpg").string()), mayDay(9));
    EXPECT_EQ(takeoutDateTaken((work / "chat-b.jpg").string()), mayDay(8));
    EXPECT_EQ(namesOf(inTakenOrder(pathsIn(work.path(), names))),
              (std::vector<std::string>{"chat-b.jpg", "chat-a.jpg", "chat-c.jpg", "chat-d.jpg",
                                        "chat-e.jpg"}));
}

// The EXIF as exiftool writes it, with the other tags a camera leaves, reads the same.
TEST(TakenOrder, ReadsTheExifThatExiftoolWrites)
{
#ifdef _WIN32
    GTEST_SKIP() << "exiftool is a program of the machine that builds, not of Windows";
#endif
    const std::string exiftool = "/usr/bin/exiftool";
    if (!fs::exists(exiftool)) {
        GTEST_SKIP() << "exiftool is not installed";
    }
    TempWorkFolder work;
    const fs::path photo = work / "photo.jpg";
    writeJpegWithExif(photo, {});
    // The other tags are there to be passed over: ModifyDate is years earlier, so taking the wrong
    // date tag would show at once. The # after Orientation makes exiftool write the number 6
    // itself instead of looking it up as a description.
    ChildProcess writer(exiftool,
                        {"-q", "-overwrite_original", "-Make=Test", "-Orientation#=6",
                         "-DateTimeOriginal=2024:05:01 10:20:30", "-OffsetTimeOriginal=+08:00",
                         "-ModifyDate=2020:01:01 00:00:00", photo.string()});
    // Both checks end the test on failure, since a photo that exiftool did not finish would only
    // give a misleading date below.
    ASSERT_TRUE(writer.waitForExit(milliseconds(-1)));
    ASSERT_EQ(writer.exitCode(), 0) << writer.errorTail();
    // 10:20:30 at +08:00 is 02:20:30 UTC.
    EXPECT_EQ(dateTaken(photo.string()), mayDay(2, 20, 30));
}

TEST(TakenOrder, ReadsTheExifOfAHeifFile)
{
    // Whether HEIC can be written depends on the encoders libheif has on this machine, so lacking
    // one skips the test and does not fail it.
    if (!canWriteHeif(heif_compression_HEVC)) {
        GTEST_SKIP() << "libheif here cannot write HEIC";
    }
    TempWorkFolder work;
    writeHeif(work / "IMG_1.heic", cv::Mat(16, 16, CV_8UC3, cv::Scalar(10, 20, 30)),
              {.exif = exifTakenAt("2024:05:01 10:00:00", "+02:00")});
    // The same picture without EXIF: the container alone must not give a date.
    writeHeif(work / "IMG_2.heic", cv::Mat(16, 16, CV_8UC3, cv::Scalar(10, 20, 30)));
    EXPECT_EQ(dateTaken((work / "IMG_1.heic").string()), mayDay(8));
    EXPECT_EQ(dateTaken((work / "IMG_2.heic").string()), std::nullopt);
}

// The order is decided before the video's room picks the first pictures: the earliest taken
// is shown even when it is last by name, and of one stem the last by name still stands for it.
TEST(TakenOrder, DecidesWhichPicturesTheVideoHasRoomFor)
{
    TempWorkFolder work;
    fs::create_directory(work / "midpics");
    const fs::path pics = work / "pics";
    fs::create_directory(pics);
    writeJpegWithExif(pics / "a.jpg", exifTakenAt("2024:05:01 12:00:00"));
    writeJpegWithExif(pics / "b.jpg", exifTakenAt("2024:05:01 11:00:00"));
    writeJpegWithExif(pics / "c.jpg", exifTakenAt("2024:05:01 10:00:00"));
    // Two files of the stem c count as one picture, and the PNG, last by name, is the one kept.
    // Its lack of a date puts c at the end, although c.jpg was taken at 10:00.
    writeSolidPicture(pics / "c.png", 8, 8, cv::Scalar(1, 2, 3));  // stands for c: undated
    writeJpegWithExif(pics / "z.jpg", exifTakenAt("2024:05:01 09:00:00"));
    const std::vector<std::string> listed =
        pathsIn(pics, {"a.jpg", "b.jpg", "c.jpg", "c.png", "z.jpg"});

    // By date the stems go z (09:00), b (11:00), a (12:00) and then the undated c. Ordering before
    // the duplicates of a stem are dropped would give z and c.jpg; cutting to two by name first
    // would give b and a.
    EXPECT_EQ(namesOf(picturesToShow(listed, 2, PictureOrder::date)),
              (std::vector<std::string>{"z.jpg", "b.jpg"}));
    EXPECT_EQ(namesOf(picturesToShow(listed, kAll, PictureOrder::date)),
              (std::vector<std::string>{"z.jpg", "b.jpg", "a.jpg", "c.png"}));
    // With no order given, pictures go by name, so the date of z.jpg does not help it here.
    EXPECT_EQ(namesOf(picturesToShow(listed, 2)), (std::vector<std::string>{"a.jpg", "b.jpg"}));

    // The whole fitting must keep the same order. There is room for three of the four stems, so
    // one is left out: c.jpg, which c.png stands for, is not counted as another.
    const FittedFolder fitted =
        fitPictureFolder(pics.string(), 3, 1, 36, 64, work.str(), {}, PictureOrder::date);
    EXPECT_EQ(fitted.pictures, (std::vector<std::string>{fittedPicturePath(work.str(), "z"),
                                                         fittedPicturePath(work.str(), "b"),
                                                         fittedPicturePath(work.str(), "a")}));
    EXPECT_EQ(fitted.leftOut, 1u);
}
