// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/argument_bytes.h"

#include <random>
#include <string>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Qt itself loses such bytes: the reason for the helpers.
TEST(ArgumentBytes, QtsOwnDecodingDoesNotGiveInvalidUtf8Back)
{
    // In UTF-8 the byte E9 opens a sequence of three bytes, and here nothing follows it.
    const QByteArray name("caf\xe9");
    EXPECT_NE(QFile::encodeName(QFile::decodeName(name)), name);
}

// Text that is valid UTF-8 must decode to the very string Qt gives, the empty text and control
// characters included, so that the handling of invalid bytes changes nothing for ordinary
// arguments.
TEST(ArgumentBytes, ValidUtf8IsDecodedAsQtDecodesIt)
{
    for (const char* text : {"", "slides", "/home/ann/图片 假期/2023 夏天", "it's \"歌 曲\".mp3",
                             "caf\xc3\xa9", "\xf0\x9f\x8e\x9e film", "\x7f\x01"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeArgument(text), QString::fromUtf8(text));
        EXPECT_EQ(encodeArgument(QString::fromUtf8(text)), text);
    }
}

// The listed strings each break UTF-8 in a different way, apart from the last, which holds a zero
// byte; the random ones then look for combinations that the list lacks.
TEST(ArgumentBytes, EveryByteStringComesBackExactly)
{
    const std::vector<std::string> texts = {
        "caf\xe9",           // Latin-1
        "\xff\xfe\x80",      // no lead byte at all
        "\xc3",              // cut short
        "\xe6\x96",          // cut short after two of three
        "\xc0\xaf",          // overlong "/"
        "\xed\xa0\x80",      // a surrogate written as UTF-8
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "a\xe9\xc3\xa9z",    // invalid and valid side by side
        std::string("\0x", 2),
    };
    for (const std::string& text : texts) {
        // The trace shows the bytes in hexadecimal, as the text itself may not be printable.
        SCOPED_TRACE(QByteArray::fromStdString(text).toHex().toStdString());
        const QString decoded = decodeArgument(text);
        EXPECT_EQ(encodeArgument(decoded), text);
        // The replacement character would stand for any invalid byte alike, so its presence would
        // mean that the byte's value is lost.
        EXPECT_FALSE(decoded.contains(QChar(0xFFFD)));
    }

    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937 random(16);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 12);
    for (int run = 0; run < 20000; ++run) {
        std::string text(length(random), '\0');
        for (char& c : text) {
            c = static_cast<char>(byte(random));
        }
        // ASSERT ends the test at the first string that fails, rather than reporting up to 20000
        // of them.
        ASSERT_EQ(encodeArgument(decodeArgument(text)), text)
            << QByteArray::fromStdString(text).toHex().toStdString();
    }
}

TEST(ArgumentBytes, AnInvalidByteIsOneCharacterThatKeepsItsPlaceInTheText)
{
    const QString decoded = decodeArgument("--pictures=caf\xe9");
    // Eleven characters of "--pictures=", three of "caf" and one for the invalid byte make 15;
    // mid(11) below then cuts out the value alone, which must still encode to its bytes.
    EXPECT_EQ(decoded.size(), 15);
    EXPECT_TRUE(decoded.startsWith(QStringLiteral("--pictures=caf")));
    EXPECT_EQ(encodeArgument(decoded.mid(11)), "caf\xe9");
}

TEST(ArgumentBytes, AllArgumentsAreDecoded)
{
    const char* argv[] = {"vexilo", "--pictures", "caf\xe9"};
    const QStringList arguments = decodeArguments(3, argv);
    // The size is asserted first, as the lines below index into the list.
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[1], QStringLiteral("--pictures"));
    EXPECT_EQ(encodeArgument(arguments[2]), "caf\xe9");
}

}  // namespace
