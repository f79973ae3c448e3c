// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/caption_text.h"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(CaptionText, DropsInvisibleControlsAndDirectionOverrides)
{
    // Runs of blanks, tabs and line ends become one blank and the ends are trimmed, while
    // invisible characters go without leaving a blank: the bell vanishes and only the blank after
    // it stays. The zero-width joiner is kept, as without it the family would fall apart into two
    // separate emoji.
    const struct {
        const char16_t* given;
        const char16_t* drawn;
    } cases[] = {
        {u"  by the\tlake \r\n at  noon ", u"by the lake at noon"},
        {u"evil\u202Egpj.exe", u"evilgpj.exe"},                  // right-to-left override
        {u"\u2066isolated\u2069 \u200Fmark", u"isolated mark"},  // isolates, a mark
        {u"bell\u0007 and\u001B escape", u"bell and escape"},
        {u"soft\u00ADhyphen", u"softhyphen"},
        {u"family \U0001F468\u200D\U0001F469", u"family \U0001F468\u200D\U0001F469"},  // joiner
        {u"湖边的早晨", u"湖边的早晨"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanWords(QString::fromUtf16(c.given)), QString::fromUtf16(c.drawn));
    }
}

TEST(CaptionText, WritesTheDayAsPeopleOfTheLanguageDo)
{
    // One day for all four, with each locale named outright, so the result does not depend on the
    // machine's own language settings.
    const year_month_day mayDay = year{2024} / May / 1;
    EXPECT_EQ(writtenDate(mayDay, QLocale(QStringLiteral("zh_CN"))), u"2024年5月1日");
    EXPECT_EQ(writtenDate(mayDay, QLocale(QStringLiteral("en_GB"))), u"1 May 2024");
    EXPECT_EQ(writtenDate(mayDay, QLocale(QStringLiteral("en_US"))), u"May 1, 2024");
    EXPECT_EQ(writtenDate(mayDay, QLocale(QStringLiteral("de_DE"))), u"1. Mai 2024");
}
