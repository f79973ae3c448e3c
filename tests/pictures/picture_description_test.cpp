// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_description.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/dated_pictures.h"
#include "support/heif_files.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// A PNG iTXt chunk's body: keyword, no compression, no language.
std::string iTxt(const std::string& keyword, const std::string& text)
{
    // The five zero bytes are the keyword's end, the compression flag, the compression method, the
    // end of an empty language tag and the end of an empty translated keyword. Their length is
    // given because a string built from the literal alone would stop at its first zero and be
    // empty.
    return keyword + std::string("\0\0\0\0\0", 5) + text;
}

}  // namespace

// Each case is a file of its own in one folder, so a companion meant for one photo must not lend
// its words to another.
TEST(PictureDescription, ReadsTheWordsPhotoManagersStoreInThePhoto)
{
    const TempWorkFolder work;
    const fs::path folder = work.path();
    // The default wording comes second, so a reader that just took the first entry would answer
    // "Second".
    const std::string xmp = xmpDescribed({{"en", "Second"}, {"x-default", "湖边 by the lake"}});
    writeJpegWithApp1(folder / "exif.jpg", {exifSegment(exifDescribed("Caf\xC3\xA9 at noon"))});
    // A lone E9 byte is not valid UTF-8, so these words come out right only when read as Latin-1;
    // the file above holds the same letter as two UTF-8 bytes.
    writeJpegWithApp1(folder / "latin1.jpg", {exifSegment(exifDescribed("Caf\xE9"))});
    writeJpegWithApp1(folder / "both.jpg",
                      {exifSegment(exifDescribed("OLD CAMERA")), xmpSegment(xmp)});
    writeJpegWithApp1(folder / "blank.jpg", {exifSegment(exifDescribed("          "))});
    writePngWithText(folder / "xmp.png", {{"iTXt", iTxt("XML:com.adobe.xmp", xmp)}});
    // The length 18 is 11 for the keyword, 1 for the zero that ends it and 6 for "Sunset"; without
    // it the text would be cut at the zero.
    writePngWithText(folder / "text.png", {{"tEXt", std::string("Description\0Sunset", 18)}});
    writeJpegWithApp1(folder / "takeout.jpg", {});
    std::ofstream(folder / "takeout.jpg.json") << R"({"description": "From Takeout"})";
    // This photo has both EXIF words and a JSON file of its stem, and the EXIF words must win.
    writeJpegWithApp1(folder / "own.jpg", {exifSegment(exifDescribed("Own words"))});
    std::ofstream(folder / "own.json") << R"({"description": "Not these"})";

    const struct {
        const char* file;
        const char16_t* words;
    } cases[] = {
        {"exif.jpg", u"Café at noon"},
        {"latin1.jpg", u"Café"},
        {"both.jpg", u"湖边 by the lake"},  // XMP's x-default before EXIF
        {"blank.jpg", u""},
        {"xmp.png", u"湖边 by the lake"},
        {"text.png", u"Sunset"},
        {"takeout.jpg", u"From Takeout"},
        {"own.jpg", u"Own words"},
        {"missing.jpg", u""},
    };
    // The file missing.jpg is never written: a photo that cannot be opened has an empty
    // description and raises nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(pictureDescription((folder / c.file).string()), QString::fromUtf16(c.words))
            << c.file;
    }
}

TEST(PictureDescription, ReadsAHeicPhotosXmp)
{
    if (!canWriteHeif(heif_compression_HEVC)) {
        GTEST_SKIP() << "libheif here writes no HEIC";
    }
    const TempWorkFolder work;
    const fs::path file = work.path() / "phone.heic";
    // The two texts differ so that the result shows which was read: as in a JPEG, XMP goes before
    // EXIF.
    writeHeif(file, cv::Mat(64, 64, CV_8UC3, cv::Scalar(30, 60, 90)),
              {.exif = exifDescribed("EXIF words"), .xmp = xmpDescribed({{"x-default", "海边"}})});
    EXPECT_EQ(pictureDescription(file.string()), u"海边");
}
