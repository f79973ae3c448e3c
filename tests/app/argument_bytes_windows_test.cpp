// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/argument_bytes.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "test_child_windows.h"

namespace {

// Outside most ANSI code pages, one of them outside the 16-bit range.
const wchar_t* const kArguments[] = {L"图片 假期", L"café", L"Ωμέγα", L"🎞 film", L"it's"};

// argv, in the ANSI code page, has "??" for what that page lacks; the program reads the
// UTF-16 command line instead.
TEST(ArgumentBytesWindows, TheProgramsArgumentsKeepEveryCharacter)
{
    if (!inTestChild()) {
        std::wstring extra;
        for (const wchar_t* argument : kArguments) {
            extra += L" \"" + std::wstring(argument) + L"\"";
        }
        const TestChildRun run = runTestInChild(extra);
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        return;
    }
    const QStringList arguments = programArguments(__argc, __argv);
    const qsizetype count = static_cast<qsizetype>(std::size(kArguments));
    ASSERT_GE(arguments.size(), count + 1) << arguments.join(u' ').toStdString();
    for (qsizetype i = 0; i < count; ++i) {
        EXPECT_EQ(arguments[arguments.size() - count + i], QString::fromWCharArray(kArguments[i]))
            << arguments[arguments.size() - count + i].toStdString();
    }
}

// A path is UTF-8 on Windows: every text becomes valid UTF-8, which the system's W functions
// take back.
TEST(ArgumentBytesWindows, TextsBecomeUtf8AndBack)
{
    const char16_t loneSurrogate[] = {u'a', 0xD83C, u'b'};
    const struct {
        QString text;
        std::string utf8;
        bool decodesBack;
    } cases[] = {
        {QStringLiteral("slides"), "slides", true},
        {QString::fromUtf8("C:\\Users\\Ann\\图片 假期\\café"),
         "C:\\Users\\Ann\\\xe5\x9b\xbe\xe7\x89\x87 \xe5\x81\x87\xe6\x9c\x9f\\caf\xc3\xa9", true},
        {QString::fromUtf8("\xf0\x9f\x8e\x9e film"), "\xf0\x9f\x8e\x9e film", true},
        // UTF-8 cannot hold it: the replacement character, as the system's own conversion
        // gives, and no '?', which no file name may hold.
        {QString::fromUtf16(loneSurrogate, 3),
         "a\xef\xbf\xbd"
         "b",
         false},
    };
    for (const auto& [text, utf8, decodesBack] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(encodeArgument(text), utf8);
        if (decodesBack) {
            EXPECT_EQ(decodeArgument(utf8), text);
        }
    }
}

}  // namespace
