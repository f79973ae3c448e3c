// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/fitting_note.h"

#include <gtest/gtest.h>

namespace {

// The fitted pictures of a video that shows count of them.
std::vector<std::string> shown(std::size_t count)
{
    return std::vector<std::string>(count, "/w/midpics/x.png");
}

}  // namespace

// Without a translation the notes are English: one part for each thing the job went on without.
TEST(FittingNote, NamesWhatTheFittingWentOnWithoutInOneLine)
{
    const struct {
        FittedFolder fitted;
        std::string note;
    } cases[] = {
        {{.pictures = shown(5)}, ""},
        {{.passedOver = {"A.AAE"}}, "passed over 1 file that is not a picture: A.AAE"},
        {{.passedOver = {"A.AAE", "B.MOV", "C.json", "D.xmp"}},
         "passed over 4 files that are not pictures: A.AAE, B.MOV, C.json, …"},
        {{.foldersPassedOver = {"edited"}}, "passed over 1 folder: edited"},
        {{.foldersPassedOver = {"edited", "Originals", "2026"}},
         "passed over 3 folders: edited, Originals, 2026"},
        {{.pictures = shown(20), .leftOut = 280},
         "280 pictures were left out: the video has room for 20"},
        {{.pictures = shown(1), .leftOut = 1}, "1 picture was left out: the video has room for 1"},
        {{.pictures = shown(3),
          .passedOver = {"x.svg"},
          .foldersPassedOver = {"a", "b", "c", "d"},
          .cutShort = {"IMG_7.JPG", "IMG_9.JPG"},
          .leftOut = 2},
         "passed over 1 file that is not a picture: x.svg; passed over 4 folders: a, b, c, …; "
         "IMG_7.JPG is cut short: its lower part is missing; IMG_9.JPG is cut short: its lower "
         "part is missing; 2 pictures were left out: the video has room for 3"},
        {{.pictures = shown(2), .captionsLineNotUtf8 = 3},
         "passed over captions.txt: line 3 is not UTF-8"},
        {{.pictures = shown(2), .unknownCaptionNames = {"IMG_9.JPG"}},
         "captions.txt names 1 picture that is not there: IMG_9.JPG"},
        {{.pictures = shown(2), .leftOut = 1, .unknownCaptionNames = {"a", "b", "c", "d"}},
         "captions.txt names 4 pictures that are not there: a, b, c, …; 1 picture was left out: "
         "the video has room for 2"},
        // Names are put in as they are: bytes that are no UTF-8, and the forms' own marks.
        {{.passedOver = {"\xB8\xDF.THM", "%1%2.xmp"},
          .foldersPassedOver = {"%1"},
          .cutShort = {"100%.JPG"}},
         "passed over 2 files that are not pictures: \xB8\xDF.THM, %1%2.xmp; passed over 1 "
         "folder: %1; 100%.JPG is cut short: its lower part is missing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittingNote(c.fitted), c.note);
    }
}
