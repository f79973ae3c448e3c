// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/name_order.h"

namespace {

// Names in natural name order: numbers by value and before letters, case folded (also
// beyond ASCII), ties broken by the bytes, numbers longer than any integer type, and
// Chinese names by their characters, after the Latin ones.
const std::vector<std::string> kByName = {
    "01.jpg",
    "1.jpg",
    "2.jpg",
    "9",
    "10.jpg",
    "10a",
    "a.b.jpg",
    "A.jpg",
    "a.jpg",
    "a1.jpg",
    "a2",
    "a10",
    "IMG_2.jpg",
    "img_3.jpg",
    "IMG_9.jpg",
    "IMG_10.jpg",
    "img_010b.jpg",
    "IMG_99999999999999999999.jpg",
    "IMG_100000000000000000000.jpg",
    "Éclair.jpg",
    "éclair.jpg",
    "图片2.jpg",
    "图片10.jpg",
    "风景.jpg",
};

}  // namespace

TEST(NaturalNameOrder, ATableOfNamesIsSortedAsAFileManagerShowsIt)
{
    std::vector<std::string> names = kByName;
    std::reverse(names.begin(), names.end());
    sortNaturally(names);
    EXPECT_EQ(names, kByName);

    std::mt19937 shuffle(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(names.begin(), names.end(), shuffle);
        sortNaturally(names);
        ASSERT_EQ(names, kByName) << "round " << round;
    }
}

TEST(NaturalNameOrder, EveryPairOfNamesIsOrderedOneWayOnly)
{
    for (std::size_t i = 0; i < kByName.size(); ++i) {
        EXPECT_FALSE(naturalNameLess(kByName[i], kByName[i])) << kByName[i];
        for (std::size_t j = i + 1; j < kByName.size(); ++j) {
            EXPECT_TRUE(naturalNameLess(kByName[i], kByName[j]))
                << kByName[i] << " before " << kByName[j];
            EXPECT_FALSE(naturalNameLess(kByName[j], kByName[i]))
                << kByName[j] << " not before " << kByName[i];
        }
    }
}

TEST(NaturalNameOrder, NamesThatAreNotUtf8AreOrderedByTheirBytesAmongEqualOnes)
{
    const std::string latin1 = "caf\xE9.jpg";  // not UTF-8
    const std::string other = "caf\xE8.jpg";
    EXPECT_TRUE(naturalNameLess(other, latin1));
    EXPECT_FALSE(naturalNameLess(latin1, other));
    EXPECT_FALSE(naturalNameLess(latin1, latin1));
}
