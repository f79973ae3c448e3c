// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/captions_file.h"

#include <gtest/gtest.h>

namespace {

// Chosen for the hard cases: a.jpg and a.png share a stem, two names hold the separator ": "
// themselves, and one has its extension in capitals.
const std::vector<std::string> kNames = {"IMG_0001.jpg", "IMG_0002.JPG", "trip: day 1.jpg",
                                         "a.jpg",        "a.png",        "b: c.jpg"};

std::map<std::string, QString> words(
    std::initializer_list<std::pair<std::string, const char*>> list)
{
    std::map<std::string, QString> byName;
    for (const auto& [name, text] : list) {
        // A name listed twice would keep the later text.
        byName[name] = QString::fromUtf8(text);
    }
    return byName;
}

}  // namespace

TEST(CaptionsFile, TakesEachLinesNameAndWordsAsAPersonTypesThem)
{
    // A known name wins over the first separator, so the line for "trip: day 1.jpg" does not end
    // its name at "trip". A line without a separator is reported whole as an unknown name, and a
    // line starting with # is passed over even if it names a picture. A picture named without
    // words lands in neither result.
    const struct {
        const char* what;
        std::string bytes;
        std::map<std::string, QString> words;
        std::vector<std::string> unknown;
    } cases[] = {
        {"a byte-order mark and CRLF, as Notepad writes",
         "\xEF\xBB\xBFIMG_0001.jpg: 湖边 by the lake\r\nIMG_0002.JPG: Two\r\n",
         words({{"IMG_0001.jpg", "湖边 by the lake"}, {"IMG_0002.JPG", "Two"}}),
         {}},
        {"empty lines, comments and blanks around the parts",
         "# our trip\n\n   \n  IMG_0001.jpg :   One  \n#IMG_0002.JPG: not this\n",
         words({{"IMG_0001.jpg", "One"}}),
         {}},
        {"a name holding \": \" is found whole; the words keep theirs",
         "trip: day 1.jpg: Day one: the lake\nb: c.jpg: x\n",
         words({{"trip: day 1.jpg", "Day one: the lake"}, {"b: c.jpg", "x"}}),
         {}},
        {"a tab splits too, before any \": \"",
         "IMG_0001.jpg\tTime: noon\n",
         words({{"IMG_0001.jpg", "Time: noon"}}),
         {}},
        {"a stem names its only picture; a stem of two names none",
         "IMG_0002: Two\na: which?\n",
         words({{"IMG_0002.JPG", "Two"}}),
         {"a"}},
        {"lines naming no picture, with and without words",
         "IMG_9999.jpg: gone\nIMG_0001.jpg: One\nno separator\n",
         words({{"IMG_0001.jpg", "One"}}),
         {"IMG_9999.jpg", "no separator"}},
        {"a picture named without words has none", "IMG_0001.jpg: \n", {}, {}},
    };
    for (const auto& c : cases) {
        const CaptionsFile captions = parseCaptions(c.bytes, kNames);
        EXPECT_EQ(captions.words, c.words) << c.what;
        // Compared as a list, so the unknown names must come in the order of their lines.
        EXPECT_EQ(captions.unknownNames, c.unknown) << c.what;
        EXPECT_EQ(captions.lineNotUtf8, 0u) << c.what;
    }
}

TEST(CaptionsFile, OneLineThatIsNotUtf8PassesOverTheWholeFile)
{
    // "Kaffee" in Latin-1 on line 3, as an older editor saves it.
    const CaptionsFile captions =
        parseCaptions("IMG_0001.jpg: One\n# note\nIMG_0002.JPG: Caf\xE9\nx.jpg: y\n", kNames);
    // Lines count from 1, comments included; 0 means that no such line was found, as the test
    // above expects.
    EXPECT_EQ(captions.lineNotUtf8, 3u);
    EXPECT_TRUE(captions.words.empty());
    EXPECT_TRUE(captions.unknownNames.empty());
}
